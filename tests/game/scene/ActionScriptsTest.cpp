// Action lists of level scripts: the records the loader builds (kinds,
// parameters with their defaults, delays, the condition keys), the design
// pickers, and the runner's conditions, delays and order.

#include "game/scene/ActionScripts.h"

#include "game/design/MapPickers.h"
#include "game/design/ValueSelecters.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "quobel/PropertyManagers.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using vanto::quobel::PropertyManagers;
using vanto::quobel_game::NamedProperties;
namespace logic = vanto::quobel_game::logic;

namespace {

// Exercises level scripts from property nodes to posted actions. Tests write action nodes into the
// "level" manager, load them as NamedProperties records, and either compare the records with
// expected parameters or hand them to run_actions. Posted custom actions come back through a
// dispatcher handler into `fired`, while delayed ones stay in the scene until on_update brings
// them due. Nodes have to be written before the list is loaded, because the records carry the
// values read at that moment. This constant is the node path under which the action nodes hang.
const char* const kList = "obj/on_click_actions";

using Attributes = std::vector<std::pair<std::string, std::string>>;
using Params = NamedProperties::Params;

// A level manager "level" for the scene of that name, which runs in a
// session and whose resources are loaded at once.  Every "custom_action"
// posted is recorded.
struct ActionLists : ::testing::Test {
    // The global instance points at this member from the constructor until the destructor body
    // clears it, so the pointer does not outlive the object.
    PropertyManagers map;
    logic::BaseGameSession session;
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("level");
    std::vector<NamedProperties> fired;
    // Optional hook, called after the record has gone into `fired`. Tests use it to change the
    // scene between two records or to throw; left empty, it is skipped.
    std::function<void(const NamedProperties&)> on_fired;

    // The "level" manager has to be added here because node() uses the result of find("level")
    // without a check. The handler may capture `this` since the session that holds it is a member
    // of the same fixture.
    ActionLists()
    {
        PropertyManagers::set_instance(&map);
        map.disable_saving();
        map.add("level", "");
        scene->add_object(std::make_shared<SceneResourcesObject>());
        game->add_object(scene);
        session.attach_game(game, true);
        session.dispatcher().add_handler(logic::custom_action_id, [this](const logic::BaseAction& a) {
            // The cast is unchecked and rests on actions posted under custom_action_id being
            // CustomAction objects.
            const auto& custom = static_cast<const logic::CustomAction&>(a);
            fired.push_back(custom.properties);
            if (on_fired)
                on_fired(custom.properties);
        });
    }
    // The game is detached while the scene and the managers still exist. The pickers are global,
    // so they are cleared here to keep design mode from leaking into the next test.
    ~ActionLists() override
    {
        session.detach_game();
        vanto::properties::clear_property_value_selecters();
        PropertyManagers::set_instance(nullptr);
    }

    // Attributes are added as text, so delays and flags reach the loader as strings such as "1.5"
    // or "false", and the tests can also supply text that is no number.
    void node(const std::string& path, const Attributes& attributes)
    {
        vanto::properties::Properties* n = map.find("level")->create_node(path);
        for (const auto& [key, value] : attributes)
            property_test::add(n, key, value);
    }
    void action(const std::string& name, const Attributes& attributes)
    {
        node(std::string(kList) + "/" + name, attributes);
    }
    // The condition list is an attribute of a child node of the action. Settings of a single
    // condition go one level deeper, for example under set_mark_1/conditions/have_mark.
    void conditions(const std::string& action_name, const std::string& list)
    {
        node(std::string(kList) + "/" + action_name + "/conditions", {{"conditions", list}});
    }

    std::vector<NamedProperties> load(const std::string& list)
    {
        std::vector<NamedProperties> out;
        load_actions(kList, list, "level", out);
        return out;
    }

