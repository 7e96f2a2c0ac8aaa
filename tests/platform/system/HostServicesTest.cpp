/*
 * Checks the services a window program asks of its host, such as message boxes, clipboard, links,
 * program start, cursors and mouse capture, with a headless host in place of a desktop. Tests
 * script the host beforehand (queued answers, an unavailable clipboard, a failing launch), call
 * the service, and then read back what the host recorded. Log lines are gathered by the fixture,
 * so a test can also check what was reported. Tests without the fixture cover plain functions and
 * program start, which need no window.
 */
#include "platform/HeadlessWindowFixture.h"

#include "platform/window/Clipboard.h"
#include "platform/window/Cursor.h"
#include "platform/system/HostLog.h"
#include "platform/window/Input.h"
#include "platform/window/MessageBox.h"
#include "platform/system/Spawn.h"
#include "platform/system/Url.h"

#include <string>
#include <vector>

using namespace platform;
using namespace platform::headless;

namespace {

class HostServices : public platform::testing::HeadlessWindowTest
{
protected:
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        // The line is copied into the log, since a string_view does not own its text.
        SetHostLogSink([this](std::string_view line) { log.emplace_back(line); });
    }
    void TearDown() override
    {
        // The sink refers to this fixture, so it is removed before the fixture and its log go
        // away.
        SetHostLogSink({});
        HeadlessWindowTest::TearDown();
    }
    std::vector<std::string> log;
};

// The default button is an index counted from 0, not one of the result values.
MessageBoxRequest Box(MessageBoxButtons buttons, int defaultButton = 0)
{
    MessageBoxRequest request;
    request.text = u"Не удалось";
    request.caption = u"FATAL ERROR";
    request.buttons = buttons;
    request.icon = MessageBoxIcon::Error;
    request.defaultButton = defaultButton;
    return request;
}

} // namespace

TEST_F(HostServices, MessageBoxesAnswerTheirDefaultButton)
{
    struct Case
    {
        const char* name;
        MessageBoxButtons buttons;
        int defaultButton;
        MessageBoxResult expected;
    };
    // An index outside the box's buttons means the first one: 5 with two buttons gives Retry, and
    // -1 gives Abort.
    const Case cases[] = {
        {"OK", MessageBoxButtons::Ok, 0, MessageBoxOk},
        {"Retry/Cancel, first", MessageBoxButtons::RetryCancel, 0, MessageBoxRetry},
        {"Retry/Cancel, second", MessageBoxButtons::RetryCancel, 1, MessageBoxCancel},
        {"Abort/Retry/Ignore, first", MessageBoxButtons::AbortRetryIgnore, 0, MessageBoxAbort},
        {"Abort/Retry/Ignore, second", MessageBoxButtons::AbortRetryIgnore, 1, MessageBoxRetry},
        {"Abort/Retry/Ignore, third", MessageBoxButtons::AbortRetryIgnore, 2, MessageBoxIgnore},
        {"default past the last button", MessageBoxButtons::RetryCancel, 5, MessageBoxRetry},
        {"negative default", MessageBoxButtons::AbortRetryIgnore, -1, MessageBoxAbort},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShowMessageBox(Box(c.buttons, c.defaultButton)), c.expected) << c.name;
    // The numbers are the Win32 ones, from IDOK to IDIGNORE, so code that compares plain integers
    // keeps working.
    EXPECT_EQ(MessageBoxOk, 1);
    EXPECT_EQ(MessageBoxCancel, 2);
    EXPECT_EQ(MessageBoxAbort, 3);
    EXPECT_EQ(MessageBoxRetry, 4);
    EXPECT_EQ(MessageBoxIgnore, 5);
}

TEST_F(HostServices, MessageBoxesAnswerFromTheScriptInTurnAndAreLogged)
{
    QueueMessageBoxAnswer(MessageBoxIgnore);
    QueueMessageBoxAnswer(MessageBoxCancel);  // not a button of the second box
    EXPECT_EQ(ShowMessageBox(Box(MessageBoxButtons::AbortRetryIgnore, 1)), MessageBoxIgnore);
    // Cancel is not offered here, so the box answers its default, index 1, which is Retry.
    EXPECT_EQ(ShowMessageBox(Box(MessageBoxButtons::AbortRetryIgnore, 1)), MessageBoxRetry);
    // The unusable Cancel was taken off the queue by the box before. Had it stayed, this box,
    // which does have a Cancel button, would answer with it.
    EXPECT_EQ(ShowMessageBox(Box(MessageBoxButtons::RetryCancel)), MessageBoxRetry);  // script used up

    const auto shown = ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, u"Не удалось");
    EXPECT_EQ(shown[0].icon, MessageBoxIcon::Error);

    // Two lines for each of the three boxes: the text at even indexes, the answer at odd ones.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0], "Message box \"FATAL ERROR\": Не удалось");
    EXPECT_EQ(log[1], "Message box answer: Ignore");
    EXPECT_EQ(log[3], "Message box answer: Retry");
}

