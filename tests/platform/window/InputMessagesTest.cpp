/*
 * Feeds made-up keyboard, text, mouse, window and timer input to a headless window and compares
 * the queued events with Win32-style messages. A typical test injects input, empties the queue
 * with DrainEvents and checks message, wParam and lParam in order. Held keys, buttons and mouse
 * capture carry over from one injection to the next, so the order of calls shapes the expected
 * flags, and loops release what they press before the next case. Timer tests poll one event at a
 * time or move a manual clock. The last tests cover window ids, registered message numbers and
 * callbacks that run during a poll.
 */
#include "platform/HeadlessWindowFixture.h"

#include "platform/system/Clock.h"
#include "platform/window/Input.h"
#include "platform/window/InputTranslator.h"
#include "platform/window/KeyCodes.h"

#include <csignal>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::headless;
using platform::testing::DrainEvents;

namespace {

// The low part of a key message's lParam is a repeat count, here 1; the flags above it tell a
// first press, a repeat and a release apart.
constexpr std::intptr_t kDown = 1;
constexpr std::intptr_t kRepeat = 1 | KeyFlagWasDown;
// A release also says the key was down before, so it carries both flags.
constexpr std::intptr_t kUp = 1 | KeyFlagWasDown | KeyFlagReleased;

class InputMessages : public platform::testing::HeadlessWindowTest
{
protected:
    // Reads the window's id at the time of the call, so an expected event has to be built while
    // the window it belongs to is still open.
    Event E(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) const
    {
        return Event{window.Id(), message, wParam, lParam};
    }
};

} // namespace

TEST(KeyTranslation, HostKeyCodesGiveVirtualKeys)
{
    struct Case
    {
        const char* name;
        KeyCode code;
        VirtualKey expected;
    };
    // Expected values are Win32 virtual-key codes. Left and right modifiers share one code, as do
    // the two Enter keys, and a key without a match gives 0. Runs of keys are reached by offset:
    // Kp1 + 8 is keypad 9, so 97 + 8 = 105, and F1 + 3 is F4, so 112 + 3 = 115.
    const Case cases[] = {
        {"backspace", keycode::Backspace, 8},
        {"tab", keycode::Tab, 9},
        {"enter", keycode::Return, 13},
        {"keypad enter", keycode::KpEnter, 13},
        {"left shift", keycode::LShift, 16},
        {"right shift", keycode::RShift, 16},
        {"left ctrl", keycode::LCtrl, 17},
        {"right ctrl", keycode::RCtrl, 17},
        {"left alt", keycode::LAlt, 18},
        {"right alt", keycode::RAlt, 18},
        {"escape", keycode::Escape, 27},
        {"space", keycode::Space, 32},
        {"page up", keycode::PageUp, 33},
        {"page down", keycode::PageDown, 34},
        {"end", keycode::End, 35},
        {"home", keycode::Home, 36},
        {"left", keycode::Left, 37},
        {"up", keycode::Up, 38},
        {"right", keycode::Right, 39},
        {"down", keycode::Down, 40},
        {"insert", keycode::Insert, 45},
        {"delete", keycode::Delete, 46},
        {"digit 0", '0', 48},
        {"digit 9", '9', 57},
        {"letter a", 'a', 65},
        {"letter m", 'm', 77},
        {"letter z", 'z', 90},
        {"keypad 0", keycode::Kp0, 96},
        {"keypad 1", keycode::Kp1, 97},
        {"keypad 9", keycode::Kp1 + 8, 105},
        {"keypad multiply", keycode::KpMultiply, 106},
        {"keypad plus", keycode::KpPlus, 107},
        {"keypad minus", keycode::KpMinus, 109},
        {"keypad period", keycode::KpPeriod, 110},
        {"keypad divide", keycode::KpDivide, 111},
        {"F1", keycode::F1, 112},
        {"F4", keycode::F1 + 3, 115},
        {"F10", keycode::F1 + 9, 121},
        {"F12", keycode::F12, 123},
        {"semicolon", keycode::Semicolon, 0xBA},
        {"equals", keycode::Equals, 0xBB},
        {"minus", keycode::Minus, 0xBD},
        {"backquote", keycode::Backquote, 0xC0},
        {"unknown scan code", keycode::FromScanCode(300), 0},
        {"unknown character", 0x2603, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromKeyCode(c.code), c.expected) << c.name;
}

TEST_F(InputMessages, KeysCarryVirtualKeysAndRepeatAndReleaseBits)
{
    InjectKeyCode('a', true);
    // The extra argument marks a repeat reported by the host.
    InjectKeyCode('a', true, true);
    InjectKeyCode('a', false);
    InjectKeyCode(keycode::Left, true);
    InjectKeyCode(keycode::Left, false);
    // The host's lower-case 'a' arrives as 'A', since virtual-key codes for letters equal their
    // capitals. No Char event appears, because a letter key alone types nothing.
    EXPECT_EQ(DrainEvents(), (std::vector<Event>{
                                 E(msg::KeyDown, 'A', kDown),
                                 E(msg::KeyDown, 'A', kRepeat),
                                 E(msg::KeyUp, 'A', kUp),
                                 E(msg::KeyDown, vk::Left, kDown),
                                 E(msg::KeyUp, vk::Left, kUp),
                             }));
}

TEST_F(InputMessages, AKeyPressedAgainWithoutReleaseCountsAsRepeat)
{
    InjectKey(vk::Right, true);
    // No repeat argument is passed here: the flag has to come from the record that the key is
    // still held.
    InjectKey(vk::Right, true);
    const auto events = DrainEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].lParam, kRepeat);
}

