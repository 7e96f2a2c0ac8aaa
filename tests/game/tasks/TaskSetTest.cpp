// The task set: a set's tasks and day limits from the level, the end of a
// set with its rewards, trophy and next set, the hardcore race against the
// opponents, the cheat, and the saved block of every version.

#include "game/tasks/TasksSceneObject.h"
#include "game/base/ExitSurveyOffer.h"
#include "game/base/GameEvents.h"
#include "game/base/Options.h"
#include "game/catalogues/OpponentsSceneObject.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/duel_screens/DuelScreen.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game/screens/GameScreen.h"
#include "game/session/Game.h"
#include "game/subject/ByteFixtures.h"
#include "game/support/OlderBlocks.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/CharacterMoneyRelaxTasks.h"
#include "game/tasks/DuelFoodJobFunTasks.h"
#include "game/tasks/RiverHomeJobTasks.h"
#include "game/tasks/TaskClasses.h"
#include "game/ways/WayPointsFixture.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/ConfigStore.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"

#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/app/RegisteredScreens.h"
#include "game/building_screens/home/TrophyRoomScreenControl.h"
#include "game/session/ScreenMakers.h"

using namespace vanto::quobel_game::vor_lane;
using namespace byte_fixtures;
using vanto::quobel_game::NamedProperties;
namespace logic = vanto::quobel_game::logic;

namespace {

const std::string kTasks = "root/scenes/main/tasks";

// A task set whose winner screen stays up until the test closes it.
class HeldTasks : public TasksSceneObject {
public:
    bool winner_closed = true;

protected:
    bool winner_screen_done() const override { return winner_closed; }
};

// A duel whose screen needs no duel window.
class PlainDuels : public DuelOpponentsSceneObject {
protected:
    std::shared_ptr<vanto::quobel::Control> make_duel_screen(Scene& scene) override
    {
        return std::make_shared<DuelScreenControl2>(scene, DuelScreenParts{});
    }
};

struct TaskSet : way_points_fixture::Level {
    logic::BaseGameSession session;
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<OpponentsSceneObject> opponents = std::make_shared<OpponentsSceneObject>();
    std::shared_ptr<HeldTasks> tasks = std::make_shared<HeldTasks>();
    std::vector<std::string> heard;
    std::unique_ptr<logic::PacketActionRegistrator> listener;

    TaskSet()
    {
        EXPECT_TRUE(task_classes_linked());
        set(kTasks + "/set_1/tasks", "tasks", "money; eat_food_2; bogus; get_job");
        set(kTasks + "/set_1/on_complete", "actions", "activate_task_set");
        set(kTasks + "/set_1/on_complete/activate_task_set", "name", "set_2");
        set(kTasks + "/set_2/tasks", "tasks", "have_fun");
        // Opponents a to d finish in that order, one for each day limit; e
        // would come fifth when a test lists him too.
        for (int i = 0; i < 5; ++i) {
            const std::string name(1, static_cast<char>('a' + i));
            const std::string k = std::to_string(0.5 + 0.1 * i);
            set("root/scenes/main/opponents/" + name, "min_k", k);
            set("root/scenes/main/opponents/" + name, "max_k", k);
        }
        set("root/scenes/main/opponents", "opponents", "a; b; c; d");
    }
    // A fifth opponent, with no day limit of his own: he counts as finished
    // from the start.
    void with_fifth_opponent() { set("root/scenes/main/opponents", "opponents", "a; b; c; d; e"); }
    ~TaskSet() override { session.detach_game(); }

