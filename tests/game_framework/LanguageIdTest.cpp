#include "game_framework/LanguageId.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

using vanto::quobel_game::get_language_id;
using vanto::quobel_game::reset_language_id;

TEST(LanguageId, ReadOnceFromTheFileAndEnglishWithoutIt)
{
    platform_test::ScratchFolder folder;
    const std::string previous = platform::CurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory(folder.path()));
    const std::string file = folder / "language_id.xml";

    reset_language_id();
    EXPECT_EQ(get_language_id(), "en");
    EXPECT_FALSE(platform::FileExists(file)); // nothing is written into the working folder

    ASSERT_TRUE(platform_test::WriteFileBytes(file, "<root><language lang=\"ru\"/></root>"));
    EXPECT_EQ(get_language_id(), "en"); // kept from the first call
    reset_language_id();
    EXPECT_EQ(get_language_id(), "ru");

    // An empty attribute keeps the id empty, so the file is read again.
    ASSERT_TRUE(platform_test::WriteFileBytes(file, "<root><language lang=\"\"/></root>"));
    reset_language_id();
    EXPECT_EQ(get_language_id(), "");
    ASSERT_TRUE(platform_test::WriteFileBytes(file, "<root><language lang=\"de\"/></root>"));
    EXPECT_EQ(get_language_id(), "de");

    ASSERT_TRUE(platform_test::WriteFileBytes(file, "<root><other lang=\"ru\"/></root>"));
    reset_language_id();
    EXPECT_EQ(get_language_id(), "en");

    reset_language_id();
    platform::SetCurrentDirectory(previous);
}
