// The screen-saver input filter on messages given to the window procedure,
// and the idle watch on the manual clock.

#include "AppTestSupport.h"

#include "framework/app/ScreenSaver.h"

namespace {

namespace msg = platform::msg;
namespace hl = platform::headless;
using Kivo::testing::AppTest;
using Kivo::testing::TestApp;

// Gives each test a fresh screen-saver state. That state is kept outside the application object,
// so a new TestApp alone does not clear it; it is reset both before and after a test.
class ScreenSaverTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Kivo::ResetScreenSaverState();
    platform::AdvanceManualClock(100000);
  }
  void TearDown() override {
    Kivo::ResetScreenSaverState();
    AppTest::TearDown();
  }
  // Whether a close of the main window was posted; the queue is emptied.
  static bool ClosePosted(const TestApp& app) {
    bool posted = false;
    platform::Event event;
    // The loop runs on after a match, so that no event is left over for the next call.
    while (platform::PollEvent(event))
      posted = posted || (event.message == msg::Close && event.window == app.mainWindow.Id());
    return posted;
  }
  static platform::Event Move(const TestApp& app, int x, int y) {
    return {app.mainWindow.Id(), msg::MouseMove, 0, platform::PackPoint(x, y)};
  }
};

// A move counts when its position differs from the last one: 501, 502 and 503 are sent twice each
// and make three jitters out of six messages, and 510 is the fourth move. That one is both queued
// for the application and answered with a posted close.
TEST_F(ScreenSaverTest, ThreeJittersAreSwallowedAndTheFourthMoveEnds) {
  TestApp app(folder);
  app.screensaverMode = true;
  app.Init();
  ClosePosted(app);
  app.deferredMessages.clear();
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(app.WndProc(Move(app, 500 + i, 400)), 0);
    EXPECT_EQ(app.WndProc(Move(app, 500 + i, 400)), 0);  // the same place counts once
  }
  EXPECT_TRUE(app.deferredMessages.empty());  // swallowed before the queue
  EXPECT_FALSE(ClosePosted(app));
  app.WndProc(Move(app, 510, 400));
  EXPECT_EQ(app.deferredMessages.size(), 1u);
  EXPECT_TRUE(ClosePosted(app));
  // Closing: nothing is filtered any more.
  app.WndProc(Move(app, 520, 400));
  // The close is posted once; a further move must not post a second one.
  EXPECT_FALSE(ClosePosted(app));
}

