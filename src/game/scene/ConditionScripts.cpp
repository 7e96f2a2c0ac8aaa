/*
 * Decides whether a record may run by joining its listed conditions with a logical and.
 * check_conditions splits the list, condition_kind reduces each name to its kind, and check_one
 * sends it to the matching check, which reads its parameters from the condition's own node. When
 * property_value_selecters() is set, the checks with selectable parameters also register pickers
 * for them. An absent catalogue makes its condition fail, whereas an absent hero merely counts as
 * skill 0.
 */
#include "game/scene/ConditionScripts.h"

#include "game/catalogues/Catalogues.h"
#include "game/base/DesignPickers.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/ScriptNode.h"
#include "framework/util/MTRand.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <memory>

namespace vanto::quobel_game::vor_lane {

namespace {

using vanto::properties::make_selecter_from_text;
using vanto::properties::property_value_selecters;

// Offers the two words any_rule tells apart; there, anything other than "any" means all.
void add_param_picker(const std::string& holder)
{
    add_script_picker(holder, "param", make_selecter_from_text("all; any", false, false, false));
}

bool any_rule(ScriptNode& node)
{
    return node.text("param", "all") == "any";
}

bool check_random(ScriptNode& node)
{
    float percent = node.get_float("percent", 0.25f);
    clamp_float(percent, 0.0f, 1.0f);
    // Adding 0.5 rounds to the nearest whole percent: 0.125 gives 12.5 + 0.5 = 13. The default
    // 0.25 gives 25, so draws 0 to 24 of 0 to 99 pass, and 1.0 gives 100, which every remainder is
    // below.
    const int threshold = static_cast<int>(percent * 100.0f + 0.5f);
    const int draw = Kivo::Rand() % 100;
    return draw < threshold;
}

bool check_have_mark(ScriptNode& node, const Scene& scene)
{
    const std::string name = node.text("name", "");
    const bool exist = node.get_bool("exist", true);
    // With "exist" false the test is reversed and holds while the mark is absent.
    return scene.has_mark(name) == exist;
}

bool check_enough_skill(ScriptNode& node, const Scene& scene)
{
    if (property_value_selecters())
        add_script_picker(node.path(), "skill_name", make_picker("skills", PickerArgs::flags(false, false)));
    const std::string skill = node.text("skill_name", "");
    const float value = node.get_float("value", 0.0f);
    const float current = scene.hero() ? scene.hero()->skills.value(skill) : 0.0f;
    // Reaching the value is enough: a skill of 30 passes a required 30 and fails 31.
    return !(value > current);
}

// Serves goods and furniture alike; the caller names the list parameter and the picker kinds. The
// pickers are registered before the catalogue is tested, so they are offered even when there is
// none.
bool check_owned(ScriptNode& node, const OwnedItemsCatalogue* catalogue, const std::string& list_name,
                 std::string_view groups_kind, std::string_view items_kind)
{
    if (property_value_selecters()) {
        add_script_picker(node.path(), "group_name", make_picker(groups_kind));
        add_script_picker(node.path(), list_name,
                          make_picker(items_kind, {node.path(), "group_name", node.manager_id(), false, true}));
        add_param_picker(node.path());
    }
    const std::string group = node.text("group_name", "");
    const std::vector<std::string> names = split_list(node.text(list_name, ""));
    const bool any = any_rule(node);
    if (!catalogue)
        return false;
    return catalogue->has_items(group, names, any);
}

bool check_courses(ScriptNode& node, const Scene& scene)
{
    if (property_value_selecters()) {
        add_script_picker(node.path(), "group_name", make_picker("skill_course_groups"));
        add_script_picker(node.path(), "skill_course_name",
                          make_picker("skill_course", {node.path(), "group_name", node.manager_id(), false, true}));
        add_param_picker(node.path());
    }
    const std::string group = node.text("group_name", "");
    const std::vector<std::string> names = split_list(node.text("skill_course_name", ""));
    const bool any = any_rule(node);
    const SkillCoursesSceneObject* courses = scene.skill_courses().get();
    return courses != nullptr && courses->learned(group, names, any);
}

// Jobs have no groups, so only the names and the all-or-any rule go to experts.
bool check_jobs(ScriptNode& node, const Scene& scene)
{
    if (property_value_selecters()) {
        add_script_picker(node.path(), "job_name", make_picker("jobs"));
        add_param_picker(node.path());
    }
    const std::vector<std::string> names = split_list(node.text("job_name", ""));
    const bool any = any_rule(node);
    const JobsSceneObject* jobs = scene.jobs().get();
    return jobs != nullptr && jobs->experts(names, any);
}

// The kind must match exactly, after its number has been stripped. A new kind needs a branch here,
// since whatever falls through counts as fulfilled.
bool check_one(const std::string& kind, ScriptNode& node, const Scene& scene)
{
    if (kind == "random")
        return check_random(node);
    if (kind == "have_mark")
        return check_have_mark(node, scene);
    if (kind == "enough_skill")
        return check_enough_skill(node, scene);
    if (kind == "item_exist")
        return check_owned(node, scene.goods().get(), "item_name", "goods_groups", "goods");
    if (kind == "furniture_exist")
        return check_owned(node, scene.furnitures().get(), "furniture_name", "furniture_groups", "furniture");
    if (kind == "skill_course_learned")
        return check_courses(node, scene);
    if (kind == "job_expert")
        return check_jobs(node, scene);
    return true;
}

// A plain range test, independent of the locale and well defined for negative char values, unlike
// std::isdigit.
bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::string condition_kind(const std::string& name)
{
    std::size_t end = name.size();
    while (end > 0 && is_digit(name[end - 1]))
        --end;
    if (end == 0)
        return name;
    // The underscore goes only if digits were cut after it: "random_" keeps its own, and
    // "random__2" loses just one and becomes "random_".
    if (end < name.size() && name[end - 1] == '_')
        --end;
    return name.substr(0, end);
}

bool check_conditions(const NamedProperties& record, Scene& scene)
{
    std::string text;
    std::string base;
    std::string manager_id;
    if (!record.get_string("conditions", text) || !record.get_string("conditions_prop_base", base) ||
        !record.get_string("property_manager_id", manager_id))
        return true;

    // Placed after the lookups because the picker is attached to the path just read into base.
    if (property_value_selecters())
        add_script_picker(base, "conditions", make_picker("condition_kinds"));

    for (const std::string& name : split_list(text)) {
        // The node uses the full name and only the kind is shortened, so "random_1" and "random_2"
        // in one list each have their own percent.
        ScriptNode node(base + "/" + name, manager_id);
        if (!check_one(condition_kind(name), node, scene))
            return false;
    }
    return true;
}

} // namespace vanto::quobel_game::vor_lane
