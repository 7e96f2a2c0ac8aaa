#pragma once

// The screen mode a run ended in, kept for the next start.

namespace vanto::quobel_game::vor_lane {

// Rewrites "options/@full_screen" of the user store when it disagrees with
// the mode the run ended in (full screen = not windowed); true when it was
// rewritten.
bool keep_screen_mode(bool windowed);

} // namespace vanto::quobel_game::vor_lane
