// The hall of fame: rows 1 to 3 get medals and the rest their numbers; a
// row's texts take its mode's colour; the logged-in player's unfinished
// game is the active row and scrolled to, within the scroll range; a swap
// waits until the window stands at its layout place and ends with each
// row exactly on the other's place; indices out of range move nothing; the
// window takes every event and empties the merged list when it goes.

#include "game/menu/HighScoresScreen.h"

#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/session/HighScores.h"
#include "game_framework/logic/User.h"
#include "game_framework/screens/ScreensTestSupport.h"
#include "platform/ScratchFolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace vanto::quobel_game::vor_lane;
namespace logic = vanto::quobel_game::logic;
namespace qg = vanto::quobel_game;
using vanto::math::Point2;

// The static inside the function is one string shared by System::create_session, which reads it,
// and the fixture's SetUp, which fills it. The path has to be stored before a session is made,
// since the session gets it in its constructor.
std::string& test_profiles_folder()
{
    static std::string folder;
    return folder;
}

class System : public screens_test::TestScreenSystem {
public:
    using screens_test::TestScreenSystem::TestScreenSystem;
    std::shared_ptr<logic::BaseGameSession> create_session() override
    {
        return std::make_shared<GameSession>(test_profiles_folder());
    }
};

class TestApp : public screens_test::TestGameApp {
public:
    qg::gui::GameScreenSystem* make_game_screen_system() override { return new System(*this); }
};

// The text call comes first so that the node holds a property of this name, because the result of
// find is dereferenced without a null check. The set_value after it then makes the given value
// stand, also where the property already had another one.
void set_layout(const std::string& node, const std::string& name, const std::string& value)
{
    vanto::quobel::QuobelPropertyHolder holder(node, vanto::quobel::common_property_manager_id);
    holder.text(name, value);
    holder.properties()->find(name)->set_value(value);
}

struct HallOfFame : screens_test::GameScreensFixture {
    platform_test::ScratchFolder profiles;

    // The base fixture must not build the screen system itself: SetUp first has to store the
    // profiles folder and put its own TestApp in place, whose system makes a real GameSession.
    bool make_system_at_once() const override { return false; }

    void SetUp() override
    {
        GameScreensFixture::SetUp();
        test_profiles_folder() = profiles.path();
        // The old application is destroyed before the new one is constructed. A plain assignment
        // of make_unique would build the new one while the old one still lived.
        app.reset();
        app = std::make_unique<TestApp>();
        vanto::quobel::PropertyManagers::set_instance(&managers);
        app->create_screen_system();
        // These numbers are what the tests compute with: the window rests at 200; 80, row i starts
        // at y = 48 * i, and the panel shows 420 of the rows' height.
        set_layout("root/gui/highscores", "position", "200; 80");
        set_layout("root/gui/highscores", "dimensions", "620; 600");
        set_layout("root/gui/highscores", "next_line_y_offset", "48");
        set_layout("root/gui/highscores/panel", "dimensions", "540; 420");
        // Twenty rows of 1000, 950, ... 50 points; every third hardcore.
        HighScoresTable& table = session().high_scores();
        table.records.clear();
        for (int i = 0; i < HighScoresTable::default_rows; ++i) {
            HighScoresRecord record;
            record.name = u"Row" + std::u16string(1, static_cast<char16_t>(u'A' + i));
            // Points fall with the index, 1000 for i = 0 down to 50 for i = 19, so the rows are
            // already in ranking order. Mode 1 goes to i = 1, 4, 7 and so on up to 19, the same i
            // % 3 == 1 that the colour check uses.
            record.points = 1000 - 50 * i;
            record.days = 10;
            record.mode = i % 3 == 1 ? 1 : 0;
            table.records.push_back(record);
        }
    }

    GameSession& session() { return static_cast<GameSession&>(*sys().session()); }
    // Steps the window and its rows by hand in tenths of a second. Adding one half before the cast
    // rounds to the nearest count, so 0.6 s gives 6 steps even if the float product falls just
    // below 6.
    static void run(HighScoresScreenControl& screen, float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) {
            screen.on_update(0.1f);
            screen.records().on_update(0.1f);
        }
    }
};

