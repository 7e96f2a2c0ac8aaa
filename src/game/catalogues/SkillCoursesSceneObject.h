#pragma once

// The courses the town's buildings teach, grouped by the building's name:
// price, lesson time, the learning a course needs, the skill that speeds it
// up and the skills it raises once complete.  The hero's progress in every
// course begun and the courses level scripts opened are saved with the game.

#include "game/catalogues/Catalogues.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vanto::quobel_game::vor_lane {

struct SkillCourseDataProp {
    struct SkillChange {
        float value = 0.0f;
        float max_value = 0.0f;
    };
    std::string name;
    float price = 100.0f;
    float time = 5.0f;
    float learn_units = 100.0f;
    std::string used_skill = "intellect";
    // Offered from the start; otherwise only once a script opened it.
    bool enabled = true;
    std::map<std::string, SkillChange> improved_skills;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder;
    std::shared_ptr<quobel::QuobelPropertyHolder> improved_skills_holder;
    // Keep the improved skills' values following the property tree.
    std::vector<std::shared_ptr<quobel::QuobelPropertyHolder>> skill_holders;
};

class SkillCoursesSceneObject : public GroupedCatalogue<SkillCourseDataProp> {
public:
    // 1: the courses scripts opened.
    static constexpr std::uint32_t version = 1;
    using SkillCourseDataProp = vor_lane::SkillCourseDataProp;

    SkillCoursesSceneObject()
        : GroupedCatalogue(kept_catalogue_keys<SkillCoursesSceneObject>("skill_courses", "groups", "skill_courses")) {}
    SkillCoursesSceneObject(const SkillCoursesSceneObject& other)
        : GroupedCatalogue(other), course_progress(other.course_progress), enabled_courses_(other.enabled_courses_)
    {
    }

    void write(vanto::io::OStream& stream) const override;
    // Versions 0 and 1; the first failure stops the reader.
    void read(vanto::io::IStream& stream) override;
    void activate() override;

    std::uint32_t course_count(const std::string& group) const { return item_count(group); }
    const SkillCourseDataProp* course_at(const std::string& group, std::uint32_t index) const
    {
        return item_at(group, index);
    }
    const SkillCourseDataProp* find_course(const std::string& group, const std::string& name) const
    {
        return find_item(group, name);
    }
    // False, and `progress` untouched, when the hero has not begun the
    // course.
    bool learn_progress(const std::string& group, const std::string& name, float& progress) const;
    // Begun, still defined by the level, and its learning complete.
    bool is_learned(const std::string& group, const std::string& name) const;
    // The course's conditions hold.
    bool is_available(const std::string& group, const std::string& name) const;
    void set_enabled(const std::string& group, const std::string& name, bool enabled);
    // A script opened the course.
    bool is_enabled(const std::string& group, const std::string& name) const;
    const std::map<std::string, std::set<std::string>>& enabled_courses() const { return enabled_courses_; }
    // `needed` of the listed courses are learned; 0 means all of them.
    bool is_learned_in(const std::vector<std::string>& names, const std::string& group, std::uint32_t needed) const;
    bool learned(const std::string& group, const std::vector<std::string>& names, bool any) const
    {
        return is_learned_in(names, group, any ? 1 : 0);
    }

    // Progress per group and course; the course screen writes its lessons
    // here.
    GroupProgress course_progress;

protected:
    // The handler of a group's "skill_courses" list: the group's records made anew.
    void on_courses_changed(const std::string& list, const std::weak_ptr<GroupData>& group)
    {
        on_items_changed(list, group);
    }
    void on_item_list_changed(const std::string& list, const std::weak_ptr<GroupData>& group) override
    {
        on_courses_changed(list, group);
    }
    void bind_record(const std::shared_ptr<SkillCourseDataProp>& record) override;
    void on_custom_action(const NamedProperties& record) override;
    // The updater of a course's "improved_skills" list, bound with the
    // course's record.
    void on_improved_skills_changed(const std::string& list, const std::weak_ptr<SkillCourseDataProp>& record);

private:
    std::map<std::string, std::set<std::string>> enabled_courses_;
};

} // namespace vanto::quobel_game::vor_lane
