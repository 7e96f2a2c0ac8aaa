/*
 * Completes the goals of learning a skill course or a spell, and words them for the player.
 * Activation reads the group and name keys, subscribes to the matching learned event, and then
 * asks the town's catalogue, so that something learned earlier counts too. From then on the event
 * handler sets complete, and a goal once done ignores further events. Empty keys widen a goal: an
 * empty name takes anything of the group, and an empty group takes any group.
 */
#include "game/tasks/LearningTasks.h"

#include "game/base/GameEvents.h"
#include "game/catalogues/SkillCoursesSceneObject.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/base/DesignPickers.h"
#include "game/tasks/EventTaskHelpers.h"
#include "game_framework/NamedProperties.h"

#include <algorithm>
#include <vector>

namespace vanto::quobel_game::vor_lane {

using namespace task_helpers;

namespace {

// The localized course names, in list order, separated by ", ".
std::u16string join_course_names(const std::vector<std::string>& names)
{
    std::u16string joined;
    for (const std::string& name : names) {
        if (!joined.empty())
            joined += u", ";
        joined += skin_text("root/skill_courses_names/@" + name);
    }
    return joined;
}

} // namespace

void LearnSkillCourseTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    bind_text(property_holder, "course_group", course_group);
    bind_text(property_holder, "course_name", course_name);
    register_group_selecters(property_holder.get(), "course_group", "course_name", "skill_course_groups",
                             "skill_course", true, false);
    action_registrator =
        listen(*this, skill_course_learned_id, [this](const logic::BaseAction& a) { on_action(a); });
    const Scene* town = town_of(*this);
    // The catalogue is asked only when both keys are set; a goal with either one empty waits for
    // the next learned event.
    if (complete || course_name.empty() || course_group.empty() || town == nullptr || !town->skill_courses())
        return;
    for (const std::string& name : split_list(course_name))
        if (town->skill_courses()->is_learned(course_group, name)) {
            complete = true;
            return;
        }
}

void LearnSkillCourseTaskSceneObject::deactivate()
{
    deactivate_with_registrator();
}

void LearnSkillCourseTaskSceneObject::on_action(const logic::BaseAction& action)
{
    // The id test must come before the cast below, which is unchecked and holds only for the
    // subscribed event. A finished goal leaves here too, so the last assignment can't turn it back
    // to false.
    if (action.id != skill_course_learned_id || complete)
        return;
    const auto& learned = static_cast<const ItemEventAction&>(action);
    if (!course_group.empty() && course_group != learned.group)
        return;
    const std::vector<std::string> names = split_list(course_name);
    // With course_name "a;b", learning b completes the goal and learning c leaves it open.
    complete = names.empty() || std::find(names.begin(), names.end(), learned.name) != names.end();
}

std::u16string LearnSkillCourseTaskSceneObject::description() const
{
    quobel::Skin::Replacements replacements{{u"%group_name%", skin_text("root/skill_group_names/@" + course_group)}};
    if (course_name.empty())
        return skin_format("root/tasks/@learn_skill_course_any", replacements);
    const std::vector<std::string> names = split_list(course_name);
    // A single name has its own wording; "a;b" shows both localized names joined by a comma.
    if (names.size() <= 1) {
        replacements[u"%course_name%"] = skin_text("root/skill_courses_names/@" + course_name);
        return skin_format("root/tasks/@learn_skill_course", replacements);
    }
    replacements[u"%course_name%"] = join_course_names(names);
    return skin_format("root/tasks/@learn_skill_course_one_of", replacements);
}

void LearnSpellTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    bind_text(property_holder, "spell_group", spell_group);
    bind_text(property_holder, "spell_name", spell_name);
    register_group_selecters(property_holder.get(), "spell_group", "spell_name", "spell_groups", "spell");
    action_registrator = listen(*this, spell_learned_id, [this](const logic::BaseAction& a) { on_action(a); });
    const Scene* town = town_of(*this);
    // Unlike course_name, spell_name is compared whole and not split, so it stands for one spell.
    if (!complete && !spell_name.empty() && !spell_group.empty() && town && town->spells())
        complete = town->spells()->is_learned(spell_group, spell_name);
}

void LearnSpellTaskSceneObject::deactivate()
{
    deactivate_with_registrator();
}

void LearnSpellTaskSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.id != spell_learned_id || complete)
        return;
    const auto& learned = static_cast<const ItemEventAction&>(action);
    // Each key is tested by itself: with group g and no name, a spell of g completes the goal and
    // one of h does not.
    complete = (spell_name.empty() || spell_name == learned.name) && (spell_group.empty() || spell_group == learned.group);
}

std::u16string LearnSpellTaskSceneObject::description() const
{
    const quobel::Skin::Replacements replacements{
        {u"%spell_name%", skin_text("root/spell_names/@" + spell_name)},
        {u"%group_name%", skin_text("root/spell_group_names/@" + spell_group)},
    };
    return skin_format(spell_name.empty() ? "root/tasks/@learn_spell_any" : "root/tasks/@learn_spell", replacements);
}

} // namespace vanto::quobel_game::vor_lane
