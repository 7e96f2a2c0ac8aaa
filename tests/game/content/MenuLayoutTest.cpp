// The menus as the game's own layout and texts lay them out: the main
// menu's six animated buttons, the pause menu's and the options' buttons on
// their windows, each inside the screen, apart from its neighbours, on its
// picture and with the language's label; the town HUD's six buttons inside
// the screen and apart, each with its pictures or its text, the menu button
// asking for the game menu on a click on its picture; the picture sizes
// the pause menu and the new-or-continue window write into their layouts.

#include "game/make_character/MakeCharacterScreenControl.h"
#include "game/base/ControlMovers.h"
#include "game/menu/GameMenu.h"
#include "game/menu/NewOrContinueGameScreen.h"
#include "game/base/MenuIds.h"
#include "game/base/Options.h"
#include "quobel/gui/A3dButton.h"
#include "framework/display/Image.h"
#include "game/menu/MenuButtons.h"
#include "game/hud/InterfaceControl.h"

#include "game/samples/PackedSampleScreens.h"

#include "LoadedGameResources.h"
#include "framework/content/SampleContent.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseAction.h"
#include "game_framework/resources/GameResources.h"
#include "quobel/ConfigStore.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game;
using vanto::math::Dimensions2;
using vanto::math::Point2;
namespace vor_lane = vanto::quobel_game::vor_lane;
using game_content_test::loaded_game_resources;

namespace {

// The tests use this as the window every control has to fit in; the main menu's root control also
// takes it as its size.
constexpr Dimensions2<int> screen_size{1024, 768};

// A rectangle in screen pixels that owns the pixels from its corner up to, but not including, its
// right and bottom edges; both tests below follow from that.
struct Box {
    Point2<int> at;
    Dimensions2<int> size;

    // Edges may coincide: in the 1024 wide screen a box at 1000 that is 24 wide passes, as 1024 <=
    // 1024, and one that is 25 wide fails. A box without size passes too, so a caller that needs
    // something visible has to check the size as well.
    bool inside(const Box& outer) const
    {
        return at.x >= outer.at.x && at.y >= outer.at.y && at.x + size.width <= outer.at.x + outer.size.width &&
               at.y + size.height <= outer.at.y + outer.size.height;
    }
    // The comparisons are strict, so boxes that merely touch lie apart: one at 0 that is 100 wide
    // and one at 100 give 100 < 100, which is false. The boxes must share columns and rows at once
    // to overlap.
    bool overlaps(const Box& other) const
    {
        return at.x < other.at.x + other.size.width && other.at.x < at.x + size.width &&
               at.y < other.at.y + other.size.height && other.at.y < at.y + size.height;
    }
};

// Takes the absolute position, so that controls with different parents can be compared with each
// other and with the screen. The box is a snapshot and does not follow a control that moves later.
Box box_of(const vanto::quobel::Control& control) { return {control.absolute_position(), control.dimensions()}; }

const Box screen_box{{0, 0}, screen_size};

// The language's text at the button's "text_key".
std::u16string layout_label(const std::string& path)
{
    // Reads the layout node itself rather than any button, which gives the tests a label to hold
    // against the one a button shows.
    vanto::quobel::QuobelPropertyHolder layout(path, vanto::quobel::common_property_manager_id);
    const std::string key = layout.text("text_key", "");
    // A node without a key yields an empty label and no lookup among the skin's texts.
    return key.empty() ? std::u16string() : vanto::quobel::Skin::instance()->text(key);
}

struct MenuLayout : sample_fixture::PackedSampleScreens {
    std::shared_ptr<GameResources> game;

    void SetUp() override
    {
        PackedSampleScreens::SetUp();
        // A fatal assertion or a skip in the base set-up only returns from that function, so it
        // has to be asked for here before anything is loaded. The tear-down still runs afterwards,
        // and resetting the then empty pointer does nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        game = loaded_game_resources();
    }
    void TearDown() override
    {
        // The pictures go while the application lives.
        game.reset();
        PackedSampleScreens::TearDown();
    }
};

} // namespace

// The menu's buttons are a3d animations of the game resources.
class ResourcesA3d : public vanto::quobel::Animation3dLoader {
public:
    // Shares ownership of the resources, so they live at least as long as the loader that the
    // buttons are given.
    explicit ResourcesA3d(std::shared_ptr<GameResources> resources) : resources_(std::move(resources)) {}
    vanto::quobel::a3d::AnimationRef load(const std::string& name) override
    {
        return resources_->get_animation(name);
    }

private:
    std::shared_ptr<GameResources> resources_;
};

