/*
 * Runs UserManager on real files in a scratch folder and compares what it leaves on disk with
 * bytes built by hand. names_file and user_file build the list of users and a single profile, and
 * the UserFiles fixture writes and reads files below a profiles folder. A typical test lays out
 * files, opens a manager on them, acts and checks the disk; several then open a second manager to
 * see what the next start would read. The rule behind the recovery tests is that a saved game
 * stays in place whatever happens to the list.
 */
#include "game_framework/logic/User.h"
#include "game_framework/logic/UserManager.h"

#include "platform/ScratchFolder.h"
#include "platform/files/FileFaults.h"
#include "vanto/StreamFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <vector>

using namespace vanto::quobel_game::logic;
using stream_fixtures::header;
using stream_fixtures::le32;
using stream_fixtures::str;

namespace {

// A wide string in stream form, for ASCII names.
std::string wstr(const std::string& text)
{
    // The length counts characters, not bytes. Each character takes two bytes, low byte first, so
    // "A" becomes the length 1, then 'A' and 0.
    std::string bytes = le32(static_cast<std::uint32_t>(text.size()));
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// Builds user_names.dat: the number for the next new user's key, the count, then a name and key
// for each user. Entries keep the order given, which matters because the tests compare whole
// files.
std::string names_file(std::int32_t next_key, std::initializer_list<std::pair<std::string, std::string>> users)
{
    std::string bytes = header() + le32(static_cast<std::uint32_t>(next_key)) +
                        le32(static_cast<std::uint32_t>(users.size()));
    for (const auto& [name, key] : users)
        bytes += wstr(name) + str(key);
    return bytes;
}

// Builds a user.dat that holds only flags. Pass them in sorted order, as the manager writes them:
// "intro_seen" comes before "tutorial_played" even when it was set later.
std::string user_file(std::initializer_list<std::string> flags)
{
    std::string bytes = header() + le32(0) + le32(static_cast<std::uint32_t>(flags.size()));
    for (const std::string& flag : flags)
        bytes += str(flag);
    return bytes + le32(0) + le32(0);
}

// Google Test makes a new fixture object for each test, so each one gets its own ScratchFolder and
// no files carry over.
class UserFiles : public ::testing::Test {
protected:
    std::string path(const std::string& relative) const { return profiles_ + "/" + relative; }
    void put(const std::string& relative, const std::string& bytes) const
    {
        // A path that starts with "/" is used as it is, which lets a test place files outside the
        // profiles folder.
        const std::string full = relative.starts_with("/") ? relative : path(relative);
        // A failed ASSERT returns from this helper only; the calling test is marked as failed but
        // runs on.
        ASSERT_TRUE(platform_test::WriteFileBytes(full, bytes)) << full;
    }
    std::string bytes_of(const std::string& relative) const { return platform_test::ReadFileBytes(path(relative)); }
    bool exists(const std::string& relative) const { return platform::FileExists(path(relative)); }

    // Members are built in the order they are declared, and each of these needs the one before it,
    // so the order must stay. No slash is added between root_ and "profiles", so the scratch path
    // has to end in one.
    platform_test::ScratchFolder scratch_;
    const std::string root_ = scratch_.path();
    const std::string profiles_ = root_ + "profiles";
};

} // namespace

TEST_F(UserFiles, NewUsersGetKeysZeroAndOneAndTheFilesRoundTrip)
{
    {
        // The block ends the first manager's life before the files are checked and a second
        // manager opens them.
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
    // The leading 2 is the next free key. It is stored rather than worked out from the entries,
    // and the second manager gives it to Carl below.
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
    // The next key is 3. C has an entry but no folder, so a user without files is moved like any
    // other.
    put("user_names.dat", names_file(3, {{"A", "0"}, {"B", "1"}, {"C", "2"}}));
    put("0/game.sav", "save of A");
    put("1/game.sav", "save of B");
    UserManager users(profiles_);
    users.remove_user(u"A");
    // C, the last entry, fills the gap left by A, so the order becomes C, B. The next key stays 3
    // although only two users remain.
    EXPECT_EQ(bytes_of("user_names.dat"), names_file(3, {{"C", "2"}, {"B", "1"}}));
    EXPECT_FALSE(exists("0"));
    EXPECT_TRUE(exists("1/game.sav"));
    EXPECT_FALSE(users.has_user(u"A"));
    EXPECT_EQ(users.create_user(u"D")->key(), "3"); // keys are never reused
}

TEST_F(UserFiles, ADamagedOrMissingUserFileGivesAFreshUserThatKeepsItsFolder)
{
    put("user_names.dat", names_file(2, {{"Damaged", "0"}, {"Missing", "1"}}));
    // Promises five flags but holds one, so reading fails. The one flag that could be read is
    // dropped too: the user comes back with no flags.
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
    // Loading a damaged profile does not touch the list, so both users keep their names and keys.
    EXPECT_EQ(bytes_of("user_names.dat"), names_file(2, {{"Damaged", "0"}, {"Missing", "1"}}));
}

TEST_F(UserFiles, ALostListNeverHandsOutAnExistingFolder)
{
    // There is no list here, only folders. A game.sav or a user.dat alone is enough to make a
    // numbered folder count as a user's, so 0 and 1 are taken and the new user gets 2.
    put("0/game.sav", "someone's save");
    put("1/user.dat", user_file({}));
    UserManager users(profiles_);
    EXPECT_EQ(users.create_user(u"New")->key(), "2");
    EXPECT_EQ(bytes_of("0/game.sav"), "someone's save");
    EXPECT_EQ(bytes_of("user_names.dat"), names_file(3, {{"User_0", "0"}, {"User_1", "1"}, {"New", "2"}}));
}

TEST_F(UserFiles, AListThatLostAProfileIsMadeAgainFromTheFolders)
{
    // Ann's profile in folder 0 and Bo's in folder 1, each with a saved game.
    const std::string whole = names_file(2, {{"Ann", "0"}, {"Bo", "1"}});
    std::string changed_key = whole;
    // Finds Ann's key because it is the last '0' character in the file: Bo's entry after it holds
    // the character '1', and lengths and counts are binary.
    changed_key[changed_key.rfind('0')] = 'a'; // Ann's key "0" made "a"
    // names_file cannot make a broken entry, so Ann's is added by hand with a huge key length and
    // a single byte behind it. The count, which sits after the header and the four bytes of the
    // next key, is then raised from 1 to 2 to cover it.
    std::string endless_key = names_file(2, {{"Bo", "1"}}) + wstr("Ann") + le32(0xFFFFFFFFu) + "0";
    endless_key.replace(header().size() + 4, 4, le32(2));
    struct Case {
        const char* name;
        std::optional<std::string> list; // none: no list at all
        std::set<std::u16string> names;  // the users afterwards
    };
    const Case cases[] = {
        {"a key changed to a letter", changed_key, {u"Bo", u"User_0"}},
        {"a key of length 0xFFFFFFFF", endless_key, {u"Bo", u"User_0"}},
        {"no list", std::nullopt, {u"User_0", u"User_1"}},
        // Two names on one key: the first keeps it, Bo comes back from his folder.
        {"a repeated key", names_file(2, {{"Ann", "0"}, {"Eve", "0"}}), {u"Ann", u"User_1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scratch folder, so files from the case before, such as its set-aside
        // list, must go first.
        platform::DeleteTree(profiles_);
        if (c.list)
            put("user_names.dat", *c.list);
        put("0/user.dat", user_file({"ann"}));
        put("0/game.sav", "Ann's day 3");
        put("1/user.dat", user_file({"bo"}));
        put("1/game.sav", "Bo's day 5");
        {
            UserManager users(profiles_);
            EXPECT_TRUE(users.names_recovered());
            // Compared as sets, because the order of recovered users is not part of what is
            // checked here.
            EXPECT_EQ(std::set<std::u16string>(users.names().begin(), users.names().end()), c.names);
            if (c.list) {
                // The bad list is kept byte for byte under a second name. With no list at all
                // there is nothing to set aside.
                EXPECT_EQ(bytes_of("user_names.dat.damaged"), *c.list);
            } else {
                EXPECT_FALSE(exists("user_names.dat.damaged"));
            }
            // Each folder is one user's, reading its own profile.
            std::set<std::string> keys;
            for (const std::u16string& name : c.names) {
                auto user = users.load_user(name);
                ASSERT_TRUE(user);
                keys.insert(user->key());
                // The flag was written into the folder by hand, so it shows which profile was read
                // whatever name the user came back with.
                EXPECT_TRUE(user->has_flag(user->key() == "0" ? "ann" : "bo"));
            }
            EXPECT_EQ(keys, (std::set<std::string>{"0", "1"}));
            // Folders 0 and 1 are both taken, so the next key is 2 even in the cases where the
            // list was unreadable or absent.
            EXPECT_EQ(users.create_user(u"New")->key(), "2");
            // A name the damaged list held on another's key deletes nothing.
            users.remove_user(u"Eve");
        }
        EXPECT_EQ(bytes_of("0/game.sav"), "Ann's day 3");
        EXPECT_EQ(bytes_of("1/game.sav"), "Bo's day 5");
        // The rebuilt list must be good enough that the next start has nothing to recover. The
        // extra name is "New", created above.
        UserManager again(profiles_);
        EXPECT_FALSE(again.names_recovered());
        EXPECT_EQ(again.names().size(), c.names.size() + 1);
    }
}

TEST_F(UserFiles, AFirstStartFindsNothingToRecover)
{
    put("highscores/highscores.hs", "scores");
    // A number as a folder name is not enough: without a user.dat or game.sav it is no profile. As
    // nothing is recovered, no list is written either.
    put("3/notes.txt", "no profile here");
    UserManager users(profiles_);
    EXPECT_FALSE(users.names_recovered());
    EXPECT_TRUE(users.names().empty());
    EXPECT_FALSE(exists("user_names.dat"));
}

TEST_F(UserFiles, KeysThatAreNoFolderNamesAreLeftOutAndNothingIsDeleted)
{
    // Joined to the profiles path, an empty key would mean the profiles folder itself and "../x" a
    // folder beside it. Removing such a user would delete far more than a profile, so only "5" is
    // accepted.
    put("user_names.dat", names_file(9, {{"Empty", ""}, {"Escape", "../x"}, {"Good", "5"}, {"Abs", "/tmp"}}));
    put("highscores/highscores.hs", "scores");
    // This is where "../x" leads from the profiles folder, so the file shows whether anything
    // reached outside.
    put(root_ + "x/keep.txt", "outside");
    UserManager users(profiles_);
    EXPECT_EQ(std::vector<std::u16string>(users.names().begin(), users.names().end()),
              std::vector<std::u16string>{u"Good"});
    EXPECT_FALSE(users.load_user(u"Empty"));
    users.remove_user(u"Empty");
    users.remove_user(u"Escape");
    EXPECT_TRUE(exists("highscores/highscores.hs"));
    EXPECT_TRUE(platform::FileExists(root_ + "x/keep.txt"));
    // This User is built directly and never passed through the list, so save_user has to refuse
    // the key itself.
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
    // The user is still created in memory with key 1, although the list on disk could not be
    // written and keeps only A.
    EXPECT_EQ(users.create_user(u"B")->key(), "1");
    EXPECT_EQ(bytes_of("user_names.dat"), list);
    auto a = users.load_user(u"A");
    ASSERT_TRUE(a);
    a->set_flag("new");
    EXPECT_FALSE(users.save_user(*a));
    EXPECT_EQ(bytes_of("0/user.dat"), user_file({"old"}));
}

TEST_F(UserFiles, AnUnreadableListIsKeptAsideAndItsUsersAreFoundAgainInTheirFolders)
{
    const std::string whole = names_file(3, {{"Ann", "0"}, {"Bo", "1"}, {"Cy", "2"}});
    struct Case {
        const char* name;
        std::string list;
        std::set<std::u16string> names; // the users afterwards
    };
    // Folders 0, 1, 2 and 10 hold a user.dat or a game.sav and come back as users; 5 and
    // highscores do not. Cutting three bytes damages the key of the third entry, so Ann and Bo
    // keep their names while Cy returns as User_2.
    const Case cases[] = {
        {"empty", "", {u"User_0", u"User_1", u"User_2", u"User_10"}},
        {"garbage", "not a list at all", {u"User_0", u"User_1", u"User_2", u"User_10"}},
        // What was read before the cut keeps its names.
        {"cut in the third entry", whole.substr(0, whole.size() - 3), {u"Ann", u"Bo", u"User_2", u"User_10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DeleteTree(profiles_);
        put("user_names.dat", c.list);
        put("0/user.dat", user_file({"zero"}));
        put("0/game.sav", "save of 0");
        put("1/user.dat", user_file({"one"}));
        put("2/game.sav", "a save without a profile file");
        put("10/user.dat", header() + le32(0) + le32(7)); // cut
        put("5/notes.txt", "no profile here");
        put("highscores/highscores.hs", "scores");
        {
            UserManager users(profiles_);
            EXPECT_TRUE(users.names_recovered());
            EXPECT_EQ(std::set<std::u16string>(users.names().begin(), users.names().end()), c.names);
            // Folder 2 has no user.dat and the one in 10 breaks off before its flags; both still
            // count as users but are reported here. The order is by number: as text, "10" would
            // come before "2".
            EXPECT_EQ(users.unreadable_profiles(), (std::vector<std::string>{"2", "10"}));
            EXPECT_EQ(bytes_of("user_names.dat.damaged"), c.list);
            // One above the highest folder in use, 10, and not the first gap, 3.
            EXPECT_EQ(users.create_user(u"New")->key(), "11");
            // Each user found again reads its own profile.
            for (const std::u16string& name : c.names) {
                auto user = users.load_user(name);
                ASSERT_TRUE(user);
                if (user->key() == "0") {
                    EXPECT_TRUE(user->has_flag("zero"));
                }
                if (user->key() == "1") {
                    EXPECT_TRUE(user->has_flag("one"));
                }
            }
        }
        EXPECT_EQ(bytes_of("0/game.sav"), "save of 0");
        // Recovery reports the cut profile but leaves its bytes as they were.
        EXPECT_EQ(bytes_of("10/user.dat"), header() + le32(0) + le32(7));
        // The list made again reads whole at the next start.
        UserManager again(profiles_);
        EXPECT_FALSE(again.names_recovered());
        EXPECT_EQ(again.names().size(), c.names.size() + 1);
    }
}

TEST_F(UserFiles, TemporaryFilesAreMadeNewAndNeverWriteThroughALink)
{
    namespace fs = std::filesystem;
    put(root_ + "outside.txt", "outside");
    put("user_names.dat", names_file(1, {{"Ann", "0"}}));
    put("0/user.dat", user_file({}));
    // Each temporary name is a link to the outside file, so opening one for plain writing would
    // overwrite that file. The three saves below, list, profile and last user, use one of these
    // names each.
    for (const char* name : {"user_names.dat.tmp", "last_logged_user.dat.tmp", "0/user.dat.tmp"})
        fs::create_symlink(fs::path(root_ + "outside.txt"), fs::path(path(name)));
    UserManager users(profiles_);
    EXPECT_TRUE(users.save_names());
    auto user = users.load_user(u"Ann");
    ASSERT_TRUE(user);
    user->set_flag("f");
    EXPECT_TRUE(users.save_user(*user));
    EXPECT_TRUE(users.set_last_user(u"Ann"));
    EXPECT_EQ(platform_test::ReadFileBytes(root_ + "outside.txt"), "outside");
    for (const char* name : {"user_names.dat", "last_logged_user.dat", "0/user.dat"}) {
        // Had a link been moved into place as it was, the final name would now be a link as well.
        // Each must be a real file, with no temporary one left over.
        EXPECT_FALSE(fs::is_symlink(fs::path(path(name)))) << name;
        EXPECT_FALSE(exists(std::string(name) + ".tmp")) << name;
    }
    EXPECT_EQ(bytes_of("0/user.dat"), user_file({"f"}));
}

TEST_F(UserFiles, PipesWhereProfileFilesGoReadAsDamagedWithoutWaiting)
{
    put("user_names.dat", names_file(1, {{"Ann", "0"}}));
    ASSERT_TRUE(platform::MakeFolders(path("0")));
    // Opening a pipe to read normally waits until somebody writes to it, and nobody does here. If
    // the manager opened these like plain files, the test would hang rather than fail.
    ASSERT_TRUE(platform::MakeNamedPipe(path("0/user.dat")));
    ASSERT_TRUE(platform::MakeNamedPipe(path("last_logged_user.dat")));
    UserManager users(profiles_);
    // A last-user file that cannot be read counts as no last user.
    EXPECT_EQ(users.last_user_name(), u"");
    auto ann = users.load_user(u"Ann");
    ASSERT_TRUE(ann);
    EXPECT_TRUE(ann->flags().empty());
    EXPECT_TRUE(users.save_user(*ann)); // the pipe gives way to the profile
    EXPECT_EQ(bytes_of("0/user.dat"), user_file({}));
}

TEST(UserFlags, SetResetClear)
{
    User user(u"u", "1");
    user.set_flag("a");
    user.set_flag("b");
    // reset_flag takes away the one flag named; clear_flags below takes away the rest.
    user.reset_flag("a");
    EXPECT_FALSE(user.has_flag("a"));
    EXPECT_TRUE(user.has_flag("b"));
    user.clear_flags();
    EXPECT_TRUE(user.flags().empty());
}

TEST_F(UserFiles, AProfileWhoseFolderDidNotConfirmItIsNotReportedSaved)
{
    put("user_names.dat", names_file(1, {{"Ann", "0"}}));
    UserManager users(profiles_);
    auto ann = users.load_user(u"Ann");
    ASSERT_TRUE(ann);
    ann->set_flag("new");
    // Makes the sync of the folder fail for this file. That step comes after the new file is in
    // place, so the save reports failure although the new bytes can already be read.
    platform::SetFileFault(platform::FileFaultStep::FolderSync, "0/user.dat");
    EXPECT_FALSE(users.save_user(*ann));
    // The fault is set through a free function and not on the manager, so it has to be cleared
    // before the second save. The check above is an EXPECT, which lets the test reach this line
    // even when it fails.
    platform::ClearFileFaults();
    EXPECT_EQ(bytes_of("0/user.dat"), user_file({"new"})); // in place all the same
    EXPECT_TRUE(users.save_user(*ann));
}
