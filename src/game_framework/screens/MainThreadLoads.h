#pragma once

// Whether the loads whose results the updates use (the main menu's
// resources, a scene's resource group, the intro) run on the main thread,
// one step an update, instead of on worker threads.  On, a load ends on the
// same update in every run: recorded and replayed demos and step-clock runs
// turn it on.  Off by default.

namespace vanto::quobel_game::gui {

bool loads_on_main_thread();
void set_loads_on_main_thread(bool on);

} // namespace vanto::quobel_game::gui
