// Drawing onto surface images in the display's own format: agreement with
// the memory-image kernels in every format, the exact values of the native
// arithmetic, clipping, the surface-to-surface copies, and what stays when
// a lock fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/support/DisplayFixture.h"

namespace Kivo::testing {
namespace {

using platform::DisplayOp;
using platform::DisplayResult;
using platform::PixelFormat;

constexpr int W = 11, H = 8;

// The largest difference of one channel between two native pixels, in steps
// of that channel.
int StepsApart(uint32_t a, uint32_t b, const PixelFormat& f) {
  int worst = 0;
  for (const uint32_t m : {f.redMask, f.greenMask, f.blueMask}) {
    const int shift = std::countr_zero(m);
    const int va = static_cast<int>((a & m) >> shift), vb = static_cast<int>((b & m) >> shift);
    worst = std::max(worst, std::abs(va - vb));
  }
  return worst;
}

std::vector<uint32_t> Gradient(int w, int h, uint32_t seed) {
  std::vector<uint32_t> px(static_cast<std::size_t>(w * h));
  for (std::size_t i = 0; i < px.size(); ++i)
    px[i] = 0xFF000000u | static_cast<uint32_t>((i * 0x2F1B63u + seed) & 0xFFFFFF);
  return px;
}

// The sources every blit case draws from.
struct Sources {
  MemoryImage opaque, keyed, partial, volatileImg, palette;
  DDImage surface, keyedSurface;
  Sources(TestDisplay& t)
      : opaque(&t.app), keyed(&t.app), partial(&t.app), volatileImg(&t.app), palette(&t.app),
        surface(&t.display), keyedSurface(&t.display) {
    std::vector<uint32_t> o = Gradient(5, 4, 0x305070);
    opaque.SetBits(o.data(), 5, 4, true);
    std::vector<uint32_t> k = o;
    for (std::size_t i = 0; i < k.size(); ++i)
      if (i % 3 == 0) k[i] = 0x00000000;
    keyed.SetBits(k.data(), 5, 4, true);
    std::vector<uint32_t> p = o;
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = (p[i] & 0xFFFFFF) | static_cast<uint32_t>((i * 37) % 256) << 24;
    partial.SetBits(p.data(), 5, 4, true);
    std::vector<uint32_t> v = p;
    v[0] = 0xFFFF0000;
    volatileImg.SetBits(v.data(), 5, 4, true);
    volatileImg.SetVolatile(true);
    std::vector<uint32_t> pal{0xFFFF0000, 0xFF00FF00, 0x00000000, 0x800000FF, 0xFFFFFFFF};
    std::vector<uint32_t> pp(20);
    for (std::size_t i = 0; i < pp.size(); ++i) pp[i] = pal[(i * 7) % pal.size()];
    palette.SetBits(pp.data(), 5, 4, true);
    palette.Palletize();
    // Surface sources keep their bits, with alpha 0 where the key stands.
    surface.SetBits(o.data(), 5, 4, true);
    surface.GenerateDDSurface();
    keyedSurface.SetBits(k.data(), 5, 4, true);
    keyedSurface.GenerateDDSurface();
  }
};

// The display of the agreement test being run, for the reference pictures.
TestDisplay* gDisplay = nullptr;

struct DrawCase {
  const char* name;
  int tolerance;  // steps per channel
  std::function<void(Image&, Sources&)> draw;
  // Where the memory kernel draws differently by design, the reference
  // picture is made by this instead.
  std::function<void(MemoryImage&)> reference = nullptr;
};

// The additive fill: each channel adds the colour weighted by its alpha and
// stops at the top. (The memory kernel's fill ignores the draw mode.)
void AddedRect(MemoryImage& img, const Rect& r, const Color& c) {
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      uint32_t& p = img.bits[y * img.width + x];
      uint32_t out = 0xFF000000u;
      const int add[3] = {c.red * c.alpha / 255, c.green * c.alpha / 255, c.blue * c.alpha / 255};
      for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        out |= static_cast<uint32_t>(std::min(255, static_cast<int>((p >> shift) & 0xFF) + add[i])) << shift;
      }
      p = out;
    }
}

const ScanSpan kSpans[] = {{1, 2, 6}, {2, 0, 9}, {3, -2, 20}, {7, 5, 4}};
uint8_t kCoverage[12 * 9];

