// The task list's help and closing, the race's bars and heads, and the
// winner's timeline, high-score step and reward line.

#include "WindowFixture.h"

#include "game/catalogues/OpponentsSceneObject.h"
#include "game/menu/FinalScreen.h"
#include "game/tasks/CharacterMoneyRelaxTasks.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapObjects.h"
#include "game/windows/TaskProgressScreenControl.h"
#include "game/windows/TaskWinnerScreenControl.h"
#include "game/windows/TasksScreenControl.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/animation/AnimationRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace windows_test;
using vanto::quobel_game::NamedProperties;

namespace {

// A task done at the place it names.
class PlaceTask : public PlainTaskSceneObject {
public:
    // The tests steer the list's help through this name alone: a building's name, "spend_money",
    // "apply_spell" or one that matches nothing.
    explicit PlaceTask(std::string target) : target_(std::move(target)) {}
    std::u16string description() const override { return u"do it"; }
    std::string target_name() const override { return target_; }

private:
    std::string target_;
};

// Each unit is cut down to one char, so this suits plain ASCII text such as the reward line's.
std::string narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

// Puts a task set and one building, "taverna", into the fixture's scene. Both stay reachable here
// once the scene belongs to the running session.
struct TaskWindows : WindowFixture {
    std::shared_ptr<TasksSceneObject> tasks = std::make_shared<TasksSceneObject>();
    std::shared_ptr<BuildingSceneObject> taverna = std::make_shared<BuildingSceneObject>("taverna");

    void SetUp() override
    {
        WindowFixture::SetUp();
        for (const char* key : {"task_already_complete", "task_help", "spend_money_task_help",
                                "map_character_task_help"})
            text(std::string("root/messages/@") + key, std::u16string(key, key + std::char_traits<char>::length(key)));
        scene->add_object(tasks);
        scene->add_object(taverna);
        // Comes last, so that the session is attached to a game whose scene already holds the
        // tasks and the building.
        start();
    }

    // Hands back the task it was given, so a test can build one, register it and mark it complete
    // in a single expression.
    std::shared_ptr<BaseTaskSceneObject> add(std::shared_ptr<BaseTaskSceneObject> task)
    {
        tasks->add_task(task);
        return task;
    }
};

} // namespace

// ---- the task list ------------------------------------------------------------

TEST_F(TaskWindows, TheHelpTableAnswersEveryKindOfTask)
{
    // This task and the next name the same place and differ only in `complete`, so a building's
    // task is asked about both open and finished.
    auto at_building = add(std::make_shared<PlaceTask>("taverna"));
    auto done = add(std::make_shared<PlaceTask>("taverna"));
    done->complete = true;
    auto money = add(std::make_shared<PlaceTask>("spend_money"));
    auto character = add(std::make_shared<MapCharacterTaskSceneObject>());
    auto other = add(std::make_shared<PlaceTask>("nowhere"));
    // Made once all five tasks are in, because its lines are counted straight after construction.
    TasksScreenControl list(scene.get());
    ASSERT_EQ(list.lines().size(), 5u) << "one line a task";

    struct Row {
        std::shared_ptr<BaseTaskSceneObject> task;
        bool box;
        const char* buttons;
    } rows[] = {{at_building, true, "yes; no"}, {done, true, "ok"}, {money, true, "ok"},
                {character, true, "ok"},        {other, false, ""}};
    for (const Row& row : rows) {
        // The fixture's handler records for the whole test; emptied for each row, a count of one
        // below means this row's box alone.
        attached.clear();
        list.on_help(row.task);
        if (!row.box) {
            EXPECT_TRUE(attached.empty()) << "no help for a kind without one";
            continue;
        }
        ASSERT_NE(list.help_box(), nullptr);
        ASSERT_EQ(attached.size(), 1u);
        EXPECT_EQ(attached[0].control, list.help_box().get());
        EXPECT_EQ(attached[0].layer, 2);
        EXPECT_EQ(attached[0].level, 1) << "above the list";
    }
}

TEST_F(TaskWindows, YesWalksToTheBuildingAndClosesNoKeepsTheList)
{
    auto task = add(std::make_shared<PlaceTask>("taverna"));
    TasksScreenControl list(scene.get());
    list.on_help(task);
    ASSERT_NE(list.help_box(), nullptr);
    // Moves the mark past whatever opening the help has queued, so that asked() lists only what
    // the buttons bring.
    forget();
    list.help_box()->on_button("no");
    // The list is looked at after its next update; zero seconds will do, as the answer to a button
    // needs no time to pass.
    list.on_update(0.0f);
    EXPECT_EQ(list.help_box(), nullptr);
    EXPECT_TRUE(asked().empty()) << "the list stays open";

    list.on_help(task);
    list.help_box()->on_button("yes");
    list.on_update(0.0f);
    // No second forget() is needed: "no" queued nothing, so these two are all there is since the
    // mark. The walk is asked for before the close.
    EXPECT_EQ(asked(), (std::vector<std::string>{"move_hero_to_building", "close_screen"}));
}

