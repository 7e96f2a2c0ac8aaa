#pragma once

namespace vanto::quobel_game::vor_lane {

// Links the factories of the town objects and catalogues into every program
// that uses them; always true.
bool town_factories_linked();

// The key a saved game names a town class by.
inline constexpr const char* town_key_prefix = "class vanto::quobel_game::vor_lane::";

} // namespace vanto::quobel_game::vor_lane
