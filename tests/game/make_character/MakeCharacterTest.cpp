// The new-character wizard: its states and what each shows, the four
// tutorial prompt cases, the backdrop's fade, the faculty draw from the
// shared generator, the faculty buttons and tooltips, the boy and girl
// pictures with their heads, the name box's cut and default, the
// difficulty panel, and the colour customizer with fewer slots or shorter
// colour lists than usual.

#include "game/make_character/MakeCharacterScreenControl.h"

#include "game/base/Options.h"
#include "game/hero/FacultyParams.h"
#include "game/interface/ColourCustomizer.h"
#include "game/base/ControlMovers.h"
#include "game/session/CharacterImageSet.h"
#include "game/subject/FakeSubjectData.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/gui/SpotTestSupport.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "game_framework/screens/SpotsPanel.h"
#include "game_framework/resources/FakeResourceLoaders.h"
#include "platform/ScratchFolder.h"
#include "platform/files/Folders.h"
#include "quobel/ConfigStore.h"
#include "quobel/gui/CheckSlide.h"
#include "quobel/gui/EditBox.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/MTRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vanto::quobel_game::vor_lane;
using Wizard = MakeCharacterScreenControl;
using State = Wizard::State;
namespace qb = vanto::quobel;

// Subject data whose variants have only the first two colour slots.
class TwoSlotData : public subject_test::FakeSubjectData {
public:
    PartColors default_colors(const std::string& part, std::uint32_t variant, std::uint32_t preset) const override
    {
        // An empty colour list stands for a slot that does not exist. Slots 0 and 1 pass through
        // to the fake data, while 2 and above come back empty.
        return preset >= 2 ? PartColors{} : FakeSubjectData::default_colors(part, variant, preset);
    }
};

// Subject data whose variants lack the first and third colour slots, and
// that keeps the slot every "Set as default" writes.
class OddSlotData : public subject_test::FakeSubjectData {
public:
    PartColors default_colors(const std::string& part, std::uint32_t variant, std::uint32_t preset) const override
    {
        // The gaps make the position in the offered list differ from the slot number: slot 1 is
        // offered first and slot 3 second.
        return preset == 1 || preset == 3 ? FakeSubjectData::default_colors(part, variant, preset) : PartColors{};
    }
    void set_default_colors(const std::string&, std::uint32_t, std::uint32_t preset, const PartColors&) override
    {
        // Records the slot and drops the colours. The fake data itself is not changed, so the
        // defaults read later in the test stay the same.
        written.push_back(preset);
    }
    std::vector<std::uint32_t> written;
};

// Gives the wizard three faculties, places for its panels and a plain picture builder. Two of the
// things it replaces outlive a test, the faculty parameters and the picture callback, so TearDown
// puts them back.
struct MakeCharacter : spot_test::SpotFixture {
    subject_test::ProviderScope subjects;
    // The callback that was in place before the test, kept because it is a single one shared by
    // the whole program.
    CharacterImageSetBuilder saved_builder;
    qb::Input input;

    void SetUp() override
    {
        SpotFixture::SetUp();
        // Dropped before the layout is written, so that the next wizard reads these faculties and
        // not those left from an earlier test.
        FacultyParams::destroy();
        // The three differ on purpose: "a" has a skill with a positive half, "b" one with a
        // negative half, and "c" has no skill at all. The tooltip test uses these for rounding and
        // for unfilled placeholders.
        set_layout("root/common/faculties", "faculties", "a; b; c");
        set_layout("root/common/faculties/a", "skills", "x");
        set_layout("root/common/faculties/a/skills/x", "value", "2.5");
        set_layout("root/common/faculties/b", "skills", "y");
        set_layout("root/common/faculties/b/skills/y", "value", "-2.5");
        // Fast enough that the panels reach their places within the one second the tests run the
        // wizard for.
        set_layout("root/common/arrive_controllers/main_menu_profiles", "start_speed", "100000");
        set_layout("root/gui/make_character/select_difficult_level/casual", "position", "0; 0");
        set_layout("root/gui/make_character/select_difficult_level/casual", "dimensions", "100; 50");
        set_layout("root/gui/make_character/select_difficult_level/hardcore", "position", "200; 0");
        set_layout("root/gui/make_character/select_difficult_level/hardcore", "dimensions", "100; 50");
        // The box covers x from 10 to 110 and y from 10 to 30. With its panel moved to 0, 0, a
        // press at 15, 15 falls inside and one at 300, 300 outside.
        set_layout("root/gui/enter_name/edit", "position", "10; 10");
        set_layout("root/gui/enter_name/edit", "dimensions", "100; 20");
        heads(3);
        saved_builder = character_image_set_callback();
        // Builds a picture without the game's own data. Head and body both start at set 0, from
        // which the tests of head switching count.
        character_image_set_callback() = [](const std::string& set, const std::shared_ptr<vanto::quobel_game::BaseImageLoader>& loader,
                                            SubjectImage& image) {
            image.create(set, "hero", "gui/character/hero", loader);
            image.set_part_set("head", 0);
            image.set_part_set("body", 0);
        };
    }
    void TearDown() override
    {
        // Put back first, so that the fixture's builder is not called for any other test.
        character_image_set_callback() = saved_builder;
        FacultyParams::destroy();
        SpotFixture::TearDown();
    }
    // `count` heads of one colour layer; a body of two layers.
    void heads(std::uint32_t count)
    {
        // New data replaces the old as a whole, so a wizard made afterwards sees exactly these
        // parts. Called in mid-test, it changes the number of heads for the wizards that follow.
        subjects.provider->data = std::make_shared<subject_test::FakeSubjectData>();
        // The vector has an entry for each variant, holding its number of colour layers: three
        // heads give {1, 1, 1}. The body below has one variant with two layers.
        subjects.provider->data->add_part("head", std::vector<std::uint32_t>(count, 1));
        subjects.provider->data->add_part("body", {2});
    }
    std::unique_ptr<Wizard> make(const std::u16string& name = u"", const std::string& look = "",
                                 bool played = false)
    {
        return std::make_unique<Wizard>(nullptr, name, look, played);
    }
    static void run(Wizard& wizard, float seconds)
    {
        // Time is given in small steps, as a running game would, so that movers and state changes
        // which need several updates can follow one another. One second takes about twenty
        // updates.
        for (float t = 0.0f; t < seconds; t += 0.05f)
            wizard.on_update(0.05f);
    }
    bool shown(Wizard& wizard, const char* name) { return wizard.mover().is_shown(name); }
    bool hidden(Wizard& wizard, const char* name) { return wizard.mover().is_hidden(name); }
    void press(qb::Control& control, int x, int y)
    {
        // The event refers to the fixture's input, so the position has to be set first. The press
        // goes straight to handle() and does not ask accepts() before.
        input.set_position({x, y});
        control.handle(qb::SelectPressEvent(input));
    }
};