TEST_F(HostServices, ClipboardKeepsCyrillicAsBothTexts)
{
    const std::string text1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6";  // "Привет, Ёж"
    ASSERT_TRUE(SetClipboardText(text1251));
    EXPECT_EQ(GetClipboardText(), text1251);
    // The text was set as windows-1251 only; the Unicode form is derived from it.
    EXPECT_EQ(GetClipboardUnicodeText(), u"Привет, Ёж");
}

TEST_F(HostServices, UnicodeClipboardTextKeepsLettersWindows1251Lacks)
{
    ASSERT_TRUE(SetClipboardUnicodeText(u"Jörg Ёж"));
    EXPECT_EQ(GetClipboardUnicodeText(), u"Jörg Ёж");
    // The letter "ö" has no windows-1251 code and becomes "?", while the Unicode text above keeps
    // it.
    EXPECT_EQ(GetClipboardText(), "J?rg \xA8\xE6");

    // The length 7 is given explicitly, since a view made from the bare literal would already end
    // at the zero and show nothing about the clipboard's own cut.
    ASSERT_TRUE(SetClipboardUnicodeText(std::u16string_view(u"one\0two", 7)));
    EXPECT_EQ(GetClipboardUnicodeText(), u"one");
}

TEST_F(HostServices, ClipboardTextEndsAtItsZeroAndFailuresGiveEmptyText)
{
    ASSERT_TRUE(SetClipboardText(std::string_view("one\0two", 7)));
    EXPECT_EQ(GetClipboardText(), "one");

    SetClipboardFromOtherProgram("日本 Ж");  // no windows-1251 form for the first two
    EXPECT_EQ(GetClipboardText(), "?? \xC6");
    EXPECT_EQ(GetClipboardUnicodeText(), u"日本 Ж");

    // There was readable text just before, so the empty results below come from the failure and
    // not from an empty clipboard.
    SetClipboardAvailable(false);
    EXPECT_FALSE(SetClipboardText("x"));
    EXPECT_EQ(GetClipboardText(), "");
    EXPECT_EQ(GetClipboardUnicodeText(), u"");
}