const std::vector<DrawCase>& Cases() {
  static const std::vector<DrawCase> cases = {
      {"FillOpaque", 1, [](Image& i, Sources&) { i.FillRect(Rect(1, 1, 5, 3), Color(10, 200, 30), 0); }},
      {"FillTranslucent", 1, [](Image& i, Sources&) { i.FillRect(Rect(2, 0, 6, 4), Color(200, 100, 50, 128), 0); }},
      {"FillAdditive", 1, [](Image& i, Sources&) { i.FillRect(Rect(0, 2, 9, 3), Color(90, 60, 200, 200), 1); },
       [](MemoryImage& m) { AddedRect(m, Rect(0, 2, 9, 3), Color(90, 60, 200, 200)); }},
      {"FillPastEveryEdge", 1,
       [](Image& i, Sources&) { i.FillRect(Rect(-3, -2, 20, 20), Color(40, 220, 120, 77), 0); }},
      {"LineOpaque", 1, [](Image& i, Sources&) { i.DrawLine(0.5, 6.2, 8.4, 3.1, Color(255, 255, 0), 0); }},
      {"LineSteep", 1, [](Image& i, Sources&) { i.DrawLine(7.3, 0.2, 2.6, 6.9, Color(0, 128, 255), 0); }},
      {"LineTranslucent", 1, [](Image& i, Sources&) { i.DrawLine(0, 0, 8, 6, Color(255, 0, 0, 100), 0); }},
      {"LineAdditive", 1, [](Image& i, Sources&) { i.DrawLine(1.3, 6.0, 8.7, 1.0, Color(100, 50, 200), 1); }},
      {"LinePastEveryEdge", 1, [](Image& i, Sources&) { i.DrawLine(-4, -2, 14.5, 9.5, Color(20, 240, 90), 0); }},
      {"LineHorizontal", 1, [](Image& i, Sources&) { i.DrawLine(3.7, 2, 20.2, 2, Color(90, 10, 250), 0); }},
      {"LineAA", 4, [](Image& i, Sources&) { i.DrawLineAA(0.3, 0.6, 8.2, 5.1, Color(250, 240, 10), 0); }},
      {"LineAASteep", 4, [](Image& i, Sources&) { i.DrawLineAA(7.5, 0.5, 1.2, 6.7, Color(30, 250, 200), 0); }},
      {"LineAATranslucent", 4,
       [](Image& i, Sources&) { i.DrawLineAA(0.5, 7.5, 10.5, 0.2, Color(255, 255, 255, 140), 0); }},
      {"Coverage", 1,
       [](Image& i, Sources&) {
         i.FillScanLinesWithCoverage(kSpans, 4, Color(200, 30, 160, 220), 0, kCoverage, -1, 0, 12, 9);
       }},
      {"BltOpaque", 0, [](Image& i, Sources& s) { i.Blt(&s.opaque, 3, 2, Rect(0, 0, 5, 4), Color::White, 0); }},
      {"BltKeyed", 0, [](Image& i, Sources& s) { i.Blt(&s.keyed, 1, 3, Rect(0, 0, 5, 4), Color::White, 0); }},
      {"BltPartial", 2, [](Image& i, Sources& s) { i.Blt(&s.partial, 4, 1, Rect(0, 0, 5, 4), Color::White, 0); }},
      {"BltPalette", 1, [](Image& i, Sources& s) { i.Blt(&s.palette, 2, 2, Rect(0, 0, 5, 4), Color::White, 0); }},
      {"BltVolatile", 2,
       [](Image& i, Sources& s) { i.Blt(&s.volatileImg, 0, 0, Rect(0, 0, 5, 4), Color::White, 0); }},
      {"BltTintGrey", 2,
       [](Image& i, Sources& s) { i.Blt(&s.partial, 2, 3, Rect(0, 0, 5, 4), Color(128, 128, 128), 0); }},
      {"BltTint", 2,
       [](Image& i, Sources& s) { i.Blt(&s.opaque, 5, 3, Rect(0, 0, 5, 4), Color(255, 128, 0, 200), 0); }},
      {"BltFromSurface", 0,
       [](Image& i, Sources& s) { i.Blt(&s.surface, 6, 4, Rect(0, 0, 5, 4), Color::White, 0); }},
      {"BltFromKeyedSurface", 0,
       [](Image& i, Sources& s) { i.Blt(&s.keyedSurface, 2, 1, Rect(1, 0, 4, 4), Color::White, 0); }},
      {"BltPastLeftAndTop", 0,
       [](Image& i, Sources& s) { i.Blt(&s.opaque, -2, -3, Rect(0, 0, 5, 4), Color::White, 0); }},
      {"BltPastRightAndBottom", 2,
       [](Image& i, Sources& s) { i.Blt(&s.partial, 8, 6, Rect(0, 0, 5, 4), Color::White, 0); }},
      {"BltSurfacePastRight", 0,
       [](Image& i, Sources& s) { i.Blt(&s.surface, 9, 0, Rect(0, 0, 5, 4), Color::White, 0); }},
      {"BltSubRect", 2, [](Image& i, Sources& s) { i.Blt(&s.partial, 0, 5, Rect(1, 1, 3, 3), Color::White, 0); }},
      {"Additive", 1, [](Image& i, Sources& s) { i.Blt(&s.opaque, 3, 2, Rect(0, 0, 5, 4), Color::White, 1); }},
      {"AdditivePartial", 1,
       [](Image& i, Sources& s) { i.Blt(&s.partial, 1, 1, Rect(0, 0, 5, 4), Color::White, 1); }},
      {"AdditiveTint", 1,
       [](Image& i, Sources& s) { i.Blt(&s.opaque, 6, 0, Rect(0, 0, 5, 4), Color(200, 100, 50, 180), 1); }},
      {"Mirror", 0, [](Image& i, Sources& s) { i.BltMirror(&s.opaque, 3, 2, Rect(0, 0, 5, 4), Color::White, 0); }},
      {"MirrorKeyed", 0,
       [](Image& i, Sources& s) { i.BltMirror(&s.keyed, 1, 1, Rect(0, 0, 5, 4), Color::White, 0); }},
      {"MirrorPartialTinted", 2,
       [](Image& i, Sources& s) { i.BltMirror(&s.partial, 4, 3, Rect(0, 0, 5, 4), Color(90, 200, 255), 0); }},
      {"MirrorAdditive", 1,
       [](Image& i, Sources& s) { i.BltMirror(&s.partial, 2, 4, Rect(0, 0, 5, 4), Color::White, 1); }},
      // Past an edge the mirror image is cut, not moved: the columns cut off
      // on the destination's left are the source's rightmost ones. The memory
      // kernel, which expects its callers to clip, is given the cut blit.
      {"MirrorPastLeft", 0,
       [](Image& i, Sources& s) { i.BltMirror(&s.opaque, -3, 1, Rect(0, 0, 5, 4), Color::White, 0); },
       [](MemoryImage& m) {
         Sources s(*gDisplay);
         m.BltMirror(&s.opaque, 0, 1, Rect(0, 0, 2, 4), Color::White, 0);
       }},
      {"MirrorPastRightAndBottom", 0,
       [](Image& i, Sources& s) { i.BltMirror(&s.keyed, 8, 6, Rect(0, 0, 5, 4), Color::White, 0); },
       [](MemoryImage& m) {
         Sources s(*gDisplay);
         m.BltMirror(&s.keyed, 8, 6, Rect(2, 0, 3, 2), Color::White, 0);
       }},
  };
  return cases;
}

struct FormatCase {
  const char* name;
  PixelFormat format;
};

const FormatCase kFormats[] = {
    {"X8R8G8B8", PixelFormat::X8R8G8B8()}, {"R5G6B5", PixelFormat::R5G6B5()},
    {"X1R5G5B5", PixelFormat::X1R5G5B5()}, {"X8B8G8R8", PixelFormat::X8B8G8R8()},
    {"B5G6R5", PixelFormat::B5G6R5()},     {"A8R8G8B8", PixelFormat::A8R8G8B8()},
};

// An opaque background that the surface format holds exactly.
std::vector<uint32_t> Background(TestDisplay& t) {
  std::vector<uint32_t> bg = Gradient(W, H, 0x102030);
  DDImage probe(&t.display);
  probe.SetBits(bg.data(), W, H, true);
  if (!probe.GenerateDDSurface()) return {};
  probe.DeleteAllNonSurfaceData();
  const uint32_t* back = probe.GetBits();
  return std::vector<uint32_t>(back, back + W * H);
}

class SurfaceAgreement : public ::testing::TestWithParam<FormatCase> {};