    void start(int difficulty = 0, bool with_opponents = true)
    {
        game->difficulty = static_cast<std::uint32_t>(difficulty);
        if (!with_opponents)
            set("root/scenes/main/opponents", "opponents", "");
        hero->params.time_units = hero->max_time_units();
        scene->add_object(hero);
        scene->add_object(opponents);
        scene->add_object(tasks);
        game->add_object(scene);
        session.attach_game(game, true);
        listener = std::make_unique<logic::PacketActionRegistrator>(session.dispatcher());
        for (const vanto::NameId& id :
             {opponents_pre_term_complete_id, save_game_id, push_modal_state_id, pop_modal_state_id})
            listener->add_handler(id, [this](const logic::BaseAction& a) { heard.push_back(a.id.name()); });
    }
    // Game time: the day and the share of it spent.
    void at(std::uint32_t day, float spent)
    {
        scene->set_day(day);
        hero->params.time_units = hero->max_time_units() * (1.0f - spent);
    }
    void complete_all()
    {
        for (const auto& task : tasks->tasks())
            task->complete = true;
    }
    void post(const logic::BaseAction& action) { session.dispatcher().dispatch(action); }
    void custom(const std::string& name, const std::vector<std::pair<std::string, std::string>>& params = {})
    {
        NamedProperties record(name);
        for (const auto& [k, v] : params)
            record.set_string(k, v);
        post(logic::CustomAction(record));
    }
    std::vector<std::string> ids() const
    {
        std::vector<std::string> out;
        for (const auto& task : tasks->tasks())
            out.push_back(task->task_id);
        return out;
    }
    void close_task_list()
    {
        custom("close_screen");
        for (int i = 0; i < 400 && tasks->task_screen_shown_or_due(); ++i)
            tasks->on_update(0.05f);
    }
    int count(const std::string& id) const { return static_cast<int>(std::count(heard.begin(), heard.end(), id)); }
    // The task set written and read back as the game's save carries it, in
    // place of the one in the scene.
    void save_and_load()
    {
        vanto::io::OMemoryStream saved;
        tasks->write(saved);
        scene->remove_object(tasks.get());
        tasks = std::make_shared<HeldTasks>();
        vanto::io::IMemoryStream in(saved.take());
        tasks->read(in);
        ASSERT_TRUE(in.good());
        ASSERT_EQ(in.bytes_left(), 0);
        scene->add_object(tasks);
    }
    // Set 1, begun, ends with its winner screen up (and the trophy room
    // waiting under it).
    void end_first_set_under_winner()
    {
        start();
        tasks->activate_task_set("set_1");
        tasks->on_update(0.0f);
        complete_all();
        tasks->winner_closed = false;
        tasks->on_update(0.0f);
    }
    // Set 1 ends at the first update, into a set_2 of these tasks.
    void end_first_set_into(const std::string& next_tasks)
    {
        set(kTasks + "/set_2/tasks", "tasks", next_tasks);
        start();
        tasks->activate_task_set("set_1");
        complete_all();
        tasks->on_update(0.0f);
    }
};

using Strings = std::vector<std::string>;

TEST_F(TaskSet, ActivationReadsTheSetsTasksAndDayLimits)
{
    set(kTasks + "/set_1/tasks", "opponent_days_2", "3");
    start();
    at(3, 0.5f);
    tasks->activate_task_set("set_1");
    EXPECT_EQ(ids(), (Strings{"money", "eat_food_2", "get_job"}));
    EXPECT_EQ(tasks->current_task_set(), "set_1");
    ASSERT_EQ(tasks->task_set_history().size(), 1u);
    EXPECT_FLOAT_EQ(tasks->task_set_history()[0].start_day, 3.5f);
    EXPECT_EQ(tasks->task_set_history()[0].place, -1);
    EXPECT_EQ(tasks->opponent_days(), (std::vector<float>{1.0f, 3.0f, 1.68f, 2.688f}));
    EXPECT_TRUE(tasks->on_start_pending());
    for (const auto& task : tasks->tasks()) {
        EXPECT_EQ(task->scene(), scene.get());
        EXPECT_EQ(task->task_set_name, "set_1");
    }

    // The next set takes the tasks out of the scene.
    const std::shared_ptr<BaseTaskSceneObject> old = tasks->tasks().front();
    custom("activate_task_set", {{"name", "set_2"}});
    EXPECT_EQ(ids(), Strings{"have_fun"});
    EXPECT_EQ(old->scene(), nullptr);
    custom("activate_task_set");
    EXPECT_EQ(tasks->current_task_set(), "set_2") << "no name, no change";

    // An empty name empties the list, adds no record and starts nothing.
    tasks->on_update(0.0f);
    ASSERT_FALSE(tasks->on_start_pending());
    tasks->activate_task_set("");
    EXPECT_TRUE(tasks->tasks().empty());
    EXPECT_EQ(tasks->task_set_history().size(), 2u);
    EXPECT_FALSE(tasks->on_start_pending());
}

TEST_F(TaskSet, TheSetWaitsForAnOpenDuelScreen)
{
    map.add(vanto::quobel::common_property_manager_id, "");
    map.add(vanto::quobel::lang_property_manager_id, "");
    set("root/scenes/main/duel_opponents", "opponents", "mira");
    set("root/scenes/main/duel_opponents/casual/regular/mira", "win_prize", "10");
    auto duels = std::make_shared<PlainDuels>();
    scene->add_object(duels);
    start();
    game->running = true;
    tasks->activate_task_set("set_1");
    tasks->on_update(0.0f);
    duels->on_update(0.0f);
    duels->start_duel();
    ASSERT_TRUE(duels->duel_screen());

    complete_all();
    tasks->winner_closed = false;
    tasks->on_update(0.0f);
    EXPECT_FALSE(tasks->winner_screen_shown()) << "a duel is being fought";
    EXPECT_FALSE(tasks->rewarded());
    EXPECT_EQ(count("save_game"), 0);

    scene->remove_object(duels.get());
    tasks->on_update(0.0f);
    EXPECT_TRUE(tasks->winner_screen_shown());
}

TEST_F(TaskSet, TheSetWaitsWhileTheMorningPaperAsksForASubscription)
{
    start();
    game->running = true;
    tasks->activate_task_set("set_1");
    tasks->on_update(0.0f);
    complete_all();
    tasks->winner_closed = false;
    hero->news_prompt = std::make_shared<vanto::quobel_game::gui::MessageBoxControl>();
    tasks->on_update(0.0f);
    EXPECT_FALSE(tasks->winner_screen_shown()) << "the paper's question is up";
    EXPECT_FALSE(tasks->rewarded());

    hero->news_prompt.reset();
    tasks->on_update(0.0f);
    EXPECT_TRUE(tasks->winner_screen_shown());
}

// Each of these keeps a finished set waiting until it is gone.
TEST_F(TaskSet, TheEndWaitsForAQuietMap)
{
    const struct {
        const char* what;
        std::function<void(TaskSet&)> busy, quiet;
    } rows[] = {
        {"a building screen", [](TaskSet& t) { t.scene->set_visited_building("taverna"); },
         [](TaskSet& t) { t.scene->set_visited_building(""); }},
        {"the night report", [](TaskSet& t) { t.hero->night_report = std::make_shared<vanto::quobel::Control>(); },
         [](TaskSet& t) { t.hero->night_report.reset(); }},
        {"the task list", [](TaskSet& t) { t.custom("open_screen", {{"name", "tasks"}}); },
         [](TaskSet& t) { t.close_task_list(); }},
    };
    set(kTasks + "/set_1/on_complete", "actions", "");
    start();
    game->running = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        tasks->activate_task_set("set_1");
        tasks->on_update(0.0f);
        complete_all();
        tasks->winner_closed = false;
        row.busy(*this);
        tasks->on_update(0.0f);
        EXPECT_FALSE(tasks->winner_screen_shown());
        EXPECT_FALSE(tasks->rewarded());
        row.quiet(*this);
        tasks->on_update(0.0f);
        EXPECT_TRUE(tasks->winner_screen_shown());
        tasks->winner_closed = true;
        tasks->on_update(0.0f);
        close_task_list();
    }
}

