/*
 * Holds one process-wide switch, atomic so that threads may read it while another sets it.
 */
#include "game_framework/screens/MainThreadLoads.h"

#include <atomic>

namespace vanto::quobel_game::gui {

namespace {
std::atomic<bool> g_main_thread{false};
}

bool loads_on_main_thread() { return g_main_thread.load(); }

void set_loads_on_main_thread(bool on) { g_main_thread.store(on); }

} // namespace vanto::quobel_game::gui
