/*
 * Compares pixels on the primary surface with the draw buffer after Redraw and SetCursorPos, for
 * windowed, full-screen, widened and window-backed displays. Redraw presents the frame together
 * with the cursor; between frames SetCursorPos patches the cursor straight onto the primary, using
 * the area saved beneath it. The Presenting fixture starts with an initialised display and a
 * painted draw buffer, while the primary does not show that frame until a test calls Redraw.
 * Faults, scan lines and ticks are injected, so timing and failure paths run the same each time.
 */
#include <gtest/gtest.h>

#include "framework/display/CursorDrawer.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/support/DisplayFixture.h"
#include "platform/Backend.h"
#include "platform/window/Window.h"
#include "platform/headless/HeadlessControl.h"

namespace Kivo::testing {
namespace {

using platform::DisplayOp;
using platform::DisplayResult;
using platform::PixelFormat;

// Full red in 565 is five set bits from bit 11 up, 31 << 11 = 0xF800. The background has no red in
// it, so this value tells cursor pixels apart.
constexpr uint32_t kRed565 = 0xF800;

// A display whose frame is a 565 gradient and a 4 x 4 opaque red cursor.
struct Presenting : ::testing::Test {
  TestDisplay t{PixelFormat::R5G6B5()};
  // Declared after t because it is built from t.app.
  MemoryImage cursor{&t.app};

