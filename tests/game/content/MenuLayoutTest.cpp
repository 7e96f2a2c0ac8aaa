// The menus as the game's own layout and texts lay them out: the main
// menu's buttons, the in-game menu's and the options' on their panels, and
// the town HUD's menu button, each inside the screen, apart from its
// neighbours, on its picture and with the language's label; the HUD button
// takes a click anywhere on its label and asks for the game menu.

#include "game/menu/GameMenu.h"
#include "game/menu/MenuButtons.h"
#include "game/menu/OptionsPanel.h"
#include "game/town/InterfaceControl.h"

#include "game/samples/PackedSampleScreens.h"

#include "LoadedGameResources.h"
#include "framework/content/SampleContent.h"
#include "game/app/GameEvents.h"
#include "game/app/GamePaths.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseAction.h"
#include "game_framework/resources/GameResources.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"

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

constexpr Dimensions2<int> screen_size{1024, 768};

struct Box {
    Point2<int> at;
    Dimensions2<int> size;

    bool inside(const Box& outer) const
    {
        return at.x >= outer.at.x && at.y >= outer.at.y && at.x + size.width <= outer.at.x + outer.size.width &&
               at.y + size.height <= outer.at.y + outer.size.height;
    }
    bool overlaps(const Box& other) const
    {
        return at.x < other.at.x + other.size.width && other.at.x < at.x + size.width &&
               at.y < other.at.y + other.size.height && other.at.y < at.y + size.height;
    }
};

Box box_of(const vanto::quobel::Control& control) { return {control.absolute_position(), control.dimensions()}; }

const Box screen_box{{0, 0}, screen_size};

// The language's text at the button's "text_key".
std::u16string layout_label(const std::string& path)
{
    vanto::quobel::QuobelPropertyHolder layout(path, vanto::quobel::common_property_manager_id);
    const std::string key = layout.text("text_key", "");
    return key.empty() ? std::u16string() : vanto::quobel::Skin::instance()->text(key);
}

struct LaidOutButton {
    std::string path;
    gui::StringPushButtonProp* button;
    std::u16string label;
};

// Every button: a text key whose text is its label, drawn in a font, its
// text within its area, its area within `within` on a picture, and no two
// areas overlapping.
void expect_laid_out(const std::vector<LaidOutButton>& buttons, const vor_lane::MenuButtonBacks& backs,
                     const Box& within)
{
    ASSERT_EQ(backs.size(), buttons.size()) << "every button lies on its picture";
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const LaidOutButton& row = buttons[i];
        SCOPED_TRACE(row.path);
        ASSERT_NE(row.button, nullptr);
        EXPECT_EQ(layout_label(row.path), row.label) << "the label comes from the language's texts";
        EXPECT_EQ(row.button->label(), row.label);
        EXPECT_NE(row.button->font(), nullptr);
        EXPECT_NE(row.button->normal_image(), nullptr) << "the label is drawn";
        const Box area = box_of(row.button->area());
        EXPECT_GT(area.size.width, 0);
        EXPECT_GT(area.size.height, 0);
        EXPECT_TRUE(area.inside(within)) << area.at.x << "; " << area.at.y;
        EXPECT_TRUE(box_of(*row.button).inside(area)) << "the label fits its area";
        const vor_lane::MenuButtonBack& back = *backs[i];
        EXPECT_NE(back.image(), nullptr);
        const Box picture = box_of(back);
        EXPECT_EQ(picture.at, area.at) << "the picture lies under the area";
        EXPECT_EQ(picture.size, area.size);
        for (std::size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(area.overlaps(box_of(buttons[j].button->area()))) << "overlaps " << buttons[j].path;
    }
}

struct MenuLayout : sample_fixture::PackedSampleScreens {
    std::shared_ptr<GameResources> game;

