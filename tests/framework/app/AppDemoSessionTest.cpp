#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "AppTestSupport.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/MTRand.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"

namespace Kivo::testing {
namespace {

namespace hl = platform::headless;
using platform::MouseButton;

// Takes every kind of input and every captured read, and draws from both
// random generators, so that its state shows where a replay goes astray.
class ProbeWidget : public Widget {
 public:
  explicit ProbeWidget(std::string file) : file_(std::move(file)) {}
  void Update() override {
    ++updates_;
    state += "r" + std::to_string(Rand()) + "," + std::to_string(std::rand() % 1000) + ";";
    if (updates_ == 5) {
      int32_t value = -1;
      gApp->RegistryReadInteger("Probe", value);
      std::vector<uint8_t> bytes;
      const bool read = gApp->ReadFileToBuffer(file_, bytes);
      state += "reg " + std::to_string(value) + " file " + std::to_string(read) + " " +
               std::string(bytes.begin(), bytes.end()) + ";";
    }
    MarkDirty();
  }
  void Draw(Graphics* g) override {
    const size_t h = std::hash<std::string>{}(state);
    g->SetColor(Color(static_cast<int>(h & 0xFF), static_cast<int>((h >> 8) & 0xFF), 40));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(Color(255, 255, 255));
    g->FillRect(x_, y_, 4, 4);
  }
  void OnMouseMove(int x, int y) override { Note("move", x, y); }
  void OnMouseDrag(int x, int y) override { Note("drag", x, y); }
  void OnMouseDown(int x, int y, int button, int clicks) override { Note("down" + std::to_string(button * 10 + clicks), x, y); }
  void OnMouseUp(int x, int y, int button, int clicks) override { Note("up" + std::to_string(button * 10 + clicks), x, y); }
  void OnMouseLeave() override { state += "leave;"; }
  void OnMouseWheel(int delta) override { state += "wheel " + std::to_string(delta) + ";"; }
  void KeyDown(int key) override {
    state += "key " + std::to_string(key) + ";";
    if (key == 'V') state += "paste " + gApp->GetClipboard() + ";";
  }
  void KeyUp(int key) override { state += "keyup " + std::to_string(key) + ";"; }
  void KeyChar(char16_t c) override { state += "char " + std::to_string(static_cast<int>(c)) + ";"; }

  std::string state;