TEST_F(MakeCharacter, TheStatesFromChoosingToFinishedShowTheirPanels)
{
    auto wizard = make();
    Wizard& w = *wizard;
    EXPECT_EQ(w.state(), State::choosing);
    for (const char* name : {Wizard::faculties_control, Wizard::character_control, Wizard::next_button_name,
                             Wizard::colorize_button_name})
        EXPECT_TRUE(w.mover().is_showing(name)) << name << " arrives from its edge";
    EXPECT_LT(w.faculty_panel().position().x, 0) << "from the left";
    EXPECT_GE(w.character_panel().position().x, w.dimensions().width) << "from the right";
    run(w, 1.0f);
    EXPECT_TRUE(shown(w, Wizard::faculties_control));
    EXPECT_TRUE(hidden(w, Wizard::color_customizer_control)) << "parked";
    EXPECT_TRUE(hidden(w, Wizard::colorize_complete_button_name));

    // The state is checked after the panels have had time to change places: the customizer comes
    // in from where it was parked while the next button goes out.
    w.colorize();
    run(w, 1.0f);
    EXPECT_EQ(w.state(), State::colouring);
    EXPECT_TRUE(shown(w, Wizard::color_customizer_control));
    EXPECT_TRUE(hidden(w, Wizard::next_button_name));
    EXPECT_FALSE(w.character_panel().boy_button().visible()) << "the look buttons hide while colouring";
    w.colorize_complete();
    run(w, 1.0f);
    EXPECT_EQ(w.state(), State::choosing);
    EXPECT_TRUE(w.character_panel().boy_button().visible());

    w.next();
    // The state changes at once and the difficulty panel already exists, though it still has to
    // slide in. Choosing a mode is left until it has arrived.
    EXPECT_EQ(w.state(), State::difficulty);
    ASSERT_NE(w.difficulty_panel(), nullptr);
    run(w, 1.0f);
    EXPECT_TRUE(shown(w, Wizard::select_difficult_level_control));
    EXPECT_TRUE(hidden(w, Wizard::faculties_control));
    EXPECT_TRUE(hidden(w, Wizard::character_control));
    w.difficulty_panel()->choose_mode(0);
    // A new player who chooses mode 0 needs no prompt, so one short update is enough to start
    // leaving. Being finished comes later, once the panel is out of sight.
    w.on_update(0.01f);
    EXPECT_EQ(w.state(), State::leaving);
    EXPECT_FALSE(w.is_finished()) << "the panel is still on its way out";
    run(w, 1.0f);
    EXPECT_EQ(w.difficulty_panel(), nullptr) << "released once out of sight";
    EXPECT_EQ(w.state(), State::finished);
    EXPECT_TRUE(w.is_finished());
}

