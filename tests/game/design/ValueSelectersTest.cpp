// The design-mode lists over the fixture town: catalogue groups, the items of
// the group named in the same node (read anew at every refresh), the skills
// with the hero's stats first, fixed lists taken at their making, and the
// registry keeping the last selecter of a node and key; the rules find each
// list by its kind.

#include "game/design/ValueSelecters.h"

#include "game/catalogues/CatalogueFixture.h"
#include "game/design/MapPickers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace catalogue_fixture;
using vanto::properties::StringListPropertyValueSelecter;

namespace {

// The node whose "group" key the item lists read; tests rewrite that key to switch groups.
const std::string kTask = "root/scenes/main/tasks/buy";

// Reads a selecter the way a window would, count first and then the items below it. The order
// matters because count is what reads the game again, and item answers from that reading. A
// selecter of another type gives a marker text, so a comparison fails readably instead of
// crashing.
std::vector<std::string> listed(const SelecterRef& selecter)
{
    auto* list = dynamic_cast<StringListPropertyValueSelecter*>(selecter.get());
    if (list == nullptr)
        return {"<not a list>"};
    std::vector<std::string> out;
    const std::size_t count = list->count();
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(list->item(i));
    return out;
}

// A town with small catalogues and a switch, running, that decides whether the selecters can see
// the scene. Turning it off imitates a stopped game without taking the town apart.
struct Selecters : Town {
    bool running = true;

    Selecters()
    {
        // Each row is a node, a key and its value. The furniture group "empty" is named but has no
        // node of its own, and there is no goods catalogue at all, so the tests can tell a group
        // without items from a catalogue that is absent.
        keys({
            {"jobs", "jobs", "cook; clerk"},
            {"foods", "groups", "taverna; banket"},
            {"foods/taverna", "foods", "pie; tea"},
            {"foods/banket", "foods", "cake"},
            {"vehicles", "groups", "garage"},
            {"vehicles/garage", "vehicles", "foot; bicycle"},
            {"furnitures", "groups", "lavka_chudes; mebel; empty"},
            {"furnitures/lavka_chudes", "furnitures", "lamp; mirror; owl"},
            {"furnitures/mebel", "furnitures", "chair"},
            {"performances", "performances", "theatre"},
            {"performances/theatre", "performances", "a; b"},
        });
        set(kTask, "group", "lavka_chudes");
        set_design_scene_source([this] { return running ? scene : nullptr; });
        start();
    }
    // The source captures the fixture, so it must be gone before the fixture is.
    ~Selecters() override { set_design_scene_source(nullptr); }
};

} // namespace

// A list that cannot be filled is empty, not an error: an absent catalogue, a node without the
// named key and an unknown manager all give no items.
TEST_F(Selecters, GroupAndItemListsFollowTheCatalogueAndTheGroupOfTheirNode)
{
    struct Case {
        const char* what;
        // Holds a function rather than a selecter, so each one is made inside the loop, just
        // before it is read.
        std::function<SelecterRef()> make;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"food groups", make_food_groups_selecter, {"taverna", "banket"}},
        {"vehicle groups", make_vehicle_groups_selecter, {"garage"}},
        {"furniture groups", make_furniture_groups_selecter, {"lavka_chudes", "mebel", "empty"}},
        {"performance groups", make_performance_groups_selecter, {"theatre"}},
        {"a catalogue the scene lacks", make_goods_groups_selecter, {}},
        {"furniture of the node's group", [] { return make_furniture_selecter(kTask, "group", "main", false, false); },
         {"lamp", "mirror", "owl"}},
        {"a group key the node lacks", [] { return make_furniture_selecter(kTask, "other", "main", false, false); }, {}},
        {"a manager that does not exist",
         [] { return make_furniture_selecter(kTask, "group", "nowhere", false, false); }, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listed(c.make()), c.expected) << c.what;
}

