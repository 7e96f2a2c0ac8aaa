// The night report: which lines the box lists and where, their values and
// tooltips, the two clicks, the box's size and place, and the advices.

#include "WindowFixture.h"

#include "game/base/GamePaths.h"
#include "game/windows/AdviceList.h"
#include "game/windows/SleepScreenControl.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/hud/InterfaceControl.h"
#include "game/scene/InterfaceSceneObject.h"
#include "framework/util/MTRand.h"
#include "platform/ScratchFolder.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Tooltip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace windows_test;
using vanto::quobel_game::NamedProperties;

namespace {

const std::string info = "root/gui/game_screens/sleep/info";

// Lays out a box whose numbers the tests can follow: lines are 40 apart, labels start at (40, 30)
// and values at (200, 30). The values and the hint share the base y of 30, which the helpers
// subtract, so the first line reads as 0, the second as 40 and the third as 80.
struct SleepScreen : WindowFixture {
    void SetUp() override
    {
        WindowFixture::SetUp();
        set_layout(info, "line_y_offset", "40");
        set_layout(info, "min_width", "300");
        set_layout(info, "info_center_pos", "500; 400");
        // Each line key gets the same label text and a value text that starts with "v". That
        // letter is how lines() tells a value spot from a label, so the two texts must not begin
        // alike.
        for (const std::string& key : SleepScreenControl::line_keys()) {
            set_layout(info + "/" + key + "_text", "position", "40; 30");
            set_layout(info + "/" + key + "_text", "text_key", "root/labels/@" + key);
            set_layout(info + "/" + key, "position", "200; 30");
            text("root/labels/@" + key, u"label");
            text("root/screens/sleep/@" + key, u"v%value%");
        }
        set_layout(info + "/click_to_next", "position", "0; 30");
        start();
    }

