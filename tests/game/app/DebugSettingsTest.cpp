// The registered settings and identifiers: what a configuration without
// them leaves in force, and one identifier per action name.

#include "game/base/GameEvents.h"
#include "game/base/Options.h"

#include <gtest/gtest.h>

using namespace vanto::quobel_game::vor_lane;
using vanto::quobel::ConfigStore;

// Both stores are shared by the whole process, so the test loads paths that do not exist to start
// from stores without settings of their own.
TEST(RegisteredSettings, AConfigurationWithoutThemLeavesTheDefaults)
{
    ConfigStore& application = ConfigStore::application();
    ConfigStore& user = ConfigStore::user();
    application.load("no such folder/no_config.cfg.xml");
    user.load("no such folder/no_config_user.cfg.xml");
    EXPECT_TRUE(application.fill_defaults());
    user.fill_defaults();

    const std::pair<const vanto::quobel::ConfigValueReadOnly<bool>*, bool> debug[] = {
        {&cheat_enabled_value, false},       {&design_mode_value, false}, {&pause_on_lost_focus_value, true},
        {&resource_delay_load_value, false}, {&show_logo_value, true},    {&fast_start_value, false},
    };
    for (const auto& [setting, expected] : debug) {
        // The declared default and the value read through the store are checked apart, and the
        // store must also hold an entry at the setting's path after the filling.
        EXPECT_EQ(setting->default_value(), expected) << setting->path();
        EXPECT_EQ(setting->value(), expected) << setting->path();
        ASSERT_NE(application.find(setting->path()), nullptr) << setting->path();
    }
    EXPECT_TRUE(option_full_screen());
    // The fallback passed is false, so true can only come from the default filled into the store.
    EXPECT_TRUE(user.get_config_bool("options/@acceleration_3d", false));
    EXPECT_EQ(option_sfx_volume(), 75u);
    EXPECT_EQ(option_music_volume(), 50u);

    // A stored value wins over the default.
    application.set_config_bool("debug/@design_mode", true);
    // Filling again must keep the stored true, although the default of design_mode is false.
    application.fill_defaults();
    EXPECT_TRUE(design_mode_value.value());
    // Loads the missing file once more so that design mode does not stay on for later tests in
    // this process.
    application.load("no such folder/no_config.cfg.xml");
}

TEST(RegisteredSettings, ActionNamesGiveOneIdentifierWhereverTheyAreBuilt)
{
    EXPECT_EQ(vanto::NameId("custom_action"), custom_action_id);
    // The name is joined at run time, so equal identifiers must come from equal text and not from
    // one shared literal.
    EXPECT_EQ(vanto::NameId(std::string("custom") + "_action"), vanto::quobel_game::logic::custom_action_id);
    EXPECT_EQ(vanto::NameId("performance_viewed"), performance_viewed_id);
    EXPECT_NE(performance_viewed_id, new_day_id);
    EXPECT_EQ(yes_no_buttons, "yes; no");
    EXPECT_EQ(use_spell_screen_control_key, "use_spell_screen_control");
}