TEST_F(MenuLayout, TheMainMenusSixButtonsAreAnimatedAndLieApartInTheScreen)
{
    // Declared before the buttons, which are given its address: locals are destroyed in reverse
    // order, so the buttons go first and never outlast their parent.
    vanto::quobel::Control root;
    root.set_dimensions(screen_size);
    auto loader = std::make_shared<ResourcesA3d>(game);
    const std::string path = "root/gui/main_menu";
    // Held through pointers, so that growth of the vector moves the pointers and not the buttons,
    // whose addresses stay the same.
    std::vector<std::unique_ptr<vanto::quobel::Animation3dButtonProp>> buttons;
    const char* names[] = {"start", "logoff", "highscores", "options", "credits", "exit"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        buttons.push_back(std::make_unique<vanto::quobel::Animation3dButtonProp>(
            &root, path + "/" + name, loader, vanto::quobel::common_property_manager_id));
        const vanto::quobel::Animation3dButtonProp& button = *buttons.back();
        using State = vanto::quobel::BasicButton::State;
        for (State state : {vanto::quobel::BasicButton::normal, vanto::quobel::BasicButton::active,
                            vanto::quobel::BasicButton::selected, vanto::quobel::BasicButton::disabled})
            EXPECT_NE(button.animation(static_cast<int>(state)), nullptr) << "every look is an animation";
        EXPECT_NE(game->get_animation(std::string("main_menu/buttons_back_") + name), nullptr) << "a back";
        EXPECT_TRUE(box_of(button).inside(screen_box));
        // A button of no width would pass the check against the screen, so its width is checked
        // separately.
        EXPECT_GT(button.dimensions().width, 0);
    }
    // Starting at i + 1 compares each pair once and no button with itself: six buttons give 15
    // pairs. The buttons were added in the order of the names, so one index serves both in the
    // message.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        for (std::size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(box_of(*buttons[i]).overlaps(box_of(*buttons[j]))) << names[i] << " over " << names[j];
    EXPECT_NE(game->get_animation("main_menu/background"), nullptr) << "the background moves";
}

