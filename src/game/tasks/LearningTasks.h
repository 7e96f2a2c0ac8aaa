#pragma once

// The learning goals: finishing a skill course (one of a list, any of a
// group, or any at all) and learning a spell (one, any of a group, or any).

#include "game/tasks/BaseTaskSceneObject.h"

#include <string>

namespace vanto::quobel_game::logic {
struct BaseAction;
}

namespace vanto::quobel_game::vor_lane {

class LearnSkillCourseTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    // Also done at once when a listed course of the group is learned
    // already (both keys set).
    void activate() override;
    void deactivate() override;
    std::u16string description() const override;
    std::string target_name() const override { return course_group; }
    void on_action(const logic::BaseAction& action);

    std::string course_group;
    // Course names separated by ";"; empty: any course of the group.
    std::string course_name;
};

class LearnSpellTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    // Also done at once when the spell of that group is learned already
    // (both keys set).
    void activate() override;
    void deactivate() override;
    std::u16string description() const override;
    // Spells are learned at the ministry.
    std::string target_name() const override { return "ministerstvo"; }
    void on_action(const logic::BaseAction& action);

    std::string spell_group;
    std::string spell_name;
};

} // namespace vanto::quobel_game::vor_lane
