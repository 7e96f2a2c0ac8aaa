// A new game's hero takes his start from the level's hero node: stats,
// skills in list order, money counted as earned, and the design-mode keys
// only in design mode; a loaded hero reads nothing.  A new game begins
// the level's start task set.

#include "game/base/GamePaths.h"
#include "game/hero/FacultyParams.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/TaskClasses.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/ways/SubjectWays.h"

#include "quobel/PropertyManagers.h"
#include "quobel/QuobelTestSupport.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vanto::quobel_game::vor_lane;

namespace {

// Sets up new heroes from a level that lives only in memory. The fixture fills one property
// manager named "level" and makes it the global instance, so the heroes and scenes of the tests
// look their values up there by node path. A test that needs more start keys adds them through set
// before it calls initialise or the first on_update, because those calls do the reading. While
// needs_init is true, the first on_update does the work of initialise; once it is false, that step
// is skipped. The destructor takes the shared state down again for the next test.
struct HeroStart : ::testing::Test {
    vanto::quobel::PropertyManagers managers;
    const std::string params = scene_params_path("level");

    HeroStart()
    {
        // Saving goes off before the manager is added, so the made-up values are not written out.
        managers.disable_saving();
        managers.add("level", "");
        vanto::quobel::PropertyManagers::set_instance(&managers);
        set(params, "max_time_units", "0");
        set(params, "time_units", "max");
        set(params, "max_magic_units", "50");
        set(params, "magic_units", "12.5");
        set(params, "morale", "lots");
        set(params, "start_money", "40");
        set(params, "start_money_design", "900");
        set(params, "start_task_set_design", "design");
        set(params, "hero_home", "home");
        set(params, "time_units_k", "2");
        set(params, "skills", "discipline ; charm");
        set(params + "/skills/discipline", "value", "150");
        set(params + "/skills/discipline", "max_value", "20");
        set(params + "/skills/charm", "max_value", "50");
    }
    ~HeroStart() override
    {
        // A destructor's body runs before the members are destroyed, so the faculty data goes
        // while the managers still exist. Clearing the instance afterwards leaves no global
        // pointer to a dead member.
        FacultyParams::destroy();
        vanto::quobel::PropertyManagers::set_instance(nullptr);
    }

    // Creates the node on its first key and adds later keys to the same node, so the constructor's
    // many calls with params fill one node.
    void set(const std::string& node, const std::string& key, const std::string& value)
    {
        vanto::properties::PropertyManager& level = *managers.find("level");
        vanto::properties::Properties* found = level.find(node);
        property_test::add(found ? found : level.create_node(node), key, value);
    }
    bool exists(const std::string& node, const std::string& key)
    {
        vanto::properties::Properties* found = managers.find("level")->find(node);
        return found && found->find(key) != nullptr;
    }
};

} // namespace

TEST_F(HeroStart, TheHeroNodeGivesStatsSkillsMoneyAndHome)
{
    HeroSceneObject hero;
    // A start of 10 keeps the two sums apart: the hero ends with 40 but has earned 40 - 10 = 30.
    hero.params.money = 10;
    hero.initialise("level", false);
    EXPECT_FALSE(hero.needs_init);
    EXPECT_EQ(hero.params.home, "home");
    EXPECT_EQ(hero.time_units_k, 2.0f);
    // A base maximum of 0 becomes 1; "max" is the maximum with the skills.
    EXPECT_EQ(hero.params.base_max_time_units, 1.0f);
    // The skills have to be in place before "max" is worked out. Discipline counts with its capped
    // value, 20 and not 150, at 2 time units a point: 1 + 2 * 20 = 41.
    EXPECT_EQ(hero.params.time_units, 1.0f + 2.0f * 20.0f);
    EXPECT_EQ(hero.params.magic_units, 12.5f);
    EXPECT_EQ(hero.params.base_max_magic_units, 50.0f);
    EXPECT_EQ(hero.params.morale, 0.0f); // a text that is no number
    // Skills in list order, each value at most its maximum, defaults 10.
    EXPECT_EQ(hero.skills.names(), (std::vector<std::string>{"discipline", "charm"}));
    EXPECT_EQ(hero.skills.value("discipline"), 20.0f);
    EXPECT_EQ(hero.skills.value("charm"), 10.0f);
    EXPECT_EQ(hero.skills.max_value("charm"), 50.0f);
    // The start money counts as earned.
    EXPECT_EQ(hero.params.money, 40.0f);
    EXPECT_EQ(hero.params.money_earned, 30.0f);

    // A later change of the skill list reads the skills again.
    vanto::quobel::QuobelPropertyHolder node(params, "level");
    node.text("skills", "");
    // Writes to the property behind the hero's back. The hero must hear of the change itself,
    // since initialise is not called again, and it drops discipline as well as keeping charm.
    node.properties()->find("skills")->set_value("charm");
    EXPECT_EQ(hero.skills.names(), (std::vector<std::string>{"charm"}));
}

TEST_F(HeroStart, TheDesignKeysCountOnlyInDesignMode)
{
    HeroSceneObject player;
    player.initialise("level", false);
    EXPECT_EQ(player.params.money, 40.0f);

    // Both heroes read the same node, which holds 40 and 900 side by side; only the flag passed to
    // initialise decides which sum applies.
    HeroSceneObject designer;
    designer.initialise("level", true);
    EXPECT_EQ(designer.params.money, 900.0f);
    vanto::properties::Property* design =
        managers.find("level")->find(params)->find("start_money_design");
    ASSERT_NE(design, nullptr);
    EXPECT_TRUE(design->not_saved());
}

