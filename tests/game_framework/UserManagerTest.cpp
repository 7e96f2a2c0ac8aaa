#include "game_framework/logic/User.h"
#include "game_framework/logic/UserManager.h"

#include "platform/ScratchFolder.h"
#include "vanto/StreamFixtures.h"

#include <gtest/gtest.h>

using namespace vanto::quobel_game::logic;
using stream_fixtures::header;
using stream_fixtures::le32;
using stream_fixtures::str;

namespace {

// A wide string in stream form, for ASCII names.
std::string wstr(const std::string& text)
{
    std::string bytes = le32(static_cast<std::uint32_t>(text.size()));
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

std::string names_file(std::int32_t next_key, std::initializer_list<std::pair<std::string, std::string>> users)
{
    std::string bytes = header() + le32(static_cast<std::uint32_t>(next_key)) +
                        le32(static_cast<std::uint32_t>(users.size()));
    for (const auto& [name, key] : users)
        bytes += wstr(name) + str(key);
    return bytes;
}

std::string user_file(std::initializer_list<std::string> flags)
{
    std::string bytes = header() + le32(0) + le32(static_cast<std::uint32_t>(flags.size()));
    for (const std::string& flag : flags)
        bytes += str(flag);
    return bytes + le32(0) + le32(0);
}

class UserFiles : public ::testing::Test {
protected:
    std::string path(const std::string& relative) const { return profiles_ + "/" + relative; }
    void put(const std::string& relative, const std::string& bytes) const
    {
        const std::string full = relative.starts_with("/") ? relative : path(relative);
        ASSERT_TRUE(platform_test::WriteFileBytes(full, bytes)) << full;
    }
    std::string bytes_of(const std::string& relative) const { return platform_test::ReadFileBytes(path(relative)); }
    bool exists(const std::string& relative) const { return platform::FileExists(path(relative)); }

    platform_test::ScratchFolder scratch_;
    const std::string root_ = scratch_.path();
    const std::string profiles_ = root_ + "profiles";
};

} // namespace

TEST_F(UserFiles, NewUsersGetKeysZeroAndOneAndTheFilesRoundTrip)
{
    {
        UserManager users(profiles_);
        EXPECT_EQ(users.last_user_name(), u"");
        auto anna = users.create_user(u"Anna");
        auto boris = users.create_user(u"Boris");
        EXPECT_EQ(anna->key(), "0");
        EXPECT_EQ(boris->key(), "1");
        EXPECT_FALSE(exists("0/user.dat")); // the user's own file waits for a save
        anna->set_flag("tutorial_played");
        anna->set_flag("intro_seen");
        EXPECT_TRUE(users.save_user(*anna));
        EXPECT_TRUE(users.set_last_user(u"Boris"));
    }
    EXPECT_EQ(bytes_of("user_names.dat"), names_file(2, {{"Anna", "0"}, {"Boris", "1"}}));
    EXPECT_EQ(bytes_of("0/user.dat"), user_file({"intro_seen", "tutorial_played"}));
    EXPECT_EQ(bytes_of("last_logged_user.dat"), header() + wstr("Boris"));
    EXPECT_FALSE(exists("user_names.dat.tmp"));

    UserManager again(profiles_);
    EXPECT_EQ(again.last_user_name(), u"Boris");
    EXPECT_TRUE(again.has_user(u"Anna"));
    EXPECT_FALSE(again.has_user(u"Carl"));
    auto anna = again.load_user(u"Anna");
    ASSERT_TRUE(anna);
    EXPECT_EQ(anna->key(), "0");
    EXPECT_TRUE(anna->has_flag("tutorial_played"));
    EXPECT_FALSE(again.load_user(u"Carl"));
    EXPECT_EQ(again.create_user(u"Carl")->key(), "2");
}

TEST_F(UserFiles, RemovingTheFirstOfThreeMovesTheLastIntoItsPlace)
{
    put("user_names.dat", names_file(3, {{"A", "0"}, {"B", "1"}, {"C", "2"}}));
    put("0/game.sav", "save of A");
    put("1/game.sav", "save of B");
    UserManager users(profiles_);
    users.remove_user(u"A");
    EXPECT_EQ(bytes_of("user_names.dat"), names_file(3, {{"C", "2"}, {"B", "1"}}));
    EXPECT_FALSE(exists("0"));
    EXPECT_TRUE(exists("1/game.sav"));
    EXPECT_FALSE(users.has_user(u"A"));
    EXPECT_EQ(users.create_user(u"D")->key(), "3"); // keys are never reused
}

TEST_F(UserFiles, ADamagedOrMissingUserFileGivesAFreshUserThatKeepsItsFolder)
{
    put("user_names.dat", names_file(2, {{"Damaged", "0"}, {"Missing", "1"}}));
    put("0/user.dat", header() + le32(0) + le32(5) + str("only_one"));
    put("0/game.sav", "save 0");
    put("1/game.sav", "save 1");
    UserManager users(profiles_);
    for (const auto& [name, key] : {std::pair{u"Damaged", "0"}, std::pair{u"Missing", "1"}}) {
        auto user = users.load_user(name);
        ASSERT_TRUE(user);
        EXPECT_EQ(user->key(), key);
        EXPECT_TRUE(user->flags().empty());
        EXPECT_TRUE(user->profile_objects().objects().empty());
        EXPECT_TRUE(exists(std::string(key) + "/game.sav"));
    }
    EXPECT_EQ(bytes_of("user_names.dat"), names_file(2, {{"Damaged", "0"}, {"Missing", "1"}}));
}

TEST_F(UserFiles, ALostListNeverHandsOutAnExistingFolder)
{
    put("0/game.sav", "someone's save");
    put("1/user.dat", user_file({}));
    UserManager users(profiles_);
    EXPECT_EQ(users.create_user(u"New")->key(), "2");
    EXPECT_EQ(bytes_of("0/game.sav"), "someone's save");
    EXPECT_EQ(bytes_of("user_names.dat"), names_file(3, {{"New", "2"}}));
}

TEST_F(UserFiles, KeysThatAreNoFolderNamesAreLeftOutAndNothingIsDeleted)
{
    put("user_names.dat", names_file(9, {{"Empty", ""}, {"Escape", "../x"}, {"Good", "5"}, {"Abs", "/tmp"}}));
    put("highscores/highscores.hs", "scores");
    put(root_ + "x/keep.txt", "outside");
    UserManager users(profiles_);
    EXPECT_EQ(std::vector<std::u16string>(users.names().begin(), users.names().end()),
              std::vector<std::u16string>{u"Good"});
    EXPECT_FALSE(users.load_user(u"Empty"));
    users.remove_user(u"Empty");
    users.remove_user(u"Escape");
    EXPECT_TRUE(exists("highscores/highscores.hs"));
    EXPECT_TRUE(platform::FileExists(root_ + "x/keep.txt"));
    EXPECT_FALSE(users.save_user(User(u"Escape", "../x")));
    EXPECT_FALSE(platform::FileExists(root_ + "x/user.dat"));
}

TEST_F(UserFiles, AFailedWriteKeepsTheOldFile)
{
    const std::string list = names_file(1, {{"A", "0"}});
    put("user_names.dat", list);
    put("0/user.dat", user_file({"old"}));
    // A folder where the temporary file would go makes every write fail.
    platform::MakeFolders(path("user_names.dat.tmp"));
    platform::MakeFolders(path("0/user.dat.tmp"));
    UserManager users(profiles_);
    EXPECT_EQ(users.create_user(u"B")->key(), "1");
    EXPECT_EQ(bytes_of("user_names.dat"), list);
    auto a = users.load_user(u"A");
    ASSERT_TRUE(a);
    a->set_flag("new");
    EXPECT_FALSE(users.save_user(*a));
    EXPECT_EQ(bytes_of("0/user.dat"), user_file({"old"}));
}

TEST(UserFlags, SetResetClear)
{
    User user(u"u", "1");
    user.set_flag("a");
    user.set_flag("b");
    user.reset_flag("a");
    EXPECT_FALSE(user.has_flag("a"));
    EXPECT_TRUE(user.has_flag("b"));
    user.clear_flags();
    EXPECT_TRUE(user.flags().empty());
}
