/*
 * Checks the window's state and messages against the headless backend, whose setters stand in for
 * the host's frame and desktop and whose getters tell what the window handed over. The state tests
 * share a fixture with a hidden window of 640 x 480 client pixels. Messages gather in the queue
 * until DrainEvents, so a test compares the whole ordered list since the last drain.
 */
#include "platform/HeadlessWindowFixture.h"

using namespace platform;
using namespace platform::headless;
using platform::testing::DrainEvents;

namespace {

class WindowState : public platform::testing::HeadlessWindowTest
{
};

} // namespace

TEST_F(WindowState, PresentKeepsTheFrameWithoutItsRowPadding)
{
    // 3 x 2 pixels in rows of 5.
    const std::uint32_t pixels[] = {
        0xFF102030, 0x00405060, 0x12345678, 0xDEADBEEF, 0xDEADBEEF,
        0x00000001, 0x00000002, 0x00000003, 0xDEADBEEF, 0xDEADBEEF,
    };
    // The pitch is in bytes: each row takes 20, of which the first 3 * 4 = 12 are kept. The top
    // byte of a pixel is kept as given, zero or not.
    ASSERT_TRUE(window.Present(pixels, 3, 2, 5 * 4));
    const Frame frame = LastFrame();
    EXPECT_EQ(frame.width, 3);
    EXPECT_EQ(frame.height, 2);
    EXPECT_EQ(frame.pixels, (std::vector<std::uint32_t>{0xFF102030, 0x00405060, 0x12345678, 1, 2, 3}));
    EXPECT_EQ(FramesPresented(), 1);

    EXPECT_FALSE(window.Present(pixels, 3, 2, 8));  // pitch shorter than a row
    // The pitch of 12 is just enough for 3 pixels, so the null pointer alone makes this fail. A
    // refused frame is not counted.
    EXPECT_FALSE(window.Present(nullptr, 3, 2, 12));
    EXPECT_EQ(FramesPresented(), 1);
}

TEST_F(WindowState, TitleIconAndGeometry)
{
    window.SetTitle(u"Ворлейн");
    EXPECT_EQ(window.Title(), u"Ворлейн");

    const std::uint32_t icon[] = {0xFF0000FF, 0x80FF0000, 0, 0xFFFFFFFF};
    ASSERT_TRUE(window.SetIcon(icon, 2, 2, 8));
    EXPECT_EQ(Icon().pixels, (std::vector<std::uint32_t>{0xFF0000FF, 0x80FF0000, 0, 0xFFFFFFFF}));

    SetFrameExtents(Rect{3, 26, 3, 3});
    SetDesktop(Size{1280, 1024}, Rect{0, 30, 1280, 1024});
    EXPECT_EQ(DesktopSize(), (Size{1280, 1024}));
    EXPECT_EQ(WorkArea(), (Rect{0, 30, 1280, 1024}));
    // The extents are left, top, right and bottom: 640 + 3 + 3 = 646 wide and 480 + 26 + 3 = 509
    // high.
    EXPECT_EQ(window.OuterSize(), (Size{646, 509}));
    window.SetPosition(Point{10, 40});
    EXPECT_EQ(window.Position(), (Point{10, 40}));
    // Position is the frame's corner, so the client area starts at 10 + 3 = 13 and 40 + 26 = 66.
    // Points outside the client area convert the same way.
    EXPECT_EQ(window.ClientToScreen(Point{0, 0}), (Point{13, 66}));
    EXPECT_EQ(window.ClientToScreen(Point{-5, 7}), (Point{8, 73}));
    EXPECT_EQ(window.ScreenToClient(Point{13, 66}), (Point{0, 0}));

    // Full screen drops the frame and moves to the desktop's corner but keeps the client size,
    // although the desktop is larger. Leaving it brings the old position back.
    ASSERT_TRUE(window.SetFullScreen(true));
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_EQ(window.Position(), (Point{0, 0}));
    EXPECT_EQ(window.FrameExtents(), (Rect{}));
    EXPECT_EQ(window.ClientSize(), (Size{640, 480}));
    ASSERT_TRUE(window.SetFullScreen(false));
    EXPECT_EQ(window.Position(), (Point{10, 40}));
}