// A set whose list names no task never ends, whoever has finished.
TEST_F(TaskSet, ASetWithoutTasksNeverEnds)
{
    set(kTasks + "/set_1/tasks", "tasks", "");
    start(1, false);
    tasks->activate_task_set("set_1");
    for (int i = 0; i < 3; ++i)
        tasks->on_update(0.0f);
    EXPECT_TRUE(tasks->tasks().empty());
    EXPECT_FALSE(tasks->winner_screen_shown());
    EXPECT_TRUE(tasks->trophies().trophies.empty());
    EXPECT_EQ(count("opponents_pre_term_complete"), 0);
    EXPECT_EQ(tasks->current_task_set(), "set_1");
}

TEST_F(TaskSet, HardcoreLimitsHaveTheirOwnKeys)
{
    set(kTasks + "/set_1/tasks", "opponent_days_1", "9");
    set(kTasks + "/set_1/tasks", "hardcore_opponent_days_4", "7");
    start(1);
    tasks->activate_task_set("set_1");
    EXPECT_EQ(tasks->opponent_days(), (std::vector<float>{1.0f, 1.2f, 1.68f, 7.0f}));
}

TEST_F(TaskSet, InDesignModeTheLimitsSumTheTasksDaysAndAMissingHardcoreKeyHalvesTheOrdinaryOne)
{
    set(kTasks + "/set_1/tasks/money", "opponent_days", "2");
    set(kTasks + "/set_1/tasks/get_job", "opponent_days", "0.5");
    set(kTasks + "/set_1/tasks", "opponent_days_2", "6");
    vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", true);
    design_mode_value.sync();
    start(1);
    tasks->activate_task_set("set_1");
    vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", false);
    design_mode_value.sync();
    // 2.5 from the tasks; each place halves the ordinary key (or the running
    // value where it is missing) and carries the half on.
    const std::vector<float> expected{1.25f, 3.0f, 2.1f, 1.68f};
    ASSERT_EQ(tasks->opponent_days().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(tasks->opponent_days()[i], expected[i]) << i;
    for (const char* task : {"money", "get_job"})
        EXPECT_TRUE(manager->find(kTasks + "/set_1/tasks/" + task)->find("opponent_days")->not_saved()) << task;
}

// An opponent who joined the list after the set's finishing order was
// drawn has no place in it: he earns nothing, not the winner's entry.
TEST_F(TaskSet, AnOpponentWithoutADrawnPlaceEarnsNothing)
{
    start();
    tasks->activate_task_set("set_1");
    tasks->on_update(0.0f);
    ASSERT_EQ(opponents->opponent_place("a", "set_1"), 1u);
    set("root/scenes/main/opponents", "opponents", "a; b; c; d; e; z");
    ASSERT_EQ(opponents->opponent_place("z", "set_1"), 0u);
    complete_all();
    tasks->winner_closed = false;
    tasks->on_update(0.0f);
    ASSERT_TRUE(tasks->rewarded());
    EXPECT_EQ(opponents->opponent_score("z"), 0u);
    EXPECT_EQ(opponents->opponent_score("a"), 800u);
}

TEST_F(TaskSet, CasualEndPaysThePlaceOnceAndStartsTheNextSet)
{
    start();
    tasks->activate_task_set("set_1");
    tasks->on_update(0.0f);
    EXPECT_FALSE(tasks->on_start_pending());
    hero->params.morale = 10.0f;
    // Day 1 half spent: a and b (1.0 and 1.2 days) are through.
    at(1, 0.5f);
    tasks->on_update(0.0f);
    EXPECT_TRUE(tasks->trophies().trophies.empty()) << "tasks open; casual opponents never end a set";

    complete_all();
    scene->set_visited_building("taverna");
    tasks->winner_closed = false;
    tasks->on_update(0.0f);
    EXPECT_FALSE(tasks->winner_screen_shown()) << "a building screen is open";
    scene->set_visited_building("");
    tasks->on_update(0.0f);
    ASSERT_TRUE(tasks->winner_screen_shown());
    EXPECT_TRUE(tasks->rewarded());
    EXPECT_FLOAT_EQ(hero->params.morale, 10.0f + 0.8f * hero->max_morale());
    EXPECT_EQ(game->score, 600);
    // The drawn place is the index into the table: places 1 to 4 earn its
    // second to fifth entries.
    for (const auto& [name, score] : std::vector<std::pair<std::string, std::uint32_t>>{
             {"a", 800}, {"b", 600}, {"c", 400}, {"d", 200}})
        EXPECT_EQ(opponents->opponent_score(name), score) << name;
    EXPECT_EQ(count("save_game"), 1);
    EXPECT_EQ(count("opponents_pre_term_complete"), 0);

    // Updates while the winner screen is up pay nothing more, nor does a
    // game saved and loaded then.
    tasks->on_update(0.0f);
    EXPECT_EQ(game->score, 600);
    vanto::io::OMemoryStream saved;
    tasks->write(saved);
    scene->remove_object(tasks.get());
    tasks = std::make_shared<HeldTasks>();
    tasks->winner_closed = false;
    {
        vanto::io::IMemoryStream in(saved.take());
        tasks->read(in);
    }
    scene->add_object(tasks);
    tasks->on_update(0.0f);
    EXPECT_TRUE(tasks->winner_screen_shown());
    EXPECT_EQ(game->score, 600);
    EXPECT_EQ(opponents->opponent_score("a"), 800u);

    tasks->winner_closed = true;
    tasks->on_update(0.0f);
    ASSERT_EQ(tasks->trophies().trophies.size(), 1u);
    EXPECT_EQ(tasks->trophies().trophies[0].name, "set_1");
    EXPECT_EQ(tasks->trophies().trophies[0].place, 2);
    EXPECT_EQ(tasks->trophies().trophies[0].tasks.size(), 3u);
    EXPECT_EQ(tasks->task_set_history()[0].place, 2);
    // The on_complete actions started the final set: no task list screen.
    EXPECT_EQ(tasks->current_task_set(), "set_2");
    EXPECT_TRUE(tasks->final_set());
    EXPECT_FALSE(tasks->task_screen_shown_or_due());
    EXPECT_FALSE(tasks->set_finished()) << "the new set runs";

    EXPECT_EQ(count("save_game"), 2);
    EXPECT_EQ(game->score, 600);

    // The final set never ends, whatever the opponents do.
    game->difficulty = 1;
    at(9, 0.0f);
    for (int i = 0; i < 3; ++i)
        tasks->on_update(0.0f);
    EXPECT_EQ(tasks->trophies().trophies.size(), 1u);
}

TEST_F(TaskSet, AFinishedSetWaitsForTheTaskListScreen)
{
    set(kTasks + "/set_1/on_complete", "actions", "");
    start();
    tasks->activate_task_set("set_1");
    complete_all();
    tasks->on_update(0.0f);
    EXPECT_TRUE(tasks->set_finished());
    EXPECT_TRUE(tasks->tasks_screen_shown());
    EXPECT_TRUE(tasks->task_screen_shown_or_due());
    custom("close_screen");
    for (int i = 0; i < 400 && tasks->tasks_screen_shown(); ++i)
        tasks->on_update(0.05f);
    EXPECT_FALSE(tasks->task_screen_shown_or_due()) << "let go once it has slid out";
}

// The next set's tasks are made while the last set ends, before its task
// list is asked for: a river among them takes the list as coming and keeps
// its pollution for the quiet map after it.
TEST_F(TaskSet, TheNextSetsRiverWaitsForTheSetsTaskList)
{
    end_first_set_into("heal_river");
    ASSERT_EQ(tasks->current_task_set(), "set_2");
    ASSERT_EQ(tasks->tasks().size(), 1u);
    const auto river = std::dynamic_pointer_cast<HealRiverTaskSceneObject>(tasks->tasks().front());
    ASSERT_NE(river, nullptr);
    EXPECT_FALSE(tasks->final_set());
    EXPECT_TRUE(tasks->task_screen_shown_or_due());
    EXPECT_FALSE(river->pollution_started);
    river->on_update(0.0f);
    EXPECT_FALSE(river->pollution_started) << "the task list is shown";

    custom("close_screen");
    for (int i = 0; i < 400 && tasks->tasks_screen_shown(); ++i)
        tasks->on_update(0.05f);
    river->on_update(0.0f);
    EXPECT_TRUE(river->pollution_started);
}

// The game is saved while the next set's task list is up (the window's
// close, or the save at the set's end before a kill): the game loaded from
// it shows the list again, and once it has gone the set can end as before.
TEST_F(TaskSet, ALoadedGameBringsBackTheTaskListItWasSavedWith)
{
    end_first_set_into("heal_river");
    ASSERT_EQ(tasks->current_task_set(), "set_2");
    ASSERT_TRUE(tasks->tasks_screen_shown());

    save_and_load();
    ASSERT_EQ(tasks->tasks().size(), 1u);
    tasks->on_update(0.0f);
    EXPECT_TRUE(tasks->tasks_screen_shown()) << "the list comes back with the game";

    close_task_list();
    EXPECT_FALSE(tasks->task_screen_shown_or_due());
    complete_all();
    tasks->winner_closed = false;
    tasks->on_update(0.0f);
    EXPECT_TRUE(tasks->winner_screen_shown()) << "the map is quiet again";
    // Read back once more, the list stays closed.
    vanto::io::OMemoryStream again;
    tasks->write(again);
    auto reread = std::make_shared<HeldTasks>();
    {
        vanto::io::IMemoryStream in(again.take());
        reread->read(in);
    }
    EXPECT_FALSE(reread->task_screen_shown_or_due());
}

TEST_F(TaskSet, HardcoreOpponentsEndTheSetFirst)
{
    with_fifth_opponent();
    start(1);
    tasks->activate_task_set("set_1");
    tasks->on_update(0.0f);
    at(0, 0.5f);
    EXPECT_FLOAT_EQ(opponent_task_progress(*scene, "a"), 0.5f);
    EXPECT_FLOAT_EQ(opponent_task_progress(*scene, "e"), 1.0f) << "drawn fifth of four limits: through at once";
    at(2, 0.0f); // past 1.68: a to c are through, d (2.688) is not
    tasks->on_update(0.0f);
    EXPECT_TRUE(tasks->trophies().trophies.empty());
    at(2, 0.7f); // 2.7: d through; e, drawn fifth, has no limit and was through from the start
    tasks->on_update(0.0f);
    EXPECT_EQ(tasks->current_task_set(), "set_2");
    EXPECT_EQ(count("opponents_pre_term_complete"), 1);
    EXPECT_EQ(tasks->trophies().trophies.at(0).place, 5);
    EXPECT_EQ(game->score, 0) << "no sixth entry in the table";
    EXPECT_EQ(opponents->opponent_score("e"), 0u) << "no sixth entry for the fifth drawn";
    EXPECT_EQ(opponents->opponent_score("a"), 880u);
}

TEST_F(TaskSet, HardcoreFourthPlaceEarnsTheFifthEntry)
{
    set("root/scenes/main/opponents", "opponents", "a; b; c; d");
    start(1);
    tasks->activate_task_set("set_1");
    hero->params.morale = 0.0f;
    hero->walker.set_target("point_1", true);
    hero->walker.set_target("point_3", false);
    at(3, 0.0f);
    tasks->on_update(0.0f);
    EXPECT_EQ(count("opponents_pre_term_complete"), 1);
    EXPECT_TRUE(hero->walker.target().empty()) << "the walk to the next task stops";
    EXPECT_EQ(tasks->trophies().trophies.at(0).place, 4);
    EXPECT_EQ(game->score, 220);
    EXPECT_FLOAT_EQ(hero->params.morale, 0.6f * hero->max_morale());
}

// No opponent is left in the race, so all of them have finished: the set
// ends at its first quiet update with the hero alone in first place.
TEST_F(TaskSet, HardcoreWithoutOpponentsEndsTheSetAtTheFirstQuietUpdate)
{
    start(1, false);
    tasks->activate_task_set("set_1");
    scene->set_visited_building("dom");
    tasks->on_update(0.0f);
    EXPECT_TRUE(tasks->trophies().trophies.empty()) << "a building screen is open";
    scene->set_visited_building("");
    tasks->on_update(0.0f);
    EXPECT_EQ(count("opponents_pre_term_complete"), 1);
    EXPECT_EQ(tasks->trophies().trophies.at(0).place, 0);
    EXPECT_EQ(game->score, 1100);
}

TEST_F(TaskSet, MoraleRewardStopsAtTheMaximum)
{
    start();
    tasks->activate_task_set("set_1");
    hero->params.morale = hero->max_morale() - 1.0f;
    complete_all();
    tasks->on_update(0.0f);
    EXPECT_EQ(hero->params.morale, hero->max_morale());
    EXPECT_EQ(game->score, 1000);
}

TEST_F(TaskSet, TheCheat)
{
    start();
    tasks->activate_task_set("set_1");
    // Without the control key: finished at once, no rewards, no screens.
    post(BoolAction(cheat_tasks_complete_id, false));
    tasks->on_update(0.0f);
    EXPECT_EQ(game->score, 0);
    EXPECT_EQ(tasks->trophies().trophies.size(), 1u);
    EXPECT_EQ(tasks->current_task_set(), "set_2");
    EXPECT_FALSE(tasks->task_screen_shown_or_due());

    // With it, through the end screens and their rewards.
    set(kTasks + "/set_2/tasks", "tasks", "money");
    set(kTasks + "/set_2/tasks/money", "value", "1000000");
    tasks->activate_task_set("set_2");
    scene->set_visited_building("taverna");
    post(BoolAction(cheat_tasks_complete_id, true));
    tasks->on_update(0.0f);
    EXPECT_FALSE(tasks->rewarded()) << "a busy map lets the cheat pass";
    scene->set_visited_building("");
    tasks->on_update(0.0f);
    EXPECT_FALSE(tasks->rewarded());
    tasks->winner_closed = false;
    post(BoolAction(cheat_tasks_complete_id, true));
    tasks->on_update(0.0f);
    EXPECT_TRUE(tasks->rewarded());
    EXPECT_TRUE(tasks->winner_screen_shown());
    // No task is done and no opponent has begun: the hero is last.
    tasks->winner_closed = true;
    tasks->on_update(0.0f);
    ASSERT_EQ(tasks->trophies().trophies.size(), 2u);
    EXPECT_EQ(tasks->trophies().trophies[1].place, 4);
    EXPECT_EQ(game->score, 200) << "the fifth entry for the last of five";
    EXPECT_TRUE(tasks->task_screen_shown_or_due());
}

std::string v7_block()
{
    return u32_bytes(7) + u32_bytes(0) +
           // history: one record of version 1
           u32_bytes(1) + u32_bytes(1) + str_bytes("set_1") + f32_bytes(0.5f) + u32_bytes(2) +
           // no tasks; set_finished, tasks_screen_due
           u32_bytes(0) + "\1\1" +
           // day limits
           u32_bytes(2) + f32_bytes(1.0f) + f32_bytes(1.5f) +
           // rewarded, on_start_pending
           "\1\1" +
           // trophies
           u32_bytes(0) + u32_bytes(1) + u32_bytes(0) + str_bytes("set_0") + u32_bytes(1) + u32_bytes(0) +
           // final_set, final_screen_due
           "\1\1";
}

TEST(TaskSetBlock, EveryVersionReadsWhatItHolds)
{
    // The bytes each version adds, cut from the end of the version 7 block.
    const std::string v7 = v7_block();
    const std::size_t trophies = 4 + 4 + 4 + 9 + 4 + 4;
    for (std::uint32_t v = 0; v <= 7; ++v) {
        SCOPED_TRACE(v);
        TasksSceneObject back;
        vanto::io::IMemoryStream in(older_blocks::task_set_block(v7, v, trophies, 2), false, 0);
        back.read(in);
        EXPECT_TRUE(in.good());
        EXPECT_EQ(in.bytes_left(), 0);
        EXPECT_EQ(back.current_task_set(), "set_1");
        EXPECT_EQ(back.task_set_history().at(0).place, 2);
        EXPECT_TRUE(back.set_finished());
        EXPECT_EQ(back.tasks_screen_due(), v >= 1);
        EXPECT_EQ(back.opponent_days().size(), v >= 2 ? 2u : 0u);
        EXPECT_EQ(back.rewarded(), v >= 3);
        EXPECT_EQ(back.on_start_pending(), v >= 4);
        EXPECT_EQ(back.trophies().trophies.size(), v >= 5 ? 1u : 0u);
        EXPECT_EQ(back.final_set(), v >= 6);
        EXPECT_EQ(back.final_screen_due(), v >= 7);
    }

    // A record of version 0 has no place; an escaped count reads the same.
    TasksSceneObject old;
    vanto::io::IMemoryStream in(u32_bytes(0) + u32_bytes(0) + u32_bytes(0xFFFFFFFEu) + u32_bytes(1) + u32_bytes(0) +
                                    str_bytes("s") + f32_bytes(2.0f) + u32_bytes(0) + std::string(1, '\0'),
                                false, 0);
    old.read(in);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(old.task_set_history().at(0).place, 0);
    EXPECT_EQ(old.task_set_history().at(0).start_day, 2.0f);

    // A count beyond the bytes fails the stream.
    TasksSceneObject broken;
    vanto::io::IMemoryStream bad(u32_bytes(7) + u32_bytes(0) + u32_bytes(5000), false, 0);
    broken.read(bad);
    EXPECT_FALSE(bad.good());
    EXPECT_TRUE(broken.task_set_history().empty());
}

TEST_F(TaskSet, WrittenAndReadBackWithItsTasks)
{
    start();
    tasks->activate_task_set("set_1");
    tasks->tasks()[1]->complete = true;
    vanto::io::OMemoryStream out;
    tasks->write(out);
    vanto::io::IMemoryStream in(out.take());
    auto back = std::make_shared<TasksSceneObject>();
    back->read(in);
    EXPECT_EQ(in.bytes_left(), 0);
    EXPECT_EQ(back->current_task_set(), "set_1");
    ASSERT_EQ(back->tasks().size(), 3u);
    EXPECT_NE(dynamic_cast<EatFoodTaskSceneObject*>(back->tasks()[1].get()), nullptr);
    EXPECT_TRUE(back->tasks()[1]->complete);
    EXPECT_EQ(back->opponent_days(), tasks->opponent_days());
    EXPECT_TRUE(back->on_start_pending());
}

TEST_F(TaskSet, ASaveWithoutDayLimitsTakesThemFromTheSetAgain)
{
    set(kTasks + "/set_1/tasks", "hardcore_opponent_days_1", "4");
    // A version 1 save in the middle of "set_1", one task open.
    const std::string bytes = u32_bytes(1) + u32_bytes(0) + u32_bytes(1) + u32_bytes(1) + str_bytes("set_1") +
                              f32_bytes(0.0f) + u32_bytes(0xFFFFFFFFu) + u32_bytes(0) + std::string(2, '\0');
    vanto::io::IMemoryStream in(bytes, false);
    tasks->read(in);
    ASSERT_TRUE(in.good());
    ASSERT_TRUE(tasks->opponent_days().empty());
    start(1);
    EXPECT_EQ(tasks->opponent_days(), (std::vector<float>{4.0f, 1.2f, 1.68f, 2.688f}));
    EXPECT_EQ(opponents->opponent_place("a", "set_1"), 1u);
}

TEST_F(TaskSet, TheTrophyRoomWaitsUnderTheWinnerAndItsExitEndsTheModalState)
{
    end_first_set_under_winner();
    ASSERT_TRUE(tasks->winner_screen_shown());
    const std::shared_ptr<TrophyRoomScreenControl> room = tasks->trophy_room();
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->enabled()) << "it waits under the winner";
    EXPECT_TRUE(room->ceremony());
    EXPECT_TRUE(room->trophies().empty()) << "the new trophy comes with the ceremony";
    EXPECT_EQ(count("push_modal_state"), 1);

    tasks->winner_closed = true;
    tasks->on_update(0.0f);
    EXPECT_TRUE(room->enabled());
    EXPECT_EQ(count("pop_modal_state"), 0) << "the room holds the modal state";
    room->exit();
    EXPECT_EQ(count("pop_modal_state"), 1);
    room->on_update(1.1f);
    room->on_update(0.1f);
    ASSERT_TRUE(room->done());
    tasks->on_update(0.0f);
    EXPECT_EQ(tasks->trophy_room(), nullptr);
}

