#pragma once

// The hero's skills: a value and a maximum per skill name, and the names in
// the order they first appeared.  A skill the hero has never had is 0 in
// both.

#include "vanto/util/SortedVectorMap.h"

#include <string>
#include <vector>

namespace vanto::io {
class IStream;
class OStream;
} // namespace vanto::io

namespace vanto::quobel_game::vor_lane {

class SkillSet {
public:
    float value(const std::string& name) const;
    float max_value(const std::string& name) const;
    bool has(const std::string& name) const { return skills_.count(name) != 0; }
    // A new skill gets the value as its maximum too; otherwise the value is
    // capped at the maximum.
    void set_value(const std::string& name, float value);
    // A new skill gets the maximum as its value too; otherwise a value above
    // the new maximum comes down to it.
    void set_max_value(const std::string& name, float max_value);
    void clear();

    const std::vector<std::string>& names() const { return names_; }

    // u32 0, the names (u32 count, each a string), u32 count, then per skill
    // in name order: name, u32 0, value, maximum.
    void write(vanto::io::OStream& stream) const;
    // The first failure stops the reader; what was read stays.
    void read(vanto::io::IStream& stream);

private:
    struct Skill {
        float value = 0.0f;
        float max_value = 0.0f;
    };
    std::vector<std::string> names_;
    vanto::SortedVectorMap<std::string, Skill> skills_;
};

} // namespace vanto::quobel_game::vor_lane
