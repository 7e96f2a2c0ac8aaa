/*
 * Checks the debugging aids of the app: the debug keys, the frame-rate and mouse overlays, the
 * numbered screenshots and the image dump with its memory statistics. Keys enter either as queued
 * window messages, to see whether the app or the focused widget gets them, or by a direct call to
 * DebugKeyDown. Results are read back from the app's members, from the texts it returns and from
 * the files it writes under data. Image totals depend on app.memoryImages, so the tests that
 * compare whole totals empty that list first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "AppTestSupport.h"
#include "framework/app/DebugOverlays.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/TextureData.h"
#include "framework/graphics/Graphics.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/util/PathUtil.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/headless/HeadlessControl.h"

namespace Kivo::testing {
namespace {

namespace msg = platform::msg;
namespace hl = platform::headless;

constexpr int kF3 = 0x72;
constexpr int kF5 = 0x74;
constexpr int kF8 = 0x77;
constexpr int kF10 = 0x79;

// Keeps the keys that reach the focused widget; an empty list after a press means the app took the
// key for itself.
class KeyWidget : public Widget {
 public:
  void KeyDown(int key) override { keys.push_back(key); }
  std::vector<int> keys;
};

class DebugTest : public AppDataTest {
 protected:
  // Queues the message and works it off at once, so the key takes the path of a deferred window
  // message and its effect can be checked right after the call.
  static void Key(TestApp& app, uint32_t message, int key) {
    app.deferredMessages.push_back({app.mainWindow.Id(), message, static_cast<uintptr_t>(key), 0});
    app.ProcessDeferredMessages(false);
  }
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(DebugTest, ControlAltDTurnsTheDebugKeysOn) {
  TestApp app(folder);
  KeyWidget widget;
  app.widgetManager->AddWidget(&widget);
  app.widgetManager->SetFocus(&widget);
  Key(app, msg::KeyDown, kF8);
  EXPECT_EQ(widget.keys, std::vector<int>{kF8});
  EXPECT_TRUE(hl::ShownMessageBoxes().empty());

  // 0x11 is control and 0x12 alt. Both are released again, so the F8 that follows is a plain one,
  // like the F8 the widget got before.
  Key(app, msg::KeyDown, 0x11);
  Key(app, msg::KeyDown, 0x12);
  Key(app, msg::KeyDown, 'D');
  Key(app, msg::KeyUp, 0x12);
  Key(app, msg::KeyUp, 0x11);
  EXPECT_TRUE(app.debugKeysEnabled);
  widget.keys.clear();
  Key(app, msg::KeyDown, kF8);
  EXPECT_TRUE(widget.keys.empty());
  const auto boxes = hl::ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Video Stats");
  const std::string text = app.VideoStatsText();
  EXPECT_EQ(text.rfind("3D-Mode is Off (3D is Recommended on this system)\r\nVSyncUpdates is Off\r\n\r\nNum Images: ", 0),
            0u);
  EXPECT_NE(text.find("Video Memory: 0/0 KB\r\nTexture Memory: 0 KB\r\nA8R8G8B8: 0 - 0 KB\r\n"), std::string::npos);
  // The widget is declared after app and so destroyed before it; the manager must have let go of
  // it by then.
  app.widgetManager->RemoveWidget(&widget);
}

TEST_F(DebugTest, KeyTable) {
  struct Step {
    int key;
    bool shift;
    bool control;
    bool usedUp;
  };
  TestApp app(folder);
  WidgetManager& wm = *app.widgetManager;
  // Sets the modifiers straight in the widget manager and asks DebugKeyDown directly; true means
  // the key is used up. State carries over from press to press, so the order of the lines below
  // matters.
  auto press = [&](const Step& s) {
    wm.mKeyDown[0x10] = s.shift;
    wm.mKeyDown[0x11] = s.control;
    return app.DebugKeyDown(s.key);
  };
  EXPECT_FALSE(press({kF3, true, false, false}));  // from hidden: the mouse overlay
  EXPECT_TRUE(app.showFps);
  EXPECT_EQ(app.fpsMode, 1);
  // Shift flips mode 1 back to 0 and leaves the overlay shown; it is the plain F3 after it that
  // hides it.
  EXPECT_FALSE(press({kF3, true, false, false}));
  EXPECT_EQ(app.fpsMode, 0);
  EXPECT_FALSE(press({kF3, false, false, false}));
  EXPECT_FALSE(app.showFps);
  EXPECT_FALSE(press({kF5, false, false, false}));
  EXPECT_TRUE(app.debugWireframe);
  EXPECT_TRUE(press({kF10, false, true, true}));
  EXPECT_EQ(app.updateSpeed, 0.25);
  EXPECT_TRUE(press({kF10, false, true, true}));
  EXPECT_EQ(app.updateSpeed, 1.0);
  EXPECT_TRUE(press({kF10, false, false, true}));
  EXPECT_EQ(app.updateSubState, 1);
  EXPECT_TRUE(press({kF10, true, false, true}));
  EXPECT_EQ(app.updateSubState, 0);
  EXPECT_FALSE(press({'Q', false, false, false}));
}

TEST_F(DebugTest, OverlayTexts) {
  TestApp app(folder);
  app.Init();
  app.widgetManager->mKeyDown[0x10] = false;
  app.DebugKeyDown(kF3);
  app.DrawFPSOverlay();
  const std::vector<std::string> lines = app.FpsOverlayLines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "FPS: 0");
  EXPECT_EQ(lines[1], "n_triangles: 0");
  EXPECT_EQ(lines[2], "n_texles: 0");
  EXPECT_EQ(lines[3], "n_pixels: 0");
  EXPECT_EQ(lines[4], "n_dp: 0");
  EXPECT_EQ(lines[5].rfind("c(a, p, f): ", 0), 0u);
  EXPECT_EQ(lines[6], "snds: 0/ 256");
  // The first second shows 0; then the frames of that second.
  for (int i = 0; i < 30; ++i) app.DrawFPSOverlay();
  EXPECT_EQ(app.FpsOverlayLines()[0], "FPS: 0");
  platform::AdvanceManualClock(1000);
  app.DrawFPSOverlay();
  // One draw before the loop and 30 in it make 31; the draw that closes the second is not part of
  // its count.
  EXPECT_EQ(app.FpsOverlayLines()[0], "FPS: 31");
  ASSERT_TRUE(app.overlays && app.overlays->image);
  EXPECT_EQ(app.overlays->image->width, 150);

  // The mouse overlay has its small image, and the frame-rate lines after it
  // get theirs back, whole, showing 0 again for their first second.
  app.widgetManager->mKeyDown[0x10] = true;
  app.DebugKeyDown(kF3);
  ASSERT_EQ(app.fpsMode, 1);
  app.DrawMousePosOverlay(3, 4);
  EXPECT_EQ(app.overlays->image->width, 50);
  app.DebugKeyDown(kF3);
  ASSERT_EQ(app.fpsMode, 0);
  app.DrawFPSOverlay();
  EXPECT_EQ(app.overlays->image->width, 150);
  EXPECT_EQ(app.FpsOverlayLines()[0], "FPS: 0");
  app.widgetManager->mKeyDown[0x10] = false;

  // 100 updates make a second: 100000 - 10000 = 90000 left is 900 seconds, or 15 minutes. The
  // negative updateCount below leaves 366100, or 3661 seconds, so that hours, minutes and seconds
  // are each 1.
  app.demoEndCount = 100000;
  app.updateCount = 10000;
  EXPECT_EQ(app.DemoClockText(), "00:15:00");
  app.updateCount = 100000 - 366100;
  EXPECT_EQ(app.DemoClockText(), "01:01:01");
}

TEST_F(DebugTest, ScreenshotsAreNumbered) {
  TestApp app(folder);
  app.Init();
  EXPECT_EQ(app.SaveScreenshot(), data + "_screenshots/image1.png");
  EXPECT_EQ(app.SaveScreenshot(), data + "_screenshots/image2.png");
  // The name alone counts, as the content is no picture. The next number is one above the highest
  // found, 7 + 1 = 8; the gap from 3 to 6 is not filled, and other.png plays no part.
  std::ofstream(data + "_screenshots/image7.png") << "x";
  std::ofstream(data + "_screenshots/other.png") << "x";
  EXPECT_EQ(app.SaveScreenshot(), data + "_screenshots/image8.png");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadWholeFile(data + "_screenshots/image1.png", bytes));
  EXPECT_EQ(bytes[1], 'P');
}

// The screenshot is the picture on the screen, also what no widget drew.
TEST_F(DebugTest, ScreenshotHoldsThePresentedFrame) {
  TestApp app(folder);
  app.Init();
  Image* screen = app.display->GetScreenImage();
  ASSERT_NE(screen, nullptr);
  {
    Graphics g(screen);
    g.SetColor(Color(200, 10, 20));
    g.FillRect(0, 0, app.width, app.height);
  }
  const std::string path = app.SaveScreenshot();
  ASSERT_FALSE(path.empty());
  std::unique_ptr<ImageLib::Image> shot(ImageLib::ReadPNGImage(path));
  ASSERT_TRUE(shot && shot->GetBits());
  EXPECT_EQ(shot->GetWidth(), app.width);
  EXPECT_EQ(shot->GetHeight(), app.height);
  // Row 5, column 5. 200, 10 and 20 are C8, 0A and 14 in hex, under a full alpha of FF.
  EXPECT_EQ(shot->GetBits()[5 * shot->GetWidth() + 5], 0xFFC80A14u);
}

TEST_F(DebugTest, ImageDump) {
  TestApp app(folder);
  // Empties the list, so that the page and its totals hold only what the test adds.
  app.memoryImages.clear();
  app.DumpImages();
  const std::string empty = ReadText(data + "_dump/imagelist.html");
  EXPECT_EQ(empty.rfind("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>", 0), 0u);
  const std::string tail =
      "</B></FONT><BR>\nTotal Image Allocation: 0 bytes<BR><TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>"
      "<TD>Totals</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n"
      "<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n"
      "<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>&nbsp;</TD>\n</TABLE></CENTER></BODY></HTML>";
  ASSERT_GT(empty.size(), tail.size());
  EXPECT_EQ(empty.substr(empty.size() - tail.size()), tail);

  {
    // An image constructed with the app shows up in the dump without further steps. The dump runs
    // inside the block, while both images still exist.
    MemoryImage small(&app);
    small.Create(2, 2);
    small.GetBits();
    MemoryImage large(&app);
    large.Create(40, 30);
    large.GetBits();
    large.filePath = "images/large";
    app.DumpImages();
  }
  const std::string page = ReadText(data + "_dump/imagelist.html");
  // Four bytes a pixel: 40 x 30 x 4 = 4,800 and 2 x 2 x 4 = 16, together 4,816. The larger image
  // comes first, though it was created second.
  const size_t first = page.find("40 x 30<BR>4,800 bytes");
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(first, page.find("2 x 2<BR>16 bytes"));
  EXPECT_NE(page.find("<TD>mBits<BR>4,800</TD>\n"), std::string::npos);
  EXPECT_NE(page.find("<TD>images/large</TD>\n"), std::string::npos);
  EXPECT_NE(page.find("<TD>Totals</TD>\n<TD>4,816</TD>\n<TD>4,816</TD>\n"), std::string::npos);
  EXPECT_TRUE(platform::FileExists(data + "_dump/img0000.png"));
  EXPECT_TRUE(platform::FileExists(data + "_dump/thumb0001.jpg"));
}

// Images that hold texture pieces count in the statistics and the dump by
// their pieces' bytes and pixel format.
TEST_F(DebugTest, TexturesCountByFormat) {
  TestApp app(folder);
  app.memoryImages.clear();
  {
    MemoryImage wide(&app);
    wide.Create(8, 8);
    wide.GetBits();
    wide.textureData = new TextureData();
    wide.textureData->format = kTexFormatA8R8G8B8;
    // The sizes are set by hand: 6,144 bytes are 6 KB and the 1,024 below 1 KB, hence 7 KB of
    // texture memory in the statistics.
    wide.textureData->textureBytes = 2048 * 3;
    MemoryImage narrow(&app);
    narrow.Create(4, 4);
    narrow.GetBits();
    narrow.textureData = new TextureData();
    narrow.textureData->format = kTexFormatR5G6B5;
    narrow.textureData->textureBytes = 1024;
    MemoryImage plain(&app);
    plain.Create(2, 2);
    plain.GetBits();

    const std::string text = app.VideoStatsText();
    EXPECT_NE(text.find("Texture Memory: 7 KB\r\nA8R8G8B8: 1 - 6 KB\r\nA4R4G4B4: 0 - 0 KB\r\n"
                        "R5G6B5: 1 - 1 KB\r\nPalette8: 0 - 0 KB\r\n"),
              std::string::npos)
        << text;

    app.DumpImages();
  }
  // An image counts with its bits plus its texture bytes: 8 x 8 x 4 + 6,144 = 6,400 and 4 x 4 x 4
  // + 1,024 = 1,088. With the 16 of the plain image the total is 7,504, of which 256 + 64 + 16 =
  // 336 are bits.
  const std::string page = ReadText(data + "_dump/imagelist.html");
  EXPECT_NE(page.find("<TD>Texture<BR>A8R8G8B8<BR>6,144</TD>\n"), std::string::npos);
  EXPECT_NE(page.find("<TD>Texture<BR>R5G6B5<BR>1,024</TD>\n"), std::string::npos);
  // 8x8 with bits and 6,144 texture bytes is the largest and comes first.
  EXPECT_LT(page.find("8 x 8<BR>6,400 bytes"), page.find("4 x 4<BR>1,088 bytes"));
  // Totals: all, bits, palettised, surface, texture.
  EXPECT_NE(page.find("<TD>Totals</TD>\n<TD>7,504</TD>\n<TD>336</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>7,168</TD>\n"),
            std::string::npos)
      << page;
}

}  // namespace
}  // namespace Kivo::testing
