// The tutorial in a running town, heard through a recording dispatcher: the
// stages from the town hall to the eat reminder, the answers of buildings
// clicked out of turn, the hints once each, the casual game's silence about
// low morale, the night that ends the first day however many came before,
// a set without a money task, and the saved block of every version.

#include "game/minigames/MiniGameFixture.h"

#include "game/base/GameEvents.h"
#include "game/catalogues/Catalogues.h"
#include "game/interface/BuildingContentControls.h"
#include "game/interface/MainBuildingScreenControl.h"
#include "game/scene/ActionScripts.h"
#include "game/scene/Helpers.h"
#include "game/scene/SceneActions.h"
#include "game/app/RegisteredScreens.h"
#include "game/session/Game.h"
#include "game/session/ScreenMakers.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/CharacterMoneyRelaxTasks.h"
#include "game/tasks/TaskClasses.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/tasks/Trophies.h"
#include "game/town/MapObjects.h"
#include "game/tutorial/TutorialSceneObject.h"
#include "game/windows/SleepScreenControl.h"

#include "game_framework/dialogs/DialogControl.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/logic/User.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "game/support/OlderBlocks.h"
#include "vanto/StreamFixtures.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace minigame_test;
using stream_fixtures::le32;
using stream_fixtures::str;
using vanto::quobel_game::NamedProperties;

std::string byte(bool b) { return std::string(1, b ? '\1' : '\0'); }

// A task set whose winner screen is over as soon as it opens, so the
// stages run on without the celebration's clicks.
class QuickWinnerTasks : public TasksSceneObject {
protected:
    bool winner_screen_done() const override { return true; }
};

struct QuickTrophyRoom : vanto::quobel::Control, TrophyCeremony {
    void set_new_trophy(const Trophies::Trophy&) override {}
    void set_end_of_game() override {}
    bool done() const override { return true; }
};

// A trophy room the player is still in until `left`.
struct WaitingTrophyRoom : QuickTrophyRoom {
    bool left = false;
    bool done() const override { return left; }
};

struct Tutorial : ::testing::Test {
    vanto::quobel::PropertyManagers managers;
    logic::BaseGameSession session;
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::shared_ptr<PictureScene> scene = std::make_shared<PictureScene>();
    std::shared_ptr<SceneResourcesObject> resources = std::make_shared<SceneResourcesObject>();
    std::shared_ptr<InterfaceSceneObject> hud = std::make_shared<InterfaceSceneObject>();
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<TasksSceneObject> tasks = std::make_shared<QuickWinnerTasks>();
    std::shared_ptr<JobsSceneObject> jobs = std::make_shared<JobsSceneObject>();
    std::shared_ptr<FoodsSceneObject> foods = std::make_shared<FoodsSceneObject>();
    std::shared_ptr<TutorialSceneObject> tutorial = std::make_shared<TutorialSceneObject>();
    std::vector<std::shared_ptr<BuildingSceneObject>> buildings;
    // What the tutorial said and did: dialogs shown, screens closed, boxes
    // and renderables attached.
    std::vector<std::string> log;

    Tutorial()
    {
        EXPECT_TRUE(task_classes_linked());
        Kivo::TriangleRasteriser::FillTable(); // the marker's hit test draws it
        vanto::quobel::PropertyManagers::set_instance(&managers);
        managers.disable_saving();
        managers.add("main", "");
        managers.add(vanto::quobel::common_property_manager_id, "");
        managers.add(vanto::quobel::lang_property_manager_id, "");
        const std::string points = "root/scenes/main/subject_points";
        level(points, "count", "4");
        for (int i = 1; i <= 4; ++i) {
            const std::string p = points + "/point_" + std::to_string(i);
            level(p, "position", std::to_string(i * 100) + "; 0");
            level(p, "dimensions", "0; 0");
            if (i < 4)
                level(p, "linked_points", "point_" + std::to_string(i + 1));
        }
        level("root/scenes/main/params", "hero_point", "point_1");
        // The hero's first update starts the level's task set.
        level("root/scenes/main/params", "start_task_set", "set_1");
        // The dialogs have no pages here: each ends at the update after it
        // is shown, as if clicked away at once, so the stages that wait for
        // a quiet screen go on.
        for (const char* dialog :
             {"tutorial/task_panel", "tutorial/visit_ratusha", "tutorial/select_job", "tutorial/earn_money",
              "tutorial/go_work", "tutorial/do_work", "tutorial/after_work_want_eat", "tutorial/go_sleep",
              "tutorial/dont_forget_eat_today", "tutorial/morale_desc", "tutorial/mana_desc",
              "tutorial/task_button_help_desc", "tutorial/skill_course_enrolled", "tutorial/cant_work_low_morale",
              "tutorial/not_eat_alarm", "global_spell_task_help", "new_global_spell_dialog"})
            level(std::string("root/scenes/main/dialogs/") + dialog, "pages_count", "0");
        level("root/scenes/main/jobs", "jobs", "clerk");
        level("root/scenes/main/jobs/clerk", "building", "ratusha");
        level("root/scenes/main/foods", "groups", "taverna");
        level("root/scenes/main/foods/taverna", "foods", "pie; candy");
        level("root/scenes/main/foods/taverna/candy", "food", "false");
        level("root/scenes/main/tasks/set_1/tasks", "tasks", "get_job; money");
        level("root/scenes/main/tasks/set_1/tasks/money", "value", "100");
        level("root/scenes/main/tasks/bare/tasks", "tasks", "get_job");
        common("root/common/tutorial/target_tooltip/ratusha", "offset", "10; -20");
        scene->animations["gui/common/tutorial_building_target"] = square_animation(8);
        for (const std::shared_ptr<logic::BaseSceneObject>& o :
             std::vector<std::shared_ptr<logic::BaseSceneObject>>{resources, hud, hero, tasks, jobs, foods})
            scene->add_object(o);
        add_building("ratusha", "point_4", "jobs", 300);
        add_building("taverna", "point_2", "foods", 100);
        add_building("dom", "point_1", "home", 0);
        game->add_object(scene);
        game->difficulty = 1;
        session.attach_game(game, true);
        auto& d = session.dispatcher();
        d.add_handler(logic::custom_action_id, [this](const logic::BaseAction& a) {
            const NamedProperties& r = static_cast<const logic::CustomAction&>(a).properties;
            std::string name;
            if (r.name() == "show_dialog" && r.get_string("name", name))
                log.push_back("dialog " + name);
            else if (r.name() == "close_screen")
                log.push_back("close_screen");
        });
        // The set's trophy room is left as soon as it opens (a test that
        // waits in it makes its own).
        register_screen_maker(TasksSceneObject::trophy_room_maker,
                              [](Scene*, const std::any&) { return std::make_shared<QuickTrophyRoom>(); });
        d.add_handler(vanto::quobel_game::attach_control_id, [this](const logic::BaseAction& a) {
            if (dynamic_cast<vanto::quobel_game::gui::MessageBoxControl*>(static_cast<const logic::AttachControlAction&>(a).control))
                log.push_back("box");
        });
    }
    ~Tutorial() override
    {
        register_screen_makers();
        session.detach_game();
        vanto::properties::clear_property_value_selecters();
        vanto::quobel::PropertyManagers::set_instance(nullptr);
    }

