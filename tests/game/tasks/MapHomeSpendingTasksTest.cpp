// The task kinds of the river, the storm clouds, the home, a job, a skill,
// sleep, a special duel, spending and the newspaper: what completes each and
// what does not, its text and its place, the river's and the clouds' stages
// on the map, the spending per building with its icon, and their saved
// blocks.

#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneActions.h"
#include "game/screens/GameScreen.h"
#include "game/session/Game.h"
#include "game/subject/ByteFixtures.h"
#include "game/support/OlderBlocks.h"
#include "game/tasks/CloudsRepairSkillSleepTasks.h"
#include "game/tasks/RiverHomeJobTasks.h"
#include "game/tasks/SpendingNewsTasks.h"
#include "game/tasks/TaskClasses.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapObjects.h"
#include "game/town/RenderableSceneObject.h"
#include "game/ways/WayPointsFixture.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/render/Animation3DRenderable.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/animation/A3dModel.h"
#include "quobel/gui/Skin.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"

#include "vanto/properties/PropertyValueSelecter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using namespace byte_fixtures;
namespace logic = vanto::quobel_game::logic;
namespace a3d = vanto::quobel::a3d;

namespace {

// The trailing slash lets a task id be appended straight away, as in kSet + "sleep". The saved
// town test cuts it off to reach the node that holds the set's own list of tasks.
const std::string kSet = "root/scenes/main/tasks/set_1/tasks/";

// A town whose resources are loaded and whose animations the test gives.
struct FakeTown : Scene {
    FakeTown() : Scene("main") {}
    // Answers true without loading anything, so the tests here need no resource files.
    bool scene_resources_loaded() const override { return true; }
    // A name the test has not filled in gives null. The river tests rely on this to play a town
    // that lacks its animations.
    a3d::AnimationRef scene_animation(const std::string& name) const override
    {
        auto it = animations.find(name);
        return it == animations.end() ? nullptr : it->second;
    }
    std::map<std::string, a3d::AnimationRef> animations;
};

// One running session around a town with a hero and a tasks object. A test posts actions through
// the session's dispatcher, moves time on by calling on_update itself, and then reads the task's
// public state.
struct TownKinds : way_points_fixture::Level {
    logic::BaseGameSession session;
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::shared_ptr<FakeTown> scene = std::make_shared<FakeTown>();
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<TasksSceneObject> tasks = std::make_shared<TasksSceneObject>();
    // Copies of the add-renderable actions in the order they were sent. Nothing empties the list
    // within a test, so its size counts from the start of that test.
    std::vector<logic::AddRenderableAction> added;
    std::unique_ptr<logic::PacketActionRegistrator> listener;

    TownKinds()
    {
        EXPECT_TRUE(task_classes_linked());
        hero->params.time_units = hero->max_time_units();
        // The hero and the tasks object join the town before the town joins the game and the game
        // is attached, so the session starts with a complete scene.
        scene->add_object(hero);
        scene->add_object(tasks);
        game->add_object(scene);
        session.attach_game(game, true);
        listener = std::make_unique<logic::PacketActionRegistrator>(session.dispatcher());
        listener->add_handler(vanto::quobel_game::add_renderable_id, [this](const logic::BaseAction& a) {
            added.push_back(static_cast<const logic::AddRenderableAction&>(a));
        });
    }
    ~TownKinds() override
    {
        // The handler captures this and writes to added, so it is taken off the dispatcher before
        // the game is detached and the members go.
        listener.reset();
        session.detach_game();
    }