// Each case drawn on a memory image and on a surface image of the same
// picture: the surface, read back, agrees with the memory result put into
// the format, within the case's rounding steps; outside the drawn area and
// for plain copies it agrees exactly.
TEST_P(SurfaceAgreement, EveryCaseAgreesWithTheMemoryKernels) {
  for (std::size_t i = 0; i < sizeof kCoverage; ++i) kCoverage[i] = static_cast<uint8_t>((i * 53) % 256);
  TestDisplay t(GetParam().format, 6 * GetParam().format.BytesPerPixel());
  ASSERT_EQ(t.Init(true), 0);
  gDisplay = &t;
  const std::vector<uint32_t> base = Background(t);
  ASSERT_FALSE(base.empty());
  for (const DrawCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Sources sources(t);
    MemoryImage ref(&t.app);
    ref.SetBits(base.data(), W, H, true);
    if (c.reference) c.reference(ref);
    else c.draw(ref, sources);

    DDImage img(&t.display);
    img.SetBits(base.data(), W, H, true);
    ASSERT_TRUE(img.GenerateDDSurface());
    c.draw(img, sources);
    EXPECT_EQ(img.bits, nullptr) << "drawn on the surface: only the surface holds the picture";
    const PixelFormat f = img.surface->Format();
    int worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const uint32_t want = DDImage::ToNative(ref.bits[y * W + x], t.display, f);
        const int d = StepsApart(img.surface->PixelAt(x, y), want, f);
        if (d > worst) {
          worst = d;
          wx = x;
          wy = y;
        }
        if (f.alphaMask != 0) {
          EXPECT_EQ(img.surface->PixelAt(x, y) & f.alphaMask, f.alphaMask);
        }
      }
    EXPECT_LE(worst, c.tolerance) << "at " << wx << "," << wy;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, SurfaceAgreement, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// The multiplied blit has no memory kernel: each channel of the result is
// the product of the destination and the premultiplied source channel.
TEST_P(SurfaceAgreement, MultiplyScalesEveryChannelByTheSource) {
  TestDisplay t(GetParam().format, 4);
  ASSERT_EQ(t.Init(true), 0);
  const std::vector<uint32_t> base = Background(t);
  ASSERT_FALSE(base.empty());
  Sources s(t);
  for (const bool mirror : {false, true}) {
    SCOPED_TRACE(mirror);
    DDImage img(&t.display);
    img.SetBits(base.data(), W, H, true);
    ASSERT_TRUE(img.GenerateDDSurface());
    if (mirror) {
      img.BltMirror(&s.partial, 3, 2, Rect(0, 0, 5, 4), Color::White, 2);
    } else {
      img.Blt(&s.partial, 3, 2, Rect(0, 0, 5, 4), Color::White, 2);
    }
    EXPECT_EQ(img.bits, nullptr);
    const PixelFormat f = img.surface->Format();
    const uint32_t* src = s.partial.bits;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const uint32_t d = base[y * W + x];
        uint32_t want = d;
        auto check = [&] {
          EXPECT_LE(StepsApart(img.surface->PixelAt(x, y), DDImage::ToNative(want, t.display, f), f), 1)
              << x << "," << y;
        };
        if (x >= 3 && x < 8 && y >= 2 && y < 6) {
          const int sx = mirror ? 7 - x : x - 3;
          const uint32_t sp = src[(y - 2) * 5 + sx];
          const double a = (sp >> 24) / 255.0;
          // A source pixel whose display colour is 0 is skipped.
          if ((MemoryImage::ToNativeAlpha(sp, t.display) & 0xFFFFFFu) == 0) {
            check();
            continue;
          }
          want = 0xFF000000u;
          for (const int shift : {16, 8, 0}) {
            const double v = ((d >> shift) & 0xFF) * (((sp >> shift) & 0xFF) * a) / 255.0;
            want |= static_cast<uint32_t>(v) << shift;
          }
        }
        check();
      }
  }
}

// A single-colour surface image for the exact-value cases.
struct Plain : ::testing::Test {
  std::unique_ptr<TestDisplay> t;
  std::unique_ptr<DDImage> img;
  void Make(PixelFormat f, uint32_t fill, int w = 12, int h = 6) {
    img.reset();
    t = std::make_unique<TestDisplay>(f);
    ASSERT_EQ(t->Init(true), 0);
    std::vector<uint32_t> px(static_cast<std::size_t>(w * h), fill);
    img = std::make_unique<DDImage>(&t->display);
    img->SetBits(px.data(), w, h, true);
    ASSERT_TRUE(img->GenerateDDSurface());
  }
  uint32_t At(int x, int y) { return img->surface->PixelAt(x, y); }
  // Rows 1 to h against the h rows below them, over the target's width.
  void ExpectLowerHalfAsUpper(int width, int h) {
    std::vector<uint32_t> upper, lower;
    for (int y = 1; y < h + 1; ++y)
      for (int x = 0; x < width; ++x) {
        upper.push_back(At(x, y));
        lower.push_back(At(x, y + h));
      }
    EXPECT_EQ(lower, upper);
  }
};

// Fills store an opaque colour's channels exactly where the format has
// room (every 8-bit channel, and the top of a 5- or 6-bit one); the plain
// line rounds by half the mask, one step below the top, as the memory line.
TEST_F(Plain, OpaqueWhiteFillAndLineStoreTheirOwnRoundings) {
  struct Row {
    PixelFormat f;
    uint32_t fill, line;
  } rows[] = {
      {PixelFormat::X8R8G8B8(), 0xFFFFFF, 0xFEFEFE},
      {PixelFormat::R5G6B5(), 0xFFFF, (30u << 11) | (62u << 5) | 30u},
      {PixelFormat::X1R5G5B5(), 0x7FFF, (30u << 10) | (30u << 5) | 30u},
  };
  for (const Row& r : rows) {
    Make(r.f, 0xFF000000);
    img->FillRect(Rect(0, 0, 2, 2), Color::White, 0);
    img->DrawLine(0.0, 3.0, 5.0, 5.0, Color::White, 0);
    EXPECT_EQ(At(1, 1), r.fill);
    EXPECT_EQ(At(0, 3), r.line);  // the top byte stays 0
  }
}

TEST_F(Plain, HorizontalLineIsARectangleFill) {
  Make(PixelFormat::R5G6B5(), 0xFF000000);
  img->DrawLine(3.7, 2.0, 10.2, 2.0, Color::White, 0);
  for (int x = 0; x < 12; ++x) EXPECT_EQ(At(x, 2), x >= 3 && x <= 10 ? 0xFFFFu : 0u) << x;
  EXPECT_EQ(At(5, 1), 0u);
  EXPECT_EQ(At(5, 3), 0u);
}

TEST_F(Plain, PlainLineWritesOnePixelPerColumnAndStopsInItsBox) {
  Make(PixelFormat::X8R8G8B8(), 0xFF000000, 12, 7);
  img->DrawLine(0.0, 0.0, 10.0, 5.0, Color(0, 0, 255), 0);
  int written = 0;
  int prevRow = 0;
  for (int x = 0; x < 12; ++x) {
    int rowsHere = 0;
    for (int y = 0; y < 7; ++y)
      if (At(x, y) != 0) {
        ++rowsHere;
        EXPECT_GE(y, prevRow);
        EXPECT_LE(y - prevRow, 1);
        prevRow = y;
      }
    EXPECT_EQ(rowsHere, x <= 10 ? 1 : 0) << x;
    written += rowsHere;
  }
  EXPECT_EQ(written, 11);
  EXPECT_NE(At(10, 5), 0u);
}

// The anti-aliased line from (0, 0) to (8, 2): the weights of the columns
// and of their partners one row below.
TEST_F(Plain, AntiAliasedLineWeights) {
  Make(PixelFormat::X8R8G8B8(), 0xFF000000, 10, 4);
  img->DrawLineAA(0.0, 0.0, 8.0, 2.0, Color(0, 0, 255), 0);
  auto blue = [&](int x, int y) { return static_cast<int>(At(x, y) & 0xFF); };
  auto expect = [](int w) { return (254 * w) >> 8; };  // P's blue is 254
  EXPECT_EQ(blue(0, 0), expect(255));
  EXPECT_EQ(blue(0, 1), 0);  // no partner for the first pixel
  const int weights[] = {191, 127, 63, 255, 191, 127, 63};
  const int rows[] = {0, 0, 0, 1, 1, 1, 1};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(blue(i + 1, rows[i]), expect(weights[i]));
    EXPECT_EQ(blue(i + 1, rows[i] + 1), expect(255 - weights[i]));
  }
  EXPECT_EQ(blue(8, 2), expect(63));
  EXPECT_EQ(blue(8, 3), 0);
}