    // Gives one text per posted record in posting order: "set_mark:now" for a record with a name,
    // plain "close_screen" for one without. `name` is declared inside the loop so that a record
    // lacking the key cannot show the name of the one before it.
    std::vector<std::string> fired_names() const
    {
        std::vector<std::string> out;
        for (const NamedProperties& r : fired) {
            std::string name;
            r.get_string("name", name);
            out.push_back(r.name() + (name.empty() ? "" : ":" + name));
        }
        return out;
    }
};

// The keys every record carries, for the action node `name` of kList.
Params action_scripts_common(const std::string& name, const std::string& delay = "0.00", const std::string& list = "")
{
    // The paths are rebuilt from the full item name, suffix included: "set_mark_1" gives
    // obj/on_click_actions/set_mark_1 as prop_base, and the same path plus /conditions for its
    // conditions. The default arguments describe an action node with neither a delay nor
    // conditions.
    const std::string path = std::string(kList) + "/" + name;
    return {{"action_delay", delay},
            {"conditions", list},
            {"conditions_prop_base", path + "/conditions"},
            {"prop_base", path},
            {"property_manager_id", "level"}};
}

// Lays `more` over `params`, so a key present in both takes its value from `more`. The first map
// is taken by value and the caller's copy stays as it was.
Params with(Params params, const Params& more)
{
    for (const auto& [key, value] : more)
        params[key] = value;
    return params;
}

} // namespace

// ---- loading ----------------------------------------------------------------

TEST_F(ActionLists, EveryRecordCarriesItsKindsParametersWithTheirDefaults)
{
    struct Case {
        const char* item;
        Attributes attributes;
        const char* kind;
        Params params;  // besides the common keys
    };
    // The kind is the item name without its trailing number, with or without an underscore:
    // "open_screen3" gives "open_screen". Only parameters known for the kind are carried, so
    // "stray" and the name given to close_screen vanish, and the unknown "dance" keeps just the
    // common keys. A semicolon inside a value, as in "a; b", does not split it.
    const Case cases[] = {
        {"move_hero_to_building", {}, "move_hero_to_building",
         {{"building_name", ""}, {"instantly", "false"}, {"call_on_arrive", "true"}}},
        {"move_hero_to_building_2",
         {{"building_name", "shop"}, {"instantly", "true"}, {"call_on_arrive", "false"}},
         "move_hero_to_building",
         {{"building_name", "shop"}, {"instantly", "true"}, {"call_on_arrive", "false"}}},
        {"visit_building", {{"building_name", "bar"}, {"stray", "x"}}, "visit_building", {{"building_name", "bar"}}},
        {"open_screen3", {{"name", "stat"}}, "open_screen", {{"name", "stat"}}},
        {"close_screen", {{"name", "stat"}}, "close_screen", {}},
        {"enable_building", {{"building_name", "a; b"}}, "enable_building",
         {{"building_name", "a; b"}, {"enable", "true"}}},
        {"activate_task_set", {}, "activate_task_set", {{"name", ""}}},
        {"enable_home_function", {{"name", "kitchen"}}, "enable_home_function", {{"name", "kitchen"}}},
        {"enable_discounts", {{"enable", "false"}}, "enable_discounts", {{"enable", "false"}}},
        {"enable_goods", {{"group_name", "food"}}, "enable_goods",
         {{"group_name", "food"}, {"item_name", ""}, {"enable", "true"}}},
        {"enable_skill_course", {{"name", "cooking"}}, "enable_skill_course",
         {{"group_name", ""}, {"name", "cooking"}, {"enable", "true"}}},
        {"reset_mark", {}, "reset_mark", {{"name", ""}}},
        {"show_dialog_7", {{"name", "hello"}}, "show_dialog", {{"name", "hello"}}},
        {"show_opponent_dialog", {{"name", "duel"}}, "show_opponent_dialog", {{"name", "duel"}}},
        {"show_global_spells_button", {{"show", "false"}}, "show_global_spells_button", {{"show", "false"}}},
        {"show_mana_panel", {}, "show_mana_panel", {{"show", "true"}}},
        {"dance_9", {{"name", "x"}}, "dance", {}},
    };
    for (const Case& c : cases) {
        action(c.item, c.attributes);
        // Each item is loaded as a list of one. Nodes of earlier cases are still in the manager,
        // which is harmless because the loader looks up the node by the full item name.
        const std::vector<NamedProperties> records = load(c.item);
        ASSERT_EQ(records.size(), 1u) << c.item;
        EXPECT_EQ(records[0].name(), c.kind) << c.item;
        EXPECT_EQ(records[0].params(), with(action_scripts_common(c.item), c.params)) << c.item;
    }
}

