#pragma once

// The screen the town's windows open that lives in the menus: the task
// winner's hall of fame.  Installed once at start-up.

namespace vanto::quobel_game::vor_lane {

// The task winner slides in the real hall of fame, showing the hero's
// record moving to its new place; its back button closes it.
void install_town_screen_makers();

} // namespace vanto::quobel_game::vor_lane
