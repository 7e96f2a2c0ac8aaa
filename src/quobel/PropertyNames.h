#pragma once

// Names of the layout properties every holder and skin reader uses.

#include "quobel/PropertyManagers.h"

namespace vanto::quobel {

inline constexpr const char* color_property = "color";
inline constexpr const char* position_property = "position";
inline constexpr const char* dimensions_property = "dimensions";
inline constexpr const char* offset_property = "offset";

} // namespace vanto::quobel