    // Makes a task the way the game does, from its set and id. The keys are written first, so the
    // new task can read them at once: {"value", "5"} for skill_value_2 lands under kSet +
    // "skill_value_2". A wrong class is reported as a failure but the test goes on with null, so
    // callers that continue must check. The task joins the town directly and not through a task
    // set.
    template <class T>
    std::shared_ptr<T> task(const std::string& id, const std::vector<std::pair<std::string, std::string>>& keys = {})
    {
        for (const auto& [key, value] : keys)
            set(kSet + id, key, value);
        auto made = std::dynamic_pointer_cast<T>(create_task("set_1", id));
        EXPECT_NE(made, nullptr) << id;
        if (made)
            scene->add_object(made);
        return made;
    }
    // Handlers run inside this call. Several tests read a task's flags on the very next line, with
    // no update between.
    void post(const logic::BaseAction& action) { session.dispatcher().dispatch(action); }
    void spell(const std::string& group, const std::string& name)
    {
        post(logic::SpellAppliedAction(group, name));
    }
    // The record is named after the action and carries the screen under "name", so
    // custom("open_screen", "tasks") says that the tasks screen opens.
    void custom(const std::string& name, const std::string& screen)
    {
        vanto::quobel_game::NamedProperties record(name);
        record.set_string("name", screen);
        post(logic::CustomAction(record));
    }
    // Only reads the queue, so a dialog stays in it after a check and later comparisons still
    // contain it.
    std::vector<std::string> dialogs() const
    {
        std::vector<std::string> out;
        for (const auto& queued : scene->dialog_manager().queue())
            out.push_back(queued.name);
        return out;
    }
    std::shared_ptr<RenderableSceneObject> map_object(const std::string& name)
    {
        auto object = std::make_shared<RenderableSceneObject>(name);
        scene->add_object(object);
        return object;
    }
    std::shared_ptr<BuildingSceneObject> building(const std::string& name)
    {
        auto b = std::make_shared<BuildingSceneObject>(name);
        scene->add_object(b);
        return b;
    }
};

// Gives the bytes of one object written alone, so a test can compare them with a block put
// together by hand.
template <class T>
std::string map_home_spending_tasks_written(const T& object)
{
    vanto::io::OMemoryStream out(false);
    object.write(out);
    return out.take();
}

// A failed read shows in the stream's state, which is the result here. The object may have been
// changed even when this returns false.
template <class T>
bool read_into(T& object, const std::string& bytes)
{
    vanto::io::IMemoryStream in(bytes, false, 0);
    object.read(in);
    return in.good();
}

const std::string dialog_path = "root/scenes/main/dialogs/";

// --- One row per kind ------------------------------------------------------------

TEST_F(TownKinds, EachKindCompletesOnItsOwnGoalOnlyAndNamesItsTextAndPlace)
{
    set(jobs_path("main"), "jobs", "cook");
    set(job_path("main", "cook"), "building", "taverna");
    set(job_path("main", "cook"), "times_to_expert", "3");
    // The job and home keys are set before their objects are made and added, so they are ready
    // whichever moment the objects read them.
    auto jobs = std::make_shared<JobsSceneObject>();
    scene->add_object(jobs);
    set(home_upgrade_level_path("main", 1), "upgrade_items", "bed");
    auto home = std::make_shared<HomeUpgradeSceneObject>();
    scene->add_object(home);
    auto duels = std::make_shared<DuelOpponentsSceneObject>();
    scene->add_object(duels);
    auto discounts = std::make_shared<DiscountsSceneObject>();
    scene->add_object(discounts);
    // The charm row has a goal of 5, so the skill starts below it at 4 and has room up to 10.
    hero->skills.set_max_value("charm", 10.0f);
    hero->skills.set_value("charm", 4.0f);

    struct Row {
        const char* id;
        // Written to the task's own node before the task is made.
        std::vector<std::pair<std::string, std::string>> keys;
        // What must leave the task open, then what completes it.
        std::function<void(TownKinds&)> not_yet;
        std::function<void(TownKinds&)> done;
        const char* description;
        // A building's name where the task belongs to one. The skill, river, clouds and spending
        // rows expect the kind's own name instead.
        const char* target;
    };
    // The rows share one town, so what a row does to the hero, the home, the jobs or the discounts
    // stays for the rows after it. The clouds row uses the cheat because the spell would need five
    // more seconds, while the loop gives it one update of 0.1. The river row completes in that
    // single update because this town has no animations to wait for.
    const std::vector<Row> rows = {
        {"sleep", {}, [](TownKinds& k) { k.post(logic::BaseAction(home_repaired_id)); },
         [](TownKinds& k) { k.post(logic::BaseAction(sleepped_id)); }, "root/tasks/@sleep", "dom"},
        {"repair_home", {}, [](TownKinds& k) { k.post(logic::BaseAction(sleepped_id)); },
         [](TownKinds& k) { k.post(logic::BaseAction(home_repaired_id)); }, "root/tasks/@repair_home", "dom"},
        {"skill_value_2", {{"skill_name", "charm"}, {"value", "5"}},
         [](TownKinds& k) { k.hero->skills.set_value("charm", 4.99f); },
         // Equal to the goal is enough.
         [](TownKinds& k) { k.hero->skills.set_value("charm", 5.0f); }, "root/tasks/@skill_value", "skill_value"},
        {"special_duel_win", {{"opponent_name", "witch"}},
         [duels](TownKinds& k) {
             // The win event carries no name. The task has to look up the opponent in the duels
             // object, so the opponent is set before the event is posted.
             duels->duel.opponent = DuelParticipant("wizard");
             k.post(logic::BaseAction(duel_win_id));
         },
         [duels](TownKinds& k) {
             duels->duel.opponent = DuelParticipant("witch");
             k.post(logic::BaseAction(duel_win_id));
         },
         "root/tasks/@special_duel_win", "stadion"},
        {"home_upgrade", {{"need_level", "1"}}, [](TownKinds&) {}, [home](TownKinds&) { ASSERT_TRUE(home->upgrade("bed")); },
         "root/tasks/@home_upgrade", "dom"},
        {"job_expert", {{"job_name", "cook"}}, [jobs](TownKinds&) { jobs->shifts_worked["cook"] = 2; },
         [jobs](TownKinds&) { jobs->shifts_worked["cook"] = 3; }, "root/tasks/@job_expert", "taverna"},
        {"subscribe_news", {}, [](TownKinds&) {}, [discounts](TownKinds&) {
             discounts->discounts_enabled = true;
             discounts->subscribe();
         },
         "root/tasks/@subscribe_news", "gazeta"},
        {"remove_clouds", {{"building_name", "magia"}}, [](TownKinds& k) { k.spell("global", "teleport"); },
         [](TownKinds& k) { k.post(BoolAction(cheat_tasks_complete_id, false)); }, "root/tasks/@remove_clouds",
         "remove_clouds"},
        {"heal_river", {}, [](TownKinds& k) { k.spell("global", "fanatizm"); },
         [](TownKinds& k) { k.spell("global", "obrazec"); },
         "root/tasks/@heal_river", "heal_river"},
        {"spend_money", {{"buildings", "taverna"}, {"need_spend", "10"}},
         [](TownKinds& k) { k.post(MoneySpentAction("taverna", 9.5f)); },
         [](TownKinds& k) { k.post(MoneySpentAction("taverna", 0.5f)); }, "root/tasks/@spend_money", "spend_money"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // The base type serves the whole table, since the id picks the class. In skill_value_2 the
        // number only tells two tasks of a kind apart: the expected text and place are those of
        // skill_value.
        auto t = task<BaseTaskSceneObject>(row.id, row.keys);
        ASSERT_NE(t, nullptr);
        // An update before the first try lets the task do its opening work, such as the river's
        // preparation of the map.
        t->on_update(0.1f);
        row.not_yet(*this);
        t->on_update(0.1f);
        EXPECT_FALSE(t->complete);
        row.done(*this);
        t->on_update(0.1f);
        EXPECT_TRUE(t->complete);
        // The expected description is the text's path itself, because this test sets up no
        // translated texts.
        EXPECT_EQ(t->description(), widen(row.description));
        EXPECT_EQ(t->target_name(), row.target);
        // Nothing takes the goal back.
        row.not_yet(*this);
        // For the charm row the repeat has just dropped the skill from 5 to 4.99, and for the job
        // row the shifts from 3 to 2. A task that tested its goal afresh at each update would
        // reopen here.
        t->on_update(0.1f);
        EXPECT_TRUE(t->complete);
        // Taken out so that it does not hear the actions of the rows that follow.
        scene->remove_object(t.get());
    }
}

TEST_F(TownKinds, CheatCompletesOnlyTheClouds)
{
    std::vector<std::shared_ptr<BaseTaskSceneObject>> made;
    for (const char* id : {"repair_home", "sleep", "skill_value", "special_duel_win", "remove_clouds"})
        made.push_back(task<BaseTaskSceneObject>(id, id == std::string("skill_value")
                                                         ? std::vector<std::pair<std::string, std::string>>{{"value", "9"}}
                                                         : std::vector<std::pair<std::string, std::string>>{}));
    // The checks below come straight after this post, so the clouds must complete inside the
    // handler, without an update and without the five-second wait.
    post(BoolAction(cheat_tasks_complete_id, false));
    for (const auto& t : made)
        EXPECT_EQ(t->complete, t->task_id == "remove_clouds") << t->task_id;
}

// Each level has a single item, so "bed" reaches level 1 and "sofa" level 2. With need_level at 2
// the first upgrade must leave the task open.
TEST_F(TownKinds, AHomeUpgradeTaskWaitsForItsLevelAndNamesIt)
{
    set(home_upgrade_level_path("main", 1), "upgrade_items", "bed");
    set(home_upgrade_level_path("main", 2), "upgrade_items", "sofa");
    auto home = std::make_shared<HomeUpgradeSceneObject>();
    scene->add_object(home);
    vanto::quobel::Skin::create_instance(nullptr);
    // The task fills %level_name% with the name of the level it needs, so need_level 2 looks up
    // @level_2 and gives "Make the home a manor".
    vanto::quobel::Skin::instance()->set_text("root/tasks/@home_upgrade", u"Make the home %level_name%");
    vanto::quobel::Skin::instance()->set_text("root/home_upgrade_names/@level_2", u"a manor");
    auto t = task<HomeUpgradeTaskSceneObject>("home_upgrade", {{"need_level", "2"}});
    t->on_update(0.1f);
    EXPECT_FALSE(t->complete);
    ASSERT_TRUE(home->upgrade("bed"));
    t->on_update(0.1f);
    EXPECT_FALSE(t->complete) << "one level of two";
    ASSERT_TRUE(home->upgrade("sofa"));
    t->on_update(0.1f);
    EXPECT_TRUE(t->complete);
    EXPECT_EQ(t->description(), u"Make the home a manor");
    // The skin is shared by the whole process. Left in place, it would give later tests these
    // texts where they expect plain paths.
    vanto::quobel::Skin::destroy_instances();
}

TEST_F(TownKinds, AJobTheTownLacksNeverCompletesAndHasNoPlace)
{
    auto jobs = std::make_shared<JobsSceneObject>();
    scene->add_object(jobs);
    // No keys describe a job called "ghost", so even 100 shifts recorded under that name must not
    // count. With no job there is no building to name as a place either.
    jobs->shifts_worked["ghost"] = 100;
    auto t = task<JobExpertTaskSceneObject>("job_expert", {{"job_name", "ghost"}});
    scene->on_update(0.1f);
    EXPECT_FALSE(t->complete);
    EXPECT_EQ(t->target_name(), "");
}

// --- The river -------------------------------------------------------------------

struct River : TownKinds {
    // The map comes as two objects, one with the clean river and one with the green. The task
    // swaps their visibility and takes the green one out of the town once the river is healed.
    std::shared_ptr<RenderableSceneObject> clean = map_object("a_map");
    std::shared_ptr<RenderableSceneObject> green = map_object("a_map_river_green");

    River()
    {
        // Both animations are empty. The tests end them with finish() and not by letting time
        // pass.
        scene->animations["dirty_river/pollution"] = std::make_shared<a3d::Animation>();
        scene->animations["dirty_river/purification"] = std::make_shared<a3d::Animation>();
        // Starts hidden, so a visible green river later can only come from the task's preparation.
        green->set_visible(false);
    }
    bool green_in_scene() const { return green->scene() == scene.get(); }
    // The animation playing has reached its end.
    static void finish(const std::shared_ptr<HealRiverTaskSceneObject>& t)
    {
        // A failed ASSERT leaves this helper only, and the calling test goes on.
        ASSERT_TRUE(t->river_renderable());
        // The task notices the end at its next update, so a call of finish() is followed by
        // on_update before the outcome is checked.
        t->river_renderable()->kill();
    }
};

// Walks the whole course: the map is prepared, the pollution plays, the call for help is queued,
// the spell starts the purification, and its end heals the river. Each wait is tried with its
// obstacle in place first and then with the obstacle gone.
TEST_F(River, EachStageWaitsForAQuietMapThenTheSpellHealsIt)
{
    // A visited building means the map is not quiet. It holds back the pollution, but not the
    // preparation checked below.
    scene->set_visited_building("taverna");
    auto t = task<HealRiverTaskSceneObject>("heal_river");
    t->on_update(0.1f);
    EXPECT_TRUE(t->map_prepared);
    EXPECT_FALSE(clean->visible());
    EXPECT_TRUE(green->visible());
    EXPECT_FALSE(t->pollution_started);

    scene->set_visited_building("");
    t->on_update(0.1f);
    ASSERT_TRUE(t->pollution_started);
    ASSERT_TRUE(t->river_renderable());
    // The largest value of a 32-bit signed integer, so no other renderable can have a higher
    // level.
    EXPECT_EQ(t->river_renderable()->level(), 2147483647);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].renderable, t->river_renderable());
    t->on_update(0.1f);
    EXPECT_TRUE(dialogs().empty()); // the pollution still plays

