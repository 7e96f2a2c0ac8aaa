/*
 * Checks which profile is logged in at a start, and when the player is told about it. Each start
 * builds a new UserManager and session over the same profiles folder, so what a later start knows
 * comes from the disk alone. The profiles, the list of names and the record of the last user are
 * separate files; the tests delete or damage some of them between starts. Message boxes are read
 * from the headless platform's records, which are reset before the login in question.
 */
#include "game/session/StartUser.h"

#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/User.h"
#include "game_framework/logic/UserManager.h"
#include "platform/ScratchFolder.h"
#include "platform/headless/HeadlessControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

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
        // The flag marks this profile: a new User_0 would have the same name but not the flag, so
        // finding it later proves that the saved profile was read.
        user->set_flag("tutorial_played");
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

TEST(StartUser, ALostRecordOfTheLastUserTakesTheProfileSavedLastAndTellsThePlayerWhenThereWereSeveral)
{
    namespace fs = std::filesystem;
    platform_test::ScratchFolder folder;
    const std::string profiles = folder / "profiles";
    {
        logic::UserManager users(profiles);
        for (const char16_t* name : {u"Ann", u"Bo", u"Cy"})
            users.save_user(*users.create_user(name));
    }
    // Bo's profile was saved last.
    const auto now = fs::file_time_type::clock::now();
    // The keys follow the order of creation, so 0 is Ann, 1 is Bo and 2 is Cy. Bo's file is made
    // 10 seconds old against 300 and 200, which makes the newest neither the first nor the last.
    // The times are set by hand because three quick saves could carry nearly the same one.
    for (const auto& [key, age] : {std::pair{"0", 300}, std::pair{"1", 10}, std::pair{"2", 200}})
        fs::last_write_time(fs::path(profiles) / key / "user.dat", now - std::chrono::seconds(age));
    ASSERT_TRUE(platform_test::WriteFileBytes(profiles + "/last_logged_user.dat", "damaged"));

    platform::headless::ResetRecords();
    logic::UserManager users(profiles);
    logic::BaseGameSession session;
    auto user = log_in_start_user(users, session);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->name(), u"Bo");
    EXPECT_EQ(users.names().size(), 3u);
    EXPECT_EQ(users.last_user_name(), u"Bo");
    const auto boxes = platform::headless::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"Bo"), std::u16string::npos);
}

TEST(StartUser, ProfilesFoundAgainThatCannotBeReadAreToldToThePlayer)
{
    platform_test::ScratchFolder folder;
    const std::string profiles = folder / "profiles";
    {
        logic::UserManager users(profiles);
        auto user = users.create_user(u"User_0");
        users.save_user(*user);
        users.set_last_user(u"User_0");
        users.save_user(*users.create_user(u"User_1"));
    }
    ASSERT_TRUE(platform_test::WriteFileBytes(profiles + "/user_names.dat", ""));
    // In the first round only the list of names is spoiled; both profiles are found and no box is
    // shown. The second spoils the list again, since a login has run over the folder meanwhile,
    // and damages profile 1 as well.
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "a damaged profile" : "every profile reads");
        if (damaged) {
            ASSERT_TRUE(platform_test::WriteFileBytes(profiles + "/user_names.dat", "garbage"));
            ASSERT_TRUE(platform_test::WriteFileBytes(profiles + "/1/user.dat", "garbage"));
        }
        platform::headless::ResetRecords();
        logic::UserManager users(profiles);
        logic::BaseGameSession session;
        auto user = log_in_start_user(users, session);
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->name(), u"User_0");
        // The damaged profile still counts among the names; it is not dropped.
        EXPECT_EQ(users.names().size(), 2u);
        const auto boxes = platform::headless::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), damaged ? 1u : 0u);
        if (damaged) {
            // User_1 was created second and so has key 1; the box points to its folder.
            EXPECT_NE(boxes[0].text.find(u"/1"), std::u16string::npos);
        }
    }
}
