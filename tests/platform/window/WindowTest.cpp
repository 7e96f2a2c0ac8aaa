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
    ASSERT_TRUE(window.Present(pixels, 3, 2, 5 * 4));
    const Frame frame = LastFrame();
    EXPECT_EQ(frame.width, 3);
    EXPECT_EQ(frame.height, 2);
    EXPECT_EQ(frame.pixels, (std::vector<std::uint32_t>{0xFF102030, 0x00405060, 0x12345678, 1, 2, 3}));
    EXPECT_EQ(FramesPresented(), 1);

    EXPECT_FALSE(window.Present(pixels, 3, 2, 8));  // pitch shorter than a row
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
    EXPECT_EQ(window.OuterSize(), (Size{646, 509}));
    window.SetPosition(Point{10, 40});
    EXPECT_EQ(window.Position(), (Point{10, 40}));
    EXPECT_EQ(window.ClientToScreen(Point{0, 0}), (Point{13, 66}));
    EXPECT_EQ(window.ClientToScreen(Point{-5, 7}), (Point{8, 73}));
    EXPECT_EQ(window.ScreenToClient(Point{13, 66}), (Point{0, 0}));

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