  void SetUp() override {
    ASSERT_EQ(t.Init(true), 0);
    std::vector<uint32_t> red(16, 0xFFFF0000);
    cursor.SetBits(red.data(), 4, 4, true);
    DrawFrame();
  }
  void DrawFrame() {
    DDImage* screen = t.display.GetScreenImage();
    for (int y = 0; y < 480; y += 8)
      screen->FillRect(Rect(0, y, 640, 8), Color(0, (y * 255) / 480, 200), 0);
  }
  // The draw buffer can serve as the reference because Redraw takes the cursor out of it again
  // after the blit.
  uint32_t Background(int x, int y) { return t.display.drawSurface->PixelAt(x, y); }
  // The primary's content in a box against the frame with the cursor at (cx, cy).
  void ExpectScreen(int cx, int cy, int x0, int y0, int x1, int y1) {
    platform::Surface& p = *t.display.primarySurface;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // The 4 x 4 image is centred on the position, so a cursor at 100 covers 98 to 101. Callers
        // pass -100, -100 when no cursor should show.
        const bool inCursor = x >= cx - 2 && x < cx + 2 && y >= cy - 2 && y < cy + 2;
        ASSERT_EQ(p.PixelAt(x, y), inCursor ? kRed565 : Background(x, y)) << x << "," << y;
      }
  }
};

TEST_F(Presenting, RedrawBeforeInitDoesNothing) {
  TestDisplay fresh;
  EXPECT_FALSE(fresh.display.Redraw(nullptr));
}

TEST_F(Presenting, WindowedFrameCarriesTheCursorAndLeavesTheDrawBufferClean) {
  ASSERT_TRUE(t.display.SetCursorImage(&cursor));
  t.display.cursorX = 100;
  t.display.cursorY = 100;
  ASSERT_TRUE(t.display.Redraw(nullptr));
  ExpectScreen(100, 100, 0, 0, 640, 480);
  EXPECT_NE(t.display.drawSurface->PixelAt(100, 100), kRed565);  // restored after the blit
  EXPECT_TRUE(t.display.cursorAreaSaved);
  EXPECT_EQ(t.display.drawnCursorX.load(), 100);
}

TEST_F(Presenting, CursorMovesOnTheFrontBufferWithoutTrace) {
  ASSERT_TRUE(t.display.SetCursorImage(&cursor));
  t.display.cursorX = 100;
  t.display.cursorY = 100;
  ASSERT_TRUE(t.display.Redraw(nullptr));
  // The first two steps overlap the cursor's previous place, the later ones are clear of it, and
  // some come close to an edge. Checking the full screen each time shows up any remnant of an old
  // position.
  const int path[][2] = {{103, 100}, {104, 102}, {300, 200}, {5, 5}, {2, 470}, {320, 240}};
  for (const auto& p : path) {
    SCOPED_TRACE(p[0]);
    t.display.SetCursorPos(p[0], p[1]);
    EXPECT_EQ(t.display.drawnCursorX.load(), p[0]);
    ExpectScreen(p[0], p[1], 0, 0, 640, 480);
  }
}

TEST_F(Presenting, CursorClippedAtTheEdgeUsesTheInsidePart) {
  ASSERT_TRUE(t.display.SetCursorImage(&cursor));
  t.display.cursorX = 1;
  t.display.cursorY = 1;
  ASSERT_TRUE(t.display.Redraw(nullptr));
  // At (1, 1) the image spans -1 to 2, so three columns and three rows are visible. The move that
  // follows must restore just that part.
  ExpectScreen(1, 1, 0, 0, 64, 64);
  t.display.SetCursorPos(40, 40);
  ExpectScreen(40, 40, 0, 0, 100, 100);
}

TEST_F(Presenting, DrawerSettingAndEmptyCursor) {
  auto drawer = std::make_shared<CursorImageDrawer>(&cursor);
  EXPECT_TRUE(t.display.SetCursorDrawer(drawer));
  EXPECT_FALSE(t.display.SetCursorDrawer(drawer));
  EXPECT_TRUE(t.display.SetCursorImage(nullptr));
  ASSERT_TRUE(t.display.Redraw(nullptr));
  EXPECT_TRUE(t.display.cursorAreaSaved);  // save and restore ran, nothing drawn
  ExpectScreen(-100, -100, 0, 0, 640, 480);
}

// After a failed save the stored area does not hold what lies under the cursor, so the next move
// must not write it back to the primary.
TEST_F(Presenting, FailedSaveDrawsTheNextCursorAfresh) {
  ASSERT_TRUE(t.display.SetCursorImage(&cursor));
  platform::Surface& p = *t.display.primarySurface;
  ASSERT_NE(p.PixelAt(100, 100), kRed565);
  t.faults->Inject(DisplayOp::Blt, DisplayResult::SurfaceLost, 2);  // the save and its retry
  t.display.SetCursorPos(100, 100);
  EXPECT_FALSE(t.display.cursorAreaSaved);
  EXPECT_EQ(p.PixelAt(100, 100), kRed565);  // the cursor is still drawn
  t.display.SetCursorPos(200, 200);
  EXPECT_TRUE(t.display.cursorAreaSaved);
  EXPECT_EQ(p.PixelAt(200, 200), kRed565);
  EXPECT_EQ(p.PixelAt(100, 100), kRed565);  // drawn afresh, not moved: nothing was saved to restore
}

TEST_F(Presenting, CursorPositionIn3DModeIsOnlyRecorded) {
  ASSERT_TRUE(t.display.SetCursorImage(&cursor));
  platform::Surface& p = *t.display.primarySurface;
  const uint32_t under = p.PixelAt(100, 100);
  t.display.is3D = true;
  t.display.SetCursorPos(100, 100);
  t.display.is3D = false;
  EXPECT_EQ(t.display.cursorX.load(), 100);
  EXPECT_EQ(t.display.cursorY.load(), 100);
  EXPECT_NE(t.display.drawnCursorX.load(), 100);
  EXPECT_FALSE(t.display.cursorAreaSaved);
  EXPECT_EQ(p.PixelAt(100, 100), under);
}

TEST_F(Presenting, FailedBlitReportsTheRedrawText) {
  t.faults->Inject(DisplayOp::Blt, DisplayResult::SurfaceLost);
  EXPECT_FALSE(t.display.Redraw(nullptr));
  EXPECT_EQ(t.display.errorText, "Redraw Windowed: ERR_SURFACELOST");
  EXPECT_FALSE(t.display.inRedraw.load());
}

TEST_F(Presenting, ScanLineMethodSplitsTheBlitAtHalfHeight) {
  t.state.waitForVSync = true;
  // The display has 480 rows, so the split lies at 240. The reported line passes it on the third
  // reading, and readings after the fifth stay at 500.
  const unsigned lines[] = {100, 200, 300, 400, 500};
  int calls = 0;
  t.display.scanLineSource = [&](unsigned& line) {
    line = lines[calls < 5 ? calls : 4];
    ++calls;
    return DisplayResult::Ok;
  };
  // The top half goes out first: fail the second blit to tell them apart.
  t.faults->Inject(DisplayOp::Blt, DisplayResult::Generic, 1, 1);
  EXPECT_FALSE(t.display.Redraw(nullptr));
  EXPECT_EQ(t.display.vsyncFailures, 0);
  EXPECT_EQ(t.display.primarySurface->PixelAt(10, 239), Background(10, 239));
  EXPECT_EQ(t.display.primarySurface->PixelAt(10, 240), 0u);
  // Restarts the beam for the second frame, which would otherwise begin at 500.
  calls = 0;
  ASSERT_TRUE(t.display.Redraw(nullptr));
  ExpectScreen(-100, -100, 0, 0, 640, 480);
  EXPECT_EQ(t.display.Device()->VerticalBlankWaits(), 0);
}

TEST_F(Presenting, ThreeScanLineFailuresSwitchTheMethodOff) {
  t.state.waitForVSync = true;
  int calls = 0;
  t.display.scanLineSource = [&](unsigned&) {
    ++calls;
    return DisplayResult::Unsupported;
  };
  for (int frame = 1; frame <= 5; ++frame) {
    ASSERT_TRUE(t.display.Redraw(nullptr));
    // A failed reading falls back to the driver's vertical blank wait, so the wait count rises
    // with each frame. After three failures the source is no longer asked, and calls stays at 3
    // over five frames.
    EXPECT_EQ(t.display.vsyncFailures, frame < 3 ? frame : 3);
    EXPECT_EQ(t.display.Device()->VerticalBlankWaits(), frame);
  }
  EXPECT_EQ(calls, 3);
  ExpectScreen(-100, -100, 0, 0, 640, 480);
}

TEST_F(Presenting, SecondScanLineWaitIsBounded) {
  t.state.waitForVSync = true;
  unsigned now = 0;
  // Each look at the clock moves it on by 20, so a time limit runs out after a few readings
  // without real waiting.
  t.display.tickSource = [&] { return now += 20; };
  int calls = 0;
  t.display.scanLineSource = [&](unsigned& line) {
    ++calls;
    if (calls == 1) line = 100;
    else if (calls == 2) line = 300;  // first wait done
    else return DisplayResult::Generic;  // the second wait never sees the beam again
    return DisplayResult::Ok;
  };
  ASSERT_TRUE(t.display.Redraw(nullptr));
  EXPECT_LT(calls, 20);
  ExpectScreen(-100, -100, 0, 0, 640, 480);
}

TEST(PresentingWidened, DirtyRectangleIsIgnoredUnderTheAspectHack) {
  TestDisplay t;
  t.state.width = 800;
  t.state.height = 600;
  t.state.aspectHackEnabled = true;
  t.state.hackRatio = AspectRatio{16, 10};
  ASSERT_EQ(t.Init(true), 0);
  ASSERT_EQ(t.display.presentationRect, Rect(80, 0, 800, 600));
  DDImage* screen = t.display.GetScreenImage();
  screen->FillRect(Rect(0, 0, 800, 600), Color(0, 200, 0), 0);
  screen->FillRect(Rect(400, 300, 10, 10), Color(200, 0, 0), 0);
  const Rect dirty(0, 0, 10, 10);
  ASSERT_TRUE(t.display.Redraw(&dirty));
  // The whole draw buffer went into the centred presentation rectangle.
  platform::Surface& p = *t.display.primarySurface;
  // Draw-buffer columns are shifted by the rectangle's left edge: 400 + 80 = 480 and 5 + 80 = 85.
  // The first point lies outside the dirty rectangle, so it shows that the rectangle was ignored.
  EXPECT_EQ(p.PixelAt(480, 300), t.display.drawSurface->PixelAt(400, 300));
  EXPECT_EQ(p.PixelAt(85, 5), t.display.drawSurface->PixelAt(5, 5));
  EXPECT_NE(p.PixelAt(480, 300), p.PixelAt(85, 5));
}

TEST(PresentingFullScreen, FlipsWithTheCursorOrBlitsUnderAPopup) {
  TestDisplay t(PixelFormat::X8R8G8B8());
  ASSERT_EQ(t.Init(false), 0);
  MemoryImage cursor(&t.app);
  std::vector<uint32_t> green(16, 0xFF00FF00);
  cursor.SetBits(green.data(), 4, 4, true);
  ASSERT_TRUE(t.display.SetCursorImage(&cursor));
  t.display.cursorX = 50;
  t.display.cursorY = 60;
  t.display.GetScreenImage()->FillRect(Rect(0, 0, 640, 480), Color(10, 20, 30), 0);
  ASSERT_TRUE(t.display.Redraw(nullptr));
  EXPECT_EQ(t.display.Device()->FlipCount(), 1);
  EXPECT_EQ(t.display.primarySurface->PixelAt(50, 60), 0x00FF00u);
  EXPECT_EQ(t.display.primarySurface->PixelAt(10, 10), Color(10, 20, 30).ToInt() & 0xFFFFFF);

  // With a system popup open the frame is blitted, not flipped, so the flip count stays at 1 while
  // the new colour arrives; 200 is 0xC8.
  t.state.systemPopup = true;
  t.display.GetScreenImage()->FillRect(Rect(0, 0, 640, 480), Color(200, 0, 0), 0);
  ASSERT_TRUE(t.display.Redraw(nullptr));
  EXPECT_EQ(t.display.Device()->FlipCount(), 1);
  EXPECT_EQ(t.display.primarySurface->PixelAt(50, 60), 0xC80000u);  // no cursor drawn
}

TEST(CursorImageDrawerTest, CentresTheImageOnTheHotSpot) {
  FakeApp app;
  for (const int size : {32, 31}) {
    MemoryImage target(&app);
    std::vector<uint32_t> black(200 * 200, 0xFF000000);
    target.SetBits(black.data(), 200, 200, true);
    MemoryImage img(&app);
    std::vector<uint32_t> white(static_cast<std::size_t>(size * size), 0xFFFFFFFF);
    img.SetBits(white.data(), size, size, true);
    CursorImageDrawer drawer(&img);
    Graphics g(&target);
    drawer.Draw(&g, 100, 100);
    // Integer halving puts size 32 at 84 and size 31 at 85. The pixel there must be white and its
    // diagonal neighbour outside the image still black.
    const int left = 100 - size / 2;
    EXPECT_EQ(target.bits[left * 200 + left], 0xFFFFFFFFu);
    EXPECT_EQ(target.bits[(left - 1) * 200 + left - 1], 0xFF000000u);
  }
}

TEST(PresentingWindow, FramesReachTheWindow) {
  ASSERT_TRUE(platform::StartBackend("headless"));
  {
    platform::Window window;
    platform::WindowConfig config;
    config.title = u"Display";
    config.clientSize = platform::Size{640, 480};
    config.position = platform::Point{30, 40};
    ASSERT_TRUE(window.Create(config));
    TestDisplay t(PixelFormat::R5G6B5());
    ASSERT_EQ(t.display.Init(&window, true), 0);
    t.app.display = t.display;
    t.display.GetScreenImage()->FillRect(Rect(0, 0, 640, 480), Color(0, 0, 255), 0);
    t.display.GetScreenImage()->FillRect(Rect(10, 20, 5, 5), Color(255, 0, 0), 0);
    AppDisplay& asApp = t.display;  // as the application shell sees it
    EXPECT_EQ(asApp.GetWidth(), 640);
    EXPECT_EQ(asApp.GetNativeDisplay(), &t.display);
    const int before = platform::headless::FramesPresented();
    ASSERT_TRUE(asApp.Redraw());
    EXPECT_EQ(platform::headless::FramesPresented(), before + 1);
    const auto frame = platform::headless::LastFrame();
    ASSERT_EQ(frame.width, 640);
    // The index is row 20 times the width plus column 10. Full channels survive the 565 surface,
    // since 31 of 31 expands back to 255; the mask drops the top byte.
    EXPECT_EQ(frame.pixels[20 * 640 + 10] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(frame.pixels[0] & 0xFFFFFF, 0x0000FFu);
    // Init tied the display to this window, so the display lets go first.
    t.display.Cleanup();
    window.Destroy();
  }
  // The block above has closed, so the window and the display are gone before the backend stops.
  platform::StopBackend();
}

}  // namespace
}  // namespace Kivo::testing
