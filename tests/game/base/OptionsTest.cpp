/*
 * Checks how options are read from and written to the user's and the application's configuration
 * stores, through the option functions and the value objects that sync with a store. Both stores
 * are reached by reference through static functions and are shared by the tests, so a test loads a
 * path without a file before it relies on a store's contents. The usual path is load, then
 * fill_defaults for entries that are missing, then reads and writes by key. Several checks compare
 * the stored text with the value read back, because the two can differ.
 */
#include "game/base/Options.h"

#include <gtest/gtest.h>

using namespace vanto::quobel_game::vor_lane;
using vanto::quobel::ConfigStore;

namespace {

// An empty user store, as after a start without a user configuration file.
ConfigStore& empty_user_store()
{
    // This is the one shared store, so what an earlier test set would still be in it without the
    // load.
    ConfigStore& store = ConfigStore::user();
    store.load("no such folder/no_config_user.cfg.xml");
    return store;
}

} // namespace

TEST(Options, AnEmptyUserStoreGetsTheFiveDefaults)
{
    ConfigStore& store = empty_user_store();
    // Before the defaults are filled in, the options read as false and 0, not as the "true" and
    // "75" that fill_defaults writes further down.
    EXPECT_FALSE(option_full_screen());
    EXPECT_EQ(option_sfx_volume(), 0u);
    EXPECT_TRUE(store.fill_defaults());

    const std::pair<const char*, const char*> defaults[] = {{"options/@acceleration_3d", "true"},
                                                            {"options/@full_screen", "true"},
                                                            {"options/@custom_cursor", "false"},
                                                            {"options/@sfx_volume", "75"},
                                                            {"options/@music_volume", "50"}};
    for (const auto& [key, text] : defaults) {
        const auto* entry = store.find(key);
        // The check must end the test on a null entry, since the next line reads through it.
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(entry->text(), text) << key;
    }
    EXPECT_TRUE(option_full_screen());
    EXPECT_FALSE(option_custom_cursor());
    EXPECT_EQ(option_sfx_volume(), 75u);
    EXPECT_EQ(option_music_volume(), 50u);

    // Entries that are there stay as they were read.
    // Each option answers true whether or not it wrote its default.
    store.set_config_bool("options/@full_screen", false);
    // The second fill must not put "true" back over the false that was just set.
    EXPECT_TRUE(store.fill_defaults());
    EXPECT_FALSE(option_full_screen());
    EXPECT_TRUE(option_full_screen_value.sync());
}

TEST(Options, VolumesAreCappedAtOneHundred)
{
    ConfigStore& store = empty_user_store();
    // Each row is a value passed in and the value kept: 250 becomes 100, while 100, 33 and 0 pass
    // unchanged. The effects volume is checked as stored text, which shows that the cap applies on
    // writing.
    const std::pair<unsigned int, unsigned int> rows[] = {{250, 100}, {100, 100}, {0, 0}, {33, 33}};
    for (const auto& [value, stored] : rows) {
        set_option_sfx_volume(value);
        set_option_music_volume(value);
        EXPECT_EQ(store.find("options/@sfx_volume")->text(), std::to_string(stored));
        EXPECT_EQ(option_music_volume(), stored);
    }
    // A hand-edited file is capped when read, and a text that is no number
    // reads as the default of the accessor.
    set_config_uint(store, "options/@sfx_volume", 250);
    // The general setter and getter know no cap, so 250 is really in the store, and the 100 on the
    // next line comes from the option's own read.
    EXPECT_EQ(get_config_uint(store, "options/@sfx_volume", 0), 250u);
    EXPECT_EQ(option_sfx_volume(), 100u);
    store.find("options/@music_volume")->operator=(std::string("loud"));
    EXPECT_EQ(option_music_volume(), 0u);
    EXPECT_EQ(get_config_uint(store, "options/@absent", 7), 7u);
}

TEST(Options, SwitchesReadTrueAndOneAndWriteTheFormOfTheirEntry)
{
    {
        // The object is built with true and still reads false, so that argument does not count
        // until a sync.
        vanto::quobel::ConfigValueReadOnly<bool> unsynced("debug/@never_synced", true);
        EXPECT_FALSE(unsynced.value()) << "false before the store is loaded";
    }
    ConfigStore& store = ConfigStore::application();
    store.load("no such folder/no_config.cfg.xml");
    // A missing entry is created as "true" or "false"; an entry that is
    // there becomes "1" or "0".
    EXPECT_TRUE(vanto::quobel::get_config_bool(store, "app/@survey_mode", true)) << "missing: the default";
    vanto::quobel::set_config_bool(store, "app/@survey_mode", true);
    EXPECT_EQ(store.find("app/@survey_mode")->text(), "true");
    // The fallback is false here, so the true can only come from the stored text.
    EXPECT_TRUE(vanto::quobel::get_config_bool(store, "app/@survey_mode", false));
    // Writes the same value again. The text still changes from "true" to "1", because the entry
    // now exists.
    vanto::quobel::set_config_bool(store, "app/@survey_mode", true);
    EXPECT_EQ(store.find("app/@survey_mode")->text(), "1");
    vanto::quobel::set_config_bool(store, "app/@survey_mode", false);
    EXPECT_EQ(store.find("app/@survey_mode")->text(), "0");

    const std::pair<const char*, bool> texts[] = {{"true", true}, {"1", true}, {"yes", false}, {"0", false}};
    for (const auto& [text, on] : texts) {
        // Makes sure the entry exists, so that the next line can assign raw text to it without
        // going through the bool writer.
        store.set_config_bool("debug/@cheat_enabled", false);
        *store.find("debug/@cheat_enabled") = std::string(text);
        // The value object takes the new text in at this sync, so it must come before the check.
        cheat_enabled_value.sync();
        EXPECT_EQ(cheat_enabled_value.value(), on) << text;
    }

    // The store's defaults fill what the file lacks.
    store.load("no such folder/no_config.cfg.xml");
    EXPECT_TRUE(store.fill_defaults());
    // The application store was loaded anew above, so these values come from the defaults and not
    // from the texts written earlier in the test.
    EXPECT_FALSE(survey_mode_value.value());
    EXPECT_TRUE(show_logo_value.value());
    EXPECT_TRUE(pause_on_lost_focus_value.value());
    EXPECT_FALSE(design_mode_value.value());
    EXPECT_EQ(store.find("debug/@show_logo")->text(), "true");
}
