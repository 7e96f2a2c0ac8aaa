// The statistics screen: the play time's parts, the sheet's numbers, the
// skill panels with their tooltip, and what closes it.

#include "WindowFixture.h"

#include "game/windows/StatScreenControl.h"
#include "game/windows/StatsControl.h"
#include "game/hud/InterfaceControl.h"
#include "game/scene/InterfaceSceneObject.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/log/Fallbacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace windows_test;

namespace {

const std::string stats = "root/gui/game_screens/stats";

// Keeps one byte of each character, which is right only for ASCII; the texts set by this fixture
// are limited to that.
std::string narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

// The info text joins its fields with "|", so one comparison covers place, day, money, score and
// time together. The skill control starts at x 100 of the screen, with charm at its top and health
// 100 lower, and the tests' pointer positions follow from these numbers.
struct StatScreen : WindowFixture {
    void SetUp() override
    {
        WindowFixture::SetUp();
        text("root/common/@time", u"%hour%:%min%:%sec%");
        text("root/common/@skill_values", u"%value%/%max_value%");
        text("root/screens/statistics/@info", u"%highscore_place%|%day%|%total_money%|%score%|%time%");
        set_layout(stats, "position", "0; 0");
        set_layout(stats, "dimensions", "400; 300");
        set_layout(stats + "/stats", "position", "100; 0");
        set_layout(stats + "/stats", "dimensions", "200; 200");
        set_layout(stats + "/stats/skill_panel/icon", "position", "0; 0");
        set_layout(stats + "/stats/skill_panel/values", "position", "30; 0");
        set_layout(stats + "/stats/skills/charm", "position", "0; 0");
        set_layout(stats + "/stats/skills/health", "position", "0; 100");
        picture("gui/windows/stats/icons/charm", 20, 20);
        picture("gui/windows/stats/icons/health", 20, 20);
        hero->skills.set_value("charm", 2.5f);
        hero->skills.set_value("health", 2.4f);
        start();
    }

    // The panel's last spot: "value/max".
    static std::string values(const StatsControl& control, const std::string& skill)
    {
        const auto& spot = control.panels().at(skill)->panel.spots().back();
        auto* t = dynamic_cast<vanto::quobel_game::gui::SpotsPanelTextSpot*>(spot.get());
        return t ? narrow(t->markup().text()) : "<none>";
    }
};

} // namespace

