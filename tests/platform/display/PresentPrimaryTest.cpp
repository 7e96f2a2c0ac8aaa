#include "platform/display/DisplayDevice.h"

#include "../HeadlessWindowFixture.h"

namespace platform::testing {
namespace {

using PresentPrimary = HeadlessWindowTest;

TEST_F(PresentPrimary, ShowsThePartUnderTheClientAreaOnlyWhenChanged)
{
    DisplayDeviceConfig config;
    config.desktopFormat = PixelFormat::R5G6B5();
    config.desktopSize = Size{1024, 768};
    DisplayDevice dev(config, nullptr);
    SurfacePtr primary;
    ASSERT_EQ(dev.CreatePrimary(0, primary), DisplayResult::Ok);
    const Point origin = window.ClientToScreen(Point{0, 0});
    primary->SetPixelAt(origin.x + 3, origin.y + 2, 0xF800);  // pure red
    const int before = headless::FramesPresented();
    ASSERT_TRUE(dev.PresentPrimary(window));
    EXPECT_EQ(headless::FramesPresented(), before + 1);
    const headless::Frame frame = headless::LastFrame();
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    EXPECT_EQ(frame.pixels[2 * 640 + 3] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(frame.pixels[0] & 0xFFFFFF, 0u);
    ASSERT_TRUE(dev.PresentPrimary(window));  // nothing changed
    EXPECT_EQ(headless::FramesPresented(), before + 1);
}

} // namespace
} // namespace platform::testing