    void set(const std::string& manager, const std::string& node, const std::string& key, const std::string& value)
    {
        vanto::properties::PropertyManager* m = managers.find(manager);
        vanto::properties::Properties* n = m->find(node);
        if (n == nullptr)
            n = m->create_node(node);
        if (vanto::properties::Property* p = n->find_own(key))
            p->set_value(value);
        else
            property_test::add(n, key, value);
    }
    void level(const std::string& node, const std::string& key, const std::string& value)
    {
        set("main", node, key, value);
    }
    void common(const std::string& node, const std::string& key, const std::string& value)
    {
        set(vanto::quobel::common_property_manager_id, node, key, value);
    }
    void add_building(const std::string& name, const std::string& point, const std::string& screen, int x)
    {
        const std::string node = "root/scenes/main/objects/" + name;
        level(node, "subject_point", point);
        level(node, "screen_name", screen);
        level(node, "screen_group", name);
        level(node, "position", std::to_string(x) + "; 50");
        auto b = std::make_shared<BuildingSceneObject>(name);
        scene->add_object(b);
        buildings.push_back(b);
    }

    void frame(float dt = 0.1f) { scene->on_update(dt); }
    void frames(int n, float dt = 0.1f)
    {
        for (int i = 0; i < n; ++i)
            frame(dt);
    }
    // The game becomes ready and the tutorial starts (the scene's tutorial
    // slot is filled as it joins).
    void begin()
    {
        scene->add_object(tutorial);
        frame();
        game->running = true;
        frame();
        frame();
    }
    // Updates until the dialogs shown and queued have ended.
    void until_quiet()
    {
        const vanto::quobel_game::gui::DialogManager& dialogs = scene->dialog_manager();
        for (int i = 0; i < 20 && (dialogs.control() || !dialogs.queue().empty()); ++i)
            frame();
        ASSERT_EQ(dialogs.control(), nullptr) << "a dialog that never ends";
    }
    // The set's trophy rooms from now on wait for the player; the room of
    // the set that ends next.
    const std::shared_ptr<WaitingTrophyRoom>& wait_in_trophy_room()
    {
        register_screen_maker(TasksSceneObject::trophy_room_maker, [this](Scene*, const std::any&) {
            waiting_room = std::make_shared<WaitingTrophyRoom>();
            return waiting_room;
        });
        return waiting_room;
    }
    std::shared_ptr<WaitingTrophyRoom> waiting_room;
    // The task list that a set's end opens slides out again.
    void close_task_list()
    {
        NamedProperties close("close_screen");
        close.set_float("action_delay", -1.0f);
        run_actions(std::vector<NamedProperties>{close}, *scene);
        for (int i = 0; i < 50 && (tasks->tasks_screen_shown() || tasks->tasks_screen_due()); ++i)
            frame();
        ASSERT_FALSE(tasks->tasks_screen_shown() || tasks->tasks_screen_due()) << "the list did not go";
    }
    void post(const logic::BaseAction& action) { session.dispatcher().dispatch(action); }
    void screen_event(const vanto::NameId& id, const std::string& name, const std::string& group,
                      std::shared_ptr<vanto::quobel::Control> screen = {})
    {
        post(BuildingScreenAction(id, name, group, std::move(screen)));
    }
    std::vector<std::string> take_log() { return std::exchange(log, {}); }
    bool clicks_answered(const std::string& name)
    {
        const BuildingSceneObject* b = scene->find_building(name);
        return b && b->click_filter() && b->click_filter()(name);
    }
    // The tutorial up to a stage, by its flags, with the target it sets there.
    void at_stage(int stage)
    {
        begin();
        tutorial->town_hall_visited = stage > 1;
        tutorial->job_chosen = stage > 2;
        tutorial->money_goal_reached = stage > 3;
        tutorial->ate = stage > 4;
        tutorial->first_night_done = stage > 5;
        if (stage > 2)
            hero->params.job = "clerk";
        take_log();
    }
    bool in_scene() const { return tutorial->scene() == scene.get(); }
    // A hungry hero low on time at the reminder's stage: no reminder while
    // `cover(true)` stands, the reminder once `cover(false)` took it away.
    void reminder_waits_while(const char* what, const std::function<void(bool)>& cover)
    {
        at_stage(6);
        scene->set_day(1);
        hero->params.ate_today = false;
        hero->params.time_units = 40;
        cover(true);
        frames(3);
        EXPECT_TRUE(take_log().empty()) << "not over " << what;
        EXPECT_FALSE(tutorial->eat_reminder_shown);
        cover(false);
        frame();
        EXPECT_EQ(take_log(), (std::vector<std::string>{"dialog tutorial/dont_forget_eat_today"}));
    }
};