TEST_F(ActionLists, ItemsOfOneKindKeepTheirOwnNodesInListOrder)
{
    // Both items reduce to the kind "set_mark", so the node has to be looked up by the unstripped
    // name. Using the kind would give both records the same mark and the same prop_base.
    action("set_mark_1", {{"name", "met_bob"}});
    action("set_mark_2", {{"name", "paid"}});
    const std::vector<NamedProperties> records = load("set_mark_1; set_mark_2");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].params(), with(action_scripts_common("set_mark_1"), {{"name", "met_bob"}}));
    EXPECT_EQ(records[1].params(), with(action_scripts_common("set_mark_2"), {{"name", "paid"}}));
    EXPECT_EQ(records[0].name(), "set_mark");
    EXPECT_EQ(records[1].name(), "set_mark");
}

TEST_F(ActionLists, DelayIsStoredWithTwoDecimalsAndConditionsComeFromTheConditionsNode)
{
    // The text is parsed, rounded and written back: "2.346" becomes "2.35" and "0.004" becomes
    // "0.00". Text that is no number counts as zero, while a negative delay keeps its sign and is
    // not clamped.
    const std::pair<const char*, const char*> delays[] = {
        {"0.004", "0.00"}, {"1.5", "1.50"}, {"-1", "-1.00"}, {"abc", "0.00"}, {"2.346", "2.35"}};
    int index = 0;
    for (const auto& [text, stored] : delays) {
        // A number is appended so that each delay gets a node of its own, close_screen_1 to
        // close_screen_5, and no attribute is added twice to one node.
        const std::string item = "close_screen_" + std::to_string(++index);
        action(item, {{"action_delay", text}});
        EXPECT_EQ(load(item)[0].params(), action_scripts_common(item, stored)) << text;
    }
    action("set_mark", {{"name", "m"}});
    conditions("set_mark", "have_mark; random_2");
    // The condition list is stored as one unsplit string; loading does not evaluate it.
    EXPECT_EQ(load("set_mark")[0].params(), with(action_scripts_common("set_mark", "0.00", "have_mark; random_2"), {{"name", "m"}}));
}

TEST_F(ActionLists, ListFormMatchesTheVectorFormAndReplacesWhatWasThere)
{
    action("set_mark_1", {{"name", "a"}, {"action_delay", "2"}});
    conditions("set_mark_1", "have_mark");
    // Both containers start with stale records, so appending instead of replacing would show up in
    // the sizes checked below.
    std::vector<NamedProperties> as_vector{NamedProperties("stale")};
    std::list<NamedProperties> as_list{NamedProperties("stale"), NamedProperties("stale")};
    // The semicolon at the end adds no empty record, and close_screen yields one although it has
    // no node: two items, two records.
    load_actions(kList, "set_mark_1; close_screen;", "level", as_vector);
    load_actions(kList, "set_mark_1; close_screen;", "level", as_list);
    ASSERT_EQ(as_vector.size(), 2u);
    ASSERT_EQ(as_list.size(), as_vector.size());
    auto it = as_list.begin();
    for (const NamedProperties& record : as_vector) {
        EXPECT_EQ(it->name(), record.name());
        EXPECT_EQ(it->params(), record.params());
        ++it;
    }
    EXPECT_EQ(as_vector[0].name(), "set_mark");
    EXPECT_EQ(as_vector[1].name(), "close_screen");

    // An empty list still clears the container, which held two records from the call above.
    load_actions(kList, "", "level", as_list);
    EXPECT_TRUE(as_list.empty());
}

TEST_F(ActionLists, WithoutTheManagerEveryParameterTakesItsDefault)
{
    std::vector<NamedProperties> out;
    // No manager called "nowhere" was added. The loader still makes the record, fills in defaults,
    // and stores the manager name and paths it was given.
    load_actions(kList, "enable_goods", "nowhere", out);
    ASSERT_EQ(out.size(), 1u);
    Params expected = with(action_scripts_common("enable_goods"), {{"group_name", ""}, {"item_name", ""}, {"enable", "true"}});
    expected["property_manager_id"] = "nowhere";
    EXPECT_EQ(out[0].params(), expected);
}

