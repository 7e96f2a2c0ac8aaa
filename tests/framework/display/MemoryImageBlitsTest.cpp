/*
 * Checks MemoryImage blits and the span blends of PixelBlend against slower code that spells out
 * the arithmetic. RefBlit walks a source rectangle pixel by pixel, clips it on both sides, mirrors
 * if asked and uses RefNormal or RefAdditive for the colour; expected and actual pixels must match
 * exactly, rounding included. The span tests compare each fast function with its scalar twin, and
 * the remaining tests pin down single rules with small images. Modes are 0 for normal, 1 for
 * additive and 2 for multiply.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/display/PixelBlend.h"
#include "framework/support/FakeApp.h"

namespace Kivo {
namespace {

using testing::ScopedFakeApp;

void SetPixels(MemoryImage& img, int w, int h, const std::vector<uint32_t>& px, bool commit = true) {
  img.SetBits(px.data(), w, h, commit);
}

std::vector<uint32_t> Pixels(MemoryImage& img) {
  const uint32_t* b = img.GetBits();
  return std::vector<uint32_t>(b, b + img.PixelCount());
}

// --- A plain per-channel reference of the blit rules -----------------------

struct Ch {
  uint32_t a, r, g, b;
};
Ch Split(uint32_t p) { return {p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}; }
// Parts are not masked: each must fit in eight bits or it spills into its neighbour.
uint32_t Join(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

uint32_t RefNormal(uint32_t sp, uint32_t dp, const Color& c, bool runLength) {
  const Ch S = Split(sp), D = Split(dp);
  // Over an opaque destination clear pixels are skipped and opaque ones copied exactly; in between
  // the weights add up to 256 and the result stays opaque.
  if (runLength) {
    if (S.a == 0) return dp;
    if (S.a == 255) return sp;
    const uint32_t k = 256 - S.a;
    // Blue is shifted once per product, red and green once for the sum, so blue can come out one
    // lower: with source and destination both 1 at alpha 128, red gives (128 + 128) >> 8 = 1 and
    // blue 0 + 0 = 0. The reference must repeat this to match exactly.
    return Join(255, (D.r * k + S.r * S.a) >> 8, (D.g * k + S.g * S.a) >> 8, ((D.b * k) >> 8) + ((S.b * S.a) >> 8));
  }
  const bool white = c == Color::White;
  const uint32_t ca = static_cast<uint32_t>(c.alpha);
  const uint32_t s = white ? S.a : S.a * ca / 255;
  // The early return also guards the division below: with s above 0, n is at least 1 even over a
  // clear destination, where n equals s.
  if (s == 0) return dp;
  const uint32_t n = D.a + (255 - D.a) * s / 255;
  // n is never less than s, so ws stays within 255 and wd is at least 1. Opaque over clear gives n
  // = 255, ws = 255 and wd = 1, and a channel of 255 ends as (255 * 255) >> 8 = 254.
  const uint32_t ws = s * 255 / n, wd = 256 - ws;
  if (white)
    return Join(n, (D.r * wd + S.r * ws) >> 8, (D.g * wd + S.g * ws) >> 8, ((D.b * wd) >> 8) + ((S.b * ws) >> 8));
  const uint32_t cr = static_cast<uint32_t>(c.red), cg = static_cast<uint32_t>(c.green),
                 cb = static_cast<uint32_t>(c.blue);
  // Grey and coloured tints round at different points. Grey cuts the tinted red to eight bits
  // before weighting it, while a colour keeps the full product until the final shift. Source red 3
  // with tint 128 and ws 255 over black gives 0 on the grey formula and 1 on the coloured one, so
  // the two can't be merged.
  if (cr == cg && cg == cb)
    return Join(n, (D.r * wd + ((S.r * cr) >> 8) * ws) >> 8, (D.g * wd + ((S.g * cr * ws) >> 8)) >> 8,
                ((D.b * wd) >> 8) + ((((S.b * cr) >> 8) * ws) >> 8));
  return Join(n, ((D.r * wd << 8) + S.r * ws * cr) >> 16, (D.g * wd + ((S.g * ws * cg) >> 8)) >> 8,
              ((D.b * wd) >> 8) + ((S.b * ws * cb) >> 16));
}

uint32_t RefAdditive(uint32_t sp, uint32_t dp, const Color& c, bool srcHasAlpha) {
  const Ch S = Split(sp), D = Split(dp);
  uint32_t ar, ag, ab;
  // White is a separate case because multiplying by 255 and shifting by 8 would lose one: 255
  // would become 254.
  if (c == Color::White) {
    if (srcHasAlpha) {
      ar = (S.r * S.a) >> 8;
      ag = (S.g * S.a) >> 8;
      ab = (S.b * S.a) >> 8;
    } else {
      ar = S.r;
      ag = S.g;
      ab = S.b;
    }
  } else {
    // The colour's alpha is folded into its channels first: 200 at alpha 100 becomes 200 * 100 /
    // 255 = 78.
    const uint32_t mr = static_cast<uint32_t>(c.red * c.alpha / 255), mg = static_cast<uint32_t>(c.green * c.alpha / 255),
                   mb = static_cast<uint32_t>(c.blue * c.alpha / 255);
    if (srcHasAlpha) {
      ar = (S.r * mr * S.a) >> 16;
      ag = (S.g * mg * S.a) >> 16;
      ab = (((S.b * mb) >> 8) * S.a) >> 8;
    } else {
      ar = (S.r * mr) >> 8;
      ag = (S.g * mg) >> 8;
      ab = (S.b * mb) >> 8;
    }
  }
  // The destination alpha is kept, and sums stop at 255 instead of spilling into the next channel.
  return Join(D.a, std::min(255u, D.r + ar), std::min(255u, D.g + ag), std::min(255u, D.b + ab));
}

// The expected destination after a blit, walking every window pixel.
std::vector<uint32_t> RefBlit(const std::vector<uint32_t>& src, int sw, int sh, std::vector<uint32_t> dst, int dw,
                              int dh, int x, int y, const Rect& sr, const Color& c, int mode, bool mirror,
                              bool destOpaque, bool srcHasAlpha) {
  // The rounding depends on the road taken, so the reference has to choose it by three conditions:
  // normal mode, opaque destination and untinted colour.
  const bool runLength = mode == 0 && destOpaque && c == Color::White;
  for (int j = 0; j < sr.height; ++j)
    for (int i = 0; i < sr.width; ++i) {
      const int dx = x + i, dy = y + j;
      if (dx < 0 || dy < 0 || dx >= dw || dy >= dh) continue;
      const int sx = sr.x + i, sy = sr.y + j;
      if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
      // Mirroring flips the destination inside the clipped window.
      int tx = dx;
      if (mirror) {
        // The window is cut to the destination but not to the source, so missing source columns
        // keep their place in the mirrored row. With x = 1, width 3 and dw = 4, left is 1 and
        // right is 3, so column 1 goes to 3.
        const int left = std::max(x, 0), right = std::min(x + sr.width, dw) - 1;
        tx = left + right - dx;
      }
      uint32_t& d = dst[static_cast<std::size_t>(dy * dw + tx)];
      const uint32_t s = src[static_cast<std::size_t>(sy * sw + sx)];
      d = mode == 0 ? RefNormal(s, d, c, runLength) : RefAdditive(s, d, c, srcHasAlpha);
    }
  return dst;
}

// Random pixels mixing transparent, opaque and partial runs.
std::vector<uint32_t> RandomPixels(std::mt19937& rng, int n) {
  std::vector<uint32_t> px(static_cast<std::size_t>(n));
  std::uniform_int_distribution<uint32_t> word(0, 0xFFFFFF), kind(0, 5), alpha(1, 254), len(1, 9);
  // i moves on in the inner loop, which also stops at n, so the last run is cut to fit.
  for (int i = 0; i < n;) {
    const uint32_t k = kind(rng);
    const int run = static_cast<int>(len(rng));
    for (int j = 0; j < run && i < n; ++j, ++i) {
      // Of six kinds, one is clear, two are opaque and three are partial with alpha 1 to 254.
      // Clear pixels still get random colour, which additive mode can bring out.
      const uint32_t a = k == 0 ? 0 : (k < 3 ? 255 : alpha(rng));
      px[static_cast<std::size_t>(i)] = a << 24 | word(rng);
    }
  }
  return px;
}

class BlitsTest : public ::testing::Test {
 protected:
  ScopedFakeApp fake;
};

TEST_F(BlitsTest, EveryRoadMatchesTheReferenceOverRandomImages) {
  std::mt19937 rng(1234);
  const Color colours[] = {Color::White, Color(128, 128, 128, 255), Color(200, 200, 200, 100),
                           Color(255, 128, 0, 255), Color(10, 250, 90, 180)};
  int runs = 0;
  for (int iter = 0; iter < 12; ++iter) {
    const int sw = 7 + iter * 3, sh = 5 + iter, dw = 23 + iter, dh = 17;
    const auto srcPx = RandomPixels(rng, sw * sh);
    for (bool destOpaque : {false, true}) {
      auto dstPx = RandomPixels(rng, dw * dh);
      if (destOpaque)
        for (auto& p : dstPx) p |= 0xFF000000u;
      for (const Color& c : colours)
        for (int mode : {0, 1})
          for (bool mirror : {false, true})
            for (bool palettised : {false, true}) {
              MemoryImage src, dst;
              SetPixels(src, sw, sh, srcPx);
              SetPixels(dst, dw, dh, dstPx);
              // Palletize may refuse an image; the combination is then skipped and not counted.
              if (palettised && !src.Palletize()) continue;
              // A source window inside a larger sheet (rows wider than the window),
              // placed partly outside the destination.
              const Rect sr(1 + iter % 3, iter % 2, sw - 2 - iter % 3, sh - 1 - iter % 2);
              // The position swings past both sides: iter 0 starts at (-4, -3), and iter 3 starts
              // at column 17 with width 14, which runs over a destination 26 wide.
              const int x = (iter % 4) * 7 - 4, y = (iter % 3) * 6 - 3;
              const auto expected = RefBlit(srcPx, sw, sh, dstPx, dw, dh, x, y, sr, c, mode, mirror, destOpaque,
                                            src.hasAlpha);
              if (mirror) dst.BltMirror(&src, x, y, sr, c, mode);
              else dst.Blt(&src, x, y, sr, c, mode);
              ASSERT_EQ(Pixels(dst), expected) << "iter " << iter << " colour " << std::hex << c.ToInt()
                                               << " mode " << mode << " mirror " << mirror << " pal "
                                               << palettised << " opaque " << destOpaque;
              ++runs;
            }
    }
  }
  // Without palettes there are 12 * 2 * 5 * 2 * 2 = 480 blits, so the check holds even if each
  // Palletize call refuses, and fails if the loops are cut short.
  EXPECT_GT(runs, 400);
}

// The blend of a run over an opaque destination, four pixels at a time where
// the processor allows, gives the one-at-a-time results for every alpha and
// every run length, writing nothing past the run.
TEST(OpaqueBlendSpan, MatchesThePixelByPixelBlend) {
  std::mt19937 rng(31);
  std::uniform_int_distribution<uint32_t> word;
  for (int count = 0; count < 40; ++count) {
    // dest has one pixel more than the run; it is compared too and so catches a write past the
    // end.
    std::vector<uint32_t> src(static_cast<std::size_t>(count)), dest(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
      const uint32_t kind = word(rng) % 4;
      const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : (kind == 2 ? word(rng) % 256 : 1 + i % 2 * 253);
      src[static_cast<std::size_t>(i)] = a << 24 | (word(rng) & 0xFFFFFF);
    }
    for (auto& d : dest) d = 0xFF000000u | (word(rng) & 0xFFFFFF);
    auto want = dest;
    pixel::OpaqueBlendSpanScalar(src.data(), want.data(), count);
    pixel::OpaqueBlendSpan(src.data(), dest.data(), count);
    ASSERT_EQ(dest, want) << count;
  }
}

// The same for the translucent fill's blend, over destinations whose pixels
// are opaque, translucent or clear in any mix.
TEST(OverBlendSpan, MatchesThePixelByPixelBlend) {
  std::mt19937 rng(41);
  std::uniform_int_distribution<uint32_t> word;
  for (int count = 0; count < 40; ++count)
    for (const uint32_t a : {0u, 1u, 100u, 254u}) {
      std::vector<uint32_t> dest(static_cast<std::size_t>(count) + 1);
      for (auto& d : dest) {
        const uint32_t kind = word(rng) % 5;
        // On average one pixel in five is clear and one has a random alpha; the rest are opaque,
        // so neighbouring pixels often differ in kind.
        d = (kind == 0 ? 0u : kind == 1 ? word(rng) % 256 : 255u) << 24 | (word(rng) & 0xFFFFFF);
      }
      const uint32_t colour = a << 24 | (word(rng) & 0xFFFFFF);
      auto want = dest;
      pixel::OverBlendSpanScalar(colour, a, want.data(), count);
      pixel::OverBlendSpan(colour, a, dest.data(), count);
      ASSERT_EQ(dest, want) << count << " alpha " << a;
    }
}

// The blit's blend of a run onto any destination, four pixels at a time
// where the processor allows, for every pair of source and destination
// alpha (the weights' quotients are where a faster road could round
// otherwise) and for runs of every length, writing nothing past the run.
TEST(BlitBlendSpan, MatchesThePixelByPixelBlendForEveryAlphaPair) {
  std::mt19937 rng(43);
  std::uniform_int_distribution<uint32_t> word;
  std::vector<uint32_t> src, dest;
  // Entry s * 256 + da holds the pair (s, da), which makes 65,536 pixels in one run. The pixel
  // added after the loops is a guard that src.size() does not count.
  for (uint32_t s = 0; s < 256; ++s)
    for (uint32_t da = 0; da < 256; ++da) {
      src.push_back(s << 24 | (word(rng) & 0xFFFFFF));
      dest.push_back(da << 24 | (word(rng) & 0xFFFFFF));
    }
  dest.push_back(0x12345678u);
  auto want = dest;
  pixel::BlitBlendSpanScalar(src.data(), want.data(), static_cast<int>(src.size()));
  pixel::BlitBlendSpan(src.data(), dest.data(), static_cast<int>(src.size()));
  ASSERT_EQ(dest, want);
  for (int count = 0; count < 12; ++count) {
    // Short runs of 0 to 11 pixels start in the middle of the arrays. Source index 3000 lies in
    // the block of alpha 11, as 3000 / 256 = 11, so these pixels are really blended. The extra
    // pixel is again the guard.
    std::vector<uint32_t> part(dest.begin() + 1000, dest.begin() + 1000 + count + 1);
    auto expected = part;
    pixel::BlitBlendSpanScalar(src.data() + 3000, expected.data(), count);
    pixel::BlitBlendSpan(src.data() + 3000, part.data(), count);
    ASSERT_EQ(part, expected) << count;
  }
}

// The fill's blend for every fill alpha over pixels of every alpha.
TEST(OverBlendSpan, MatchesThePixelByPixelBlendForEveryAlphaPair) {
  std::mt19937 rng(47);
  std::uniform_int_distribution<uint32_t> word;
  for (uint32_t s = 0; s < 256; ++s) {
    std::vector<uint32_t> dest;
    for (uint32_t da = 0; da < 256; ++da) dest.push_back(da << 24 | (word(rng) & 0xFFFFFF));
    const uint32_t colour = s << 24 | (word(rng) & 0xFFFFFF);
    auto want = dest;
    pixel::OverBlendSpanScalar(colour, s, want.data(), static_cast<int>(want.size()));
    pixel::OverBlendSpan(colour, s, dest.data(), static_cast<int>(dest.size()));
    ASSERT_EQ(dest, want) << "alpha " << s;
  }
}

TEST_F(BlitsTest, MultiplyModeDrawsNothingAndReportsNoChange) {
  MemoryImage src, dst;
  SetPixels(src, 1, 1, {0xFFFFFFFFu});
  SetPixels(dst, 1, 1, {0});
  const int before = dst.bitsChangedCount;
  dst.Blt(&src, 0, 0, Rect(0, 0, 1, 1), Color::White, 2);
  EXPECT_EQ(dst.bitsChangedCount, before);
  EXPECT_EQ(Pixels(dst)[0], 0u);
}

TEST_F(BlitsTest, PartlyOutsideDrawsTheVisiblePartFromTheMatchingOffset) {
  MemoryImage src, dst;
  SetPixels(src, 3, 2, {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, 0xFF000005u, 0xFF000006u});
  SetPixels(dst, 2, 2, {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u});  // opaque: copies exactly
  // The first visible source pixel is (1, 1), value 5, and lands at (0, 0). The source has no
  // third row, so the lower destination row stays black.
  dst.Blt(&src, -1, -1, Rect(0, 0, 3, 2), Color::White, 0);
  EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{0xFF000005u, 0xFF000006u, 0xFF000000u, 0xFF000000u}));
  const int before = dst.bitsChangedCount;
  dst.Blt(&src, 5, 5, Rect(0, 0, 3, 2), Color::White, 0);
  EXPECT_EQ(dst.bitsChangedCount, before);
}

TEST_F(BlitsTest, PlainRoadOverTransparentWrites254RunLengthRoadCopies255) {
  MemoryImage src, clear, opaque;
  SetPixels(src, 2, 1, {0xFFFFFFFFu, 0x80FF0000u});
  SetPixels(clear, 2, 1, {0, 0});
  SetPixels(opaque, 2, 1, {0xFF000000u, 0xFF0000FFu});
  clear.Blt(&src, 0, 0, Rect(0, 0, 2, 1), Color::White, 0);
  opaque.Blt(&src, 0, 0, Rect(0, 0, 2, 1), Color::White, 0);
  EXPECT_EQ(Pixels(clear)[0], 0xFFFEFEFEu);  // ws = 255, wd = 1
  EXPECT_EQ(Pixels(opaque)[0], 0xFFFFFFFFu);
  // The partial pixel keeps the destination opaque on the run-length road.
  EXPECT_EQ(Pixels(opaque)[1], 0xFF7F007Fu);  // (255 * 128) >> 8 of red over blue
}

TEST_F(BlitsTest, AdditiveKeepsAlphaAndSaturates) {
  MemoryImage src, dst;
  SetPixels(src, 2, 1, {0xFFFFFFFFu, 0x00FF0000u});
  ASSERT_TRUE(src.hasTrans);
  // Alphas of 0 and 255 alone count as transparency, not as partial alpha, so hasAlpha stays false
  // and additive mode ignores the alpha.
  ASSERT_FALSE(src.hasAlpha);
  SetPixels(dst, 2, 1, {0x80FFFFFFu, 0x40000000u});
  dst.Blt(&src, 0, 0, Rect(0, 0, 2, 1), Color::White, 1);
  // Without partial alpha the transparent pixel's colour is added in full.
  EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{0x80FFFFFFu, 0x40FF0000u}));
  src.SetImageMode(true, true);  // now every pixel is weighted by its alpha
  SetPixels(dst, 2, 1, {0x80000000u, 0x40000000u});
  dst.Blt(&src, 0, 0, Rect(0, 0, 2, 1), Color::White, 1);
  // 255 weighted by alpha 255 gives (255 * 255) >> 8 = 254, or 0xFE; the clear pixel now adds
  // nothing.
  EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{0x80FEFEFEu, 0x40000000u}));
}

TEST_F(BlitsTest, MirrorWritesTheFirstColumnRightmost) {
  MemoryImage src, dst;
  SetPixels(src, 3, 1, {0xFF0000AAu, 0xFF0000BBu, 0xFF0000CCu});
  SetPixels(dst, 4, 1, {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u});
  dst.BltMirror(&src, 1, 0, Rect(0, 0, 3, 1), Color::White, 0);
  EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{0xFF000000u, 0xFF0000CCu, 0xFF0000BBu, 0xFF0000AAu}));
}

// A source rectangle reaching past the source's left or right edge: the
// mirror of the rectangle is drawn, its missing columns left as they were.
// Each road (run-length copy, plain blend over a translucent destination,
// tinted, additive) draws what the same blit of the cut rectangle draws.
TEST_F(BlitsTest, MirrorOfASourceRectPastTheSourceEdgeShiftsWithTheCut) {
  const uint32_t bg = 0xFF000000u;
  const struct {
    Rect source;
    Rect cut;       // the part inside the source
    // Equals the number of columns missing on the right, because mirroring brings that gap to the
    // left. Rect(1, 0, 3, 1) lacks column 3, so the cut part lands one further right; a gap on the
    // source's left shifts nothing.
    int cutX;       // where the cut part lands, mirrored
    std::vector<uint32_t> opaque;  // drawn at 0 on a 3 x 1 opaque image, when given
  } cases[] = {
      {Rect(1, 0, 3, 1), Rect(1, 0, 2, 1), 1, {bg, 0xFF000003u, 0xFF000002u}},
      {Rect(-1, 0, 3, 1), Rect(0, 0, 2, 1), 0, {0xFF000002u, 0xFF000001u, bg}},
      {Rect(-1, 0, 5, 1), Rect(0, 0, 3, 1), 1, {}},
  };
  const struct {
    uint32_t destAlpha;
    Color color;
    int mode;
  } roads[] = {{0xFF, Color::White, 0}, {0x80, Color::White, 0}, {0xFF, Color(200, 100, 50, 180), 0},
               {0xFF, Color::White, 1}};
  MemoryImage src;
  SetPixels(src, 3, 1, {0xFF000001u, 0xFF000002u, 0xFF000003u});
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "source x " << c.source.x << " width " << c.source.width);
    for (const auto& r : roads) {
      SCOPED_TRACE(::testing::Message() << "dest alpha " << r.destAlpha << " mode " << r.mode);
      const uint32_t back = r.destAlpha << 24 | 0x405060u;
      MemoryImage dst, want;
      // A destination wider than the rectangle, so nothing is cut on its side.
      SetPixels(dst, 7, 1, std::vector<uint32_t>(7, back));
      SetPixels(want, 7, 1, std::vector<uint32_t>(7, back));
      dst.BltMirror(&src, 1, 0, c.source, r.color, r.mode);
      want.BltMirror(&src, 1 + c.cutX, 0, c.cut, r.color, r.mode);
      EXPECT_EQ(Pixels(dst), Pixels(want));
    }
    // The five-wide rectangle has no exact row: it would not fit into the 3 x 1 destination used
    // here.
    if (c.opaque.empty()) continue;
    MemoryImage exact;
    SetPixels(exact, 3, 1, {bg, bg, bg});
    exact.BltMirror(&src, 0, 0, c.source, Color::White, 0);
    EXPECT_EQ(Pixels(exact), c.opaque);
  }
}

// A blit of an image onto itself with overlapping rectangles draws what a
// blit from a copy of the image draws, on every road and in both directions.
TEST_F(BlitsTest, SelfBlitOverOverlappingRectanglesReadsTheUnchangedPicture) {
  std::mt19937 rng(77);
  const int w = 24, h = 12;
  auto px = RandomPixels(rng, w * h);
  auto opaque = px;
  for (auto& p : opaque) p |= 0xFF000000u;
  // An opaque source with long runs sends the opaque destination down the
  // run-length road's whole-run copy.
  std::vector<uint32_t> runs(static_cast<std::size_t>(w * h));
  // Five translucent pixels alternate with ten opaque ones, and the low bits hold the index, so a
  // pixel read from the wrong place shows.
  for (std::size_t i = 0; i < runs.size(); ++i)
    runs[i] = (i / 5) % 3 == 0 ? 0x40000000u | static_cast<uint32_t>(i) : 0xFF000000u | static_cast<uint32_t>(i);
  const struct {
    const char* name;
    const std::vector<uint32_t>* pixels;
    Color color;
    int mode;
  } roads[] = {{"runs", &runs, Color::White, 0}, {"plain", &px, Color::White, 0},
               {"tinted", &px, Color(90, 200, 255, 200), 0}, {"additive", &opaque, Color::White, 1},
               {"opaque", &opaque, Color::White, 0}};
  // The moves go right, left, down, up and exactly in place. To the right or down, a plain forward
  // copy would read pixels it had already overwritten; to the left or up, a backward one would.
  const struct {
    int x, y;
    Rect source;
  } moves[] = {{3, 0, Rect(0, 0, 20, 12)}, {0, 0, Rect(2, 0, 20, 12)}, {1, 2, Rect(0, 0, 22, 9)},
               {0, 0, Rect(1, 3, 22, 9)}, {0, 0, Rect(0, 0, 24, 12)}};
  for (const auto& r : roads)
    for (const auto& m : moves)
      for (bool mirror : {false, true}) {
        SCOPED_TRACE(::testing::Message() << r.name << " to " << m.x << "," << m.y << " from " << m.source.x
                                          << "," << m.source.y << " mirror " << mirror);
        // img is both source and destination; copy is an untouched source for want, which shows
        // the result without overlap.
        MemoryImage img, copy, want;
        SetPixels(img, w, h, *r.pixels);
        SetPixels(copy, w, h, *r.pixels);
        SetPixels(want, w, h, *r.pixels);
        if (mirror) {
          img.BltMirror(&img, m.x, m.y, m.source, r.color, r.mode);
          want.BltMirror(&copy, m.x, m.y, m.source, r.color, r.mode);
        } else {
          img.Blt(&img, m.x, m.y, m.source, r.color, r.mode);
          want.Blt(&copy, m.x, m.y, m.source, r.color, r.mode);
        }
        EXPECT_EQ(Pixels(img), Pixels(want));
      }
}

TEST_F(BlitsTest, GreyAndColourRoadsBothMultiply) {
  MemoryImage src;
  SetPixels(src, 1, 1, {0xFFC8C8C8u});
  for (const Color& c : {Color(128, 128, 128), Color(128, 128, 129)}) {
    MemoryImage dst;
    SetPixels(dst, 1, 1, {0});
    dst.Blt(&src, 0, 0, Rect(0, 0, 1, 1), c, 0);
    const uint32_t p = Pixels(dst)[0];
    EXPECT_EQ(p >> 24, 255u);
    // 0xC8 is 200. Grey gives (200 * 128) >> 8 = 100, then (100 * 255) >> 8 = 99; the tolerance of
    // 2 leaves room for such rounding.
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200 * 128 / 256, 2) << std::hex << c.ToInt();
  }
}

TEST_F(BlitsTest, SubImageSourceDrawsFromItsParentAndMarksItDrawn) {
  MemoryImage sheet, dst;
  SetPixels(sheet, 4, 2, {1, 2, 3, 4, 0xFF000005u, 0xFF000006u, 0xFF000007u, 0xFF000008u});
  Image cell;
  // The cell covers columns 2 and 3 of the sheet's second row, values 7 and 8. The drawn mark goes
  // to the sheet, which owns the pixels.
  cell.SetParentRect(&sheet, Rect(2, 1, 2, 1));
  SetPixels(dst, 2, 1, {0xFF000000u, 0xFF000000u});
  dst.Blt(&cell, 0, 0, Rect(0, 0, 2, 1), Color::White, 0);
  EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{0xFF000007u, 0xFF000008u}));
  EXPECT_EQ(sheet.drawn, 1);
}

TEST_F(BlitsTest, NonMemorySourceIsNeverDrawnFrom) {
  Image plain;
  plain.width = plain.height = 4;
  MemoryImage dst;
  SetPixels(dst, 2, 2, {0, 0, 0, 0});
  const int before = dst.bitsChangedCount;
  // A plain Image has no pixel memory to read, so both modes must return without touching dst.
  dst.Blt(&plain, 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
  dst.Blt(&plain, 0, 0, Rect(0, 0, 2, 2), Color::White, 1);
  EXPECT_EQ(dst.bitsChangedCount, before);
  EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace Kivo
