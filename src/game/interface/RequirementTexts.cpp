/*
 * Turns the conditions listed on a property node into display lines, each with its text and
 * whether it is met. The builder reads the "conditions" list, takes each condition's kind from its
 * name, and hands the child node to the skill, job or list routine. Those ask a RequirementFacts
 * object for the state of the game, so the same code works on a scene or on other facts. The two
 * require_ functions walk the same lists but only tell whether a condition mentions an item or
 * job, not whether it is met.
 */
#include "game/interface/RequirementTexts.h"

#include "game/catalogues/Catalogues.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/ConditionScripts.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game_framework/NamedProperties.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "vanto/ScopeProfiler.h"

#include <locale>
#include <optional>
#include <sstream>

namespace vanto::quobel_game::vor_lane {

namespace {

// A node of a manager; without the manager every read gives its default.
class Node {
public:
    Node(const std::string& path, const std::string& manager_id)
    {
        if (vanto::quobel::PropertyManagers::find_by_id(manager_id))
            holder_.emplace(path, manager_id);
    }
    std::string text(const std::string& name, const std::string& default_text)
    {
        return holder_ ? holder_->text(name, default_text) : default_text;
    }
    float get_float(const std::string& name, float default_value)
    {
        return holder_ ? holder_->get_float(name, default_value) : default_value;
    }

private:
    std::optional<vanto::quobel::QuobelPropertyHolder> holder_;
};

// Without a skin the key itself is shown, so a line still has some text.
std::u16string text_of(const std::string& key)
{
    vanto::quobel::Skin* skin = vanto::quobel::Skin::instance();
    return skin ? skin->text(key) : widen(key);
}

std::u16string format(const std::string& key, const TextParams& params)
{
    vanto::quobel::Skin* skin = vanto::quobel::Skin::instance();
    return skin ? skin->format_text(key, params) : widen(key);
}

std::vector<std::string> conditions_of(const std::string& path, const std::string& manager_id)
{
    return split_list(Node(path, manager_id).text("conditions", ""));
}

// One row per condition that checks a list of names. `kind` is both the name matched by the
// builder and the tail of the text key; `list_key` is the attribute holding the names, and
// `names_key` is the prefix to which each name is added for its display text.
struct ListKind {
    const char* kind;
    RequirementText::Kind code;
    const char* list_key;
    const char* placeholder;
    const char* names_key;
};

const ListKind list_kinds[] = {
    {"item_exist", RequirementText::item_exist, "item_name", "%item_name%", "root/goods_names/@"},
    {"furniture_exist", RequirementText::furniture_exist, "furniture_name", "%furniture_name%",
     "root/furniture_names/@"},
    {"skill_course_learned", RequirementText::skill_course_learned, "skill_course_name", "%skill_course_name%",
     "root/skill_courses_names/@"},
};

// The default branch answers for skill courses, so a new row in list_kinds with another code needs
// its own case here, or it would be checked as a course.
bool counts(const ListKind& kind, const RequirementFacts& facts, const std::string& group, const std::string& item)
{
    switch (kind.code) {
    case RequirementText::item_exist:
        return facts.owns_goods(group, item);
    case RequirementText::furniture_exist:
        return facts.owns_furniture(group, item);
    default:
        return facts.course_learned(group, item);
    }
}

std::u16string wide_literal(const char* text)
{
    return widen(text);
}

RequirementText skill_line(Node& node, const RequirementFacts& facts)
{
    const std::string kind = "enough_skill";
    RequirementText line;
    line.kind = RequirementText::enough_skill;
    line.name = node.text("skill_name", "");
    line.number = node.get_float("value", 0.0f);
    const float current = facts.skill_value(line.name);
    TextParams params;
    set_text_param_wstring(params, u"%skill_name%", text_of("root/skill_names/@" + line.name));
    set_text_param_float(u"%value%", params, line.number);
    set_text_param_float(u"%cur_value%", params, current);
    // Reaching the value exactly is enough: 5 needed and 5 held gives met. The result also picks
    // the text, "@enough_skill" or "@not_enough_skill".
    line.met = !(line.number > current);
    line.text = format(line.met ? "root/requirements/@" + kind : "root/requirements/@not_" + kind, params);
    return line;
}

RequirementText list_line(const ListKind& kind, Node& node, const RequirementFacts& facts)
{
    RequirementText line;
    line.kind = kind.code;
    line.group = node.text("group_name", "");
    line.name = node.text(kind.list_key, "");
    // Only the exact word "any" relaxes the check; a missing or different "param" means all.
    const bool any = node.text("param", "all") == "any";
    const std::vector<std::string> items = split_list(line.name);

    std::u16string names;
    // Several names are looked up one by one and joined with commas. A single name, or none, goes
    // through the raw attribute text, so an empty list looks up the bare prefix.
    if (items.size() >= 2) {
        for (const std::string& item : items) {
            if (!names.empty())
                names += u", ";
            names += text_of(kind.names_key + item);
        }
    } else {
        names = text_of(kind.names_key + line.name);
    }
    TextParams params;
    set_text_param_wstring(params, wide_literal(kind.placeholder), names);

    // Binds the kind, group and facts so that the check needs only an item name. It captures by
    // reference and must not outlive this call.
    const auto item_counts = [&](const std::string& item) { return counts(kind, facts, line.group, item); };
    line.met = names_count(items, any, item_counts);
    // Here the number records the mode, 1 for any and 0 for all, not a threshold as in skill_line.
    line.number = any ? 1.0f : 0.0f;
    // For example "root/requirements/@item_exist_any". Unlike the skill line, the text is the same
    // whether met or not, so a caller has to look at `met`.
    line.text = format(std::string("root/requirements/@") + kind.kind + (any ? "_any" : ""), params);
    return line;
}

// Takes "job_name" as one job, not a list, and its text does not depend on `met`.
RequirementText job_line(Node& node, const RequirementFacts& facts)
{
    RequirementText line;
    line.kind = RequirementText::job_expert;
    line.name = node.text("job_name", "");
    TextParams params;
    set_text_param_wstring(params, u"%job_name%", text_of("root/job_names/@" + line.name));
    line.met = facts.job_expert(line.name);
    line.text = format("root/requirements/@job_expert", params);
    return line;
}

} // namespace

// Without a hero every skill counts as 0, which fails a positive requirement but still meets one
// of 0.
float SceneRequirementFacts::skill_value(const std::string& skill) const
{
    return scene_.hero() ? scene_.hero()->skills.value(skill) : 0.0f;
}

// A scene without the catalogue counts as owning nothing; the furniture, course and job checks
// below do the same.
bool SceneRequirementFacts::owns_goods(const std::string& group, const std::string& item) const
{
    return scene_.goods() && scene_.goods()->has_item(group, item);
}

bool SceneRequirementFacts::owns_furniture(const std::string& group, const std::string& item) const
{
    return scene_.furnitures() && scene_.furnitures()->has_item(group, item);
}

bool SceneRequirementFacts::course_learned(const std::string& group, const std::string& course) const
{
    return scene_.skill_courses() && scene_.skill_courses()->is_learned(group, course);
}

bool SceneRequirementFacts::job_expert(const std::string& job) const
{
    return scene_.jobs() && scene_.jobs()->is_expert(job);
}

// The scene's name serves as the manager id under which the conditions are looked up.
void build_requirement_texts(std::vector<RequirementText>& out, const std::string& path, Scene& scene)
{
    build_requirement_texts(out, path, scene.name(), SceneRequirementFacts(scene));
}

void build_requirement_texts(std::vector<RequirementText>& out, const std::string& path,
                             const std::string& manager_id, const RequirementFacts& facts)
{
    // Earlier contents are dropped, even when the node has no conditions. The lines follow the
    // order of the list, and a condition of an unknown kind adds none, so positions in `out` need
    // not match positions in the list.
    out.clear();
    for (const std::string& name : conditions_of(path, manager_id)) {
        const std::string kind = condition_kind(name);
        Node node(path + "/" + name, manager_id);
        if (kind == "enough_skill") {
            out.push_back(skill_line(node, facts));
            continue;
        }
        if (kind == "job_expert") {
            out.push_back(job_line(node, facts));
            continue;
        }
        // The kinds in the table differ, so at most one row matches.
        for (const ListKind& list : list_kinds)
            if (kind == list.kind)
                out.push_back(list_line(list, node, facts));
    }
}

// True when an item_exist condition of exactly this group lists the item. "param" is ignored: a
// condition on a lamp or a chair matches for either, and owning the item plays no part.
bool require_item_exist(const std::string& path, const std::string& item, Scene& scene, const std::string& group)
{
    vanto::ScopeProfiler scope("require_item_exist");
    for (const std::string& name : conditions_of(path, scene.name())) {
        if (condition_kind(name) != "item_exist")
            continue;
        Node node(path + "/" + name, scene.name());
        if (node.text("group_name", "") != group)
            continue;
        std::set<std::string> items;
        set_from_list(items, node.text("item_name", ""));
        if (items.count(item) != 0)
            return true;
    }
    return false;
}

bool require_job_expert(Scene& scene, const std::string& path, const std::string& job)
{
    vanto::ScopeProfiler scope("require_job_expert");
    for (const std::string& name : conditions_of(path, scene.name())) {
        if (condition_kind(name) != "job_expert")
            continue;
        // The whole attribute is compared, and a condition without "job_name" reads as empty, so
        // it matches only an empty `job`.
        if (Node(path + "/" + name, scene.name()).text("job_name", "") == job)
            return true;
    }
    return false;
}

} // namespace vanto::quobel_game::vor_lane