TEST_F(HeroStart, ALoadedHeroReadsNothingOnItsFirstUpdate)
{
    auto scene = std::make_shared<Scene>("level");
    auto hero = std::make_shared<HeroSceneObject>();
    // This flag is what marks the hero as loaded. The level still offers 40, so money staying at 7
    // shows that the update did not read it.
    hero->needs_init = false;
    hero->params.money = 7;
    scene->add_object(hero);
    hero->on_update(0.0f);
    EXPECT_EQ(hero->params.money, 7.0f);
    EXPECT_TRUE(hero->skills.names().empty());

    auto fresh = std::make_shared<HeroSceneObject>();
    scene->add_object(fresh);
    // Here needs_init still has its default, so the update reads the start and clears the flag.
    // The sum of 40 shows that it ran without design mode.
    fresh->on_update(0.0f);
    EXPECT_FALSE(fresh->needs_init);
    EXPECT_EQ(fresh->params.money, 40.0f);
}

TEST_F(HeroStart, ANewGameBeginsTheLevelsStartTaskSet)
{
    // The task names below can become tasks only if their classes are part of the program, so the
    // test stops here rather than fail later on short lists.
    ASSERT_TRUE(task_classes_linked());
    set(params, "start_task_set", "set_1");
    set("root/scenes/level/tasks/set_1/tasks", "tasks", "get_job; money");
    set("root/scenes/level/tasks/design/tasks", "tasks", "have_fun");

    struct Case {
        bool design_mode;
        std::string set;
        std::vector<std::string> tasks;
    };
    // The level offers both sets in both cases. The name "design" comes from start_task_set_design
    // in the fixture.
    for (const Case& c : {Case{false, "set_1", {"get_job", "money"}}, Case{true, "design", {"have_fun"}}}) {
        SCOPED_TRACE(c.set);
        auto scene = std::make_shared<Scene>("level");
        auto hero = std::make_shared<HeroSceneObject>();
        auto tasks = std::make_shared<TasksSceneObject>();
        scene->add_object(tasks);
        // Both objects must be in the scene before initialise, as the scene is the only link the
        // test gives the hero to the task object.
        scene->add_object(hero);
        ASSERT_EQ(scene->tasks(), tasks);
        hero->initialise("level", c.design_mode);
        EXPECT_EQ(tasks->current_task_set(), c.set);
        // An assertion that stops the test, because front() below has no meaning on an empty
        // history.
        ASSERT_EQ(tasks->task_set_history().size(), 1u);
        // Begun on the first day with the whole day left.
        EXPECT_EQ(tasks->task_set_history().front().start_day, static_cast<float>(scene->day_number()));
        std::vector<std::string> ids;
        for (const auto& task : tasks->tasks())
            ids.push_back(task->task_id);
        EXPECT_EQ(ids, c.tasks);
    }

    // A loaded game keeps the set it was saved in.
    auto scene = std::make_shared<Scene>("level");
    auto hero = std::make_shared<HeroSceneObject>();
    auto tasks = std::make_shared<TasksSceneObject>();
    // With the flag off, the update must leave the task object alone, although start_task_set
    // still names set_1.
    hero->needs_init = false;
    scene->add_object(tasks);
    scene->add_object(hero);
    hero->on_update(0.0f);
    EXPECT_TRUE(tasks->current_task_set().empty());
}

TEST_F(HeroStart, NamesTheLevelDoesNotKnowAreLoggedOnceEach)
{
    ASSERT_TRUE(task_classes_linked());
    set(params, "start_task_set", "set_1");
    set("root/scenes/level/tasks/set_1/tasks", "tasks", "get_job; fly_to_the_moon");
    set("root/scenes/level/tasks/set_1/on_complete/activate_task_set", "name", "nowhere_set");
    // Counts how often part occurs. The callers put quotes into the name they look for, so
    // "nowhere" does not also match "nowhere_set".
    const auto count = [](const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    // The level's roads hold one way point, point_1; the hero starts at none.
    const std::string points = "root/scenes/level/subject_points";
    set(points, "count", "1");
    set(points + "/point_1", "position", "10; 20");
    set(params, "hero_point", "nowhere");
    // Set up before the scene and the hero, so it also catches what is logged while they are built
    // and initialised.
    quobel_test::LogCapture log;
    auto scene = std::make_shared<Scene>("level");
    auto hero = std::make_shared<HeroSceneObject>();
    auto tasks = std::make_shared<TasksSceneObject>();
    scene->add_object(tasks);
    scene->add_object(hero);
    hero->walker.set_points(std::make_shared<SubjectPointsHolder>(points, "level"));
    // Proves that the way points were really read; otherwise "nowhere" would be missing merely
    // because the holder was empty.
    ASSERT_FALSE(hero->walker.lacks_point("point_1"));
    hero->initialise("level", false);
    EXPECT_EQ(count(log.text(), "\"nowhere\""), 1u) << log.text();
    ASSERT_EQ(tasks->tasks().size(), 1u); // the known task only
    EXPECT_EQ(count(log.text(), "\"fly_to_the_moon\""), 1u) << log.text();
    // Zero means that set_1 was found, and that the unknown set named under on_complete is not
    // reported when set_1 begins. The message comes only when that set is activated, as the next
    // step does.
    EXPECT_EQ(count(log.text(), "no task set"), 0u) << log.text();
    tasks->activate_task_set("nowhere_set");
    EXPECT_EQ(count(log.text(), "no task set \"nowhere_set\""), 1u) << log.text();
}