TEST_F(HallOfFame, MedalsForTheFirstThreeNumbersAfterAndTheModesColours)
{
    HighScoresScreenControl screen(session());
    const auto& rows = screen.records();
    ASSERT_EQ(rows.rows.size(), 20u) << "one row per stored row";
    ASSERT_EQ(rows.place_panels.size(), 20u);
    for (std::size_t i = 0; i < rows.place_panels.size(); ++i) {
        // The first spot of a place panel tells the two kinds of row apart: an image spot for
        // indices 0 to 2, a text spot from index 3 on, whose text is the index plus one, so "4"
        // for i = 3.
        const auto& first = rows.place_panels[i]->spots().front();
        if (i < 3) {
            EXPECT_NE(dynamic_cast<qg::gui::SpotsPanelImageSpot*>(first.get()), nullptr) << "medal " << i + 1;
        } else {
            auto* number = dynamic_cast<qg::gui::SpotsPanelTextSpot*>(first.get());
            ASSERT_NE(number, nullptr) << i;
            const std::string digits = std::to_string(i + 1);
            EXPECT_EQ(number->markup().text(), std::u16string(digits.begin(), digits.end()));
        }
        const Kivo::Color expected = i % 3 == 1 ? Kivo::Color(255, 55, 55) : Kivo::Color(255, 255, 255);
        EXPECT_EQ(rows.colors[i], expected) << "row " << i;
        EXPECT_EQ(rows.rows[i]->origin(), (Point2<int>{0, static_cast<int>(i) * 48}));
    }
    EXPECT_EQ(rows.current_row, -1) << "no player logged in";
    EXPECT_EQ(rows.position().y, 0);
}

TEST_F(HallOfFame, TheOwnRowIsTheActiveOne)
{
    HighScoresTable& table = session().high_scores();
    // The active row is taken from the flag in the display list, so the test fills that list
    // itself and marks index 17. The rows control is built directly on the table because no player
    // is logged in who could supply an own row.
    table.display = table.records;
    table.display[17].current = true;
    vanto::quobel::QuobelPropertyHolder layout("root/gui/highscores", vanto::quobel::common_property_manager_id);
    HighScoresScreenControl::RecordsControl rows(table, layout, nullptr);
    EXPECT_EQ(rows.current_row, 17);
    EXPECT_TRUE(rows.has_current_row);
    EXPECT_EQ(rows.current_origin, (Point2<int>{0, 17 * 48}));
    // The display list belongs to the session's table and outlives the control, so what the test
    // put there is taken out by hand.
    table.display.clear();
}

TEST_F(HallOfFame, WithoutAnOwnRowNothingScrollsAndTheMergedListGoesWithTheWindow)
{
    {
        // The inner block ends the window's life before the last check. Inside it the merged list
        // is filled even though nobody is logged in; after it the list must be empty again.
        HighScoresScreenControl screen(session());
        EXPECT_EQ(screen.records().current_row, -1);
        EXPECT_EQ(screen.records().position().y, 0);
        EXPECT_FALSE(session().high_scores().display.empty());
    }
    EXPECT_TRUE(session().high_scores().display.empty()) << "emptied when the window goes";
}