TEST_F(MakeCharacter, ThePromptComesWhenTheModeAndTheTutorialHistoryDisagree)
{
    // Mode 0 goes with a tutorial and mode 1 without. A new player in mode 0 and an experienced
    // one in mode 1 are settled without a question; the other two pairings ask, and the answer
    // alone decides.
    const struct {
        int mode;
        bool played;
        const char* answer; // none: no prompt
        bool tutorial;
    } cases[] = {
        {0, false, nullptr, true}, {1, true, nullptr, false}, {1, false, "yes", true},
        {1, false, "no", false},   {0, true, "yes", true},    {0, true, "no", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.played ? " played " : " new ") + (c.answer ? c.answer : "-"));
        auto wizard = make(u"Ann", "", c.played);
        Wizard& w = *wizard;
        w.next();
        run(w, 1.0f);
        w.difficulty_panel()->choose_mode(c.mode);
        run(w, 1.0f);
        // Whether a box exists has to agree with the table in both directions, so a prompt that
        // comes up without need fails as well as one that is absent.
        EXPECT_EQ(w.confirm_box() != nullptr, c.answer != nullptr);
        if (c.answer != nullptr) {
            ASSERT_NE(w.confirm_box(), nullptr);
            EXPECT_EQ(w.state(), State::prompting);
            EXPECT_FALSE(w.is_finished());
            w.confirm_box()->on_button(c.answer);
            run(w, 1.0f);
        }
        EXPECT_TRUE(w.is_finished());
        // The answer settles only the tutorial. The chosen mode stays as it was, even for mode 1
        // with the tutorial switched on.
        EXPECT_EQ(w.game_mode(), c.mode);
        EXPECT_EQ(w.tutorial_enabled(), c.tutorial);
        EXPECT_EQ(w.player_name(), u"Ann");
    }
}

TEST_F(MakeCharacter, TheTutorialPromptTakesItsPictureFromTheGameResources)
{
    platform_test::ScratchFolder scratch;
    // The current directory belongs to the whole process, and the resources below are found
    // relative to it, so the old one is kept and set again at the end.
    const std::string before = platform::CurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory(scratch.path()));
    // The file has to exist for the resources to list it, but it may be empty, because the fake
    // loaders supply the image.
    ASSERT_TRUE(platform_test::WriteFileBytes(scratch / "data/gui/message_box/panel.png", ""));
    auto resources = std::make_shared<vanto::quobel_game::GameResources>(
        "data", "data_en", "fonts", "gui", "sounds", std::make_shared<resources_test::FakeLoaders>());
    resources->load();
    resources->load_all();
    const std::string box = "root/gui/message_box/confirm_hardcore_no_tutorial/back_panel";
    set_layout(box, "spots", "image");
    // The picture is named relative to the gui folder and without its extension; the same name is
    // used to fetch it from the resources below.
    set_layout(box + "/image", "image", "message_box/panel");
    {
        // The wizard lives in its own block, so it is gone before the directory is changed back.
        Wizard w(resources, u"Ann", "", false);
        w.next();
        run(w, 1.0f);
        w.difficulty_panel()->choose_mode(1);
        run(w, 1.0f);
        ASSERT_NE(w.confirm_box(), nullptr);
        const vanto::quobel_game::gui::SpotsPanelImageSpot* panel = nullptr;
        for (const auto& spot : w.confirm_box()->panel().spots())
            if (const auto* image = dynamic_cast<const vanto::quobel_game::gui::SpotsPanelImageSpot*>(spot.get()))
                panel = image;
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(resources->get_image("message_box/panel"), nullptr);
        // The pointers are compared, so the box must show the very image the resources hold and
        // not a second one loaded for it.
        EXPECT_EQ(panel->image(), resources->get_image("message_box/panel"));
    }
    platform::SetCurrentDirectory(before);
}

TEST_F(MakeCharacter, TheBackdropFadesInOverASecondAndOutWithinAFifth)
{
    auto wizard = make();
    Wizard& w = *wizard;
    EXPECT_EQ(w.fade(), 0.0f);
    // Twenty steps of 0.05 make up the full second. The sum of such floats is not exact, hence the
    // small tolerance in the check.
    for (int i = 0; i < 20; ++i)
        w.on_update(0.05f);
    EXPECT_NEAR(w.fade(), 1.0f, 1e-4f) << "alpha 150";
    w.next();
    w.on_update(0.0f);
    w.difficulty_panel()->choose_mode(0);
    // An update of no length lets the choice take effect without using up any fading time, so the
    // 0.2 seconds that follow belong wholly to the fade out.
    w.on_update(0.0f);
    w.on_update(0.2f);
    EXPECT_EQ(w.fade(), 0.0f);
}

TEST_F(MakeCharacter, TheFacultyIsDrawnFromTheSharedGeneratorWhichNothingReseeds)
{
    Kivo::SRand(11);
    // The first two values after the seed are noted. The wizard should use up the first, and the
    // second should be the next one a caller gets.
    const int draw = Kivo::Rand();
    const int after = Kivo::Rand();
    const std::vector<std::string> names{"a", "b", "c"};
    for (int round = 0; round < 2; ++round) {
        Kivo::SRand(11);
        auto wizard = make();
        // With three faculties the draw is reduced modulo 3, so a draw of 7, for example, would
        // give index 1 and the name "b".
        EXPECT_EQ(wizard->faculty_name(), names[static_cast<std::size_t>(draw) % 3]) << "a wizard made twice starts alike";
        // If the wizard drew twice or seeded the generator itself, the next value would not be the
        // noted second one.
        EXPECT_EQ(Kivo::Rand(), after) << "one draw, no seeding";
    }

    // The parameters are dropped again so that the empty list is read; otherwise the three
    // faculties of the loop above would stay in use.
    FacultyParams::destroy();
    set_layout("root/common/faculties", "faculties", "");
    Kivo::SRand(11);
    auto bare = make();
    EXPECT_TRUE(bare->faculty_panel().buttons().empty());
    EXPECT_TRUE(bare->faculty_name().empty());
    EXPECT_EQ(Kivo::Rand(), draw) << "no faculty, no draw";
}