 private:
  void Note(const std::string& what, int x, int y) {
    x_ = x;
    y_ = y;
    state += what + " " + std::to_string(x) + "," + std::to_string(y) + ";";
  }
  std::string file_;
  int updates_ = 0;
  int x_ = 0;
  int y_ = 0;
};

// Notes the probe's state and a hash of the drawn screen after every update.
class SessionApp : public TestApp {
 public:
  SessionApp(const std::string& folder, const std::string& commandLineText) : TestApp(folder) {
    commandLine = commandLineText;
    width = 96;
    height = 72;
  }
  void UpdateFrames() override {
    TestApp::UpdateFrames();
    if (probe == nullptr) return;
    MemoryImage image;
    image.Create(width, height);
    Graphics g(&image);
    widgetManager->DrawWidgetsTo(&g);
    const uint32_t* bits = image.GetBits();
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < width * height; ++i) h = (h ^ bits[i]) * 1099511628211ull;
    snapshots.push_back(std::to_string(updateCount) + " " + std::to_string(h) + " " + probe->state);
  }
  // What the layers above the framework see: the input that reaches them
  // (a mouse message and its place, a key or character, a wheel's turn),
  // and each time the close request is asked.
  void MessageHandledHook(const platform::Event& event) override {
    namespace msg = platform::msg;
    const uint32_t m = event.message;
    if (m >= msg::MouseMove && m <= msg::MButtonUp)
      layers.push_back(std::to_string(m) + "@" + std::to_string(platform::PointX(event.lParam)) + "," +
                       std::to_string(platform::PointY(event.lParam)));
    else if (m == msg::KeyDown || m == msg::KeyUp || m == msg::Char)
      layers.push_back(std::to_string(m) + ":" + std::to_string(event.wParam & 0xFFFF));
    else if (m == msg::MouseWheel)
      layers.push_back("wheel " + std::to_string(platform::WheelDelta(event.wParam)));
  }
  bool CanCloseHook() override {
    ++closeRequests;
    return true;
  }
  ProbeWidget* probe = nullptr;
  std::vector<std::string> snapshots;
  std::vector<std::string> layers;
  int closeRequests = 0;
};

class DemoSessionTest : public AppTest {
 protected:
  // The scripted input, by milliseconds since the start.
  static void ScriptAt(int ms) {
    switch (ms) {
      case 10: hl::InjectMouseMove({20, 20}); break;
      case 30: hl::InjectClick(MouseButton::Left, {50, 40}); break;
      case 60: hl::InjectDoubleClick(MouseButton::Right, {60, 45}); break;
      case 80: hl::InjectMouseButton(MouseButton::Left, true, {70, 50}); break;
      case 90: hl::InjectMouseMove({10, 50}); break;
      case 100: hl::InjectMouseMove({-40, 50}); break;  // dragged past the left edge
      case 110: hl::InjectMouseMove({-35, 52}); break;
      case 120: hl::InjectMouseButton(MouseButton::Left, false, {-35, 52}); break;
      case 150: hl::InjectKeyPress('A'); hl::InjectText("b"); break;
      case 170: hl::InjectWheel(2); hl::InjectWheel(-1); break;
      case 200: hl::InjectKeyPress('V'); break;
      case 230: hl::InjectClick(MouseButton::Middle, {30, 30}); break;
      case 260: hl::InjectMouseLeave(); break;
      case 300: hl::InjectMouseMove({40, 40}); break;
      case 420: hl::InjectClose(); break;
      default: break;
    }
  }

  void Prepare(SessionApp& app, bool waitForLoading) {
    // A small desktop keeps every present cheap.
    hl::SetDesktop({160, 120}, {0, 0, 160, 120});
    app.Init();
    ASSERT_FALSE(app.shutdown);
    probe_ = std::make_unique<ProbeWidget>(folder + "probe.txt");
    probe_->Resize(0, 0, app.width, app.height);
    app.widgetManager->AddWidget(probe_.get());
    app.widgetManager->SetFocus(probe_.get());
    app.probe = probe_.get();
    app.StartLoadingThread();
    if (waitForLoading) app.WaitForLoadingThread();
    app.ResetFrameTimer();
  }
  void Finish(SessionApp& app) {
    app.widgetManager->RemoveWidget(probe_.get());
    app.probe = nullptr;
    probe_.reset();
  }

  std::vector<std::string> Record(const std::string& demo, std::vector<std::string>* layers = nullptr) {
    SessionApp app(folder, "prog -record -demofile=" + demo);
    Prepare(app, true);
    for (int ms = 0; ms < 2000 && !app.shutdown; ++ms) {
      ScriptAt(ms);
      platform::AdvanceManualClock(1);
      for (int s = 0; s < 4 && !app.shutdown; ++s) app.UpdateAppStep(nullptr);
    }
    EXPECT_TRUE(app.shutdown);
    EXPECT_EQ(app.closeRequests, 1) << "the window's close asks once";
    if (layers != nullptr) *layers = app.layers;
    Finish(app);
    return app.snapshots;
  }

  // Starts `app` as a replay of a demo that ends at update `endCount`.
  static void StartPlaying(TestApp& app, int endCount) {
    app.singleInstance = false;
    app.Init();
    ASSERT_FALSE(app.shutdown);
    app.playingDemo = true;
    app.demoEndCount = endCount;
  }