TEST_F(Plain, AntiAliasedLinesStayInsideTheImage) {
  // Ends in one pixel, a negative step within one row, ends on every edge.
  Make(PixelFormat::R5G6B5(), 0xFF000000, 6, 4);
  const double lines[][4] = {{2.2, 1.1, 2.7, 1.9}, {1.2, 2.9, 4.9, 2.1}, {0.0, 3.5, 5.9, 0.0},
                             {5.9, 3.9, 0.0, 0.0}, {-3.0, -2.0, 9.0, 7.0}, {0.5, 0.2, 0.9, 3.9}};
  for (const auto& l : lines) img->DrawLineAA(l[0], l[1], l[2], l[3], Color(255, 255, 255, 200), 0);
  EXPECT_NE(At(2, 1), 0u);
}

TEST_F(Plain, AdditiveSaturatesEachChannelWithoutCarrying) {
  for (const PixelFormat f : {PixelFormat::X8R8G8B8(), PixelFormat::R5G6B5(), PixelFormat::X1R5G5B5()}) {
    Make(f, 0xFFFFFFFF, 4, 2);
    MemoryImage white(&t->app);
    std::vector<uint32_t> px(4, 0xFFFFFFFF);
    white.SetBits(px.data(), 4, 1, true);
    img->Blt(&white, 0, 0, Rect(0, 0, 4, 1), Color::White, 1);
    img->FillRect(Rect(0, 1, 4, 1), Color::White, 1);
    EXPECT_EQ(At(2, 0), f.RgbMask());
    EXPECT_EQ(At(2, 1), f.RgbMask());
  }
}

TEST_F(Plain, MultiplyAndAdditiveSkipBlackSourcePixels) {
  Make(PixelFormat::R5G6B5(), 0xFF808080, 3, 1);
  const uint32_t before = At(1, 0);
  MemoryImage black(&t->app);
  std::vector<uint32_t> px{0xFFFFFFFF, 0xFF000000, 0x00FFFFFF};
  black.SetBits(px.data(), 3, 1, true);
  img->Blt(&black, 0, 0, Rect(0, 0, 3, 1), Color::White, 2);
  const uint32_t multiplied = (((16u * 31) >> 5) << 11) | (((32u * 63) >> 6) << 5) | ((16u * 31) >> 5);
  EXPECT_EQ(At(0, 0), multiplied);
  EXPECT_EQ(At(1, 0), before);
  EXPECT_EQ(At(2, 0), before);
  img->BltMirror(&black, 0, 0, Rect(0, 0, 3, 1), Color::White, 1);
  EXPECT_EQ(At(1, 0), before);
  EXPECT_EQ(At(0, 0), multiplied);  // the transparent right end lands on the left
  EXPECT_EQ(At(2, 0), 0xFFFFu);     // white added to grey saturates
}

// On 5-6-5: a pixel of alpha 128 halves the destination before the source
// is added; a grey colour of 128 halves an opaque source; the volatile path
// weighs an opaque pixel 31/32 while the alpha path stores it exactly.
TEST_F(Plain, HalfWeightsOnSixteenBits) {
  Make(PixelFormat::R5G6B5(), 0xFFFFFFFF, 4, 1);
  const std::vector<uint32_t> px{0x80000000, 0xFFFF0000, 0xFFFF0000, 0x00000000};
  MemoryImage src(&t->app);
  src.SetBits(px.data(), 4, 1, true);
  img->Blt(&src, 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
  EXPECT_EQ(At(0, 0), (15u << 11) | (31u << 5) | 15u);
  img->Blt(&src, 1, 0, Rect(1, 0, 1, 1), Color::White, 0);
  EXPECT_EQ(At(1, 0), 0xF800u);
  img->Blt(&src, 2, 0, Rect(2, 0, 1, 1), Color(128, 128, 128), 0);
  EXPECT_EQ(At(2, 0), ((31u * 16) >> 5) << 11);

  img->FillRect(Rect(0, 0, 4, 1), Color::Black, 0);
  MemoryImage vol(&t->app);
  vol.SetBits(px.data(), 4, 1, true);
  vol.SetVolatile(true);
  img->Blt(&vol, 0, 0, Rect(0, 0, 4, 1), Color::White, 0);
  EXPECT_EQ(At(1, 0), 30u << 11);
  EXPECT_EQ(At(3, 0), 0u);
  EXPECT_EQ(vol.nativeAlphaData, nullptr);  // volatile images build no display data
  img->Blt(&vol, 0, 0, Rect(0, 0, 4, 1), Color(255, 255, 255, 128), 0);
  EXPECT_NE(vol.nativeAlphaData, nullptr);  // tinted: the alpha path
}

TEST_F(Plain, LongRunsAreTakenInPieces) {
  Make(PixelFormat::X8R8G8B8(), 0xFF000000, 300, 1);
  MemoryImage src(&t->app);
  std::vector<uint32_t> px(300, 0xFF102030);
  px[299] = 0x80FFFFFF;  // keeps the source on the run walk
  src.SetBits(px.data(), 300, 1, true);
  img->Blt(&src, 0, 0, Rect(0, 0, 300, 1), Color::White, 0);
  for (const int x : {0, 254, 255, 256, 298}) EXPECT_EQ(At(x, 0), 0x102030u) << x;
}

TEST_F(Plain, MirrorReversesTheColumns) {
  Make(PixelFormat::R5G6B5(), 0xFF000000, 5, 1);
  MemoryImage src(&t->app);
  std::vector<uint32_t> px{0xFFF80000, 0xFF00FC00, 0xFF0000F8};
  src.SetBits(px.data(), 3, 1, true);
  src.SetVolatile(true);
  img->BltMirror(&src, 1, 0, Rect(0, 0, 3, 1), Color::White, 0);
  EXPECT_EQ(At(0, 0), 0u);
  EXPECT_EQ(At(1, 0), 0x001Fu);
  EXPECT_EQ(At(2, 0), 0x07E0u);
  EXPECT_EQ(At(3, 0), 0xF800u);
  EXPECT_EQ(At(4, 0), 0u);
  EXPECT_NE(src.nativeAlphaData, nullptr);  // no volatile path when mirrored
}

// A mirrored source rectangle reaching past the source's left or right
// edge draws the mirror of the rectangle, its missing columns left alone,
// on the surface and (a destination with alpha) on the bits alike.
TEST_F(Plain, MirrorOfASourceRectPastTheSourceEdgeShiftsWithTheCut) {
  const struct {
    Rect source;
    int want[3];  // the source column each column shows; -1 is the background
  } cases[] = {{Rect(1, 0, 3, 1), {-1, 2, 1}}, {Rect(-1, 0, 3, 1), {1, 0, -1}}, {Rect(-1, 0, 5, 1), {-1, 2, 1}}};
  // Each source column in a channel of its own.
  auto column = [](uint32_t p) { return (p & 0xFF0000u) != 0 ? 0 : (p & 0xFF00u) != 0 ? 1 : (p & 0xFFu) != 0 ? 2 : -1; };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "source x " << c.source.x << " width " << c.source.width);
    Make(PixelFormat::X8R8G8B8(), 0xFF000000, 3, 1);
    MemoryImage src(&t->app);
    std::vector<uint32_t> px{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    src.SetBits(px.data(), 3, 1, true);
    img->BltMirror(&src, 0, 0, c.source, Color::White, 0);
    std::vector<uint32_t> clear(3, 0x00000000u);
    DDImage memory(&t->display);
    memory.SetBits(clear.data(), 3, 1, true);
    memory.BltMirror(&src, 0, 0, c.source, Color::White, 0);
    ASSERT_NE(memory.bits, nullptr);
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(column(At(x, 0)), c.want[x]) << x;
      EXPECT_EQ(column(memory.bits[x]), c.want[x]) << x;
    }
  }
}

