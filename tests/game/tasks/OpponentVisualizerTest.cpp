// The rivals on the map: when each one goes where, driven by a scripted
// generator; the figures that show the walks; the saved states; and the
// task icons over the buildings of the open tasks.

#include "game/tasks/OpponentActionsVisualizerSceneObject.h"

#include "../minigames/MiniGameFixture.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/MTRand.h"
#include "game/catalogues/OpponentsSceneObject.h"
#include "game/catalogues/VehiclesSceneObject.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/CurrentTasksIcon.h"
#include "game/tasks/TaskClasses.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapObjects.h"
#include "game/tutorial/TutorialSceneObject.h"
#include "game/ways/SubjectWays.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <string>
#include <vector>

using namespace minigame_test;
using vanto::math::Point2;

namespace {

// A task done at a building the test names.
class Goal : public PlainTaskSceneObject {
public:
    // The base gets an empty set name and the id "goal", so every goal carries the same id. What
    // sets one apart is the building it returns as its target.
    explicit Goal(std::string where) : PlainTaskSceneObject("", "goal"), where_(std::move(where)) {}
    std::string target_name() const override { return where_; }

private:
    std::string where_;
};

using State = OpponentActionsVisualizerSceneObject::OpponentState;

// The town, the two rivals and the scripted generator shared by the tests below. Every test steers
// the rivals through begin(), at() and done(), then calls step() for one decision and looks at
// states() and walking().
struct Rivals : MiniGameFixture {
    Rivals()
    {
        EXPECT_TRUE(task_classes_linked());
        // Three way points in a triangle, the town hall, the taverna and the
        // home at them.
        const std::string points = "root/scenes/main/subject_points";
        // Each point links to the other two, so a walk between two buildings can go straight from
        // door to door, as from the town hall at (100, 100) to the taverna at (300, 100).
        point(points, 1, 100, 100, "point_2; point_3");
        point(points, 2, 300, 100, "point_1; point_3");
        point(points, 3, 200, 300, "point_1; point_2");
        level_setting(points, "count", "3");
        // "a" always finishes first, "b" second.
        level_setting("root/scenes/main/opponents", "opponents", "a; b");
        // Equal min_k and max_k leave no room for a random spread, which pins the order of the
        // race whatever the generator returns.
        for (const auto& [name, k] : {std::pair{"a", "0.5"}, std::pair{"b", "1"}}) {
            level_setting(std::string("root/scenes/main/opponents/") + name, "min_k", k);
            level_setting(std::string("root/scenes/main/opponents/") + name, "max_k", k);
        }
        // Both sets start with an empty task list, so the tasks in them are just the goals that
        // begin() adds.
        level_setting("root/scenes/main/tasks/set_1/tasks", "tasks", "");
        level_setting("root/scenes/main/tasks/set_2/tasks", "tasks", "");

        // The names ratusha, taverna and dom are the ones the building objects below are made
        // with. The settings are written before the objects join the scene.
        level_setting("root/scenes/main/objects/ratusha", "subject_point", "point_1");
        level_setting("root/scenes/main/objects/taverna", "subject_point", "point_2");
        level_setting("root/scenes/main/objects/dom", "subject_point", "point_3");
        scene->add_object(ratusha);
        scene->add_object(taverna);
        scene->add_object(dom);
        scene->add_object(opponents);
        scene->add_object(tasks);
        scene->add_object(visualizer);
        // Numbers come from the front of draws, and an empty queue gives 0. A test therefore
        // scripts the draws it cares about, in the order the visualizer asks for them. The lambda
        // captures this, so it must not be called after the fixture is gone.
        visualizer->set_generator([this] {
            if (draws.empty())
                return 0;
            const int r = draws.front();
            draws.pop_front();
            return r;
        });
        // A full stock of time units is the start of a day, which is what at(day, 0) sets too.
        hero->params.time_units = hero->max_time_units();
    }

