#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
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
  std::unique_ptr<AppDisplay> CreateDisplay() override {
    auto display = KivoAppBase::CreateDisplay();
    static_cast<DDInterface*>(display.get())->d3d->SetDriverFactory([](D3DInterface&) { return nullptr; });
    return display;
  }
};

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
    app.forceDraw = true;
    ASSERT_TRUE(app.DrawDirtyStuff());
    EXPECT_GT(hl::FramesPresented(), before);
    const hl::Frame frame = hl::LastFrame();
    ASSERT_EQ(frame.width, app.width);
    ASSERT_EQ(frame.height, app.height);
    EXPECT_EQ(FramePixel(frame, 10, 20), 0xC80000u);
    EXPECT_EQ(FramePixel(frame, 39, 59), 0xC80000u);
    EXPECT_EQ(FramePixel(frame, 40, 20), 0x0000C8u);
    EXPECT_EQ(FramePixel(frame, app.width - 1, app.height - 1), 0x0000C8u);
    if (!windowedMode) {
      EXPECT_GT(dd->Device()->FlipCount(), 0);
    }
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
    ASSERT_TRUE(app.RegistryWriteBoolean("Is3D", true));
    app.prefer3D = true;
    app.Init();
    ASSERT_NE(app.GetDDInterface(), nullptr);
    EXPECT_FALSE(app.Is3DAccelerated());
    EXPECT_FALSE(app.prefer3D);
    EXPECT_TRUE(app.threeDChanged);
    EXPECT_EQ(app.exitCode, -1);
    bool stored = true;
    EXPECT_FALSE(app.RegistryReadBoolean("Is3D", stored));  // erased after the failed set-up
    // The window is set up in full after the fallback: its screen image and timer.
    EXPECT_EQ(app.widgetManager->mImage, app.GetDDInterface()->GetScreenImage());
    app.deferredMessages.clear();
    app.mainWindow.Show(true);
    platform::AdvanceManualClock(50);
    app.PumpEvents();
    bool timerQueued = false;
    for (const auto& m : app.deferredMessages) timerQueued |= m.message == platform::msg::Timer;
    EXPECT_TRUE(timerQueued);
  }
  TestApp next(folder);
  bool stored = true;
  ASSERT_TRUE(next.RegistryReadBoolean("Is3D", stored));  // rewritten at exit
  EXPECT_FALSE(stored);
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
  EXPECT_EQ(frame[0], 0xFF00C800u);

  // A failed call: the text goes to the settings and the next present leaves 3D.
  CheckD3DError(device3d::Result::InvalidCall, "DrawPrimitive (Rect)");
  std::string stored;
  uint32_t type = 0, size = 64;
  char text[64] = {};
  ASSERT_TRUE(app.RegistryRead("Test3D\\RuntimeError", type, text, size));
  EXPECT_EQ(std::string(text, size), "DrawPrimitive (Rect): D3DERR_INVALIDCALL");
  EXPECT_FALSE(dd->Redraw());
  EXPECT_FALSE(dd->is3D);
  gD3DErrorText.clear();

  // Switching at run time rebuilds the display on either road.
  app.Set3DAcceleration(true, true);
  EXPECT_TRUE(app.Is3DAccelerated());
  app.Set3DAcceleration(false, true);
  EXPECT_FALSE(app.Is3DAccelerated());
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
  EXPECT_EQ(app.widgetManager->mImage, dd->GetScreenImage());
  EXPECT_EQ(dd->GetScreenImage()->surface, dd->backSurface);
  app.SetDrawSurfaceMode(false);
  EXPECT_FALSE(dd->videoOnlyDraw);
  EXPECT_EQ(app.widgetManager->mImage, dd->GetScreenImage());
  EXPECT_EQ(dd->GetScreenImage()->surface, dd->drawSurface);
}

}  // namespace
}  // namespace Kivo::testing
