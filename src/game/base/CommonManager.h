#pragma once

#include "quobel/PropertyManagers.h"

namespace vanto::quobel_game::vor_lane {

// The property manager of the screens' common layout, as the screens name
// it when they read their places and pictures.
inline constexpr const char* manager = quobel::common_property_manager_id;

} // namespace vanto::quobel_game::vor_lane