TEST_F(MakeCharacter, SelectingRebuildsTwoButtonsAndTheTooltipRoundsTheStartingValue)
{
    auto wizard = make();
    Wizard::SelectFacultyControl& panel = wizard->faculty_panel();
    ASSERT_EQ(panel.buttons().size(), 3u);
    // The starting faculty is random, so the test picks one that is certainly not selected yet.
    const std::string other = panel.selected_faculty() == "a" ? "b" : "a";
    // The panel has already built its buttons, so the rebuilds are counted as differences from
    // here.
    const int before = panel.rebuilds();
    panel.select_faculty(other);
    EXPECT_EQ(panel.rebuilds() - before, 2) << "the old one and the new one";
    EXPECT_EQ(panel.selected_faculty(), other);
    panel.select_faculty(other);
    // Selecting the faculty that is already selected is not skipped: it is both the old and the
    // new one, so it is rebuilt twice and the difference grows from 2 to 4.
    EXPECT_EQ(panel.rebuilds() - before, 4) << "the selected one twice";

    qb::Skin& skin = *qb::Skin::instance();
    for (const char* f : {"a", "b", "c"})
        skin.set_text(std::string("root/faculty_desc/@") + f, u"%skill_name%|%count%|%skill_desc%");
    skin.set_text("root/skill_names/@x", u"X");
    skin.set_text("root/skill_desc/@x", u"about x");
    // A half is rounded away from zero in both directions, so 2.5 gives 3 and -2.5 gives -3. Only
    // the number is looked for in "b", since its skill has no texts here.
    EXPECT_EQ(panel.tooltip_text("a"), u"X|3|about x") << "2.5 shows 3";
    EXPECT_NE(panel.tooltip_text("b").find(u"|-3|"), std::u16string::npos) << "-2.5 shows -3";
    EXPECT_EQ(panel.tooltip_text("c"), u"%skill_name%|%count%|%skill_desc%") << "no skill: left as written";

    skin.set_text("root/faculty_names/@c", u"Faculty C");
    // The button's own caption is tried first and the faculty's name serves while there is none,
    // so adding the button text below changes the answer at once.
    EXPECT_EQ(panel.caption("c"), u"Faculty C");
    skin.set_text("root/faculty_button_names/@c", u"C!");
    EXPECT_EQ(panel.caption("c"), u"C!");
}

// The faculty tooltip goes with the button under the cursor, stands at its
// place on the wizard, and goes when another control takes the cursor.
TEST_F(MakeCharacter, TheFacultyTooltipFollowsTheButtonsAndGoesWhenAnotherControlTakesTheCursor)
{
    const std::string panel_path = "root/gui/make_character/select_faculty";
    set_layout(panel_path, "position", "0; 0");
    set_layout(panel_path, "dimensions", "400; 300");
    set_layout(panel_path, "tooltip_info_pos", "120; 450");
    // The buttons cover x from 10 to 60 and from 100 to 150, both with y from 10 to 30, which
    // leaves a gap between them. Faculty "c" gets no place, as the test does not need it.
    for (const auto& [faculty, at] : {std::pair{"a", "10; 10"}, std::pair{"b", "100; 10"}}) {
        set_layout(panel_path + "/buttons/positions/" + faculty, "position", at);
        set_layout(panel_path + "/buttons/positions/" + faculty, "dimensions", "50; 20");
    }
    auto wizard = make();
    // The panel slides in from the left. The cursor positions below count on it standing at 0, 0,
    // which is why its place is asserted next.
    run(*wizard, 1.0f);
    Wizard::SelectFacultyControl& panel = wizard->faculty_panel();
    ASSERT_EQ(panel.position(), (vanto::math::Point2<int>{0, 0}));
    for (const auto& [name, button] : panel.buttons())
        button->set_whole_area(true); // the fixture draws no pictures for the spots
    // Sends one cursor move to the panel. Giving it a handler makes the event look already taken
    // by that control, which the panel must tell apart from a free one.
    const auto over = [&](int x, int y, qb::Control* taken = nullptr) {
        input.set_position({x, y});
        qb::PositionEvent event(input, {0, 0});
        if (taken != nullptr)
            event.set_handler(taken);
        EXPECT_FALSE(panel.handle(event).value()) << "never handled here";
    };
    over(20, 15);
    EXPECT_EQ(panel.hovered_faculty(), "a");
    // Holding on to the pointer keeps the old tooltip alive, so it can be compared with later ones
    // and its missing parent can be checked after it was replaced.
    const std::shared_ptr<qb::Tooltip> first = panel.faculty_tooltip();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), wizard.get()) << "above every panel";
    EXPECT_EQ(first->position(), (vanto::math::Point2<int>{120, 450}));
    over(25, 18);
    EXPECT_EQ(panel.faculty_tooltip(), first) << "the same button keeps it";
    over(110, 15);
    EXPECT_EQ(panel.hovered_faculty(), "b");
    ASSERT_NE(panel.faculty_tooltip(), nullptr);
    EXPECT_NE(panel.faculty_tooltip(), first);
    EXPECT_EQ(first->parent(), nullptr) << "the old one is gone";
    // The event counts as handled, but by one of the panel's own buttons. Were that treated like a
    // foreign control, the tooltip would vanish over the very button it describes.
    over(110, 15, panel.buttons().at("b").get());
    EXPECT_EQ(panel.hovered_faculty(), "b") << "a faculty button's own event keeps it";
    qb::Control other;
    over(110, 15, &other);
    EXPECT_EQ(panel.hovered_faculty(), "");
    EXPECT_EQ(panel.faculty_tooltip(), nullptr);
    over(20, 15);
    ASSERT_NE(panel.faculty_tooltip(), nullptr);
    // This point is still inside the panel of 400 by 300 but on neither button, so the tooltip
    // must go although no other control took the event.
    over(300, 200);
    EXPECT_EQ(panel.faculty_tooltip(), nullptr) << "off the buttons";
}

