#pragma once

// The makers of the screens that the rules open by name (the buildings'
// screens, the hero's day-end and newspaper pages, the task set's windows,
// the duel and the spell casting), the main menu's character wizard and the
// building tooltip, registered once at start-up; the tests that need the
// real screens register them the same way.

namespace vanto::quobel_game::vor_lane {

void register_screen_makers();

} // namespace vanto::quobel_game::vor_lane
