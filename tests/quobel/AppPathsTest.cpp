// The process's folders and the localized form of data paths.

#include "quobel/AppPaths.h"
#include "quobel/gui/Skin.h"
#include "vanto/log/LogLevels.h"

#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vanto::quobel;
using platform_test::ScratchFolder;

namespace {

struct Paths : ::testing::Test {
    ScratchFolder dir;
    std::string data_home = dir / "share";

    void SetUp() override
    {
        setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        reset_paths();
    }
    void TearDown() override { reset_paths(); }
};

} // namespace

// Runs before any test asks for a path: the channel exists from the static
// objects on, before a start-up lowers the thresholds, so "+*" in "!" alone
// turns it on.
TEST(PathLog, TheChannelExistsBeforeTheFirstPath)
{
    EXPECT_NE(vanto::LogLevelTable::global().levels_of("QuobelWrapper.PathManager"), nullptr);
}

TEST_F(Paths, UserFilesGoUnderTheProductPathOrBesideTheExecutable)
{
    EXPECT_EQ(user_data_path("cached"), platform::ExecutableFolder() + "cached") << "no postfix yet";
    EXPECT_EQ(product_path(), "");

    reset_paths();
    set_path_postfix("A/B/C");
    EXPECT_EQ(user_data_path("config/config_user.cfg.xml"), data_home + "/A/B/C/config/config_user.cfg.xml");
    EXPECT_EQ(system_user_path(), data_home + "/");
    EXPECT_TRUE(platform::IsFolder(data_home + "/A/B/C")) << "the product path is created";

    set_path_postfix("Other/");
    EXPECT_EQ(product_path(), data_home + "/A/B/C/") << "a postfix set later changes nothing";

    reset_paths();
    set_path_postfix("Tarvik/Vorlane/");
    EXPECT_EQ(product_path(), data_home + "/Tarvik/Vorlane/") << "no second separator";
}

TEST_F(Paths, LocalizedDataPathsAreLowerCasedAsciiBelowTheLanguageFolder)
{
    Skin::set_language_id("en");
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"data/images/logo.png", "data/en/images/logo.png"},
        {"data/Images/Logo.PNG", "data/en/images/logo.png"},
        {"DATA/x.png", "data/en/x.png"},
        {"C:\\Game\\Data\\fonts\\a.txt", "data/en\\fonts\\a.txt"},
        {"data/\xC0\xC1.png", "data/en/\xC0\xC1.png"}, // Cyrillic letters keep their case
        {"sounds/click.wav", "sounds/click.wav"},      // no data folder: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(localized_data_path(c.path), c.expected) << c.path;
}
