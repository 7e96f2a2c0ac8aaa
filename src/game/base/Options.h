#pragma once

// The user options, kept in the user configuration store: the five values
// below register with the store when the program starts, and the store
// writes their defaults where its file lacks them.  Beside them, the
// application's read-only debug settings.

#include "quobel/ConfigStore.h"

#include <string>
#include <type_traits>

namespace vanto::quobel_game::vor_lane {

// A value of the user store whose default is written when the store has
// no entry at its key.
template <typename T>
class UserConfigValue : public vanto::quobel::BasicConfigValue {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, unsigned int>);

public:
    UserConfigValue(std::string name, T default_value) : default_value_(default_value), name_(std::move(name))
    {
        vanto::quobel::ConfigStore::user().register_value(this);
    }
    ~UserConfigValue() override { vanto::quobel::ConfigStore::user().unregister_value(this); }
    UserConfigValue(const UserConfigValue&) = delete;
    UserConfigValue& operator=(const UserConfigValue&) = delete;

    // Writes the default when the entry is missing; an entry that is there
    // stays as it was read.  Answers true in every case.
    bool sync() override;

    T default_value() const { return default_value_; }
    const std::string& name() const { return name_; }

private:
    T default_value_;
    std::string name_;
};

extern UserConfigValue<bool> option_acceleration_3d_value; // "options/@acceleration_3d", true
extern UserConfigValue<bool> option_full_screen_value;     // "options/@full_screen", true
extern UserConfigValue<bool> option_custom_cursor_value;   // "options/@custom_cursor", false
extern UserConfigValue<unsigned int> option_sfx_volume_value;   // "options/@sfx_volume", 75
extern UserConfigValue<unsigned int> option_music_volume_value; // "options/@music_volume", 50

// The stored options; false or 0 while the entry is missing.  Volumes are
// percentages: a stored value above 100 reads as 100.
bool option_full_screen();
bool option_custom_cursor();
unsigned int option_sfx_volume();
unsigned int option_music_volume();
// Store the volume capped at 100.
void set_option_sfx_volume(unsigned int value);
void set_option_music_volume(unsigned int value);

// The entry read as an unsigned number; the default when it is missing (or,
// with a log line, when its text is no number).
unsigned int get_config_uint(const vanto::quobel::ConfigStore& store, const std::string& key,
                             unsigned int default_value);
// Replaces the entry's text with the decimal value, or adds the entry.
void set_config_uint(vanto::quobel::ConfigStore& store, const std::string& key, unsigned int value);

// The program's switches.  "app/@dt_fixed", "app/@use_visual_property_holders",
// "app/@save_window_pos", "debug/@can_edit_text" and
// "debug/@create_path_in_language_xml" stand beside the layer's controls,
// skin and window that read them.
extern vanto::quobel::ConfigValueReadOnly<bool> survey_mode_value;           // "app/@survey_mode", false
extern vanto::quobel::ConfigValueReadOnly<bool> cheat_enabled_value;         // "debug/@cheat_enabled", false
extern vanto::quobel::ConfigValueReadOnly<bool> design_mode_value;           // "debug/@design_mode", false
extern vanto::quobel::ConfigValueReadOnly<bool> pause_on_lost_focus_value;   // "debug/@pause_on_lost_focus", true
extern vanto::quobel::ConfigValueReadOnly<bool> resource_delay_load_value;   // "debug/@resource_delay_load", false
extern vanto::quobel::ConfigValueReadOnly<bool> show_logo_value;             // "debug/@show_logo", true
extern vanto::quobel::ConfigValueReadOnly<bool> fast_start_value;            // "debug/@fast_start", false

} // namespace vanto::quobel_game::vor_lane
