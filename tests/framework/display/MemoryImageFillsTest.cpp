/*
 * Checks the exact pixels that MemoryImage's rectangle fills, plain lines, anti-aliased lines and
 * coverage spans leave behind. A test builds an image of known colour with Make, draws on it, then
 * compares single pixels through At or the whole set of changed ones through Touched. The expected
 * values pin the integer rounding of the blends, so many sit one below the ideal colour.
 * ExpectGuard looks at the word after the last pixel to catch writes past the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/support/FakeApp.h"

namespace Kivo {
namespace {

using testing::ScopedFakeApp;

class FillsTest : public ::testing::Test {
 protected:
  // Declared before img so that it is constructed first and destroyed last; the image then lives
  // entirely within the fake's lifetime.
  ScopedFakeApp fake;
  MemoryImage img;

  void Make(int w, int h, uint32_t fill = 0) {
    // The vector dies when Make returns, yet tests read the pixels later, so they depend on
    // SetBits taking a copy.
    std::vector<uint32_t> px(static_cast<std::size_t>(w * h), fill);
    img.SetBits(px.data(), w, h, true);
  }
  uint32_t At(int x, int y) { return img.GetBits()[y * img.width + x]; }
  uint32_t AlphaAt(int x, int y) { return At(x, y) >> 24; }
  // The coordinates of every pixel that differs from `background`.
  std::vector<std::pair<int, int>> Touched(uint32_t background = 0) {
    // Scanning row by row fixes the order of the result, so expected lists must be sorted by y,
    // then x. A pixel drawn in exactly the background colour goes unnoticed.
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (At(x, y) != background) out.emplace_back(x, y);
    return out;
  }
  // Detects only a change to the word right after the last pixel. A write that strays into a
  // neighbouring row needs Touched to show up.
  void ExpectGuard() { EXPECT_EQ(img.GetBits()[img.PixelCount()], MemoryImage::GuardWord); }
};

TEST_F(FillsTest, FillRectOpaqueTranslucentAndInvisible) {
  Make(4, 2, 0xFF204060u);
  img.FillRect(Rect(0, 0, 2, 1), Color(255, 0, 0, 255), 1);  // mode ignored
  EXPECT_EQ(At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(At(2, 0), 0xFF204060u);
  // Translucent over opaque: n = 255, ws = 128, wd = 128.
  img.FillRect(Rect(2, 0, 1, 1), Color(200, 100, 0, 128), 0);
  // Red is (25600 + 4096) >> 8 = 116, green 82 and blue 48, so the pixel becomes 0xFF745230.
  EXPECT_EQ(At(2, 0), 0xFF000000u | ((200 * 128 + 0x20 * 128) >> 8) << 16 |
                          ((100 * 128 + 0x40 * 128) >> 8) << 8 | ((0 * 128 + 0x60 * 128) >> 8));
  // Translucent over transparent takes the colour with the source alpha.
  Make(2, 1, 0);
  img.FillRect(Rect(0, 0, 1, 1), Color(200, 100, 50, 128), 0);
  // The shift divides by 256 rather than 255, so each channel drops by one: 200, 100, 50 become
  // 199, 99, 49.
  EXPECT_EQ(At(0, 0), (128u << 24) | ((200 * 255) >> 8) << 16 | ((100 * 255) >> 8) << 8 | ((50 * 255) >> 8));
  // Alpha 0: transparent pixels become 0, others stay.
  std::vector<uint32_t> px = {0x00FFFFFFu, 0x80123456u};
  img.SetBits(px.data(), 2, 1, true);
  img.FillRect(Rect(0, 0, 2, 1), Color(9, 9, 9, 0), 0);
  EXPECT_EQ(At(0, 0), 0u);
  EXPECT_EQ(At(1, 0), 0x80123456u);
  ExpectGuard();
}

TEST_F(FillsTest, FillsStayInsideTheImage) {
  Make(3, 3);
  // The fill is clipped to x 0 to 2 of row 1. The clear then covers column 2 in every row, which
  // removes (2, 1) and leaves two white pixels.
  img.FillRect(Rect(-5, 1, 100, 1), Color::White, 0);
  img.ClearRect(Rect(2, -4, 9, 9));
  EXPECT_EQ(Touched(), (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
  ExpectGuard();
}

TEST_F(FillsTest, SlopedOpaqueLineWrites254AndHorizontalFills255) {
  Make(10, 10);
  img.DrawLine(1, 1, 4, 3, Color::White, 0);
  EXPECT_EQ(At(1, 1), 0xFFFEFEFEu);
  // Both end points are drawn: x runs from 0 to 5, and (6, 8) stays 0.
  img.DrawLine(0, 8, 5, 8, Color::White, 0);
  EXPECT_EQ(At(0, 8), 0xFFFFFFFFu);
  EXPECT_EQ(At(5, 8), 0xFFFFFFFFu);
  EXPECT_EQ(At(6, 8), 0u);
}

TEST_F(FillsTest, TranslucentSlopedLineOverTransparentIsOpaque) {
  Make(10, 10);
  img.DrawLine(1, 1, 4, 3, Color(255, 0, 0, 128), 0);
  // conv((255 * 128 + 128) >> 8) = conv(128) = 127; destination 0 adds nothing.
  EXPECT_EQ(At(1, 1), 0xFF7F0000u);
  // Over an opaque grey: L + (D * 128 + 127) >> 8 per channel.
  Make(10, 10, 0xFF646464u);
  img.DrawLine(1, 1, 4, 3, Color(255, 0, 0, 128), 0);
  // D is 0x64 = 100, so (12800 + 127) >> 8 = 50 is added to the line's 127 in red and to 0 in
  // green and blue.
  EXPECT_EQ(At(1, 1), 0xFF000000u | (127u + 50) << 16 | 50u << 8 | 50u);
}

TEST_F(FillsTest, BresenhamGoldens) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    std::vector<std::pair<int, int>> pixels;  // sorted by row, then column
  };
  // The slopes of one half produce ties, which stay on the row of the left end: in "x-major" x = 3
  // lies at y = 2.5 and takes row 2, in "rising" x = 1 lies at 3.5 and takes row 4. Swapping the
  // end points must not change the result.
  const Case cases[] = {
      {"x-major", 2, 2, 6, 4, {{2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}}},
      {"x-major swapped", 6, 4, 2, 2, {{2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}}},
      {"y-major", 1, 1, 3, 5, {{1, 1}, {1, 2}, {2, 3}, {2, 4}, {3, 5}}},
      {"rising", 0, 4, 4, 2, {{4, 2}, {2, 3}, {3, 3}, {0, 4}, {1, 4}}},
      {"diagonal", 1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
  };
  for (const auto& c : cases) {
    for (int mode : {0, 1}) {
      Make(8, 8);
      img.DrawLine(c.x1, c.y1, c.x2, c.y2, Color::White, mode);
      EXPECT_EQ(Touched(), c.pixels) << c.name << " mode " << mode;
    }
  }
}

TEST_F(FillsTest, DrawModesOfLines) {
  // Horizontal and vertical lines are fills in every mode.
  for (int mode : {1, 2}) {
    Make(6, 6);
    img.DrawLine(1, 2, 4, 2, Color(10, 20, 30, 255), mode);
    img.DrawLine(5, 0, 5, 3, Color(10, 20, 30, 255), mode);
    EXPECT_EQ(At(1, 2), 0xFF0A141Eu);
    EXPECT_EQ(At(5, 3), 0xFF0A141Eu);
    // Four pixels from each line, x 1 to 4 and y 0 to 3; they share none because the vertical one
    // is in column 5.
    EXPECT_EQ(Touched().size(), 8u);
  }
  // A sloped line in multiply mode draws nothing; the AA line only draws in mode 0.
  Make(6, 6);
  img.DrawLine(0, 0, 5, 3, Color::White, 2);
  // Read after the plain line, so the check below covers DrawLineAA alone: it counts one change
  // even though it draws nothing in this mode.
  const int before = img.bitsChangedCount;
  img.DrawLineAA(0, 0, 5, 3, Color::White, 1);
  EXPECT_TRUE(Touched().empty());
  EXPECT_EQ(img.bitsChangedCount, before + 1);
}

TEST_F(FillsTest, AdditiveLineSaturatesAndIsOpaque) {
  Make(6, 6, 0x40F01010u);
  // The destination channels are 240, 16, 16: red reaches 290 and is capped at 255, green becomes
  // 26 and blue 144. The old alpha 0x40 is replaced by 0xFF.
  img.DrawLine(0, 0, 5, 2, Color(100, 20, 255, 128), 1);
  // r' = 100 * 128 / 255 = 50, g' = 10, b' = 128.
  EXPECT_EQ(At(0, 0), 0xFF000000u | 255u << 16 | 0x1Au << 8 | 0x90u);
}

TEST_F(FillsTest, InvisibleSlopedLinesOnlySetAlpha) {
  for (int mode : {0, 1}) {
    Make(6, 6, 0x10203040u);
    // With alpha 0 the colour adds nothing, so 0x203040 survives while the pixel's alpha goes from
    // 0x10 to 0xFF.
    img.DrawLine(0, 0, 5, 2, Color(255, 255, 255, 0), mode);
    EXPECT_EQ(At(0, 0), 0xFF203040u) << mode;
  }
}

TEST_F(FillsTest, AntiAliasedLineGolden) {
  Make(10, 4);
  // The slope is a quarter row per column, so the weight moves down by about 64 each step. In
  // columns 0 to 7 the weights of the two rows add up to 255, for example 191 + 64 at x = 1.
  img.DrawLineAA(0, 0, 8, 2, Color::White, 0);
  // Over transparent pixels, an opaque colour leaves the weight as alpha.
  const int expected[4][10] = {
      {255, 191, 127, 63, 0, 0, 0, 0, 0, 0},
      {0, 64, 128, 192, 255, 191, 127, 63, 0, 0},
      {0, 0, 0, 0, 0, 64, 128, 192, 63, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(AlphaAt(x, y), static_cast<uint32_t>(expected[y][x])) << x << "," << y;
  // The colour channels are 254 even where the weight is a full 255, as with plain sloped lines.
  EXPECT_EQ(At(0, 0), 0xFFFEFEFEu);
}

TEST_F(FillsTest, AntiAliasedLineInsideOnePixelEndsAndBlendsOnce) {
  Make(6, 6);
  // Both ends truncate to pixel (3, 3). Blending it once per end would push its alpha above the
  // expected 245.
  img.DrawLineAA(3.2, 3.2, 3.7, 3.9, Color::White, 0);
  // f = trunc(0.2 * 0.2 * 65536) = 2621: weight 255 - 10.
  EXPECT_EQ(Touched(), (std::vector<std::pair<int, int>>{{3, 3}}));
  EXPECT_EQ(AlphaAt(3, 3), 245u);
}

TEST_F(FillsTest, AntiAliasedLinesNeverLeaveTheImage) {
  struct Case {
    const char* name;
    int w, h;
    double x1, y1, x2, y2;
  };
  const Case cases[] = {
      {"along the last row, falling", 8, 3, 1.0, 2.9, 6.0, 2.1},
      {"along the last column, x falling", 3, 8, 2.9, 1.0, 2.1, 6.0},
      {"left along column 0", 3, 10, 2.0, 0.0, 0.0, 9.0},
      {"right along the last column", 3, 10, 0.0, 0.0, 2.0, 9.0},
      {"steep into the corner", 4, 4, 0.5, 0.5, 3.9, 3.9},
  };
  for (const auto& c : cases) {
    Make(c.w, c.h);
    img.DrawLineAA(c.x1, c.y1, c.x2, c.y2, Color::White, 0);
    ExpectGuard();
    EXPECT_FALSE(Touched().empty()) << c.name;
  }
  // A line in one row while y falls stays in its row.
  Make(8, 4);
  img.DrawLineAA(1.0, 1.9, 6.0, 1.1, Color::White, 0);
  // Row 2 is allowed because anti-aliasing shares the weight with the row below; y itself stays
  // between 1.1 and 1.9.
  for (auto [x, y] : Touched()) EXPECT_TRUE(y == 1 || y == 2) << x << "," << y;
}

TEST_F(FillsTest, CoverageSpans) {
  Make(4, 2);
  const uint8_t coverage[] = {0, 255, 127, 255, 9, 9, 9, 9};  // 4 x 2 map at (0, 0), stride 4
  const ScanSpan spans[] = {{0, 0, 4}};
  // The span reads as row, first x, width, and covers only row 0, so the nines in the map's second
  // row play no part.
  img.FillScanLinesWithCoverage(spans, 1, Color(255, 255, 255, 255), 0, coverage, 0, 0, 4, 2);
  EXPECT_EQ(At(0, 0), 0u);  // coverage 0: untouched
  EXPECT_EQ(AlphaAt(1, 0), 255u);
  EXPECT_EQ(AlphaAt(2, 0), 127u);  // ((127 + 1) * 255) >> 8
  EXPECT_EQ(AlphaAt(3, 0), 255u);
  // A map whose origin is offset; overlapping spans blend twice.
  Make(4, 2);
  const uint8_t one[] = {255, 255};
  const ScanSpan twice[] = {{1, 2, 2}, {1, 2, 1}};
  // The map starts at (2, 1), so its first byte belongs to that pixel. Both spans cover x = 2 but
  // only the first reaches x = 3: the alphas are 128 + 63 = 191 and 128.
  img.FillScanLinesWithCoverage(twice, 2, Color(0, 0, 0, 128), 0, one, 2, 1, 2, 1);
  EXPECT_EQ(AlphaAt(2, 1), 128u + (127u * 128u) / 255u);
  EXPECT_EQ(AlphaAt(3, 1), 128u);
}

}  // namespace
}  // namespace Kivo