    void point(const std::string& node, int n, int x, int y, const std::string& links)
    {
        const std::string at = node + "/" + point_name(n);
        level_setting(at, "dimensions", "0; 0");
        level_setting(at, "position", std::to_string(x) + "; " + std::to_string(y));
        level_setting(at, "linked_points", links);
    }
    // The set begins now; its tasks are done at the buildings given.
    void begin(const std::string& set, const std::vector<std::string>& where)
    {
        // The set's start is taken from the clock as it stands, so call at() with the starting
        // time before begin() and with the time of the decision after it.
        tasks->activate_task_set(set);
        // Old goals are dropped first because done() counts from the front of this list, which has
        // to match the task order of the set just begun.
        goals.clear();
        for (const std::string& building : where) {
            goals.push_back(std::make_shared<Goal>(building));
            tasks->add_task(goals.back());
        }
    }
    // Time units run down during the day, so the spent share is turned round: at(0, 0.4f) leaves
    // 60 percent of the units and puts the race clock at 0.4 days.
    void at(std::uint32_t day, float spent)
    {
        scene->set_day(day);
        hero->params.time_units = hero->max_time_units() * (1.0f - spent);
    }
    // Goals from count onwards are set back to open, so a later call may also lower the number of
    // finished tasks. Call it after begin(), which makes new, open goals.
    void done(std::size_t count)
    {
        for (std::size_t i = 0; i < goals.size(); ++i)
            goals[i]->complete = i < count;
    }
    // No seconds pass in the update, so a decision depends on the day and time units set by at()
    // and not on frame time.
    void step() { visualizer->on_update(0.0f); }
    // The lookup by operator[] adds an empty state for a name not there yet. Check states() itself
    // when the test is about whether a state exists.
    State& state(const std::string& name) { return visualizer->states()[name]; }
    // Counts the opponents' figures among the renderables the fixture recorded in added, and
    // checks that each was posted at layer 0, level 0. Other renderables are skipped by the cast.
    std::size_t figures_posted() const
    {
        std::size_t n = 0;
        for (const PostedRenderable& p : added)
            if (std::dynamic_pointer_cast<OpponentSubjectRenderable>(p.renderable)) {
                EXPECT_EQ(p.layer, 0);
                EXPECT_EQ(p.level, 0);
                ++n;
            }
        return n;
    }

    std::shared_ptr<BuildingSceneObject> ratusha = std::make_shared<BuildingSceneObject>("ratusha");
    std::shared_ptr<BuildingSceneObject> taverna = std::make_shared<BuildingSceneObject>("taverna");
    std::shared_ptr<HomeSceneObject> dom = std::make_shared<HomeSceneObject>("dom");
    std::shared_ptr<OpponentsSceneObject> opponents = std::make_shared<OpponentsSceneObject>();
    std::shared_ptr<TasksSceneObject> tasks = std::make_shared<TasksSceneObject>();
    std::shared_ptr<OpponentActionsVisualizerSceneObject> visualizer =
        std::make_shared<OpponentActionsVisualizerSceneObject>();
    std::vector<std::shared_ptr<Goal>> goals;
    // The scripted numbers, used up front to back. Leftovers stay for the next decision unless the
    // test assigns a new list.
    std::deque<int> draws;
};

} // namespace

