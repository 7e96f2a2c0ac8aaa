/*
 * Exercises how the app picks its mouse cursor, a system cursor or a picture drawn by the display,
 * how that picture follows the pointer, and which window messages WndProc answers directly. The
 * fixture starts one app per test on the headless platform with a white square as the picture, so
 * a cursor is found by looking for white pixels in the last frame. Pointer moves are injected and
 * pumped; the cursor thread, or a single CursorThreadStep call, then brings them to the screen.
 * Timing is driven by advancing the manual clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "framework/display/CursorDrawer.h"
#include "framework/display/DDInterface.h"
#include "framework/display/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Cursor.h"
#include "platform/headless/HeadlessControl.h"

namespace Kivo::testing {
namespace {

namespace hl = platform::headless;
namespace msg = platform::msg;
using platform::SystemCursor;

class AppCursors : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    app = std::make_unique<TestApp>(folder);
    app->singleInstance = false;
    app->Init();
    dd = app->GetDDInterface();
    ASSERT_NE(dd, nullptr);
    // An 8 x 8 white square as the cursor picture.
    const std::vector<uint32_t> white(64, 0xFFFFFFFFu);
    picture.SetBits(white.data(), 8, 8, true);
    drawer = std::make_shared<CursorImageDrawer>(&picture);
  }
  void TearDown() override {
    // Released by hand because picture is declared after app and would be destroyed before it,
    // although the app's cursor drawers point at it. dd is invalid from here on.
    app.reset();
    AppTest::TearDown();
  }

  // The pointer moved to a client position, as the main thread sees it.
  void MovePointer(int x, int y) {
    hl::InjectMouseMove(platform::Point{x, y});
    app->PumpEvents();
  }
  static bool IsWhite(const hl::Frame& f, int x, int y) {
    if (x < 0 || y < 0 || x >= f.width || y >= f.height) return false;
    return (f.pixels[static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x)] &
            0xFFFFFF) == 0xFFFFFF;
  }

  std::unique_ptr<TestApp> app;
  DDInterface* dd = nullptr;
  MemoryImage picture;
  std::shared_ptr<CursorImageDrawer> drawer;
};

TEST_F(AppCursors, ChoiceBetweenSoftwareAndSystemCursors) {
  struct Case {
    const char* name;
    bool custom;
    int number;
    bool inClient;
    bool hidden;
    bool demo;
    bool software;
    SystemCursor shown;
  };
  // Number 3 has a picture, 5 has none, and 12 is drawn even with customCursors off. Being outside
  // or hidden wins over a picture: number 3 then gets the arrow, though customCursors is on.
  const Case cases[] = {
      {"custom off: a number with a picture shows its system cursor", false, 3, true, false, false, false,
       SystemCursor::IBeam},
      {"custom off: number 12 still uses its picture", false, 12, true, false, false, true, SystemCursor::None},
      {"custom on: the picture, no system cursor", true, 3, true, false, false, true, SystemCursor::None},
      {"custom on: a number without a picture", true, 5, true, false, false, false, SystemCursor::SizeAll},
      {"outside the client area: the arrow", true, 3, false, false, false, false, SystemCursor::Arrow},
      {"hidden: the arrow", true, 3, true, true, false, false, SystemCursor::Arrow},
      {"replay: pictures for every number, the real mouse outside shows the arrow", false, 3, true, false, true,
       true, SystemCursor::Arrow},
  };
  app->SetCursorDrawer(3, drawer);
  app->SetCursorDrawer(12, std::make_shared<CursorImageDrawer>(&picture));
  hl::InjectMouseLeave();
  // The replay case needs this: its inClient flag is true, yet the arrow is expected because the
  // real pointer is outside.
  platform::SetCursorScreenPos(platform::Point{-500, -500});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->customCursors = c.custom;
    app->mouseInClient = c.inClient;
    app->hidden = c.hidden;
    app->playingDemo = c.demo;
    app->forceDraw = false;
    app->SetCursor(c.number);
    // Compared with the table entry itself. For number 5 that entry is null while the display
    // holds a drawer without a picture, so the comparison is false as expected.
    EXPECT_EQ(dd->cursorDrawer == app->cursorDrawers[c.number], c.software);
    EXPECT_EQ(app->systemCursorActive, !c.software);
    EXPECT_EQ(platform::GetCursor().Kind(), c.shown);
    EXPECT_TRUE(app->forceDraw);  // the display's cursor changed either way
    if (!c.software) {
      // The display keeps a drawer without a picture.
      ASSERT_NE(dd->cursorDrawer, nullptr);
      EXPECT_EQ(static_cast<CursorImageDrawer*>(dd->cursorDrawer.get())->image, nullptr);
    }
  }
  app->playingDemo = false;
}

TEST_F(AppCursors, CursorNumbersOutsideTheTableChangeNothing) {
  // The table runs from 0 to 12; numbers on either side are dropped without touching an entry.
  app->SetCursorImage(13, &picture);
  app->SetCursorImage(-1, &picture);
  app->SetCursorDrawer(13, drawer);
  for (const auto& d : app->cursorDrawers) EXPECT_EQ(d, nullptr);
  app->SetCursorImage(4, &picture);
  ASSERT_NE(app->cursorDrawers[4], nullptr);
  EXPECT_EQ(static_cast<CursorImageDrawer*>(app->cursorDrawers[4].get())->image, &picture);
}

TEST_F(AppCursors, CursorQuestionComesBeforeEveryMouseMove) {
  app->customCursors = true;
  app->mouseInClient = true;
  // Written into the table directly, past SetCursorDrawer, so the display learns of the drawer
  // only through the question that the mouse move raises.
  app->cursorDrawers[0] = drawer;  // not applied yet
  EXPECT_NE(dd->cursorDrawer, drawer);
  MovePointer(40, 30);
  EXPECT_EQ(dd->cursorDrawer, drawer);
  // While hidden the question is answered without changing the cursor.
  app->hidden = true;
  // Wait serves as a marker: the answer 1 says the message is handled, and the marker still being
  // there shows that no cursor was set.
  platform::SetCursor(platform::Cursor::System(SystemCursor::Wait));
  EXPECT_EQ(app->WndProc({app->mainWindow.Id(), KivoAppBase::kMsgSetCursor, 0, 1}), 1);
  EXPECT_EQ(platform::GetCursor().Kind(), SystemCursor::Wait);
}

TEST_F(AppCursors, ThreadMovesTheCursorOnTheFrontBetweenFrames) {
  app->customCursors = true;
  app->mouseInClient = true;
  app->SetCursorDrawer(0, drawer);
  app->forceDraw = true;
  ASSERT_TRUE(app->DrawDirtyStuff());
  int lastX = 0;
  int lastY = 0;

  // A frame is due: the position waits for it.
  MovePointer(100, 100);
  // With a frame due right now the step hands over the position and stops: lastX stays 0 and
  // nothing white appears at the pointer.
  app->nextDrawTick = platform::TickCount();
  app->CursorThreadStep(lastX, lastY);
  EXPECT_EQ(dd->cursorX, 100);
  EXPECT_EQ(dd->cursorY, 100);
  EXPECT_EQ(lastX, 0);
  app->PumpEvents();
  EXPECT_FALSE(IsWhite(hl::LastFrame(), 100, 100));

  // No frame soon: the cursor is drawn on the front at once and shown.
  platform::AdvanceManualClock(dd->millisPerRefresh + 6);
  app->CursorThreadStep(lastX, lastY);
  EXPECT_EQ(lastX, 100);
  app->PumpEvents();
  hl::Frame frame = hl::LastFrame();
  // The 8 pixel square is centred on the pointer: 100 - 4 = 96 is its first column, 103 its last,
  // and 104 lies outside.
  EXPECT_TRUE(IsWhite(frame, 96, 96));
  EXPECT_TRUE(IsWhite(frame, 103, 103));
  EXPECT_FALSE(IsWhite(frame, 104, 100));

  // Moved by three pixels: no trace is left behind.
  MovePointer(103, 100);
  // The square now covers columns 99 to 106, so 96 to 98 have to get back the picture beneath.
  app->CursorThreadStep(lastX, lastY);
  app->PumpEvents();
  frame = hl::LastFrame();
  EXPECT_FALSE(IsWhite(frame, 96, 100));
  EXPECT_FALSE(IsWhite(frame, 98, 100));
  EXPECT_TRUE(IsWhite(frame, 99, 100));
  EXPECT_TRUE(IsWhite(frame, 106, 103));

  // Once frames are drawn the display's drawn position is the reference.
  app->forceDraw = true;
  app->DrawDirtyStuff();
  EXPECT_EQ(dd->drawnCursorX, 103);
  // -1 differs from the pointer, so by lastX alone the step would have to redraw. It does nothing
  // because drawnCursorX is already 103.
  lastX = lastY = -1;
  const int drawnBefore = dd->drawnCursorX;
  app->CursorThreadStep(lastX, lastY);
  EXPECT_EQ(lastX, -1);  // nothing to move
  EXPECT_EQ(dd->drawnCursorX, drawnBefore);
}

TEST_F(AppCursors, CursorThreadFollowsThePointerUntilShutdown) {
  app->customCursors = true;
  app->mouseInClient = true;
  app->SetCursorDrawer(0, drawer);
  app->StartCursorThread();
  ASSERT_TRUE(app->cursorThreadRunning);
  MovePointer(50, 60);
  platform::AdvanceManualClock(100);
  bool shown = false;
  // The clock is manual but the thread runs in real time, so the test polls: at most 500 rounds of
  // 5 ms, about 2.5 seconds, before it gives up.
  for (int i = 0; i < 500 && !shown; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    app->PumpEvents();
    shown = IsWhite(hl::LastFrame(), 50, 60);
  }
  EXPECT_TRUE(shown);
  app->Shutdown();
  EXPECT_FALSE(app->cursorThreadRunning);
}

TEST_F(AppCursors, WindowMessagesAnsweredAtOnce) {
  const platform::WindowId w = app->mainWindow.Id();
  using App = KivoAppBase;
  EXPECT_EQ(app->WndProc({w, App::kMsgEraseBackground, 0, 0}), 1);
  EXPECT_EQ(app->WndProc({w, App::kMsgQueryOpen, 0, 0}), 1);
  app->WndProc({w, msg::Enable, 0, 0});
  EXPECT_EQ(app->WndProc({w, App::kMsgQueryOpen, 0, 0}), 0);  // stays minimised while disabled
  app->WndProc({w, msg::Enable, 1, 0});

  // A press on the frame returns after the drag: its time is not caught up.
  app->timeAccumulator = 150;
  app->lastTimeTick = 1;
  platform::AdvanceManualClock(30);
  app->WndProc({w, App::kMsgNcLButtonDown, 2, 0});
  EXPECT_EQ(app->timeAccumulator, 0);
  EXPECT_EQ(app->lastTimeTick, platform::TickCount());

  // Monitor power-off is noted; nothing of either command is queued.
  platform::AdvanceManualClock(7);
  app->deferredMessages.clear();
  // The added 2 lies in the low bits, which the platform uses itself; the command has to be
  // recognised in spite of them.
  app->WndProc({w, App::kMsgSysCommand, App::kScMonitorPower | 2, 2});
  EXPECT_EQ(app->lastMonitorPowerOffTick, platform::TickCount());
  app->WndProc({w, App::kMsgSysCommand, App::kScScreenSave, 0});
  EXPECT_TRUE(app->deferredMessages.empty());

  // The colour-scheme message is queued once while one waits.
  app->WndProc({w, App::kMsgSysColorChange, 0, 0});
  // A different message, yet no second entry: the one queued for the colour change is still
  // waiting and serves both.
  app->WndProc({w, msg::DisplayChange, 0, 0});
  EXPECT_EQ(app->deferredMessages.size(), 1u);
}

}  // namespace
}  // namespace Kivo::testing
