// The full-screen option follows the mode the run ended in.

#include "game/app/ScreenMode.h"

#include "game/base/Options.h"
#include "quobel/ConfigStore.h"

#include <gtest/gtest.h>

using namespace vanto::quobel_game::vor_lane;
using vanto::quobel::ConfigStore;

// The argument is true for a run that ended windowed, the opposite sense of option_full_screen(),
// and the result tells whether the option was written. Each call starts from what the one before
// it left in the store.
TEST(ScreenMode, TheFullScreenOptionIsRewrittenOnlyWhenTheRunEndedInTheOtherMode)
{
    // The path names no real file, so the option is still missing at the first call below.
    ConfigStore& store = ConfigStore::user();
    store.load("no such folder/no_config_user.cfg.xml");

    EXPECT_TRUE(keep_screen_mode(true)) << "a missing option is written";
    EXPECT_FALSE(option_full_screen());
    EXPECT_FALSE(keep_screen_mode(true)) << "windowed, and the option says so";

    EXPECT_TRUE(keep_screen_mode(false)) << "toggled to full screen during the run";
    EXPECT_TRUE(option_full_screen());
    EXPECT_FALSE(keep_screen_mode(false));
    EXPECT_TRUE(keep_screen_mode(true));
    EXPECT_FALSE(option_full_screen());
}
