/*
 * Binds the courses and the skills they raise from the property tree, and keeps two saved tables
 * beside them: progress per course and the courses opened by switches. The tables are keyed by
 * group and course name, not tied to the records, so progress can outlast a course's definition.
 * Whether a course is learned is therefore worked out on demand from both the saved progress and
 * the current record.
 */
#include "game/catalogues/SkillCoursesSceneObject.h"

#include "game/base/DesignPickers.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

namespace vanto::quobel_game::vor_lane {

using vanto::properties::make_property_value_updater;
using vanto::properties::make_value_updater;

void SkillCoursesSceneObject::write(vanto::io::OStream& stream) const
{
    stream << version;
    SceneObject::write(stream);
    write_group_progress(stream, course_progress);
    write_group_name_sets(stream, enabled_courses_);
}

void SkillCoursesSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t read_version = 0;
    if (!read_version_and_object(stream, read_version))
        return;
    read_group_progress(stream, course_progress);
    // Version 0 has no set of opened courses, so the current set is kept. The signed comparison
    // treats a version with its top bit set as negative and skips the set as well.
    if (static_cast<std::int32_t>(read_version) > 0 && stream.good())
        read_group_name_sets(stream, enabled_courses_);
}

void SkillCoursesSceneObject::activate()
{
    GroupedCatalogue::activate();
    listen_to_switches({"enable_skill_course"});
}

void SkillCoursesSceneObject::bind_record(const std::shared_ptr<SkillCourseDataProp>& r)
{
    quobel::QuobelPropertyHolder& h = *r->holder;
    r->price = h.get_float("price", r->price, make_value_updater(r->price));
    r->time = h.get_float("time", r->time, make_value_updater(r->time));
    r->learn_units = h.get_float("learn_units", r->learn_units, make_value_updater(r->learn_units));
    r->used_skill = h.text("used_skill", r->used_skill, make_value_updater(r->used_skill));
    r->enabled = h.get_bool("enabled", r->enabled, make_value_updater(r->enabled));
    if (design_selecters_on())
        register_selecter(h.name(), "used_skill", make_picker("skills", PickerArgs::flags(false, false)));

    const std::string node = h.name() + "/improved_skills";
    r->improved_skills_holder = make_holder(node);
    if (!r->improved_skills_holder)
        return;
    if (design_selecters_on())
        register_selecter(node, "skills", make_picker("skills", PickerArgs::flags(true, false)));
    // The record owns the holder that is given this callback, so a shared pointer captured here
    // could keep the record alive through its own holder. The result of text() is not used; the
    // skills are filled in by the callback.
    const std::weak_ptr<SkillCourseDataProp> weak = r;
    r->improved_skills_holder->text("skills", "",
                                    make_property_value_updater<const std::string&>([this, weak](const std::string& list) {
                                        on_improved_skills_changed(list, weak);
                                    }));
}

void SkillCoursesSceneObject::on_improved_skills_changed(const std::string& list,
                                                         const std::weak_ptr<SkillCourseDataProp>& weak)
{
    const std::shared_ptr<SkillCourseDataProp> record = weak.lock();
    if (!record || !record->improved_skills_holder)
        return;
    const std::string node = record->improved_skills_holder->name();
    // The old holders' updaters are bound to values inside improved_skills, so the holders are
    // dropped before the entries they write to.
    record->skill_holders.clear();
    record->improved_skills.clear();
    for (const std::string& skill : split_list(list)) {
        std::shared_ptr<quobel::QuobelPropertyHolder> holder = make_holder(node + "/" + skill);
        if (!holder)
            continue;
        // The updaters below rely on this entry staying in place, which std::map guarantees while
        // further skills are added. A skill whose holder could not be made gets no entry at all.
        SkillCourseDataProp::SkillChange& change = record->improved_skills[skill];
        change.value = holder->get_float("value", 10.0f, make_value_updater(change.value));
        change.max_value = holder->get_float("max_value", 0.0f, make_value_updater(change.max_value));
        record->skill_holders.push_back(std::move(holder));
    }
}

void SkillCoursesSceneObject::on_custom_action(const NamedProperties& record)
{
    std::string group, name;
    bool enable = false;
    // Nothing changes unless the parameters are accepted; an accepted record with enable false
    // takes the course out of the set again.
    if (switch_parameters(record, {{"group_name", &group}, {"name", &name}}, {{"enable", &enable}}))
        set_enabled(group, name, enable);
}

bool SkillCoursesSceneObject::learn_progress(const std::string& group, const std::string& name, float& progress) const
{
    const auto g = course_progress.find(group);
    if (g == course_progress.end())
        return false;
    const auto c = g->second.find(name);
    if (c == g->second.end())
        return false;
    progress = c->second;
    return true;
}

bool SkillCoursesSceneObject::is_learned(const std::string& group, const std::string& name) const
{
    float progress = 0.0f;
    // A course not begun is not learned, even if it needs 0 units. Once begun, a course of 100
    // units is unlearned at 99.5 and learned at exactly 100.
    if (!learn_progress(group, name, progress))
        return false;
    const SkillCourseDataProp* course = find_course(group, name);
    return course != nullptr && course->learn_units <= progress;
}

bool SkillCoursesSceneObject::is_available(const std::string& group, const std::string& name) const
{
    // With no holder there is no path to look conditions up under, and the course counts as
    // available.
    if (!holder())
        return true;
    return conditions_hold(holder()->name() + "/" + group + "/" + name + "/requirements");
}

void SkillCoursesSceneObject::set_enabled(const std::string& group, const std::string& name, bool enabled)
{
    set_in_group_set(enabled_courses_, group, name, enabled);
}

bool SkillCoursesSceneObject::is_enabled(const std::string& group, const std::string& name) const
{
    // Looks only at the courses opened by switches; the record's own enabled flag is separate, so
    // a course offered from the start can give false here.
    return group_set_holds(enabled_courses_, group, name);
}

bool SkillCoursesSceneObject::is_learned_in(const std::vector<std::string>& names, const std::string& group,
                                            std::uint32_t needed) const
{
    // Each name is tested within the one given group, and a name that is unknown or not begun
    // simply does not pass.
    return count_passing(names, needed, [&](const std::string& name) { return is_learned(group, name); });
}

} // namespace vanto::quobel_game::vor_lane
