// Condition lists of level scripts: kinds, parameters with their defaults,
// the shared random generator and short-circuit evaluation.

#include "game/scene/ConditionScripts.h"

#include "framework/util/MTRand.h"
#include "game/catalogues/Catalogues.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "quobel/PropertyManagers.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using vanto::quobel::PropertyManagers;
using vanto::quobel_game::NamedProperties;

namespace {

// Runs condition lists, whose entries are separated by semicolons and take their parameters from
// attribute nodes below this path. Fixture tests write those nodes with node(), then hand
// check_conditions() a record that carries the list, this path and the manager id, mostly through
// check(). The random tests also compare draws of the global generator, so the order of seeding
// matters: draws() leaves the generator advanced, and a test has to seed again before it
// evaluates.
const char* const kBase = "act/conditions";

// A level manager "level" holding the condition nodes under act/conditions,
// and a scene with a hero.
struct Conditions : ::testing::Test {
    PropertyManagers map;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("level");
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();

    // The instance pointer is global and refers to a member of this fixture, so the conditions
    // find the "level" manager only while a fixture is alive.
    Conditions()
    {
        PropertyManagers::set_instance(&map);
        map.disable_saving();
        map.add("level", "");
        scene->add_object(hero);
    }
    ~Conditions() override
    {
        // Both globals are reset in the destructor body, while map still exists, so nothing set up
        // by one test reaches the next. The selecters are made by the design mode test alone, but
        // clearing them here covers every test.
        vanto::properties::clear_property_value_selecters();
        PropertyManagers::set_instance(nullptr);
    }

    void node(const std::string& name, std::vector<std::pair<std::string, std::string>> attributes)
    {
        // The result of find() is used unchecked, which relies on the constructor having added
        // "level".
        vanto::properties::Properties* n = map.find("level")->create_node(std::string(kBase) + "/" + name);
        for (const auto& [key, value] : attributes)
            property_test::add(n, key, value);
    }

    static NamedProperties record(const std::string& list)
    {
        NamedProperties r;
        r.set_string("conditions", list);
        r.set_string("conditions_prop_base", kBase);
        r.set_string("property_manager_id", "level");
        return r;
    }

    bool check(const std::string& list) { return check_conditions(record(list), *scene); }
};

// The values the shared generator gives after a seed, modulo 100.
std::vector<int> draws(std::uint32_t seed, int count)
{
    // Seeding makes the run repeatable. The generator is left count draws further on, so callers
    // seed again before they replay the run.
    Kivo::SeedRandom(seed);
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(Kivo::Rand() % 100);
    return out;
}

} // namespace