    finish(t);
    // An open news prompt blocks the call for help. It does not stop the task from letting go of
    // the ended animation, which is why the renderable is already gone below.
    hero->news_prompt = std::make_shared<vanto::quobel_game::gui::MessageBoxControl>();
    t->on_update(0.1f);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_FALSE(t->river_renderable());
    hero->news_prompt.reset();
    custom("open_screen", "tasks");
    t->on_update(0.1f);
    EXPECT_TRUE(dialogs().empty());
    custom("close_screen", "tasks");
    // The tasks screen still counts as shown for a while after the close action, so it is updated
    // until it has gone. The limit of 400 steps of 0.05, or 20 seconds, keeps a screen that never
    // closes from hanging the test.
    for (int i = 0; i < 400 && tasks->tasks_screen_shown(); ++i)
        tasks->on_update(0.05f);
    t->on_update(0.1f);
    EXPECT_EQ(dialogs(), (std::vector<std::string>{dialog_path + "heal_river"}));
    EXPECT_TRUE(t->dialog_shown);

    // Two near misses: the right name in the wrong group, then the right group with the wrong
    // name. The task must match both.
    spell("local", "obrazec");
    spell("global", "fanatizm");
    EXPECT_FALSE(t->purification_started);
    spell("global", "obrazec");
    ASSERT_TRUE(t->purification_started);
    auto purification = t->river_renderable();
    ASSERT_TRUE(purification);
    spell("global", "obrazec"); // a second cast changes nothing
    EXPECT_EQ(t->river_renderable(), purification);
    // The purification is still playing, so having cast the spell is not yet enough to complete.
    t->on_update(0.1f);
    EXPECT_FALSE(t->complete);
    finish(t);
    t->on_update(0.1f);
    EXPECT_TRUE(t->complete);
    EXPECT_FALSE(t->purification_started);
    EXPECT_TRUE(clean->visible());
    EXPECT_FALSE(green->visible());
    EXPECT_FALSE(green_in_scene());
}

