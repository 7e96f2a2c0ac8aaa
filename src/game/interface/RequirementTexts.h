#pragma once

// The requirement lines of the job, skill-course and spell screens: one
// localized line per condition of a conditions list that the player can work
// towards (a skill value, owned goods or furniture, learned courses, a
// mastered job), each saying whether it is met already.

#include "game/base/TextParams.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vanto::quobel_game::vor_lane {

class Scene;

struct RequirementText {
    enum Kind : int { enough_skill = 0, item_exist = 1, furniture_exist = 2, skill_course_learned = 3, job_expert = 4 };

    std::u16string text;
    bool met = false;
    int kind = enough_skill;
    // The condition's "group_name"; empty for skills and jobs.
    std::string group;
    // The skill, the job, or the list text of items, furniture or courses.
    std::string name;
    // The skill value needed; 1 for a list condition that asks for any item,
    // otherwise 0.
    float number = 0.0f;
};

// What the requirement lines ask of the game's state.
class RequirementFacts {
public:
    virtual ~RequirementFacts() = default;
    virtual float skill_value(const std::string& skill) const = 0;
    virtual bool owns_goods(const std::string& group, const std::string& item) const = 0;
    virtual bool owns_furniture(const std::string& group, const std::string& item) const = 0;
    virtual bool course_learned(const std::string& group, const std::string& course) const = 0;
    virtual bool job_expert(const std::string& job) const = 0;
};

// The answers of a scene: its hero's skills, its goods and furniture
// catalogues, its courses and its jobs; what the scene lacks counts as
// nothing (skill 0, nothing owned, learned or mastered).
class SceneRequirementFacts : public RequirementFacts {
public:
    explicit SceneRequirementFacts(const Scene& scene) : scene_(scene) {}
    float skill_value(const std::string& skill) const override;
    bool owns_goods(const std::string& group, const std::string& item) const override;
    bool owns_furniture(const std::string& group, const std::string& item) const override;
    bool course_learned(const std::string& group, const std::string& course) const override;
    bool job_expert(const std::string& job) const override;

private:
    const Scene& scene_;
};

// Clears `out` and adds one line per condition of the list under `path`
// (its "conditions") in the scene's property manager, in list order.
// Conditions of other kinds add nothing; a missing manager, node or
// attribute reads as its default.
void build_requirement_texts(std::vector<RequirementText>& out, const std::string& path, Scene& scene);
void build_requirement_texts(std::vector<RequirementText>& out, const std::string& path,
                             const std::string& manager_id, const RequirementFacts& facts);

// Whether the list under `path` has an "item_exist" condition of that group
// whose "item_name" list holds the item.
bool require_item_exist(const std::string& path, const std::string& item, Scene& scene, const std::string& group);
// Whether the list under `path` has a "job_expert" condition whose
// "job_name" is exactly the job.
bool require_job_expert(Scene& scene, const std::string& path, const std::string& job);

} // namespace vanto::quobel_game::vor_lane
