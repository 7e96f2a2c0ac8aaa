/*
 * Drives a Slider with fake images and checks how presses, drags and releases become a value from
 * 0 to 1. Mouse input normally goes in through the WidgetManager, which passes it to the slider.
 * The results are read back from the slider itself, from the cursor kept by the fake app and from
 * the values the listener collected. The drawing test stands apart from the fixture and compares a
 * log of blits instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetTestSupport.h"

namespace Kivo::test {
namespace {

using Log = std::vector<std::string>;

class RecordingSliderListener : public SliderListener {
 public:
  void OnSliderValue(int id, double value) override {
    // The fixture builds its slider with id 4, so a report under another id fails the test.
    EXPECT_EQ(id, 4);
    values.push_back(value);
  }
  std::vector<double> values;
};

// A horizontal slider 100 x 20 at (0, 0) with a thumb 20 wide: the thumb
// travels 80 pixels.
class SliderTest : public ::testing::Test {
 protected:
  SliderTest() {
    slider.Resize(0, 0, 100, 20);
    manager.AddWidget(&slider);
  }
  // The slider is the last member and so is destroyed before the manager; it has to leave the
  // manager's list first.
  void TearDown() override { manager.RemoveAllWidgets(); }

  FakeWidgetApp app;
  WidgetManager manager{&app};
  RecordingImage track{30, 10, nullptr, "track"};
  RecordingImage thumb{20, 16, nullptr, "thumb"};
  RecordingSliderListener listener;
  Slider slider{&track, &thumb, 4, &listener};
};

TEST_F(SliderTest, ClickOnTheTrackJumpsAndReportsAtRelease) {
  manager.MouseDown(25, 10, 1);
  // The click counts against the whole width, 25 / 100, not against the travel. The thumb then
  // stands at 0.25 * 80 = 20.
  EXPECT_DOUBLE_EQ(slider.mVal, 0.25);
  EXPECT_TRUE(listener.values.empty());
  EXPECT_FALSE(slider.mDragging);
  manager.MouseUp(25, 10, 1);
  EXPECT_EQ(listener.values, std::vector<double>{0.25});
  EXPECT_EQ(slider.ThumbPosition(), 20);
}

TEST_F(SliderTest, DraggingTheThumbReportsChangesThenTheRelease) {
  // The thumb stands at 0..19; grip it at 5.
  manager.MouseDown(5, 10, 1);
  EXPECT_TRUE(slider.mDragging);
  EXPECT_EQ(app.LastCursor(), CURSOR_DRAGGING);
  // The grip offset of 5 is kept during the drag: (45 - 5) / 80 = 0.5.
  manager.MouseMove(45, 10);
  EXPECT_DOUBLE_EQ(slider.mVal, 0.5);
  manager.MouseMove(500, 10);
  EXPECT_DOUBLE_EQ(slider.mVal, 1.0);
  manager.MouseMove(600, 10);  // still past the end: no change, no report
  manager.MouseMove(-300, 10);
  EXPECT_DOUBLE_EQ(slider.mVal, 0.0);
  manager.MouseUp(-300, 10, 1);
  // Three changes, then the release, which reports the value again although it did not change.
  EXPECT_EQ(listener.values, (std::vector<double>{0.5, 1.0, 0.0, 0.0}));
  EXPECT_FALSE(slider.mDragging);
  EXPECT_EQ(app.LastCursor(), CURSOR_POINTER);
}

TEST_F(SliderTest, VerticalSliderUsesHeights) {
  slider.mHorizontal = false;
  slider.Resize(0, 0, 20, 116);  // thumb 16 high: 100 pixels of travel
  manager.MouseDown(10, 58, 1);
  EXPECT_DOUBLE_EQ(slider.mVal, 0.5);
  manager.MouseUp(10, 58, 1);
  manager.MouseDown(10, 52, 1);  // on the thumb (50..65), gripped at 2
  // The grip offset comes off first: (77 - 2) / 100 = 0.75.
  manager.MouseMove(10, 77);
  EXPECT_DOUBLE_EQ(slider.mVal, 0.75);
  manager.MouseUp(10, 77, 1);
}

TEST_F(SliderTest, SetValueClamps) {
  struct Case {
    double in, stored;
  };
  // NaN compares false with both bounds, so it needs a defined result: it must end up as 0.
  const Case cases[] = {{1.5, 1.0}, {-2, 0.0}, {0.3, 0.3}, {std::nan(""), 0.0}};
  for (const Case& c : cases) {
    slider.SetValue(c.in);
    EXPECT_DOUBLE_EQ(slider.mVal, c.stored);
  }
  EXPECT_TRUE(listener.values.empty()) << "SetValue does not tell the listener";
}

TEST_F(SliderTest, TrackWithoutRoomIgnoresClicksAndDrags) {
  struct Case {
    const char* name;
    int width;
    int thumbWidth;
  };
  // Travel is the width less the thumb: -20, 0 and -10 here, so there is no positive length to
  // divide by.
  const Case cases[] = {
      {"no length", 0, 20},
      {"thumb fills the track", 20, 20},
      {"thumb longer than the track", 10, 20},
  };
  for (const Case& c : cases) {
    RecordingImage wide(c.thumbWidth, 16, nullptr);
    slider.mThumbImage = &wide;
    slider.Resize(0, 0, c.width, 20);
    slider.SetValue(0.5);
    // Straight to the widget: the manager would not hit a widget of no width.
    slider.OnMouseDownCode(0, 10, 1);
    slider.OnMouseDrag(5, 10);
    EXPECT_FALSE(slider.mDragging) << c.name;
    EXPECT_DOUBLE_EQ(slider.mVal, 0.5) << c.name;
    // The image made for this pass dies at the end of the loop body, so the slider must not keep
    // its address.
    slider.mThumbImage = &thumb;
  }
  EXPECT_TRUE(listener.values.empty());
}

TEST_F(SliderTest, HoverCursorOnTheThumb) {
  manager.MouseMove(10, 10);
  EXPECT_EQ(app.LastCursor(), CURSOR_DRAGGING);
  manager.MouseMove(50, 10);
  EXPECT_EQ(app.LastCursor(), CURSOR_POINTER);
}

TEST(SliderDraw, TrackInThreePartsAndThumb) {
  FakeWidgetApp app;
  Log log;
  RecordingImage screen(400, 300, &log, "screen");
  RecordingImage track(30, 10, nullptr, "track");
  RecordingImage thumb(20, 16, nullptr, "thumb");
  Slider slider(&track, &thumb, 4, nullptr);
  slider.mWidth = 100;
  slider.mHeight = 20;
  slider.SetValue(0.5);
  Graphics g(&screen);
  slider.Draw(&g);
  // The 30 wide track is cut into thirds of 10, centred at y = (20 - 10) / 2 = 5. The middle third
  // repeats from 10 to 80 and the last one ends flush at 100. The thumb lies at 0.5 * 80 = 40.
  Log want = {"blt track at 0,5 from 0,0,10,10"};
  for (int i = 0; i < 8; ++i)  // i < 89 / 10
    want.push_back("blt track at " + std::to_string(10 + 10 * i) + ",5 from 10,0,10,10");
  want.push_back("blt track at 90,5 from 20,0,10,10");
  want.push_back("blt thumb at 40,2 from 0,0,20,16");
  EXPECT_EQ(log, want);

  // A track narrower than three pixels has parts of no size: nothing to
  // draw and no middle part to count.
  RecordingImage thin(2, 10, nullptr, "thin");
  slider.mTrackImage = &thin;
  slider.mThumbImage = nullptr;
  log.clear();
  slider.Draw(&g);
  EXPECT_TRUE(log.empty());
  RecordingImage flat(10, 2, nullptr, "flat");
  slider.mTrackImage = &flat;
  // Upright, the thirds are taken from the height, and 2 / 3 is 0 in whole numbers.
  slider.mHorizontal = false;
  slider.Draw(&g);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace Kivo::test