TEST_F(Rivals, EachDecisionFollowsTheRaceClockTheHerosLeadAndTheIdleTime)
{
    // Place 1 needs a day for the set's three tasks: a third of a day each.
    struct Case {
        const char* name;
        std::size_t completed;
        float spent;          // of day 0, the day the set began
        State before;         // of "a"
        std::string building; // where "a" is after the decision
        // The tasks_shown count after the decision. It stays as it was when the rival makes an
        // idle visit or no move, and goes back to 0 when the state belongs to another set.
        std::uint32_t shown;
        bool walks;
    };
    // Each state lists building, task set, tasks shown, last action time and next idle time. An
    // idle time of 5 lies far beyond the clock and rules an idle visit out, while 0.1 has already
    // passed at 0.2 days.
    const Case cases[] = {
        {"due: the clock reached the first task", 0, 0.4f, {"ratusha", "set_1", 0, 0, 5}, "taverna", 1, true},
        {"due, but already at the task's building: no idle visit either", 0, 0.4f, {"taverna", "set_1", 0, 0, 0.1f},
         "taverna", 1, false},
        {"within place: the hero is two tasks ahead of place 1", 2, 0.0f, {"ratusha", "set_1", 0, 0, 5}, "taverna",
         1, true},
        {"one ahead of the hero while ahead in the race", 1, 0.5f, {"taverna", "set_1", 1, 0, 5}, "ratusha", 2, true},
        {"not beyond one ahead", 1, 0.5f, {"ratusha", "set_1", 2, 0, 5}, "ratusha", 2, false},
        {"idle: nothing due and the idle time passed", 0, 0.2f, {"ratusha", "set_1", 0, 0, 0.1f}, "taverna", 0, true},
        {"nothing due before the idle time", 0, 0.2f, {"ratusha", "set_1", 0, 0, 0.3f}, "ratusha", 0, false},
        {"a new set starts the count again", 0, 0.2f, {"ratusha", "set_0", 7, 0, 5}, "ratusha", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deactivating drops the figures of the previous row. A rival takes no decision while its
        // figure walks, so one left over would block this row.
        visualizer->deactivate();
        visualizer->activate();
        visualizer->states().clear();
        // The clock goes back to the start of day 0 before begin(), so that c.spent is also the
        // time since the set began.
        at(0, 0.0f);
        begin("set_1", {"taverna", "ratusha", "taverna"});
        // "b" has been shown all three tasks and its idle time is far off, so it takes no numbers
        // from draws and leaves them to "a".
        state("b") = {"dom", "set_1", 3, 0, 5}; // out of the way
        state("a") = c.before;
        done(c.completed);
        at(0, c.spent);
        draws = {1, 37}; // the idle visit's building (the taverna), then the idle time
        step();
        EXPECT_EQ(state("a").building, c.building);
        EXPECT_EQ(state("a").task_set, "set_1");
        EXPECT_EQ(state("a").tasks_shown, c.shown);
        EXPECT_EQ(visualizer->walking().count("a"), c.walks ? 1u : 0u);
        if (c.walks) {
            EXPECT_FLOAT_EQ(state("a").last_action_time, c.spent);
            // An idle visit uses the first draw for the building and the second for the time: 1 +
            // 37 / 100 = 1.37. A move to a task draws no building, so the first number becomes the
            // time: 1 + 1 / 100 = 1.01. The condition tells the two apart by a passed idle time
            // with an unchanged task count.
            const float idle_draw = c.before.next_idle_time < c.spent && c.shown == c.before.tasks_shown ? 1.37f : 1.01f;
            EXPECT_FLOAT_EQ(state("a").next_idle_time, c.spent + idle_draw) << "the next idle visit is 1 to 2 days on";
        } else {
            // Without a walk the idle time is not drawn again, even in the row where it has
            // already passed but the due task is at the rival's own building.
            EXPECT_EQ(state("a").next_idle_time, c.before.next_idle_time);
        }
    }
}

TEST_F(Rivals, IdleVisitsComeEveryOneToTwoDaysInHundredthsAndMadeStatesStartSomewhere)
{
    // The remainder by 101 makes both ends reachable: 0 gives 1.00, 50 gives 1.50, 100 gives 2.00,
    // and 101 wraps back to 1.00. The last, 32767, leaves 43 and gives 1.43.
    for (int r : {0, 1, 50, 100, 101, 32767}) {
        draws = {r};
        EXPECT_FLOAT_EQ(visualizer->random_float(1.0f, 2.0f), 1.0f + static_cast<float>(r % 101) / 100.0f) << r;
    }
    EXPECT_EQ(visualizer->random_float(2.0f, 1.0f), 2.0f) << "a range upside down gives its low end";
    EXPECT_EQ(visualizer->random_float(1.5f, 1.5f), 1.5f);

    // The idle draws of the level's range.
    level_setting("root/scenes/main/opponents", "min_idle_action_time", "0.5");
    level_setting("root/scenes/main/opponents", "max_idle_action_time", "0.75");
    // The new range is picked up by the activation, so the visualizer is switched off and on after
    // the settings change.
    visualizer->deactivate();
    visualizer->activate();
    EXPECT_FLOAT_EQ(visualizer->min_idle_action_time(), 0.5f);
    EXPECT_FLOAT_EQ(visualizer->max_idle_action_time(), 0.75f);

    begin("set_1", {"taverna"});
    at(0, 0.1f);
    // The hundredths are scaled to the width of the range: 0.5 + 100 / 100 * 0.25 = 0.75 and 0.5 +
    // 20 / 100 * 0.25 = 0.55. Added to the clock of 0.1 days, they give the 0.85 and 0.65 expected
    // below. "a" takes its two numbers before "b".
    draws = {0, 100, 1, 20}; // a: the town hall, 0.75; b: the taverna, 0.55
    step();
    EXPECT_EQ(state("a").building, "ratusha") << "never the home";
    EXPECT_FLOAT_EQ(state("a").next_idle_time, 0.85f);
    EXPECT_EQ(state("b").building, "taverna");
    EXPECT_FLOAT_EQ(state("b").next_idle_time, 0.65f);
    EXPECT_TRUE(visualizer->walking().empty()) << "a state is made where the opponent already is";

    // The home is still enabled here, so the empty name shows that it is left out of the choice
    // and not just seldom drawn.
    taverna->set_enabled(false);
    ratusha->set_enabled(false);
    EXPECT_EQ(visualizer->random_enabled_building(*scene), "") << "no open building but the home";
}

TEST_F(Rivals, NobodyMovesWithoutTasksAndNoFigureShowsOnDayZeroWithTheTutorial)
{
    at(0, 0.5f);
    step();
    // Looks at states() directly, since state() would itself add an entry.
    EXPECT_TRUE(visualizer->states().empty()) << "no task set yet";

    auto tutorial = std::make_shared<TutorialSceneObject>();
    scene->add_object(tutorial);
    at(0, 0.0f);
    begin("set_1", {"taverna", "ratusha"});
    // An idle time of 5 keeps idle visits out of this test, so a change of building can only come
    // from a due task.
    state("a") = {"ratusha", "set_1", 0, 0, 5};
    state("b") = {"dom", "set_1", 0, 0, 5};
    at(0, 0.55f); // the first task is due for place 1, none yet for place 2
    step();
    // The decision and its picture are separate: the state moves to the task's building while no
    // figure is made or posted.
    EXPECT_EQ(state("a").building, "taverna") << "the opponent moves all the same";
    EXPECT_TRUE(visualizer->walking().empty());
    EXPECT_EQ(figures_posted(), 0u);

    // "a" is put back at the town hall because it already stands at the taverna, where the first
    // task of set_2 also lies. Without this there would be no walk to see.
    state("a") = {"ratusha", "set_1", 0, 0, 5};
    at(1, 0.0f);
    begin("set_2", {"taverna", "ratusha"});
    at(1, 0.55f);
    step();
    ASSERT_EQ(visualizer->walking().count("a"), 1u) << "from day 1 the walk shows";
    // The figure reports level 999 itself, although the entry it was posted with has level 0, as
    // figures_posted() checks.
    EXPECT_EQ(visualizer->walking().at("a")->level(), 999);
    EXPECT_EQ(figures_posted(), 1u);
}

// With two tasks in a day for place 1, one falls due at 0.5 days, so 0.6 sends "a" from the town
// hall to the taverna.
TEST_F(Rivals, AFigureWalksItsRouteAtTheHerosVehicleSpeedOrOneHundredAndThenGoes)
{
    begin("set_1", {"taverna", "taverna"});
    state("a") = {"ratusha", "set_1", 0, 0, 5};
    state("b") = {"dom", "set_1", 1, 0, 5};
    at(0, 0.6f);
    step();
    ASSERT_EQ(visualizer->walking().count("a"), 1u);
    auto figure = visualizer->walking().at("a");
    // The route is 200 units long, which takes two seconds at the speed of 100 checked next.
    EXPECT_EQ(figure->route_points(), (std::vector<Point2<int>>{{100, 100}, {300, 100}}));
    EXPECT_FLOAT_EQ(figure->walker().speed(), 100.0f) << "no vehicle: the speed of a walk on foot";

    // The state already names the destination while the figure is still on its way, so
    // state().building is not the place where the figure is seen.
    step();
    EXPECT_EQ(state("a").building, "taverna") << "no decision while it walks";
    figure->update(1.0f);
    EXPECT_FLOAT_EQ(figure->walker().current_position().x, 200.0f);
    // The figure had covered 100 of its 200 units, so 1.5 seconds carry it past the end. The
    // update of zero seconds that follows gives it the chance to notice the finished route before
    // is_dead() is asked.
    figure->update(1.5f);
    figure->update(0.0f);
    EXPECT_TRUE(figure->is_dead()) << "it goes at the end of the route";
    // A dead figure leaves walking() in the visualizer's next update, not at the moment it dies.
    step();
    EXPECT_EQ(visualizer->walking().count("a"), 0u);

    // On the hero's bicycle.
    auto vehicles = std::make_shared<VehiclesSceneObject>();
    level_setting("root/scenes/main/vehicles", "groups", "wheels");
    level_setting("root/scenes/main/vehicles/wheels", "vehicles", "bicycle");
    level_setting("root/scenes/main/vehicles/wheels/bicycle", "speed", "180");
    scene->add_object(vehicles);
    hero->set_vehicle("wheels", "bicycle");
    // A new set on the next day makes a task at the town hall due, so "a" walks back from the
    // taverna. This gives a new figure, made after the hero took the bicycle.
    at(1, 0.0f);
    begin("set_2", {"ratusha", "ratusha"});
    at(1, 0.6f);
    step();
    ASSERT_EQ(visualizer->walking().count("a"), 1u);
    EXPECT_FLOAT_EQ(visualizer->walking().at("a")->walker().speed(), 180.0f);

    visualizer->deactivate();
    EXPECT_TRUE(visualizer->walking().empty());
}

// The figure follows its route one drawn successor at a time from the first
// point, as the walker will, and stops at a point it has passed.
TEST_F(Rivals, AFigureTakesItsRoutePointsStepByStepAsTheGeneratorDraws)
{
    // This lambda hides the fixture's at() in this test: here it makes a way point on the x axis
    // and does not touch the clock.
    auto at = [](const char* name, int x) { return std::make_shared<SubjectPoint>(name, Point2<int>(x, 0)); };
    const SubjectPointPtr p1 = at("p1", 10), p2 = at("p2", 20), p3 = at("p3", 30);
    // p1 leads to p2 or p3, p2 to p3 and p3 back to p1.
    SubjectWay route;
    // The order of add_next() matters: p2 is the first successor of p1 and p3 the second, so an
    // even draw leads to p2 and an odd one to p3.
    route.set_first(p1);
    route.add_next("p1", p2);
    route.add_next("p1", p3);
    route.add_next("p2", p3);
    route.add_next("p3", p1);
    bool both[2] = {false, false};
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        // The shared generator and twin start from the same seed and so give the same numbers. The
        // twin foretells what the figure will draw without taking numbers away from it.
        Kivo::SRand(seed);
        Kivo::MTRand twin(seed);
        const bool through_p2 = twin.Next15() % 2 == 0;
        both[through_p2 ? 1 : 0] = true;
        // The route is drawn in the constructor, so the shared generator has to be seeded before
        // this line.
        const OpponentSubjectRenderable figure(route, *scene, "a");
        if (through_p2) {
            EXPECT_EQ(figure.route_points(), (std::vector<Point2<int>>{{10, 0}, {20, 0}, {30, 0}}));
            // The step from p2 to p3 uses up a number although there is just one way to go. A
            // route through p2 thus takes three draws and the direct one two.
            twin.Next15();
        } else {
            EXPECT_EQ(figure.route_points(), (std::vector<Point2<int>>{{10, 0}, {30, 0}}));
        }
        twin.Next15(); // the step from p3 back to p1, which ends the route
        // Both generators give the same next number only if they have moved on equally far, so a
        // draw too many or too few in the figure shows up here.
        EXPECT_EQ(Kivo::Rand(), twin.Next15()) << "one draw a step";
    }
    EXPECT_TRUE(both[0] && both[1]) << "the seeds take both branches";
}

