#pragma once

// One entry of a resource list: what a resource walker found and a resource
// group loads.

#include <cstdint>
#include <string>

namespace vanto::quobel_game {

// The kinds of resource a group holds.
enum ResourceKind : std::int32_t {
    resource_none = 0,
    resource_image = 1,
    resource_animation = 2, // a3d
    resource_font = 3,      // image font descriptor
    resource_sound = 4,
    resource_music = 5,
};

struct ResourceInfo {
    std::int32_t kind = resource_none;
    std::string name; // lower-case relative path without extension, unique in a group
    std::string path; // handed to the kind's loader, relative to the working folder
    bool delay_load = false; // loaded on first use, never while the group is stepped

    friend bool operator==(const ResourceInfo&, const ResourceInfo&) = default;
};

} // namespace vanto::quobel_game