TEST_F(InputMessages, KeysWithAltHeldAreSystemKeys)
{
    constexpr std::intptr_t alt = KeyFlagAltHeld;
    InjectKeyCode(keycode::LAlt, true);
    InjectKeyCode(keycode::F1 + 3, true);  // Alt+F4
    InjectKeyCode(keycode::F1 + 3, false);
    InjectKeyCode(keycode::Return, true);  // Alt+Enter
    InjectKeyCode(keycode::Return, false);
    InjectKeyCode(keycode::LAlt, false);
    InjectKeyCode('x', true);  // Alt released: plain again
    // Alt's own press and release both carry the Alt flag, and the release is still a system key
    // although it ends the Alt state. Enter types a control code, so a SysChar 13 comes between
    // its press and release, while F4 types nothing. The last key shows that the state is gone:
    // 'x' is a plain KeyDown without the flag.
    EXPECT_EQ(DrainEvents(), (std::vector<Event>{
                                 E(msg::SysKeyDown, vk::Menu, kDown | alt),
                                 E(msg::SysKeyDown, vk::F4, kDown | alt),
                                 E(msg::SysKeyUp, vk::F4, kUp | alt),
                                 E(msg::SysKeyDown, vk::Return, kDown | alt),
                                 E(msg::SysChar, 13, 1),
                                 E(msg::SysKeyUp, vk::Return, kUp | alt),
                                 E(msg::SysKeyUp, vk::Menu, kUp | alt),
                                 E(msg::KeyDown, 'X', kDown),
                             }));
}

TEST_F(InputMessages, CtrlWithAltIsNotASystemKey)
{
    InjectKey(vk::Control, true);
    InjectKey(vk::Menu, true);
    InjectKey('D', true);
    const auto events = DrainEvents();
    ASSERT_EQ(events.size(), 3u);
    // With Ctrl down, the Alt flag is still set in lParam, but the message is KeyDown rather than
    // SysKeyDown. Code that looks at the flag alone would take this for a system key.
    EXPECT_EQ(events[1], E(msg::KeyDown, vk::Menu, kDown | KeyFlagAltHeld));
    EXPECT_EQ(events[2], E(msg::KeyDown, 'D', kDown | KeyFlagAltHeld));
    EXPECT_TRUE(IsKeyDown(vk::Control));
    EXPECT_TRUE(IsKeyDown('D'));
    EXPECT_FALSE(IsKeyDown('E'));
}