TEST(ConditionKind, TrailingDigitsAndOneUnderscoreAreDropped)
{
    // Only the last number goes, with a single underscore before it: "x_1_2" keeps "x_1" and
    // "a__3" keeps one of its two underscores. A name of digits only would become empty, so "12"
    // stays whole.
    const std::pair<const char*, const char*> cases[] = {
        {"random_2", "random"}, {"random2", "random"},       {"have_mark", "have_mark"},
        {"enough_skill_10", "enough_skill"}, {"a__3", "a_"}, {"12", "12"}, {"x_1_2", "x_1"},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(condition_kind(name), kind) << name;
}

TEST_F(Conditions, RandomComparesADrawModuloOneHundredWithTheRoundedPercent)
{
    // Each percent is tried against a fixed run of draws: the condition
    // holds exactly for the draws below its threshold, and every evaluation
    // takes one draw.
    struct Case { const char* percent; int threshold; };
    // 0.125 gives 12.5, which rounds up to 13, so a draw of 12 holds and 13 fails. Draws run from
    // 0 to 99, so thresholds 100 and 0 mean always and never, and percents outside 0 to 1 act like
    // the nearer end. The null entry creates no node and expects the default of 25.
    const Case cases[] = {{"0.125", 13}, {"1", 100}, {"0", 0}, {"-0.5", 0}, {"7", 100}, {nullptr, 25}};
    int index = 0;
    for (const Case& c : cases) {
        // A fresh suffix gives each case its own node, while the kind stays "random".
        const std::string name = "random_" + std::to_string(++index);
        if (c.percent)
            node(name, {{"percent", c.percent}});
        // The draws are computed first and the seed is then set again, so the n-th check has to
        // see the n-th draw. A check that took two draws or none would shift all later
        // comparisons.
        const std::vector<int> expected = draws(77, 300);
        Kivo::SeedRandom(77);
        for (int draw : expected)
            ASSERT_EQ(check(name), draw < c.threshold) << (c.percent ? c.percent : "default") << " draw " << draw;
    }
}

TEST_F(Conditions, ListsWithoutConditionsHoldAndDrawNothing)
{
    const int first = draws(5, 1)[0];
    NamedProperties no_keys;
    NamedProperties no_manager;
    no_manager.set_string("conditions", "random");
    no_manager.set_string("conditions_prop_base", kBase);
    // With percent 0 this condition would fail if it were evaluated, so a true result shows that
    // the record without a manager id skipped it.
    node("random", {{"percent", "0"}});
    const NamedProperties records[] = {no_keys, no_manager, record(""), record(" ; ")};
    for (const NamedProperties& r : records) {
        // Seeding before each record means the next draw equals the first one only if the check
        // took none.
        Kivo::SeedRandom(5);
        EXPECT_TRUE(check_conditions(r, *scene));
        EXPECT_EQ(Kivo::Rand() % 100, first);
    }
}

TEST_F(Conditions, EvaluationStopsAtTheFirstFailure)
{
    // A failing random condition: the mark node after it is never read
    // (reading would store its defaults in the node).
    node("random_1", {{"percent", "0"}});
    node("have_mark_2", {});
    EXPECT_FALSE(check("random_1; have_mark_2"));
    EXPECT_EQ(map.find("level")->find(std::string(kBase) + "/have_mark_2")->find_own("name"), nullptr);

    // A failing mark before a random condition: no draw is taken.
    node("have_mark_3", {{"name", "absent"}});
    node("random_4", {{"percent", "1"}});
    // Two draws are kept: the first is expected next when the random condition was not reached,
    // the second when it was evaluated once.
    const std::vector<int> sequence = draws(9, 2);
    Kivo::SeedRandom(9);
    EXPECT_FALSE(check("have_mark_3; random_4"));
    EXPECT_EQ(Kivo::Rand() % 100, sequence[0]);

    // Unknown kinds (a name of digits only keeps its digits as the kind)
    // pass, and the list goes on to draw.
    Kivo::SeedRandom(9);
    EXPECT_TRUE(check("12; no_such_kind; random_4"));
    EXPECT_EQ(Kivo::Rand() % 100, sequence[1]);
}

TEST_F(Conditions, MarksAndSkills)
{
    // The first two nodes ask for the same mark with opposite "exist" values, so setting the mark
    // has to flip both results. The second node leaves "exist" out and thereby shows that its
    // default is true.
    node("have_mark_1", {{"name", "door_open"}, {"exist", "false"}});
    node("have_mark_2", {{"name", "door_open"}});
    node("have_mark", {});
    EXPECT_TRUE(check("have_mark_1"));
    EXPECT_FALSE(check("have_mark_2"));
    scene->set_mark("door_open");
    EXPECT_FALSE(check("have_mark_1"));
    EXPECT_TRUE(check("have_mark_2"));
    EXPECT_FALSE(check("have_mark")); // asks for the mark with the empty name
    scene->set_mark("");
    EXPECT_TRUE(check("have_mark"));

    hero->skills.set_max_value("charm", 100.0f);
    hero->skills.set_value("charm", 30.0f);
    struct Case { const char* skill; const char* value; bool holds; };
    // The hero has 30 charm. The comparison includes equality, so 30 holds, and fractions count,
    // so 30.5 fails. Strength was never set and acts as 0, which is enough for 0 but not for 1.
    const Case cases[] = {
        {"charm", "30", true}, {"charm", "29.5", true}, {"charm", "30.5", false},
        {"strength", "0", true}, {"strength", "1", false},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = "enough_skill_" + std::to_string(++index);
        node(name, {{"skill_name", c.skill}, {"value", c.value}});
        EXPECT_EQ(check(name), c.holds) << c.skill << " " << c.value;
    }
}

TEST_F(Conditions, ListConditionsWithoutNamesNeverHold)
{
    // The objects are present but freshly made, so a missing object cannot be what makes the
    // conditions fail.
    scene->add_object(std::make_shared<GoodsSceneObject>());
    scene->add_object(std::make_shared<FurnituresSceneObject>());
    scene->add_object(std::make_shared<JobsSceneObject>());
    scene->add_object(std::make_shared<SkillCoursesSceneObject>());
    // Suffix 1 asks for all, suffix 2 for any.
    for (const char* param : {"all", "any"}) {
        // The second letter tells the two words apart: "all" has an l there and gets "_1", "any"
        // has an n and gets "_2".
        const std::string suffix = std::string("_") + (param[1] == 'l' ? "1" : "2");
        // The names are left out, or given as empty text for the job. An empty "all" therefore
        // counts as failed, not as trivially true.
        node("item_exist" + suffix, {{"group_name", "food"}, {"param", param}});
        node("furniture_exist" + suffix, {{"param", param}});
        node("job_expert" + suffix, {{"job_name", ""}, {"param", param}});
        node("skill_course_learned" + suffix, {{"param", param}});
    }
    for (const char* kind : {"item_exist", "furniture_exist", "job_expert", "skill_course_learned"})
        for (const char* suffix : {"_1", "_2"})
            EXPECT_FALSE(check(std::string(kind) + suffix)) << kind << suffix;
    // Named items the hero does not own fail as well.
    node("item_exist_9", {{"group_name", "food"}, {"item_name", "apple; pear"}, {"param", "any"}});
    EXPECT_FALSE(check("item_exist_9"));
}

TEST_F(Conditions, DesignModeOffersTheConditionKindsForTheList)
{
    // The registry has to exist before the check below, because evaluating the conditions is what
    // fills it.
    vanto::properties::make_property_value_selecters();
    node("job_expert", {{"job_name", "cook"}});
    EXPECT_FALSE(check("job_expert"));
    auto* selecters = vanto::properties::property_value_selecters();
    // The cast yields null for a missing entry as well as for a selecter of another type, and the
    // assertion after it stops the test in both cases.
    auto kinds = std::dynamic_pointer_cast<vanto::properties::StringListPropertyValueSelecter>(
        selecters->find(kBase, "conditions"));
    ASSERT_NE(kinds, nullptr);
    // The count is asserted, not just expected, because item(5) is read below.
    ASSERT_EQ(kinds->count(), 6u);
    EXPECT_EQ(kinds->item(0), "enough_skill");
    EXPECT_EQ(kinds->item(5), "random");
    EXPECT_FALSE(kinds->option1());
    EXPECT_TRUE(kinds->option2() && kinds->option3());
    // Selecters for a condition's own parameters are filed under the path of its node, not under
    // the base path.
    EXPECT_NE(selecters->find(std::string(kBase) + "/job_expert", "param"), nullptr);
    EXPECT_NE(selecters->find(std::string(kBase) + "/job_expert", "job_name"), nullptr);
}