// A task gone before its help shows none; gone before "yes", the walk is
// skipped and the list still closes.
TEST_F(TaskWindows, ATaskThatWentShowsNoHelpAndItsYesOnlyCloses)
{
    TasksScreenControl list(scene.get());
    forget();
    // The temporary owner dies at the end of this statement, so the weak pointer has already
    // expired when on_help gets it.
    std::weak_ptr<BaseTaskSceneObject> gone = std::make_shared<PlaceTask>("taverna");
    list.on_help(gone);
    EXPECT_EQ(list.help_box(), nullptr);
    EXPECT_TRUE(attached.empty());

    // Not given to the task set: this local is the only owner the test makes, so the reset() below
    // ends the task while its box is still open. It works only as long as the list holds the task
    // weakly.
    auto task = std::make_shared<PlaceTask>("taverna");
    list.on_help(task);
    ASSERT_NE(list.help_box(), nullptr);
    EXPECT_EQ(list.help_box()->buttons().size(), 2u) << "a building's task: yes or no";
    task.reset();
    list.help_box()->on_button("yes");
    list.on_update(0.0f);
    EXPECT_EQ(asked(), (std::vector<std::string>{"close_screen"}));
    EXPECT_EQ(list.help_box(), nullptr);
}

TEST_F(TaskWindows, ASpellTaskOpensItsDialogAndClosesTheList)
{
    auto task = add(std::make_shared<PlaceTask>("apply_spell"));
    TasksScreenControl list(scene.get());
    forget();
    // A spell's help is a dialog of the scene and not a box of the list, so help_box() stays null
    // and two actions are queued, the dialog ahead of the close.
    list.on_help(task);
    EXPECT_EQ(list.help_box(), nullptr);
    EXPECT_EQ(asked(), (std::vector<std::string>{"show_dialog", "close_screen"}));
}

TEST_F(TaskWindows, TheListClosesOnEscapeAndBesideItsShape)
{
    // The window's outline follows its picture: 300 by 200 and solid, but for one fully
    // transparent pixel at (5, 5), which is index 5 * 300 + 5 = 1505. A click there counts as
    // beside the window although it lies within its rectangle.
    auto back = spot_test::solid(300, 200);
    back->GetBits()[5 * 300 + 5] = 0x00000000u;
    scene->images["gui/windows/task_window"] = back;
    TasksScreenControl list(scene.get());
    forget();
    // A click on the solid part and a key other than Escape ask for nothing.
    click(list, 100, 100);
    key(list, 65);
    EXPECT_TRUE(asked().empty());
    // Three ways out: the clear pixel, Escape (27) and x = 400, past the width of 300. Nothing
    // updates the scene here, so the requests stay queued and add up to three.
    click(list, 5, 5);
    key(list, 27);
    click(list, 400, 100);
    EXPECT_EQ(asked().size(), 3u);
}

TEST_F(TaskWindows, TheTaskSetSlidesItsListInAndLetsItGoOnceHidden)
{
    NamedProperties open("open_screen");
    open.set_string("name", "tasks");
    // Goes through the session's dispatcher and not straight to the task set, so the set's own
    // subscription to custom actions is tested too.
    session.dispatcher().dispatch(logic::CustomAction(open));
    ASSERT_NE(tasks->tasks_screen(), nullptr);
    EXPECT_TRUE(tasks->tasks_screen_shown());
    EXPECT_LT(tasks->tasks_screen()->position().y, 0) << "it comes from above";
    session.dispatcher().dispatch(logic::CustomAction(NamedProperties("close_screen")));
    // At most 400 steps of 0.05, or 20 seconds, so a list that is never let go fails the check
    // below and does not hang the test.
    for (int i = 0; i < 400 && tasks->tasks_screen(); ++i)
        tasks->on_update(0.05f);
    EXPECT_EQ(tasks->tasks_screen(), nullptr);
}

// ---- the race ----------------------------------------------------------------

