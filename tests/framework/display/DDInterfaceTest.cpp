/*
 * Checks how DDInterface sets itself up: the codes and texts of failed set-ups, the pixel-format
 * fields it derives, refresh-rate limits, the aspect hack, the video-memory surface and the set of
 * live images. The usual path is to build a TestDisplay, change its state, config or faults, and
 * then call Init, which has to find those settings in place. Table rows that run Init get a fresh
 * TestDisplay, so no row inherits another's surfaces.
 */
#include "framework/display/DDInterface.h"

#include <gtest/gtest.h>

#include "framework/support/DisplayFixture.h"

namespace Kivo::testing {
namespace {

using platform::DisplayOp;
using platform::DisplayResult;
using platform::PixelFormat;

// One injected fault and the outcome Init must report. skip is the number of calls of op let
// through before the fault strikes. Windowed set-up calls CreateSurface for the draw surface, the
// old cursor area and the new cursor area in that order, so skip 0, 1 and 2 hit them in turn.
struct InitFailureCase {
  const char* name;
  bool windowed;
  DisplayOp op;
  int skip;
  int expectedCode;
  const char* expectedText;
};

TEST(DDInterfaceInit, EveryInjectedFailureGivesItsCodeAndText) {
  const InitFailureCase cases[] = {
      {"device", true, DisplayOp::CreateDevice, 0, 2, "DirectDrawCreate: ERR_GENERIC"},
      {"windowed primary", true, DisplayOp::CreatePrimary, 0, 3, "CreateSurface Windowed Primary: ERR_GENERIC"},
      {"windowed draw", true, DisplayOp::CreateSurface, 0, 3, "CreateSurface Windowed DrawSurface: ERR_GENERIC"},
      {"windowed clipper", true, DisplayOp::CreateClipper, 0, 1, "CreateClipper Windowed: ERR_GENERIC"},
      {"old cursor area", true, DisplayOp::CreateSurface, 1, 3, "CreateSurface OldCursorArea: ERR_GENERIC"},
      {"new cursor area", true, DisplayOp::CreateSurface, 2, 3, "CreateSurface NewCursorArea: ERR_GENERIC"},
      {"exclusive", false, DisplayOp::SetCooperativeLevel, 0, 4, "SetCooperativeLevel FullScreen: ERR_GENERIC"},
      {"mode", false, DisplayOp::SetDisplayMode, 0, 5, "SetDisplayMode FullScreen: ERR_GENERIC"},
      {"full primary", false, DisplayOp::CreatePrimary, 0, 3, "CreateSurface FullScreen Primary: ERR_GENERIC"},
      {"back buffer", false, DisplayOp::GetBackBuffer, 0, 3, "GetAttachedSurface: ERR_GENERIC"},
      {"full draw", false, DisplayOp::CreateSurface, 0, 3, "CreateSurface FullScreen DrawSurface: ERR_GENERIC"},
      {"full clipper", false, DisplayOp::CreateClipper, 0, 1, "CreateClipper FullScreen: ERR_GENERIC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDisplay t;
    // The fault count of 1 is used up by the first Init, which is why the second Init on the same
    // display can succeed.
    t.faults->Inject(c.op, DisplayResult::Generic, 1, c.skip);
    EXPECT_EQ(t.Init(c.windowed), c.expectedCode);
    EXPECT_EQ(t.display.errorText, c.expectedText);
    EXPECT_FALSE(t.display.initialized);
    EXPECT_FALSE(t.display.Redraw(nullptr));
    // The next Init starts afresh and succeeds.
    EXPECT_EQ(t.Init(c.windowed), 0);
    EXPECT_TRUE(t.display.initialized);
    EXPECT_EQ(t.display.errorText, c.expectedText);  // kept until the next failure
  }
}

// Code 6 comes back with errorText still empty, so a caller has to test the code and not the text
// to notice this failure.
TEST(DDInterfaceInit, UnsupportedDesktopDepthGivesSixWithoutText) {
  for (const PixelFormat f : {PixelFormat::R8G8B8(), PixelFormat::Palette8()}) {
    TestDisplay t(f);
    EXPECT_EQ(t.Init(true), 6);
    EXPECT_EQ(t.display.errorText, "");
  }
}

TEST(DDInterfaceInit, ThreeDimensionalSetUpFailsWithSevenAndMakesNoCursorAreas) {
  TestDisplay t;
  t.state.is3D = true;
  t.display.d3d->SetDriverFactory([](D3DInterface&) { return nullptr; });
  EXPECT_EQ(t.Init(true), 7);
  EXPECT_EQ(t.display.errorText.rfind("3D init error: ", 0), 0u);
  EXPECT_EQ(t.display.oldCursorAreaSurface, nullptr);
  // The channel layout is filled in even though Init failed. On this 3D path rgbBits holds
  // 0xFFFFFF, while the pixel-format test below expects the bit count in it.
  EXPECT_EQ(t.display.redShift, 16u);
  EXPECT_EQ(t.display.greenBits, 8u);
  EXPECT_EQ(t.display.rgbBits, 0xFFFFFFu);
}

TEST(DDInterfaceInit, ResultNames) {
  const char* names[] = {"RESULT_OK", "RESULT_FAIL", "RESULT_DD_CREATE_FAIL", "RESULT_SURFACE_FAIL",
                         "RESULT_EXCLUSIVE_FAIL", "RESULT_DISPCHANGE_FAIL", "RESULT_INVALID_COLORDEPTH",
                         "RESULT_UNKNOWN"};
  // Index 7, the code of a failed 3D set-up, shares RESULT_UNKNOWN with numbers outside the table
  // on both sides.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(DDInterface::ResultToString(i), names[i]);
  EXPECT_EQ(DDInterface::ResultToString(42), "RESULT_UNKNOWN");
  EXPECT_EQ(DDInterface::ResultToString(-1), "RESULT_UNKNOWN");
}

// Arrays run red, green, blue. An add table has one entry per possible sum of two channel values:
// six bits reach 63, so sums run from 0 to 126 and need 127 entries.
struct FormatCase {
  PixelFormat format;
  uint32_t shifts[3];
  uint32_t widths[3];
  int tableSizes[3];
  bool rgbOrder;
};

TEST(DDInterfaceInit, PixelFormatAddTablesAndRgbOrder) {
  const FormatCase cases[] = {
      {PixelFormat::R5G6B5(), {11, 5, 0}, {5, 6, 5}, {63, 127, 63}, true},
      {PixelFormat::X1R5G5B5(), {10, 5, 0}, {5, 5, 5}, {63, 63, 63}, true},
      {PixelFormat::X8R8G8B8(), {16, 8, 0}, {8, 8, 8}, {511, 511, 511}, true},
      {PixelFormat::X8B8G8R8(), {0, 8, 16}, {8, 8, 8}, {511, 511, 511}, false},
  };
  for (const auto& c : cases) {
    TestDisplay t(c.format);
    ASSERT_EQ(t.Init(true), 0);
    DDInterface& d = t.display;
    EXPECT_EQ(d.rgbBits, static_cast<uint32_t>(c.format.bitCount));
    EXPECT_EQ(d.redShift, c.shifts[0]);
    EXPECT_EQ(d.greenShift, c.shifts[1]);
    EXPECT_EQ(d.blueShift, c.shifts[2]);
    EXPECT_EQ(d.redBits, c.widths[0]);
    EXPECT_EQ(d.greenBits, c.widths[1]);
    EXPECT_EQ(d.blueBits, c.widths[2]);
    // m is green's largest value. The table clamps sums to it: for six bits, entry 62 holds 62,
    // while entries 64 and 126 both hold 63.
    const int m = (1 << c.widths[1]) - 1;
    EXPECT_EQ(d.greenAddTable[c.tableSizes[1] - 1], m);
    EXPECT_EQ(d.greenAddTable[m - 1], m - 1);
    EXPECT_EQ(d.greenAddTable[m + 1], m);
    EXPECT_EQ(gRGBOrder.load(), c.rgbOrder);
    EXPECT_EQ(d.drawSurface->Width(), 640);
    EXPECT_EQ(d.oldCursorAreaSurface->Width(), 64);
    ASSERT_NE(d.GetScreenImage(), nullptr);
    EXPECT_EQ(d.GetScreenImage()->width, 640);
    EXPECT_FALSE(d.GetScreenImage()->hasTrans);
  }
}

// Rates below 60 are raised to it and rates above 100 lowered to it, and a rate that had to be
// changed is marked unreliable. The period is 1000 / rate cut to whole milliseconds: 1000 / 60
// gives 16 and 1000 / 75 gives 13.
TEST(DDInterfaceInit, RefreshRateIsClampedAndReported) {
  const struct {
    unsigned hz;
    unsigned rate;
    unsigned millis;
    bool unreliable;
  } cases[] = {{0, 60, 16, true}, {50, 60, 16, true}, {120, 100, 10, true}, {75, 75, 13, false}};
  for (const auto& c : cases) {
    TestDisplay t;
    t.config.refreshRate = c.hz;
    ASSERT_EQ(t.Init(true), 0);
    EXPECT_EQ(t.display.refreshRate, c.rate);
    EXPECT_EQ(t.display.millisPerRefresh.load(), c.millis);
    EXPECT_EQ(t.state.unreliableRefresh, c.unreliable);
  }
}

TEST(DDInterfaceInit, AspectHackWidensTheDisplayAndCentresTheDrawBuffer) {
  for (bool wide : {false, true}) {
    TestDisplay t;
    t.state.width = 800;
    t.state.height = 600;
    t.state.aspectHackEnabled = true;
    t.state.hackRatio = AspectRatio{16, 10};
    t.state.wideDraw = wide;
    ASSERT_EQ(t.Init(true), 0);
    EXPECT_TRUE(t.display.aspectHackActive);
    // 600 rows at 16:10 need 600 * 16 / 10 = 960 columns. Without wideDraw the 800-wide picture is
    // centred in them, with (960 - 800) / 2 = 80 columns on each side.
    EXPECT_EQ(t.display.displayWidth, 960);
    if (wide) {
      EXPECT_EQ(t.display.presentationRect, Rect(0, 0, 960, 600));
      EXPECT_EQ(t.display.drawSurface->Width(), 960);
    } else {
      EXPECT_EQ(t.display.presentationRect, Rect(80, 0, 800, 600));
      EXPECT_EQ(t.display.drawSurface->Width(), 800);
    }
  }
  TestDisplay plain;  // 4:3 against 4:3: no hack
  plain.state.aspectHackEnabled = true;
  ASSERT_EQ(plain.Init(true), 0);
  EXPECT_FALSE(plain.display.aspectHackActive);
}

TEST(DDInterfaceInit, AspectRatioReduces) {
  // Both terms are divided by their greatest common divisor, 160 for 640 x 480. A zero numerator
  // reduces to 0 / 1.
  const int cases[][4] = {{640, 480, 4, 3}, {1280, 1024, 5, 4}, {1920, 1080, 16, 9}, {0, 5, 0, 1}};
  for (const auto& c : cases) {
    AspectRatio r;
    r.Set(c[0], c[1]);
    EXPECT_EQ(r.numerator, c[2]);
    EXPECT_EQ(r.denominator, c[3]);
  }
}

TEST(DDInterfaceInit, VideoOnlyDrawFallsBackWithoutVideoMemory) {
  TestDisplay t;
  t.config.videoMemory = false;
  ASSERT_EQ(t.Init(true), 0);  // the video-memory back surface is optional
  EXPECT_EQ(t.display.backSurface, nullptr);
  t.display.SetVideoOnlyDraw(true);
  EXPECT_FALSE(t.display.videoOnlyDraw);
  EXPECT_EQ(t.display.GetScreenImage()->surface, t.display.drawSurface);

  TestDisplay v;
  ASSERT_EQ(v.Init(true), 0);
  ASSERT_NE(v.display.backSurface, nullptr);
  v.display.SetVideoOnlyDraw(true);
  EXPECT_TRUE(v.display.videoOnlyDraw);
  EXPECT_TRUE(v.display.GetScreenImage()->hardwareOnly);
  // A hardware-only image gives no access to its pixels, so code that asks for the bits must cope
  // with null.
  EXPECT_EQ(v.display.GetScreenImage()->GetBits(), nullptr);
}

// The constructor enters the image in the display's set and the destructor takes it out, so
// membership follows the object's lifetime.
TEST(DDInterfaceInit, ImageSetTracksLiveImages) {
  TestDisplay t;
  ASSERT_EQ(t.Init(true), 0);
  auto* img = new DDImage(&t.display);
  EXPECT_TRUE(t.display.ContainsImage(img));
  t.display.RemoveDDImage(nullptr);  // not in the set: nothing changes
  EXPECT_TRUE(t.display.ContainsImage(img));
  delete img;
  EXPECT_FALSE(t.display.ContainsImage(img));
}

}  // namespace
}  // namespace Kivo::testing
