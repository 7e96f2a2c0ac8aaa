/*
 * Turns the final window state into the user store's full-screen flag, skipping needless writes.
 */
#include "game/app/ScreenMode.h"

#include "game/base/Options.h"
#include "quobel/ConfigStore.h"

namespace vanto::quobel_game::vor_lane {

bool keep_screen_mode(bool windowed)
{
    const bool full_screen = !windowed;
    vanto::quobel::ConfigStore& store = vanto::quobel::ConfigStore::user();
    // Without the key, the mode is written even if option_full_screen() already agrees.
    if (store.exists("options/@full_screen") && option_full_screen() == full_screen)
        return false;
    store.set_config_bool("options/@full_screen", full_screen);
    return true;
}

} // namespace vanto::quobel_game::vor_lane