TEST_F(Tutorial, WaitsForTheGameThenHidesTheButtonsAndLeadsToTheTownHall)
{
    scene->add_object(tutorial);
    EXPECT_FALSE(hud->stat_panels_visible()) << "hidden as soon as it joins";
    frames(20);
    EXPECT_FALSE(tutorial->started) << "not before the game is ready";
    EXPECT_TRUE(take_log().empty());
    game->running = true;
    frame();
    EXPECT_TRUE(tutorial->started);
    EXPECT_EQ(tutorial->undescribed_buildings, (NameSet{"dom", "ratusha", "taverna"}));
    EXPECT_TRUE(take_log().empty()) << "the stages begin at the next update";
    frame();
    EXPECT_EQ(take_log(), (std::vector<std::string>{"dialog tutorial/task_panel"}));
    EXPECT_EQ(tutorial->target_building, "ratusha");
    ASSERT_NE(tutorial->target_marker(), nullptr);
    // At the building's position and the offset of its node.
    EXPECT_TRUE(tutorial->target_marker()->hit_test({314, 34}));
    EXPECT_FALSE(tutorial->target_marker()->hit_test({304, 54}));
    EXPECT_FALSE(clicks_answered("ratusha"));
    EXPECT_TRUE(clicks_answered("taverna"));
    EXPECT_EQ(take_log(), (std::vector<std::string>{"box"}));
}

TEST_F(Tutorial, OffInTheGameShowsTheButtonsAndLeavesTheScene)
{
    game->tutorial = false;
    begin();
    EXPECT_TRUE(hud->stat_panels_visible());
    EXPECT_FALSE(in_scene());
    EXPECT_EQ(scene->tutorial(), nullptr);
}

TEST_F(Tutorial, TheTownHallReminderComesOnceAfterThreeQuietSeconds)
{
    begin();
    take_log();
    frames(29);
    EXPECT_TRUE(take_log().empty());
    frames(5);
    EXPECT_EQ(take_log(), (std::vector<std::string>{"dialog tutorial/visit_ratusha"}));
    frames(50);
    EXPECT_TRUE(take_log().empty());
}

// The three seconds count only time without a dialog on screen.
TEST_F(Tutorial, TheTownHallReminderWaitsWhileADialogIsShown)
{
    level("root/scenes/main/dialogs/held", "pages_count", "2");
    begin();
    show_dialog("held", *scene, 0.0f);
    frame();
    ASSERT_NE(scene->dialog_manager().control(), nullptr);
    take_log();
    frames(60);
    EXPECT_TRUE(take_log().empty()) << "a dialog is up";
    scene->dialog_manager().clear();
    frames(29);
    EXPECT_TRUE(take_log().empty());
    frames(5);
    EXPECT_EQ(take_log(), (std::vector<std::string>{"dialog tutorial/visit_ratusha"}));
}

// Before the money goal a closing screen ends the dialogs, unless it is the
// jobs screen before the job is chosen, which turns the shown dialog's page.
TEST_F(Tutorial, ClosingScreensEndOrTurnTheShownDialog)
{
    level("root/scenes/main/dialogs/held", "pages_count", "3");
    const struct {
        int stage;
        const char* screen;
        bool kept;
        int page;
    } rows[] = {
        {2, "jobs", true, 1},
        {2, "foods", false, 0},
        {3, "foods", false, 0},
        {3, "jobs", true, 0},
        {4, "foods", true, 0},
    };
    at_stage(2);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.stage) + " " + row.screen);
        tutorial->job_chosen = row.stage > 2;
        tutorial->money_goal_reached = row.stage > 3;
        hero->params.job.clear();
        scene->dialog_manager().clear();
        show_dialog("held", *scene, 0.0f);
        scene->dialog_manager().update(0.0f);
        ASSERT_NE(scene->dialog_manager().control(), nullptr);
        screen_event(building_screen_closing_id, row.screen, "ratusha");
        const std::shared_ptr<vanto::quobel_game::gui::DialogControl>& shown = scene->dialog_manager().control();
        EXPECT_EQ(shown != nullptr, row.kept);
        if (shown)
            EXPECT_EQ(shown->page_index(), row.page);
    }
}

