#include "platform/display/DisplayDevice.h"
#include "platform/display/SurfaceWatch.h"

#include "../HeadlessWindowFixture.h"

#include <functional>
#include <vector>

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

// The window hangs over the desktop's right and bottom edges: the part of
// the client area off the primary is black, the rest shows the primary's
// pixels whatever its format, and a frame presented before leaves nothing.
TEST_F(PresentPrimary, ConvertsEachFormatAndBlacksOutWhatLiesOffThePrimary)
{
    struct Case {
        const char* name;
        PixelFormat format;
        std::uint32_t native;   // a pixel in the format
        std::uint32_t xrgb;     // what it shows as
    };
    const Case cases[] = {
        {"X8R8G8B8", PixelFormat::X8R8G8B8(), 0xFF123456u, 0x123456u},
        {"X8B8G8R8", PixelFormat::X8B8G8R8(), 0x00563412u, 0x123456u},
        {"R5G6B5", PixelFormat::R5G6B5(), 0x07E0u, 0x00FF00u},
        {"X1R5G5B5", PixelFormat::X1R5G5B5(), 0x001Fu, 0x0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayDeviceConfig config;
        config.desktopFormat = c.format;
        config.desktopSize = Size{700, 500};
        DisplayDevice dev(config, nullptr);
        SurfacePtr primary;
        ASSERT_EQ(dev.CreatePrimary(0, primary), DisplayResult::Ok);
        ASSERT_EQ(primary->Fill(nullptr, c.native), DisplayResult::Ok);
        const Point origin = window.ClientToScreen(Point{0, 0});
        ASSERT_GT(origin.x + 640, 700);
        ASSERT_GT(origin.y + 480, 500);
        ASSERT_TRUE(dev.PresentPrimary(window, true));
        const headless::Frame frame = headless::LastFrame();
        ASSERT_EQ(frame.width, 640);
        ASSERT_EQ(frame.height, 480);
        auto at = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * 640 + x] & 0xFFFFFFu; };
        const int lastX = 700 - 1 - origin.x;
        const int lastY = 500 - 1 - origin.y;
        EXPECT_EQ(at(0, 0), c.xrgb);
        EXPECT_EQ(at(lastX, lastY), c.xrgb);
        EXPECT_EQ(at(lastX + 1, 0), 0u);
        EXPECT_EQ(at(0, lastY + 1), 0u);
        EXPECT_EQ(at(639, 479), 0u);
    }
}

// Presenting frame after frame converts into one buffer; only a new client
// size makes another. Rows already in the window's format need none.
TEST_F(PresentPrimary, KeepsItsFrameBufferFromOnePresentToTheNext)
{
    {
        DisplayDeviceConfig config;
        config.desktopSize = Size{1024, 768};
        DisplayDevice dev(config, nullptr);
        SurfacePtr primary;
        ASSERT_EQ(dev.CreatePrimary(0, primary), DisplayResult::Ok);
        const Point origin = window.ClientToScreen(Point{0, 0});
        primary->SetPixelAt(origin.x + 1, origin.y, 0xFF123456u);
        ASSERT_TRUE(dev.PresentPrimary(window));
        EXPECT_EQ(headless::LastFrame().pixels[1] & 0xFFFFFFu, 0x123456u);
        EXPECT_EQ(dev.PresentBufferAllocations(), 0);
    }
    DisplayDeviceConfig config;
    config.desktopFormat = PixelFormat::R5G6B5();
    config.desktopSize = Size{1024, 768};
    DisplayDevice dev(config, nullptr);
    SurfacePtr primary;
    ASSERT_EQ(dev.CreatePrimary(0, primary), DisplayResult::Ok);
    const Point origin = window.ClientToScreen(Point{0, 0});
    for (std::uint32_t i = 1; i <= 5; ++i) {
        primary->SetPixelAt(origin.x, origin.y, i);  // blue, 5 bits
        ASSERT_TRUE(dev.PresentPrimary(window));
        EXPECT_EQ(headless::LastFrame().pixels[0] & 0xFFFFFFu, (i << 3) | (i >> 2));
    }
    EXPECT_EQ(dev.PresentBufferAllocations(), 1);
    window.SetClientSize(Size{320, 240});
    ASSERT_TRUE(dev.PresentPrimary(window, true));
    EXPECT_EQ(headless::LastFrame().width, 320);
    ASSERT_TRUE(dev.PresentPrimary(window, true));
    EXPECT_EQ(dev.PresentBufferAllocations(), 2);
}