    // The report with the values, its box opened by the first update.
    std::unique_ptr<SleepScreenControl> opened(const std::vector<float>& v)
    {
        // The floats go in by the constructor's order and the vector is indexed unchecked, so a
        // caller must pass all seven, zeros included.
        auto report = std::make_unique<SleepScreenControl>(scene.get(), v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        report->on_update(0.0f);
        return report;
    }

    // The value spots' texts by the y of their offsets: "y:text".
    static std::vector<std::string> lines(const SleepScreenControl& report)
    {
        std::vector<std::string> out;
        const auto& spots = report.info_panel().spots();
        for (const auto& spot : spots) {
            // Spots of other kinds, such as pictures, fail the cast and are passed over; the text
            // spots left are then sorted by their first letter.
            auto* t = dynamic_cast<vanto::quobel_game::gui::SpotsPanelTextSpot*>(spot.get());
            if (t == nullptr)
                continue;
            const std::u16string& s = t->markup().text();
            if (s.empty() || s[0] != u'v')
                continue;
            // A value in the second line sits at y 70, and 70 - 30 gives "40:". Copying the
            // characters one by one into a narrow string is enough for the ASCII texts set above.
            out.push_back(std::to_string(t->position().y - 30) + ":" + std::string(s.begin(), s.end()));
        }
        return out;
    }
    static int hint_y(const SleepScreenControl& report)
    {
        // Takes the last spot as the click hint, so it depends on the panel adding the hint after
        // all the lines. Its offset equals 40 times the number of lines shown.
        return report.info_panel().spots().back()->position().y - 30;
    }
};

} // namespace

TEST_F(SleepScreen, TheBoxListsThePositiveLinesInItsOwnOrder)
{
    struct Row {
        const char* name;
        std::vector<float> values; // the constructor's order
        std::vector<std::string> lines;
        int hint;
    };
    // A line is listed by its raw value, not its rounded one: 0.4 is above zero, so it appears
    // although it shows as v0. Not a number fails the comparison with zero and is left out. In the
    // penalties row the third value, 1, comes out below the sixth and seventh, 7 and 8, so the
    // box's order is not the constructor's. 3e10 does not fit an int and stops at 2147483647.
    const Row rows[] = {
        {"nothing above zero", {0, -1, 0, -2, 0, -3, 0}, {}, 0},
        {"rest and hunger", {2, 0, 0, 0, 3, 0, 0}, {"0:v2", "40:v3"}, 80},
        {"halves round away from zero, small values still listed", {2.5f, 0, 0, 0, 0.4f, 0, 0}, {"0:v3", "40:v0"}, 80},
        {"penalties come before the pets", {0, 0, 1, 0, 0, 7, 8}, {"0:v7", "40:v8", "80:v1"}, 120},
        {"not a number lists nothing", {std::nanf(""), 0, 0, 0, 0, 0, 0}, {}, 0},
        {"huge values saturate", {3e10f, 0, 0, 0, 0, 0, 0}, {"0:v2147483647"}, 40},
    };
    for (const Row& row : rows) {
        auto report = opened(row.values);
        EXPECT_EQ(lines(*report), row.lines) << row.name;
        EXPECT_EQ(hint_y(*report), row.hint) << row.name;
    }
}

TEST_F(SleepScreen, ManaLinesWaitForTheHudsMagic)
{
    // The second and fourth values, 5 and 6, are the mana ones. Both are above zero, so only the
    // missing magic bar can keep them out, and a line left out gets no tooltip area either.
    auto report = opened({1, 5, 0, 6, 0, 0, 0});
    EXPECT_EQ(lines(*report), (std::vector<std::string>{"0:v1"})) << "no HUD shows magic here";
    EXPECT_EQ(report->tooltip_areas().count("auto_relax_mana"), 0u);
    EXPECT_EQ(report->tooltip_areas().count("furnitures_mana"), 0u);

    // Once the HUD shows the magic bar, both lines come in their places.
    set("main", "root/scenes/main/spells", "groups", "global");
    set("main", "root/scenes/main/spells/global", "spells", "home");
    auto spells = std::make_shared<SpellsSceneObject>();
    scene->add_object(spells);
    spells->activate();
    auto hud = std::make_shared<InterfaceSceneObject>();
    scene->add_object(hud);
    hud->activate();
    hud->on_update(0.0f);
    hud->on_resources_loaded();
    ASSERT_NE(hud->control(), nullptr);
    // A HUD in the scene is not enough by itself; the report still lists the first value alone
    // while the mana panel is hidden.
    EXPECT_EQ(lines(*opened({1, 5, 0, 6, 0, 0, 0})), (std::vector<std::string>{"0:v1"}))
        << "the HUD keeps its magic bar hidden";
    // Learning the spell and sending both show actions prepare the panel, and the update lets the
    // HUD take them in. The assert below makes sure the panel is visible before the next report is
    // built, so a failure there points to the HUD and not to the report.
    spells->set_learn_progress("global", "home", 100.0f);
    for (const char* kind : {"show_global_spells_button", "show_mana_panel"}) {
        NamedProperties show(kind);
        show.set_bool("show", true);
        session.dispatcher().dispatch(logic::CustomAction(show));
    }
    hud->control()->update(0.0f);
    ASSERT_TRUE(hud->mana_panel_visible());
    auto shown = opened({1, 5, 0, 6, 0, 0, 0});
    EXPECT_EQ(lines(*shown), (std::vector<std::string>{"0:v1", "40:v5", "80:v6"}));
    EXPECT_EQ(shown->tooltip_areas().count("furnitures_mana"), 1u);
}

TEST_F(SleepScreen, TheFirstClickSkipsTheAnimationTheSecondFinishes)
{
    // The animation has to be in the scene before the report is made. A quarter of a second does
    // not play it to the end, so the box is still missing when the first click comes.
    scene->animations["gui/windows/sleep/anims/sleep"] = minigame_test::square_animation(10);
    SleepScreenControl report(scene.get(), 1, 0, 0, 0, 0, 0, 0);
    report.on_update(0.25f);
    EXPECT_EQ(report.info_box(), nullptr) << "still playing";
    EXPECT_TRUE(click(report, 5, 5));
    EXPECT_FALSE(report.finished()) << "the first click only skips";
    EXPECT_EQ(report.info_box(), nullptr) << "the box opens at the next update";
    // The click has only moved the animation to its end; this small step is what lets the report
    // notice it and build the box. The time then equals the full play time, so the last picture
    // remains behind the box.
    report.on_update(0.01f);
    ASSERT_NE(report.info_box(), nullptr);
    EXPECT_FLOAT_EQ(report.animation().get_time(), report.animation().play_time()) << "the last frame stays";
    EXPECT_TRUE(key(report, 27)) << "keys are swallowed";
    EXPECT_TRUE(key(report, 13));
    EXPECT_FALSE(report.finished()) << "keys never close it";
    click(report, 5, 5);
    EXPECT_TRUE(report.finished());
}

TEST_F(SleepScreen, WithoutTheAnimationTheBoxOpensAtOnce)
{
    // No animation is registered here, so an update of zero seconds is enough to open the box, and
    // with nothing to skip the first click already finishes the report.
    SleepScreenControl report(scene.get(), 1, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(report.info_box(), nullptr);
    report.on_update(0.0f);
    EXPECT_NE(report.info_box(), nullptr);
    const auto box = report.info_box();
    report.on_update(0.0f);
    EXPECT_EQ(report.info_box(), box) << "built once";
    click(report, 1, 1);
    EXPECT_TRUE(report.finished());
}

TEST_F(SleepScreen, AShortBoxIsMinWidthWideAndCentred)
{
    // All values are zero, so no line can widen the box and min_width decides. The 300 applies to
    // the content, while the centring uses the outer size: an outer width of 320 would put the
    // left edge at 500 - 160 = 340.
    auto report = opened({0, 0, 0, 0, 0, 0, 0});
    const auto& box = report->info_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->content()->dimensions().width, 300);
    const auto size = box->dimensions();
    EXPECT_EQ(box->position().x, 500 - size.width / 2);
    EXPECT_EQ(box->position().y, 400 - size.height / 2);
}

TEST_F(SleepScreen, OnlyTheLabelsGiveTooltipsAboveTheBox)
{
    text("root/screens/sleep/tooltip/@auto_relax_morale", u"rest");
    auto report = opened({2, 0, 0, 0, 3, 0, 0});
    const auto& areas = report->tooltip_areas();
    ASSERT_EQ(areas.size(), 2u) << "one area a shown line";
    // Areas are measured from the box's content, not from the screen, which is why the label's
    // layout position of (40, 30) comes back unchanged.
    const SleepScreenControl::Area rest = areas.at("auto_relax_morale");
    const SleepScreenControl::Area hunger = areas.at("not_eat");
    EXPECT_EQ(rest.left, 40) << "the label's own place";
    EXPECT_EQ(rest.top, 30);
    EXPECT_EQ(hunger.top - rest.top, 40) << "a line lower";

    report->attach_tooltip("auto_relax_morale");
    // Held by value, because the control replaces its own tooltip further down and the old one is
    // still compared and asked for its parent after that.
    const auto first = report->line_tooltip();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), report.get());
    const auto& box = report->info_box();
    EXPECT_EQ(first->position().y, box->position().y - first->dimensions().height) << "above the box";
    EXPECT_EQ(first->position().x, box->position().x + (box->dimensions().width - first->dimensions().width) / 2);
    report->attach_tooltip("not_eat");
    EXPECT_NE(report->line_tooltip(), first);
    EXPECT_EQ(first->parent(), nullptr) << "the old one is gone";

    // The pointer moves in screen coordinates, so the content's origin is added to the area's. 200
    // is the x of the value spot, and the extra 1 steps just inside it.
    const vanto::math::Point2<int> origin = box->content()->absolute_position();
    move_to(*report, origin.x + 200 + 1, origin.y + rest.top + 1);
    EXPECT_EQ(report->line_tooltip(), nullptr) << "the value beside the label shows none";
    EXPECT_TRUE(report->tooltip_key().empty());
}