// One row per way a stage ends, from the state it starts in.
TEST_F(Tutorial, EachStageEndsOnItsOwnEvent)
{
    // Stage 1: sending the hero is enough; he need not arrive.
    begin();
    take_log();
    hero->walker.set_target("point_4", false);
    frame();
    EXPECT_TRUE(tutorial->town_hall_visited);

    // Stage 2: the jobs screen asks for a job, and closing it with a job
    // chosen moves the target to the job's building.
    screen_event(building_screen_opened_id, "jobs", "ratusha");
    EXPECT_EQ(take_log(), (std::vector<std::string>{"box"})) << "the town hall's description";
    tutorial->message_box()->on_button("ok");
    frame();
    frame();
    EXPECT_EQ(take_log(), (std::vector<std::string>{"dialog tutorial/select_job"}));
    hero->params.job = "clerk";
    frame();
    EXPECT_EQ(take_log(), (std::vector<std::string>{"close_screen"})) << "closed until the closing is heard";
    screen_event(building_screen_closing_id, "jobs", "ratusha");
    EXPECT_TRUE(tutorial->job_chosen);
    EXPECT_EQ(tutorial->target_building, "ratusha");
    EXPECT_EQ(tutorial->target_text_key, "earn_money");

    // Stage 3: the first shift never ends it, the second at the goal does.
    frame();
    EXPECT_EQ(take_log(), (std::vector<std::string>{"dialog tutorial/earn_money"}));
    hero->params.money = 150;
    post(JobMakedAction(40));
    EXPECT_FALSE(tutorial->money_goal_reached) << "the first shift";
    post(JobMakedAction(40));
    EXPECT_TRUE(tutorial->money_goal_reached);
    EXPECT_EQ(tutorial->target_building, "taverna");
    EXPECT_EQ(tutorial->target_text_key, "go_eat");
    // The job's screen closes and half a second later the tutorial asks for
    // a meal (the money task the shift completed ends the set, whose task
    // list brings the task button's hint once the trophy room is left).
    frame();
    std::vector<std::string> log = take_log();
    frames(6);
    for (const std::string& line : take_log())
        log.push_back(line);
    // (The completed task set closes the screen too.)
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "close_screen");
    std::erase(log, std::string("close_screen"));
    EXPECT_EQ(log, (std::vector<std::string>{"dialog tutorial/task_button_help_desc",
                                             "dialog tutorial/after_work_want_eat"}));

    // Stage 4: a treat is no meal.
    post(ItemEventAction(food_eaten_id, "taverna", "candy"));
    EXPECT_FALSE(tutorial->ate);
    post(ItemEventAction(food_eaten_id, "taverna", "pie"));
    EXPECT_TRUE(tutorial->ate);

    // Stage 5: home once the set's end is over, then the night.
    frames(3);
    EXPECT_FALSE(tutorial->go_sleep_shown) << "over the task list";
    take_log();
    close_task_list();
    frame();
    EXPECT_EQ(tutorial->target_building, "dom");
    std::vector<std::string> home = take_log();
    std::erase(home, std::string("close_screen"));
    EXPECT_EQ(home, (std::vector<std::string>{"dialog tutorial/go_sleep"}));
    scene->set_day(1);
    frame();
    EXPECT_TRUE(tutorial->first_night_done);
    EXPECT_TRUE(tutorial->target_building.empty());
    EXPECT_EQ(tutorial->target_marker(), nullptr);
    EXPECT_FALSE(clicks_answered("taverna"));
    EXPECT_TRUE(hud->stat_panels_visible());

    // Stage 6: the reminder once the hero, standing on the map, is low on
    // time and has not eaten.
    hero->walker.set_target("point_4", true);
    hero->params.ate_today = false;
    hero->params.time_units = 60;
    frame();
    EXPECT_TRUE(take_log().empty());
    hero->params.time_units = 50;
    frame();
    EXPECT_EQ(take_log(), (std::vector<std::string>{"dialog tutorial/dont_forget_eat_today"}));
    EXPECT_TRUE(tutorial->eat_reminder_shown);
}