TEST_F(InputMessages, KeysThatTypeControlCodesAreFollowedByTheirCharacter)
{
    struct Case
    {
        const char* name;
        bool ctrl;
        KeyCode key;
        char16_t expected;
    };
    // A Ctrl+letter code is the letter's place in the alphabet: 'c' - 'a' + 1 = 3, and 'v' gives
    // 22. These characters come from the key press itself, with no text injected.
    const Case cases[] = {
        {"Ctrl+C", true, 'c', 3},
        {"Ctrl+V", true, 'v', 22},
        {"Ctrl+X", true, 'x', 24},
        {"Ctrl+Z", true, 'z', 26},
        {"Ctrl+A", true, 'a', 1},
        {"Backspace", false, keycode::Backspace, 8},
        {"Tab", false, keycode::Tab, 9},
        {"Enter", false, keycode::Return, 13},
        {"keypad Enter", false, keycode::KpEnter, 13},
        {"Escape", false, keycode::Escape, 27},
    };
    for (const Case& c : cases) {
        if (c.ctrl)
            InjectKeyCode(keycode::LCtrl, true);
        // Drops Ctrl's own press, so that the case's key is the first event in the batch.
        ClearEvents();
        InjectKeyCode(c.key, true);
        InjectKeyCode(c.key, false);
        if (c.ctrl)
            InjectKeyCode(keycode::LCtrl, false);
        const auto events = DrainEvents();
        // Ctrl cases hold a fourth event, the release of Ctrl, hence a lower bound and not an
        // exact count.
        ASSERT_GE(events.size(), 3u) << c.name;
        EXPECT_EQ(events[0].message, msg::KeyDown) << c.name;
        EXPECT_EQ(events[1], E(msg::Char, c.expected, 1)) << c.name;
        EXPECT_EQ(events[2].message, msg::KeyUp) << c.name;
    }
}

TEST_F(InputMessages, PlainLettersTypeNothingWithoutText)
{
    // The host's text input types printable characters; a key alone does not.
    InjectKeyCode('q', true);
    InjectKeyCode(keycode::Left, true);
    for (const Event& event : DrainEvents())
        EXPECT_NE(event.message, msg::Char);
}

TEST_F(InputMessages, TextArrivesAsOneCharacterPerUtf16Unit)
{
    InjectText("aЖё😀");
    // Four characters give five events. U+1F600 minus 0x10000 is 0xF600; its top ten bits, 0x3D,
    // give 0xD83D and its low ten, 0x200, give 0xDE00.
    EXPECT_EQ(DrainEvents(), (std::vector<Event>{
                                 E(msg::Char, u'a', 1),
                                 E(msg::Char, 0x0416, 1),
                                 E(msg::Char, 0x0451, 1),
                                 E(msg::Char, 0xD83D, 1),
                                 E(msg::Char, 0xDE00, 1),
                             }));
}

TEST_F(InputMessages, TextWhileCtrlOrAltIsHeld)
{
    InjectKey(vk::Control, true);
    // The control code belongs to the key press, so text that arrives while Ctrl is held is
    // dropped; otherwise a real Ctrl+C would type twice.
    InjectText("c");  // Ctrl+C types its control code only
    InjectKey(vk::Control, false);
    InjectKey(vk::Menu, true);
    InjectText("r");  // Alt+R is a system character
    // Alt is still down from the step before, so from here both modifiers are held.
    InjectKey(vk::Control, true);
    InjectText("@");  // Ctrl+Alt is AltGr: ordinary text
    std::vector<Event> chars;
    for (const Event& event : DrainEvents()) {
        // The modifier presses queue key events as well; the filter leaves just the characters to
        // compare.
        if (event.message == msg::Char || event.message == msg::SysChar)
            chars.push_back(event);
    }
    EXPECT_EQ(chars, (std::vector<Event>{E(msg::SysChar, u'r', 1), E(msg::Char, u'@', 1)}));
}