// A blit of a surface image onto itself with overlapping rectangles draws
// what a blit from a copy of it draws, whichever road it takes.
TEST_F(Plain, SelfBlitOverOverlappingRectanglesReadsTheUnchangedPicture) {
  const std::vector<uint32_t> picture = Gradient(W, H, 0x204060);
  for (const bool mirror : {false, true})
    for (const bool surface : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "mirror " << mirror << " surface " << surface);
      Make(PixelFormat::X8R8G8B8(), 0xFF000000, W, H);
      img->SetBits(picture.data(), W, H, true);
      if (surface) {
        ASSERT_TRUE(img->GenerateDDSurface());
      }
      MemoryImage copy(&t->app);
      copy.SetBits(picture.data(), W, H, true);
      DDImage want(&t->display);
      want.SetBits(picture.data(), W, H, true);
      if (surface) {
        ASSERT_TRUE(want.GenerateDDSurface());
      }
      const Rect from(0, 0, W - 3, H - 2);
      if (mirror) {
        img->BltMirror(img.get(), 3, 2, from, Color::White, 0);
        want.BltMirror(&copy, 3, 2, from, Color::White, 0);
      } else {
        img->Blt(img.get(), 3, 2, from, Color::White, 0);
        want.Blt(&copy, 3, 2, from, Color::White, 0);
      }
      const uint32_t* got = img->GetBits();
      const uint32_t* expected = want.GetBits();
      ASSERT_NE(got, nullptr);
      ASSERT_NE(expected, nullptr);
      EXPECT_EQ(std::vector<uint32_t>(got, got + W * H), std::vector<uint32_t>(expected, expected + W * H));
    }
}

// A tinted blit of a narrow window draws each pixel as the run walk of a
// wide window does: the same picture drawn whole and in narrow strips.
TEST_F(Plain, TintedNarrowWindowsMatchTheRunWalk) {
  constexpr int w = 80, h = 5;
  std::vector<uint32_t> px(static_cast<std::size_t>(w * h));
  uint32_t seed = 12345;
  for (std::size_t i = 0; i < px.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t kind = (i / 7) % 4;  // runs of transparent, opaque and translucent pixels
    const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : (seed >> 8) % 256;
    px[i] = a << 24 | (seed & 0xFFFFFF);
  }
  const PixelFormat formats[] = {PixelFormat::X8R8G8B8(), PixelFormat::X8B8G8R8(), PixelFormat::A8R8G8B8()};
  for (const PixelFormat& f : formats)
    for (const Color& tint : {Color(250, 240, 200), Color(90, 200, 255, 170), Color(255, 0, 128, 255)}) {
      SCOPED_TRACE(::testing::Message() << f.BytesPerPixel() << " bytes, alpha mask " << f.alphaMask << ", tint "
                                        << std::hex << tint.ToInt());
      // The whole window drawn in the upper half, the strips in the lower.
      Make(f, 0xFF336699, w + 4, 2 * h + 2);
      MemoryImage src(&t->app);
      src.SetBits(px.data(), w, h, true);
      img->Blt(&src, 2, 1, Rect(0, 0, w, h), tint, 0);
      for (int x = 0; x < w; x += 27) img->Blt(&src, 2 + x, h + 1, Rect(x, 0, std::min(27, w - x), h), tint, 0);
      ExpectLowerHalfAsUpper(w + 4, h);
    }
}