// A frame shown from the primary's own rows stays the frame presented
// whatever then writes the primary, until the next present; its hash is the
// same read from the primary or from the window's copy, also at an odd
// width where the hash's pixel pairs run across rows.
TEST_F(PresentPrimary, ThePresentedFrameOutlivesLaterWritesToThePrimary)
{
    struct Case {
        const char* name;
        std::function<void(Surface& primary, Surface& other, Point at)> write;
    };
    const Case cases[] = {
        {"pixel", [](Surface& p, Surface&, Point at) { p.SetPixelAt(at.x, at.y, 0xFFFF0000u); }},
        {"fill", [](Surface& p, Surface&, Point at) {
             const Rect r{at.x, at.y, at.x + 2, at.y + 2};
             ASSERT_EQ(p.Fill(&r, 0xFF00FF00u), DisplayResult::Ok);
         }},
        {"blit", [](Surface& p, Surface& other, Point at) {
             const Rect r{at.x, at.y, at.x + 4, at.y + 3};
             ASSERT_EQ(p.Blt(&r, other, nullptr), DisplayResult::Ok);
         }},
        {"lock", [](Surface& p, Surface&, Point at) {
             SurfaceLock lock;
             ASSERT_EQ(p.Lock(lock), DisplayResult::Ok);
             static_cast<std::uint32_t*>(lock.pixels)[static_cast<std::ptrdiff_t>(at.y) * (lock.pitch / 4) + at.x] =
                 0xFF0000FFu;
             ASSERT_EQ(p.Unlock(), DisplayResult::Ok);
         }},
    };
    for (const Size client : {Size{640, 480}, Size{321, 7}}) {
        window.SetClientSize(client);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << " at width " << client.width);
            DisplayDeviceConfig config;
            config.desktopSize = Size{1024, 768};
            DisplayDevice dev(config, nullptr);
            SurfacePtr primary, other;
            ASSERT_EQ(dev.CreatePrimary(0, primary), DisplayResult::Ok);
            ASSERT_EQ(dev.CreateSurface(4, 3, false, other), DisplayResult::Ok);
            ASSERT_EQ(other->Fill(nullptr, 0xFF445566u), DisplayResult::Ok);
            const Point origin = window.ClientToScreen(Point{0, 0});
            for (int x = 0; x < client.width; ++x)
                primary->SetPixelAt(origin.x + x, origin.y + x % client.height, 0xFF000000u | (x * 0x10307u));
            ASSERT_TRUE(dev.PresentPrimary(window));
            const int presented = headless::FramesPresented();
            const std::vector<std::uint32_t> shown = headless::LastFrame().pixels;
            const std::uint64_t hash = headless::LastFrameHash();
            ASSERT_EQ(shown.size(), static_cast<std::size_t>(client.width) * static_cast<std::size_t>(client.height));

            c.write(*primary, *other, Point{origin.x + 1, origin.y + 1});
            EXPECT_EQ(headless::LastFrame().pixels, shown);
            EXPECT_EQ(headless::LastFrameHash(), hash);
            EXPECT_EQ(headless::FramesPresented(), presented);

            ASSERT_TRUE(dev.PresentPrimary(window));
            EXPECT_NE(headless::LastFrame().pixels[static_cast<std::size_t>(client.width) + 1], shown[client.width + 1]);
            EXPECT_NE(headless::LastFrameHash(), hash);
        }
    }
}

// Writes within a frame scope are left to the present that follows; when
// none comes, the window shows the primary as the scope left it, and
// writes after the scope no longer reach the window.
TEST_F(PresentPrimary, AFrameScopeLeavesItsWritesToThePresent)
{
    DisplayDeviceConfig config;
    config.desktopSize = Size{1024, 768};
    DisplayDevice dev(config, nullptr);
    SurfacePtr primary;
    ASSERT_EQ(dev.CreatePrimary(0, primary), DisplayResult::Ok);
    const Point origin = window.ClientToScreen(Point{0, 0});
    ASSERT_TRUE(dev.PresentPrimary(window, true));
    {
        const FrameWriteScope frame(primary);
        primary->SetPixelAt(origin.x, origin.y, 0xFF123456u);
        ASSERT_TRUE(dev.PresentPrimary(window));
        EXPECT_EQ(headless::LastFrame().pixels[0] & 0xFFFFFFu, 0x123456u);
    }
    {
        const FrameWriteScope frame(primary);
        primary->SetPixelAt(origin.x + 1, origin.y, 0xFF654321u);
    }
    EXPECT_EQ(headless::LastFrame().pixels[1] & 0xFFFFFFu, 0x654321u);
    primary->SetPixelAt(origin.x + 2, origin.y, 0xFFFFFFFFu);
    EXPECT_EQ(headless::LastFrame().pixels[2] & 0xFFFFFFu, 0u);
    ASSERT_TRUE(dev.PresentPrimary(window));
    EXPECT_EQ(headless::LastFrame().pixels[2] & 0xFFFFFFu, 0xFFFFFFu);
}

// A window closed while it shows the primary's rows leaves the primary to
// be written and presented again without it.
TEST_F(PresentPrimary, AClosedWindowNoLongerWatchesThePrimary)
{
    DisplayDeviceConfig config;
    config.desktopSize = Size{1024, 768};
    DisplayDevice dev(config, nullptr);
    SurfacePtr primary;
    ASSERT_EQ(dev.CreatePrimary(0, primary), DisplayResult::Ok);
    ASSERT_TRUE(dev.PresentPrimary(window, true));
    window.Destroy();
    primary->SetPixelAt(10, 10, 0xFFFFFFFFu);
    EXPECT_FALSE(dev.PresentPrimary(window));
}

} // namespace
} // namespace platform::testing