TEST_F(HallOfFame, ASwapShowsTheOldOrderUntilTheWindowArrivesAndEndsWithEveryRowOnItsOwnPlace)
{
    // The rows stand in the new order: row 2 holds the record that came up
    // from place 17.  The window slides in showing the old order; the swap
    // brings each of the two rows to its own place, so the table ends
    // sorted, and the view then shows the record's new row.
    HighScoresScreenControl screen(session());
    auto& rows = screen.records();
    const Point2<int> layout = screen.layout_position();
    EXPECT_EQ(layout, (Point2<int>{200, 80}));
    const Point2<int> seventeenth = rows.rows[17]->origin(), third = rows.rows[2]->origin();
    // Any place other than the layout position holds the swap back. Here the window keeps its x
    // and stands far above the screen, as if it had yet to slide in.
    screen.set_position({layout.x, -600});
    screen.show_place_change(17, 2);
    EXPECT_EQ(rows.moving_from, 17);
    EXPECT_EQ(rows.moving_to, 2);
    // Row 17 spans 17 * 48 = 816 to 864. With 420 visible, its lower edge meets the view's lower
    // edge when the rows are moved up by 864 - 420 = 444.
    EXPECT_EQ(rows.position().y, -(17 * 48 + 48 - 420)) << "row 17 stands at the bottom of the view";
    EXPECT_EQ(rows.rows[2]->origin(), seventeenth) << "the record still on its old place";
    EXPECT_EQ(rows.rows[17]->origin(), third);
    // Two seconds are longer than the whole swap may take further down, so a swap that ignored the
    // window's place would show here.
    run(screen, 2.0f);
    EXPECT_EQ(rows.rows[2]->origin(), seventeenth) << "nothing moves before the window has arrived";
    screen.set_position(layout);
    run(screen, 0.5f);
    EXPECT_NE(rows.rows[2]->origin(), seventeenth) << "on its way";
    // Together with the half second before, the rows have had 1.1 s since the window arrived. By
    // then both must stand on their exact places and both moving indices must be back at -1.
    run(screen, 0.6f);
    EXPECT_EQ(rows.rows[2]->origin(), third) << "each row ends on its own place";
    EXPECT_EQ(rows.rows[17]->origin(), seventeenth);
    EXPECT_EQ(rows.moving_from, -1);
    EXPECT_EQ(rows.moving_to, -1);
    // The view is checked one step after the swap has ended. Row 2 starts at 2 * 48 = 96, so the
    // rows are moved up by 96 and the record stands at the top.
    run(screen, 0.1f);
    EXPECT_EQ(rows.position().y, -(2 * 48)) << "the view follows the record to its new row";

    // A record that keeps its place: its row stays where it stands.
    const Point2<int> fifth = rows.rows[5]->origin();
    screen.show_place_change(5, 5);
    // Checking after each of the twelve steps, not just at the end, catches a row that leaves its
    // place and returns. The 1.2 s also cover the time in which the real swap above was finished.
    for (int i = 0; i < 12; ++i) {
        run(screen, 0.1f);
        EXPECT_EQ(rows.rows[5]->origin(), fifth) << "after " << i + 1 << " frames";
    }
    EXPECT_EQ(rows.moving_from, -1);
    EXPECT_EQ(rows.moving_to, -1);

    // Valid indices are 0 to 19. Each pair has one good index and one bad one: 20 is just past the
    // end, -1 is below the start, 25 is well beyond. Both arguments must therefore be checked
    // before the rows are indexed.
    for (const auto& [a, b] : {std::pair{0, 20}, std::pair{-1, 3}, std::pair{25, 1}}) {
        screen.show_place_change(a, b);
        EXPECT_EQ(rows.moving_from, -1) << a << " to " << b;
        EXPECT_EQ(rows.moving_to, -1);
    }
}

TEST_F(HallOfFame, TakesEveryEventAndTheBackButtonRecordsTheChoice)
{
    HighScoresScreenControl screen(session());
    vanto::quobel::Input input;
    EXPECT_TRUE(screen.accepts(vanto::quobel::SelectPressEvent(input)));
    EXPECT_TRUE(screen.handle(vanto::quobel::SelectPressEvent(input)));
    EXPECT_TRUE(screen.handle(vanto::quobel::KeyPressEvent(input, 65, false)));
    EXPECT_FALSE(screen.back_pressed);
    // The first pair of parentheses fetches the stored callback, the second one runs it, so the
    // button is pressed without any mouse position or hit test.
    screen.back_button().click_callback()();
    EXPECT_TRUE(screen.back_pressed);
}

} // namespace