TEST_F(ActionLists, DesignModeOffersTheKindsAndTheParameterPickers)
{
    // Creating the global selecter registry is what switches the pickers on, and the load after it
    // registers them for the nodes it visits. The fixture's destructor removes the registry again.
    vanto::properties::make_property_value_selecters();
    load("move_hero_to_building; open_screen; enable_home_function; enable_goods; enable_skill_course");
    auto* selecters = vanto::properties::property_value_selecters();
    auto kinds = std::dynamic_pointer_cast<vanto::properties::StringListPropertyValueSelecter>(
        selecters->find(kList, "actions"));
    ASSERT_NE(kinds, nullptr);
    ASSERT_EQ(kinds->count(), 16u);
    EXPECT_EQ(kinds->item(0), "move_hero_to_building");
    EXPECT_EQ(kinds->item(15), "show_mana_panel");
    EXPECT_TRUE(kinds->option1() && kinds->option2() && kinds->option3());
    // The picker on the list node and scene_action_names() have to offer the same kinds in the
    // same order, so a kind added to one must appear in the other.
    const auto offered = scene_action_names();
    ASSERT_EQ(offered->count(), kinds->count());
    for (std::size_t i = 0; i < offered->count(); ++i)
        EXPECT_EQ(offered->item(i), kinds->item(i)) << i;

    const std::string base = std::string(kList) + "/";
    EXPECT_NE(std::dynamic_pointer_cast<SelectBuildingPropertyValueSelecter>(
                  selecters->find(base + "move_hero_to_building", "building_name")),
              nullptr);
    auto screens = std::dynamic_pointer_cast<vanto::properties::StringListPropertyValueSelecter>(
        selecters->find(base + "open_screen", "name"));
    ASSERT_NE(screens, nullptr);
    EXPECT_EQ(screens->count(), 4u);
    auto functions = std::dynamic_pointer_cast<vanto::properties::StringListPropertyValueSelecter>(
        selecters->find(base + "enable_home_function", "name"));
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(functions->item(2), "repair");
    for (const char* key : {"group_name", "item_name"})
        EXPECT_NE(selecters->find(base + "enable_goods", key), nullptr) << key;
    for (const char* key : {"group_name", "name"})
        EXPECT_NE(selecters->find(base + "enable_skill_course", key), nullptr) << key;
}

// ---- running ----------------------------------------------------------------

TEST_F(ActionLists, ADelayOfZeroAfterRoundingRunsAtOnceOthersWaitForTheirTime)
{
    // The three delays are stored as "0.00", "1.50" and "-1.00". Only the first is zero and runs
    // at once; the negative one is queued too and fires on the next update.
    action("set_mark_1", {{"name", "now"}, {"action_delay", "0.004"}});
    action("set_mark_2", {{"name", "later"}, {"action_delay", "1.5"}});
    action("set_mark_3", {{"name", "next"}, {"action_delay", "-1"}});
    EXPECT_TRUE(run_actions(load("set_mark_1; set_mark_2; set_mark_3"), *scene));
    EXPECT_EQ(fired_names(), (std::vector<std::string>{"set_mark:now"}));
    ASSERT_EQ(scene->delayed_actions().size(), 2u);

    scene->on_update(0.01f);
    EXPECT_EQ(fired_names(), (std::vector<std::string>{"set_mark:now", "set_mark:next"}));
    // The updates so far add up to 1.01, short of 1.5. The following 0.49 brings the total to 1.50
    // and releases the last action.
    scene->on_update(1.0f);
    EXPECT_EQ(fired.size(), 2u);
    scene->on_update(0.49f);
    EXPECT_EQ(fired_names(), (std::vector<std::string>{"set_mark:now", "set_mark:next", "set_mark:later"}));
    EXPECT_TRUE(scene->delayed_actions().empty());
}

