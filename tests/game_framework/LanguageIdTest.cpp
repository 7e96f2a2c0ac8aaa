#include "game_framework/LanguageId.h"

#include "platform/ScratchFolder.h"
#include "quobel/xml/Document.h"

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
    // A missing file is made with the language taken.
    {
        vanto::quobel::xml::Document written;
        std::u16string lang;
        ASSERT_TRUE(written.load(file));
        ASSERT_TRUE(vanto::quobel::xml::get_attribute(written, "root/language", "lang", lang));
        EXPECT_EQ(lang, u"en");
        EXPECT_EQ(platform_test::ReadFileBytes(file).rfind("<?xml version=\"1.0\" encoding=\"windows-1251\"?>", 0), 0u);
    }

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

    // A file without the element gets it, and keeps what it held.
    ASSERT_TRUE(platform_test::WriteFileBytes(file, "<root><other lang=\"ru\"/></root>"));
    reset_language_id();
    EXPECT_EQ(get_language_id(), "en");
    {
        vanto::quobel::xml::Document written;
        std::u16string lang;
        ASSERT_TRUE(written.load(file));
        ASSERT_TRUE(vanto::quobel::xml::get_attribute(written, "root/language", "lang", lang));
        EXPECT_EQ(lang, u"en");
        ASSERT_TRUE(vanto::quobel::xml::get_attribute(written, "root/other", "lang", lang));
        EXPECT_EQ(lang, u"ru");
    }

    // One that is there but cannot be read is not replaced.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    ASSERT_TRUE(platform_test::WriteFileBytes(file, deep));
    reset_language_id();
    EXPECT_EQ(get_language_id(), "en");
    EXPECT_EQ(platform_test::ReadFileBytes(file), deep);

    reset_language_id();
    platform::SetCurrentDirectory(previous);
}