TEST_F(InputMessages, AltGrWithoutCtrlTypesTheLayoutsThirdLevelAsText)
{
    // An X server's AltGr is the right Alt alone: what it types differs
    // from the key's own character, and comes as ordinary text.
    struct Case {
        const char* name;
        std::vector<VirtualKey> held;
        VirtualKey key;
        const char* text;
        std::uint32_t expected;
        char16_t unit;
    };
    // With Alt held, Q typing "@" gives Char, because the text is not the key's own character,
    // while Q typing "q" gives SysChar. Shift is taken into account: "Q" and "!" typed with Shift
    // stay system characters.
    const Case cases[] = {
        {"Polish a with ogonek", {vk::Menu}, 'A', "\u0105", msg::Char, 0x0105},
        {"Polish capital L with stroke", {vk::Menu, vk::Shift}, 'L', "\u0141", msg::Char, 0x0141},
        {"German at sign on Q", {vk::Menu}, 'Q', "@", msg::Char, u'@'},
        {"German bracket on 8", {vk::Menu}, '8', "[", msg::Char, u'['},
        {"Alt with a letter", {vk::Menu}, 'Q', "q", msg::SysChar, u'q'},
        {"Alt and Shift with a letter", {vk::Menu, vk::Shift}, 'Q', "Q", msg::SysChar, u'Q'},
        {"Alt and Shift with a digit", {vk::Menu, vk::Shift}, '1', "!", msg::SysChar, u'!'},
        {"Alt with a punctuation key", {vk::Menu}, 0xBD, "-", msg::SysChar, u'-'},
    };
    for (const Case& c : cases) {
        for (VirtualKey held : c.held)
            InjectKey(held, true);
        // The key comes before its text, since the text is judged against the key that was
        // pressed.
        InjectKey(c.key, true);
        InjectText(c.text);
        InjectKey(c.key, false);
        // Releases the modifiers in reverse order, so the next case starts with none held.
        for (auto it = c.held.rbegin(); it != c.held.rend(); ++it)
            InjectKey(*it, false);
        std::vector<Event> chars;
        for (const Event& event : DrainEvents())
            if (event.message == msg::Char || event.message == msg::SysChar)
                chars.push_back(event);
        EXPECT_EQ(chars, (std::vector<Event>{E(c.expected, c.unit, 1)})) << c.name;
    }
}

TEST_F(InputMessages, MousePositionsArePackedAsSigned16BitHalves)
{
    struct Case
    {
        const char* name;
        Point client;
        std::intptr_t lParam;
    };
    // x fills the low 16 bits and y the high 16, each in two's complement: {10, 20} gives 0x14
    // above 0x0A, and {-300, -40} gives 0xFFD8 above 0xFED4. The results stay positive in a 64-bit
    // lParam, so a negative y is not sign-extended beyond bit 31.
    const Case cases[] = {
        {"origin", {0, 0}, 0x00000000},
        {"inside", {10, 20}, 0x0014000A},
        {"bottom right", {639, 479}, 0x01DF027F},
        {"left of the window", {-1, 5}, 0x0005FFFF},
        {"above the window", {3, -2}, 0xFFFE0003},
        {"far outside", {-300, -40}, 0xFFD8FED4},
    };
    SetCapture(window.Id());  // outside positions arrive only while captured
    for (const Case& c : cases) {
        ClearEvents();
        InjectMouseMove(c.client);
        const auto events = DrainEvents();
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0], E(msg::MouseMove, 0, c.lParam)) << c.name;
        // Unpacking has to restore the sign: a low half of 0xFFFF is -1, not 65535. Otherwise a
        // drag to the left of the window would jump far to the right.
        EXPECT_EQ(PointX(events[0].lParam), c.client.x) << c.name;
        EXPECT_EQ(PointY(events[0].lParam), c.client.y) << c.name;
    }
    ReleaseCapture();
}

TEST_F(InputMessages, MovesOutsideTheWindowArriveOnlyWhileCapturedOrHeld)
{
    InjectMouseMove(Point{-5, 10});
    EXPECT_TRUE(DrainEvents().empty());
    EXPECT_EQ(WindowUnderCursor(), 0u);

    InjectMouseMove(Point{5, 10});
    EXPECT_EQ(WindowUnderCursor(), window.Id());
    // A held button keeps outside moves coming without a call to SetCapture, so a drag can be
    // followed past the edge.
    InjectMouseButton(MouseButton::Left, true, Point{5, 10});
    InjectMouseMove(Point{-5, 10});  // dragging out of the window
    InjectMouseButton(MouseButton::Left, false, Point{-5, 10});
    InjectMouseMove(Point{-6, 10});  // released: no longer ours
    // The first move at (-5, 10) and the last at (-6, 10) leave no event, as no button is held
    // then. The release itself still arrives from outside, and its flags are already 0: they
    // describe the state after the change.
    EXPECT_EQ(DrainEvents(), (std::vector<Event>{
                                 E(msg::MouseMove, 0, PackPoint(5, 10)),
                                 E(msg::LButtonDown, MouseFlagLeft, PackPoint(5, 10)),
                                 E(msg::MouseMove, MouseFlagLeft, PackPoint(-5, 10)),
                                 E(msg::LButtonUp, 0, PackPoint(-5, 10)),
                             }));
}