TEST_F(MenuLayout, ThePauseMenuLiesOnItsWindow)
{
    vor_lane::GameMenuScreenControl menu(game);
    ASSERT_NE(menu.background(), nullptr) << "a window that reads over the town";
    const Box window = box_of(menu);
    EXPECT_TRUE(window.inside(screen_box));
    EXPECT_EQ(window.size.width, menu.background()->GetWidth());
    EXPECT_EQ(window.size.height, menu.background()->GetHeight());
    const std::string path = "root/gui/game_menu";
    // Each row ties a layout node to the button built from it and to the label expected in the
    // sample's language. The pointers lead into the menu, which has to outlive the rows.
    const struct {
        std::string path;
        gui::StringPushButtonProp* button;
        std::u16string label;
    } rows[] = {{path + "/continue", &menu.continue_button(), u"Continue"},
                {path + "/options", &menu.options_button(), u"Options"},
                {path + "/save_and_exit", &menu.save_and_exit_button(), u"Save and exit"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        // The label is checked twice, first as the layout's key finds it and then as the button
        // holds it, so a failure tells a wrong key or text from a button that did not take it.
        EXPECT_EQ(layout_label(row.path), row.label);
        EXPECT_EQ(row.button->label(), row.label);
        EXPECT_NE(row.button->font(), nullptr);
        EXPECT_TRUE(box_of(row.button->area()).inside(window));
    }
}

TEST_F(MenuLayout, TheWizardsPanelsAndButtonsLieOnTheScreen)
{
    using Wizard = vor_lane::MakeCharacterScreenControl;
    Wizard wizard(game, u"", "", false);
    // Twenty steps of 0.1 let 2 units of time pass before anything is measured. The boxes are
    // copies, so they have to be taken after these updates to show where the panels have come to
    // stand.
    for (int i = 0; i < 20; ++i)
        wizard.on_update(0.1f);
    const Box faculties = box_of(wizard.faculty_panel());
    const Box look = box_of(wizard.character_panel());
    EXPECT_TRUE(faculties.inside(screen_box));
    EXPECT_TRUE(look.inside(screen_box));
    EXPECT_FALSE(faculties.overlaps(look));
    EXPECT_EQ(wizard.faculty_panel().buttons().size(), 4u) << "the sample's four faculties: the hero's and one for each rival";
    // One name serves three purposes here: it is the key of the button, the key of its caption and
    // part of its picture's file name. A faculty renamed in the content needs all three to agree.
    for (const auto& [name, button] : wizard.faculty_panel().buttons()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(box_of(*button).inside(faculties));
        EXPECT_FALSE(wizard.faculty_panel().caption(name).empty());
        EXPECT_NE(game->get_image("make_character/icons/faculty/" + name + "_normal"), nullptr);
    }
    for (vanto::quobel_game::gui::ButtonWithSpots* button :
         {&wizard.character_panel().boy_button(), &wizard.character_panel().girl_button(),
          &wizard.character_panel().previous_head_button(), &wizard.character_panel().next_head_button()})
        EXPECT_TRUE(box_of(*button).inside(look));
    const Box next = box_of(wizard.next_button());
    const Box colours = box_of(wizard.colorize_button());
    EXPECT_TRUE(next.inside(screen_box));
    EXPECT_TRUE(colours.inside(screen_box));
    EXPECT_FALSE(next.overlaps(colours));
    EXPECT_NE(game->get_image("make_character/faculty_back"), nullptr);

    // The difficulty panel is looked at only after this step, and again after 2 units of updates,
    // so that its box and those of its buttons are measured at the same moment.
    wizard.next();
    for (int i = 0; i < 20; ++i)
        wizard.on_update(0.1f);
    ASSERT_NE(wizard.difficulty_panel(), nullptr);
    const Box panel = box_of(*wizard.difficulty_panel());
    EXPECT_TRUE(panel.inside(screen_box));
    EXPECT_TRUE(box_of(wizard.difficulty_panel()->casual_button()).inside(panel));
    EXPECT_TRUE(box_of(wizard.difficulty_panel()->hardcore_button()).inside(panel));
}

TEST_F(MenuLayout, TheHudsSixButtonsLieApartOnTheirPicturesAndTheMenuButtonAsksForTheGameMenu)
{
    logic::ActionDispatcher dispatcher;
    int asked = 0;
    // The handler counts into a local by reference. The dispatcher is declared before the HUD that
    // is given it, so it also outlives the HUD.
    dispatcher.add_handler(vor_lane::want_game_menu_id, [&](const logic::BaseAction&) { ++asked; });
    vor_lane::InterfaceControl hud(dispatcher, vor_lane::interface_layout_path(), game);
    vor_lane::MenuAndButtonsControl& row = hud.menu_and_buttons();
    std::vector<Box> areas;
    // The names come without the leading slash that the lookup takes, hence "/" + name here and
    // "/menu" further down.
    for (const std::string& name : vor_lane::MenuAndButtonsControl::button_names()) {
        SCOPED_TRACE(name);
        gui::ButtonWithSpots* button = row.button("/" + name);
        ASSERT_NE(button, nullptr);
        // Fatal on a mismatch, and the later look at the menu button's last spot relies on it,
        // since taking the last element of an empty list is not allowed.
        ASSERT_EQ(button->spots().size(), 2u) << "a back and an icon, or the menu's back and text";
        for (const gui::ButtonWithSpots::SpotEntry& entry : button->spots()) {
            const Dimensions2<int> drawn = entry.spot->dimensions(button->state());
            EXPECT_GT(drawn.width, 0) << "the picture or the text is there";
            EXPECT_GT(drawn.height, 0);
        }
        const Box area = box_of(*button);
        EXPECT_TRUE(area.inside(screen_box)) << area.at.x << "; " << area.at.y;
        // The extent is held against the button's size and not its position, so it is measured
        // from the button's own corner.
        const Point2<int> extent = button->extent();
        EXPECT_LE(extent.x, area.size.width) << "the spots fit the button";
        EXPECT_LE(extent.y, area.size.height);
        // The list holds only the buttons before this one, which joins it after the loop; a button
        // is therefore never compared with itself, and each pair is compared once.
        for (const Box& other : areas)
            EXPECT_FALSE(area.overlaps(other)) << "overlaps a button before it";
        areas.push_back(area);
    }
    // The cast gives null for a spot of another kind, so this holds the menu button's text to the
    // last place, after its back.
    EXPECT_NE(dynamic_cast<gui::TextButtonSpot*>(row.button("/menu")->spots().back().spot.get()), nullptr)
        << "the menu button's text";

    // A press and a release on the middle of the menu button's picture, as
    // the input router offers them.
    gui::ButtonWithSpots& menu = *row.button("/menu");
    const Box area = box_of(menu);
    vanto::quobel::Input input;
    // Whole-number halves are enough for the middle: a button at 100 that is 41 wide is pressed at
    // 100 + 20 = 120.
    input.set_position({area.at.x + area.size.width / 2, area.at.y + area.size.height / 2});
    EXPECT_TRUE(row.inside_buttons(input.position()));
    vanto::quobel::SelectPressEvent press(input);
    vanto::quobel::SelectReleaseEvent release(input);
    // The events go straight to the button and the count is read right after the release, so the
    // request has to reach the handler within these calls, without an update in between.
    menu.handle(press);
    menu.handle(release);
    EXPECT_EQ(asked, 1);

    // Below the row nothing is asked.
    input.set_position({area.at.x + area.size.width / 2, area.at.y + area.size.height + 1});
    EXPECT_FALSE(row.inside_buttons(input.position()));
    vanto::quobel::SelectPressEvent away_press(input);
    vanto::quobel::SelectReleaseEvent away_release(input);
    menu.handle(away_press);
    menu.handle(away_release);
    EXPECT_EQ(asked, 1);
}

namespace {

// The layout's "dimensions" of a node of the common layout, set or read.
vanto::properties::Property* layout_size(vanto::quobel::PropertyManagers& managers, const std::string& node)
{
    // The common manager has to be loaded by now, as its pointer is used at once; a missing node
    // or a missing property gives null, which the callers assert on.
    vanto::properties::Properties* found = managers.find(vanto::quobel::common_property_manager_id)->find(node);
    return found ? found->find_own("dimensions") : nullptr;
}

} // namespace

// In design mode the pause menu's layout takes its picture's size; while
// playing the layout keeps what it says.
TEST_F(MenuLayout, DesignModeWritesThePauseMenusPictureSizeIntoItsLayout)
{
    vanto::properties::Property* size = layout_size(managers, "root/gui/game_menu");
    ASSERT_NE(size, nullptr);
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design ? "design mode" : "playing");
        // The store and the value the menus consult are separate: setting the store has to be
        // followed by the sync, or the menu built below would still go by the mode of the pass
        // before.
        vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", design);
        vor_lane::design_mode_value.sync();
        // Set anew in each pass and before the menu is built, because the menu takes its size from
        // the layout while it is constructed.
        size->set_value("10; 10");
        vor_lane::GameMenuScreenControl menu(game);
        ASSERT_NE(menu.background(), nullptr);
        const Dimensions2<int> picture{menu.background()->GetWidth(), menu.background()->GetHeight()};
        // With a picture of 400 x 300 the design pass expects "400; 300" in the layout, and the
        // playing pass expects the "10; 10" just written. The menu's own size has to agree with
        // the layout in both.
        const Dimensions2<int> expected = design ? picture : Dimensions2<int>{10, 10};
        EXPECT_EQ(size->value(), std::to_string(expected.width) + "; " + std::to_string(expected.height));
        EXPECT_EQ(menu.dimensions(), expected);
    }
    // The store belongs to the whole application, so the mode is switched off and synced again for
    // the tests that follow.
    vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", false);
    vor_lane::design_mode_value.sync();
}