// The set after the one that ended decides the room's end: the game's last
// set (only "have_fun") sends the ceremony on to its closing line, a set
// without tasks ends the chain and the exit survey is offered once the room
// is done.
struct NextSetCase {
    const char* next_tasks;
    bool end_of_game;
    int surveys;
};

void PrintTo(const NextSetCase& c, std::ostream* os)
{
    *os << "next set \"" << c.next_tasks << "\"";
}

struct TaskSetEnd : TaskSet, ::testing::WithParamInterface<NextSetCase> {
    int offered = 0;
    TaskSetEnd()
    {
        set_exit_survey_offer([this] {
            ++offered;
            return true;
        });
    }
    ~TaskSetEnd() override { set_exit_survey_offer({}); }
};

TEST_P(TaskSetEnd, TheNextSetDecidesTheRoomsEndAndTheSurvey)
{
    const NextSetCase& c = GetParam();
    set(kTasks + "/set_2/tasks", "tasks", c.next_tasks);
    end_first_set_under_winner();
    const std::shared_ptr<TrophyRoomScreenControl> room = tasks->trophy_room();
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->end_of_game()) << "not before the next set is known";
    tasks->winner_closed = true;
    tasks->on_update(0.0f);
    EXPECT_EQ(tasks->current_task_set(), "set_2");
    EXPECT_EQ(tasks->final_set(), c.end_of_game);
    EXPECT_EQ(room->end_of_game(), c.end_of_game);
    EXPECT_FLOAT_EQ(room->clock(), c.end_of_game ? 11.0f : 0.0f);
    room->exit();
    room->on_update(1.1f);
    room->on_update(0.1f);
    ASSERT_TRUE(room->done());
    EXPECT_EQ(offered, 0) << "not before the room is done";
    tasks->on_update(0.0f);
    EXPECT_EQ(tasks->trophy_room(), nullptr);
    EXPECT_EQ(offered, c.surveys);
    tasks->on_update(0.0f);
    EXPECT_EQ(offered, c.surveys) << "offered once";
}