// One selecter is kept while the group in its node changes. It remembers where the group is
// written, not which group it was, so choosing "mebel" turns three items into "chair" with nothing
// registered again.
TEST_F(Selecters, AnItemListFollowsTheGroupJustChosenInTheSameNode)
{
    const SelecterRef items = make_furniture_selecter(kTask, "group", "main", true, false);
    EXPECT_EQ(listed(items), (std::vector<std::string>{"lamp", "mirror", "owl"}));
    set(kTask, "group", "mebel");
    EXPECT_EQ(listed(items), (std::vector<std::string>{"chair"}));
    set(kTask, "group", "empty");
    EXPECT_EQ(listed(items), (std::vector<std::string>{})) << "a group without items";
    set(kTask, "group", "attic");
    EXPECT_EQ(listed(items), (std::vector<std::string>{})) << "a group the catalogue does not know";

    set(kTask, "food_group", "banket");
    // The food list reads its group from another key of the same node, so the two choices do not
    // disturb each other.
    EXPECT_EQ(listed(make_food_selecter(kTask, "food_group", "main")), (std::vector<std::string>{"cake"}));

    auto* list = dynamic_cast<StringListPropertyValueSelecter*>(items.get());
    // The two flags given at the making, true and false, come back as the first and second option.
    EXPECT_TRUE(list->option1());
    EXPECT_FALSE(list->option2() || list->option3());
    EXPECT_TRUE(list->is_string_list());
}

// The three stats lead, and the hero's skills follow in the order they were set: discipline before
// charm, so not by name.
TEST_F(Selecters, SkillsComeAfterTheThreeStatsAndNothingIsListedWithoutAGame)
{
    // Clears the skills the hero already has, so the expected list is exact.
    hero->skills.clear();
    hero->skills.set_value("discipline", 3.0f);
    hero->skills.set_value("charm", 1.0f);
    const SelecterRef skills = make_skills_selecter(false, true);
    EXPECT_EQ(listed(skills), (std::vector<std::string>{"time_units", "magic_units", "morale", "discipline", "charm"}));
    auto* list = dynamic_cast<StringListPropertyValueSelecter*>(skills.get());
    EXPECT_FALSE(list->option1());
    EXPECT_TRUE(list->option2() && list->option3());

    // The skills list was made and read while the game ran, yet it goes empty too, because it asks
    // for the scene again at each count.
    running = false;
    for (const SelecterRef& selecter :
         {skills, make_food_groups_selecter(), make_food_selecter(kTask, "group", "main"),
          make_furniture_selecter(kTask, "group", "main", false, false), make_spells_by_group_selecter("duel")})
        EXPECT_EQ(listed(selecter), (std::vector<std::string>{})) << "no game runs";
}

// Some lists copy their items when they are made and never look again. A jobs list made too early
// therefore stays empty even once the game runs, and has to be made anew to pick up changes.
TEST_F(Selecters, FixedListsKeepWhatTheGameHeldWhenTheyWereMade)
{
    running = false;
    const SelecterRef before = make_jobs_selecter();
    running = true;
    EXPECT_EQ(listed(before), (std::vector<std::string>{})) << "made before the game ran";

    const SelecterRef during = make_jobs_selecter();
    set(catalogue_fixture::kScene + "/jobs", "jobs", "miner");
    // Shows that the catalogue itself has already changed to "miner", so the older list still
    // giving cook and clerk is its own copy.
    EXPECT_EQ(jobs->item_names(), (std::vector<std::string>{"miner"}));
    EXPECT_EQ(listed(during), (std::vector<std::string>{"cook", "clerk"}));
    EXPECT_EQ(listed(make_jobs_selecter()), (std::vector<std::string>{"miner"}));

    EXPECT_EQ(listed(make_screen_names_selecter()),
              (std::vector<std::string>{"tasks", "use_spell", "stat", "task_progress"}));
    const std::vector<std::string> kinds = listed(make_task_kinds_selecter());
    // Stops the test here on a wrong size, since taking the front or back of an empty vector is
    // undefined.
    ASSERT_EQ(kinds.size(), 29u);
    EXPECT_EQ(kinds.front(), "get_job");
    EXPECT_EQ(kinds.back(), "have_fun");
    EXPECT_EQ(listed(make_building_screen_selecter()).at(14), "home");
}

// An index out of range gives an empty text instead of reading past the items, both for lists that
// follow the game and for fixed ones. The index equal to count is the first one outside.
TEST_F(Selecters, AnIndexPastTheLastCountGivesAnEmptyText)
{
    for (const SelecterRef& selecter : {make_furniture_selecter(kTask, "group", "main", false, false),
                                        make_screen_names_selecter(), make_skills_selecter(false, false)}) {
        auto* list = dynamic_cast<StringListPropertyValueSelecter*>(selecter.get());
        const std::size_t count = list->count();
        // An empty list would pass the checks below without showing anything about its upper
        // bound.
        ASSERT_GT(count, 0u);
        EXPECT_EQ(list->item(count), "");
        EXPECT_EQ(list->item(count + 100), "");
    }
    // The list shrinks with its group; an index of the longer list is past it.
    const SelecterRef items = make_furniture_selecter(kTask, "group", "main", false, false);
    auto* list = dynamic_cast<StringListPropertyValueSelecter*>(items.get());
    ASSERT_EQ(list->count(), 3u);
    set(kTask, "group", "mebel");
    // This call is also what shrinks the list: it reads "mebel" with its one chair. Index 2, which
    // was "owl" a moment ago, is now outside.
    ASSERT_EQ(list->count(), 1u);
    EXPECT_EQ(list->item(2), "");
}

