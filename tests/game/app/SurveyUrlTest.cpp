// The exit survey's link file: which line gives the address, and which
// addresses reach the opener.

#include "game/app/SurveyUrl.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;

TEST(SurveyUrlReader, TheUrlLineOfTheShortcutGivesTheAddress)
{
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> url;
    };
    const std::vector<Case> cases = {
        {"windows shortcut", "[InternetShortcut]\r\nURL=https://example.org/form\r\n", "https://example.org/form"},
        {"no section", "URL=http://example.org/", "http://example.org/"},
        {"key case and spaces", "[internetshortcut]\n  url =  https://a.b/c?d=1  \n", "https://a.b/c?d=1"},
        {"byte order mark", "\xEF\xBB\xBF[InternetShortcut]\nURL=https://a.b/", "https://a.b/"},
        {"first line wins", "[InternetShortcut]\nURL=https://first/\nURL=https://second/\n", "https://first/"},
        {"other section skipped", "[Other]\nURL=https://wrong/\n[InternetShortcut]\nURL=https://right/\n",
         "https://right/"},
        {"only in another section", "[{000214A0-0000-0000-C000-000000000046}]\nURL=https://x/\n", std::nullopt},
        {"comment and other keys", "; note\n[InternetShortcut]\nIconIndex=0\nURLX=https://x/\nURL=https://y/\n",
         "https://y/"},
        {"equals in the value", "URL=https://a.b/?x=1&y=2", "https://a.b/?x=1&y=2"},
        {"empty value", "[InternetShortcut]\nURL=\n", std::nullopt},
        {"nul in the value", std::string("URL=https://a\0b/", 16), std::nullopt},
        {"no url line", "[InternetShortcut]\nIconFile=x.ico\n", std::nullopt},
        {"empty file", "", std::nullopt},
        {"unclosed section ends the shortcut", "[InternetShortcut\nURL=https://x/\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_survey_url(c.text), c.url) << c.name;
}

namespace {

struct SurveyLinkFile : ::testing::Test {
    platform_test::ScratchFolder folder;
    // Built from folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    std::string path = folder / "survey.url";
    std::vector<std::string> opened;
    bool launch_works = true;
    // Stands in for the system's launcher: it notes the address and answers with launch_works as
    // it is at the call, so a test can change the answer later.
    UrlOpener opener = [this](std::string_view url) {
        opened.emplace_back(url);
        return launch_works;
    };

    void write(const std::string& text) { ASSERT_TRUE(platform_test::WriteFileBytes(path, text)); }
};

} // namespace

TEST_F(SurveyLinkFile, OnlyAnHttpOrHttpsAddressReachesTheOpener)
{
    struct Case {
        std::string line;
        SurveyOpen result;
    };
    // The scheme is matched without regard to case. The address with the escape character is
    // refused although it begins with https, and a file with no address gives no_url and not
    // refused.
    const std::vector<Case> cases = {
        {"URL=https://example.org/survey", SurveyOpen::opened},
        {"URL=HTTP://example.org/", SurveyOpen::opened},
        {"URL=file:///etc/passwd", SurveyOpen::refused},
        {"URL=/usr/bin/xterm", SurveyOpen::refused},
        {"URL=javascript:alert(1)", SurveyOpen::refused},
        {"URL=https://example.org/\x1b[2J", SurveyOpen::refused},
        {"IconIndex=1", SurveyOpen::no_url},
    };
    for (const Case& c : cases) {
        opened.clear();
        write("[InternetShortcut]\r\n" + c.line + "\r\n");
        EXPECT_EQ(open_survey_url(path, opener), c.result) << c.line;
        // Dropping the four characters of "URL=" leaves the address, which must reach the opener
        // exactly as written, capitals included.
        if (c.result == SurveyOpen::opened)
            EXPECT_EQ(opened, std::vector<std::string>{c.line.substr(4)}) << c.line;
        else
            EXPECT_TRUE(opened.empty()) << c.line;
    }
}

TEST_F(SurveyLinkFile, AMissingOrOversizedFileOrAFailedLaunchOpensNothing)
{
    // Nothing has been written to the new scratch folder yet.
    EXPECT_EQ(open_survey_url(path, opener), SurveyOpen::no_file);

    // The text before the filler is 24 bytes long, so the file is 24 bytes over the limit. It
    // counts as no file at all and is not read in part.
    write("URL=https://example.org/" + std::string(survey_url_max_size, 'a'));
    EXPECT_EQ(open_survey_url(path, opener), SurveyOpen::no_file);
    EXPECT_TRUE(opened.empty());

    write("URL=https://example.org/");
    launch_works = false;
    EXPECT_EQ(open_survey_url(path, opener), SurveyOpen::launch_failed);
    // An opener that holds no function counts as a failed launch and must not be called.
    EXPECT_EQ(open_survey_url(path, UrlOpener()), SurveyOpen::launch_failed);
}

TEST(SurveyLinkPath, TheLinkLiesBesideTheExecutable)
{
    const std::string path = survey_url_path();
    // The size is tested first because the subtraction is unsigned: for a path shorter than 11
    // characters it would wrap round and substr would throw.
    EXPECT_EQ(path.size() >= 11 ? path.substr(path.size() - 11) : path, "/survey.url");
}
