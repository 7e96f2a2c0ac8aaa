#include "game/catalogues/Catalogues.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

bool names_count(const std::vector<std::string>& names, bool any, const std::function<bool(const std::string&)>& counts)
{
    if (names.empty())
        return false;
    for (const std::string& name : names) {
        const bool hit = counts(name);
        if (any && hit)
            return true;
        if (!any && !hit)
            return false;
    }
    return !any;
}

const JobRecord* JobsSceneObject::find_job(const std::string& name) const
{
    auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const JobRecord& job) { return job.name == name; });
    return it == jobs_.end() ? nullptr : &*it;
}

int JobsSceneObject::times_worked(const std::string& name) const
{
    auto it = worked_.find(name);
    return it == worked_.end() ? 0 : it->second;
}

bool JobsSceneObject::is_expert(const std::string& name) const
{
    const JobRecord* job = find_job(name);
    return job != nullptr && times_worked(name) >= job->times_to_expert;
}

bool JobsSceneObject::experts(const std::vector<std::string>& names, bool any) const
{
    return names_count(names, any, [this](const std::string& name) { return is_expert(name); });
}

const SkillCourseRecord* SkillCoursesSceneObject::find_course(const std::string& group, const std::string& name) const
{
    auto it = std::find_if(courses_.begin(), courses_.end(),
                           [&](const SkillCourseRecord& c) { return c.group == group && c.name == name; });
    return it == courses_.end() ? nullptr : &*it;
}

bool SkillCoursesSceneObject::learn_progress(const std::string& group, const std::string& name, float& progress) const
{
    auto it = progress_.find({group, name});
    if (it == progress_.end())
        return false;
    progress = it->second;
    return true;
}

bool SkillCoursesSceneObject::is_learned(const std::string& group, const std::string& name) const
{
    const SkillCourseRecord* course = find_course(group, name);
    float progress = 0.0f;
    return course != nullptr && learn_progress(group, name, progress) && progress >= course->learn_units;
}

bool SkillCoursesSceneObject::learned(const std::string& group, const std::vector<std::string>& names, bool any) const
{
    return names_count(names, any, [&](const std::string& name) { return is_learned(group, name); });
}

bool OwnedItemsCatalogue::has_item(const std::string& group, const std::string& name) const
{
    auto it = owned_.find(group);
    return it != owned_.end() && std::find(it->second.begin(), it->second.end(), name) != it->second.end();
}

bool OwnedItemsCatalogue::has_items(const std::string& group, const std::vector<std::string>& names, bool any) const
{
    return names_count(names, any, [&](const std::string& name) { return has_item(group, name); });
}

int OpponentsSceneObject::score(const std::string& key) const
{
    auto it = scores_.find(key);
    return it == scores_.end() ? 0 : it->second;
}

int OpponentsSceneObject::opponent_place(const std::string& name, const std::string& key) const
{
    (void)key;
    (void)name;
    return 0;
}

} // namespace vanto::quobel_game::vor_lane