TEST_F(InputMessages, ADoubleClickIsDownUpDoubleClickUp)
{
    struct Case
    {
        MouseButton button;
        std::uint32_t down;
        std::uintptr_t flag;
    };
    const Case cases[] = {
        {MouseButton::Left, msg::LButtonDown, MouseFlagLeft},
        {MouseButton::Right, msg::RButtonDown, MouseFlagRight},
        {MouseButton::Middle, msg::MButtonDown, MouseFlagMiddle},
    };
    for (const Case& c : cases) {
        ClearEvents();
        InjectDoubleClick(c.button, Point{7, 8});
        const std::intptr_t at = PackPoint(7, 8);
        // For these three buttons the release is numbered one above the press and the double click
        // two above. The double click takes the place of the second press instead of following it,
        // so a handler that acts on presses has to handle both messages.
        EXPECT_EQ(DrainEvents(), (std::vector<Event>{
                                     E(c.down, c.flag, at),
                                     E(c.down + 1, 0, at),
                                     E(c.down + 2, c.flag, at),
                                     E(c.down + 1, 0, at),
                                 }));
    }
}

// The host counts clicks in a row as 1, 2, 3, 4, but the messages know just single and double: odd
// counts give a press and even counts a double click.
TEST_F(InputMessages, ATripleClickStartsANewClick)
{
    for (int clicks = 1; clicks <= 4; ++clicks) {
        InjectMouseButton(MouseButton::Left, true, Point{1, 1}, clicks);
        InjectMouseButton(MouseButton::Left, false, Point{1, 1}, clicks);
    }
    std::vector<std::uint32_t> downs;
    for (const Event& event : DrainEvents()) {
        // Leaves out the releases, so what remains is the kind of each press.
        if (event.message != msg::LButtonUp)
            downs.push_back(event.message);
    }
    EXPECT_EQ(downs, (std::vector<std::uint32_t>{msg::LButtonDown, msg::LButtonDblClk, msg::LButtonDown,
                                                 msg::LButtonDblClk}));
}

TEST_F(InputMessages, MouseFlagsTellHeldButtonsAndModifiers)
{
    InjectKey(vk::Shift, true);
    InjectKey(vk::Control, true);
    InjectMouseButton(MouseButton::Right, true, Point{2, 3});
    InjectMouseButton(MouseButton::Left, true, Point{2, 3});
    InjectMouseButton(MouseButton::Right, false, Point{2, 3});
    std::vector<std::uintptr_t> flags;
    for (const Event& event : DrainEvents()) {
        // Mouse messages are numbered from MouseMove upwards and key messages lie below, so this
        // skips the Shift and Control presses.
        if (event.message >= msg::MouseMove)
            flags.push_back(event.wParam);
    }
    const std::uintptr_t mods = MouseFlagShift | MouseFlagControl;
    // The flags include the effect of the event itself: Right, then Right and Left, then Left
    // alone once Right is released. The two modifiers stay set throughout.
    EXPECT_EQ(flags, (std::vector<std::uintptr_t>{mods | MouseFlagRight, mods | MouseFlagRight | MouseFlagLeft,
                                                  mods | MouseFlagLeft}));
}

TEST_F(InputMessages, WheelStepsAre120InTheSignedHighWord)
{
    struct Case
    {
        int steps;
        int delta;
    };
    // A step is 120, but the sum has to fit a signed 16-bit half. 1000 steps would be 120000, so
    // the result stops at 32760 = 273 * 120, the largest whole number of steps below 32767.
    const Case cases[] = {{1, 120}, {-1, -120}, {3, 360}, {-2, -240}, {1000, 32760}, {-1000, -32760}};
    // Wheel input names no position, so the events use the one set here: 100 + 10 = 110 and 50 +
    // 20 = 70.
    InjectMouseMove(Point{10, 20});
    for (const Case& c : cases) {
        ClearEvents();
        InjectWheel(c.steps);
        const auto events = DrainEvents();
        ASSERT_EQ(events.size(), 1u) << c.steps;
        EXPECT_EQ(events[0].message, msg::MouseWheel);
        EXPECT_EQ(WheelDelta(events[0].wParam), c.delta) << c.steps;
        // The low word is for held buttons and modifiers, and none are held.
        EXPECT_EQ(events[0].wParam & 0xFFFF, 0u);
        // The wheel's position is on the screen: client origin (100, 50).
        EXPECT_EQ(events[0].lParam, PackPoint(110, 70));
    }
    // No steps means no message, rather than one with a delta of 0.
    InjectWheel(0);
    EXPECT_TRUE(DrainEvents().empty());
}