// The reminder's balloon points at the taverna on the map: neither the
// night's report nor a building screen may stand over it.
TEST_F(Tutorial, TheEatReminderWaitsUntilTheNightReportIsClosed)
{
    reminder_waits_while("the night's report", [this](bool shown) {
        if (shown)
            hero->night_report =
                std::make_shared<SleepScreenControl>(scene.get(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        else
            hero->night_report.reset();
    });
}

TEST_F(Tutorial, TheEatReminderWaitsUntilTheBuildingScreenIsLeft)
{
    reminder_waits_while("the pet shop's screen",
                         [this](bool shown) { scene->set_visited_building(shown ? "zooshop" : ""); });
}

// A walk ends at a building whose screen would open over the reminder.
TEST_F(Tutorial, TheEatReminderWaitsUntilTheHeroStands)
{
    reminder_waits_while("the walk", [this](bool walking) {
        if (walking)
            hero->walker.set_target("point_4", false);
        else
            hero->walker.set_target("point_4", true);
    });
}

TEST_F(Tutorial, TheFirstNightIsGivenToTheUserAsAFlag)
{
    auto user = std::make_shared<logic::User>(u"Player", "player");
    session.set_user(user);
    at_stage(5);
    scene->set_day(1);
    frame();
    EXPECT_TRUE(user->has_flag(tutorial_played_flag()));
    EXPECT_EQ(tutorial_played_flag(), "tutorial_played");
}

// Two nights spent before the meal: the sleep stage still ends, the marker
// goes and the buttons come back.
TEST_F(Tutorial, ASecondNightBeforeTheSleepStageStillEndsIt)
{
    at_stage(5);
    scene->set_day(2);
    frame();
    EXPECT_TRUE(tutorial->first_night_done);
    EXPECT_TRUE(hud->stat_panels_visible());
    EXPECT_FALSE(clicks_answered("ratusha"));
}

// The goal is the money task's own value, as the task holds it.
TEST_F(Tutorial, TheMoneyGoalIsTheValueTheMoneyTaskHolds)
{
    at_stage(3);
    MoneyTaskSceneObject* goal = nullptr;
    for (const auto& task : tasks->tasks())
        if (auto* money = dynamic_cast<MoneyTaskSceneObject*>(task.get()))
            goal = money;
    ASSERT_NE(goal, nullptr);
    goal->value = 300.0f;
    tutorial->first_shift_done = true;
    hero->params.money = 150;
    post(JobMakedAction(40));
    EXPECT_FALSE(tutorial->money_goal_reached) << "150 is short of the task's 300";
    hero->params.money = 300;
    post(JobMakedAction(40));
    EXPECT_TRUE(tutorial->money_goal_reached);
}

// A set with no money task has no goal to work for: the job chosen leads
// straight to the meal.
TEST_F(Tutorial, ASetWithoutAMoneyTaskSkipsTheMoneyStage)
{
    level("root/scenes/main/params", "start_task_set", "bare");
    at_stage(3);
    ASSERT_EQ(tasks->current_task_set(), "bare");
    frame();
    EXPECT_TRUE(tutorial->money_goal_reached);
    EXPECT_EQ(tutorial->target_building, "taverna");
    EXPECT_FALSE(clicks_answered("taverna"));
    EXPECT_TRUE(clicks_answered("ratusha"));
}

TEST_F(Tutorial, OtherBuildingsAnswerWithTheTextOfTheStep)
{
    begin();
    take_log();
    // Clicked out of turn: the box of the step's key, and the click is
    // taken.
    EXPECT_TRUE(clicks_answered("dom"));
    ASSERT_NE(tutorial->message_box(), nullptr);
    EXPECT_EQ(take_log(), (std::vector<std::string>{"box"}));
    // The stages wait while the box is up.
    hero->walker.set_target("point_4", false);
    frame();
    EXPECT_FALSE(tutorial->town_hall_visited);
    tutorial->message_box()->on_button("ok");
    frame();
    frame();
    EXPECT_TRUE(tutorial->town_hall_visited);
}

// The box says what the step asks for; a target without a step's key (as
// an older save leaves it) asks to finish the tutorial first.
TEST_F(Tutorial, AClickOutOfTurnIsAnsweredWithTheStepsText)
{
    begin();
    ASSERT_EQ(tutorial->target_text_key, "visit_ratusha");
    EXPECT_TRUE(clicks_answered("taverna"));
    ASSERT_NE(tutorial->message_box(), nullptr);
    EXPECT_EQ(tutorial->message_box()->text_param("text"), u"root/tutorial/other_building_click/@visit_ratusha");
    tutorial->message_box()->on_button("ok");
    frame();

    tutorial->set_target("ratusha", "");
    EXPECT_FALSE(clicks_answered("ratusha"));
    EXPECT_TRUE(clicks_answered("dom"));
    ASSERT_NE(tutorial->message_box(), nullptr);
    EXPECT_EQ(tutorial->message_box()->text_param("text"), u"root/common/@complete_tutorial_first");
}

TEST_F(Tutorial, BuildingsAreDescribedOnceAndNotWhileWorkingForTheGoal)
{
    at_stage(2);
    screen_event(building_screen_opened_id, "foods", "taverna");
    EXPECT_EQ(take_log(), (std::vector<std::string>{"box"}));
    screen_event(building_screen_opened_id, "foods", "taverna");
    EXPECT_TRUE(take_log().empty()) << "once per building";
    screen_event(building_screen_opened_id, "foods", "market");
    EXPECT_TRUE(take_log().empty()) << "not a building of the town";
    tutorial->job_chosen = true;
    screen_event(building_screen_opened_id, "home", "dom");
    EXPECT_EQ(take_log(), (std::vector<std::string>{"dialog tutorial/do_work"}));
    EXPECT_TRUE(tutorial->undescribed_buildings.count("dom"));
}

// The buildings a save had still to describe are described after the load,
// once each, and the others not.
TEST_F(Tutorial, ALoadedTutorialDescribesTheBuildingsItHadLeftOnceEach)
{
    at_stage(2);
    tutorial->undescribed_buildings = {"taverna", "dom"};
    vanto::io::OMemoryStream out(false);
    tutorial->write(out);
    tutorial->undescribed_buildings.clear();
    vanto::io::IMemoryStream in(out.take(), false, 0);
    tutorial->read(in);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(tutorial->undescribed_buildings, (NameSet{"dom", "taverna"}));
    screen_event(building_screen_opened_id, "foods", "ratusha");
    EXPECT_TRUE(take_log().empty()) << "described before the save";
    screen_event(building_screen_opened_id, "foods", "taverna");
    EXPECT_EQ(take_log(), (std::vector<std::string>{"box"}));
    screen_event(building_screen_opened_id, "foods", "taverna");
    EXPECT_TRUE(take_log().empty()) << "once per building";
    EXPECT_EQ(tutorial->undescribed_buildings, (NameSet{"dom"}));
}

TEST_F(Tutorial, JobScreensOpenAtWorkUntilTheGoalThenAtTheirButtons)
{
    at_stage(3);
    auto screen = std::make_shared<MainBuildingScreenControl>(scene.get());
    screen->create(nullptr, true, {});
    screen_event(building_screen_opening_id, "jobs", "ratusha", screen);
    EXPECT_TRUE(screen->open_at_work_panel());
    auto later = std::make_shared<MainBuildingScreenControl>(scene.get());
    later->create(nullptr, true, {});
    tutorial->money_goal_reached = true;
    screen_event(building_screen_opening_id, "jobs", "ratusha", later);
    EXPECT_FALSE(later->open_at_work_panel());
    EXPECT_TRUE(later->open_at_buttons());
    auto no_work = std::make_shared<MainBuildingScreenControl>(scene.get());
    no_work->create(nullptr, false, {});
    screen_event(building_screen_opening_id, "foods", "taverna", no_work);
    EXPECT_FALSE(no_work->open_at_buttons());
}

// The hints come once each, on their event.
TEST_F(Tutorial, HintsComeOnceEach)
{
    at_stage(6);
    tutorial->eat_reminder_shown = true;
    struct Row {
        std::function<void()> event;
        std::string dialog;
        // What the same event brings the second time.
        std::vector<std::string> again;
    };
    hero->params.morale = 10;
    const std::vector<Row> rows = {
        {[&] { post(logic::BaseAction(waked_up_id)); }, "dialog tutorial/morale_desc", {}},
        {[&] { post(logic::BaseAction(cant_job_low_morale_id)); }, "dialog tutorial/cant_work_low_morale", {}},
        {[&] { post(logic::BaseAction(not_eat_alarm_id)); }, "dialog tutorial/not_eat_alarm", {}},
        // A global spell learned after the help has its own dialog.
        {[&] {
             post(ItemEventAction(spell_learned_id, "global", "rain"));
             frame();
         },
         "dialog global_spell_task_help",
         {"dialog new_global_spell_dialog"}},
        {[&] {
             post(logic::SpellAppliedAction("global", "rain"));
             frame();
         },
         "dialog tutorial/mana_desc",
         {}},
        {[&] { post(SkillCourseEnrolledAction("colledge", "history", 10, 20, 31, 41)); },
         "dialog tutorial/skill_course_enrolled",
         {}},
    };
    for (const Row& row : rows) {
        until_quiet();
        take_log();
        row.event();
        EXPECT_EQ(take_log(), (std::vector<std::string>{row.dialog}));
        until_quiet();
        row.event();
        EXPECT_EQ(take_log(), row.again) << row.dialog << " twice";
    }
    // Every later global spell brings its dialog again; other spells none.
    until_quiet();
    post(ItemEventAction(spell_learned_id, "global", "sun"));
    frame();
    EXPECT_EQ(take_log(), (std::vector<std::string>{"dialog new_global_spell_dialog"}));
    until_quiet();
    post(ItemEventAction(spell_learned_id, "duel", "fire"));
    frame();
    EXPECT_TRUE(take_log().empty());
}

TEST_F(Tutorial, ACasualGameNeverTellsThatLowMoraleRefusesWork)
{
    game->difficulty = 0;
    scene->add_object(tutorial);
    EXPECT_TRUE(tutorial->low_morale_hint_shown);
    game->running = true;
    frame();
    take_log();
    post(logic::BaseAction(cant_job_low_morale_id));
    EXPECT_TRUE(take_log().empty());
}

// The set's end brings the trophy room over the task list: the hint on
// the task button waits until the room has been left.
TEST_F(Tutorial, TheTaskButtonsHintWaitsUntilTheTrophyRoomIsLeft)
{
    const std::shared_ptr<WaitingTrophyRoom>& room = wait_in_trophy_room();
    at_stage(6);
    tutorial->eat_reminder_shown = true;
    hero->params.money = 150; // the set's job and money are had
    for (int i = 0; i < 20 && !(tasks->tasks_screen_shown() || tasks->tasks_screen_due()); ++i)
        frame();
    ASSERT_NE(room, nullptr) << "the set did not end";
    ASSERT_TRUE(tasks->tasks_screen_shown() || tasks->tasks_screen_due());
    frames(5);
    EXPECT_FALSE(tutorial->task_button_hint_shown) << "over the trophy room";
    room->left = true;
    frames(2);
    EXPECT_TRUE(tutorial->task_button_hint_shown);
}

// The set the meal ends is celebrated first: the way home's balloon points
// at the home on the map, which the trophy room and the next task list
// stand over, and the list's own hint comes while it is up.
TEST_F(Tutorial, TheWayHomeWaitsUntilTheTrophyRoomAndTheTaskListAreLeft)
{
    const std::shared_ptr<WaitingTrophyRoom>& room = wait_in_trophy_room();
    // The set ends while the hero is at his meal.
    at_stage(4);
    hero->params.money = 150; // the set's job and money are had
    for (int i = 0; i < 20 && room == nullptr; ++i)
        frame();
    ASSERT_NE(room, nullptr) << "the set did not end";
    post(ItemEventAction(food_eaten_id, "taverna", "pie"));
    ASSERT_TRUE(tutorial->ate);
    frames(5);
    EXPECT_FALSE(tutorial->go_sleep_shown) << "over the trophy room";
    EXPECT_NE(tutorial->target_building, "dom");
    room->left = true;
    frames(2);
    ASSERT_TRUE(tasks->tasks_screen_shown() || tasks->tasks_screen_due());
    until_quiet();
    const std::vector<std::string> during_list = take_log();
    EXPECT_EQ(std::count(during_list.begin(), during_list.end(), "dialog tutorial/task_button_help_desc"), 1);
    EXPECT_EQ(std::count(during_list.begin(), during_list.end(), "dialog tutorial/go_sleep"), 0) << "over the task list";
    close_task_list();
    frame();
    const std::vector<std::string> after_list = take_log();
    EXPECT_EQ(std::count(after_list.begin(), after_list.end(), "dialog tutorial/go_sleep"), 1);
    EXPECT_EQ(tutorial->target_building, "dom");
}

// The meal that ends the set: the hero leaves the taverna, and the
// tutorial, whose update comes after the building's, finds the map quiet
// before the set's next update ends it.
TEST_F(Tutorial, TheWayHomeWaitsForTheEndOfASetItsMealCompleted)
{
    at_stage(4);
    scene->set_visited_building("taverna");
    hero->params.money = 150; // the set's job and money are had
    frames(3);
    ASSERT_FALSE(tasks->winner_screen_shown()) << "the set ended inside the building";
    ASSERT_TRUE(std::all_of(tasks->tasks().begin(), tasks->tasks().end(), [](const auto& t) { return t->complete; }));
    post(ItemEventAction(food_eaten_id, "taverna", "pie"));
    scene->set_visited_building("");
    tutorial->on_update(0.1f);
    EXPECT_FALSE(tutorial->go_sleep_shown) << "before the set's end";
    frame();
    EXPECT_TRUE(tasks->winner_screen_shown() || tasks->set_finished());
    EXPECT_FALSE(tutorial->go_sleep_shown) << "over the set's end";
}

TEST_F(Tutorial, LeavesTheSceneWhenEverythingIsDone)
{
    at_stage(6);
    for (bool* flag : {&tutorial->first_night_done, &tutorial->eat_reminder_shown, &tutorial->morale_hint_shown,
                       &tutorial->spell_help_shown, &tutorial->mana_hint_shown, &tutorial->task_button_hint_shown,
                       &tutorial->course_hint_shown, &tutorial->low_morale_hint_shown, &tutorial->not_eat_hint_shown})
        *flag = true;
    tutorial->undescribed_buildings.clear();
    for (std::size_t hint = 0; hint < DuelTutorialFlags::count; ++hint)
        tutorial->duel_hints[hint] = true;
    tutorial->duel_hints.skip_button = false;
    frame();
    EXPECT_TRUE(in_scene()) << "a duel hint is left";
    tutorial->duel_hints.skip_button = true;
    frame();
    EXPECT_FALSE(in_scene());
}

// --- The saved block -----------------------------------------------------

std::string read_back(const std::string& bytes, TutorialSceneObject& into)
{
    // Failures mark the stream instead of throwing, so a cut block shows.
    vanto::io::IMemoryStream in(bytes, false, 0);
    into.read(in);
    return in.good() ? "" : "failed";
}

TEST(TutorialBlock, Version12RoundTrips)
{
    TutorialSceneObject a;
    a.started = a.job_chosen = a.ate = a.morale_hint_shown = a.mana_hint_due = a.earn_money_balloon_done = true;
    a.task_button_hint_shown = a.low_morale_hint_shown = true;
    a.undescribed_buildings = {"dom", "taverna"};
    a.target_building = "dom";
    a.target_text_key = "go_sleep";
    a.duel_hints = {true, false, true, false, false, true};
    vanto::io::OMemoryStream out(false);
    a.write(out);
    const std::string bytes = out.take();
    EXPECT_EQ(bytes.size(), 4u + 4 + 9 + (4 + 4 + 3 + 4 + 7) + 6 + (4 + 3) + 1 + (4 + 8) + 4 + 6 + 3);
    TutorialSceneObject b;
    ASSERT_EQ(read_back(bytes, b), "");
    vanto::io::OMemoryStream again(false);
    b.write(again);
    EXPECT_EQ(again.take(), bytes);
    EXPECT_EQ(b.undescribed_buildings, a.undescribed_buildings);
    EXPECT_EQ(b.duel_hints, a.duel_hints);
}

// The duel screen's hints by name, each in its place of the saved block.
TEST(TutorialBlock, EachDuelHintHasItsOwnByteInTheHintsOrder)
{
    bool DuelTutorialFlags::*const hints[] = {&DuelTutorialFlags::spells_book_button, &DuelTutorialFlags::select_spell,
                                              &DuelTutorialFlags::draw_spell,        &DuelTutorialFlags::opponent_morale,
                                              &DuelTutorialFlags::opponent_spell,    &DuelTutorialFlags::skip_button};
    for (std::size_t place = 0; place < DuelTutorialFlags::count; ++place) {
        SCOPED_TRACE(place);
        DuelTutorialFlags flags;
        flags.*hints[place] = true;
        EXPECT_TRUE(flags[place]);
        EXPECT_FALSE(flags.all_set());
        vanto::io::OMemoryStream out(false);
        flags.write(out);
        std::string expected = le32(0);
        for (std::size_t i = 0; i < DuelTutorialFlags::count; ++i)
            expected += byte(i == place);
        EXPECT_EQ(out.data(), expected);
        DuelTutorialFlags back;
        vanto::io::IMemoryStream in(le32(7) + expected.substr(4), false, 0);
        back.read(in);
        EXPECT_EQ(back, flags) << "the version word is not tested";
    }
    DuelTutorialFlags all{true, true, true, true, true, true};
    EXPECT_TRUE(all.all_set());
}

// Version 2 holds a second set after the balloon flag, and nothing of the
// target, the task button, the duel, the course, morale or the alarm.
TEST(TutorialBlock, Version2SkipsItsSecondSetAndLeavesTheRestUnset)
{
    const std::string v2 = le32(2) + le32(0) + byte(true) + byte(true) + byte(true) + byte(false) + byte(false) +
                           byte(false) + byte(false) + byte(true) + byte(true) + le32(1) + str("dom") + byte(true) +
                           byte(false) + byte(true) + byte(false) + byte(true) + byte(true) + le32(2) + str("a") +
                           str("b");
    TutorialSceneObject t;
    ASSERT_EQ(read_back(v2, t), "");
    EXPECT_TRUE(t.started && t.town_hall_visited && t.job_chosen && t.eat_reminder_shown && t.morale_hint_shown);
    EXPECT_EQ(t.undescribed_buildings, (NameSet{"dom"}));
    EXPECT_TRUE(t.spell_help_shown && t.mana_hint_shown && t.first_shift_done && t.earn_money_balloon_done);
    EXPECT_TRUE(t.target_building.empty());
    EXPECT_TRUE(t.target_text_key.empty());
    EXPECT_FALSE(t.task_button_hint_shown || t.course_hint_shown || t.low_morale_hint_shown || t.not_eat_hint_shown);
    EXPECT_FALSE(t.duel_hints.all_set());
    // The block builder of the older layouts writes the same bytes.
    EXPECT_EQ(older_blocks::tutorial_block(2, t, {"a", "b"}), v2);
}

// The builder of older layouts (which the fuzz seeds use too) against the
// reader: its newest block is the writer's, and every version reads whole
// and brings back the fields it holds.
TEST(TutorialBlock, EveryVersionOfTheBuilderReadsWholeWithItsFields)
{
    TutorialSceneObject a;
    a.started = a.job_chosen = a.morale_hint_shown = a.spell_help_due = a.first_shift_done = true;
    a.task_button_hint_shown = a.course_hint_shown = a.low_morale_hint_shown = a.not_eat_hint_shown = true;
    a.undescribed_buildings = {"dom", "taverna"};
    a.target_building = "dom";
    a.target_text_key = "go_sleep";
    a.duel_hints = {true, false, true, false, false, true};
    vanto::io::OMemoryStream out(false);
    a.write(out);
    EXPECT_EQ(older_blocks::tutorial_block(TutorialSceneObject::version, a), out.data());
    for (std::uint32_t v = 0; v <= TutorialSceneObject::version; ++v) {
        SCOPED_TRACE(v);
        const std::string bytes = older_blocks::tutorial_block(v, a);
        TutorialSceneObject b;
        vanto::io::IMemoryStream in(bytes, false, 0);
        b.read(in);
        ASSERT_TRUE(in.good());
        EXPECT_EQ(in.bytes_left(), 0);
        EXPECT_TRUE(b.started && b.job_chosen && b.first_shift_done);
        EXPECT_EQ(b.undescribed_buildings, a.undescribed_buildings);
        EXPECT_EQ(b.morale_hint_shown, v >= 1);
        EXPECT_EQ(b.spell_help_due, v >= 2);
        EXPECT_EQ(b.target_building, v >= 4 ? "dom" : "");
        EXPECT_EQ(b.task_button_hint_shown, v >= 7);
        EXPECT_EQ(b.target_text_key, v >= 8 ? "go_sleep" : "");
        EXPECT_EQ(b.duel_hints.spells_book_button, v >= 9);
        EXPECT_EQ(b.course_hint_shown, v >= 10);
        EXPECT_EQ(b.low_morale_hint_shown, v >= 11);
        EXPECT_EQ(b.not_eat_hint_shown, v >= 12);
    }
}

TEST(TutorialBlock, ACutBlockFailsTheStream)
{
    TutorialSceneObject a;
    a.undescribed_buildings = {"ratusha"};
    vanto::io::OMemoryStream out(false);
    a.write(out);
    const std::string bytes = out.take();
    for (std::size_t keep : {std::size_t{2}, std::size_t{10}, bytes.size() - 1}) {
        TutorialSceneObject b;
        EXPECT_EQ(read_back(bytes.substr(0, keep), b), "failed")
            << keep;
    }
}

} // namespace
