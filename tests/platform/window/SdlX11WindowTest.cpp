// The SDL window on an X server: frames put from the window's shared image
// and the pump that leaves SDL alone while the connection holds nothing.
// Run under a virtual X server (sdl_x11_window.sh); without $DISPLAY the
// tests are skipped.

#include "platform/Backend.h"
#include "platform/display/DisplayDevice.h"
#include "platform/sdl/X11Present.h"
#include "platform/window/Events.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

// A connection of the test's own, as another program would have.
struct OtherConnection
{
    Display* display = XOpenDisplay(nullptr);
    ~OtherConnection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

std::uint32_t Pattern(int x, int y, int salt)
{
    return static_cast<std::uint32_t>((x * 2 + salt) & 0xFF) << 16 | static_cast<std::uint32_t>((y * 3 + salt) & 0xFF) << 8 |
           static_cast<std::uint32_t>(salt * 37 & 0xFF);
}

// What the server shows of the screen's rectangle, as X8R8G8B8 (alpha cleared).
std::vector<std::uint32_t> Shown(Display* display, int left, int top)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, kWidth, kHeight, AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    if (!image)
        return pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

class SdlX11Window : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X server";
        ASSERT_TRUE(platform::StartBackend("sdl"));
        ASSERT_EQ(platform::BackendName(), "sdl");
        platform::WindowConfig config;
        config.clientSize = {kWidth, kHeight};
        config.position = platform::Point{0, 0};
        config.visible = true;
        ASSERT_TRUE(window_.Create(config));
        // Until the server has mapped the window.
        platform::Event event;
        for (int i = 0; i < 50; ++i) {
            while (platform::PollEvent(event)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(other_.display, nullptr);
        origin_ = window_.ClientToScreen(platform::Point{0, 0});
    }
    void TearDown() override
    {
        window_.Destroy();
        platform::StopBackend();
    }

    // Presents and waits until the server has done what it was asked.
    void Present(const std::vector<std::uint32_t>& frame, const std::vector<platform::Rect>& rects)
    {
        ASSERT_TRUE(window_.PresentRects(frame.data(), kWidth, kHeight, kWidth * 4, rects));
        XSync(other_.display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }

    platform::Window window_;
    OtherConnection other_;
    platform::Point origin_;
};

TEST_F(SdlX11Window, PresentedRectanglesReachTheWindowAndNothingElse)
{
    std::vector<std::uint32_t> frame(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            frame[y * kWidth + x] = Pattern(x, y, 1);
    Present(frame, {platform::Rect{0, 0, kWidth, kHeight}});
    std::vector<std::uint32_t> expected = frame;
    EXPECT_EQ(Shown(other_.display, origin_.x, origin_.y), expected) << "the first frame whole";

    // Then frames that name a few rectangles: everything else in them holds
    // other pixels, which must not reach the window.
    const std::vector<std::vector<platform::Rect>> frames = {
        {{5, 7, 30, 20}},
        {{0, 0, 1, 1}, {kWidth - 1, kHeight - 1, kWidth, kHeight}, {40, 10, 41, 60}},
        {{10, 30, 90, 31}, {12, 32, 20, 63}, {60, 0, 96, 64}},
        {},
        {{0, 0, kWidth, kHeight}},
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int salt = static_cast<int>(i) + 2;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                frame[y * kWidth + x] = Pattern(x, y, 100 + salt);
        for (const platform::Rect& r : frames[i])
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    frame[y * kWidth + x] = expected[y * kWidth + x] = Pattern(x, y, salt);
        Present(frame, frames[i]);
        EXPECT_EQ(Shown(other_.display, origin_.x, origin_.y), expected) << "frame " << i;
    }
}

TEST_F(SdlX11Window, FramesBackToBackEndOnTheLast)
{
    // Each frame writes the image while the server may still be reading the
    // last one's: the last frame is the one shown.
    std::vector<std::uint32_t> frame(kWidth * kHeight);
    for (int salt = 0; salt < 40; ++salt) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                frame[y * kWidth + x] = Pattern(x, y, salt);
        const int top = salt % 2 == 0 ? 0 : kHeight / 2;
        ASSERT_TRUE(window_.PresentRects(frame.data(), kWidth, kHeight, kWidth * 4,
                                         {platform::Rect{0, 0, kWidth, kHeight}, platform::Rect{0, top, kWidth, top + 8}}));
    }
    XSync(other_.display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Shown(other_.display, origin_.x, origin_.y), frame);
}

// The primary's pixels move into the window's image and are put from
// there: what the window shows is the primary's part under the client
// area, after every write, wherever the window stands on the desktop.
TEST_F(SdlX11Window, APrimaryInTheWindowsImageShowsEachWriteWithoutACopy)
{
    window_.SetPosition(platform::Point{23, 17});
    platform::Event event;
    for (int i = 0; i < 50 && window_.ClientToScreen(platform::Point{0, 0}) != platform::Point{23, 17}; ++i) {
        while (platform::PollEvent(event)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    platform::Point origin = window_.ClientToScreen(platform::Point{0, 0});
    ASSERT_EQ(origin, (platform::Point{23, 17}));

    platform::DisplayDevice device(platform::DisplayDeviceConfig{}, nullptr);
    platform::SurfacePtr primary;
    ASSERT_EQ(device.CreatePrimary(0, primary), platform::DisplayResult::Ok);
    const int width = primary->Width(), height = primary->Height();
    ASSERT_GE(width, origin.x + kWidth);
    ASSERT_GE(height, origin.y + kHeight);
    platform::SurfacePtr source;
    ASSERT_EQ(device.CreateSurface(width, height, false, source), platform::DisplayResult::Ok);
    auto paint = [&](int salt) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                source->SetPixelAt(x, y, Pattern(x, y, salt));
    };
    // What the client area should show: the primary's pixels under it.
    auto underClient = [&] {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(primary->PixelAt(origin.x + x, origin.y + y) & 0xFFFFFFu);
        return pixels;
    };
    auto present = [&] {
        ASSERT_TRUE(device.PresentPrimary(window_));
        XSync(other_.display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };

    paint(1);
    ASSERT_EQ(primary->Blt(nullptr, *source, nullptr), platform::DisplayResult::Ok);
    present();
    EXPECT_EQ(device.ImageLends(), 1);
    EXPECT_NE(primary->PixelKeeper(), nullptr);
    EXPECT_EQ(Shown(other_.display, origin.x, origin.y), underClient()) << "the first frame";

    // Writes to the primary in screen coordinates: at the client's corners
    // and edges, partly and wholly off it, several in one frame.
    const int l = origin.x, t = origin.y, r = origin.x + kWidth, b = origin.y + kHeight;
    const std::vector<std::vector<platform::Rect>> writes = {
        {{l, t, l + 1, t + 1}, {r - 1, b - 1, r, b}},
        {{l + 5, t + 7, l + 30, t + 20}},
        {{0, 0, l + 3, t + 4}, {r - 2, b - 3, width, height}},
        {{l + 10, t + 30, r, t + 31}, {l + 12, t + 32, l + 20, b - 1}, {l + 60, t, r, b}},
        {{0, 0, l, height}, {r, 0, width, height}},
        {{0, 0, width, height}},
    };
    for (std::size_t i = 0; i < writes.size(); ++i) {
        paint(static_cast<int>(i) + 2);
        for (const platform::Rect& area : writes[i])
            ASSERT_EQ(primary->Blt(&area, *source, &area), platform::DisplayResult::Ok);
        present();
        EXPECT_EQ(Shown(other_.display, origin.x, origin.y), underClient()) << "write " << i;
    }
    EXPECT_EQ(device.ImageLends(), 1) << "one image all along";

    // Shrunk and grown again, then moved: the window shows all of what
    // lies under it after a frame that wrote a few pixels.
    auto settle = [&](auto done) {
        for (int i = 0; i < 50 && !done(); ++i) {
            while (platform::PollEvent(event)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    auto writeFew = [&](int salt) {
        paint(salt);
        const platform::Rect few{l + 1, t + 1, l + 3, t + 2};
        ASSERT_EQ(primary->Blt(&few, *source, &few), platform::DisplayResult::Ok);
    };
    window_.SetClientSize(platform::Size{kWidth / 2, kHeight / 2});
    settle([&] { return window_.ClientSize() == platform::Size{kWidth / 2, kHeight / 2}; });
    writeFew(20);
    present();
    window_.SetClientSize(platform::Size{kWidth, kHeight});
    settle([&] { return window_.ClientSize() == platform::Size{kWidth, kHeight}; });
    writeFew(21);
    present();
    EXPECT_EQ(Shown(other_.display, origin.x, origin.y), underClient()) << "grown again";
    window_.SetPosition(platform::Point{41, 29});
    settle([&] { return window_.ClientToScreen(platform::Point{0, 0}) == platform::Point{41, 29}; });
    ASSERT_EQ(window_.ClientToScreen(platform::Point{0, 0}), (platform::Point{41, 29}));
    origin = platform::Point{41, 29};
    writeFew(22);
    present();
    EXPECT_EQ(Shown(other_.display, origin.x, origin.y), underClient()) << "moved";

    // A frame of the window's own size takes the window's image; the
    // primary keeps its pixels and moves into a new image at its next
    // present, shown whole.
    const std::vector<std::uint32_t> kept = underClient();
    std::vector<std::uint32_t> other(kWidth * kHeight, 0x00FF00u);
    Present(other, {platform::Rect{0, 0, kWidth, kHeight}});
    EXPECT_EQ(underClient(), kept);
    paint(50);
    const platform::Rect small{l + 2, t + 2, l + 4, t + 4};
    ASSERT_EQ(primary->Blt(&small, *source, &small), platform::DisplayResult::Ok);
    present();
    EXPECT_EQ(device.ImageLends(), 2);
    EXPECT_EQ(Shown(other_.display, origin.x, origin.y), underClient()) << "after the image was made anew";

    // The window goes; the primary's memory stays its own to write.
    window_.Destroy();
    paint(60);
    ASSERT_EQ(primary->Blt(nullptr, *source, nullptr), platform::DisplayResult::Ok);
    EXPECT_EQ(primary->PixelAt(l + 1, t + 1), Pattern(l + 1, t + 1, 60));
}

TEST(SdlX11Link, TellsEventsWaitingOnTheConnectionAndNotThePutsAnswers)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("link", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr);
    {
        auto link = platform::sdl::X11Link::Of(window);
        ASSERT_NE(link, nullptr);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE);
        OtherConnection other;
        ASSERT_NE(other.display, nullptr);

        auto settle = [&] {
            for (int i = 0; i < 20; ++i) {
                SDL_PumpEvents();
                SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };
        settle();
        EXPECT_FALSE(link->HasEvents()) << "all read";

        // Another program's event for the window.
        XEvent sent{};
        sent.xclient.type = ClientMessage;
        sent.xclient.window = info.info.x11.window;
        sent.xclient.format = 32;
        sent.xclient.message_type = XInternAtom(other.display, "VORLANE_TEST", False);
        XSendEvent(other.display, info.info.x11.window, False, NoEventMask, &sent);
        XSync(other.display, False);
        bool seen = false;
        for (int i = 0; i < 200 && !seen; ++i) {
            seen = link->HasEvents();
            if (!seen)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(seen) << "an event waits";
        EXPECT_TRUE(link->HasEvents()) << "still there until SDL reads it";
        settle();
        EXPECT_FALSE(link->HasEvents());

        // The answers to the puts are no events for SDL, and a frame after
        // them need not wait for the server.
        ASSERT_TRUE(link->MakeImage(kWidth, kHeight));
        std::vector<std::uint32_t> frame(kWidth * kHeight, 0x123456u);
        const platform::Rect all{0, 0, kWidth, kHeight};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(link->Present(frame.data(), kWidth * 4, &all, 1));
            XSync(other.display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_FALSE(link->HasEvents()) << "after put " << i;
        }
        EXPECT_EQ(link->Waits(), 0u);
        // Straight after a put the next frame waits for it, unless the
        // server was quicker.
        ASSERT_TRUE(link->Present(frame.data(), kWidth * 4, &all, 1));
        ASSERT_TRUE(link->Present(frame.data(), kWidth * 4, &all, 1));
        EXPECT_LE(link->Waits(), 1u);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