// An untinted blit draws four pixels at a time where it can: the same
// picture drawn whole and in strips three pixels wide, which take every pixel
// one by one, agree exactly, over runs of every kind and colours whose sums
// carry from one channel into the next.
TEST_F(Plain, UntintedWideRunsMatchPixelByPixel) {
  constexpr int w = 83, h = 4;
  std::vector<uint32_t> px(static_cast<std::size_t>(w * h));
  uint32_t seed = 777;
  for (std::size_t i = 0; i < px.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t kind = (i / 9) % 4;
    const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : (seed >> 8) % 256;
    px[i] = a << 24 | (kind == 3 ? 0xFFFFFFu : seed & 0xFFFFFF);
  }
  const PixelFormat formats[] = {PixelFormat::X8R8G8B8(), PixelFormat::X8B8G8R8(), PixelFormat::A8R8G8B8()};
  for (const PixelFormat& f : formats)
    for (const uint32_t fill : {0xFF336699u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(::testing::Message() << "alpha mask " << f.alphaMask << ", under " << std::hex << fill);
      Make(f, fill, w + 4, 2 * h + 2);
      MemoryImage src(&t->app);
      src.SetBits(px.data(), w, h, true);
      img->Blt(&src, 2, 1, Rect(0, 0, w, h), Color::White, 0);
      for (int x = 0; x < w; x += 3) img->Blt(&src, 2 + x, h + 1, Rect(x, 0, std::min(3, w - x), h), Color::White, 0);
      ExpectLowerHalfAsUpper(w + 4, h);
    }
}

// A blit walks only the columns of each row where its picture shows, so a
// frame with a transparent middle reads nothing of it. The mirrored blit of
// the mirrored picture, which walks every run, is the reference: over
// windows that begin and end inside, before and after the shown columns,
// with every kind of tint, on a palettised copy, and after the picture's
// bits change (its hole filled: the columns are found again).
TEST_F(Plain, BlitsWalkOnlyTheShownColumnsOfEachRow) {
  constexpr int w = 70, h = 5;
  auto picture = [&](bool filled) {
    // Few enough words for a palette: 50 colours at four alphas.
    std::vector<uint32_t> px(static_cast<std::size_t>(w * h), 0);
    const uint32_t alphas[] = {255, 200, 128, 1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Row 0 all shown, row 1 shown nowhere, the others at both ends,
        // at 30 to 33 and at single columns.
        const bool shown = filled || y == 0 || (y > 1 && (x < 4 || x >= 66 || (x >= 30 && x < 34) || x == 12 + y));
        const uint32_t a = shown ? alphas[(x + y) % 4] : 0;
        px[static_cast<std::size_t>(y * w + x)] = a << 24 | static_cast<uint32_t>((x * 37 + y * 11) % 50) * 0x030507u;
      }
    return px;
  };
  auto mirrored = [&](std::vector<uint32_t> px) {
    for (int y = 0; y < h; ++y) std::reverse(px.begin() + y * w, px.begin() + (y + 1) * w);
    return px;
  };
  const Color tints[] = {Color::White, Color(255, 255, 255, 120), Color(90, 200, 255, 170)};
  const int windows[][2] = {{0, w}, {1, 68}, {2, 31}, {31, 2}, {34, 32}, {4, 8}, {60, 10}, {13, 1}};
  Make(PixelFormat::X8R8G8B8(), 0xFF336699, w + 4, 2 * h + 2);
  for (const bool palettised : {false, true})
    for (const Color& tint : tints) {
      MemoryImage src(&t->app), reversed(&t->app);
      for (const bool filled : {false, true}) {
        const std::vector<uint32_t> px = picture(filled), back = mirrored(px);
        src.SetBits(px.data(), w, h, true);
        reversed.SetBits(back.data(), w, h, true);
        if (palettised) ASSERT_TRUE(src.Palletize());
        for (const auto& [x, width] : windows) {
          SCOPED_TRACE(::testing::Message() << "palette " << palettised << ", tint " << std::hex << tint.ToInt()
                                            << std::dec << ", filled " << filled << ", columns " << x << "+" << width);
          img->FillRect(Rect(0, 0, w + 4, 2 * h + 2), Color(0x33, 0x66, 0x99), 0);
          img->Blt(&src, 2, 1, Rect(x, 0, width, h), tint, 0);
          img->BltMirror(&reversed, 2, h + 1, Rect(w - x - width, 0, width, h), tint, 0);
          ExpectLowerHalfAsUpper(w + 4, h);
        }
      }
    }
}

// A grey-tinted blit (a picture drawn at part of its alpha) draws four
// pixels at a time from plain bits: the same picture from a palette, which
// takes every pixel one by one, comes out exactly alike, over runs of every
// kind, white over white whose sums carry out of their channels, and tints
// from nearly clear to opaque grey.
TEST_F(Plain, GreyTintedRunsMatchThePaletteWalk) {
  constexpr int w = 83, h = 4;
  const uint32_t colours[] = {0x00FFFFFFu, 0xFFFFFFFFu, 0xFF102030u, 0x80FFFFFFu, 0x01FFFFFFu,
                              0xFE808080u, 0x40C0A060u, 0x00000000u, 0xFF000000u, 0x7F00FF00u};
  std::vector<uint32_t> px(static_cast<std::size_t>(w * h));
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = colours[(i / 6 + i % 3) % std::size(colours)];
  const PixelFormat formats[] = {PixelFormat::X8R8G8B8(), PixelFormat::X8B8G8R8(), PixelFormat::A8R8G8B8()};
  const Color tints[] = {Color(255, 255, 255, 1), Color(255, 255, 255, 100), Color(255, 255, 255, 254),
                         Color(200, 200, 200, 77), Color(128, 128, 128, 255)};
  for (const PixelFormat& f : formats)
    for (const uint32_t fill : {0xFFFFFFFFu, 0xFF336699u})
      for (const Color& tint : tints) {
        SCOPED_TRACE(::testing::Message() << "alpha mask " << f.alphaMask << ", under " << std::hex << fill
                                          << ", tint " << tint.ToInt());
        Make(f, fill, w + 4, 2 * h + 2);
        MemoryImage plain(&t->app), palette(&t->app);
        plain.SetBits(px.data(), w, h, true);
        palette.SetBits(px.data(), w, h, true);
        ASSERT_TRUE(palette.Palletize());
        img->Blt(&plain, 2, 1, Rect(0, 0, w, h), tint, 0);
        img->Blt(&palette, 2, h + 1, Rect(0, 0, w, h), tint, 0);
        ExpectLowerHalfAsUpper(w + 4, h);
      }
}

// A translucent fill takes four pixels at a time where it can: the same fill
// over the same picture, drawn whole and in strips three pixels wide (which
// take every pixel one by one), agrees exactly, from no alpha to nearly
// opaque, over white, black and mixed pixels.
TEST_F(Plain, TranslucentWideFillsMatchPixelByPixel) {
  constexpr int w = 43, h = 3;
  std::vector<uint32_t> px(static_cast<std::size_t>(w * h));
  uint32_t seed = 4242;
  for (std::size_t i = 0; i < px.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    px[i] = 0xFF000000u | (i % 5 == 0 ? 0xFFFFFFu : i % 5 == 1 ? 0u : seed >> 8);
  }
  const PixelFormat formats[] = {PixelFormat::X8R8G8B8(), PixelFormat::X8B8G8R8(), PixelFormat::A8R8G8B8(),
                                 PixelFormat::R5G6B5()};
  const Color colours[] = {Color(200, 100, 50, 128), Color(255, 255, 255, 1), Color(255, 255, 255, 254),
                           Color(0, 0, 0, 0), Color(17, 240, 3, 77)};
  for (const PixelFormat& f : formats)
    for (const Color& colour : colours) {
      SCOPED_TRACE(::testing::Message() << f.BytesPerPixel() << " bytes, alpha mask " << f.alphaMask << ", colour "
                                        << std::hex << colour.ToInt());
      Make(f, 0xFF336699, w + 4, 2 * h + 2);
      MemoryImage src(&t->app);
      src.SetBits(px.data(), w, h, true);
      img->Blt(&src, 2, 1, Rect(0, 0, w, h), Color::White, 0);
      img->Blt(&src, 2, h + 1, Rect(0, 0, w, h), Color::White, 0);
      img->FillRect(Rect(2, 1, w, h), colour, 0);
      for (int x = 0; x < w; x += 3) img->FillRect(Rect(2 + x, h + 1, std::min(3, w - x), h), colour, 0);
      ExpectLowerHalfAsUpper(w + 4, h);
    }
}

TEST_F(Plain, BlitLeftOfTheImageDrawsTheSourcesRightColumns) {
  Make(PixelFormat::X8R8G8B8(), 0xFF000000, 100, 1);
  MemoryImage src(&t->app);
  std::vector<uint32_t> px(10);
  for (int i = 0; i < 10; ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i + 1);
  src.SetBits(px.data(), 10, 1, true);
  img->Blt(&src, -5, 0, Rect(0, 0, 10, 1), Color::White, 0);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(At(x, 0) & 0xFF, x < 5 ? static_cast<uint32_t>(x + 6) : 0u) << x;
  src.drawn = 0;
  img->Blt(&src, 200, 0, Rect(0, 0, 10, 1), Color::White, 0);
  EXPECT_EQ(src.drawn, 0);  // clipped to nothing: not drawn
}

TEST_F(Plain, ModesThatDrawNothingKeepTheMemoryCopies) {
  Make(PixelFormat::R5G6B5(), 0xFF000000, 4, 4);
  img->bits[0] = 0xFF00FF00;  // a picture only the bits hold
  img->FillRect(Rect(0, 0, 2, 2), Color::White, 2);
  img->DrawLine(0.0, 0.0, 3.0, 2.0, Color::White, 2);
  img->DrawLineAA(0.0, 0.0, 3.0, 2.0, Color::White, 1);
  img->Blt(img.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, 5);
  ASSERT_NE(img->bits, nullptr);
  EXPECT_EQ(img->bits[0], 0xFF00FF00u);
  EXPECT_EQ(At(0, 0), 0u);
}

// A destination with transparent or translucent pixels draws on its bits.
TEST_F(Plain, DestinationsWithAlphaDrawInMemory) {
  Make(PixelFormat::R5G6B5(), 0xFF000000, 4, 1);
  std::vector<uint32_t> px{0x80FFFFFF, 0xFF000000, 0x00000000, 0xFF000000};
  DDImage dest(&t->display);
  dest.SetBits(px.data(), 4, 1, true);
  MemoryImage src(&t->app);
  std::vector<uint32_t> red{0xFFFF0000, 0xFFFF0000};
  src.SetBits(red.data(), 2, 1, true);
  dest.Blt(&src, 1, 0, Rect(0, 0, 2, 1), Color::White, 0);
  dest.BltMirror(&src, 2, 0, Rect(0, 0, 2, 1), Color::White, 0);
  const uint8_t cov[4] = {255, 255, 255, 255};
  const ScanSpan span{0, 0, 4};
  dest.FillScanLinesWithCoverage(&span, 1, Color(0, 0, 255), 0, cov, 0, 0, 4, 1);
  EXPECT_EQ(dest.surface, nullptr);
  ASSERT_NE(dest.bits, nullptr);
  EXPECT_EQ(dest.bits[1] & 0xFFFFFF, 0x0000FEu);  // red, then the coverage's blue over it
  EXPECT_GT(dest.bits[0] & 0xFF, 0u);
}

TEST_F(Plain, CoverageOutsideItsMapChangesNothing) {
  Make(PixelFormat::X8R8G8B8(), 0xFF000000, 8, 3);
  const uint8_t cov[4] = {255, 255, 255, 255};  // 2 x 2 at (3, 1)
  const ScanSpan spans[] = {{0, 0, 8}, {1, 0, 8}, {2, 0, 8}};
  img->FillScanLinesWithCoverage(spans, 3, Color(0, 0, 255), 0, cov, 3, 1, 2, 2);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(At(x, y), (y >= 1 && x >= 3 && x < 5) ? 0xFDu : 0u) << x << "," << y;
}

TEST_F(Plain, SurfaceCopiesGoToThePlatformBlitterWithTheKey) {
  Make(PixelFormat::R5G6B5(), 0xFFFFFFFF, 4, 2);
  DDImage src(&t->display);
  std::vector<uint32_t> px{0x00000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  src.SetBits(px.data(), 4, 1, true);
  ASSERT_TRUE(src.GenerateDDSurface());
  // Under an outer lock the blit lets go of it and takes it again.
  ASSERT_TRUE(img->LockSurface());
  img->Blt(&src, 0, 0, Rect(0, 0, 4, 1), Color::White, 0);
  EXPECT_TRUE(img->surface->IsLocked());
  EXPECT_NE(img->lockedDesc.pixels, nullptr);
  ASSERT_TRUE(img->UnlockSurface());
  EXPECT_EQ(At(0, 0), 0xFFFFu);  // the key pixel is skipped
  EXPECT_EQ(At(1, 0), 0xF800u);
  EXPECT_EQ(At(3, 0), 0x001Fu);
  EXPECT_EQ(img->bits, nullptr);

  // Onto an image that only the platform may draw into: the copy arrives,
  // the blended blit does not.
  img->hardwareOnly = true;
  img->Blt(&src, 0, 1, Rect(0, 0, 4, 1), Color::White, 0);
  EXPECT_EQ(At(2, 1), 0x07E0u);
  img->Blt(&src, 0, 1, Rect(0, 0, 4, 1), Color(128, 128, 128), 0);
  img->FillRect(Rect(0, 1, 4, 1), Color::White, 0);
  EXPECT_EQ(At(2, 1), 0x07E0u);
}

TEST_F(Plain, CursorSaveAreasDrawOnTheirSurfacesIn3D) {
  Make(PixelFormat::X8R8G8B8(), 0xFF000000, 4, 1);
  MemoryImage src(&t->app);
  std::vector<uint32_t> px{0xFF112233};
  src.SetBits(px.data(), 1, 1, true);
  DDImage* area = t->display.newCursorAreaImage;
  ASSERT_NE(area, nullptr);
  t->display.is3D = true;
  area->Blt(&src, 2, 3, Rect(0, 0, 1, 1), Color::White, 0);
  img->Blt(&src, 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
  t->display.is3D = false;
  EXPECT_EQ(area->surface->PixelAt(2, 3), 0x112233u);
  // An ordinary image in 3D mode draws on its bits, which then replace the surface.
  EXPECT_EQ(img->surface, nullptr);
  ASSERT_NE(img->bits, nullptr);
  EXPECT_EQ(img->bits[0], 0xFF112233u);
}

// A lock the platform refuses: nothing is drawn and the memory copies stay.
TEST(SurfaceLockFailure, EveryOperationKeepsTheMemoryCopies) {
  const std::pair<const char*, std::function<void(DDImage&, MemoryImage&)>> ops[] = {
      {"fill", [](DDImage& i, MemoryImage&) { i.FillRect(Rect(0, 0, 2, 2), Color::White, 0); }},
      {"additive fill", [](DDImage& i, MemoryImage&) { i.FillRect(Rect(0, 0, 2, 2), Color::White, 1); }},
      {"line", [](DDImage& i, MemoryImage&) { i.DrawLine(0, 0, 3, 2, Color::White, 0); }},
      {"anti-aliased line", [](DDImage& i, MemoryImage&) { i.DrawLineAA(0, 0, 3, 2, Color::White, 0); }},
      {"coverage",
       [](DDImage& i, MemoryImage&) {
         static const uint8_t cov[4] = {255, 255, 255, 255};
         const ScanSpan s{0, 0, 4};
         i.FillScanLinesWithCoverage(&s, 1, Color::White, 0, cov, 0, 0, 4, 1);
       }},
      {"blit", [](DDImage& i, MemoryImage& s) { i.Blt(&s, 0, 0, Rect(0, 0, 2, 2), Color::White, 0); }},
      {"tinted blit", [](DDImage& i, MemoryImage& s) { i.Blt(&s, 0, 0, Rect(0, 0, 2, 2), Color(9, 9, 9), 0); }},
      {"additive blit", [](DDImage& i, MemoryImage& s) { i.Blt(&s, 0, 0, Rect(0, 0, 2, 2), Color::White, 1); }},
      {"multiply blit", [](DDImage& i, MemoryImage& s) { i.Blt(&s, 0, 0, Rect(0, 0, 2, 2), Color::White, 2); }},
      {"mirror", [](DDImage& i, MemoryImage& s) { i.BltMirror(&s, 0, 0, Rect(0, 0, 2, 2), Color::White, 0); }},
      {"mirror multiply",
       [](DDImage& i, MemoryImage& s) { i.BltMirror(&s, 0, 0, Rect(0, 0, 2, 2), Color::White, 2); }},
  };
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    TestDisplay t(PixelFormat::R5G6B5());
    ASSERT_EQ(t.Init(true), 0);
    std::vector<uint32_t> px(16, 0xFF000000);
    DDImage img(&t.display);
    img.SetBits(px.data(), 4, 4, true);
    ASSERT_TRUE(img.GenerateDDSurface());
    img.bits[0] = 0xFF00FF00;  // a picture only the bits hold
    MemoryImage src(&t.app);
    std::vector<uint32_t> sp(4, 0xFFFFFFFF);
    src.SetBits(sp.data(), 2, 2, true);
    t.faults->Inject(DisplayOp::Lock, DisplayResult::SurfaceLost, 5);
    op(img, src);
    t.faults->Clear();
    ASSERT_NE(img.bits, nullptr);
    EXPECT_EQ(img.bits[0], 0xFF00FF00u);
    EXPECT_EQ(img.surface->PixelAt(1, 0), 0u);
  }
}

}  // namespace
}  // namespace Kivo::testing