// The new-or-continue window's background gives the layout its size, at
// the start and at a later edit; a name without a picture keeps the size.
TEST_F(MenuLayout, TheNewOrContinueWindowsBackgroundWritesItsSizeIntoTheLayout)
{
    const std::string node = vor_lane::new_or_continue_game_layout_root;
    vanto::properties::Property* size = layout_size(managers, node);
    ASSERT_NE(size, nullptr);
    size->set_value("10; 10");
    // Built after the placeholder size is written, so that a picture's size found in the layout
    // can only have come from the window. It stays alive to the end, as the edits below have to
    // reach it.
    vor_lane::NewOrContinueGameScreen window(game);
    ASSERT_NE(window.background(), nullptr) << "the sample layout names a picture";
    const Dimensions2<int> picture{window.background()->GetWidth(), window.background()->GetHeight()};
    const std::string picture_text = std::to_string(picture.width) + "; " + std::to_string(picture.height);
    EXPECT_EQ(size->value(), picture_text);
    EXPECT_EQ(window.dimensions(), picture);

    vanto::properties::Property* background =
        managers.find(vanto::quobel::common_property_manager_id)->find(node)->find_own("background");
    ASSERT_NE(background, nullptr);
    // A size that is neither the placeholder nor the one written at the start shows whether the
    // next edit writes anything. The window follows this edit as well, which its dimensions
    // confirm below.
    size->set_value("30; 20");
    background->set_value("no/such_picture");
    EXPECT_EQ(window.background(), nullptr);
    EXPECT_EQ(size->value(), "30; 20") << "no picture, no size";
    EXPECT_EQ(window.dimensions(), (Dimensions2<int>{30, 20}));
    // A name with a picture again makes the window write the size over "30; 20", so a failed name
    // does not stop later edits from working.
    background->set_value("game_menu/background");
    ASSERT_NE(window.background(), nullptr);
    EXPECT_EQ(size->value(), std::to_string(window.background()->GetWidth()) + "; " +
                                 std::to_string(window.background()->GetHeight()));
}