    void SetUp() override
    {
        PackedSampleScreens::SetUp();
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

TEST_F(MenuLayout, TheMainMenuStacksItsThreeButtonsInTheScreen)
{
    vanto::quobel::Control root;
    root.set_dimensions(screen_size);
    vor_lane::MenuButtonBacks backs;
    const std::string path = "root/gui/main_menu";
    const std::string style = path + "/button_style";
    std::vector<std::unique_ptr<gui::StringPushButtonProp>> kept;
    std::vector<LaidOutButton> buttons;
    const struct {
        const char* name;
        const char16_t* label;
    } rows[] = {{"new_game", u"New game"}, {"continue", u"Continue"}, {"exit", u"Exit"}};
    for (const auto& row : rows) {
        kept.push_back(vor_lane::make_menu_button(root, backs, path + "/" + row.name, style, u"", game));
        buttons.push_back({path + "/" + row.name, kept.back().get(), row.label});
    }
    expect_laid_out(buttons, backs, screen_box);
    for (std::size_t i = 1; i < buttons.size(); ++i) {
        const Box above = box_of(buttons[i - 1].button->area());
        const Box below = box_of(buttons[i].button->area());
        EXPECT_EQ(below.at.x, above.at.x) << "stacked in one column";
        EXPECT_GT(below.at.y, above.at.y) << "in the order of the menu";
    }
    const Box first = box_of(buttons[0].button->area());
    EXPECT_EQ(first.at.x + first.size.width / 2, screen_size.width / 2) << "centred";

    // Continue hides while there is no save, and its picture with it.
    buttons[1].button->set_visible(false);
    EXPECT_FALSE(backs[1]->shown());
    EXPECT_TRUE(backs[0]->shown());
    buttons[1].button->set_visible(true);
    EXPECT_TRUE(backs[1]->shown());
}

TEST_F(MenuLayout, TheInGameMenuAndTheOptionsLieOnTheirPanels)
{
    vor_lane::GameMenu menu(screen_size, game);
    ASSERT_NE(menu.back_image(), nullptr) << "a panel that reads over the town";
    const Box panel = box_of(menu);
    EXPECT_TRUE(panel.inside(screen_box));
    EXPECT_EQ(panel.at.x + panel.size.width / 2, screen_size.width / 2);
    EXPECT_EQ(panel.at.y + panel.size.height / 2, screen_size.height / 2);
    const std::string path = "root/gui/game_menu";
    expect_laid_out({{path + "/continue", &menu.continue_button(), u"Continue"},
                     {path + "/options", &menu.options_button(), u"Options"},
                     {path + "/save_and_exit", &menu.save_and_exit_button(), u"Save and exit"}},
                    menu.button_backs(), panel);

    vor_lane::OptionsPanel options(screen_size, game);
    ASSERT_NE(options.back_image(), nullptr);
    const Box options_panel = box_of(options);
    EXPECT_TRUE(options_panel.inside(screen_box));
    expect_laid_out({{"root/gui/options/close", &options.close_button(), u"Close"}}, options.button_backs(),
                    options_panel);
}

TEST_F(MenuLayout, TheHudMenuButtonShowsAndAsksForTheGameMenu)
{
    logic::ActionDispatcher dispatcher;
    int asked = 0;
    dispatcher.add_handler(vor_lane::want_game_menu_id, [&](const logic::BaseAction&) { ++asked; });
    vor_lane::InterfaceControl hud(dispatcher, vor_lane::interface_layout_path(), game);
    vor_lane::MenuAndButtonsControl& row = hud.menu_and_buttons();
    auto* menu = dynamic_cast<gui::StringPushButtonProp*>(row.text_button("/menu"));
    auto* stat = dynamic_cast<gui::StringPushButtonProp*>(row.text_button("/stat"));
    ASSERT_NE(menu, nullptr) << "laid out";
    ASSERT_NE(stat, nullptr) << "laid out";
    const std::string buttons = vor_lane::interface_layout_path() + "/menu_and_buttons";
    auto laid = [&](const char* name) { return dynamic_cast<gui::StringPushButtonProp*>(row.text_button(name)); };
    expect_laid_out({{buttons + "/stat", stat, u"Stats"},
                     {buttons + "/spells", laid("/spells"), u"Spells"},
                     {buttons + "/tasks", laid("/tasks"), u"Tasks"},
                     {buttons + "/task_progress", laid("/task_progress"), u"Race"},
                     {buttons + "/read_news", laid("/read_news"), u"News"},
                     {buttons + "/menu", menu, u"Menu"}},
                    row.button_backs(), screen_box);

    // A press and a release on the label, as the input router offers them.
    const Box label = box_of(*menu);
    vanto::quobel::Input input;
    input.set_position({label.at.x + label.size.width / 2, label.at.y + label.size.height / 2});
    vanto::quobel::SelectPressEvent press(input);
    vanto::quobel::SelectReleaseEvent release(input);
    menu->handle(press);
    menu->handle(release);
    EXPECT_EQ(asked, 1);

    // Outside the label nothing is asked.
    input.set_position({label.at.x - 1, label.at.y + label.size.height + 1});
    vanto::quobel::SelectPressEvent away_press(input);
    vanto::quobel::SelectReleaseEvent away_release(input);
    menu->handle(away_press);
    menu->handle(away_release);
    EXPECT_EQ(asked, 1);
}