namespace Kivo::testing {
namespace {

// An image with a transparent pixel keeps a keyed surface and draws on its
// bits; once only the surface holds the picture and it cannot be locked,
// neither it nor a source in that state is drawn from or into.
TEST(UnreadablePicture, IsNeitherDrawnIntoNorDrawnFrom) {
  TestDisplay t(PixelFormat::R5G6B5());
  ASSERT_EQ(t.Init(true), 0);
  std::vector<uint32_t> px{0x00000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  DDImage keyed(&t.display);
  keyed.SetBits(px.data(), 4, 1, true);
  ASSERT_TRUE(keyed.GenerateDDSurface());
  keyed.DeleteAllNonSurfaceData();
  MemoryImage src(&t.app);
  src.SetBits(px.data(), 4, 1, true);
  MemoryImage memDest(&t.app);
  std::vector<uint32_t> grey(4, 0xFF808080);
  memDest.SetBits(grey.data(), 4, 1, true);
  DDImage surfDest(&t.display);
  surfDest.SetBits(grey.data(), 4, 1, true);
  ASSERT_TRUE(surfDest.GenerateDDSurface());
  const uint32_t surfBefore = surfDest.surface->PixelAt(1, 0);

  t.faults->Inject(DisplayOp::Lock, DisplayResult::SurfaceLost, 100);
  keyed.FillRect(Rect(0, 0, 4, 1), Color::White, 0);
  keyed.DrawLine(0, 0, 3, 0.5, Color::White, 0);
  keyed.Blt(&src, 0, 0, Rect(0, 0, 4, 1), Color::White, 0);
  keyed.BltMirror(&src, 0, 0, Rect(0, 0, 4, 1), Color::White, 1);
  memDest.Blt(&keyed, 0, 0, Rect(0, 0, 4, 1), Color::White, 0);
  memDest.Blt(&keyed, 0, 0, Rect(0, 0, 4, 1), Color::White, 1);
  surfDest.bits[1] = 0xFF00FF00;  // a picture only the bits hold
  surfDest.Blt(&keyed, 0, 0, Rect(0, 0, 4, 1), Color(1, 2, 3), 0);
  t.faults->Clear();

  ASSERT_NE(keyed.surface, nullptr);
  EXPECT_EQ(keyed.surface->PixelAt(1, 0), 0xF800u);
  EXPECT_EQ(memDest.bits[1], 0xFF808080u);
  ASSERT_NE(surfDest.bits, nullptr);
  EXPECT_EQ(surfDest.bits[1], 0xFF00FF00u);
  EXPECT_EQ(surfDest.surface->PixelAt(1, 0), surfBefore);
}

TEST(SurfaceBltF, PlacesThePictureLikeTheRotatedBlitAtNoAngle) {
  TestDisplay t(PixelFormat::X8R8G8B8());
  ASSERT_EQ(t.Init(true), 0);
  const std::vector<uint32_t> base = Gradient(W, H, 0x405060);
  std::vector<uint32_t> sp = Gradient(4, 3, 0x111111);
  MemoryImage src(&t.app);
  src.SetBits(sp.data(), 4, 3, true);
  DDImage a(&t.display), b(&t.display);
  for (DDImage* d : {&a, &b}) {
    d->SetBits(base.data(), W, H, true);
    ASSERT_TRUE(d->GenerateDDSurface());
  }
  src.drawn = 0;
  a.BltF(&src, 2.5f, 1.25f, Rect(0, 0, 4, 3), Rect(0, 0, W, H), Color::White, 0);
  EXPECT_EQ(src.drawn, 1);
  b.BltRotated(&src, 2.5f, 1.25f, Rect(0, 0, 4, 3), Rect(0, 0, W, H), Color::White, 0, 0.0, 0.0f, 0.0f);
  const uint32_t* pa = a.GetBits();
  const uint32_t* pb = b.GetBits();
  ASSERT_NE(pa, nullptr);
  ASSERT_NE(pb, nullptr);
  for (int i = 0; i < W * H; ++i) EXPECT_EQ(pa[i], pb[i]) << i;
  EXPECT_NE(pa[2 * W + 4], base[2 * W + 4]);  // something was drawn
}

}  // namespace
}  // namespace Kivo::testing

namespace Kivo::testing {
namespace {

// An image with a transparent pixel gets the plain line, drawn on its bits,
// for an anti-aliased one; an image only the platform draws into keeps its
// memory copies when a fill or line skips it.
TEST(SurfaceLineRoads, TransparentImagesGetThePlainLineAndSkippedDrawingsKeepTheBits) {
  TestDisplay t(PixelFormat::X8R8G8B8());
  ASSERT_EQ(t.Init(true), 0);
  std::vector<uint32_t> px(8 * 4, 0xFF000000);
  px[31] = 0x00000000;
  DDImage keyed(&t.display);
  keyed.SetBits(px.data(), 8, 4, true);
  MemoryImage plain(&t.app);
  plain.SetBits(px.data(), 8, 4, true);
  keyed.DrawLineAA(0.0, 0.0, 7.0, 2.0, Color(0, 0, 255), 0);
  plain.DrawLine(0.0, 0.0, 7.0, 2.0, Color(0, 0, 255), 0);
  ASSERT_NE(keyed.bits, nullptr);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(keyed.bits[i], plain.bits[i]) << i;

  px[31] = 0xFF000000;
  DDImage hw(&t.display);
  hw.SetBits(px.data(), 8, 4, true);
  ASSERT_TRUE(hw.GenerateDDSurface());
  hw.hardwareOnly = true;
  hw.FillRect(Rect(0, 0, 8, 4), Color::White, 0);
  hw.DrawLine(0.0, 0.0, 7.0, 3.0, Color::White, 0);
  ASSERT_NE(hw.bits, nullptr);
  EXPECT_EQ(hw.surface->PixelAt(3, 1), 0u);
}

}  // namespace
}  // namespace Kivo::testing