TEST_F(MakeCharacter, TheLookSetNamesTheStartingPicture)
{
    const struct {
        const char* look;
        const char* shown;
    } cases[] = {{"boy_set", "boy_set"}, {"girl_set", "girl_set"}, {"", "girl_set"}, {"Boy_set", "girl_set"}};
    for (const auto& c : cases) {
        auto wizard = make(u"", c.look);
        EXPECT_EQ(wizard->look_set_name(), c.shown) << c.look;
        ASSERT_NE(wizard->look_image(), nullptr);
        EXPECT_EQ(wizard->look_image()->set_name(), c.shown);
    }
}

// The builder leaves the head its own preset; the wizard starts both
// pictures' heads in the skin of their bodies, which keep their presets.
TEST_F(MakeCharacter, BothPicturesStartWithTheHeadInTheBodysColours)
{
    for (const char* set : {"boy_set", "girl_set"}) {
        SCOPED_TRACE(set);
        SubjectImage built;
        // The same callback the wizard uses fills a separate picture, which shows what the colours
        // were before the wizard changed anything.
        character_image_set_callback()(set, nullptr, built);
        PartColors built_head, built_body;
        ASSERT_TRUE(built.get_part_colors("head", built_head));
        ASSERT_TRUE(built.get_part_colors("body", built_body));
        // A precondition of the test: if the builder already gave both parts the same first
        // colour, the comparison below would hold without the wizard doing its part.
        ASSERT_NE(built_body[0], built_head[0]) << "the fixture's builder gives them other colours";

        auto wizard = make(u"", set);
        SubjectImage& picture = *wizard->look_image();
        PartColors head, body;
        ASSERT_TRUE(picture.get_part_colors("head", head));
        ASSERT_TRUE(picture.get_part_colors("body", body));
        EXPECT_EQ(body, built_body) << "the body keeps its preset";
        ASSERT_EQ(head.size(), built_head.size());
        EXPECT_EQ(head[0], body[0]);
        EXPECT_EQ(picture.get_part_set("head"), 0) << "the builder's head stays";
    }
}

TEST_F(MakeCharacter, HeadsWrapBothWaysAndTheBodyTakesTheHeadsColours)
{
    auto wizard = make(u"", "boy_set");
    Wizard::CharacterControl& look = wizard->character_panel();
    SubjectImage& boy = *look.look_image();
    // Colours unlike the defaults, so that it shows which layer is overwritten: the first is taken
    // over from the new head, the second must survive.
    boy.set_part_colors("body", {PartColor{0.9f, 0.9f, 0.9f}, PartColor{0.8f, 0.8f, 0.8f}});
    look.previous_head();
    // Three heads are numbered 0 to 2, so one step back from 0 lands on 2, and one step on from 2
    // returns to 0.
    EXPECT_EQ(boy.get_part_set("head"), 2) << "back from the first to the last";
    PartColors head, body;
    ASSERT_TRUE(boy.get_part_colors("head", head));
    ASSERT_TRUE(boy.get_part_colors("body", body));
    ASSERT_FALSE(head.empty());
    EXPECT_EQ(body[0], head[0]) << "the body has the new head's defaults";
    ASSERT_EQ(body.size(), 2u) << "and keeps its layer beyond the head's";
    EXPECT_EQ(body[1], (PartColor{0.8f, 0.8f, 0.8f}));
    look.next_head();
    EXPECT_EQ(boy.get_part_set("head"), 0) << "on from the last to the first";
    look.next_head();
    EXPECT_EQ(boy.get_part_set("head"), 1);

    look.select_girl_set();
    EXPECT_EQ(look.look_set_name(), "girl_set");
    look.select_boy_set();
    // Compared by address: switching to the girl and back must return to the same picture, with
    // the head chosen for it, and not build a new one.
    EXPECT_EQ(look.look_image().get(), &boy);
    EXPECT_EQ(boy.get_part_set("head"), 1) << "the boy keeps his head";

    heads(1);
    auto single = make(u"", "boy_set");
    // With a single head both directions wrap onto the same one, so the number stays 0 and never
    // becomes -1 or 1.
    single->character_panel().previous_head();
    EXPECT_EQ(single->look_image()->get_part_set("head"), 0);
    single->character_panel().next_head();
    EXPECT_EQ(single->look_image()->get_part_set("head"), 0);
}