TEST_F(StatScreen, ThePlayTimeSplitsIntoHoursAndTwoDigitParts)
{
    // 3725.9 loses its fraction, and 3725 is 3600 + 2 * 60 + 5, so it shows 1:02:05. Hours are not
    // padded, minutes and seconds are. Negative and not-a-number times count as zero.
    const struct {
        float seconds;
        const char* shown;
    } rows[] = {
        {3725.9f, "1:02:05"},
        {59.0f, "0:00:59"},
        {600.0f, "0:10:00"},
        {std::nanf(""), "0:00:00"},
        {-5.0f, "0:00:00"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(narrow(format_play_time(row.seconds)), row.shown) << row.seconds;
}

TEST_F(StatScreen, TheSheetCountsFromOneAndPlacesAnUnrankedHeroAt21)
{
    // Place and day are stored from zero and shown from one, and a place of -1 shows as 21. The
    // largest inputs check that one is added in a wider type: 2147483647 becomes 2147483648, and
    // day 0xFFFFFFFF becomes 4294967296 instead of wrapping to 0. Money rounds, so 2.5 gives 3 and
    // 2.4 gives 2; it stops at 2147483647 for 1e20 and is 0 for not a number. A score of -7 shows
    // as 0.
    const struct {
        std::int32_t place;
        float earned;
        std::int32_t score;
        std::uint32_t day;
        const char* sheet;
    } rows[] = {
        {-1, 2.5f, 10, 0, "21|1|3|10|0:00:00"},
        {0, 2.4f, 0, 4, "1|5|2|0|0:00:00"},
        {std::numeric_limits<std::int32_t>::max(), std::nanf(""), -7, 0xFFFFFFFFu, "2147483648|4294967296|0|0|0:00:00"},
        {5, 1e20f, 0, 0, "6|1|2147483647|0|0:00:00"},
    };
    for (const auto& row : rows) {
        hero->last_high_score_place = row.place;
        hero->params.money_earned = row.earned;
        game->score = row.score;
        scene->set_day(row.day);
        StatScreenControl::InfoControl info(scene.get());
        EXPECT_EQ(narrow(info.text()), row.sheet);
    }
}

// A hero on foot: the sheet names no vehicle and looks no name up (the
// key never shows as the text).
TEST_F(StatScreen, AHeroOnFootHasNoVehicleOnTheSheet)
{
    text("root/screens/statistics/@info", u"[%vehicle%]");
    // Clears notes left by earlier tests, so that the check below sees only this sheet's lookups.
    // A true answer from note_fallback means the key had not been noted before. The check makes a
    // note of its own, hence the second clearing at the end.
    vanto::forget_fallbacks();
    StatScreenControl::InfoControl info(scene.get());
    EXPECT_EQ(narrow(info.text()), "[]");
    EXPECT_TRUE(vanto::note_fallback("text key", "root/vehicle_names/@")) << "the empty name was looked up";
    vanto::forget_fallbacks();
}

TEST_F(StatScreen, SkillValuesRoundHalvesAwayFromZero)
{
    StatScreenControl screen(scene.get());
    ASSERT_NE(screen.stats(), nullptr);
    // Only the value and the slash are compared, because the test does not set the maximum. The
    // fixture's 2.5 must give 3 and its 2.4 must give 2.
    EXPECT_EQ(values(*screen.stats(), "charm").substr(0, 2), "3/");
    EXPECT_EQ(values(*screen.stats(), "health").substr(0, 2), "2/");
}

TEST_F(StatScreen, TheSkillPanelMadeAnewAfterAChangeOfClothingIsTheFirstChildAgain)
{
    StatScreenControl screen(scene.get());
    ASSERT_NE(screen.stats(), nullptr);
    // Has to stop the test when there are no children, since front() on an empty list is
    // undefined.
    ASSERT_FALSE(screen.impl()->GetChildren().empty());
    EXPECT_EQ(screen.impl()->GetChildren().front(), screen.stats()->impl());
    const std::size_t children = screen.impl()->GetChildren().size();
    const StatsControl* before = screen.stats().get();
    screen.on_clothing_changed();
    ASSERT_NE(screen.stats().get(), before);
    EXPECT_EQ(screen.impl()->GetChildren().front(), screen.stats()->impl());
    // An unchanged count shows that the old panel was taken out and not left behind the new one.
    EXPECT_EQ(screen.impl()->GetChildren().size(), children);
}

TEST_F(StatScreen, TheSkillTooltipFollowsTheCursorAndChangesWithThePanel)
{
    StatScreenControl screen(scene.get());
    StatsControl& skills = *screen.stats();
    // With the control at x 100 and icons of 20 x 20, (105, 5) lies 5 pixels into the charm icon
    // and (105, 105) 5 pixels into the health one. y 60 falls in the gap between them and gives an
    // empty name.
    EXPECT_EQ(skills.stat_from_point({105, 5}), "charm");
    EXPECT_EQ(skills.stat_from_point({105, 105}), "health");
    EXPECT_EQ(skills.stat_from_point({105, 60}), "");

    move_to(skills, 105, 5);
    ASSERT_NE(skills.description(), nullptr);
    const auto first = skills.description();
    const auto first_at = first->position();
    move_to(skills, 110, 8);
    EXPECT_EQ(skills.description(), first) << "the same panel keeps its tooltip";
    EXPECT_NE(first->position(), first_at) << "and moves it with the cursor";
    move_to(skills, 105, 105);
    EXPECT_NE(skills.description(), first);
    EXPECT_EQ(skills.hovered(), "health");
    move_to(skills, 105, 60);
    EXPECT_EQ(skills.description(), nullptr);
    // x 5 is left of the control's edge at 100, so this checks leaving the control, while the move
    // before it checked a gap inside.
    move_to(skills, 5, 5);
    EXPECT_EQ(skills.description(), nullptr) << "outside the control";
    EXPECT_TRUE(skills.hovered().empty());
}

TEST_F(StatScreen, EscapeAndAClickBesideTheShapeClose)
{
    auto back = spot_test::solid(400, 300);
    // Rows are 400 pixels wide, so this index is column 10 of row 10. That single pixel becomes
    // transparent and the rest of the picture stays opaque.
    back->GetBits()[10 * 400 + 10] = 0x00000000u;
    scene->images["gui/windows/stats/background"] = back;
    StatScreenControl screen(scene.get());
    forget();
    EXPECT_TRUE(click(screen, 50, 50));
    EXPECT_TRUE(asked().empty()) << "an opaque pixel keeps it open";
    key(screen, 13);
    EXPECT_TRUE(asked().empty()) << "only Escape";
    click(screen, 10, 10);
    EXPECT_EQ(asked(), (std::vector<std::string>{"close_screen"}));
    // This click lies beyond the 400 x 300 picture, where there is no pixel to test. Requests add
    // up: the transparent pixel, this click and Escape make three.
    click(screen, 500, 500);
    key(screen, 27);
    EXPECT_EQ(asked().size(), 3u) << "outside the picture and Escape close";
}

// Without its background any press closes the sheet; the pointer over the
// HUD's button bar is left to the HUD.
TEST_F(StatScreen, WithoutABackgroundAnyPressClosesAndTheHudsBarStaysTheHuds)
{
    auto hud = std::make_shared<InterfaceSceneObject>();
    scene->add_object(hud);
    for (const char* node : {"root/gui/interface", "root/gui/interface/menu_and_buttons"})
        set_layout(node, "dimensions", "1024; 768");
    hud->on_update(0.0f);
    hud->on_resources_loaded();
    ASSERT_NE(hud->control(), nullptr);
    auto* menu_button = hud->control()->menu_and_buttons().button("/menu");
    ASSERT_NE(menu_button, nullptr);
    // The button covers x 900 to 980 and y 700 to 740, so (920, 720) is on it and (850, 720) is 50
    // pixels to its left.
    menu_button->set_position({900, 700});
    menu_button->set_dimensions({80, 40});
    menu_button->set_whole_area(true);

    StatScreenControl screen(scene.get());
    forget();
    EXPECT_TRUE(click(screen, 50, 50));
    EXPECT_EQ(asked(), (std::vector<std::string>{"close_screen"})) << "nothing to miss: every press closes";
    // Returns whether the screen took the pointer event; false leaves it to the HUD. The position
    // is set on the input first because the event is made from that input.
    const auto over = [&](int x, int y) {
        input.set_position({x, y});
        return screen.handle(vanto::quobel::PositionEvent(input, {0, 0})).value();
    };
    EXPECT_FALSE(over(920, 720)) << "on the HUD's button";
    EXPECT_TRUE(over(850, 720)) << "beside it";
    EXPECT_TRUE(key(screen, 65)) << "keys are taken";
}