// The steps build on one list: a missing file and a file without the advises node both leave it
// empty, so the next call reads again. Once three advices are in, the shorter file written over
// the same path changes nothing.
TEST(AdviceList, IsReadOnceAndTriedAgainWhileEmpty)
{
    platform_test::ScratchFolder dir;
    AdviceList list;
    list.fill_from((dir / "missing.xml"));
    EXPECT_TRUE(list.empty());
    ASSERT_TRUE(platform_test::WriteFileBytes(dir / "en.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                                              "<root><other/></root>\n"));
    list.fill_from(dir / "en.xml");
    EXPECT_TRUE(list.empty()) << "no advises node";
    ASSERT_TRUE(platform_test::WriteFileBytes(dir / "en.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                                              "<root><advises><a>one</a><b>two</b><c>three</c>"
                                                              "</advises></root>\n"));
    list.fill_from(dir / "en.xml");
    EXPECT_EQ(list.advices(), (std::vector<std::u16string>{u"one", u"two", u"three"}));
    ASSERT_TRUE(platform_test::WriteFileBytes(dir / "en.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                                              "<root><advises><a>new</a></advises></root>\n"));
    list.fill_from(dir / "en.xml");
    EXPECT_EQ(list.advices().size(), 3u) << "a full list is not read again";

    // The generator is shared, and a pick draws from it, so the seed is set again before the
    // second pick to make both start from the same state.
    Kivo::SRand(77);
    const std::u16string first = list.pick();
    Kivo::SRand(77);
    EXPECT_EQ(list.pick(), first) << "the same seed picks the same advice";
    // An empty list gives an empty string, so a caller needs no check before it picks.
    EXPECT_TRUE(AdviceList().pick().empty());
}
