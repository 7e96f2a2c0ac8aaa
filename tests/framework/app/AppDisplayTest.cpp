/*
 * Runs the application against a headless display and checks what reaches the window and the
 * settings. A test typically builds an application on the fixture's temporary folder, sets its
 * fields, calls Init, then forces a draw and reads back the presented frame, the device's counters
 * or the statistics. Fields and stored values that steer the start are set before Init, since the
 * display is built there. Several tests make a second application on the same folder, so that
 * settings written by the first are what the second one starts from.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "AppTestSupport.h"
#include "framework/display/DDImage.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Transform2D.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/headless/HeadlessControl.h"

namespace Kivo::testing {
namespace {

namespace hl = platform::headless;

// A widget that paints one colour.
class PaintWidget : public Widget {
 public:
  explicit PaintWidget(Color c) : colour(c) {}
  // The rectangle is in the widget's own coordinates: a widget resized to (10, 20) fills from its
  // own (0, 0), and the colour lands at (10, 20) of the window.
  void Draw(Graphics* g) override {
    g->SetColor(colour);
    g->FillRect(0, 0, mWidth, mHeight);
  }
  Color colour;
};

// An application whose display cannot make a 3D device.
class No3DApp : public TestApp {
 public:
  using TestApp::TestApp;
  // The factory is installed after the base class has made the display but before the caller gets
  // it, so the 3D set-up in Init already meets a driver factory that yields null. The cast relies
  // on the base class creating a DDInterface.
  std::unique_ptr<AppDisplay> CreateDisplay() override {
    auto display = KivoAppBase::CreateDisplay();
    static_cast<DDInterface*>(display.get())->d3d->SetDriverFactory([](D3DInterface&) { return nullptr; });
    return display;
  }
};

// Pixels are stored row by row, so in a frame 800 wide (10, 20) is entry 20 * 800 + 10 = 16010.
// The mask drops the top byte, which leaves 0xRRGGBB to compare. The position is not
// range-checked; callers pass points inside the frame.
uint32_t FramePixel(const hl::Frame& frame, int x, int y) {
  return frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)] &
         0xFFFFFF;
}

TEST_F(AppTest, WidgetFramesReachTheWindowInBothModes) {
  for (bool windowedMode : {true, false}) {
    SCOPED_TRACE(windowedMode ? "windowed" : "full screen");
    TestApp app(folder);
    app.singleInstance = false;
    app.windowedRequested = windowedMode;
    app.Init();
    DDInterface* dd = app.GetDDInterface();
    ASSERT_NE(dd, nullptr);
    EXPECT_EQ(app.windowed, windowedMode);
    EXPECT_EQ(app.widgetManager->mImage, dd->GetScreenImage());

    PaintWidget back(Color(0, 0, 200));
    back.Resize(0, 0, app.width, app.height);
    PaintWidget spot(Color(200, 0, 0));
    spot.Resize(10, 20, 30, 40);
    app.widgetManager->AddWidget(&back);
    app.widgetManager->AddWidget(&spot);
    const int before = hl::FramesPresented();
    // Forces a full draw, so the result does not depend on which widgets are marked dirty.
    app.forceDraw = true;
    ASSERT_TRUE(app.DrawDirtyStuff());
    EXPECT_GT(hl::FramesPresented(), before);
    const hl::Frame frame = hl::LastFrame();
    ASSERT_EQ(frame.width, app.width);
    ASSERT_EQ(frame.height, app.height);
    // The spot starts at (10, 20) and is 30 by 40, so it covers columns 10 to 39 and rows 20 to
    // 59. The checks take its first and last pixel, then column 40, just outside, where the
    // background shows. A channel of 200 reads back as 0xC8.
    EXPECT_EQ(FramePixel(frame, 10, 20), 0xC80000u);
    EXPECT_EQ(FramePixel(frame, 39, 59), 0xC80000u);
    EXPECT_EQ(FramePixel(frame, 40, 20), 0x0000C8u);
    EXPECT_EQ(FramePixel(frame, app.width - 1, app.height - 1), 0x0000C8u);
    if (!windowedMode) {
      EXPECT_GT(dd->Device()->FlipCount(), 0);
    }
    // The widgets are locals declared after the application and so are destroyed before it. They
    // must leave the manager first, or it would be left holding pointers to dead objects.
    app.widgetManager->RemoveWidget(&spot);
    app.widgetManager->RemoveWidget(&back);
  }
}

TEST_F(AppTest, ApplicationSettingsReachTheDisplay) {
  TestApp app(folder);
  app.colorDepth = 16;
  app.windowedRequested = false;
  app.cursorImageMaxWidth = 128;
  app.cursorImageMaxHeight = 96;
  // Stored before Init, which picks the value up into waitForVSync.
  ASSERT_TRUE(app.RegistryWriteBoolean("WaitForVSync", true));
  app.Init();
  DDInterface* dd = app.GetDDInterface();
  ASSERT_NE(dd, nullptr);
  ASSERT_TRUE(dd->primarySurface);
  EXPECT_EQ(dd->primarySurface->Format().bitCount, 16);  // the full-screen depth asked for
  EXPECT_EQ(dd->cursorAreaWidth, 128);
  EXPECT_EQ(dd->cursorAreaHeight, 96);
  EXPECT_TRUE(app.waitForVSync);

  // Page flipping while it is wanted; a blit to the front while it is not
  // or while a system box shows.
  app.forceDraw = true;
  app.DrawDirtyStuff();
  // Later draws are measured against this count: it stays the same for the draw with flipping off
  // and the one during the popup, and rises by exactly one once the popup has ended.
  const int flips = dd->Device()->FlipCount();
  EXPECT_GT(flips, 0);
  app.fullScreenFlipping = false;
  app.forceDraw = true;
  app.DrawDirtyStuff();
  EXPECT_EQ(dd->Device()->FlipCount(), flips);
  app.fullScreenFlipping = true;
  app.BeginPopup();
  EXPECT_TRUE(app.inSystemPopup);
  app.forceDraw = true;
  app.DrawDirtyStuff();
  EXPECT_EQ(dd->Device()->FlipCount(), flips);
  app.EndPopup();
  EXPECT_FALSE(app.inSystemPopup);
  app.forceDraw = true;
  app.DrawDirtyStuff();
  EXPECT_EQ(dd->Device()->FlipCount(), flips + 1);

  // Windowed, the stored vertical-blank setting makes every present wait.
  app.SwitchScreenModeWindowed(true);
  ASSERT_TRUE(app.windowed);
  const int waits = dd->Device()->VerticalBlankWaits();
  app.forceDraw = true;
  app.DrawDirtyStuff();
  EXPECT_GT(dd->Device()->VerticalBlankWaits(), waits);
}

TEST_F(AppTest, FailedThreeDSetUpFallsBackAndIsRememberedAsOff) {
  {
    No3DApp app(folder);
    // The stored choice together with prefer3D makes Init try 3D, so the null driver is really
    // reached and the fallback is exercised.
    ASSERT_TRUE(app.RegistryWriteBoolean("Is3D", true));
    app.prefer3D = true;
    app.Init();
    ASSERT_NE(app.GetDDInterface(), nullptr);
    EXPECT_FALSE(app.Is3DAccelerated());
    EXPECT_FALSE(app.prefer3D);
    EXPECT_TRUE(app.threeDChanged);
    EXPECT_EQ(app.exitCode, -1);
    // Starts as true, but it is the false return of the read that shows the value is gone.
    bool stored = true;
    EXPECT_FALSE(app.RegistryReadBoolean("Is3D", stored));  // erased after the failed set-up
    // The window is set up in full after the fallback: its screen image and timer.
    EXPECT_EQ(app.widgetManager->mImage, app.GetDDInterface()->GetScreenImage());
    // Emptied first, so a timer message found below must have been queued after this point, by the
    // clock moving on 50 ms.
    app.deferredMessages.clear();
    app.mainWindow.Show(true);
    platform::AdvanceManualClock(50);
    app.PumpEvents();
    bool timerQueued = false;
    for (const auto& m : app.deferredMessages) timerQueued |= m.message == platform::msg::Timer;
    EXPECT_TRUE(timerQueued);
  }
  // Made after the first application's scope has closed, so it sees what that one wrote while
  // being destroyed.
  TestApp next(folder);
  bool stored = true;
  ASSERT_TRUE(next.RegistryReadBoolean("Is3D", stored));  // rewritten at exit
  EXPECT_FALSE(stored);
}

// The next start comes back on the road the last switch stored, whichever
// the application prefers; without a stored choice it starts on 2D, and
// the forced 3D road wins over the stored one.
TEST_F(AppTest, TheStoredRoadComesBackAtTheNextStart) {
  struct Case {
    int stored;  // -1: none
    bool prefer3D;
    bool force3D;
    bool threeD;
  };
  // The rows give stored, prefer3D, force3D and the expected result. For example {0, false, true,
  // true} stores 2D and still expects 3D, because force3D is set.
  for (const Case& c : {Case{-1, true, false, false}, Case{1, true, false, true}, Case{0, true, false, false},
                        Case{1, false, false, true}, Case{0, false, true, true}}) {
    {
      TestApp app(folder);
      // The cases share one folder, and the application run by the previous case may have left a
      // value there. Without the erase, a case with stored -1 could start from an old choice.
      app.RegistryEraseValue(u"Is3D");
      if (c.stored >= 0) ASSERT_TRUE(app.RegistryWriteBoolean("Is3D", c.stored == 1));
    }
    TestApp app(folder);
    app.singleInstance = false;
    app.prefer3D = c.prefer3D;
    app.force3D = c.force3D;
    app.Init();
    EXPECT_EQ(app.Is3DAccelerated(), c.threeD) << c.stored << " " << c.prefer3D << " " << c.force3D;
  }
}

TEST_F(AppTest, ThreeDRunsOnTheDeviceDropsToTwoDAfterAFailedCallAndSwitchesBack) {
  TestApp app(folder);
  app.force3D = true;
  app.Init();
  DDInterface* dd = app.GetDDInterface();
  ASSERT_NE(dd, nullptr);
  ASSERT_TRUE(app.Is3DAccelerated());
  ASSERT_TRUE(dd->d3d->HasDevice());
  Graphics g(dd->GetScreenImage());
  g.SetColor(Color(0, 200, 0));
  g.FillRect(0, 0, 4, 4);
  ASSERT_TRUE(dd->Redraw());
  std::vector<uint32_t> frame;
  ASSERT_TRUE(app.ReadLastFrame(frame));
  // Opaque alpha, then green 200 as 0xC8.
  EXPECT_EQ(frame[0], 0xFF00C800u);

  // A failed call: the text goes to the settings and the next present leaves 3D.
  CheckD3DError(device3d::Result::InvalidCall, "DrawPrimitive (Rect)");
  std::string stored;
  // size goes in as the room in the buffer and comes back as the length of the text. It therefore
  // has to be set to 64 again before the second read, and the strings are built from text and size
  // together.
  uint32_t type = 0, size = 64;
  char text[64] = {};
  ASSERT_TRUE(app.RegistryRead("Test3D\\RuntimeError", type, text, size));
  EXPECT_EQ(std::string(text, size), "DrawPrimitive (Rect): D3DERR_INVALIDCALL");
  CheckD3DError(device3d::Result::DeviceLost, "Lock Texture");  // every failure, not just the first
  size = 64;
  ASSERT_TRUE(app.RegistryRead("Test3D\\RuntimeError", type, text, size));
  EXPECT_EQ(std::string(text, size), "Lock Texture: D3DERR_DEVICELOST");
  // The recorded error makes this present fail and turns is3D off.
  EXPECT_FALSE(dd->Redraw());
  EXPECT_FALSE(dd->is3D);
  // The error text is global and not part of the application, so it is cleared by hand before 3D
  // is switched on again.
  gD3DErrorText.clear();

  // Switching at run time rebuilds the display on either road.
  app.Set3DAcceleration(true, true);
  EXPECT_TRUE(app.Is3DAccelerated());
  app.Set3DAcceleration(false, true);
  EXPECT_FALSE(app.Is3DAccelerated());
  // Going back to 2D also gives up the 3D device.
  EXPECT_FALSE(dd->d3d->HasDevice());
}

TEST_F(AppTest, RunWithoutAThreeDSwitchStoresNoThreeDValue) {
  {
    TestApp app(folder);
    app.prefer3D = true;
    app.Init();
    EXPECT_FALSE(app.Is3DAccelerated());  // no stored choice: the 2D road
    EXPECT_FALSE(app.threeDChanged);
  }
  TestApp next(folder);
  bool stored = false;
  // The read must fail here, in contrast to the failed 3D set-up, where threeDChanged was true and
  // a value was written at exit.
  EXPECT_FALSE(next.RegistryReadBoolean("Is3D", stored));
}

}  // namespace
}  // namespace Kivo::testing

namespace Kivo::testing {
namespace {

TEST_F(AppTest, DrawSurfaceModeHandsTheWidgetsTheNewScreenImage) {
  TestApp app(folder);
  app.singleInstance = false;
  app.Init();
  DDInterface* dd = app.GetDDInterface();
  ASSERT_NE(dd, nullptr);
  app.SetDrawSurfaceMode(true);
  EXPECT_TRUE(dd->videoOnlyDraw);
  // The widget manager keeps a plain pointer to the screen image, so it has to follow when the
  // mode changes which image that is: one on the back surface in video-only mode, one on the draw
  // surface otherwise.
  EXPECT_EQ(app.widgetManager->mImage, dd->GetScreenImage());
  EXPECT_EQ(dd->GetScreenImage()->surface, dd->backSurface);
  app.SetDrawSurfaceMode(false);
  EXPECT_FALSE(dd->videoOnlyDraw);
  EXPECT_EQ(app.widgetManager->mImage, dd->GetScreenImage());
  EXPECT_EQ(dd->GetScreenImage()->surface, dd->drawSurface);
}

// A widget that draws a white picture `copies` times over a black screen,
// each as two textured triangles.
class PictureWidget : public Widget {
 public:
  // Fills the picture with opaque white directly through its bits, then calls BitsChanged so the
  // image knows its pixels were altered.
  explicit PictureWidget(KivoAppBase& app) : picture(&app) {
    picture.Create(40, 40);
    uint32_t* bits = picture.GetBits();
    for (int i = 0; i < 40 * 40; ++i) bits[i] = 0xFFFFFFFFu;
    picture.BitsChanged();
  }
  void Draw(Graphics* g) override {
    g->SetColor(Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(Color(255, 255, 255));
    for (int i = 0; i < copies; ++i) {
      // Copies are 40 wide and start 50 apart, at x = 100, 150, 200 and so on, so they do not
      // overlap.
      const float x = 100.0f + 50.0f * static_cast<float>(i), y = 100.0f;
      // Turns a corner given as 0 or 1 into a screen position and uses the same numbers as texture
      // coordinates: at(1, 0) of the first copy is (140, 100) with u = 1, v = 0. An rhw of 1 means
      // no perspective.
      auto at = [&](float dx, float dy) {
        TriVertex v;
        v.x = x + dx * 40;
        v.y = y + dy * 40;
        v.rhw = 1;
        v.u = dx;
        v.v = dy;
        return v;
      };
      // Both triangles share the diagonal from the top left to the bottom right corner, which
      // matters for the wireframe check.
      const TriVertex quad[6] = {at(0, 0), at(1, 0), at(1, 1), at(0, 0), at(1, 1), at(0, 1)};
      g->DrawTrianglesTex(&picture, quad, 2);
    }
  }
  MemoryImage picture;
  int copies = 1;
};

TEST_F(AppTest, DrawStatisticsCountEachFrameAndKeepTheirMaxima) {
  TestApp app(folder);
  app.force3D = true;
  app.Init();
  ASSERT_TRUE(app.Is3DAccelerated());
  PictureWidget widget(app);
  widget.Resize(0, 0, app.width, app.height);
  app.widgetManager->AddWidget(&widget);
  auto draw = [&](int copies) {
    widget.copies = copies;
    widget.MarkDirty();
    app.forceDraw = true;
    app.DrawDirtyStuff();
  };

  draw(3);
  const int threeTriangles = app.frameTriangles;
  const int threeCalls = app.frameDrawCalls;
  EXPECT_GT(threeTriangles, 0);
  EXPECT_GE(threeCalls, 3);
  EXPECT_EQ(app.maxTriangles, static_cast<float>(threeTriangles));
  EXPECT_EQ(app.maxDrawCalls, threeCalls);

  // Each frame counts only itself; the maxima stay.
  draw(1);
  const int oneTriangles = app.frameTriangles;
  EXPECT_GT(oneTriangles, 0);
  EXPECT_LT(oneTriangles, threeTriangles);
  draw(1);
  EXPECT_EQ(app.frameTriangles, oneTriangles);
  EXPECT_LT(app.frameDrawCalls, threeCalls);
  EXPECT_EQ(app.maxTriangles, static_cast<float>(threeTriangles));
  EXPECT_EQ(app.maxDrawCalls, threeCalls);
  EXPECT_EQ(app.framePixels, 0.0f);
  EXPECT_EQ(app.frameTexels, 0.0f);
  const std::vector<std::string> lines = app.FpsOverlayLines();
  // The last frame drew one copy, so a match with the figures for three copies shows that these
  // lines report the maxima.
  EXPECT_EQ(lines[1], "n_triangles: " + std::to_string(threeTriangles));
  EXPECT_EQ(lines[4], "n_dp: " + std::to_string(threeCalls));

  // The wireframe switch reaches the display: the picture's inside stays
  // black, its edges are drawn.
  hl::Frame frame = hl::LastFrame();
  // This point is 20 right of and 15 below the picture's corner: inside the square, but off the
  // diagonal where dx equals dy. In wireframe it must therefore turn black.
  EXPECT_EQ(FramePixel(frame, 120, 115), 0xFFFFFFu);
  app.debugWireframe = true;
  draw(1);
  frame = hl::LastFrame();
  EXPECT_EQ(FramePixel(frame, 120, 115), 0u);
  bool edge = false;
  // Scans the top edge and accepts one lit pixel, so the check does not depend on exactly how the
  // line is rasterised.
  for (int x = 100; x < 140; ++x) edge |= FramePixel(frame, x, 100) != 0;
  EXPECT_TRUE(edge);
  app.debugWireframe = false;
  draw(1);
  EXPECT_EQ(FramePixel(hl::LastFrame(), 120, 115), 0xFFFFFFu);
  app.widgetManager->RemoveWidget(&widget);
}

TEST_F(AppTest, TransformDrawsOntoTheThreeDScreenTakeTheMatrixRoad) {
  TestApp app(folder);
  app.force3D = true;
  app.Init();
  DDInterface* dd = app.GetDDInterface();
  ASSERT_NE(dd, nullptr);
  ASSERT_TRUE(IsScreenImageIn3D(dd->GetScreenImage()));
  MemoryImage picture(&app);
  picture.Create(16, 8);
  uint32_t* bits = picture.GetBits();
  // Red grows by 16 per column and green by 32 per row over a constant blue, so the 128 pixels all
  // differ and none is black. A shifted or mirrored draw would change the frame.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      bits[y * 16 + x] = 0xFF000000u | static_cast<uint32_t>(x * 16) << 16 | static_cast<uint32_t>(y * 32) << 8 | 0x40u;
  picture.BitsChanged();

  // Clears the whole screen image to black before drawing, so frames can be compared without
  // remains of the one before.
  auto frameOf = [&](const std::function<void(Graphics&)>& draw) {
    Graphics g(dd->GetScreenImage());
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, app.width, app.height);
    draw(g);
    EXPECT_TRUE(dd->Redraw());
    std::vector<uint32_t> frame;
    EXPECT_TRUE(app.ReadLastFrame(frame));
    return frame;
  };
  Transform2D scaled;
  scaled.Scale(1.5f, 1.5f);
  Transform2D rotated;
  rotated.RotateRad(0.3f);
  for (Transform2D* t : {&scaled, &rotated}) {
    SCOPED_TRACE(t == &scaled ? "scaled" : "rotated");
    // The fractional position would bring out a difference in rounding between the two ways of
    // drawing.
    const std::vector<uint32_t> transformed =
        frameOf([&](Graphics& g) { g.DrawImageTransformHW(&picture, *t, 40.3f, 30.6f); });
    const std::vector<uint32_t> matrix = frameOf(
        [&](Graphics& g) { g.DrawImageMatrix(&picture, t->GetMatrix(), Rect(0, 0, 16, 8), 40.3f, 30.6f); });
    EXPECT_TRUE(transformed == matrix);
    // Not the same as nothing drawn.
    EXPECT_FALSE(transformed == frameOf([](Graphics&) {}));
  }
}

TEST_F(AppTest, StartPutsTheDataFolderInTheUsersFolder) {
  SetAppDataFolder("");
  TestApp app(folder);
  app.singleInstance = false;
  app.Init();
  // The fixture points the user's data folder at "share" inside the test's folder; the company and
  // product names come from TestApp.
  const std::string expected = folder + "share/Tarvik/AppTest/";
  EXPECT_EQ(GetAppDataFolder(), expected);
  EXPECT_TRUE(platform::IsFolder(expected));
  EXPECT_EQ(app.demoFileName, expected + "kivoapp.dmo");
  EXPECT_EQ(app.SaveScreenshot(), expected + "_screenshots/image1.png");
  EXPECT_TRUE(platform::FileExists(expected + "_screenshots/image1.png"));
}

TEST_F(AppTest, DrawStatisticsMaximaClearAtTheFirstResetAndEvery101st) {
  TestApp app(folder);
  app.maxTriangles = 7;
  app.maxDrawCalls = 7;
  app.frameTriangles = 5;
  app.ResetDrawStats();
  EXPECT_EQ(app.maxTriangles, 0.0f);
  EXPECT_EQ(app.maxDrawCalls, 0);
  EXPECT_EQ(app.frameTriangles, 0);
  app.maxTriangles = 7;
  // The first reset cleared the maxima. These 100 leave them alone and the next one, the 101st
  // after that first reset, clears them again.
  for (int i = 0; i < 100; ++i) app.ResetDrawStats();
  EXPECT_EQ(app.maxTriangles, 7.0f);
  app.ResetDrawStats();
  EXPECT_EQ(app.maxTriangles, 0.0f);
}

}  // namespace
}  // namespace Kivo::testing
