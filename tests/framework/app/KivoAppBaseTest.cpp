/*
 * Drives the application base class without a real desktop: messages, keys and window changes are
 * injected, time comes from a manual clock, and the results are read from the application's public
 * fields and the headless platform. Window messages given to WndProc are mostly put in a queue and
 * take effect when ProcessDeferredMessages or a run of the loop handles them, so many tests check
 * the state both before and after that. Init has to come before anything that needs the window,
 * the widgets, the display or sound. Settings live in the test's folder, where a later application
 * in the same test finds them. Small subclasses stand in for the display, the music or the
 * application's hooks where a failure must be staged or calls counted.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <typeinfo>

#include "AppTestSupport.h"
#include "framework/app/AppDisplay.h"
#include "framework/net/CrashReport.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/SettingsStore.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"
#include "platform/headless/HeadlessControl.h"
#include "support/DynamicType.h"

namespace Kivo::testing {
namespace {

namespace msg = platform::msg;
namespace hl = platform::headless;

// Records the keys it gets and adds one to the caller's counter when it is destroyed. The counter
// is not owned and has to outlive the widget.
class CountingWidget : public Widget {
 public:
  explicit CountingWidget(int* deaths) : deaths_(deaths) {}
  ~CountingWidget() override { ++*deaths_; }
  void KeyDown(int key) override { keys.push_back(key); }
  std::vector<int> keys;

 private:
  int* deaths_;
};

TEST_F(AppTest, PublishesItselfAndClearsOnDestruction) {
  {
    // The inner scope destroys the application before the two global pointers are checked for
    // null.
    TestApp app(folder);
    EXPECT_EQ(gApp, &app);
    EXPECT_EQ(gWidgetApp, &app);
    EXPECT_EQ(app.GetString("DIALOG_BUTTON_OK", u"x"), u"OK");
    EXPECT_EQ(app.GetString("NO_SUCH_TEXT", u"fallback"), u"fallback");
  }
  EXPECT_EQ(gApp, nullptr);
  EXPECT_EQ(gWidgetApp, nullptr);
}

TEST_F(AppTest, AnEditBoxCopyOfLettersWindows1251LacksPastesBackWhole) {
  TestApp app(folder);
  app.CopyToClipboardUnicode(u"Jörg");
  EXPECT_EQ(app.GetClipboardUnicode(), u"Jörg");
  // Windows-1251 has no ö, so the 8-bit form holds a question mark in its place, while the Unicode
  // reader still returns the text as copied.
  EXPECT_EQ(app.GetClipboard(), "J?rg") << "the 8-bit reader";

  app.CopyToClipboard("\xC8\xE2\xE0\xED");  // windows-1251 "Иван"
  EXPECT_EQ(app.GetClipboardUnicode(), u"Иван");

  app.playingDemo = true;  // a replay leaves the clipboard alone
  app.CopyToClipboardUnicode(u"other");
  app.playingDemo = false;
  EXPECT_EQ(app.GetClipboardUnicode(), u"Иван");
}

TEST_F(AppTest, SettingsPersistAcrossTwoRuns) {
  {
    TestApp first(folder);
    first.ReadFromRegistry();
    // Comes back as 0.85 below: the third decimal does not survive storing.
    first.musicVolume = 0.855;
    first.sfxVolume = 0.5;
    // Both mutes are counted as automatic, so 2 - 2 = 0 held by the user is what the next run
    // should start with.
    first.muteCount = 2;
    first.autoMuteCount = 2;
    first.preferredX = 120;
    first.preferredY = -7;
    first.waitForVSync = true;
    first.WriteToRegistry();
  }
  TestApp second(folder);
  // A value that is neither the default nor the stored one shows that reading replaces the count
  // and does not add to it.
  second.muteCount = 5;
  second.ReadFromRegistry();
  EXPECT_DOUBLE_EQ(second.musicVolume, 0.85);
  EXPECT_DOUBLE_EQ(second.sfxVolume, 0.5);
  EXPECT_EQ(second.muteCount, 0);  // only automatic mutes were held
  EXPECT_EQ(second.preferredX, 120);
  EXPECT_EQ(second.preferredY, -7);
  EXPECT_TRUE(second.waitForVSync);
  // Running marks the settings in progress; an orderly end clears it.
  int32_t inProgress = 0;
  EXPECT_TRUE(second.RegistryReadInteger("InProgress", inProgress));
  EXPECT_EQ(inProgress, 1);
}

TEST_F(AppTest, RegistryPathsAndSubKeys) {
  TestApp app(folder);
  EXPECT_EQ(app.RegistryPath(), "SOFTWARE\\Tarvik\\AppTest");
  // The part before the backslash names a subkey, which the separate store opened below finds as
  // Test3D under the application's own key.
  EXPECT_TRUE(app.RegistryWriteString("Test3D\\RuntimeError", "failed call"));
  platform::SettingsStore store(folder + "/settings");
  std::string text;
  EXPECT_TRUE(store.ReadString("SOFTWARE\\Tarvik\\AppTest\\Test3D", "RuntimeError", text));
  EXPECT_EQ(text, "failed call");

  app.registryKey = "Tarvik\\AppTest\\";  // a trailing separator names the same key
  EXPECT_TRUE(app.RegistryWriteInteger("PreferredX", 33));
  uint32_t raw = 0;
  EXPECT_TRUE(store.ReadNumber("SOFTWARE\\Tarvik\\AppTest", "PreferredX", raw));
  EXPECT_EQ(raw, 33u);

  int32_t number = 0;
  EXPECT_FALSE(app.RegistryReadInteger("Test3D\\RuntimeError", number));  // not a number
  app.RegistryEraseValue(u"PreferredX");
  EXPECT_FALSE(app.RegistryReadInteger("PreferredX", number));

  // With no key set, reads and writes fail instead of landing directly under SOFTWARE.
  app.registryKey.clear();
  EXPECT_FALSE(app.RegistryWriteInteger("PreferredX", 1));
  EXPECT_FALSE(app.RegistryReadInteger("PreferredX", number));
}

TEST_F(AppTest, ReadingUnderAnotherRootFindsOnlyThatStoresValues) {
  TestApp app(folder);
  EXPECT_TRUE(app.RegistryWriteInteger("PreferredX", 33));
  platform::SettingsStore other(folder + "/other");
  // This value exists only in the other store and PreferredX only in the application's own, so
  // each lookup below can succeed in just one of them.
  ASSERT_TRUE(other.WriteNumber("SOFTWARE\\Tarvik\\AppTest\\Sub", "Value", 7));

  uint8_t data[8] = {};
  uint32_t type = 0;
  // On the way in count is the room in the buffer and on the way out the bytes stored, 4 for a
  // number. It is therefore set again before each call.
  uint32_t count = sizeof data;
  ASSERT_TRUE(app.RegistryReadKey("Sub\\Value", type, data, count, other));
  EXPECT_EQ(type, 4u);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(data[0], 7);
  count = sizeof data;
  EXPECT_FALSE(app.RegistryReadKey("PreferredX", type, data, count, other));
  count = sizeof data;
  EXPECT_FALSE(app.RegistryRead("Sub\\Value", type, data, count));
  count = sizeof data;
  EXPECT_TRUE(app.RegistryRead("PreferredX", type, data, count));
  EXPECT_EQ(data[0], 33);
}

TEST_F(AppTest, ReadsWholeFilesAndFailsOnMissingOnes) {
  TestApp app(folder);
  const std::string path = folder + "/data.bin";
  std::string content(70000, '\0');
  // The bytes run through all 256 values, zeros and line ends included, so a reader that stops at
  // a zero or translates line ends would fail the comparison.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  std::ofstream(path, std::ios::binary) << content;
  // Old content shows that the file replaces what the buffer held: appending would give 70003
  // bytes.
  std::vector<uint8_t> buffer{1, 2, 3};
  ASSERT_TRUE(app.ReadFileToBuffer(path, buffer));
  ASSERT_EQ(buffer.size(), content.size());
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), content.begin(),
                         [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
  EXPECT_FALSE(app.ReadFileToBuffer(folder + "/missing.bin", buffer));
  EXPECT_EQ(buffer.size(), content.size());  // a failed read leaves the buffer alone
}

TEST_F(AppTest, StallGivesTheCappedNumberOfSteps) {
  TestApp app(folder);
  app.Init();
  ASSERT_TRUE(app.mainWindow.IsOpen());
  app.loaded = false;  // no forced draws while loading
  RunSteps(app, 20);
  // Drops the time already owed from Init and the steps above, so that only the second added next
  // counts.
  app.ResetFrameTimer();
  platform::AdvanceManualClock(1000);
  // A second is 100 steps of 10 ms, but one stall yields at most 20. The other 80 are forgotten,
  // not caught up later, which is why the next line gets none.
  EXPECT_EQ(RunSteps(app, 400), 20);
  EXPECT_EQ(RunSteps(app, 100), 0);
  // One step length makes exactly one step due, so the loop is back to normal after the stall.
  platform::AdvanceManualClock(10);
  EXPECT_EQ(RunSteps(app, 100), 1);
}

TEST_F(AppTest, SpeedAndPauseChangeTheStepLength) {
  struct Case {
    double speed;
    bool paused;
    int expected;
  };
  // The 100 ms given below are ten steps at normal speed and twenty at double speed, which just
  // reaches the cap of 20. Speed 0 and a pause both give none.
  for (const Case& c : {Case{2.0, false, 20}, Case{1.0, false, 10}, Case{0.0, false, 0},
                        Case{1.0, true, 0}}) {
    TestApp app(folder);
    app.singleInstance = false;
    app.Init();
    app.loaded = false;
    app.updateSpeed = c.speed;
    app.paused = c.paused;
    RunSteps(app, 10);
    app.ResetFrameTimer();
    platform::AdvanceManualClock(100);
    EXPECT_EQ(RunSteps(app, 400), c.expected) << c.speed;
  }
}

TEST_F(AppTest, DrawsAtLeastOncePerSecondAndAfterTenStepsOnceLoaded) {
  TestApp app(folder);
  app.Init();
  app.loaded = true;
  RunSteps(app, 10);
  const int framesBefore = hl::FramesPresented();
  RunFor(app, 3000);
  // Updates alone owe a draw; nothing dirty still presents at least once a second.
  EXPECT_GE(hl::FramesPresented() - framesBefore, 3);

  app.ResetFrameTimer();
  // 200 ms are 20 steps, the most one stall gives; with a draw owed after every ten in a row that
  // makes two.
  platform::AdvanceManualClock(200);
  const int draws = app.drawCalls;
  EXPECT_EQ(RunSteps(app, 400), 20);
  EXPECT_GE(app.drawCalls - draws, 2);  // a draw after every ten steps in a row
}

// Between steps with nothing to draw the loop sleeps until the next step
// is due instead of asking the clock again and again: on the manual clock an
// update is then reached by sleeping alone, one step length apart.
TEST_F(AppTest, AnIdleLoopSleepsUntilTheNextStep) {
  TestApp app(folder);
  app.Init();
  app.loaded = true;
  RunSteps(app, 10);
  app.ResetFrameTimer();
  const int sleeps = app.sleepCount;
  const int updates = app.updateCount;
  const uint32_t start = platform::TickCount();
  // Each call comes back with one update made. The manual clock moves only when it is told to or
  // when the loop sleeps, so the 50 ms below were all slept.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(app.UpdateApp());
  EXPECT_EQ(app.updateCount - updates, 5);
  EXPECT_EQ(platform::TickCount() - start, 50u) << "each update one step after the last";
  EXPECT_GE(app.sleepCount - sleeps, 5);
}

TEST_F(AppTest, SafeDeletionWaitsForItsLevel) {
  TestApp app(folder);
  int deaths = 0;
  // Made with new because the list takes them over and deletes them.
  auto* inner = new CountingWidget(&deaths);
  auto* outer = new CountingWidget(&deaths);
  app.updateDepth = 2;
  app.SafeDeleteWidget(inner);
  app.updateDepth = 1;
  app.SafeDeleteWidget(outer);
  app.updateDepth = 2;
  // At depth 2 only what was queued at depth 2 or deeper may go. The outer widget, queued at depth
  // 1, may still be in use by the loop around this one, so it waits until that depth is processed.
  app.ProcessSafeDeleteList();
  EXPECT_EQ(deaths, 1);  // the outer level's widget survives the inner loop
  app.updateDepth = 1;
  app.ProcessSafeDeleteList();
  EXPECT_EQ(deaths, 2);
  EXPECT_TRUE(app.safeDeleteList.empty());
}

TEST_F(AppTest, LoadingThreadRunsAndCompletesOnTheMainThread) {
  TestApp app(folder);
  app.Init();
  app.StartLoadingThread();
  // The thread's work is over here, but loaded stays false: completion is left to the main loop,
  // which needs a step to be due, hence the 20 ms added further down.
  app.WaitForLoadingThread();
  EXPECT_TRUE(app.loadingRan);
  EXPECT_FALSE(app.loaded);
  RunSteps(app, 20);
  platform::AdvanceManualClock(20);
  RunSteps(app, 20);
  EXPECT_TRUE(app.loaded);
  EXPECT_EQ(app.completions, 1);
  EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 1.0);
}

TEST_F(AppTest, QueueCoalescesTimersAndStopsAfterClose) {
  TestApp app(folder);
  app.Init();
  const platform::WindowId w = app.mainWindow.Id();
  // Init leaves messages of its own in the queue, which would upset the counts below.
  app.deferredMessages.clear();
  // The three timers shrink to one and the two display changes to one; with the double click that
  // makes 3. The third timer arrives after a display change, so the whole queue is searched for a
  // twin, not just its last entry.
  app.WndProc({w, msg::Timer, 100, 0});
  app.WndProc({w, msg::Timer, 100, 0});
  app.WndProc({w, msg::DisplayChange, 0, 0});
  app.WndProc({w, msg::Timer, 100, 0});
  app.WndProc({w, msg::DisplayChange, 0, 0});
  app.WndProc({w, msg::MButtonDblClk, 0, 0});
  ASSERT_EQ(app.deferredMessages.size(), 3u);
  // Close becomes the fourth entry and the key after it is refused, so nothing can be handled
  // behind a close. The shutdown itself waits until the queue is processed.
  app.WndProc({w, msg::Close, 0, 0});
  app.WndProc({w, msg::KeyDown, 'A', 0});
  ASSERT_EQ(app.deferredMessages.size(), 4u);
  EXPECT_EQ(app.deferredMessages.back().message, msg::Close);
  EXPECT_FALSE(app.shutdown);
  app.ProcessDeferredMessages(false);
  EXPECT_TRUE(app.shutdown);
  EXPECT_TRUE(app.demoStopped);
}

TEST_F(AppTest, InjectedKeysReachTheFocusedWidget) {
  TestApp app(folder);
  app.Init();
  int deaths = 0;
  // Lives on the stack, so it has to be taken out of the manager before the test ends; otherwise
  // the manager would hold a pointer to a dead widget.
  CountingWidget widget(&deaths);
  widget.Resize(0, 0, 100, 100);
  app.widgetManager->AddWidget(&widget);
  app.widgetManager->SetFocus(&widget);
  hl::InjectKeyPress(platform::VirtualKey(0x41));
  RunSteps(app, 4);
  ASSERT_FALSE(widget.keys.empty());
  EXPECT_EQ(widget.keys.front(), 0x41);
  app.widgetManager->RemoveWidget(&widget);
}

// A press captures the mouse for the window; the release of the last button
// held lets it go, whichever button that is, and a release while another
// button is still down keeps it.
TEST_F(AppTest, TheCaptureEndsWithTheReleaseOfTheLastButtonHeld) {
  TestApp app(folder);
  app.Init();
  const platform::WindowId w = app.mainWindow.Id();
  struct Case {
    const char* what;
    std::vector<uint32_t> messages;
    bool capturedAfterLast;
  };
  // The cases share one application and the buttons stay down from one to the next. The two that
  // begin with "then" finish the case above them, so the order matters.
  const Case cases[] = {
      {"left", {msg::LButtonDown, msg::LButtonUp}, false},
      {"right", {msg::RButtonDown, msg::RButtonUp}, false},
      {"middle", {msg::MButtonDown, msg::MButtonUp}, false},
      {"right double click", {msg::RButtonDown, msg::RButtonUp, msg::RButtonDblClk, msg::RButtonUp}, false},
      {"left let go while right is held", {msg::LButtonDown, msg::RButtonDown, msg::LButtonUp}, true},
      {"then right", {msg::RButtonUp}, false},
      {"right let go while left is held", {msg::RButtonDown, msg::LButtonDown, msg::RButtonUp}, true},
      {"then left", {msg::LButtonUp}, false},
  };
  for (const Case& c : cases) {
    for (uint32_t m : c.messages) {
      app.WndProc({w, m, 0, platform::PackPoint(40, 30)});
      // Processed after each message, so that every press and release acts on the capture before
      // the next one arrives.
      app.ProcessDeferredMessages(false);
    }
    EXPECT_EQ(platform::CaptureWindow() == w, c.capturedAfterLast) << c.what;
  }
}

TEST_F(AppTest, AltEnterSwitchesModesAndAltF4Closes) {
  TestApp app(folder);
  app.Init();
  ASSERT_TRUE(app.windowed);
  const platform::WindowId w = app.mainWindow.Id();
  // 0x0D is Enter. The message is only queued here, and the mode changes when the queue is
  // processed.
  app.WndProc({w, msg::SysKeyDown, 0x0D, platform::KeyFlagAltHeld});
  EXPECT_EQ(app.deferredMessages.size(), 1u);
  app.ProcessDeferredMessages(false);
  EXPECT_FALSE(app.windowedRequested);
  EXPECT_FALSE(app.windowed);
  EXPECT_TRUE(app.mainWindow.IsFullScreen());
  // The window id is asked for again, since w was read before the switch of modes and need not
  // name the window in use now.
  app.WndProc({app.mainWindow.Id(), msg::SysKeyDown, 0x0D, platform::KeyFlagAltHeld});
  app.ProcessDeferredMessages(false);
  EXPECT_TRUE(app.windowed);
  EXPECT_FALSE(app.mainWindow.IsFullScreen());

  // WndProc answers 0 itself, so the character typed with Alt is not left to the system's default
  // handling.
  EXPECT_EQ(app.WndProc({app.mainWindow.Id(), msg::SysChar, 'r', 0}), 0);
  // 0x73 is F4. The loop is run for several steps because closing takes more than the handling of
  // this one message.
  app.WndProc({app.mainWindow.Id(), msg::SysKeyDown, 0x73, platform::KeyFlagAltHeld});
  RunSteps(app, 8);
  EXPECT_TRUE(app.shutdown);
}

// Alt and Enter switches the window mode and is not passed to the widgets;
// with a mode forced there is nothing to switch, and the widgets get it.
TEST_F(AppTest, AltEnterReachesTheWidgetsOnlyWithAModeForced) {
  for (bool forced : {false, true}) {
    TestApp app(folder);
    app.singleInstance = false;
    app.Init();
    int deaths = 0;
    CountingWidget widget(&deaths);
    app.widgetManager->AddWidget(&widget);
    app.widgetManager->SetFocus(&widget);
    app.windowedForced = forced;
    app.WndProc({app.mainWindow.Id(), msg::SysKeyDown, 0x0D, platform::KeyFlagAltHeld});
    app.ProcessDeferredMessages(false);
    // Starting windowed, the free case now asks for full screen, so windowedRequested is false and
    // the widget has seen no key. The forced case leaves the request true and the widget gets
    // Enter.
    EXPECT_EQ(app.windowedRequested, forced) << forced;
    EXPECT_EQ(widget.keys, forced ? std::vector<int>{0x0D} : std::vector<int>{}) << forced;
    app.widgetManager->RemoveWidget(&widget);
  }
}

TEST_F(AppTest, FocusLossMutesUntilRegained) {
  TestApp app(folder);
  app.Init();
  app.deferredMessages.clear();
  const platform::WindowId w = app.mainWindow.Id();
  // The first number is 0 for losing the focus and 1 for gaining it. The mute made by the loss is
  // an automatic one, so regaining the focus must bring autoMuteCount back to 0 as well.
  app.WndProc({w, msg::ActivateApp, 0, 0});
  app.ProcessDeferredMessages(false);
  EXPECT_FALSE(app.active);
  EXPECT_TRUE(app.IsMuted());
  EXPECT_EQ(app.focusLosses, 1);
  app.WndProc({w, msg::ActivateApp, 1, 0});
  app.ProcessDeferredMessages(false);
  EXPECT_FALSE(app.IsMuted());
  EXPECT_EQ(app.autoMuteCount, 0);
}

TEST_F(AppTest, MinimisingMutesAndMaximisingGoesFullScreen) {
  TestApp app(folder);
  app.Init();
  app.mainWindow.Show(true);
  RunSteps(app, 10);
  ASSERT_TRUE(app.active);
  const platform::WindowId w = app.mainWindow.Id();
  // sizeMinimized is set at once inside WndProc, while minimized and the mute that goes with it
  // wait for the queue.
  app.WndProc({w, msg::Size, platform::SizeMinimized, 0});
  EXPECT_TRUE(app.sizeMinimized);
  app.ProcessDeferredMessages(false);
  EXPECT_TRUE(app.minimized);
  EXPECT_TRUE(app.IsMuted());
  // Maximising also ends the minimised state, so it lifts the mute as well as asking for full
  // screen.
  app.WndProc({w, msg::Size, platform::SizeMaximized, 0});
  app.ProcessDeferredMessages(false);
  EXPECT_FALSE(app.IsMuted());
  EXPECT_FALSE(app.windowedRequested);
}

// A move of the window is stored as its position, except while it is
// minimised.
TEST_F(AppTest, MovesOfAMinimisedWindowAreNotStored) {
  TestApp app(folder);
  app.singleInstance = false;
  app.Init();
  app.mainWindow.Show(true);
  RunSteps(app, 10);
  // Moves the window to `to`; the position stored afterwards.
  const auto move = [&app](platform::Point to) {
    hl::InjectMove(to);
    RunSteps(app, 10);
    return platform::Point{app.preferredX, app.preferredY};
  };
  EXPECT_EQ(move({200, 150}), (platform::Point{200, 150}));
  hl::InjectMinimize();
  RunSteps(app, 10);
  // The move is ignored, so the position from before minimising is still the one stored.
  EXPECT_EQ(move({300, 250}), (platform::Point{200, 150}));
  hl::InjectRestore();
  RunSteps(app, 10);
  EXPECT_EQ(move({210, 160}), (platform::Point{210, 160}));
}

TEST_F(AppTest, MuteNestingAndVolumes) {
  TestApp app(folder);
  app.Mute(false);
  app.Mute(false);
  // Two mutes less one leave a count of 1, so the sound is still off. The third Unmute below finds
  // the count at 0 and must not take it below.
  app.Unmute(false);
  EXPECT_TRUE(app.IsMuted());
  app.Unmute(false);
  EXPECT_FALSE(app.IsMuted());
  app.Unmute(false);
  EXPECT_EQ(app.muteCount, 0);
  app.SetMasterVolume(0.3);
  EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.3);

  // What the music hears: 0 while any mute is held, the stored volume after
  // the last Unmute, and again on an Unmute with nothing muted.
  struct HeardMusic : MusicInterface {
    void SetVolume(double volume) override { heard.push_back(volume); }
    std::vector<double> heard;
  };
  // The application owns the object once reset takes it; this pointer is kept only to read what
  // was heard.
  auto* music = new HeardMusic;
  app.musicInterface.reset(music);
  app.SetMusicVolume(0.5);
  app.Mute(false);
  app.Mute(true);
  app.SetMusicVolume(0.7);
  app.Unmute(true);
  app.Unmute(false);
  app.Unmute(false);
  // In order: 0.5 from setting the volume, 0 for each of the two mutes, 0 again for setting 0.7
  // while muted, 0 for the first Unmute with one mute left, then 0.7 for the last Unmute and for
  // the extra one.
  EXPECT_EQ(music->heard, (std::vector<double>{0.5, 0.0, 0.0, 0.0, 0.0, 0.7, 0.7}));
  EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.7);
  EXPECT_EQ(app.autoMuteCount, 0);
}

TEST_F(AppTest, OpensOnlyWebAddresses) {
  TestApp app(folder);
  EXPECT_FALSE(app.OpenURL("file:///etc/passwd"));
  EXPECT_FALSE(app.OpenURL("javascript:alert(1)"));
  // The scheme is right, but the line break makes the address unacceptable.
  EXPECT_FALSE(app.OpenURL("http://x\n--help"));
  EXPECT_FALSE(app.urlPending);
  EXPECT_TRUE(app.OpenURL("https://example.com/a?b=c"));
  EXPECT_TRUE(app.urlPending);
  EXPECT_TRUE(app.OpenURL("https://example.com/a?b=c"));  // a second click waits for the first
  // Both calls reported success, yet only one launch took place.
  EXPECT_EQ(hl::OpenedUrls().size(), 1u);
  hl::SetUrlLaunchFails(true);
  // A failed launch is reported to the caller and clears urlPending, so a later click is not left
  // waiting for a page that never opens.
  EXPECT_FALSE(app.OpenURL("http://example.org/"));
  EXPECT_FALSE(app.urlPending);
  // The switch belongs to the platform and not to the application, so it is put back for the tests
  // that follow.
  hl::SetUrlLaunchFails(false);
}

TEST_F(AppTest, SecondCopyIsRefusedAndRaisesTheFirst) {
  TestApp first(folder);
  first.Init();
  ASSERT_FALSE(first.shutdown);
  // Minimised on purpose: the first window coming back up is the visible sign that the second copy
  // called it.
  first.mainWindow.Minimize();
  {
    TestApp second(folder);
    second.Init();
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.shutdown);
    // Constructing the second application pointed gApp at it. The first is put back before the
    // second is destroyed, and both globals are set again afterwards because the destructor may
    // have cleared them.
    gApp = &first;
  }
  gApp = &first;
  gWidgetApp = &first;
  // The request to come forward reaches the first application only when its own loop runs.
  RunFor(first, 50);
  EXPECT_FALSE(first.mainWindow.IsMinimized());
}

TEST_F(AppTest, StartRunsUntilTheWindowCloses) {
  TestApp app(folder);
  app.Init();
  // Queued before Start so that the loop has a reason to end; Start would otherwise not return.
  // Loading still runs, as loadingRan shows.
  hl::InjectClose();
  app.Start();
  EXPECT_TRUE(app.shutdown);
  EXPECT_TRUE(app.loadingRan);
  // Starts at -1 so that the 0 below must have been read from the settings.
  int32_t inProgress = -1;
  EXPECT_TRUE(app.RegistryReadInteger("InProgress", inProgress));
  EXPECT_EQ(inProgress, 0);
}

// Shutdown asked from another thread waits for the main thread's next
// pass; a second Shutdown does nothing, Start after it returns at once, and
// a popup then shows nothing.
TEST_F(AppTest, ShutdownFromAnotherThreadIsDoneByTheNextPass) {
  struct CountingApp : TestApp {
    using TestApp::TestApp;
    void PreShutdownHook() override { ++shutdowns; }
    int shutdowns = 0;
  };
  CountingApp app(folder);
  app.singleInstance = false;
  app.Init();
  ASSERT_FALSE(app.shutdown);
  // On a thread other than the main one Shutdown only leaves a request. The hook count stays 0
  // until the main thread's Process carries it out.
  std::thread worker([&app] { app.Shutdown(); });
  worker.join();
  EXPECT_FALSE(app.shutdown);
  EXPECT_TRUE(app.shutdownRequested);
  EXPECT_EQ(app.shutdowns, 0);
  app.Process(true);
  EXPECT_TRUE(app.shutdown);
  EXPECT_EQ(app.shutdowns, 1);
  app.Shutdown();
  EXPECT_EQ(app.shutdowns, 1);
  app.Start();
  // Still false, so Start turned back before it began to load anything.
  EXPECT_FALSE(app.loadingRan);
  EXPECT_FALSE(app.running);
  const size_t boxes = hl::ShownMessageBoxes().size();
  app.Popup("shown to nobody");
  EXPECT_EQ(hl::ShownMessageBoxes().size(), boxes);
}

// Dialogs are kept one per id; one given no width takes half the screen's,
// centred a fifth of the way down; its buttons reach the application as
// 2000 or 3000 plus the dialog's id.
TEST_F(AppTest, DialogsAreKeptOnePerIdAndPlacedWhenGivenNoWidth) {
  struct DialogApp : TestApp {
    using TestApp::TestApp;
    void OnPress(int id) override { heard.push_back(id); }
    void OnRelease(int id) override { heard.push_back(-id); }
    void ModalDialogOpened() override { ++modals; }
    void ModalDialogClosed() override { --modals; }
    std::vector<int> heard;
    int modals = 0;
  };
  DialogApp app(folder);
  app.width = 1024;
  app.height = 768;
  Dialog* first = app.DoDialog(7, true, u"Header", u"Lines", u"Footer", Dialog::BUTTONS_YES_NO);
  Dialog* second = app.DoDialog(7, true, u"Header", u"Lines", u"Footer", Dialog::BUTTONS_YES_NO);
  EXPECT_NE(first, second);
  EXPECT_EQ(app.GetDialog(7), second);
  EXPECT_EQ(app.GetDialogCount(), 1);
  // The first dialog opened (1), the second with the same id closed it (0) and opened itself (1).
  // Open and close calls stay paired when a dialog is replaced.
  EXPECT_EQ(app.modals, 1);
  // Half of 1024 is 512, and (1024 - 512) / 2 puts the left edge at 256. A fifth of 768 is 153.6,
  // cut to 153.
  EXPECT_EQ(second->mX, 256);
  EXPECT_EQ(second->mY, 153);
  EXPECT_EQ(second->mWidth, 512);

  // An id that is not open reports false and must leave the count of modal dialogs alone, or it
  // would no longer match the dialogs on screen.
  EXPECT_FALSE(app.KillDialog(8, true, true));
  EXPECT_EQ(app.GetDialogCount(), 1);
  EXPECT_EQ(app.modals, 1);

  // Button 1000 becomes 2000 + 7 and button 1001 becomes 3000 + 7; releases are recorded as
  // negative numbers to tell them apart. Button 5 is neither, so nothing is passed on for it.
  app.OnDialogButtonPress(7, 1000);
  app.OnDialogButtonRelease(7, 1000);
  app.OnDialogButtonPress(7, 1001);
  app.OnDialogButtonPress(7, 5);
  EXPECT_EQ(app.heard, (std::vector<int>{2007, -2007, 3007}));

  EXPECT_TRUE(app.KillDialogById(7));
  EXPECT_EQ(app.GetDialog(7), nullptr);
  EXPECT_EQ(app.GetDialogCount(), 0);
  EXPECT_EQ(app.modals, 0);
  // Killed dialogs wait in the deletion list; this frees them while the application is still
  // whole.
  app.ProcessSafeDeleteList();
}

TEST_F(AppTest, LoadingProgressIsTheShareOfTasksDoneAtMostOne) {
  TestApp app(folder);
  EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 0.0);
  app.loadingThreadStarted = true;
  EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 0.0);  // no tasks counted
  app.loadingTaskCount = 4;
  app.loadingTasksDone = 3;
  EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 0.75);
  // More tasks done than counted would be 5 / 4 = 1.25; the share is held at 1.
  app.loadingTasksDone = 5;
  EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 1.0);
  app.loadingTasksDone = 0;
  // Once loaded is set the counts no longer matter: 0 of 4 still reads as finished.
  app.loaded = true;
  EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 1.0);
  // The flag was set by hand and no thread exists, so it is taken back before the application is
  // destroyed.
  app.loadingThreadStarted = false;
}

TEST_F(AppTest, ScreenSaverModeWritesErrorsToAFile) {
  TestApp app(folder);
  app.screensaverMode = true;
  const std::string old = platform::CurrentDirectory();
  // The error file is opened by its bare name, so the working directory decides where it lands. It
  // is put back before the checks.
  ASSERT_TRUE(platform::SetCurrentDirectory(folder));
  // The first message replaces this old content and the second is added after it, so exactly two
  // lines must be found.
  std::ofstream(folder + "/ScrError.txt") << "old content\n";
  EXPECT_EQ(app.MsgBox("first", "caption"), 1);
  app.Popup("second");
  platform::SetCurrentDirectory(old);
  std::ifstream in(folder + "/ScrError.txt");
  std::string line1, line2, line3;
  std::getline(in, line1);
  std::getline(in, line2);
  EXPECT_EQ(line1.rfind("first ", 0), 0u);
  EXPECT_EQ(line2.rfind("second ", 0), 0u);
  EXPECT_FALSE(std::getline(in, line3));
  EXPECT_TRUE(hl::ShownMessageBoxes().empty());
}

}  // namespace
}  // namespace Kivo::testing

namespace Kivo::testing {
namespace {

TEST_F(AppTest, HandCursorsAreMonochromePlanesWithTheirHotSpots) {
  TestApp app(folder);
  app.Init();
  ASSERT_TRUE(app.handCursor.IsCustom());
  EXPECT_EQ(app.handCursor.HotSpot().x, 11);
  EXPECT_EQ(app.handCursor.HotSpot().y, 4);
  EXPECT_EQ(app.dragHandCursor.HotSpot().x, 15);
  EXPECT_EQ(app.dragHandCursor.HotSpot().y, 10);
  // The hot spot of the pointing hand lies on the fingertip's outline.
  const auto& plane = app.handCursor.AndPlane();
  // The rows are 4 bytes wide, one bit for each of 32 pixels, highest bit first. Pixel (11, 4) is
  // in byte 4 * 4 + 1 = 17 under the mask 0x80 >> 3 = 0x10. A clear bit in the AND plane means
  // that the cursor covers the pixel.
  EXPECT_EQ(plane[4 * 4 + 11 / 8] & (0x80 >> (11 % 8)), 0);

  // The application's cursors show only while the mouse is over the client area, so the flag has
  // to be set before the checks.
  app.mouseInClient = true;
  app.SetCursor(1);
  EXPECT_EQ(platform::GetCursor(), app.handCursor);
  app.SetCursor(3);
  EXPECT_EQ(platform::GetCursor().Kind(), platform::SystemCursor::IBeam);
  app.SetCursor(13);  // out of range: ignored
  EXPECT_EQ(app.GetCursor(), 3);
  app.mouseInClient = false;
  // Outside the client area the arrow is shown, although cursor 3 is still the one selected.
  app.EnforceCursor();
  EXPECT_EQ(platform::GetCursor().Kind(), platform::SystemCursor::Arrow);
}

}  // namespace
}  // namespace Kivo::testing

namespace Kivo::testing {
namespace {

// A display whose presents can be made to fail, and whose set-up result is scripted.
class ScriptedDisplay : public AppDisplay {
 public:
  // Windowed and full-screen set-up have separate results, so a test can make one mode fail and
  // let the other one work as the way out.
  int Init(platform::Window*, bool windowed) override {
    ++inits;
    return windowed ? initResult : fullScreenResult;
  }
  bool Redraw() override {
    ++presents;
    return presentWorks;
  }
  Image* GetScreenImage() override { return nullptr; }
  int GetWidth() const override { return 640; }
  int GetHeight() const override { return 480; }

  int initResult = 0;
  int fullScreenResult = 0;
  bool presentWorks = true;
  int inits = 0;
  int presents = 0;
};

class ScriptedApp : public TestApp {
 public:
  using TestApp::TestApp;
  // The application owns the display; scripted is a plain pointer to it, null until the display is
  // made and valid only as long as the application keeps that object.
  std::unique_ptr<AppDisplay> CreateDisplay() override {
    auto made = std::make_unique<ScriptedDisplay>();
    scripted = made.get();
    return made;
  }
  ScriptedDisplay* scripted = nullptr;
};

TEST_F(AppTest, FailedPresentRebuildsTheDisplayOnlyWhenShown) {
  ScriptedApp app(folder);
  app.Init();
  ASSERT_NE(app.scripted, nullptr);
  EXPECT_EQ(app.scripted->inits, 1);
  app.active = true;
  app.scripted->presentWorks = false;
  app.Redraw();
  // Still lost although the rebuild reported success: only a present that works clears the flag,
  // as the last check shows.
  EXPECT_TRUE(app.displayLost);
  EXPECT_EQ(app.scripted->inits, 2);  // rebuilt at once while active
  app.minimized = true;
  app.Redraw();
  EXPECT_EQ(app.scripted->inits, 2);  // no rebuild attempt while minimised
  app.minimized = false;
  app.scripted->presentWorks = true;
  app.Redraw();
  EXPECT_FALSE(app.displayLost);
}

TEST_F(AppTest, ColourDepthFailureSwitchesToFullScreenOnce) {
  ScriptedApp app(folder);
  app.Init();
  // Set after Init, so the application starts windowed without trouble and fails only when the
  // mode is applied again. Full screen still works, which is where it must end up.
  app.scripted->initResult = AppDisplay::RESULT_INVALID_COLORDEPTH;
  app.ReapplyScreenMode();
  EXPECT_TRUE(app.fullScreenForced);
  EXPECT_FALSE(app.windowedRequested);
  // The failure stays in the exit code even though the application goes on in the other mode.
  EXPECT_EQ(app.exitCode, -1);
  EXPECT_FALSE(app.windowed);
  // Forced to full screen, every later switch stays there.
  app.SwitchScreenModeWindowed(true);
  EXPECT_FALSE(app.windowed);
}

TEST_F(AppTest, FullScreenFailureFallsBackToWindowed) {
  ScriptedApp app(folder);
  app.Init();
  // The mirror of the case above: full screen fails, the window still works, and windowedForced
  // now rules out another attempt.
  app.scripted->fullScreenResult = AppDisplay::RESULT_DISPCHANGE_FAIL;
  app.SwitchScreenModeWindowed(false);
  EXPECT_TRUE(app.windowedForced);
  EXPECT_TRUE(app.windowedRequested);
  EXPECT_TRUE(app.windowed);
  EXPECT_EQ(app.exitCode, -1);
}

TEST_F(AppTest, WindowPlacementKeepsInsideTheWorkArea) {
  hl::SetDesktop(platform::Size{1600, 1000}, platform::Rect{0, 0, 1600, 1000});
  {
    TestApp app(folder);
    app.singleInstance = false;
    // The wished position lies past the right edge and above the top, so both coordinates have to
    // be corrected.
    app.preferredX = 1500;
    app.preferredY = -50;
    app.Init();
    const platform::Point p = app.mainWindow.Position();
    const platform::Size outer = app.mainWindow.OuterSize();
    // Pushed back until the whole window, frame included, fits with 4 pixels to spare; at the top,
    // -50 becomes 4.
    EXPECT_EQ(p.x, 1600 - outer.width - 4);
    EXPECT_EQ(p.y, 4);
  }
  TestApp centred(folder);
  centred.registryKey.clear();  // no stored position
  centred.singleInstance = false;
  centred.Init();
  const platform::Point p = centred.mainWindow.Position();
  const platform::Size outer = centred.mainWindow.OuterSize();
  EXPECT_EQ(p.x, (1600 - outer.width) / 2);
  // Across, the free space is halved. Down, 0.382 of it goes above the window, which puts the
  // window somewhat higher than the middle.
  EXPECT_EQ(p.y, static_cast<int>((1000 - outer.height) * 0.382));
}

// A window larger than the screen's work area would be cut at its edges
// (its buttons out of reach): the game goes full screen instead and stays
// there; a screen that holds the window keeps it.
TEST_F(AppTest, WindowLargerThanTheScreenGoesFullScreen) {
  const struct {
    platform::Size desktop;
    bool windowed;
  } cases[] = {{{800, 600}, false}, {{1024, 700}, false}, {{1024, 768}, true}, {{1366, 768}, true}};
  for (const auto& c : cases) {
    hl::SetDesktop(c.desktop, platform::Rect{0, 0, c.desktop.width, c.desktop.height});
    TestApp app(folder);
    app.registryKey.clear();
    app.singleInstance = false;
    app.width = 1024;
    app.height = 768;
    app.Init();
    const std::string label = std::to_string(c.desktop.width) + "x" + std::to_string(c.desktop.height);
    EXPECT_EQ(app.windowed, c.windowed) << label;
    EXPECT_EQ(app.mainWindow.IsFullScreen(), !c.windowed) << label;
    EXPECT_EQ(app.fullScreenForced, !c.windowed) << label;
    if (!c.windowed) {
      app.SwitchScreenModeWindowed(true);  // Alt+Enter cannot bring the cut window back
      EXPECT_FALSE(app.windowed) << label;
    }
  }
}

}  // namespace
}  // namespace Kivo::testing


namespace Kivo::testing {
namespace {

TEST_F(AppTest, SoundAndMusicComeWithInitAndSilentModeHasQuietMusic) {
  for (bool silent : {false, true}) {
    TestApp app(folder);
    app.singleInstance = false;
    app.silent = silent;
    app.Init();
    ASSERT_NE(app.soundManager, nullptr);
    ASSERT_NE(app.musicInterface, nullptr);
    // The exact type is compared, not just whether it derives from MusicInterface. The plain base
    // class serves as the quiet music, so silent mode must give that type and normal mode another.
    EXPECT_EQ(test_support::dynamic_type(app.musicInterface) == typeid(MusicInterface), silent);
    app.Mute(false);
    // A volume set while muted is kept and is in force once the mute ends.
    app.SetSfxVolume(0.4);
    app.Unmute(false);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.4);
    app.PlaySample(3, 0);  // an id never loaded plays nothing
  }
}

// A machine without an audio device still gets a sound manager: it is silent,
// loads succeed without data, so resource groups with sounds load and the
// game runs on mute.
TEST_F(AppTest, WithoutAnAudioDeviceTheSoundManagerIsSilent) {
  platform::headless::SetAudioAvailable(false);
  // The destructor turns audio on again even when an ASSERT leaves the test early. Declared before
  // the application, it runs after the application is gone.
  struct Restore {
    ~Restore() { platform::headless::SetAudioAvailable(true); }
  } restore;
  TestApp app(folder);
  app.singleInstance = false;
  app.Init();
  ASSERT_NE(app.soundManager, nullptr);
  EXPECT_FALSE(app.soundManager->Initialized());
  // There is no such file, yet a usable id comes back. Callers that take a negative id for a
  // failed load therefore carry on without a device.
  const int id = app.soundManager->LoadSound(folder + "/no such sound");
  EXPECT_GE(id, 0);
  app.PlaySample(id, 0);
  ASSERT_NE(app.musicInterface, nullptr);
  EXPECT_EQ(test_support::dynamic_type(app.musicInterface), typeid(MusicInterface));
}


// An application that names a file of its own for crash reports.
class AttachingApp : public TestApp {
 public:
  using TestApp::TestApp;
  // What this returns is used as the path of the file to attach; an empty text means that there is
  // none.
  std::string GetExtraCrashText() override { return extra; }
  std::string extra;
};

TEST_F(AppTest, ACrashReportAttachesTheFileTheApplicationNames) {
  AttachingApp app(folder);
  app.productVersion = "2.0";
  // The qualified call goes past the override and asks the base class, whose answer is to name no
  // file.
  EXPECT_EQ(app.KivoAppBase::GetExtraCrashText(), "");

  // None named: nothing is attached.
  CrashReport plain = MakeCrashReport(&app, "note", "title", "text");
  EXPECT_FALSE(plain.attach);
  EXPECT_EQ(plain.attachmentPath, "");
  EXPECT_EQ(plain.product, "AppTest");
  EXPECT_EQ(plain.version, "2.0");

  app.extra = folder + "/extra.txt";
  CrashReport named = MakeCrashReport(&app, "note", "title", "text");
  EXPECT_TRUE(named.attach);
  EXPECT_EQ(named.attachmentPath, folder + "/extra.txt");
  EXPECT_EQ(named.userText, "note");
}

}  // namespace
}  // namespace Kivo::testing