TEST_F(InputMessages, WindowAndSessionChanges)
{
    InjectActivate(true);
    InjectActivate(false);
    InjectPaint();
    InjectMinimize();
    InjectRestore();
    InjectMaximize();
    InjectMove(Point{30, 40});
    InjectClose();
    InjectEndSession();
    const std::intptr_t size = PackPoint(640, 480);
    // Minimizing reports a size of 0. Restoring gives three events in a fixed order: the size, a
    // repaint, then activation. Maximizing sends just a Size event, and the headless window keeps
    // its 640 by 480 there.
    EXPECT_EQ(DrainEvents(), (std::vector<Event>{
                                 E(msg::ActivateApp, 1, 0),
                                 E(msg::ActivateApp, 0, 0),
                                 E(msg::Paint, 0, 0),
                                 E(msg::Size, SizeMinimized, 0),
                                 E(msg::Size, SizeRestored, size),
                                 E(msg::Paint, 0, 0),
                                 E(msg::ActivateApp, 1, 0),
                                 E(msg::Size, SizeMaximized, size),
                                 E(msg::Move, 0, PackPoint(30, 40)),
                                 E(msg::Close, 0, 0),
                                 E(msg::EndSession, 1, 0),
                             }));
}

TEST_F(InputMessages, TerminationSignalEndsTheSession)
{
    // raise returns after the signal handler has run, so the event can be checked at once. With no
    // handler installed, the signal's default action would end the test process.
    std::raise(SIGTERM);
    EXPECT_EQ(DrainEvents(), (std::vector<Event>{E(msg::EndSession, 1, 0)}));
}

TEST_F(InputMessages, TimersComeWhenNothingElseIsQueued)
{
    window.SetTimer(100, 0);  // due at every poll
    // Posted after the timer is already due, yet delivered first: timers give way to queued
    // events.
    PostEvent(E(msg::Close, 0, 0));
    Event event;
    ASSERT_TRUE(PollEvent(event));
    EXPECT_EQ(event, E(msg::Close, 0, 0));
    ASSERT_TRUE(PollEvent(event));
    EXPECT_EQ(event, E(msg::Timer, 100, 0));
    // With a period of 0 the timer would be due again, so it has to go before the queue can be
    // seen empty.
    window.KillTimer(100);
    EXPECT_FALSE(PollEvent(event));
}

TEST_F(InputMessages, TimersFollowTheClockAndAnOverdueTimerGivesOneMessage)
{
    // From here time moves by the calls below and not by the real clock, which makes the due times
    // exact.
    SetManualClock(true);
    window.SetTimer(100, 10);
    window.SetTimer(7, 25);
    Event event;
    AdvanceManualClock(9);
    EXPECT_FALSE(PollEvent(event));
    // The clock is now at 10, so the timer with period 10 fires and the one with period 25 does
    // not.
    AdvanceManualClock(1);
    EXPECT_EQ(DrainEvents(), (std::vector<Event>{E(msg::Timer, 100, 0)}));
    AdvanceManualClock(500);  // both overdue by many periods
    // 500 units cover many periods of both timers, but missed periods are not made up: each timer
    // gives one message.
    EXPECT_EQ(DrainEvents(), (std::vector<Event>{E(msg::Timer, 100, 0), E(msg::Timer, 7, 0)}));
    // Setting a timer under an id in use replaces its period. The clock stands at 510, so the next
    // message is due at 1510.
    window.SetTimer(100, 1000);  // a new period starts now
    AdvanceManualClock(999);
    // The clock reads 1509. Timer 7 may well have fired by now, so just the absence of timer 100
    // is checked.
    for (const Event& e : DrainEvents())
        EXPECT_NE(e.wParam, 100u);
    AdvanceManualClock(1);
    EXPECT_EQ(DrainEvents(), (std::vector<Event>{E(msg::Timer, 100, 0)}));

    // Waiting lets the manual clock run up to the next timer.
    window.KillTimer(100);
    ASSERT_TRUE(WaitEvent(event, 1000));
    EXPECT_EQ(event, E(msg::Timer, 7, 0));
    window.Destroy();  // a destroyed window's timers stop
    AdvanceManualClock(100);
    EXPECT_FALSE(PollEvent(event));
    // The clock mode is not tied to the window, so it is switched back for the tests that follow.
    SetManualClock(false);
}