// Registering is allowed when no registry exists and simply has no effect, so callers need not
// check for design mode. With a registry, the later selecter for a node and key takes the place of
// the earlier one.
TEST_F(Selecters, ASecondRegistrationReplacesTheFirstAndNothingIsKeptOutsideDesignMode)
{
    register_selecter(kTask, "group", make_food_groups_selecter());
    EXPECT_EQ(vanto::properties::property_value_selecters(), nullptr);

    vanto::properties::make_property_value_selecters();
    const SelecterRef first = make_food_groups_selecter();
    const SelecterRef second = make_vehicle_groups_selecter();
    register_selecter(kTask, "group", first);
    register_selecter(kTask, "group", second);
    EXPECT_EQ(vanto::properties::property_value_selecters()->find(kTask, "group"), second);
    // A count of 1 is the local variable alone, so the registry holds no second reference to the
    // replaced selecter.
    EXPECT_EQ(first.use_count(), 1) << "the registry let the first one go";
}

// Rules name a list by a text kind and pass arguments in one structure: node, key, manager, then
// two flags. Kinds that need no node take empty arguments, or just the flags.
TEST_F(Selecters, TheRulesFindEachListByItsKind)
{
    set(kTask, "food_group", "banket");
    hero->skills.clear();
    hero->skills.set_value("charm", 1.0f);
    struct Case {
        const char* kind;
        PickerArgs args;
        std::vector<std::string> expected;
    };
    // Food reads "food_group" and furniture reads "group" from one node, so mixing up the key
    // would show as the wrong items.
    const std::vector<Case> cases = {
        {"food_groups", {}, {"taverna", "banket"}},
        {"vehicle_groups", {}, {"garage"}},
        {"furniture_groups", {}, {"lavka_chudes", "mebel", "empty"}},
        {"performance_groups", {}, {"theatre"}},
        {"goods_groups", {}, {}},
        {"furniture", {kTask, "group", "main"}, {"lamp", "mirror", "owl"}},
        {"food", {kTask, "food_group", "main", true, true}, {"cake"}},
        {"skills", PickerArgs::flags(true, false), {"time_units", "magic_units", "morale", "charm"}},
        {"jobs", {}, {"cook", "clerk"}},
        {"screen_names", {}, {"tasks", "use_spell", "stat", "task_progress"}},
        {"condition_kinds",
         {},
         {"enough_skill", "item_exist", "skill_course_learned", "job_expert", "have_mark", "random"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listed(make_picker(c.kind, c.args)), c.expected) << c.kind;

    // The options travel with the kind's flags; the food list keeps none.
    const auto options = [](const SelecterRef& selecter) {
        // Writes the first two options as two characters, with a dash for one that is off: "1-"
        // means the first alone, "-2" the second alone.
        auto* list = dynamic_cast<StringListPropertyValueSelecter*>(selecter.get());
        return list == nullptr ? std::string("<not a list>")
                               : std::string{list->option1() ? '1' : '-', list->option2() ? '2' : '-'};
    };
    EXPECT_EQ(options(make_picker("skills", PickerArgs::flags(true, false))), "1-");
    EXPECT_EQ(options(make_picker("furniture", {kTask, "group", "main", false, true})), "-2");
    EXPECT_EQ(options(make_picker("food", {kTask, "food_group", "main", true, true})), "--");

    // For these kinds it is enough that a selecter can be made at all; their contents are not
    // compared here.
    for (const char* kind :
         {"clothing_groups", "pet_groups", "skill_course_groups", "spell_groups", "clothing", "goods", "performance",
          "pet", "skill_course", "vehicle", "spell", "spells_by_group", "map_characters", "duel_opponents",
          "special_duel_opponents", "building_screens", "task_kinds", "building", "subject_point"})
        EXPECT_NE(make_picker(kind), nullptr) << kind << " is not registered";
    // The two map kinds must give the overlay pickers, not lists, so their types are checked.
    EXPECT_NE(dynamic_cast<SelectBuildingPropertyValueSelecter*>(make_picker("building").get()), nullptr);
    EXPECT_NE(dynamic_cast<SelectSubjectPointPrortyValueSelecter*>(make_picker("subject_point").get()), nullptr);
}
