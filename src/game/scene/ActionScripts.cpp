/*
 * Turns a list of action names from the properties into records, and later runs those records
 * against a scene. Loading reads the parameters, delay and condition paths of an action into one
 * NamedProperties, so running needs only the record and the scene. Running checks the conditions
 * of a record first, then dispatches it at once or queues it with its delay. In design mode,
 * loading also registers pickers for the editable keys. The public functions are thin overloads
 * for vectors and lists over two shared templates.
 */
#include "game/scene/ActionScripts.h"

#include "game/base/DesignPickers.h"
#include "game/scene/ConditionScripts.h"
#include "game/scene/Scene.h"
#include "game/scene/ScriptNode.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <memory>

namespace vanto::quobel_game::vor_lane {

namespace {

using vanto::properties::make_selecter_from_text;
using vanto::properties::property_value_selecters;

// There is no separate flag: the mode is on exactly when the registry of value selecters exists.
bool design_mode()
{
    return property_value_selecters() != nullptr;
}

void read_text(ScriptNode& node, NamedProperties& record, const std::string& name)
{
    // A missing text is stored as an empty string, so the key is present in the record either way.
    record.set_string(name, node.text(name, ""));
}

void read_bool(ScriptNode& node, NamedProperties& record, const std::string& name, bool default_value)
{
    record.set_bool(name, node.get_bool(name, default_value));
}

void read_building_name(ScriptNode& node, NamedProperties& record)
{
    // The picker belongs to the node's path, so it must be registered for each action node and not
    // once per kind.
    if (design_mode())
        add_script_picker(node.path(), "building_name", make_picker("building"));
    read_text(node, record, "building_name");
}

// Stores every parameter of the kind, each with its default when the node
// lacks it.  Kinds not listed carry only the common keys.
void read_parameters(const std::string& kind, ScriptNode& node, NamedProperties& record)
{
    // The comparison uses the kind, not the listed name, so "visit_building_2" takes the
    // visit_building branch if condition_kind() reduces it as it does set_mark_2. A new kind with
    // parameters needs a branch here and its name in scene_action_names().
    if (kind == "move_hero_to_building") {
        read_building_name(node, record);
        read_bool(node, record, "instantly", false);
        read_bool(node, record, "call_on_arrive", true);
    } else if (kind == "visit_building") {
        read_building_name(node, record);
    } else if (kind == "open_screen") {
        if (design_mode())
            add_script_picker(node.path(), "name", make_picker("screen_names"));
        read_text(node, record, "name");
    } else if (kind == "close_screen") {
        if (design_mode())
            add_script_picker(node.path(), "name", make_picker("screen_names"));
    } else if (kind == "enable_building") {
        read_building_name(node, record);
        read_bool(node, record, "enable", true);
    } else if (kind == "enable_home_function") {
        if (design_mode())
            add_script_picker(node.path(), "name", make_selecter_from_text("upgrade; kitchen; repair", false, false, false));
        read_text(node, record, "name");
    } else if (kind == "enable_discounts") {
        read_bool(node, record, "enable", true);
    } else if (kind == "enable_goods") {
        if (design_mode()) {
            add_script_picker(node.path(), "group_name", make_picker("goods_groups"));
            // The item picker is given the node's path and the key "group_name", which ties its
            // choices to the group picked for the same node.
            add_script_picker(node.path(), "item_name",
                              make_picker("goods", {node.path(), "group_name", node.manager_id(), false, false}));
        }
        read_text(node, record, "group_name");
        read_text(node, record, "item_name");
        read_bool(node, record, "enable", true);
    } else if (kind == "enable_skill_course") {
        if (design_mode()) {
            add_script_picker(node.path(), "group_name", make_picker("skill_course_groups"));
            add_script_picker(node.path(), "name",
                              make_picker("skill_course",
                                          {node.path(), "group_name", node.manager_id(), false, false}));
        }
        read_text(node, record, "group_name");
        read_text(node, record, "name");
        read_bool(node, record, "enable", true);
    } else if (kind == "activate_task_set" || kind == "set_mark" || kind == "reset_mark" || kind == "show_dialog" ||
               kind == "show_opponent_dialog") {
        // These five kinds need nothing beyond a name, so they share one branch.
        read_text(node, record, "name");
    } else if (kind == "show_global_spells_button" || kind == "show_mana_panel") {
        read_bool(node, record, "show", true);
    }
}

} // namespace

// The selecter offers the same kinds that read_parameters() handles; the two lists must be kept in
// step by hand.
std::shared_ptr<properties::StringsContainerPropertyValueSelecter> scene_action_names()
{
    return make_selecter_from_text("move_hero_to_building; visit_building; open_screen; close_screen; "
                                   "enable_building; activate_task_set; enable_home_function; "
                                   "enable_discounts; enable_goods; enable_skill_course; set_mark; "
                                   "reset_mark; show_dialog; show_opponent_dialog; "
                                   "show_global_spells_button; show_mana_panel",
                                   true, true, true);
}

namespace {

template <class Container>
void load_into(const std::string& prop_base, const std::string& list, const std::string& manager_id, Container& out)
{
    if (design_mode())
        add_script_picker(prop_base, "actions", scene_action_names());
    // Replaces earlier contents, so loading again does not double the actions.
    out.clear();
    for (const std::string& name : split_list(list)) {
        // The node uses the full listed name while the record gets the kind. "set_mark" and
        // "set_mark_2" thus read separate parameters, from prop_base/set_mark and
        // prop_base/set_mark_2, yet both become set_mark records.
        ScriptNode node(prop_base + "/" + name, manager_id);
        // Kinds follow the naming rule of conditions: set_mark_2 is a set_mark.
        const std::string kind = condition_kind(name);
        NamedProperties record(kind);
        read_parameters(kind, node, record);
        // Without the key the delay is 0, which run_all() takes as "dispatch now".
        record.set_float("action_delay", node.get_float("action_delay", 0.0f));

        // Conditions sit one level below the action: for set_mark_2 the list is the key
        // "conditions" under prop_base/set_mark_2/conditions.
        ScriptNode conditions(node.path() + "/conditions", manager_id);
        record.set_string("conditions", conditions.text("conditions", ""));
        // The paths and the manager id travel inside the record, because check_conditions()
        // receives only the record and the scene.
        record.set_string("conditions_prop_base", conditions.path());
        record.set_string("prop_base", node.path());
        record.set_string("property_manager_id", manager_id);
        out.push_back(std::move(record));
    }
}

template <class Container>
bool run_all(const Container& actions, Scene& scene)
{
    bool passed = false;
    for (const NamedProperties& record : actions) {
        // A failed condition skips this action alone; the later ones still get their turn, in list
        // order.
        if (!check_conditions(record, scene))
            continue;
        // Preset to 0 so that a record lacking the key is dispatched directly.
        float delay = 0.0f;
        record.get_float("action_delay", delay);
        if (delay != 0.0f)
            scene.queue_delayed_action(record, delay);
        else
            scene.dispatcher().dispatch(logic::CustomAction(record));
        // A queued action counts as passed too; the result is false only if the list is empty or
        // every action was held back by its conditions.
        passed = true;
    }
    return passed;
}

} // namespace

void load_actions(const std::string& prop_base, const std::string& list, const std::string& manager_id,
                  std::vector<NamedProperties>& out)
{
    load_into(prop_base, list, manager_id, out);
}

void load_actions(const std::string& prop_base, const std::string& list, const std::string& manager_id,
                  std::list<NamedProperties>& out)
{
    load_into(prop_base, list, manager_id, out);
}

bool run_actions(const std::vector<NamedProperties>& actions, Scene& scene)
{
    return run_all(actions, scene);
}

bool run_actions(const std::list<NamedProperties>& actions, Scene& scene)
{
    return run_all(actions, scene);
}

} // namespace vanto::quobel_game::vor_lane