TEST_F(Rivals, ATinyRaceDurationOrASetBegunLaterDoesNotBreakTheCount)
{
    // The quotient is about 1e30, far beyond 32 bits. Converting such a float to an unsigned
    // integer is undefined in C++, so the count has to be capped before the conversion.
    EXPECT_EQ(OpponentActionsVisualizerSceneObject::due_tasks(1.0f, 1e-30f), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(OpponentActionsVisualizerSceneObject::due_tasks(-0.5f, 0.25f), 0u);
    EXPECT_EQ(OpponentActionsVisualizerSceneObject::due_tasks(0.75f, 0.25f), 3u);
    // A duration of 0, a negative time and a time that is not a number all count as nothing due.
    // The plain case above gives 0.75 / 0.25 = 3.
    EXPECT_EQ(OpponentActionsVisualizerSceneObject::due_tasks(0.75f, 0.0f), 0u);
    EXPECT_EQ(OpponentActionsVisualizerSceneObject::due_tasks(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0u);

    // The setting is for place 1, the place of "a", and stands before the set begins.
    level_setting("root/scenes/main/tasks/set_1/tasks", "opponent_days_1", "1e-30");
    begin("set_1", {"taverna", "ratusha"});
    state("a") = {"ratusha", "set_1", 0, 0, 5};
    state("b") = {"dom", "set_1", 0, 0, 5};
    at(0, 0.5f);
    step();
    // The count is beyond the two tasks of the set, so it must not be used as an index into them
    // without a bounds check.
    EXPECT_EQ(state("a").tasks_shown, std::numeric_limits<std::uint32_t>::max()) << "all shown, no task to go to";
    EXPECT_EQ(state("a").building, "ratusha");
    // The hero has finished a task and the rival may decide again. Adding one to the largest
    // 32-bit number would wrap to 0 and send "a" back to the first task.
    done(1);
    step();
    EXPECT_EQ(state("a").building, "ratusha") << "nothing beyond the last task";

    // A start after now: nothing is due yet.
    at(2, 0.0f);
    begin("set_2", {"taverna"});
    // The clock goes back to 1.5 days while the set began at 2, so the time since the start is
    // -0.5 days.
    at(1, 0.5f);
    state("a") = {"ratusha", "set_2", 0, 0, 5};
    step();
    EXPECT_EQ(state("a").tasks_shown, 0u);
    EXPECT_EQ(state("a").building, "ratusha");
}

// Writes two states, reads them into another visualizer that is in no scene, and then reads
// damaged copies into the same one. Each read replaces what was there before.
TEST_F(Rivals, TheStatesAreSavedAndAReadStopsAtTheFirstFailure)
{
    state("a") = {"ratusha", "set_1", 2, 1.25f, 2.5f};
    state("b") = {"taverna", "set_2", 0, 0.5f, 1.75f};
    vanto::io::OMemoryStream os(false);
    visualizer->write(os);
    const std::string bytes = os.data();

    OpponentActionsVisualizerSceneObject back;
    {
        vanto::io::IMemoryStream is(bytes, false, 0);
        back.read(is);
        EXPECT_TRUE(is.good());
    }
    ASSERT_EQ(back.states().size(), 2u);
    EXPECT_EQ(back.states().at("a").building, "ratusha");
    EXPECT_EQ(back.states().at("a").task_set, "set_1");
    EXPECT_EQ(back.states().at("a").tasks_shown, 2u);
    EXPECT_FLOAT_EQ(back.states().at("a").last_action_time, 1.25f);
    EXPECT_FLOAT_EQ(back.states().at("b").next_idle_time, 1.75f);
    // Writing again must give the same bytes, which also covers the fields not compared one by one
    // above.
    vanto::io::OMemoryStream again(false);
    back.write(again);
    EXPECT_EQ(again.data(), bytes);

    // Cut inside the second state: the first is kept.
    {
        // Six bytes less end the stream inside the record of "b", the later of the two. What has
        // been read completely stays, and the stream reports the failure.
        vanto::io::IMemoryStream is(bytes.substr(0, bytes.size() - 6), false, 0);
        back.read(is);
        EXPECT_FALSE(is.good());
    }
    // One state and not two: the states from the full read before were thrown away, not merged
    // with the new ones.
    ASSERT_EQ(back.states().size(), 1u);
    EXPECT_EQ(back.states().count("a"), 1u);

    // A count no stream could hold.
    std::string huge = bytes.substr(0, 8) + std::string("\xFF\xFF\xFF\x7F", 4) + bytes.substr(12);
    // The four bytes from offset 8 hold the number of states and are replaced with a huge value.
    // The read must give up without trying to make room for that many, and the "a" kept by the
    // last read is gone too.
    vanto::io::IMemoryStream is(huge, false, 0);
    back.read(is);
    EXPECT_TRUE(back.states().empty());
}

namespace {

// Adds icon pictures of two sizes to the rivals' town, a square of 10 for the current task and one
// of 4 for the others, so that a drawn map can be read back by looking at two pixels.
struct TaskIcons : Rivals {
    TaskIcons()
    {
        scene->animations["gui/common/current_task"] = square_animation(10);
        scene->animations["gui/common/secondary_task"] = square_animation(4);
    }
    // Draws onto an opaque black picture of 1024 by 768. What is not black afterwards was drawn by
    // the renderable.
    static std::unique_ptr<Kivo::MemoryImage> drawing(vanto::quobel_game::BaseRenderable& r)
    {
        auto map = std::make_unique<Kivo::MemoryImage>();
        map->Create(1024, 768);
        for (int i = 0; i < 1024 * 768; ++i)
            map->GetBits()[i] = 0xFF000000;
        map->BitsChanged();
        Kivo::Graphics g(map.get());
        r.draw(g);
        return map;
    }
    // "current", "secondary" or "" for the icon drawn at the point.
    static std::string icon_at(Kivo::MemoryImage& map, Point2<int> at)
    {
        // The alpha byte is masked off because the background is opaque black, which would
        // otherwise count as lit.
        auto lit = [&](int dx, int dy) { return (map.GetBits()[(at.y + dy) * 1024 + at.x + dx] & 0xFFFFFF) != 0; };
        // The larger square has to be tested first: offset (2, 2) lies inside both, while (7, 7)
        // lies outside the square of 4.
        if (lit(7, 7))
            return "current";
        return lit(2, 2) ? "secondary" : "";
    }
    std::vector<std::string> icons(vanto::quobel_game::BaseRenderable& r)
    {
        auto map = drawing(r);
        // The order is town hall, taverna, home, at the way points set up in the Rivals
        // constructor. Every expected list below uses it.
        return {icon_at(*map, {100, 100}), icon_at(*map, {300, 100}), icon_at(*map, {200, 300})};
    }
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(TaskIcons, TheFirstOpenTasksBuildingGetsTheCurrentIconTheOthersTheSecondary)
{
    // The taverna has the first and the third task. It shows the current icon alone, so a building
    // gets one icon however many open tasks it has.
    begin("set_1", {"taverna", "ratusha", "taverna", "dom", "nowhere"});
    CurrentTasksIconRenderable icon(*scene);
    EXPECT_EQ(icons(icon), (Strings{"secondary", "current", "secondary"}));

    // The second task, at the town hall, is now the first open one. The taverna keeps a secondary
    // icon for its third task. The same renderable shows the change, so it looks at the tasks
    // again when it draws.
    done(1);
    EXPECT_EQ(icons(icon), (Strings{"current", "secondary", "secondary"})) << "a done task passes the icon on";

    // The task at the town hall is still open, but the current icon goes on to the next open task
    // whose building is enabled, the third one at the taverna.
    ratusha->set_enabled(false);
    EXPECT_EQ(icons(icon), (Strings{"", "current", "secondary"})) << "a locked building is skipped";
    EXPECT_EQ(icon.positions().at("taverna"), Point2<int>(300, 100));
    EXPECT_EQ(icon.positions().count("nowhere"), 0u) << "a building the map lacks has no place";

    map_input().set_suspend_count(1);
    EXPECT_EQ(icons(icon), (Strings{"", "", ""})) << "a picker holds the map";
    map_input().set_suspend_count(0);

    // A new renderable is made after each animation is taken away. Without the secondary picture
    // the current icon is still drawn, and without both nothing is.
    scene->animations.erase("gui/common/secondary_task");
    CurrentTasksIconRenderable plain(*scene);
    EXPECT_EQ(icons(plain), (Strings{"", "current", ""}));
    scene->animations.erase("gui/common/current_task");
    CurrentTasksIconRenderable none(*scene);
    EXPECT_EQ(icons(none), (Strings{"", "", ""}));
}

TEST_F(TaskIcons, TheTaskSetPostsOneIconEachTimeItsResourcesLoad)
{
    // Drops what was posted while the fixture was built, so the two calls below account for the
    // icons counted.
    added.clear();
    tasks->on_resources_loaded();
    tasks->on_resources_loaded();
    std::vector<std::shared_ptr<CurrentTasksIconRenderable>> posted;
    for (const PostedRenderable& p : added)
        if (auto r = std::dynamic_pointer_cast<CurrentTasksIconRenderable>(p.renderable)) {
            EXPECT_EQ(p.layer, 0);
            EXPECT_EQ(p.level, 1);
            posted.push_back(r);
        }
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_TRUE(posted[0]->is_dead()) << "the new icon replaces the old";
    EXPECT_EQ(tasks->tasks_icon(), posted[1]);
    // Taking the task set out of the scene must also end its icon, which would otherwise go on
    // being drawn.
    scene->remove_object(tasks.get());
    EXPECT_TRUE(posted[1]->is_dead());
}