TEST(RaceBar, TheBarGrowsFromFiftyColumnsAndNeverLeavesTheImage)
{
    // The rows fit 50 + (width - 50) * progress, rounded and then held between 0 and the width:
    // 560 at 0.25 gives 177.5, shown as 178, and 250 at -1 gives -150, shown as 0. An image
    // narrower than 50 is shown whole, and a progress that is not a number counts as none.
    const struct {
        int width;
        float progress;
        int shown;
    } rows[] = {
        {250, 0.0f, 50}, {250, 1.0f, 250}, {250, 0.5f, 150}, {560, 0.25f, 178},
        {30, 0.0f, 30},  {30, 1.0f, 30},   {0, 0.5f, 0},     {250, std::nanf(""), 50},
        {250, 7.0f, 250}, {250, -1.0f, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(race_bar_length(row.width, row.progress), row.shown) << row.width << " " << row.progress;
}

TEST_F(TaskWindows, HeadsAreRenderedOncePerRacer)
{
    TaskProgressScreenControl race(scene.get());
    // Kept for the last check: asking for another racer in between must not replace the hero's
    // head.
    const auto first = race.head("hero");
    race.head("hero");
    race.head("lena");
    EXPECT_EQ(race.heads().size(), 2u);
    EXPECT_EQ(race.head("hero"), first);
}

TEST_F(TaskWindows, RivalsTiedWithTheHeroStandBeforeHimAndTheSixthRacerSharesTheLastLine)
{
    // With no race days the rivals are through at once, as is a hero whose
    // one task is done: all five tie with him.
    add(std::make_shared<PlaceTask>("taverna"))->complete = true;
    // Line k stands at (10k, 100k), so a position alone tells its line: the first is (10, 100),
    // the fifth (50, 500).
    for (int k = 1; k <= TaskProgressScreenControl::line_count; ++k)
        set_layout("root/gui/game_screens/task_progress", "line_pos_" + std::to_string(k),
                   std::to_string(10 * k) + "; " + std::to_string(100 * k));
    set("main", "root/scenes/main/opponents", "opponents", "a; b; c; d; e");
    // Made after the property is set, so the five names are there whenever it reads them.
    scene->add_object(std::make_shared<OpponentsSceneObject>());
    TaskProgressScreenControl race(scene.get());
    const std::vector<TaskProgressScreenControl::Row> drawn = race.rows();
    std::vector<std::string> order;
    for (const auto& row : drawn)
        order.push_back(row.racer);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d", "e", "hero"}));
    ASSERT_EQ(drawn.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(drawn[i].line, vanto::math::Point2<int>(10 * static_cast<int>(i + 1), 100 * static_cast<int>(i + 1)));
    EXPECT_EQ(drawn[5].line, drawn[4].line) << "the hero, sixth, on the fifth line";
    for (const auto& row : drawn)
        EXPECT_EQ(row.progress, 1.0f) << row.racer << " ties";
}

TEST_F(TaskWindows, TheRaceClosesOnEscapeAndOutsideTheWindow)
{
    // The window reaches from 100 to 400 across and from 100 to 300 down, which puts (150, 150)
    // inside and (50, 50) outside. It is set before the race is made.
    set_layout("root/gui/game_screens/task_progress", "position", "100; 100");
    set_layout("root/gui/game_screens/task_progress", "dimensions", "300; 200");
    TaskProgressScreenControl race(scene.get());
    forget();
    click(race, 150, 150);
    EXPECT_TRUE(asked().empty()) << "inside, on no button";
    click(race, 50, 50);
    key(race, 27);
    EXPECT_EQ(asked().size(), 2u);
}

// ---- the winner ---------------------------------------------------------------

namespace {

// The winner with the place of the running game's record set by the test.
class PlacedWinner : public TaskWinnerScreenControl {
public:
    PlacedWinner(Scene* scene, int place) : TaskWinnerScreenControl(scene), place_(place) {}

protected:
    // The high-score step compares this with the hero's last_high_score_place and then stores it
    // there.
    int record_place() override { return place_; }

private:
    int place_;
};

} // namespace

TEST_F(TaskWindows, AClickSkipsTheIntroAndTheNextRunsTheHighScoreStep)
{
    // The place is the same before and now, so the step has no move to show and makes no table.
    PlacedWinner winner(scene.get(), 3);
    hero->last_high_score_place = 3;
    winner.on_update(1.0f);
    // The first click moves the clock from 1 second to 6, the end of the intro, and does no more.
    // The step would follow by itself two seconds later, at 8.
    click(winner, 1, 1);
    EXPECT_FLOAT_EQ(winner.animation().get_time(), 6.0f);
    EXPECT_FALSE(winner.high_scores_opened());
    click(winner, 1, 1);
    EXPECT_TRUE(winner.high_scores_opened()) << "at once, without the two seconds";
    EXPECT_TRUE(winner.closing()) << "no table: the fade starts";
    // The fade is still running after 0.6 seconds and over by 1.1.
    winner.on_update(0.6f);
    EXPECT_FALSE(winner.finished());
    winner.on_update(0.5f);
    EXPECT_TRUE(winner.finished()) << "without its animation, on its own clock";
}

TEST_F(TaskWindows, WithoutClicksTheStepRunsAtEightSeconds)
{
    PlacedWinner winner(scene.get(), 4);
    // 79 steps of 0.1 come to 7.9 seconds, just short of 8. The 0.11 that follows makes 8.01,
    // which leaves room for the error of the float sum.
    for (int i = 0; i < 79; ++i)
        winner.on_update(0.1f);
    EXPECT_FALSE(winner.high_scores_opened());
    winner.on_update(0.11f);
    EXPECT_TRUE(winner.high_scores_opened());
    EXPECT_EQ(hero->last_high_score_place, 4) << "a first place only records";
    // Five more seconds bring no fade. In the test above the click that ran the step also started
    // it; here the clock ran the step.
    for (int i = 0; i < 50; ++i)
        winner.on_update(0.1f);
    EXPECT_FALSE(winner.closing()) << "it waits for a click";
}

TEST_F(TaskWindows, AMovedRecordSlidesTheTableInAndClosingWaitsForItsWayOut)
{
    bool table_closed = false;
    // No row below uses -9, so the checks after the loop also show that the maker was called.
    int from = -9, to = -9;
    auto table = std::make_shared<vanto::quobel::Control>();
    table->set_position({100, 50});
    table->set_dimensions({200, 300});
    // The maker belongs to the class and not to one winner, and this one refers to locals of the
    // test. The last line clears it, so that no later test calls it once they are gone.
    TaskWinnerScreenControl::set_high_score_table_maker([&](Scene&, int a, int b) {
        from = a;
        to = b;
        return TaskWinnerScreenControl::HighScoreTable{table, [&] { return table_closed; }};
    });
    struct Row {
        int before, now;
        // A row with -1 on either side, or with equal places, makes no table; only the move from 4
        // to 2 does.
        bool table;
    } rows[] = {{-1, 2, false}, {2, 2, false}, {2, -1, false}, {4, 2, true}};
    for (const Row& row : rows) {
        hero->last_high_score_place = row.before;
        PlacedWinner winner(scene.get(), row.now);
        // Called directly, without clock or clicks, so that the comparison of places is tested by
        // itself.
        winner.open_high_scores();
        EXPECT_EQ(hero->last_high_score_place, row.now);
        EXPECT_EQ(winner.high_score_table().control != nullptr, row.table) << row.before << " to " << row.now;
    }
    // The maker gets the old place first and the new one second.
    EXPECT_EQ(from, 4);
    EXPECT_EQ(to, 2);

    // The winners share this one control, and opening the step moves it, so its resting position
    // is put back before the next winner takes it.
    table->set_position({100, 50});
    hero->last_high_score_place = 4;
    PlacedWinner winner(scene.get(), 2);
    // Six seconds is already the end of the intro, so the first click runs the step.
    winner.on_update(6.0f);
    click(winner, 1, 1);
    ASSERT_EQ(winner.high_score_table().control, table);
    // The table is 300 high, so at -300 it lies wholly above the screen.
    EXPECT_EQ(table->position().y, -300) << "from above";
    EXPECT_FALSE(winner.closing());
    // Five seconds are ample for the slide. It must end on exactly 50, the position the control
    // had when the maker handed it over.
    for (int i = 0; i < 100; ++i)
        winner.on_update(0.05f);
    EXPECT_EQ(table->position().y, 50) << "slid into place";
    click(winner, 1, 1);
    EXPECT_FALSE(winner.closing()) << "clicks wait for the table";
    // The winner learns of this through the function returned beside the control. The order from
    // here is the slide out, letting go of the control, then the fade.
    table_closed = true;
    winner.on_update(0.05f);
    EXPECT_FALSE(winner.closing()) << "it slides out first";
    for (int i = 0; i < 100 && !winner.closing(); ++i)
        winner.on_update(0.05f);
    EXPECT_TRUE(winner.closing());
    EXPECT_EQ(winner.high_score_table().control, nullptr);
    TaskWinnerScreenControl::set_high_score_table_maker({});
}

TEST_F(TaskWindows, TheRewardLineRoundsTheMoraleHalfAway)
{
    set("main", "root/scenes/main/tasks", "morale_bonus_1", "0.625");
    // Activated after the bonus is set, so the value is in place when the set starts.
    tasks->activate();
    text("root/common/@task_winner_place_1", u"m%morale% s%score%");
    TaskWinnerScreenControl winner(scene.get());
    // No opponents were added to the scene, so the hero is first, and the text's key ends in that
    // 1.
    EXPECT_EQ(winner.hero_place(), 1);
    ASSERT_EQ(winner.reward_panel().spots().size(), 1u);
    auto* line = dynamic_cast<vanto::quobel_game::gui::SpotsPanelTextSpot*>(
        winner.reward_panel().spots().front().get());
    ASSERT_NE(line, nullptr);
    // 0.625 is exact in binary, so a hundred times it is a true half, 62.5. Away from zero that
    // gives 63, where rounding to even would give 62.
    EXPECT_EQ(narrow(line->markup().text()), "m63 s1000");
}

TEST_F(TaskWindows, APlaceImageStandsTheFigureOnItsBottomEdge)
{
    // The figure is centred across: (208 - 100) / 2 = 54, so it fills columns 54 to 153. Its 50
    // rows end at the bottom, 356 to 405. The checks take its corners and the pixels just outside
    // them.
    auto figure = spot_test::solid(100, 50, 0xFF112233u);
    auto place = TaskWinnerScreenControl::make_place_image({208, 406}, figure.get());
    const std::uint32_t* bits = place->GetBits();
    // A pixel is 32 bits with alpha in the top eight, stored row by row, 208 to a row.
    const auto alpha = [&](int x, int y) { return bits[y * 208 + x] >> 24; };
    EXPECT_EQ(alpha(54, 405), 255u) << "the figure's bottom-left corner at (54, 356)";
    EXPECT_EQ(alpha(153, 356), 255u);
    EXPECT_EQ(alpha(54, 355), 0u);
    EXPECT_EQ(alpha(53, 405), 0u);
    EXPECT_EQ(alpha(154, 405), 0u);
    // Centred, 300 columns start at (208 - 300) / 2 = -46 and run to 253, so the figure covers
    // both edge columns of the image.
    auto wide = spot_test::solid(300, 10, 0xFF445566u);
    place = TaskWinnerScreenControl::make_place_image({208, 406}, wide.get());
    EXPECT_EQ(place->GetBits()[405 * 208 + 0] >> 24, 255u) << "cut at both sides";
    EXPECT_EQ(place->GetBits()[405 * 208 + 207] >> 24, 255u);
}

TEST_F(TaskWindows, TheLastSetsEndOpensTheFinalScreenUntilItHasFinished)
{
    // Completing set_1 activates set_2, whose one task is "have_fun"; the checks below expect that
    // to be the last set.
    const std::string sets = "root/scenes/main/tasks";
    set("main", sets + "/set_1/on_complete", "actions", "activate_task_set");
    set("main", sets + "/set_1/on_complete/activate_task_set", "name", "set_2");
    set("main", sets + "/set_2/tasks", "tasks", "have_fun");
    tasks->activate_task_set("set_1");
    // Already done when the set is next updated, so that update finds set_1 complete and puts up
    // the winner.
    add(std::make_shared<PlaceTask>("taverna"))->complete = true;
    tasks->on_update(0.0f);
    ASSERT_NE(tasks->winner_screen(), nullptr);
    // The task set owns this screen and may let it go in its own update, so the reference is not
    // used after the next tasks->on_update().
    TaskWinnerScreenControl& winner = *tasks->winner_screen();
    winner.on_update(6.0f);
    click(winner, 1, 1); // the high-score step, no table: the fade
    for (int i = 0; i < 30 && !winner.finished(); ++i)
        winner.on_update(0.1f);
    ASSERT_TRUE(winner.finished());
    // A finished winner changes nothing by itself; the set moves on in its own update.
    tasks->on_update(0.0f);
    ASSERT_TRUE(tasks->final_set());
    ASSERT_NE(tasks->final_screen(), nullptr) << "the end of the game";
    EXPECT_TRUE(tasks->final_screen()->on_closed) << "its close lifts the modal state";
    EXPECT_EQ(tasks->tasks_screen(), nullptr) << "no task list after the last set";
    // Set by hand in place of playing the screen through.
    tasks->final_screen()->finished = true;
    tasks->on_update(0.0f);
    EXPECT_EQ(tasks->final_screen(), nullptr) << "let go once it has finished";
}