TEST_F(ScreenSaverTest, WhatEndsTheScreenSaverAndWhatDoesNot) {
  struct Case {
    const char* name;
    uint32_t message;
    uintptr_t wParam;
    bool otherWindow;
    bool powerOffJustBefore;
    bool closes;
  };
  const Case cases[] = {
      {"click", msg::LButtonDown, 0, false, false, true},
      {"right click", msg::RButtonDown, 0, false, false, true},
      {"middle click", msg::MButtonDown, 0, false, false, true},
      {"key", msg::KeyDown, 'A', false, false, true},
      {"system key", msg::SysKeyDown, 0x12, false, false, true},
      {"close", msg::Close, 0, false, false, true},
      {"deactivation", msg::ActivateApp, 0, false, false, true},
      {"activation", msg::ActivateApp, 1, false, false, false},
      {"click on another window", msg::LButtonDown, 0, true, false, false},
      {"deactivation after power-off", msg::ActivateApp, 0, false, true, false},
      {"close after power-off", msg::Close, 0, false, true, false},
      {"key after power-off", msg::KeyDown, 'A', false, true, true},
      {"button up", msg::LButtonUp, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have left the state at closing, in which nothing is filtered, so each
    // case starts anew.
    Kivo::ResetScreenSaverState();
    TestApp app(folder);
    app.screensaverMode = true;
    app.Init();
    if (c.powerOffJustBefore) {
      app.WndProc({app.mainWindow.Id(), Kivo::KivoAppBase::kMsgSysCommand, Kivo::KivoAppBase::kScMonitorPower, 0});
      // One millisecond short of the second in which a close or a deactivation that follows the
      // power-off is ignored. A key is not covered by this and ends the saver at once.
      platform::AdvanceManualClock(999);
    }
    ClosePosted(app);
    // The main window's id plus 1000 stands for a window that is not the main one, whose clicks
    // must be let through without a close.
    app.WndProc({c.otherWindow ? app.mainWindow.Id() + 1000 : app.mainWindow.Id(), c.message, c.wParam, 0});
    EXPECT_EQ(ClosePosted(app), c.closes);
    if (c.powerOffJustBefore && !c.closes) {
      // A second later the same message ends it.
      platform::AdvanceManualClock(1);
      // Now exactly 1000 ms after the power-off, so the limit itself is already outside the
      // ignored time.
      app.WndProc({app.mainWindow.Id(), c.message, c.wParam, 0});
      EXPECT_TRUE(ClosePosted(app));
    }
  }
}

TEST_F(ScreenSaverTest, SystemCommandsThatWouldLeaveAreRefused) {
  TestApp app(folder);
  app.screensaverMode = true;
  app.Init();
  const platform::WindowId w = app.mainWindow.Id();
  for (uintptr_t command : {uintptr_t{0xF140}, uintptr_t{0xF060}, uintptr_t{0xF040}, uintptr_t{0xF050}}) {
    // Starts at 1, so that the 0 expected below must have been written by the filter.
    intptr_t result = 1;
    // The low bits of a system command do not belong to its code: 0xF140 | 2 arrives as 0xF142 and
    // must still be recognised.
    EXPECT_TRUE(Kivo::ScreenSaverFilter(&app, {w, Kivo::KivoAppBase::kMsgSysCommand, command | 2, 0}, result))
        << command;
    EXPECT_EQ(result, 0);
  }
  intptr_t result = 0;
  // False hands the message on to the normal handling, so this command is not refused.
  EXPECT_FALSE(Kivo::ScreenSaverFilter(&app, {w, Kivo::KivoAppBase::kMsgSysCommand, 0xF020, 0}, result));
  EXPECT_FALSE(ClosePosted(app));
}

TEST_F(ScreenSaverTest, AScreenSaverRunEndsAtTheFirstClick) {
  TestApp app(folder);
  // Here the mode comes from the command line through Init(), not from setting the field. The
  // vector is a temporary that lives until BuildCommandLine has returned.
  app.commandLine = Kivo::KivoAppBase::BuildCommandLine(2, std::vector<const char*>{"vorlane", "-screensaver"}.data());
  app.Init();
  ASSERT_TRUE(app.screensaverMode);
  ASSERT_TRUE(app.mainWindow.IsOpen());
  RunFor(app, 50);
  EXPECT_FALSE(app.shutdown);
  hl::InjectClick(platform::MouseButton::Left, platform::Point{10, 10});
  RunFor(app, 50);
  EXPECT_TRUE(app.shutdown);
}

// The pause begins two seconds before the host's timeout and needs more than that time: with 60
// seconds, 58000 ms of idleness is not enough and 58001 ms is.
TEST_F(ScreenSaverTest, IdleWatchPausesJustBeforeTheHostsSaverAndResumesAtInput) {
  hl::SetHostScreenSaver({true, 60, false});
  TestApp app(folder);
  app.Init();
  hl::InjectKeyPress(platform::VirtualKey(0x41));
  platform::AdvanceManualClock(58000);
  Kivo::ScreenSaverIdleWatch(app, platform::TickCount());
  EXPECT_FALSE(Kivo::IsIdleBlanked());
  platform::AdvanceManualClock(1);
  Kivo::ScreenSaverIdleWatch(app, platform::TickCount());
  EXPECT_TRUE(Kivo::IsIdleBlanked());
  EXPECT_FALSE(app.DoUpdateFrames());
  EXPECT_FALSE(app.DrawDirtyStuff());

  // The host's saver running keeps the pause whatever comes.
  platform::AdvanceManualClock(60000);
  // The key comes after the clock was advanced, so the idle time is back at zero and only the
  // running host saver holds the pause.
  hl::InjectKeyPress(platform::VirtualKey(0x41));
  hl::SetHostScreenSaver({true, 60, true});
  Kivo::ScreenSaverIdleWatch(app, platform::TickCount());
  EXPECT_TRUE(Kivo::IsIdleBlanked());
  hl::SetHostScreenSaver({true, 60, false});
  // The clock has not moved since the last call, so whether the host's saver is running must be
  // read afresh each time, unlike the settings, which are kept for ten seconds.
  Kivo::ScreenSaverIdleWatch(app, platform::TickCount());
  EXPECT_FALSE(Kivo::IsIdleBlanked());
  const int before = app.updateCount;
  EXPECT_TRUE(app.DoUpdateFrames());
  EXPECT_EQ(app.updateCount, before + 1);
}

TEST_F(ScreenSaverTest, TheHostsIdleTimeCountsInputToEveryProgram) {
  hl::SetHostScreenSaver({true, 60, false});
  TestApp app(folder);
  app.Init();
  // No input reached this program for a minute, but the user typed in
  // another one a second ago.
  platform::AdvanceManualClock(70000);
  // The host's figure goes before the program's own: 70000 ms without input here would pause, 1000
  // ms on the host does not.
  hl::SetHostIdleMs(1000);
  Kivo::ScreenSaverIdleWatch(app, platform::TickCount());
  EXPECT_FALSE(Kivo::IsIdleBlanked());
  hl::SetHostIdleMs(58001);
  Kivo::ScreenSaverIdleWatch(app, platform::TickCount());
  EXPECT_TRUE(Kivo::IsIdleBlanked());
  hl::SetHostIdleMs(10);
  Kivo::ScreenSaverIdleWatch(app, platform::TickCount());
  EXPECT_FALSE(Kivo::IsIdleBlanked());
  // The figure belongs to the headless host and not to this application, so it is taken back for
  // the tests that follow.
  hl::SetHostIdleMs(-1);
}

TEST_F(ScreenSaverTest, IdleWatchStandsAsideWhenItHasNothingToDo) {
  struct Case {
    const char* name;
    platform::HostScreenSaver saver;
    bool windowed;
    bool screensaverMode;
    uint32_t idleMs;
    bool blanked;
  };
  // Two seconds less than a timeout of 1 or 2 would leave nothing, so the wait never falls below
  // 1000 ms: 1001 pauses, 1000 does not.
  const Case cases[] = {
      {"host saver off", {false, 60, false}, true, false, 3600000, false},
      {"full screen", {true, 60, false}, false, false, 3600000, false},
      {"running as the saver", {true, 60, false}, true, true, 3600000, false},
      {"short timeouts wait a second", {true, 1, false}, true, false, 1001, true},
      {"short timeouts wait a second, not less", {true, 2, false}, true, false, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kivo::ResetScreenSaverState();
    hl::SetHostScreenSaver(c.saver);
    TestApp app(folder);
    app.Init();
    // Set after Init(), so that every case starts up alike and only the watch sees the difference.
    app.windowed = c.windowed;
    app.screensaverMode = c.screensaverMode;
    hl::InjectKeyPress(platform::VirtualKey(0x41));
    platform::AdvanceManualClock(c.idleMs);
    Kivo::ScreenSaverIdleWatch(app, platform::TickCount());
    EXPECT_EQ(Kivo::IsIdleBlanked(), c.blanked);
  }

  // Switched off while paused: the next query, ten seconds on, resumes.
  Kivo::ResetScreenSaverState();
  hl::SetHostScreenSaver({true, 60, false});
  TestApp app(folder);
  app.Init();
  hl::InjectKeyPress(platform::VirtualKey(0x41));
  // The time is handed to the watch directly and the clock stays put; 70000 ms after the key is
  // well past the 58000 ms limit.
  const uint32_t now = platform::TickCount() + 70000;
  Kivo::ScreenSaverIdleWatch(app, now);
  ASSERT_TRUE(Kivo::IsIdleBlanked());
  hl::SetHostScreenSaver({});
  // The settings read at the time now still hold at exactly 10000 ms; one millisecond later they
  // are read again and the pause ends.
  Kivo::ScreenSaverIdleWatch(app, now + 10000);
  EXPECT_TRUE(Kivo::IsIdleBlanked());
  Kivo::ScreenSaverIdleWatch(app, now + 10001);
  EXPECT_FALSE(Kivo::IsIdleBlanked());
}

TEST_F(ScreenSaverTest, TheMainLoopStopsUpdatingWhileIdleAndGoesOnAfterInput) {
  hl::SetHostScreenSaver({true, 5, false});  // paused after three seconds
  TestApp app(folder);
  app.Init();
  ASSERT_FALSE(app.loaded);  // still loading: no pass reaches the drawing
  hl::InjectKeyPress(platform::VirtualKey(0x41));
  RunFor(app, 2500);
  EXPECT_FALSE(Kivo::IsIdleBlanked());
  // 4500 ms since the key in all, past the limit of 3000 ms that the first 2500 ms had not
  // reached.
  RunFor(app, 2000);
  ASSERT_TRUE(Kivo::IsIdleBlanked());
  const int paused = app.updateCount;
  RunFor(app, 500);
  EXPECT_EQ(app.updateCount, paused);
  hl::InjectKeyPress(platform::VirtualKey(0x41));
  // Kept under 3000 ms, or the watch would pause the program again before the check.
  RunFor(app, 1500);
  EXPECT_FALSE(Kivo::IsIdleBlanked());
  EXPECT_GT(app.updateCount, paused);
}

}  // namespace
