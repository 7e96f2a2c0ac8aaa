#include "game/hero/SkillSet.h"

namespace vanto::quobel_game::vor_lane {

float SkillSet::value(const std::string& name) const
{
    auto it = skills_.find(name);
    return it == skills_.end() ? 0.0f : it->second.value;
}

float SkillSet::max_value(const std::string& name) const
{
    auto it = skills_.find(name);
    return it == skills_.end() ? 0.0f : it->second.max_value;
}

void SkillSet::set_value(const std::string& name, float value)
{
    skills_[name].value = value;
}

void SkillSet::set_max_value(const std::string& name, float max_value)
{
    skills_[name].max_value = max_value;
}

} // namespace vanto::quobel_game::vor_lane
