#pragma once

// The main window's icon: a PNG of the game's data.

#include <string>

namespace platform {
class Window;
}

namespace vanto::quobel_game::vor_lane {

// "data/gui/icon.png" (through the loaded archives first).
inline constexpr const char* window_icon_path = "data/gui/icon.png";

// Reads the PNG and sets it as the window's icon; false (and the window's
// icon left as it was) when the file does not decode or the window refuses
// it.  The failure is logged as a warning.
bool set_window_icon(platform::Window& window, const std::string& png_path = window_icon_path);

} // namespace vanto::quobel_game::vor_lane
