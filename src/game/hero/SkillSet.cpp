/*
 * Keeps skills in two containers that must hold the same names: a list in order of first
 * appearance, and a map sorted by name that holds the numbers. The setters add an unknown name to
 * both at once, and clearing empties both. Writing saves the list and then the map; reading takes
 * them back in that order, then appends names found only in the map.
 */
#include "game/hero/SkillSet.h"

#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

// A name's length word at least.
constexpr std::uint32_t name_bytes = 4;
// Name length, u32 0, value and maximum.
constexpr std::uint32_t entry_bytes = 16;

} // namespace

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
    auto it = skills_.find(name);
    if (it == skills_.end()) {
        names_.push_back(name);
        skills_[name] = Skill{value, value};
        return;
    }
    // Only the top is limited: with a maximum of 10, 12 is stored as 10 and -3 stays -3.
    it->second.value = value > it->second.max_value ? it->second.max_value : value;
}

void SkillSet::set_max_value(const std::string& name, float max_value)
{
    auto it = skills_.find(name);
    if (it == skills_.end()) {
        names_.push_back(name);
        skills_[name] = Skill{max_value, max_value};
        return;
    }
    it->second.max_value = max_value;
    // Lowering 8 of 10 to a maximum of 5 gives 5 of 5; raising the maximum to 20 afterwards leaves
    // the value at 5.
    if (max_value < it->second.value)
        it->second.value = max_value;
}

void SkillSet::clear()
{
    names_.clear();
    skills_.clear();
}

void SkillSet::write(vanto::io::OStream& stream) const
{
    stream << std::uint32_t{0} << static_cast<std::uint32_t>(names_.size());
    for (const std::string& name : names_)
        stream << name;
    stream << static_cast<std::uint32_t>(skills_.size());
    for (const auto& [name, skill] : skills_)
        stream << name << std::uint32_t{0} << skill.value << skill.max_value;
}

void SkillSet::read(vanto::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream >> version;
    // Nothing is cleared until the version word has arrived, so a stream that fails here leaves
    // the set unchanged.
    if (!stream.good())
        return;
    names_.clear();
    std::uint32_t count = 0;
    if (stream.read_count(count, false, name_bytes)) {
        // The count comes from the stream, so at most 256 places are reserved ahead; a longer list
        // grows as names arrive.
        names_.reserve(std::min<std::uint32_t>(count, 256));
        // Each name is read where the list keeps it; one the stream fails
        // in is dropped.
        for (std::uint32_t i = 0; i < count; ++i) {
            stream.read_string(names_.emplace_back());
            if (!stream.good()) {
                names_.pop_back();
                return;
            }
        }
    }
    if (!stream.good())
        return;
    skills_.clear();
    if (!stream.read_count(count, false, entry_bytes))
        return;
    skills_.reserve(std::min<std::uint32_t>(count, 256));
    for (std::uint32_t i = 0; i < count; ++i) {
        // Written in order: each entry is read where it goes, at the end.
        auto& [name, skill] = skills_.push_back_unsettled();
        std::uint32_t skipped = 0;
        stream >> name >> skipped >> skill.value >> skill.max_value;
        if (!stream.good()) {
            // The half-read entry goes, while the skills before it stay.
            skills_.drop_back();
            return;
        }
        skills_.settle_back();
    }
    // A name the map has that the list lacks still belongs to the order.
    for (const auto& entry : skills_)
        if (std::find(names_.begin(), names_.end(), entry.first) == names_.end())
            names_.push_back(entry.first);
}

} // namespace vanto::quobel_game::vor_lane