TEST_F(River, AMissingAnimationPassesItsStageAtOnce)
{
    // Takes away what the fixture gave, so both stages find null instead of an animation.
    scene->animations.clear();
    auto t = task<HealRiverTaskSceneObject>("heal_river");
    t->on_update(0.1f);
    EXPECT_TRUE(t->pollution_started);
    EXPECT_FALSE(t->river_renderable());
    EXPECT_TRUE(added.empty());
    // The update that starts the pollution finds it over: the call follows.
    EXPECT_EQ(dialogs().size(), 1u);
    // With nothing to play the purification still counts as started, and the healing waits for the
    // next update.
    spell("global", "obrazec");
    EXPECT_TRUE(t->purification_started);
    t->on_update(0.1f);
    EXPECT_TRUE(t->complete);
    EXPECT_FALSE(green_in_scene());
}

TEST_F(River, TheSpellCutsThePollutionAndNothingFollowsIt)
{
    auto t = task<HealRiverTaskSceneObject>("heal_river");
    t->on_update(0.1f);
    auto pollution = t->river_renderable();
    ASSERT_TRUE(pollution);
    spell("global", "obrazec");
    // The task itself ends the running pollution, so the two animations never overlap on the map.
    EXPECT_TRUE(pollution->is_dead());
    ASSERT_TRUE(t->river_renderable());
    EXPECT_NE(t->river_renderable(), pollution);
    finish(t);
    t->on_update(0.1f);
    EXPECT_TRUE(t->complete);
    // The call for help was never shown; it does not come now either.
    for (int i = 0; i < 3; ++i)
        t->on_update(0.1f);
    EXPECT_FALSE(t->dialog_shown);
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(River, ASpellBeforeThePollutionKeepsThePollutionAway)
{
    // The visit keeps the task between its preparation and its pollution, which is the moment this
    // test needs the spell to arrive.
    scene->set_visited_building("taverna");
    auto t = task<HealRiverTaskSceneObject>("heal_river");
    t->on_update(0.1f);
    spell("global", "obrazec");
    auto purification = t->river_renderable();
    ASSERT_TRUE(purification);
    scene->set_visited_building("");
    t->on_update(0.1f);
    // The map is quiet now, which would start the pollution had the purification not begun first.
    // Starting it would replace the animation that is playing.
    EXPECT_FALSE(t->pollution_started);
    EXPECT_EQ(t->river_renderable(), purification);
    EXPECT_FALSE(purification->is_dead());
    finish(t);
    t->on_update(0.1f);
    EXPECT_TRUE(t->complete);
    t->on_update(0.1f);
    EXPECT_FALSE(t->pollution_started);
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(River, TheRivalsEarlyFinishHealsWithoutCompleting)
{
    auto t = task<HealRiverTaskSceneObject>("heal_river");
    t->on_update(0.1f);
    // This action puts the clean map back but leaves the task open, so the player can still finish
    // it with the spell.
    post(logic::BaseAction(opponents_pre_term_complete_id));
    EXPECT_TRUE(clean->visible());
    EXPECT_FALSE(green_in_scene());
    EXPECT_FALSE(t->complete);
    post(logic::BaseAction(opponents_pre_term_complete_id)); // the river is gone already
    // The purification plays and completes the task even though the green river has already left
    // the town.
    spell("global", "obrazec");
    finish(t);
    t->on_update(0.1f);
    EXPECT_TRUE(t->complete);
}

TEST_F(River, ASaveInThePurificationHealsAtTheFirstUpdateAfterLoading)
{
    auto t = task<HealRiverTaskSceneObject>("heal_river");
    t->on_update(0.1f);
    spell("global", "obrazec");
    const std::string bytes = map_home_spending_tasks_written(*t);
    // The last four bytes are the flags in the order map prepared, dialog shown, pollution
    // started, purification started. The explicit length is needed because a string built from the
    // bare literal would stop at the zero byte.
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\1\0\1\1", 4));
    scene->remove_object(t.get());

    // The animation is not part of the block. The loaded task therefore has its purification flag
    // set and nothing playing, which its first update takes as the end of the stage.
    auto loaded = std::make_shared<HealRiverTaskSceneObject>();
    ASSERT_TRUE(read_into(*loaded, bytes));
    EXPECT_TRUE(loaded->purification_started);
    scene->add_object(loaded);
    loaded->on_update(0.1f);
    EXPECT_TRUE(loaded->complete);
    EXPECT_FALSE(green_in_scene());
    // The map the save holds is kept: the river is not polluted again.
    EXPECT_TRUE(clean->visible());
}

TEST(RiverBlock, VersionZeroCountsThePollutionAsBegun)
{
    // What stands between the version word and the kind's own flags: two words, the set's id, the
    // task's id and one byte.
    const std::string base =
        u32_bytes(0) + u32_bytes(0) + str_bytes("set_3") + str_bytes("heal_river") + std::string(1, '\0');
    HealRiverTaskSceneObject old;
    // Today's block with the flags the older one lacks.
    ASSERT_TRUE(read_into(old, older_blocks::river_v0_block(u32_bytes(1) + base + std::string("\1\0\0\1", 4))));
    EXPECT_TRUE(old.map_prepared);
    EXPECT_FALSE(old.dialog_shown);
    // The newer block had 0 here, but the older form has no such flag. Reading it as begun keeps
    // an older save from playing the pollution again.
    EXPECT_TRUE(old.pollution_started);
    EXPECT_FALSE(old.purification_started);
    EXPECT_EQ(old.task_id, "heal_river");

    // The flags alternate as 0, 1, 0, 1, so a swap of two neighbours in reading or writing would
    // show. Writing the object back must give the same bytes.
    HealRiverTaskSceneObject current;
    ASSERT_TRUE(read_into(current, u32_bytes(1) + base + std::string("\0\1\0\1", 4)));
    EXPECT_FALSE(current.map_prepared);
    EXPECT_TRUE(current.dialog_shown);
    EXPECT_FALSE(current.pollution_started);
    EXPECT_TRUE(current.purification_started);
    EXPECT_EQ(map_home_spending_tasks_written(current), u32_bytes(1) + base + std::string("\0\1\0\1", 4));

    // A version word with its top bit set counts as negative: an old block
    // of two flags, whatever follows.
    HealRiverTaskSceneObject negative;
    // As a signed 32-bit number 0x80000000 is -2147483648, which is below 1. The two bytes after
    // the base are then map prepared and dialog shown, and the other two flags are filled in as
    // for version zero.
    ASSERT_TRUE(read_into(negative, u32_bytes(0x80000000u) + base + std::string("\1\1", 2)));
    EXPECT_TRUE(negative.map_prepared);
    EXPECT_TRUE(negative.dialog_shown);
    EXPECT_TRUE(negative.pollution_started);
    EXPECT_FALSE(negative.purification_started);
}

// --- The storm clouds ---------------------------------------------------------------

struct Clouds : TownKinds {
    std::shared_ptr<BuildingSceneObject> magia = building("magia");
    // An update of zero seconds is enough to place the clouds and queue the dialog, and it uses up
    // none of the wait that a test measures afterwards.
    std::shared_ptr<RemoveCloudsTaskSceneObject> start()
    {
        auto t = task<RemoveCloudsTaskSceneObject>("remove_clouds", {{"building_name", "magia"}});
        t->on_update(0.0f);
        return t;
    }
};

TEST_F(Clouds, TheSpellOpensTheBuildingAndCompletesFiveSecondsLater)
{
    auto t = start();
    EXPECT_TRUE(t->clouds_placed);
    EXPECT_FALSE(magia->enabled());
    // Set because the task did the locking itself. A building that was locked beforehand does not
    // get this flag, as a later test shows.
    EXPECT_TRUE(magia->enabled_by_action());
    EXPECT_EQ(magia->clouds(), "clouds_black");
    EXPECT_EQ(magia->disabled_reason(), u"root/common/@remove_clouds_task_tooltip_hint");
    EXPECT_EQ(dialogs(), (std::vector<std::string>{dialog_path + "remove_storm_clouds"}));

    // A wrong name and then a wrong group, neither of which may open the building.
    spell("global", "obrazec");
    spell("local", "fanatizm");
    EXPECT_FALSE(magia->enabled());
    spell("global", "fanatizm");
    // The building opens with the cast. The five seconds delay only the task's completion.
    EXPECT_TRUE(magia->enabled());
    EXPECT_TRUE(magia->unlock_pending());
    EXPECT_FLOAT_EQ(t->completion_delay, 5.0f);
    t->on_update(3.0f);
    spell("global", "fanatizm"); // starts the wait again
    // Three seconds of the first wait were gone when the second cast set it back to 5, so 4.9
    // leaves 0.1. Without the restart only 2 seconds would have been left and the task would be
    // complete here.
    t->on_update(4.9f);
    EXPECT_FALSE(t->complete);
    t->on_update(0.1f);
    EXPECT_TRUE(t->complete);
    EXPECT_EQ(t->completion_delay, 0.0f);

    // Leaving the task clears the tooltip's reason but does not lock the building again.
    t->deactivate();
    EXPECT_EQ(magia->disabled_reason(), u"");
    EXPECT_TRUE(magia->enabled());
}

TEST_F(Clouds, ALoadWithinTheWaitCompletesAndTheDialogComesOnce)
{
    auto t = start();
    spell("global", "fanatizm");
    // One second of the five has passed, so the block is written in the middle of the wait.
    t->on_update(1.0f);
    const std::string bytes = map_home_spending_tasks_written(*t);
    scene->remove_object(t.get());

    auto loaded = std::make_shared<RemoveCloudsTaskSceneObject>();
    ASSERT_TRUE(read_into(*loaded, bytes));
    // The spell was already cast, so loading does not resume the wait: it completes the task and
    // sets the delay to zero.
    EXPECT_TRUE(loaded->complete);
    EXPECT_EQ(loaded->completion_delay, 0.0f);
    EXPECT_TRUE(loaded->dialog_shown);
    EXPECT_TRUE(loaded->clouds_placed);

    // Empties what the first task queued, so that a dialog found below could only come from the
    // loaded one.
    scene->dialog_manager().clear();
    scene->add_object(loaded);
    loaded->on_update(0.1f);
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(Clouds, AnAlreadyLockedBuildingIsNotFlaggedAndKeepsItsLock)
{
    set("root/scenes/main/objects/magia", "enabled", "false");
    // The building is made anew because the first one was created before the key that locks it was
    // set.
    scene->remove_object(magia.get());
    magia = building("magia");
    // These two must hold or the test would prove nothing: the lock comes from the keys and not
    // from an action.
    ASSERT_FALSE(magia->enabled());
    ASSERT_FALSE(magia->enabled_by_action());
    auto t = start();
    EXPECT_FALSE(magia->enabled_by_action());
    EXPECT_EQ(magia->clouds(), "clouds_black");
    // Only the spell opens it; the rivals' early finish does too, without
    // completing.
    post(logic::BaseAction(opponents_pre_term_complete_id));
    EXPECT_TRUE(magia->enabled());
    EXPECT_FALSE(t->complete);
}

TEST_F(Clouds, TheDialogWaitsForAQuietMapAndANamelessTaskStillCompletes)
{
    scene->set_visited_building("taverna");
    // Has no building_name, so there is nothing to cover or lock and "magia" must stay open.
    auto t = task<RemoveCloudsTaskSceneObject>("remove_clouds");
    t->on_update(0.1f);
    EXPECT_FALSE(t->dialog_shown);
    scene->set_visited_building("");
    t->on_update(0.1f);
    EXPECT_TRUE(t->dialog_shown);
    EXPECT_TRUE(magia->enabled());
    spell("global", "fanatizm");
    // A single long step may use up the whole wait.
    t->on_update(5.0f);
    EXPECT_TRUE(t->complete);
}

TEST(CloudsBlock, VersionZeroHasTheCloudsFlagOnly)
{
    const std::string base =
        u32_bytes(0) + u32_bytes(0) + str_bytes("s") + str_bytes("remove_clouds") + std::string(1, '\0');
    RemoveCloudsTaskSceneObject old;
    // The newer block holds both flags and 2 seconds of wait, and the older form keeps only the
    // first flag.
    ASSERT_TRUE(read_into(old, older_blocks::clouds_v0_block(u32_bytes(1) + base + std::string("\1\1", 2) +
                                                             f32_bytes(2.0f))));
    EXPECT_TRUE(old.clouds_placed);
    EXPECT_FALSE(old.dialog_shown);
    // Had the 2 seconds been read as a running wait, loading would have completed the task, as in
    // the test of a load within the wait.
    EXPECT_FALSE(old.complete);

    RemoveCloudsTaskSceneObject current;
    // Only this flag is set, so its place in the bytes can be seen: after the clouds flag and
    // before the wait, which is written as a float.
    current.dialog_shown = true;
    EXPECT_EQ(map_home_spending_tasks_written(current), u32_bytes(1) + u32_bytes(0) + u32_bytes(0) + str_bytes("") + str_bytes("") +
                                    std::string("\0\0\1", 3) + f32_bytes(0.0f));
}

// --- Spending ----------------------------------------------------------------------

struct Spending : TownKinds {
    // An empty amount leaves need_spend unset, and the task then asks for its default of 50 at
    // each building.
    std::shared_ptr<SpendMoneyTaskSceneObject> start(const std::string& list, const std::string& amount = "")
    {
        std::vector<std::pair<std::string, std::string>> keys = {{"buildings", list}};
        if (!amount.empty())
            keys.emplace_back("need_spend", amount);
        auto t = task<SpendMoneyTaskSceneObject>("spend_money", keys);
        t->on_update(0.0f);
        return t;
    }
};

TEST_F(Spending, TwoPaymentsAtOneBuildingClearItAndTheIconFollows)
{
    scene->animations["gui/common/current_task"] = std::make_shared<a3d::Animation>();
    // The repeated name stays in the list as written, but what is left is kept per name, so
    // "taverna" owes 50 and not 100.
    auto t = start("taverna; magia; taverna");
    EXPECT_EQ(t->buildings, (std::vector<std::string>{"taverna", "magia", "taverna"}));
    EXPECT_EQ(t->remaining, (std::map<std::string, float>{{"magia", 50.0f}, {"taverna", 50.0f}}));
    EXPECT_TRUE(t->keys_read);
    ASSERT_TRUE(t->icon());
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].renderable, t->icon());
    EXPECT_EQ(added[0].layer, 0);
    EXPECT_EQ(added[0].level, 1);

    post(MoneySpentAction("taverna", 30.0f));
    EXPECT_FLOAT_EQ(t->remaining_amount("taverna"), 20.0f);
    EXPECT_EQ(SpendMoneyIconRenderable::shown_amount(t->remaining_amount("taverna")), 20);
    // Pays 25 where 20 is left. The entry goes and a lookup gives 0 from then on, but the extra 5
    // is not credited to "magia", which still keeps the task open.
    post(MoneySpentAction("taverna", 25.0f));
    EXPECT_EQ(t->remaining_amount("taverna"), 0.0f);
    EXPECT_EQ(t->remaining.count("taverna"), 0u);
    EXPECT_FALSE(t->complete);
    // A building off the list changes nothing.
    post(MoneySpentAction("rynok", 100.0f));
    EXPECT_FALSE(t->complete);
    // Leaves 0.4 of 50. The icon shows 0, yet the task stays open, because completion goes by the
    // exact rest and not by the rounded number.
    post(MoneySpentAction("magia", 49.6f));
    EXPECT_FALSE(t->complete);
    EXPECT_EQ(SpendMoneyIconRenderable::shown_amount(t->remaining_amount("magia")), 0); // 0.4 left
    post(MoneySpentAction("magia", 1.0f));
    EXPECT_TRUE(t->complete);

    // Holds its own reference, since the task drops the icon when it is deactivated and the check
    // below still needs it.
    auto icon = t->icon();
    t->deactivate();
    EXPECT_TRUE(icon->is_dead());
    EXPECT_FALSE(t->icon());
}

TEST_F(Spending, TheBuildingPickerIsOfferedAtEveryActivation)
{
    auto t = start("taverna");
    ASSERT_TRUE(t->holder());
    const std::string node = t->holder()->name();
    // The registry appears only after the task has read its keys. A picker offered just at that
    // reading would be missing, so activation has to offer it each time.
    vanto::properties::make_property_value_selecters();
    t->deactivate();
    t->activate();
    EXPECT_NE(vanto::properties::property_value_selecters()->find(node, "buildings"), nullptr)
        << "the keys were read before the registry was made";
    vanto::properties::make_property_value_selecters();
    t->deactivate();
    t->activate();
    EXPECT_NE(vanto::properties::property_value_selecters()->find(node, "buildings"), nullptr);
    // The registry is shared beyond this fixture, so it is cleared before other tests run.
    vanto::properties::clear_property_value_selecters();
}

TEST_F(Spending, ANewAmountResetsEveryBuildingAndAnEmptyListCompletesAtTheFirstPayment)
{
    auto t = start("taverna", "30");
    post(MoneySpentAction("taverna", 10.0f));
    // Starts over from the new amount: the 10 already paid is forgotten, leaving 40 and not 30.
    t->set_need_spend(40);
    EXPECT_EQ(t->remaining, (std::map<std::string, float>{{"taverna", 40.0f}}));

    // The suffix gives a second task of the same kind with its own node, where no buildings are
    // listed.
    auto none = task<SpendMoneyTaskSceneObject>("spend_money_2");
    none->on_update(0.0f);
    EXPECT_TRUE(none->remaining.empty());
    EXPECT_EQ(none->need_spend, 50);
    // With nothing left to pay anywhere, a payment at a building that neither task lists is
    // enough. The task does not complete before some payment is made.
    post(MoneySpentAction("rynok", 1.0f));
    EXPECT_TRUE(none->complete);
}

TEST_F(Spending, ALoadedTaskKeepsItsProgressInsteadOfTheKeys)
{
    auto t = start("taverna; magia", "30");
    post(MoneySpentAction("taverna", 10.0f));
    // Written with 20 left at "taverna" and 30 at "magia". The need_spend key is then changed to
    // 99, which would show below if the loaded task read its keys again.
    const std::string bytes = map_home_spending_tasks_written(*t);
    scene->remove_object(t.get());
    set(kSet + "spend_money", "need_spend", "99");

    auto loaded = std::make_shared<SpendMoneyTaskSceneObject>();
    ASSERT_TRUE(read_into(*loaded, bytes));
    scene->add_object(loaded);
    EXPECT_EQ(loaded->need_spend, 30);
    EXPECT_EQ(loaded->remaining, (std::map<std::string, float>{{"magia", 30.0f}, {"taverna", 20.0f}}));
    // The list keeps the order in which it was written, while the map of what is left is sorted by
    // name.
    EXPECT_EQ(loaded->buildings, (std::vector<std::string>{"taverna", "magia"}));
}

TEST(SpendingBlock, VersionZeroRebuildsTheListAndTheAmountFromWhatWasLeft)
{
    const std::string base =
        u32_bytes(0) + u32_bytes(0) + str_bytes("s") + str_bytes("spend_money") + std::string(1, '\0');
    // Writes the entries as the block stores them: a count, then each name followed by its amount
    // as a float.
    const auto left = [](const std::vector<std::pair<std::string, float>>& entries) {
        std::string out = u32_bytes(static_cast<std::uint32_t>(entries.size()));
        for (const auto& [name, amount] : entries)
            out += str_bytes(name) + f32_bytes(amount);
        return out;
    };
    struct Case {
        std::vector<std::pair<std::string, float>> left;
        std::int32_t need;
    };
    // The amount comes from a single rest, rounded to the nearest integer, and not from the sum:
    // 12 and 49.5 give 50, not 62. A rest of 0.2 therefore gives 0, and so does an empty list.
    const Case cases[] = {
        {{{"magia", 12.0f}, {"taverna", 49.5f}}, 50},
        {{{"magia", 0.2f}}, 0},
        // Beyond the integers the amount stops at the largest one.
        {{{"magia", 1e30f}}, 2147483647},
        {{}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        std::string list = u32_bytes(static_cast<std::uint32_t>(c.left.size()));
        for (const auto& entry : c.left) {
            names.push_back(entry.first);
            list += str_bytes(entry.first);
        }
        // Today's block, whose list and amount the older one lacks.
        const std::string v1 = u32_bytes(1) + base + left(c.left) + std::string(1, '\1') + list + u32_bytes(7);
        SpendMoneyTaskSceneObject old;
        ASSERT_TRUE(read_into(old, older_blocks::spending_v0_block(v1, names)));
        // The newer block was given an amount of 7, which matches none of the cases, so the value
        // checked here must have been rebuilt.
        EXPECT_EQ(old.need_spend, c.need);
        EXPECT_EQ(old.buildings, names);
        EXPECT_TRUE(old.keys_read);
    }

    // A count beyond the bytes fails the read at once.
    SpendMoneyTaskSceneObject broken;
    // Announces 1000 entries but holds one name and no amount. The read has to stop on the failed
    // stream, and the half-read entry must not be kept.
    EXPECT_FALSE(read_into(broken, u32_bytes(1) + base + u32_bytes(1000) + str_bytes("magia")));
    EXPECT_TRUE(broken.remaining.empty());
}

// --- The newspaper -----------------------------------------------------------------

TEST_F(TownKinds, ARunningSubscriptionCompletesTheNewsTaskAtOnceAndALapseKeepsIt)
{
    auto discounts = std::make_shared<DiscountsSceneObject>();
    scene->add_object(discounts);
    discounts->discounts_enabled = true;
    discounts->subscribe();
    // Made after the subscription began, so the task hears no new event and has to find the
    // running subscription at its first update.
    auto t = task<SubscribeNewsTaskSceneObject>("subscribe_news");
    t->on_update(0.0f);
    EXPECT_TRUE(t->complete);
    // Moves the day far enough for the subscription to run out. The task, once complete, must not
    // follow it back.
    scene->set_day(100);
    t->on_update(0.0f);
    EXPECT_TRUE(t->complete);
}

} // namespace

namespace {

// --- A saved town ------------------------------------------------------------------

TEST_F(TownKinds, ASavedTownKeepsTheStagesAndTheSpending)
{
    set(kSet.substr(0, kSet.size() - 1), "tasks", "heal_river; remove_clouds; spend_money");
    set(kSet + "spend_money", "buildings", "taverna");
    // Here the tasks come from their set, so the tasks object owns them in the order of the key.
    // The lookups by index after loading depend on that order.
    tasks->activate_task_set("set_1");
    ASSERT_EQ(tasks->tasks().size(), 3u);
    // One update prepares the map and starts the pollution, which has no animation in this town,
    // so both river flags are set before the save.
    scene->on_update(0.1f);
    spell("global", "fanatizm");
    post(MoneySpentAction("taverna", 20.0f));
    vanto::io::OMemoryStream out(false);
    scene->write(out);
    const std::string bytes = out.take();
    // A plain scene, without the fake's animations or its claim to be loaded: reading must rebuild
    // the tasks from the bytes alone.
    auto loaded = std::make_shared<Scene>("main");
    vanto::io::IMemoryStream in(bytes, false, 0);
    loaded->read(in);
    ASSERT_TRUE(in.good());
    ASSERT_TRUE(loaded->tasks());
    ASSERT_EQ(loaded->tasks()->tasks().size(), 3u);
    auto river = std::dynamic_pointer_cast<HealRiverTaskSceneObject>(loaded->tasks()->tasks()[0]);
    auto clouds = std::dynamic_pointer_cast<RemoveCloudsTaskSceneObject>(loaded->tasks()->tasks()[1]);
    auto spend = std::dynamic_pointer_cast<SpendMoneyTaskSceneObject>(loaded->tasks()->tasks()[2]);
    ASSERT_TRUE(river && clouds && spend);
    EXPECT_TRUE(river->map_prepared);
    EXPECT_TRUE(river->pollution_started);
    EXPECT_TRUE(clouds->complete); // saved within the five seconds
    // The default of 50 less the 20 paid before the save.
    EXPECT_EQ(spend->remaining, (std::map<std::string, float>{{"taverna", 30.0f}}));
}

} // namespace
