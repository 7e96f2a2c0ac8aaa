/*
 * Checks the value types that drawing rests on: colours packed into 32-bit integers, intersections
 * of integer and double rectangles, and conversions from double to int. The tests share no state,
 * and the ones with tables take a new case as a new row. Many inputs sit at the limits: touching
 * edges, sums beyond int, NaN and infinities.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "framework/graphics/Color.h"
#include "framework/graphics/IntConvert.h"
#include "framework/graphics/Rect.h"

namespace Kivo {
namespace {

TEST(ColorTest, UnpacksAndPacks) {
  // The top byte is alpha, then red, green and blue, so 0x80FF0000 unpacks to red 255 with alpha
  // 128.
  EXPECT_EQ(Color(static_cast<int>(0x80FF0000u)), Color(255, 0, 0, 128));
  EXPECT_EQ(Color(static_cast<int>(0xFF000000u)).alpha, 255);  // sign bits masked away
  EXPECT_EQ(Color(10, 20, 30).ToInt(), 0xFF0A141Eu);
  EXPECT_EQ(Color().ToInt(), 0xFF000000u);
  EXPECT_EQ(Color(1, 2, 3, 4).ToInt(), 0x04010203u);
  const Color c(static_cast<int>(0x12345678u));
  EXPECT_EQ(Color(static_cast<int>(c.ToInt())), c);
}

TEST(ColorTest, EqualityIncludesAlphaAndOpaqueCopy) {
  EXPECT_NE(Color(1, 2, 3, 4), Color(1, 2, 3, 5));
  EXPECT_EQ(Color(1, 2, 3), Color(1, 2, 3, 255));
  EXPECT_EQ(Color::OpaqueCopy(Color(9, 8, 7, 6)), Color(9, 8, 7, 255));
  EXPECT_EQ(Color::White, Color(255, 255, 255, 255));
  EXPECT_EQ(Color::Black, Color(0, 0, 0, 255));
}

struct IntersectCase {
  const char* name;
  Rect a, b, expected;
};

TEST(RectTest, IntersectionTable) {
  // Only a negative extent zeroes the whole result. Touching rectangles give width min(10, 15) -
  // 10 = 0 and keep position and height; one column further gives 10 - 11 = -1, hence all zeros.
  // In the huge row the right edge is 4000000000, beyond int, so the sum needs a wider type.
  const IntersectCase cases[] = {
      {"touching edge gives zero width", {0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
      {"apart gives all zero", {0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},
      {"overlap", {0, 0, 10, 10}, {2, 3, 100, 100}, {2, 3, 8, 7}},
      {"negative width", {0, 0, -1, 10}, {0, 0, 10, 10}, {0, 0, 0, 0}},
      {"negative height", {0, 0, 10, 10}, {0, 0, 10, -3}, {0, 0, 0, 0}},
      {"contained", {0, 0, 100, 100}, {5, 6, 7, 8}, {5, 6, 7, 8}},
      {"huge extents do not wrap", {2000000000, 0, 2000000000, 1}, {0, 0, 2147483647, 1},
       {2000000000, 0, 147483647, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.Intersection(c.b), c.expected) << c.name;
    EXPECT_EQ(c.b.Intersection(c.a), c.expected) << c.name << " (swapped)";
  }
}

TEST(RectTest, DoubleIntersection) {
  EXPECT_EQ(RectD(0.5, 0, 10, 10).Intersection(RectD(2, 3.25, 100, 100)), RectD(2, 3.25, 8.5, 6.75));
  EXPECT_EQ(RectD(0, 0, 1, 1).Intersection(RectD(2, 0, 1, 1)), RectD());
  // With a NaN width on the left, the result takes the other rectangle's width of 5.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const RectD r = RectD(0, 0, nan, 5).Intersection(RectD(0, 0, 5, 5));
  EXPECT_EQ(r, RectD(0, 0, 5, 5));  // not a number is not negative: no empty result
}

// A plain cast of NaN or an out-of-range double to int is undefined in C++, so these results must
// come from explicit checks.
TEST(IntConvertTest, TruncatesAndSaturates) {
  EXPECT_EQ(TruncToInt(2.9), 2);
  EXPECT_EQ(TruncToInt(-2.9), -2);
  EXPECT_EQ(TruncToInt(1e300), INT_MAX);
  EXPECT_EQ(TruncToInt(-1e300), INT_MIN);
  EXPECT_EQ(TruncToInt(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(TruncToInt(std::numeric_limits<double>::infinity()), INT_MAX);
  EXPECT_EQ(TruncToInt(2147483647.5), INT_MAX);
  EXPECT_EQ(FloorToInt(-0.5), -1);
  EXPECT_EQ(CeilToInt(0.25), 1);
}

TEST(IntConvertTest, RoundsHalvesAwayFromZeroAndSaturates) {
  // The halves tell this rule from rounding to even, which would turn 2.5 into 2.
  const std::pair<double, int> rows[] = {{2.5, 3},
                                         {-2.5, -3},
                                         {2.4, 2},
                                         {-0.4, 0},
                                         {std::numeric_limits<double>::quiet_NaN(), 0},
                                         {1e30, INT_MAX},
                                         {-1e30, INT_MIN},
                                         {2147483647.4, INT_MAX},
                                         {-std::numeric_limits<double>::infinity(), INT_MIN}};
  for (const auto& [value, rounded] : rows) EXPECT_EQ(RoundToInt(value), rounded) << value;
}

}  // namespace
}  // namespace Kivo
