#pragma once

// The hero's skills: a value and a maximum per skill name.  A skill the hero
// has never had is 0 in both.

#include <map>
#include <string>

namespace vanto::quobel_game::vor_lane {

class SkillSet {
public:
    float value(const std::string& name) const;
    float max_value(const std::string& name) const;
    void set_value(const std::string& name, float value);
    void set_max_value(const std::string& name, float max_value);

private:
    struct Skill {
        float value = 0.0f;
        float max_value = 0.0f;
    };
    std::map<std::string, Skill> skills_;
};

} // namespace vanto::quobel_game::vor_lane