// A final screen the player has not left until `left`.
struct HeldFinalScreen : vanto::quobel::Control, ClosingScreen {
    bool left = false;
    bool closed() const override { return left; }
};

struct TaskSetFinal : TaskSet {
    std::vector<std::shared_ptr<HeldFinalScreen>> made;
    TaskSetFinal()
    {
        register_screen_maker(TasksSceneObject::final_screen_maker, [this](Scene*, const std::any&) {
            made.push_back(std::make_shared<HeldFinalScreen>());
            return made.back();
        });
    }
    ~TaskSetFinal() override { register_screen_makers(); }
};

// The game closed in the last set's trophy room, or on the final screen
// itself, goes on to its final screen; once that screen is left it stays
// left.
TEST_F(TaskSetFinal, AGameClosedBeforeItsFinalScreenIsLeftShowsItAgain)
{
    end_first_set_under_winner();
    tasks->winner_closed = true;
    tasks->on_update(0.0f);
    ASSERT_TRUE(tasks->final_set());
    ASSERT_EQ(made.size(), 1u);
    ASSERT_NE(tasks->trophy_room(), nullptr) << "the last ceremony comes first";
    EXPECT_FALSE(made[0]->enabled()) << "waiting under the room";
    EXPECT_TRUE(tasks->final_screen_due());

    // Closed in the trophy room: the final screen comes at once.
    const int pushed = count("push_modal_state");
    save_and_load();
    EXPECT_EQ(tasks->final_screen<HeldFinalScreen>(), nullptr) << "not before the town runs";
    tasks->on_update(0.0f);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(tasks->final_screen<HeldFinalScreen>(), made[1]);
    EXPECT_TRUE(made[1]->enabled());
    EXPECT_EQ(count("push_modal_state"), pushed + 1);
    tasks->on_update(0.0f);
    EXPECT_EQ(made.size(), 2u) << "once";

    // Closed on the final screen: the same again.
    save_and_load();
    tasks->on_update(0.0f);
    ASSERT_EQ(made.size(), 3u);
    ASSERT_NE(tasks->final_screen<HeldFinalScreen>(), nullptr);

    made[2]->left = true;
    tasks->on_update(0.0f);
    EXPECT_EQ(tasks->final_screen<HeldFinalScreen>(), nullptr);
    EXPECT_FALSE(tasks->final_screen_due());
    save_and_load();
    tasks->on_update(0.0f);
    EXPECT_EQ(made.size(), 3u) << "the free play goes on";
    EXPECT_EQ(tasks->final_screen<HeldFinalScreen>(), nullptr);
    EXPECT_TRUE(tasks->final_set());
}

INSTANTIATE_TEST_SUITE_P(NextSets, TaskSetEnd,
                         ::testing::Values(NextSetCase{"have_fun", true, 0}, NextSetCase{"", false, 1},
                                           NextSetCase{"money", false, 0}));

} // namespace