TEST_F(InputMessages, AnotherWindowGetsAnotherIdAndTheOldOneNoInput)
{
    const WindowId first = window.Id();
    window.Destroy();
    // With no window open, the press is dropped and not kept for the next window, which is why a
    // single event is found below.
    InjectKey('A', true);
    EXPECT_TRUE(DrainEvents().empty());
    WindowConfig config;
    ASSERT_TRUE(window.Create(config));
    // A new id lets events addressed to the old window be told apart from those for the new one.
    EXPECT_NE(window.Id(), first);
    InjectKey('B', true);
    const auto events = DrainEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].window, window.Id());
}

TEST_F(InputMessages, OnlyOneWindowIsOpenAtATime)
{
    Window second;
    // The fixture's window is already open, so a second one is refused and stays closed.
    EXPECT_FALSE(second.Create(WindowConfig{}));
    EXPECT_FALSE(second.IsOpen());
}

TEST(RegisteredMessages, OneNameOneNumber)
{
    const std::uint32_t a = RegisterMessage(u"NotifyAlpha");
    const std::uint32_t b = RegisterMessage(u"NotifyBeta");
    // Registered numbers stay inside their own range, and asking for a known name again returns
    // the same number instead of using up another.
    EXPECT_GE(a, msg::FirstRegistered);
    EXPECT_LE(a, msg::LastRegistered);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterMessage(u"NotifyAlpha"), a);
}

TEST(PumpSources, APassRunsTheSourcesItBeganWithWhileAnotherPassRunsFromInside)
{
    Event event;
    // Takes out events left in the queue, so the polls below start with it empty.
    while (PollEvent(event)) {
    }
    std::vector<std::string> runs;
    // The remover captures this by reference, so it sees the token stored further down, before the
    // first poll runs it.
    int victim = 0;
    int depth = 0;
    std::vector<int> late;
    const int remover = detail::AddPumpSource([&] {
        runs.push_back("remover");
        detail::RemovePumpSource(victim);
    });
    const int nested = detail::AddPumpSource([&] {
        runs.push_back("nested");
        // Just the first run goes in here. The poll inside runs this source again, and without the
        // counter that would recurse without end.
        if (depth++ == 0) {
            // These additions come in the middle of a pass: the poll inside has to run them, the
            // outer pass must not.
            for (int i = 0; i < 3; ++i)
                late.push_back(detail::AddPumpSource([&] { runs.push_back("late"); }));
            Event inner;
            PollEvent(inner);
        }
    });
    victim = detail::AddPumpSource([&] { runs.push_back("victim"); });
    // The outer pass runs remover, which takes victim out, then nested, whose inner pass gives
    // remover, nested and three times late. Back outside, victim still runs, as it was there when
    // the pass began. The inner remover removes a token that is already gone, and that must not
    // hit the late sources.
    PollEvent(event);
    // The pass from inside runs the sources there are then; the outer pass
    // goes on with the three it began with.
    EXPECT_EQ(runs, (std::vector<std::string>{"remover", "nested", "remover", "nested", "late", "late", "late",
                                              "victim"}));
    for (const int token : late)
        detail::RemovePumpSource(token);
    // victim is gone for this pass, and nested, past its first run, no longer polls, so two
    // entries remain.
    runs.clear();
    PollEvent(event);
    EXPECT_EQ(runs, (std::vector<std::string>{"remover", "nested"}));
    // The callbacks refer to this test's local variables, so they have to be removed before it
    // returns; a later poll would otherwise run them on variables that no longer exist.
    detail::RemovePumpSource(remover);
    detail::RemovePumpSource(nested);
    runs.clear();
    PollEvent(event);
    EXPECT_TRUE(runs.empty());
}
