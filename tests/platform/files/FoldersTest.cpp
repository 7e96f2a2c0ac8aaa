/*
 * Checks the folder and working-directory functions against values the tests set themselves.
 * Environment variables are replaced through a scope object that puts the former value back when
 * its block ends, so each block states the variables it depends on and leaves none changed for
 * later tests. Other tests use a scratch folder on the real disk, because they look at what the
 * functions create or how they match names there.
 */
#include "platform/files/Folders.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using platform_test::ScratchFolder;

namespace {

// Sets an environment variable for one test and restores it afterwards.
class EnvOverride {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the string
    // literals used here do.
    EnvOverride(const char* name, const char* value) : name_(name)
    {
        // The old value is copied because the setenv below may make the pointer from getenv
        // invalid.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvOverride()
    {
        // An empty optional means the variable did not exist, which is not the same as an empty
        // value, so it is removed again.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(Folders, ExecutablePathFolderAndBaseName)
{
    std::string path = ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // The folder comes with its trailing slash; the test program must be named platform_tests for
    // this to hold.
    EXPECT_EQ(ExecutableFolder() + "platform_tests", path);
    EXPECT_EQ(ExecutableBaseName(), "platform_tests");
}

TEST(Folders, XdgFoldersAndTheirDefaults)
{
    EnvOverride home("HOME", "/home/tester");
    {
        EnvOverride data("XDG_DATA_HOME", "/data/home/");
        EnvOverride config("XDG_CONFIG_HOME", "/config/home");
        EnvOverride runtime("XDG_RUNTIME_DIR", "/run/user/1000");
        // The trailing slash of the variable is dropped.
        EXPECT_EQ(UserDataFolder(), "/data/home");
        EXPECT_EQ(ConfigFolder(), "/config/home");
        EXPECT_EQ(RuntimeFolder(), "/run/user/1000");
    }
    {
        // Unset and relative values both fall back to the defaults.
        EnvOverride data("XDG_DATA_HOME", nullptr);
        EnvOverride config("XDG_CONFIG_HOME", "relative/config");
        EnvOverride runtime("XDG_RUNTIME_DIR", nullptr);
        EnvOverride tmp("TMPDIR", "/var/tmp");
        EXPECT_EQ(UserDataFolder(), "/home/tester/.local/share");
        EXPECT_EQ(ConfigFolder(), "/home/tester/.config");
        // Unlike the other folders, the temporary folder ends in a slash, added here to the
        // variable's value.
        EXPECT_EQ(TempFolder(), "/var/tmp/");
    }
    {
        EnvOverride tmp("TMPDIR", nullptr);
        EXPECT_EQ(TempFolder(), "/tmp/");
    }
}

// Without $XDG_RUNTIME_DIR the runtime folder is the user's own under the
// temporary folder: two users' locks never meet in one shared folder.
TEST(Folders, RuntimeFolderWithoutTheVariableIsPrivateToTheUser)
{
    ScratchFolder temp;
    std::string host = temp.path();
    // Drops the trailing separator, so that the expected path below has a single slash before
    // "runtime-".
    host.pop_back();
    EnvOverride runtime("XDG_RUNTIME_DIR", nullptr);
    EnvOverride tmp("TMPDIR", host.c_str());
    const std::string expected = host + "/runtime-" + std::to_string(getuid());
    EXPECT_EQ(RuntimeFolder(), expected);
    struct stat info;
    ASSERT_EQ(lstat(expected.c_str(), &info), 0) << "not made";
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(RuntimeFolder(), expected) << "a second call finds the same folder";
}

TEST(Folders, CurrentDirectoryFollowsSetWithoutCase)
{
    ScratchFolder dir;
    ASSERT_TRUE(MakeFolder(dir / "Work"));
    std::string before = CurrentDirectory();
    ASSERT_FALSE(before.empty());
    // The name on disk is "Work": the other case and the trailing backslash must both be accepted.
    ASSERT_TRUE(SetCurrentDirectory(dir / "WORK\\"));
    EXPECT_EQ(CurrentDirectory(), dir / "Work");
    EXPECT_TRUE(FileExists("..\\work"));
    EXPECT_FALSE(SetCurrentDirectory(dir / "missing"));
    // A failed change leaves the current folder as it was.
    EXPECT_EQ(CurrentDirectory(), dir / "Work");
    // The working directory belongs to the whole process, so later tests would otherwise start in
    // the scratch folder.
    ASSERT_TRUE(SetCurrentDirectory(before));
}