TEST_F(WindowState, ShowFocusMinimiseAndRaise)
{
    EXPECT_FALSE(window.IsShown());
    window.Show(false);
    EXPECT_TRUE(window.IsShown());
    EXPECT_FALSE(window.IsFocused());
    window.Show(true);
    EXPECT_TRUE(window.IsFocused());
    window.Minimize();
    EXPECT_TRUE(window.IsMinimized());
    EXPECT_FALSE(window.IsFocused());
    window.Raise();
    EXPECT_FALSE(window.IsMinimized());
    EXPECT_TRUE(window.IsFocused());
    InjectMaximize();
    EXPECT_TRUE(window.IsMaximized());
    window.Restore();
    EXPECT_FALSE(window.IsMaximized());

    const WindowId id = window.Id();
    // One drain covers every call above, so the order across calls is checked too. Minimising
    // sends its size message with no size before the focus loss; raising sends the restored size
    // and a paint before the focus returns.
    EXPECT_EQ(DrainEvents(), (std::vector<Event>{
                                 Event{id, msg::Paint, 0, 0},
                                 Event{id, msg::ActivateApp, 1, 0},
                                 Event{id, msg::Paint, 0, 0},
                                 Event{id, msg::Size, SizeMinimized, 0},
                                 Event{id, msg::ActivateApp, 0, 0},
                                 Event{id, msg::Size, SizeRestored, PackPoint(640, 480)},
                                 Event{id, msg::Paint, 0, 0},
                                 Event{id, msg::ActivateApp, 1, 0},
                                 Event{id, msg::Size, SizeMaximized, PackPoint(640, 480)},
                                 Event{id, msg::Size, SizeRestored, PackPoint(640, 480)},
                                 Event{id, msg::Paint, 0, 0},
                             }));
}

TEST(WindowPlacement, CentresAndShrinksToTheWorkArea)
{
    struct Case {
        const char* name;
        Rect work;
        Size outer;
        Size client;
        Rect expected;
    };
    // The outer size less the client size is the frame, which keeps its size while the client area
    // shrinks in proportion. Halves truncate: in the first case the top is 30 + (994 - 509) / 2 =
    // 272. A client of 0 x 0 has no proportion to keep, so the last case gets the work area
    // itself.
    const Case cases[] = {
        {"fits: centred as it is", Rect{0, 30, 1280, 1024}, Size{646, 509}, Size{640, 480}, Rect{317, 272, 963, 781}},
        {"offset work area", Rect{100, 50, 1100, 850}, Size{646, 509}, Size{640, 480}, Rect{277, 195, 923, 704}},
        // Too wide: 800 wide gives 617 high, still too high: 600 high gives 776 wide.
        {"too wide, then too high", Rect{0, 0, 800, 600}, Size{1030, 790}, Size{1024, 768}, Rect{12, 0, 788, 600}},
        // Too high only: (500 - 22) * 800 / 600 truncates to 637.
        {"too high", Rect{0, 0, 1920, 500}, Size{806, 622}, Size{800, 600}, Rect{638, 0, 1281, 500}},
        {"too wide only", Rect{0, 0, 700, 1000}, Size{806, 622}, Size{800, 600}, Rect{0, 229, 700, 771}},
        {"no client area", Rect{0, 0, 5, 5}, Size{10, 10}, Size{0, 0}, Rect{0, 0, 5, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CenteredPlacement(c.work, c.outer, c.client), c.expected) << c.name;
}

TEST_F(WindowState, CentringResizesAndMovesWithoutRaising)
{
    SetFrameExtents(Rect{3, 26, 3, 3});
    SetDesktop(Size{600, 400}, Rect{0, 0, 600, 400});
    // The client height left is 400 - 29 = 371, and 371 * 640 / 480 truncates to 494; with 6 of
    // frame that is 500 wide, so the left edge is (600 - 500) / 2 = 50.
    window.CenterInWorkArea();
    // 646 x 509 outer: 600 wide makes 474 high, too high; 400 high makes 500 wide.
    EXPECT_EQ(window.ClientSize(), (Size{494, 371}));
    EXPECT_EQ(window.Position(), (Point{50, 0}));
    EXPECT_FALSE(window.IsShown());
    EXPECT_FALSE(window.IsFocused());
    const WindowId id = window.Id();
    // The size comes before the move, and the move carries the client area's corner, 50 + 3 and 0
    // + 26, not the frame's.
    EXPECT_EQ(DrainEvents(), (std::vector<Event>{
                                 Event{id, msg::Size, SizeRestored, PackPoint(494, 371)},
                                 Event{id, msg::Move, 0, PackPoint(53, 26)},
                             }));

    ASSERT_TRUE(window.SetFullScreen(true));
    // Drops what going full screen posted, so the empty queue below speaks for the centring alone,
    // which leaves a full screen window as it is.
    DrainEvents();
    window.CenterInWorkArea();
    EXPECT_TRUE(DrainEvents().empty());
}