TEST_F(ActionLists, FailingConditionsSkipOneRecordAndTheResultCountsOnlyThosePassed)
{
    // The delay of 3 shows that conditions are checked before queueing: a record that fails is
    // dropped at once and does not wait in delayed_actions.
    action("set_mark_1", {{"name", "a"}, {"action_delay", "3"}});
    conditions("set_mark_1", "have_mark");
    // The condition takes its mark name from its own node. The scene was never given the mark
    // "absent", so the condition fails.
    node(std::string(kList) + "/set_mark_1/conditions/have_mark", {{"name", "absent"}});
    action("set_mark_2", {{"name", "b"}});
    conditions("set_mark_2", "have_mark");
    node(std::string(kList) + "/set_mark_2/conditions/have_mark", {{"name", "absent"}});
    action("set_mark_3", {{"name", "c"}});

    EXPECT_FALSE(run_actions(load("set_mark_1; set_mark_2"), *scene));
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(scene->delayed_actions().empty());

    // One record that passes is enough for a true result, even after two that were skipped. With
    // no records at all, as in the last check, the result is false.
    EXPECT_TRUE(run_actions(load("set_mark_1; set_mark_2; set_mark_3"), *scene));
    EXPECT_EQ(fired_names(), (std::vector<std::string>{"set_mark:c"}));
    EXPECT_FALSE(run_actions(std::vector<NamedProperties>{}, *scene));
}

TEST_F(ActionLists, RecordsRunInListOrderSoAnEarlierMarkLetsALaterDialogThrough)
{
    // The hook sets the mark while the action is being posted, before the runner moves on to the
    // next record.
    on_fired = [this](const NamedProperties& r) {
        std::string name;
        if (r.name() == "set_mark" && r.get_string("name", name))
            scene->set_mark(name);
    };
    action("set_mark", {{"name", "met"}});
    action("show_dialog", {{"name", "hello"}});
    conditions("show_dialog", "have_mark");
    node(std::string(kList) + "/show_dialog/conditions/have_mark", {{"name", "met"}});

    // On its own the dialog is refused, since the mark is not set yet. In the second run it passes
    // only because its condition is checked when its turn comes, not for the whole list
    // beforehand.
    EXPECT_FALSE(run_actions(load("show_dialog"), *scene));
    EXPECT_TRUE(run_actions(load("set_mark; show_dialog"), *scene));
    EXPECT_EQ(fired_names(), (std::vector<std::string>{"set_mark:met", "show_dialog:hello"}));
}

TEST_F(ActionLists, AHandlerThatThrowsStopsTheRun)
{
    on_fired = [](const NamedProperties& r) {
        if (r.name() == "close_screen")
            throw std::runtime_error("handler failed");
    };
    // These records are built by hand without parameters. With no delay and no conditions, the
    // first one is posted at once.
    const std::vector<NamedProperties> records{NamedProperties("close_screen"), NamedProperties("open_screen")};
    EXPECT_THROW(run_actions(records, *scene), std::runtime_error);
    // The record was stored before the hook threw, so the count is one; a second entry would mean
    // the runner went on to open_screen after the exception.
    ASSERT_EQ(fired.size(), 1u);
}

TEST_F(ActionLists, TheSceneReadsItsListsFromItsOwnManager)
{
    // Here the list itself comes from the "actions" attribute of the list node, whereas the other
    // tests pass it as an argument.
    node("obj/on_click_actions", {{"actions", "set_mark_1; visit_building"}});
    action("set_mark_1", {{"name", "clicked"}});
    action("visit_building", {{"building_name", "bar"}, {"action_delay", "2"}});
    TownScene& town = *scene;

    const std::vector<NamedProperties> records = town.load_actions(kList);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].params(), with(action_scripts_common("set_mark_1"), {{"name", "clicked"}}));
    town.run_actions(records);
    EXPECT_EQ(fired_names(), (std::vector<std::string>{"set_mark:clicked"}));
    ASSERT_EQ(scene->delayed_actions().size(), 1u);
    // No update has run yet, so the queued entry still holds its full delay.
    EXPECT_EQ(scene->delayed_actions().front().delay, 2.0f);

    EXPECT_TRUE(town.load_actions("obj/on_over_actions").empty());
    EXPECT_EQ(map.find("level")->find("obj/on_over_actions"), nullptr);  // no empty node left behind
    // No manager was added for the scene "other", so it gets an empty list and does not fall back
    // to the one in "level".
    auto stranger = std::make_shared<Scene>("other");
    EXPECT_TRUE(static_cast<TownScene&>(*stranger).load_actions(kList).empty());
}
