/*
 * Drives the app object directly through its demo files: command-line text is parsed into demo
 * settings, messages are recorded at hand-set update counts, and the resulting bytes are loaded
 * and replayed. The tests share the fixture's folders, so files left by one step decide the next
 * step's result. Settings such as the product version must be in place before a load, because the
 * reader compares them with the file. The recorder and the reader are both held to one fixed byte
 * sequence, so a change to the format shows up on either side.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "AppTestSupport.h"
#include "framework/util/PathUtil.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/headless/HeadlessControl.h"

namespace Kivo::testing {
namespace {

namespace msg = platform::msg;
namespace hl = platform::headless;

// The application-data folder of one test, restored afterwards.
class DemoFileTest : public AppDataTest {
 protected:
  // The name is joined straight onto the folder, so data has to end with a separator. The
  // temporary stream closes at the end of the statement, so the file is on disk before the next
  // line runs. Its content is no valid demo, which is enough for tests that look only at names.
  void Touch(const std::string& name) { std::ofstream(data + name) << "x"; }
};

TEST_F(DemoFileTest, CommandLineOptions) {
  struct Case {
    const char* line;
    bool playing;
    bool recording;
    std::string file;  // "@" stands for the application-data folder
  };
  // With both -record and -play the later one wins, as the two opposite orders show. In the
  // unclosed-quote case the program name swallows the rest of the line, so -record is never seen
  // as an option.
  const Case cases[] = {
      {"prog", false, false, "kivoapp.dmo"},
      {"\"C:\\my games\\prog.exe -record", false, false, "kivoapp.dmo"},  // no closing quote
      {"\"/my games/prog\" -record", false, true, "kivoapp.dmo"},
      {"prog -record -play", true, false, "kivoapp.dmo"},
      {"prog -play -record", false, true, "kivoapp.dmo"},
      {"prog -demofile=\"my demo.dmo\"", false, false, "@my demo.dmo"},
      {"prog -demofile=a=b.dmo", false, false, "@ab.dmo"},
      {"prog -demofile=d:\\x.dmo", false, false, "d:\\x.dmo"},
      {"prog -demofile=..\\x.dmo", false, false, "..\\x.dmo"},
      {"prog -demofile=/tmp/x.dmo", false, false, "/tmp/x.dmo"},
      {"prog -demofile=\\\\server\\x.dmo", false, false, "@\\\\server\\x.dmo"},
      {"prog -demofile=x.dmo -play", true, false, "@x.dmo"},
  };
  for (const Case& c : cases) {
    // A new app for each case keeps flags set by one command line from leaking into the next.
    TestApp app(folder);
    app.commandLine = c.line;
    app.ParseCommandLine();
    EXPECT_TRUE(app.commandLineParsed);
    EXPECT_EQ(app.playingDemo, c.playing) << c.line;
    EXPECT_EQ(app.recordingDemo, c.recording) << c.line;
    std::string expected = c.file;
    if (expected[0] == '@') expected = data + expected.substr(1);
    EXPECT_EQ(app.demoFileName, expected) << c.line;
  }
  TestApp app(folder);
  app.commandLine = "prog -changedir=/some/where -screensaver";
  app.ParseCommandLine();
  EXPECT_EQ(app.startDirectory, "/some/where");
  EXPECT_TRUE(app.screensaverMode);
}

TEST_F(DemoFileTest, UnknownOptionShowsThePopupAndExitsWithZero) {
  TestApp app(folder);
  // The bad option comes first on purpose: -record would set its flag if parsing went on.
  app.commandLine = "prog -bogus -record";
  app.ParseCommandLine();
  EXPECT_EQ(app.exitCode, 0);
  EXPECT_FALSE(app.recordingDemo);  // nothing after the bad option runs
  const auto boxes = hl::ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Invalid command line parameter: -bogus");
  EXPECT_EQ(boxes[0].caption, u"FATAL ERROR");
}

TEST_F(DemoFileTest, NumberedDemosAreCountedPrunedAndPlayedInTheDataFolder) {
  Touch("kivoapp4.dmo");
  Touch("kivoapp5.dmo");
  Touch("kivoapp6.dmo");
  Touch("kivoappX.dmo");
  {
    // The highest number present is 6, so the new demo is 7. Keeping three, the new one included,
    // leaves 5, 6 and 7, and 4 is deleted. The file with X in place of a number does not disturb
    // the count.
    TestApp app(folder);
    app.commandLine = "prog -recnum=3";
    app.ParseCommandLine();
    EXPECT_TRUE(app.recordingDemo);
    EXPECT_EQ(app.demoFileName, data + "kivoapp7.dmo");
    EXPECT_FALSE(platform::FileExists(data + "kivoapp4.dmo"));
    EXPECT_TRUE(platform::FileExists(data + "kivoapp5.dmo"));
  }
  // Parsing only picks the name and creates no file, so the test supplies number 7 itself.
  Touch("kivoapp7.dmo");
  struct Case {
    const char* line;
    std::string file;
  };
  // Playback counts back from the newest: 1 gives 7 and 2 gives 6, while a missing number acts as
  // 1. Both recording cases expect 8 because neither of them writes its file.
  const Case cases[] = {
      {"prog -recnum=0", "kivoapp8.dmo"},  // keeps 5: nothing deleted
      {"prog -recnum=abc", "kivoapp8.dmo"},
      {"prog -playnum=1", "kivoapp7.dmo"},
      {"prog -playnum=2", "kivoapp6.dmo"},
      {"prog -playnum", "kivoapp7.dmo"},
  };
  for (const Case& c : cases) {
    TestApp app(folder);
    app.commandLine = c.line;
    app.ParseCommandLine();
    EXPECT_EQ(app.demoFileName, data + c.file) << c.line;
  }
  EXPECT_TRUE(platform::FileExists(data + "kivoapp5.dmo"));

  // With no demos the highest number counts as 0, so asking for the third newest gives 0 - 3 + 1 =
  // -2. Parsing accepts that name, and the failure appears only when the file is read.
  platform::DeleteTree(data);
  platform::MakeFolders(data);
  TestApp none(folder);
  none.commandLine = "prog -playnum=3";
  none.ParseCommandLine();
  EXPECT_EQ(none.demoFileName, data + "kivoapp-2.dmo");
  std::string error;
  EXPECT_FALSE(none.ReadDemoFile(error));
  EXPECT_EQ(error, "Demo file not found: " + data + "kivoapp-2.dmo");
}

// A session built by hand: every kind of framing the recorder writes.
const std::vector<uint8_t> kGoldenDemo = {
    0x78, 0xEF, 0xBE, 0x42,  // signature
    0x02, 0x00, 0x00, 0x00,  // version
    0x04, 0x03, 0x02, 0x01,  // seed
    0x03, 0x00, '1', '.', '0',
    0x04, 0x00, 0x00, 0x00,  // marker block: no markers
    0x00, 0x00, 0x00, 0x00,
    0x19, 0x00, 0x00, 0x00,  // end count 25
    0x90, 0x42, 0xCD, 0xF3, 0xBE, 0x18, 0x41, 0x00, 0xF4, 0x3F, 0x19, 0x84, 0xD2, 0x82, 0x00,
};

// Appends each callback to one string, so a comparison checks the order of events as well as their
// values. Coordinates are logged as the widget receives them, relative to its own corner.
class LoggingWidget : public Widget {
 public:
  void OnMouseMove(int x, int y) override { log += "move " + std::to_string(x) + "," + std::to_string(y) + ";"; }
  void OnMouseDrag(int x, int y) override { log += "drag " + std::to_string(x) + "," + std::to_string(y) + ";"; }
  void OnMouseDown(int x, int y, int, int clicks) override {
    log += "down " + std::to_string(x) + "," + std::to_string(y) + "x" + std::to_string(clicks) + ";";
  }
  void KeyDown(int key) override { log += "key " + std::to_string(key) + ";"; }
  void KeyChar(char16_t c) override { log += "char " + std::to_string(static_cast<int>(c)) + ";"; }
  std::string log;
};

TEST_F(DemoFileTest, GoldenSessionBytesAndTheirReplay) {
  {
    TestApp app(folder);
    app.recordingDemo = true;
    app.randomSeed = 0x01020304;
    app.productVersion = "1.0";
    const platform::WindowId w = app.mainWindow.Id();
    app.DemoRecordMessage({w, msg::MouseMove, 0, platform::PackPoint(10, 20)});
    app.updateCount = 3;
    app.DemoRecordMessage({w, msg::LButtonDown, 1, platform::PackPoint(10, 20)});
    // The step from update 3 to 20 is 17, more than the four-bit delta holds, so the recorder has
    // to bridge it with a filler of 15 and then a delta of 2.
    app.updateCount = 20;
    app.DemoRecordMessage({w, msg::KeyDown, 65, 0});
    // Same update as the key before it, so its delta is 0. The negative x checks that the sign
    // survives packing, recording and replay.
    app.DemoRecordMessage({w, msg::MouseMove, 0, platform::PackPoint(-3, 100)});
    app.updateCount = 21;
    app.DemoRecordMessage({w, msg::Char, 0x416, 0});
    // The count at the time of building becomes the end count in the file, here 25.
    app.updateCount = 25;
    EXPECT_EQ(app.BuildDemoFile(), kGoldenDemo);
  }
  TestApp app(folder);
  app.productVersion = "1.0";
  std::string error;
  ASSERT_TRUE(app.LoadDemoFile(kGoldenDemo, error)) << error;
  EXPECT_EQ(app.randomSeed, 0x01020304u);
  EXPECT_EQ(app.demoEndCount, 25);
  app.playingDemo = true;
  auto* widget = new LoggingWidget();
  // The corner at -100,-100 keeps the point -3,100 inside the widget and shifts what it logs by
  // 100: 10,20 arrives as 110,120 and -3,100 as 97,200.
  widget->Resize(-100, -100, 400, 400);
  app.widgetManager->AddWidget(widget);
  // Key and character messages go to the focused widget, so without this the log would lack them.
  app.widgetManager->SetFocus(widget);
  std::vector<std::string> perUpdate;
  // Visits every update and empties the log after each, so an event replayed too early or too late
  // lands in the wrong slot.
  for (int u = 0; u <= 25; ++u) {
    app.updateCount = u;
    app.ReplayDueDemoMessages();
    perUpdate.push_back(widget->log);
    widget->log.clear();
  }
  EXPECT_EQ(perUpdate[0], "move 110,120;");
  EXPECT_EQ(perUpdate[3], "down 110,120x1;");
  // Past the left edge stays past it.
  EXPECT_EQ(perUpdate[20], "key 65;drag 97,200;");
  EXPECT_EQ(perUpdate[21], "char 1046;");
  for (int u : {1, 2, 4, 19, 22, 25}) EXPECT_EQ(perUpdate[static_cast<size_t>(u)], "") << u;
  EXPECT_TRUE(app.demoPlaybackError.empty());
  // The test owns the widget, so it is taken out before the delete to leave the manager no pointer
  // to freed memory.
  app.widgetManager->RemoveWidget(widget);
  delete widget;
}

// Builds a demo file field by field with seed 7 and end count 100. The text length is written as
// one byte plus a zero, so text must stay under 256 characters. The default markerLength means the
// block's real size; another value lets a case lie about it.
std::vector<uint8_t> DemoBytes(uint32_t version, const std::string& text, std::vector<uint8_t> markerBlock,
                               bool withMarkers, std::vector<uint8_t> stream, uint32_t markerLength = 0xFFFFFFFF) {
  std::vector<uint8_t> out = {0x78, 0xEF, 0xBE, 0x42};
  auto u32 = [&out](uint32_t v) {
    // Lowest byte first: 100 becomes 0x64, 0, 0, 0.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  u32(version);
  u32(7);
  out.push_back(static_cast<uint8_t>(text.size()));
  out.push_back(0);
  out.insert(out.end(), text.begin(), text.end());
  if (withMarkers) {
    u32(markerLength != 0xFFFFFFFF ? markerLength : static_cast<uint32_t>(markerBlock.size()));
    out.insert(out.end(), markerBlock.begin(), markerBlock.end());
  }
  u32(100);
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

TEST_F(DemoFileTest, ReaderAcceptsOlderFilesAndRefusesDamagedOnes) {
  // A count of 1, a name length of 2, the name, and the update 50: 4 + 2 + 2 + 4 = 12 bytes.
  // Claiming 18 instead also covers the 4-byte end count and the 2 stream bytes, leaving nothing
  // to read after the block.
  const std::vector<uint8_t> oneMarker = {1, 0, 0, 0, 2, 0, 'm', '1', 50, 0, 0, 0};
  const std::vector<uint8_t> stream = {0x11, 0x22};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;  // empty: accepted
  };
  std::vector<uint8_t> badSignature = DemoBytes(2, "v1", {}, true, stream);
  badSignature[0] = 0x79;
  const std::vector<Case> cases = {
      {"version 2 with a marker", DemoBytes(2, "v1", oneMarker, true, stream), ""},
      {"version 1 without marker fields", DemoBytes(1, "v1", {}, false, stream), ""},
      {"wrong signature", badSignature, "Invalid demo file."},
      {"too short for a signature", {0x78, 0xEF}, "Invalid demo file."},
      {"another product", DemoBytes(2, "v2", {}, true, stream), "This demo file appears to be for 'v2'"},
      {"marker block as long as the rest", DemoBytes(2, "v1", oneMarker, true, stream, 18), "Invalid demo file."},
      {"marker length with its top bit set", DemoBytes(2, "v1", oneMarker, true, stream, 0x80000004u),
       "Invalid demo file."},
      {"fewer markers than counted", DemoBytes(2, "v1", {2, 0, 0, 0, 0, 0, 1, 0, 0, 0}, true, stream),
       "Invalid demo file."},
      {"empty stream", DemoBytes(2, "v1", {}, true, {}), "Invalid demo file."},
  };
  for (const Case& c : cases) {
    TestApp app(folder);
    app.productVersion = "v1";
    std::string error;
    // Ties the result to the message: an accepted file must leave the error empty, and a refused
    // one must give exactly the listed text.
    EXPECT_EQ(app.LoadDemoFile(c.bytes, error), c.error.empty()) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    if (c.error.empty()) {
      EXPECT_EQ(app.randomSeed, 7u) << c.name;
      EXPECT_EQ(app.demoEndCount, 100) << c.name;
      // Only the two stream bytes may reach the buffer, with no header bytes before them.
      EXPECT_EQ(app.demoBuffer.GetDataLen(), 2u) << c.name;
    }
  }
  TestApp app(folder);
  app.productVersion = "v1";
  std::string error;
  ASSERT_TRUE(app.LoadDemoFile(DemoBytes(2, "v1", oneMarker, true, stream), error));
  ASSERT_EQ(app.demoMarkers.size(), 1u);
  EXPECT_EQ(app.demoMarkers[0].first, "m1");
  EXPECT_EQ(app.demoMarkers[0].second, 50);
}

TEST_F(DemoFileTest, ARecordingThatCannotBeWrittenIsReportedAtTheStart) {
  TestApp app(folder);
  // The folders in this path are not created, so opening the demo for writing has to fail during
  // Init rather than after a whole session has been played.
  app.commandLine = "prog -record -demofile=" + folder + "missing/folder/x.dmo";
  app.Init();
  EXPECT_FALSE(app.recordingDemo);
  const auto boxes = hl::ShownMessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().text.find(u"missing/folder/x.dmo"), std::u16string::npos);
}

TEST_F(DemoFileTest, TheDemoTakesThePlaceOfTheOldFileOnlyAtTheEnd) {
  const std::string path = data + "run.dmo";
  std::ofstream(path) << "old";
  {
    TestApp app(folder);
    app.commandLine = "prog -record -demofile=run.dmo";
    app.productVersion = "v1";
    app.Init();
    ASSERT_TRUE(app.recordingDemo);
    std::ifstream before(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), "old");
  }
  std::vector<uint8_t> bytes;
  // Loading the result proves that a complete demo replaced the old text, not merely that the file
  // changed.
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  TestApp reader(folder);
  reader.productVersion = "v1";
  std::string error;
  EXPECT_TRUE(reader.LoadDemoFile(bytes, error)) << error;
  EXPECT_FALSE(platform::FileExists(path + ".tmp"));
}

}  // namespace
}  // namespace Kivo::testing