// A name given to the box, and the name it keeps.
struct NameCase {
    std::u16string given;
    std::u16string kept;
};

TEST_F(MakeCharacter, TheNameIsCutToTwelveUnitsWithoutSplittingAPairAndAnEmptyBoxBecomesUnonimous)
{
    // The first name has 13 units and loses its last. The second has 11 letters and a character
    // made of two units; a cut after 12 would leave half of it, so the whole character goes and 11
    // remain.
    const NameCase cases[] = {
        {u"Abcdefghijklm", u"Abcdefghijkl"},
        {u"Abcdefghijk\U0001F600", u"Abcdefghijk"},
        {u"Ann", u"Ann"},
    };
    for (const auto& c : cases) {
        auto wizard = make(c.given);
        EXPECT_EQ(wizard->character_panel().name_text(), c.kept);
    }

    auto wizard = make();
    Wizard::CharacterControl& look = wizard->character_panel();
    // The panel starts beyond the right edge, so it is moved to 0, 0 to make the press positions
    // match the place of the name box.
    look.set_position({0, 0});
    EXPECT_EQ(look.name_text(), u"") << "no login name: the box starts empty";
    press(look, 15, 15);
    EXPECT_EQ(look.name_text(), u"") << "a press inside the box";
    press(look, 300, 300);
    EXPECT_EQ(look.name_text(), u"Unonimous");
    EXPECT_EQ(look.presses(), 2);

    qb::Input at;
    at.set_position({300, 300});
    EXPECT_FALSE(look.accepts(qb::PositionEvent(at, {0, 0})).value()) << "moves never reach the panel";
    EXPECT_FALSE(look.accepts(qb::SelectReleaseEvent(at)).value()) << "nor releases";
    // The panel takes presses alone. They are what lets it notice a press outside the box and
    // settle the name there.
    EXPECT_TRUE(look.accepts(qb::SelectPressEvent(at)).value());

    wizard->next();
    EXPECT_EQ(wizard->player_name(), u"Unonimous");
}

TEST_F(MakeCharacter, APressOutsideTheBoxDropsSpacesAroundTheNameAndTakesSpacesAloneForNoName)
{
    // Spaces are removed at both ends only, so "Anna Lee" keeps the one in the middle. A name made
    // of nothing but spaces becomes the default, and letters beyond ASCII pass unchanged.
    const NameCase cases[] = {
        {u" ", u"Unonimous"},
        {u"   ", u"Unonimous"},
        {u"  Mira ", u"Mira"},
        {u"Mira  ", u"Mira"},
        {u" Anna Lee", u"Anna Lee"},
        {u"Anna Lee", u"Anna Lee"},
        {u"Zo\u00EB \u0141ukasz", u"Zo\u00EB \u0141ukasz"},
    };
    for (const auto& c : cases) {
        auto wizard = make();
        Wizard::CharacterControl& look = wizard->character_panel();
        look.set_position({0, 0});
        look.set_name(c.given);
        press(look, 15, 15);
        EXPECT_EQ(look.name_text(), c.given) << "a press inside the box leaves it as typed";
        press(look, 300, 300);
        EXPECT_EQ(look.name_text(), c.kept);
        // The wizard has to hand on the name as the box settled it, not as it was first typed.
        wizard->next();
        EXPECT_EQ(wizard->player_name(), c.kept);
    }
}

