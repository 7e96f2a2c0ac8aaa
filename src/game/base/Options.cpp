/*
 * Keeps the user options in the configuration store. sync fills a missing entry with its default,
 * while the getters and setters go straight to the store by key and do not pass through the value
 * objects. So a getter's own fallback, false or 0, counts until the default has been written.
 * Volumes are capped both when stored and when read.
 */
#include "game/base/Options.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

using vanto::quobel::ConfigStore;

namespace {

constexpr unsigned int kMaxVolume = 100;

unsigned int volume(const char* key)
{
    // A stored 250 reads as 100, and a missing entry reads as 0, not as the 75 or 50 registered
    // below.
    return std::min(get_config_uint(ConfigStore::user(), key, 0), kMaxVolume);
}

} // namespace

template <typename T>
bool UserConfigValue<T>::sync()
{
    ConfigStore& store = ConfigStore::user();
    if (!store.exists(name_)) {
        if constexpr (std::is_same_v<T, bool>)
            store.set_config_bool(name_, default_value_);
        else
            set_config_uint(store, name_, default_value_);
    }
    return true;  // the value is read at each use, so every sync counts as done
}

// sync is defined in this source and not in the header, so both types the class allows are
// instantiated here; without these two lines other sources would fail to link.
template class UserConfigValue<bool>;
template class UserConfigValue<unsigned int>;

UserConfigValue<bool> option_acceleration_3d_value("options/@acceleration_3d", true);
UserConfigValue<bool> option_full_screen_value("options/@full_screen", true);
UserConfigValue<bool> option_custom_cursor_value("options/@custom_cursor", false);
UserConfigValue<unsigned int> option_sfx_volume_value("options/@sfx_volume", 75);
UserConfigValue<unsigned int> option_music_volume_value("options/@music_volume", 50);

vanto::quobel::ConfigValueReadOnly<bool> survey_mode_value("app/@survey_mode", false);
vanto::quobel::ConfigValueReadOnly<bool> cheat_enabled_value("debug/@cheat_enabled", false);
vanto::quobel::ConfigValueReadOnly<bool> design_mode_value("debug/@design_mode", false);
vanto::quobel::ConfigValueReadOnly<bool> pause_on_lost_focus_value("debug/@pause_on_lost_focus", true);
vanto::quobel::ConfigValueReadOnly<bool> resource_delay_load_value("debug/@resource_delay_load", false);
vanto::quobel::ConfigValueReadOnly<bool> show_logo_value("debug/@show_logo", true);
vanto::quobel::ConfigValueReadOnly<bool> fast_start_value("debug/@fast_start", false);

unsigned int get_config_uint(const ConfigStore& store, const std::string& key, unsigned int default_value)
{
    return vanto::quobel::read_setting(store, key, default_value);
}

void set_config_uint(ConfigStore& store, const std::string& key, unsigned int value)
{
    store.set_uint(key, value);
}

bool option_full_screen()
{
    // The fallback is false although the registered default is true, so the answer can change once
    // sync has written the entry.
    return ConfigStore::user().get_config_bool("options/@full_screen", false);
}

bool option_custom_cursor()
{
    return ConfigStore::user().get_config_bool("options/@custom_cursor", false);
}

unsigned int option_sfx_volume()
{
    return volume("options/@sfx_volume");
}

unsigned int option_music_volume()
{
    return volume("options/@music_volume");
}

void set_option_sfx_volume(unsigned int value)
{
    set_config_uint(ConfigStore::user(), "options/@sfx_volume", std::min(value, kMaxVolume));
}

void set_option_music_volume(unsigned int value)
{
    set_config_uint(ConfigStore::user(), "options/@music_volume", std::min(value, kMaxVolume));
}

} // namespace vanto::quobel_game::vor_lane