  std::unique_ptr<ProbeWidget> probe_;
};

void SetOutside(const std::string& folder, int registryValue, const std::string& fileText,
                const std::string& clipboard) {
  TestApp writer(folder);
  writer.RegistryWriteInteger("Probe", registryValue);
  std::vector<uint8_t> bytes(fileText.begin(), fileText.end());
  std::FILE* file = std::fopen((folder + "probe.txt").c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  hl::SetClipboardFromOtherProgram(clipboard);
}

TEST_F(DemoSessionTest, ARecordedSessionReplaysUpdateForUpdate) {
  const std::string demo = folder + "session.dmo";
  SetOutside(folder, 7, "abc", "pasted text");
  const std::vector<std::string> recorded = Record(demo);
  ASSERT_GT(recorded.size(), 30u);
  const std::string last = recorded.back();
  for (const char* seen : {"reg 7 file 1 abc", "drag -40,50", "drag -35,52", "paste pasted text", "wheel 2",
                           "wheel -1", "down12", "down21", "leave;", "char 98"})
    EXPECT_NE(last.find(seen), std::string::npos) << seen << " in " << last;

  // The world outside changes; the replay still sees what the recording saw.
  SetOutside(folder, 99, "xyz", "other text");
  std::vector<uint8_t> first;
  ASSERT_TRUE(platform::ReadWholeFile(demo, first));
  {
    SessionApp app(folder, "prog -play -demofile=" + demo);
    Prepare(app, false);
    for (int pass = 0; pass < 3000 && !app.shutdown; ++pass) {
      // Another rhythm: 7 ms at a time, and a user clicking into the replay.
      if (pass == 40) hl::InjectClick(MouseButton::Left, {5, 5});
      platform::AdvanceManualClock(7);
      for (int s = 0; s < 6 && !app.shutdown; ++s) app.UpdateAppStep(nullptr);
    }
    EXPECT_TRUE(app.shutdown);
    EXPECT_TRUE(app.demoPlaybackError.empty()) << app.demoPlaybackError;
    ASSERT_EQ(app.snapshots.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(app.snapshots[i], recorded[i]) << "update " << i + 1;
    Finish(app);
  }

  // Recording the same session again writes the same file, its seed aside.
  SetOutside(folder, 7, "abc", "pasted text");
  Record(demo);
  std::vector<uint8_t> second;
  ASSERT_TRUE(platform::ReadWholeFile(demo, second));
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 8; i < 12; ++i) first[i] = second[i] = 0;
  EXPECT_EQ(first, second);
}

// The replay hands the recorded input to the layers above, and none of the
// live input; its recorded close asks the close request (which saves a
// game) as the recording's did, once, and marks the replay as played out.
TEST_F(DemoSessionTest, TheReplayedInputAndCloseReachTheLayersAsRecorded) {
  const std::string demo = folder + "layers.dmo";
  SetOutside(folder, 7, "abc", "pasted text");
  std::vector<std::string> recorded;
  Record(demo, &recorded);
  ASSERT_GT(recorded.size(), 10u);
  SessionApp app(folder, "prog -play -demofile=" + demo);
  Prepare(app, false);
  for (int pass = 0; pass < 3000 && !app.shutdown; ++pass) {
    if (pass == 40) {
      hl::InjectMouseMove({7, 7});
      hl::InjectClick(MouseButton::Left, {7, 7});
      hl::InjectKeyPress('Q');
    }
    platform::AdvanceManualClock(7);
    for (int s = 0; s < 6 && !app.shutdown; ++s) app.UpdateAppStep(nullptr);
  }
  EXPECT_TRUE(app.shutdown);
  EXPECT_TRUE(app.demoPlaybackError.empty()) << app.demoPlaybackError;
  EXPECT_TRUE(app.demoCloseReplayed);
  EXPECT_EQ(app.closeRequests, 1) << "the replayed close asks the close request";
  // A button pressed somewhere new is recorded as a move there first, so the
  // replay tells of that move too: the moves are compared by where they end.
  const auto buttons = [](std::vector<std::string> seen) {
    std::vector<std::string> kept;
    for (const std::string& m : seen)
      if (m.rfind("512@", 0) != 0) kept.push_back(m);
    return kept;
  };
  EXPECT_EQ(buttons(app.layers), buttons(recorded));
  ASSERT_FALSE(app.layers.empty());
  EXPECT_EQ(app.layers.back(), recorded.back());
  for (const std::string& m : app.layers) EXPECT_EQ(m.find("@7,7"), std::string::npos) << "live input reached the layers";
  Finish(app);
}

TEST_F(DemoSessionTest, AReplayThatMeetsAnotherMessageStopsWithALogLine) {
  TestApp app(folder);
  app.recordingDemo = true;
  app.updateCount = 2;
  app.DemoRecordRegistryWrite(true);
  // A file read recorded with a length far beyond the stream.
  app.DemoWriteHeader(false, 15);
  app.demoBuffer.WriteNumBits(1, 1);
  app.demoBuffer.WriteLong(0x7FFFFFFF);
  app.recordingDemo = false;

  app.playingDemo = true;
  app.demoBuffer.SeekFront();
  app.updateCount = 2;
  std::vector<uint8_t> bytes;
  // The program asks for a file where the demo holds a registry write.
  EXPECT_FALSE(app.ReadFileToBuffer("x", bytes));
  EXPECT_TRUE(app.demoStopped);
  EXPECT_EQ(app.demoPlaybackError, "message 15 expected, the demo holds message 12");
  // Stopped: writers succeed and readers fail without touching the stream.
  EXPECT_TRUE(app.RegistryWriteInteger("X", 1));
  EXPECT_FALSE(app.ReadFileToBuffer("x", bytes));

  TestApp second(folder);
  second.demoBuffer = app.demoBuffer;
  second.demoBuffer.SeekFront();
  second.playingDemo = true;
  second.updateCount = 2;
  EXPECT_TRUE(second.RegistryWriteInteger("X", 1));
  EXPECT_FALSE(second.ReadFileToBuffer("x", bytes));
  EXPECT_EQ(second.demoPlaybackError, "a file runs past the end of the demo");
  EXPECT_TRUE(bytes.empty());
}

// A replayed registry read whose value does not fit the caller's room
// fails, tells the recorded size, and leaves the stream after the value.
TEST_F(DemoSessionTest, AReplayedReadTooBigForItsRoomFailsAndSkipsTheValue) {
  TestApp app(folder);
  app.recordingDemo = true;
  app.updateCount = 2;
  const uint8_t recorded[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  app.DemoRecordRegistryRead(true, 3, recorded, sizeof recorded);
  app.DemoRecordRegistryWrite(true);
  app.recordingDemo = false;

  app.playingDemo = true;
  app.demoBuffer.SeekFront();
  uint8_t room[4] = {9, 9, 9, 9};
  uint32_t count = sizeof room;
  uint32_t type = 0;
  EXPECT_FALSE(app.RegistryRead("Anything", type, room, count));
  EXPECT_EQ(count, 8u);
  EXPECT_EQ(type, 3u);
  EXPECT_EQ(room[0], 9);
  // The next message is read where it stands.
  EXPECT_TRUE(app.RegistryWriteInteger("X", 1));
  EXPECT_FALSE(app.demoStopped);
  EXPECT_TRUE(app.demoPlaybackError.empty()) << app.demoPlaybackError;
}

TEST_F(DemoSessionTest, PastTheLastMessageTheReplayRunsToTheRecordedEnd) {
  TestApp app(folder);
  app.recordingDemo = true;
  app.updateCount = 3;
  app.DemoRecordLoadingComplete();
  app.recordingDemo = false;
  app.playingDemo = true;
  app.demoEndCount = 6;
  app.demoBuffer.SeekFront();
  std::vector<bool> due;
  for (app.updateCount = 0; app.updateCount <= 6; ++app.updateCount) {
    app.ReplayDueDemoMessages();
    due.push_back(app.DemoMessageDue());
  }
  EXPECT_EQ(due, (std::vector<bool>{false, false, false, false, false, false, true}));
  EXPECT_TRUE(app.demoLoadingDone);
}

TEST_F(DemoSessionTest, GapsAreBridgedWithFillers) {
  TestApp app(folder);
  app.recordingDemo = true;
  app.updateCount = 40;
  app.DemoRecordLoadingComplete();
  app.DemoRecordLoadingComplete();
  // Two fillers of 15, then delta 10; the second message has delta 0.
  Buffer& b = app.demoBuffer;
  b.SeekFront();
  for (int filler = 0; filler < 2; ++filler) {
    EXPECT_EQ(b.ReadNumBits(4, false), 15u);
    EXPECT_EQ(b.ReadNumBits(1, false), 0u);
    EXPECT_EQ(b.ReadNumBits(5, false), 31u);
  }
  EXPECT_EQ(b.ReadNumBits(10, false), 10u | (9u << 5));
  EXPECT_EQ(b.ReadNumBits(10, false), 0u | (9u << 5));
}

// Running ahead to a jump target draws only once per second of real time
// or after a single step, with the sound muted; when the target is reached
// the sound comes back.
TEST_F(DemoSessionTest, CatchUpDrawsOncePerSecondAndMutesUntilItEnds) {
  struct CatchUpApp : TestApp {
    using TestApp::TestApp;
    void UpdateFrames() override {
      TestApp::UpdateFrames();
      mutedDuring.push_back(IsMuted());
      platform::AdvanceManualClock(10);
    }
    std::vector<bool> mutedDuring;
  };
  CatchUpApp app(folder);
  StartPlaying(app, 100000);
  app.demoBuffer.SeekFront();
  app.demoJumpTarget = app.updateCount + 1000;

  // A single step runs one update, draws, and leaves the sound alone.
  app.demoSingleStep = true;
  int updates = app.updateCount;
  int draws = app.drawCalls;
  app.Process(true);
  EXPECT_EQ(app.updateCount - updates, 1);
  EXPECT_EQ(app.drawCalls - draws, 1);
  EXPECT_FALSE(app.demoSingleStep);
  EXPECT_EQ(app.mutedDuring, std::vector<bool>{false});

  // The first pass runs until a second has gone since the catch-up clock
  // was last set, whenever that was; from then on, a draw every second.
  app.Process(true);
  EXPECT_TRUE(app.IsMuted());
  for (int pass = 0; pass < 2; ++pass) {
    updates = app.updateCount;
    draws = app.drawCalls;
    app.Process(true);
    EXPECT_EQ(app.updateCount - updates, 100) << pass;
    EXPECT_EQ(app.drawCalls - draws, 1) << pass;
  }
  EXPECT_EQ(std::count(app.mutedDuring.begin() + 1, app.mutedDuring.end(), false), 0);
  EXPECT_EQ(app.autoMuteCount, 1);
  EXPECT_EQ(app.muteCount, 1);

  app.demoJumpTarget = app.updateCount;
  app.Process(true);
  EXPECT_FALSE(app.IsMuted());
  EXPECT_EQ(app.autoMuteCount, 0);
  EXPECT_FALSE(app.demoFastForwardMuted);
}

// A held replay still takes its messages: P pauses it and P again resumes
// it, and the window's close ends a replay that runs ahead (M) past the
// point where it holds.
TEST_F(DemoSessionTest, AHeldReplayStillTakesTheKeysAndTheClose) {
  TestApp app(folder);
  StartPlaying(app, 100000);
  app.demoBuffer.SeekFront();
  RunFor(app, 50);
  hl::InjectText("p");
  RunFor(app, 20);
  ASSERT_TRUE(app.paused);
  const int held = app.updateCount;
  RunFor(app, 200);
  EXPECT_EQ(app.updateCount, held);
  hl::InjectText("p");
  RunFor(app, 50);
  EXPECT_FALSE(app.paused);
  EXPECT_GT(app.updateCount, held);

  hl::InjectText("m");
  RunFor(app, 20);
  ASSERT_TRUE(app.demoFastForward);
  app.DemoPlaybackFailed("the test stops the replay");
  RunFor(app, 20);
  hl::InjectClose();
  RunFor(app, 50);
  EXPECT_TRUE(app.shutdown);
}

// The jump dialog answers to Enter in its field as to its Ok button, and
// to Escape as to Cancel; the text typed last comes back selected, so that
// a new one replaces it.
TEST_F(DemoSessionTest, TheJumpDialogTakesEnterAndEscapeAndOffersTheLastText) {
  TestApp app(folder);
  StartPlaying(app, 20000);
  app.updateCount = 100;
  struct Step {
    const char* typed;
    platform::VirtualKey key;
    int target;
  };
  const Step steps[] = {
      {"0:05", platform::vk::Return, 20000 - 6 * 100},
      {"1", platform::vk::Return, 20000 - 2 * 100},
      {"9", platform::vk::Escape, -1},
  };
  for (const Step& step : steps) {
    app.demoJumpTarget = -1;
    hl::InjectText(step.typed);
    hl::InjectKeyPress(step.key);
    app.ShowJumpToTimeDialog();
    EXPECT_EQ(app.demoJumpTarget, step.target) << step.typed;
    EXPECT_EQ(app.GetDialogCount(), 0) << step.typed;
    EXPECT_FALSE(app.demoDialogOpen) << step.typed;
  }
  char stored[16] = {};
  uint32_t count = sizeof stored - 1;
  uint32_t type = 0;
  ASSERT_TRUE(app.ReadSettingDirect("DemoJumpTime", type, stored, count));
  EXPECT_STREQ(stored, "1");
  app.ProcessSafeDeleteList();
}

TEST_F(DemoSessionTest, PlaybackKeys) {
  struct Case {
    char key;
    int jumpTarget;
    double speed;
    bool fastForward;
    bool singleStep;
    bool paused;
  };
  const Case cases[] = {
      {'+', 0, 1.5, false, false, false}, {'-', 0, 1 / 1.5, false, false, false},
      {'=', 0, 1.0, false, false, false}, {'0', 20000, 1.0, false, false, false},
      {'4', 8000, 1.0, false, false, false}, {'7', 17000, 1.0, false, false, false},
      {'9', 19500, 1.0, false, false, false}, {'m', 0, 1.0, true, false, false},
      {'N', 101, 1.0, false, true, false}, {'p', 0, 1.0, false, false, true},
  };
  for (const Case& c : cases) {
    TestApp app(folder);
    app.playingDemo = true;
    app.demoEndCount = 20000;
    app.updateCount = 100;
    app.WndProc(platform::Event{app.mainWindow.Id(), platform::msg::Char, static_cast<uintptr_t>(c.key), 0});
    EXPECT_EQ(app.demoJumpTarget, c.jumpTarget) << c.key;
    EXPECT_DOUBLE_EQ(app.updateSpeed, c.speed) << c.key;
    EXPECT_EQ(app.demoFastForward, c.fastForward) << c.key;
    EXPECT_EQ(app.demoSingleStep, c.singleStep) << c.key;
    EXPECT_EQ(app.paused, c.paused) << c.key;
  }
  TestApp app(folder);
  app.playingDemo = true;
  app.musicVolume = 0.5;
  app.sfxVolume = 0.25;
  app.DemoPlaybackKey('s');
  EXPECT_EQ(app.musicVolume, 0.0);
  EXPECT_EQ(app.sfxVolume, 0.0);
  app.DemoPlaybackKey('S');
  EXPECT_EQ(app.musicVolume, 0.5);
  EXPECT_EQ(app.sfxVolume, 0.25);
  // A time counts back from the end, one second further.
  app.demoEndCount = 20000;
  EXPECT_EQ(app.DemoJumpTargetFor("1:30"), 20000 - 91 * 100);
  EXPECT_EQ(app.DemoJumpTargetFor("0:0:5"), 20000 - 600);
}

}  // namespace
}  // namespace Kivo::testing