// Design mode: the name box follows a later edit of its length and of its
// background colour.
TEST_F(MakeCharacter, TheNameBoxFollowsLaterEditsOfItsLengthAndColour)
{
    set_layout("root/gui/enter_name/edit", "max_chars", "12");
    set_layout("root/gui/enter_name/edit", "background_color", "0; 0; 255; 255");
    auto wizard = make();
    qb::EditBox& box = wizard->character_panel().name_box();
    // Draws the box into a small frame and returns the pixel in row 10, column 95, five from the
    // right edge. The frame is filled with opaque black first, so a background that was not drawn
    // would be noticed.
    const auto background = [&box] {
        Kivo::MemoryImage frame;
        frame.Create(100, 20);
        std::fill_n(frame.GetBits(), 100 * 20, 0xFF000000u);
        frame.SetImageMode(false, false);
        {
            Kivo::Graphics g(&frame);
            box.Draw(&g);
        }
        return frame.GetBits()[10 * 100 + 95];
    };
    // Goes through the key handler one character at a time, because the limit tested here is the
    // one applied to typing.
    const auto type = [&box](const std::u16string& text) {
        for (const char16_t c : text)
            box.KeyChar(c);
    };
    // The layout lists red, green, blue and alpha, while the pixel holds alpha first, so "0; 0;
    // 255; 255" appears as 0xFF0000FF.
    EXPECT_EQ(background(), 0xFF0000FFu);
    type(u"Abcdef");
    EXPECT_EQ(box.text(), u"Abcdef");

    set_layout("root/gui/enter_name/edit", "max_chars", "3");
    set_layout("root/gui/enter_name/edit", "background_color", "0; 255; 0; 255");
    // Emptied before typing again; with the earlier six characters still inside, a limit of three
    // would leave no room for new ones.
    box.set_text(u"");
    type(u"Abcdef");
    EXPECT_EQ(box.text(), u"Abc") << "the new length holds";
    EXPECT_EQ(background(), 0xFF00FF00u) << "drawn in the new colour";
}

TEST_F(MakeCharacter, APressIntoTheBoxAfterTheDefaultWasFilledInEmptiesItButKeepsAGivenOrTypedName)
{
    // A click elsewhere first (a faculty, the boy) fills in the default; the
    // name typed after a click into the box must not follow it.
    auto wizard = make();
    Wizard::CharacterControl& look = wizard->character_panel();
    look.set_position({0, 0});
    press(look, 300, 300);
    ASSERT_EQ(look.name_text(), u"Unonimous");
    press(look, 15, 15);
    EXPECT_EQ(look.name_text(), u"") << "the filled-in default makes way for the typed name";
    // From here the text is the player's own. The press outside leaves it alone, and so the press
    // back into the box must not empty it.
    look.set_name(u"Mira");
    press(look, 300, 300);
    press(look, 15, 15);
    EXPECT_EQ(look.name_text(), u"Mira") << "a typed name stays for editing";

    // The name of a hero given to the wizard stays too.
    auto kept = make(u"Ivan");
    Wizard::CharacterControl& again = kept->character_panel();
    again.set_position({0, 0});
    press(again, 300, 300);
    press(again, 15, 15);
    EXPECT_EQ(again.name_text(), u"Ivan");
}

TEST_F(MakeCharacter, TheDifficultyPanelTellsItsModeAndHidesItsTutorialBox)
{
    // Tested by itself, without a wizard around it. Before a choice its mode already reads 0, so
    // is_chosen() is what tells a real choice of mode 0 from none.
    Wizard::SelectDifficultLevel panel(nullptr, "root/gui/make_character/select_difficult_level");
    EXPECT_FALSE(panel.is_chosen());
    EXPECT_EQ(panel.mode(), 0);
    EXPECT_TRUE(panel.tutorial_checked());
    EXPECT_FALSE(panel.tutorial_box().visible());

    panel.casual_button().set_whole_area(true);
    panel.hardcore_button().set_whole_area(true);
    // The casual button covers x from 0 to 100 and the hardcore one from 200 to 300, so 150 lies
    // between them and has to clear the hovered mode.
    const struct {
        int x, y;
        const char* mode;
    } hovers[] = {{20, 20, "casual"}, {150, 20, ""}, {220, 20, "hardcore"}};
    for (const auto& h : hovers) {
        input.set_position({h.x, h.y});
        panel.handle(qb::PositionEvent(input, {0, 0}));
        EXPECT_EQ(panel.hovered_mode(), h.mode) << h.x;
    }

    // Mode 1 clears the tutorial mark and mode 0 sets it again, so the hidden box always agrees
    // with the last choice.
    panel.choose_mode(1);
    EXPECT_TRUE(panel.is_chosen());
    EXPECT_EQ(panel.mode(), 1);
    EXPECT_FALSE(panel.tutorial_checked());
    panel.choose_mode(0);
    EXPECT_EQ(panel.mode(), 0);
    EXPECT_TRUE(panel.tutorial_checked());
    EXPECT_FALSE(panel.tutorial_box().visible()) << "never shown";
}

