/*
 * Checks which user a start logs in, with the profiles kept in a scratch folder that outlives each
 * user manager. Every start is played by a new manager and session on the same folder, so what a
 * later start knows must come from the files. The flag set in the first start marks the profile
 * and shows that the later ones got the same user back.
 */
#include "game/app/StartUser.h"

#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/User.h"
#include "game_framework/logic/UserManager.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

using namespace vanto::quobel_game;
using vanto::quobel_game::vor_lane::log_in_start_user;

TEST(StartUser, TheFirstRunMakesUserZeroAndTheNextLogsItInAgain)
{
    platform_test::ScratchFolder folder;
    const std::string profiles = folder / "profiles";
    {
        logic::UserManager users(profiles);
        logic::BaseGameSession session;
        auto user = log_in_start_user(users, session);
        EXPECT_EQ(user->name(), u"User_0");
        EXPECT_EQ(session.user(), user);
        user->set_flag("tutorial_played");
        // The flag is set after the log-in, so it has to be saved here for the next block's
        // manager to find it.
        users.save_user(*user);
    }
    EXPECT_TRUE(platform::FileExists(profiles + "/0/user.dat"));
    {
        logic::UserManager users(profiles);
        logic::BaseGameSession session;
        auto user = log_in_start_user(users, session);
        EXPECT_EQ(user->name(), u"User_0");
        EXPECT_TRUE(user->has_flag("tutorial_played"));
        EXPECT_EQ(users.names().size(), 1u);
    }
    // A lost record of the last user: the one profile listed plays on and
    // is recorded again; no second profile is made.
    platform::DeleteFile(profiles + "/last_logged_user.dat");
    logic::UserManager users(profiles);
    logic::BaseGameSession session;
    auto user = log_in_start_user(users, session);
    EXPECT_EQ(user->name(), u"User_0");
    EXPECT_TRUE(user->has_flag("tutorial_played"));
    EXPECT_EQ(users.names().size(), 1u);
    EXPECT_EQ(users.last_user_name(), u"User_0");
}