TEST(UrlCheck, OnlyHttpAndHttpsAddressesAreOpened)
{
    struct Case
    {
        const char* url;
        bool openable;
    };
    // The scheme counts without regard to case and must start at the first character, so a leading
    // space or "-" refuses the address. Something must follow the "//", and control characters
    // such as a line feed or 0x7F refuse it anywhere in the text.
    const Case cases[] = {
        {"http://example.org/", true},
        {"https://example.org/path?q=1&r=2", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"http://", false},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"ftp://example.org", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"survey.url", false},
        {"-http://example.org", false},
        {" http://example.org", false},
        {"http:example.org", false},
        {"http://example.org/\nsecond line", false},
        {"http://example.org/\x7F", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.url;
}

TEST_F(HostServices, RefusedAddressesAreNeverLaunchedAndReportFailure)
{
    EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(OpenUrl("x-scheme-handler:evil"));
    EXPECT_TRUE(OpenedUrls().empty());
    ASSERT_FALSE(log.empty());
    // A refusal is reported in the log as well as by the result.
    EXPECT_NE(log.back().find("Refused"), std::string::npos);

    // A windows-1251 address is handed on as UTF-8.
    EXPECT_TRUE(OpenUrl("https://example.org/\xEF\xF0\xE8"));
    // The list holds this address alone, so neither refused one reached the launcher.
    EXPECT_EQ(OpenedUrls(), (std::vector<std::string>{"https://example.org/при"}));

    SetUrlLaunchFails(true);
    // The address itself is acceptable; here the failed launch is what makes the result false.
    EXPECT_FALSE(OpenUrl("http://example.org/"));
}

TEST(Spawn, StartsProgramsWithoutAShellAndReportsMissingOnes)
{
    // The first element is the program, given without a folder, and the rest are its arguments.
    EXPECT_TRUE(detail::SpawnDetached({"true"}));
    // Shell syntax is just part of one argument's text.
    EXPECT_TRUE(detail::SpawnDetached({"true", "$(touch /nonexistent/x); rm -rf ~"}));
    // A program that cannot be started must be reported to the caller, not just end unnoticed in a
    // child process.
    EXPECT_FALSE(detail::SpawnDetached({"no-such-program-vorlane-test"}));
    EXPECT_FALSE(detail::SpawnDetached({}));
}

TEST(CursorPlanes, AndXorPlanesBecomeHostDataAndMask)
{
    struct Case
    {
        const char* name;
        std::uint8_t andBits;
        std::uint8_t xorBits;
        std::uint8_t data;
        std::uint8_t mask;
    };
    // Each mask bit is the inverse of the AND bit, and each data bit is the inverse of AND xor
    // XOR. For the mixed row, 0x33 xor 0x55 is 0x66, whose inverse is 0x99, and the inverse of
    // 0x33 is 0xCC.
    const Case cases[] = {
        {"black", 0x00, 0x00, 0xFF, 0xFF},
        {"white", 0x00, 0xFF, 0x00, 0xFF},
        {"transparent", 0xFF, 0x00, 0x00, 0x00},
        {"inverted", 0xFF, 0xFF, 0xFF, 0x00},
        {"mixed: black, white, clear, invert pairs", 0x33, 0x55, 0x99, 0xCC},
    };
    for (const Case& c : cases) {
        CursorPlane andPlane{};
        CursorPlane xorPlane{};
        andPlane.fill(c.andBits);
        xorPlane.fill(c.xorBits);
        const HostCursorPlanes host = ToHostCursorPlanes(andPlane, xorPlane);
        EXPECT_EQ(host.data[0], c.data) << c.name;
        EXPECT_EQ(host.mask[0], c.mask) << c.name;
        // Byte 127 ends a plane of 32 by 32 pixels at one bit each, so the conversion must reach
        // the whole plane.
        EXPECT_EQ(host.data[127], c.data) << c.name;
    }
}

TEST_F(HostServices, CursorsCaptureAndPointer)
{
    CursorPlane andPlane{};
    CursorPlane xorPlane{};
    andPlane.fill(0xFF);
    const Cursor hand = Cursor::FromPlanes(andPlane, xorPlane, Point{11, 4});
    // The hot spot is held inside the 32 by 32 picture: 40 becomes 31 and -3 becomes 0.
    const Cursor clamped = Cursor::FromPlanes(andPlane, xorPlane, Point{40, -3});
    EXPECT_TRUE(hand.IsCustom());
    EXPECT_EQ(hand.HotSpot(), (Point{11, 4}));
    EXPECT_EQ(clamped.HotSpot(), (Point{31, 0}));
    // The planes are the same; the cursors were made with different hot spots and must not compare
    // equal.
    EXPECT_FALSE(hand == clamped);

    SetCursor(hand);
    EXPECT_EQ(ShownCursor(), hand);
    EXPECT_EQ(GetCursor(), hand);
    SetCursor(Cursor::System(SystemCursor::IBeam));
    EXPECT_EQ(ShownCursor(), Cursor::System(SystemCursor::IBeam));
    EXPECT_EQ(ShownCursor().Kind(), SystemCursor::IBeam);
    ShowSystemCursor(false);
    EXPECT_FALSE(IsCursorShown());
    ShowSystemCursor(true);
    EXPECT_TRUE(IsCursorShown());

    SetCapture(window.Id());
    EXPECT_TRUE(IsMouseCaptured());
    EXPECT_EQ(CaptureWindow(), window.Id());
    ReleaseCapture();
    EXPECT_FALSE(IsMouseCaptured());
    // Zero stands for no window.
    EXPECT_EQ(CaptureWindow(), 0u);

    // Placing the pointer over the window moves the mouse there.
    ClearEvents();
    // In client coordinates this is (110 - 100, 60 - 50), the (10, 10) packed into the event
    // below.
    SetCursorScreenPos(Point{110, 60});  // client origin is (100, 50)
    EXPECT_EQ(GetCursorScreenPos(), (Point{110, 60}));
    EXPECT_EQ(platform::testing::DrainEvents(),
              (std::vector<Event>{Event{window.Id(), msg::MouseMove, 0, PackPoint(10, 10)}}));
}