TEST_F(MakeCharacter, ColoursApplyOnceTheCustomizerStandsToBodyAndFaceAndColouringAgainStartsFromThem)
{
    auto wizard = make(u"", "boy_set");
    Wizard& w = *wizard;
    run(w, 1.0f);
    SubjectImage& boy = *w.look_image();
    PartColors original;
    // The body's colours before colouring, to compare with while the customizer is still on its
    // way in.
    boy.get_part_colors("body", original);
    w.colorize();
    ASSERT_EQ(w.customizer().colors.size(), 2u);
    EXPECT_EQ(w.customizer().color_sets().size(), 4u) << "four slots offered";
    const PartColor chosen{0.5f, 0.5f, 0.5f};
    w.customizer().colors[0].color = chosen;
    // An update without any time passing gives the wizard the chance to apply the colour while the
    // customizer has not moved yet.
    w.on_update(0.0f);
    PartColors body;
    boy.get_part_colors("body", body);
    EXPECT_EQ(body, original) << "not while it slides in";
    run(w, 1.0f);
    boy.get_part_colors("body", body);
    EXPECT_EQ(body[0], chosen) << "once it stands shown";
    // The face's skin, the head's first colour, goes with the body's.
    PartColors head;
    ASSERT_TRUE(boy.get_part_colors("head", head));
    ASSERT_FALSE(head.empty());
    EXPECT_EQ(head[0], chosen) << "the face keeps its old skin";

    w.colorize_complete();
    run(w, 1.0f);
    w.colorize();
    ASSERT_FALSE(w.customizer().colors.empty());
    EXPECT_EQ(w.customizer().colors[0].color, chosen) << "from the chosen colours, not the defaults";

    // A shorter list from the customizer is a change, applied as far as it goes.
    run(w, 1.0f);
    // The body has two layers and the list now has one colour. The wizard must accept the shorter
    // list as it is and not read past its end.
    w.customizer().colors.resize(1);
    w.on_update(0.0f);
    EXPECT_EQ(w.live_body_colors().size(), 1u);
}

TEST_F(MakeCharacter, OnlyTheColourSlotsThereAreAreOffered)
{
    // Replacing the data also drops the parts the fixture had added, so a head and a body are
    // added again before the wizard is made.
    subjects.provider->data = std::make_shared<TwoSlotData>();
    subjects.provider->data->add_part("head", {1});
    subjects.provider->data->add_part("body", {2});
    auto wizard = make(u"", "boy_set");
    wizard->colorize();
    EXPECT_EQ(wizard->customizer().color_sets().size(), 2u);
    run(*wizard, 1.0f);
    wizard->colorize_complete();
    run(*wizard, 1.0f);
    // Going through colouring and back also shows that the wizard gets along with fewer than four
    // slots, and not just that it offers fewer.
    EXPECT_EQ(wizard->state(), State::choosing);
}

TEST_F(MakeCharacter, SetAsDefaultWritesTheSlotTheOfferedListStandsFor)
{
    auto data = std::make_shared<OddSlotData>();
    subjects.provider->data = data;
    subjects.provider->data->add_part("head", {1});
    subjects.provider->data->add_part("body", {2});
    auto wizard = make(u"", "boy_set");
    wizard->colorize();
    ASSERT_EQ(wizard->customizer().color_sets().size(), 2u);
    // Each pair holds a position in the offered list and the slot it stands for. Writing the
    // position itself would store to 0 and 1, where the data has its colours in 1 and 3.
    for (const auto& [offered, slot] : {std::pair{0u, 1u}, std::pair{1u, 3u}}) {
        wizard->customizer().select_set(offered);
        wizard->set_color_default();
        ASSERT_FALSE(data->written.empty());
        EXPECT_EQ(data->written.back(), slot) << "offered list " << offered;
    }
}

// "Set as default" writes the subject data: it shows only in design mode,
// and there only while the palette's sliders are open.
TEST_F(MakeCharacter, TheSetAsDefaultButtonShowsOnlyInDesignModeWithTheSliders)
{
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design ? "design mode" : "playing");
        qb::ConfigStore::application().set_config_bool("debug/@design_mode", design);
        // The setting is written to the store first; sync() then brings the design mode value in
        // line with it before the wizard is made.
        design_mode_value.sync();
        auto wizard = make(u"", "boy_set");
        Wizard& w = *wizard;
        EXPECT_FALSE(w.set_default_button().visible());
        w.colorize();
        run(w, 1.0f);
        EXPECT_FALSE(w.set_default_button().visible()) << "the sliders are closed";
        // Choosing a colour opens the sliders. This is the one step after which the two modes
        // differ: the button appears in design mode and stays hidden while playing.
        w.customizer().select_color();
        run(w, 0.1f);
        EXPECT_EQ(w.set_default_button().visible(), design);
        w.colorize_complete();
        // Checked without an update in between, so the button has to go as soon as colouring ends,
        // and then stay away after the panels have moved.
        EXPECT_FALSE(w.set_default_button().visible());
        run(w, 1.0f);
        EXPECT_FALSE(w.set_default_button().visible());
    }
    // The store is shared by the whole application, so the setting is turned off again, and
    // synced, for the tests that follow.
    qb::ConfigStore::application().set_config_bool("debug/@design_mode", false);
    design_mode_value.sync();
}

TEST_F(MakeCharacter, AnEventNoControlHandledEndsAtTheWizard)
{
    auto wizard = make();
    input.set_position({5, 5});
    qb::SelectPressEvent press(input);
    // Nothing else takes a press at this point, and the wizard still accepts and handles it, so
    // the press does not pass on to whatever lies behind the screen.
    EXPECT_TRUE(wizard->accepts(press).value());
    EXPECT_TRUE(wizard->handle(press).value());
}

} // namespace
