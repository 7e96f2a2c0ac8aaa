// Stretched, rotated, matrix and triangle drawing on surface images: the
// surface road against the memory routines in every surface format, the
// memory road for images with alpha, transparency or a 3D display, and what
// is kept when nothing can be drawn.
#include "framework/display/DDImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Matrix3.h"
#include "framework/raster/TriangleRasteriser.h"
#include "framework/support/DisplayFixture.h"
#include "framework/support/RecordingImage.h"

namespace Kivo::testing {
namespace {

using platform::DisplayOp;
using platform::DisplayResult;
using platform::PixelFormat;

constexpr int kW = 16, kH = 12;
const Rect kAll(0, 0, kW, kH);

std::vector<uint32_t> Background() {
  std::vector<uint32_t> bg(static_cast<std::size_t>(kW * kH));
  for (std::size_t i = 0; i < bg.size(); ++i) bg[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x2B3C4Du & 0xFFFFFF);
  return bg;
}

// The images the operations draw from, bound to one display's application.
struct Sources {
  MemoryImage small;   // 6 x 4: opaque, translucent and transparent pixels
  MemoryImage large;   // 12 x 8 gradient, opaque
  MemoryImage sheet;   // 8 x 4, the parent of a sub-image
  MemoryImage window;  // the right half of the sheet

  explicit Sources(AppImageServices* app) : small(app), large(app), sheet(app), window(app) {
    std::vector<uint32_t> s{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0x80FF8000, 0x00000000,
                            0xFF808080, 0xC0102030, 0xFF204060, 0xFFF0E0D0, 0x40FFFFFF, 0xFF000000,
                            0xFF336699, 0xFF996633, 0x00FFFFFF, 0xFF123456, 0xFF654321, 0xE0ABCDEF,
                            0xFFFEDCBA, 0xFF0F0F0F, 0xFFF0F0F0, 0x9955AA55, 0xFF111111, 0xFFEEEEEE};
    small.SetBits(s.data(), 6, 4, true);
    std::vector<uint32_t> l(96);
    for (int i = 0; i < 96; ++i)
      l[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<uint32_t>((i % 12) * 20) << 16 |
                                       static_cast<uint32_t>((i / 12) * 30) << 8 | static_cast<uint32_t>(i * 7 & 0xFF);
    large.SetBits(l.data(), 12, 8, true);
    std::vector<uint32_t> h(32);
    for (int i = 0; i < 32; ++i) h[static_cast<std::size_t>(i)] = (i % 8 < 4) ? 0xFF0000FFu : 0xFF00C000u | static_cast<uint32_t>(i * 5);
    h[13] = 0x80FF0000;
    sheet.SetBits(h.data(), 8, 4, true);
    window.SetParentRect(&sheet, Rect(4, 0, 4, 4));
  }
};

Matrix3 Affine(float a, float b, float c, float d) {
  Matrix3 m;
  m.m[0][0] = a;
  m.m[0][1] = b;
  m.m[1][0] = c;
  m.m[1][1] = d;
  return m;
}

std::vector<TriVertex> Triangles() {
  auto v = [](float x, float y, float u, float w, uint32_t colour) {
    TriVertex t;
    t.x = x;
    t.y = y;
    t.u = u;
    t.v = w;
    t.color = colour;
    return t;
  };
  return {v(1.5f, 1.25f, 0, 0, 0), v(13.5f, 2.75f, 1, 0, 0), v(3.25f, 10.5f, 0, 1, 0),
          v(13.5f, 2.75f, 1, 0, 0xFFFF8040u), v(15.75f, 11.5f, 1, 1, 0x80FFFFFFu), v(3.25f, 10.5f, 0, 1, 0)};
}

struct Operation {
  const char* name;
  std::function<void(Image&, Sources&)> draw;
  // How many steps of a surface channel the surface kernels may lie from
  // the memory routine's result put into the format.
  int tolerance = 0;
};

// The largest difference of two native pixels in steps of any channel.
int StepsApart(uint32_t a, uint32_t b, const PixelFormat& f) {
  int worst = 0;
  for (const uint32_t m : {f.redMask, f.greenMask, f.blueMask}) {
    const int shift = std::countr_zero(m);
    const int va = static_cast<int>((a & m) >> shift), vb = static_cast<int>((b & m) >> shift);
    worst = std::max(worst, std::abs(va - vb));
  }
  return worst;
}

// The rotated blit's surface kernels blend with weights that never reach a
// whole 256 and keep the destination's share, where the memory routine
// takes a nearly opaque mix outright.
constexpr int kRotatedSteps = 3;
// The stretches blend premultiplied display-format samples on the surface.
constexpr int kStretchSteps = 2;
// The rasteriser blends 16-bit surface pixels with 5-bit weights.
constexpr int kRasterSteps = 3;

// Operations the memory images draw alike, up to the tolerance.
std::vector<Operation> SharedOperations() {
  const Color tint(200, 100, 50, 180);
  return {
      // Sizes whose samples never fall on a source pixel's edge, where the
      // surface's 16.16 steps and the memory routine's reals may round apart.
      {"fast stretch up, partly outside",
       [](Image& d, Sources& s) { d.StretchBlt(&s.small, Rect(-2, 3, 11, 9), Rect(0, 0, 6, 4), kAll, Color::White, 0, true); }, kStretchSteps},
      {"fast stretch down, clipped",
       [](Image& d, Sources& s) { d.StretchBlt(&s.large, Rect(3, 1, 7, 5), Rect(1, 0, 11, 8), Rect(4, 0, 9, 5), Color::White, 0, true); }, kStretchSteps},
      {"filtered stretch up",
       [](Image& d, Sources& s) { d.StretchBlt(&s.small, Rect(1, 1, 13, 9), Rect(0, 0, 6, 4), kAll, Color::White, 0, false); }, kStretchSteps},
      {"filtered stretch down, partly outside",
       [](Image& d, Sources& s) { d.StretchBlt(&s.large, Rect(9, 7, 9, 6), Rect(0, 0, 12, 8), Rect(0, 0, 30, 30), Color::White, 0, false); }, kStretchSteps},
      {"rotated",
       [](Image& d, Sources& s) { d.BltRotated(&s.small, 4.5f, 3.25f, Rect(0, 0, 6, 4), kAll, Color::White, 0, 0.7, 3.0f, 2.0f); }, kRotatedSteps},
      {"rotated tinted, clipped",
       [tint](Image& d, Sources& s) { d.BltRotated(&s.large, 2.0f, 1.5f, Rect(0, 0, 12, 8), Rect(3, 2, 10, 8), tint, 0, -2.1, 6.0f, 4.0f); }, kRotatedSteps},
      {"rotated additive",
       [](Image& d, Sources& s) { d.BltRotated(&s.small, 6.0f, 4.0f, Rect(0, 0, 6, 4), kAll, Color::White, 1, 1.2, 1.5f, 2.5f); }, kRotatedSteps},
      {"float position, partly outside",
       [](Image& d, Sources& s) { d.BltF(&s.large, 9.5f, 6.0f, Rect(0, 0, 12, 8), kAll, Color::White, 0); }, kRotatedSteps},
      {"matrix",
       [](Image& d, Sources& s) { d.BltMatrix(&s.small, 8.0f, 6.0f, Affine(1.5f, -1.0f, 1.0f, 1.5f), kAll, Color::White, 0, Rect(0, 0, 6, 4), false); }, kRasterSteps},
      {"matrix filtered, tinted",
       [tint](Image& d, Sources& s) { d.BltMatrix(&s.large, 7.25f, 5.5f, Affine(0.75f, 0.5f, -0.5f, 0.75f), Rect(1, 1, 13, 10), tint, 0, Rect(0, 0, 12, 8), true); }, kRasterSteps},
      {"triangles from a sub-image",
       [](Image& d, Sources& s) {
         const auto v = Triangles();
         d.DrawTrianglesTex(&s.window, v.data(), 2, kAll, Color::White, 0, 0.5f, -0.25f, false);
       }, kRasterSteps},
      {"triangles untextured",
       [tint](Image& d, Sources&) {
         auto v = Triangles();
         for (auto& p : v) p.color = p.color == 0 ? 0xFF20C040u : p.color;
         d.DrawTrianglesTex(nullptr, v.data(), 2, Rect(2, 0, 12, 12), tint, 0, 0, 0, true);
       }, kRasterSteps},
  };
}

// Copies a background through the surface format and back, so that the
// memory reference starts from what the surface can hold.
std::vector<uint32_t> Representable(TestDisplay& t, std::vector<uint32_t> px) {
  DDImage probe(&t.display);
  probe.SetBits(px.data(), kW, kH, true);
  EXPECT_TRUE(probe.GenerateDDSurface());
  probe.DeleteAllNonSurfaceData();
  const uint32_t* back = probe.GetBits();
  return std::vector<uint32_t>(back, back + kW * kH);
}

struct FormatCase {
  const char* name;
  PixelFormat format;
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

class SurfaceRoad : public ::testing::TestWithParam<FormatCase> {
 protected:
  void SetUp() override { TriangleRasteriser::FillTable(); }
};

TEST_P(SurfaceRoad, AgreesWithTheMemoryRoutines) {
 for (const int padding : {8, 5}) {
  // Rows padded by an odd number of bytes: a row is found by its pitch in
  // bytes, never by a count of pixels; the rasteriser, which wants aligned
  // rows, then draws through a window.
  SCOPED_TRACE(padding);
  TestDisplay t(GetParam().format, padding);
  ASSERT_EQ(t.Init(true), 0);
  Sources src(&t.app);
  const std::vector<uint32_t> base = Representable(t, Background());
  for (const Operation& op : SharedOperations()) {
    SCOPED_TRACE(op.name);
    MemoryImage ref(&t.app);
    ref.SetBits(base.data(), kW, kH, false);
    ref.SetImageMode(false, false);
    op.draw(ref, src);

    DDImage img(&t.display);
    img.SetBits(base.data(), kW, kH, true);
    ASSERT_TRUE(img.GenerateDDSurface());
    op.draw(img, src);
    EXPECT_EQ(img.bits, nullptr);  // drawn on the surface: the memory copies are gone
    ASSERT_NE(img.surface, nullptr);
    const PixelFormat f = img.surface->Format();
    int changed = 0, worst = 0, at = 0;
    for (int i = 0; i < kW * kH; ++i) {
      const uint32_t expected = DDImage::ToNative(ref.bits[i], t.display, f);
      const int d = StepsApart(img.surface->PixelAt(i % kW, i / kW), expected, f);
      if (d > worst) {
        worst = d;
        at = i;
      }
      changed += ref.bits[i] != base[static_cast<std::size_t>(i)];
    }
    EXPECT_LE(worst, op.tolerance) << "at " << at % kW << "," << at / kW;
    EXPECT_GT(changed, 0);  // the case draws something
  }
 }
}

INSTANTIATE_TEST_SUITE_P(Formats, SurfaceRoad,
                         ::testing::Values(FormatCase{"X8R8G8B8", PixelFormat::X8R8G8B8()},
                                           FormatCase{"R5G6B5", PixelFormat::R5G6B5()},
                                           FormatCase{"X1R5G5B5", PixelFormat::X1R5G5B5()},
                                           FormatCase{"X8B8G8R8", PixelFormat::X8B8G8R8()},
                                           FormatCase{"B5G6R5", PixelFormat::B5G6R5()},
                                           FormatCase{"A8R8G8B8", PixelFormat::A8R8G8B8()}),
                         [](const auto& info) { return std::string(info.param.name); });

// The blits a scissor keeps to: the stretches (point-sampled, mirrored,
// additive and filtered), the rotated and the matrix blits.
std::vector<Operation> ScissoredOperations() {
  std::vector<Operation> ops;
  for (Operation& op : SharedOperations()) {
    const std::string name = op.name;
    if (name.rfind("triangles", 0) != 0 && name.rfind("float", 0) != 0) ops.push_back(op);
  }
  ops.push_back({"fast stretch mirrored", [](Image& d, Sources& s) {
                   d.StretchBltMirror(&s.small, Rect(1, 2, 13, 7), Rect(0, 0, 6, 4), kAll, Color::White, 0, true);
                 }});
  ops.push_back({"fast stretch additive, tinted", [](Image& d, Sources& s) {
                   d.StretchBlt(&s.small, Rect(0, 1, 15, 10), Rect(0, 0, 6, 4), kAll, Color(255, 200, 100, 200), 1,
                                true);
                 }});
  return ops;
}

// Under a scissor each pixel inside the box gets what the blit gives it
// without one, and each outside keeps what it held, in every surface format
// and through a window (the odd padding) as well.
TEST_P(SurfaceRoad, ScissoredBlitsDrawTheBoxAsTheWholeBlitDoes) {
  for (const int padding : {8, 5}) {
    SCOPED_TRACE(padding);
    TestDisplay t(GetParam().format, padding);
    ASSERT_EQ(t.Init(true), 0);
    Sources src(&t.app);
    const std::vector<uint32_t> base = Representable(t, Background());
    auto fresh = [&](DDImage& img) {
      img.SetBits(base.data(), kW, kH, true);
      ASSERT_TRUE(img.GenerateDDSurface());
    };
    DDImage untouched(&t.display);
    fresh(untouched);
    for (const Operation& op : ScissoredOperations()) {
      SCOPED_TRACE(op.name);
      DDImage whole(&t.display);
      fresh(whole);
      op.draw(whole, src);
      for (const Rect& box : {Rect(3, 2, 7, 5), Rect(0, 0, 5, 12), Rect(9, 6, 20, 20), Rect(6, 4, 1, 1)}) {
        SCOPED_TRACE(::testing::Message() << box.x << "," << box.y << " " << box.width << "x" << box.height);
        DDImage cut(&t.display);
        fresh(cut);
        {
          const DDImage::ScopedBlitScissor scissor(cut, box);
          op.draw(cut, src);
        }
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) {
            const bool inside = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
            ASSERT_EQ(cut.surface->PixelAt(x, y), (inside ? whole : untouched).surface->PixelAt(x, y))
                << "at " << x << "," << y;
          }
      }
    }
  }
}

// Images with translucent or transparent pixels, and every image while the
// display runs in 3D, are drawn on their bits by the memory routines and get
// no surface (a colour-keyed one would lose the transparent pixels).
enum class MemoryReason { Translucent, Transparent, Display3D };
void PrintTo(MemoryReason r, std::ostream* os) {
  *os << (r == MemoryReason::Translucent ? "translucent" : r == MemoryReason::Transparent ? "transparent" : "3D");
}

class MemoryRoad : public ::testing::TestWithParam<MemoryReason> {
 protected:
  void SetUp() override { TriangleRasteriser::FillTable(); }
};

TEST_P(MemoryRoad, DrawsTheBitsAndMakesNoSurface) {
  TestDisplay t;
  t.state.is3D = GetParam() == MemoryReason::Display3D;
  t.Init(true);
  t.app.display = t.display;
  Sources src(&t.app);
  std::vector<uint32_t> base = Background();
  if (GetParam() == MemoryReason::Translucent) base[20] = 0x80102030;
  if (GetParam() == MemoryReason::Transparent) {
    base[20] = 0x00000000;
    base[100] = 0x00FFFFFF;
  }
  for (const Operation& op : SharedOperations()) {
    SCOPED_TRACE(op.name);
    MemoryImage ref(&t.app);
    ref.SetBits(base.data(), kW, kH, true);
    op.draw(ref, src);
    DDImage img(&t.display);
    img.SetBits(base.data(), kW, kH, true);
    op.draw(img, src);
    EXPECT_EQ(img.surface, nullptr);
    ASSERT_NE(img.bits, nullptr);
    for (int i = 0; i < kW * kH; ++i) EXPECT_EQ(img.bits[i], ref.bits[i]) << "pixel " << i % kW << "," << i / kW;
  }
}

INSTANTIATE_TEST_SUITE_P(Reasons, MemoryRoad,
                         ::testing::Values(MemoryReason::Translucent, MemoryReason::Transparent,
                                           MemoryReason::Display3D));

// Every operation, including the ones the memory images lack.
std::vector<Operation> AllOperations() {
  std::vector<Operation> ops = SharedOperations();
  ops.push_back({"mirrored stretch", [](Image& d, Sources& s) {
                   d.StretchBltMirror(&s.small, Rect(2, 2, 9, 7), Rect(0, 0, 6, 4), kAll, Color::White, 0, true);
                 }});
  ops.push_back({"tinted fast stretch", [](Image& d, Sources& s) {
                   d.StretchBlt(&s.small, Rect(2, 2, 9, 7), Rect(0, 0, 6, 4), kAll, Color(90, 200, 40, 200), 0, true);
                 }});
  ops.push_back({"additive filtered stretch", [](Image& d, Sources& s) {
                   d.StretchBlt(&s.small, Rect(2, 2, 9, 7), Rect(0, 0, 6, 4), kAll, Color::White, 1, false);
                 }});
  return ops;
}

class SurfaceFixture : public ::testing::Test {
 protected:
  TestDisplay t{PixelFormat::R5G6B5()};
  void SetUp() override {
    TriangleRasteriser::FillTable();
    ASSERT_EQ(t.Init(true), 0);
  }
  // An opaque image on a surface whose bits also hold a picture the surface
  // does not: they are still wanted when nothing is drawn.
  std::unique_ptr<DDImage> WithPrivateBits() {
    auto img = std::make_unique<DDImage>(&t.display);
    const std::vector<uint32_t> base = Background();
    img->SetBits(base.data(), kW, kH, true);
    EXPECT_TRUE(img->GenerateDDSurface());
    img->bits[0] = 0xFF00FF00;
    return img;
  }
};

TEST_F(SurfaceFixture, FailedLockDrawsNothingAndKeepsTheMemoryCopies) {
  Sources src(&t.app);
  for (const Operation& op : AllOperations()) {
    SCOPED_TRACE(op.name);
    auto img = WithPrivateBits();
    const uint32_t before = img->surface->PixelAt(5, 5);
    t.faults->Inject(DisplayOp::Lock, DisplayResult::SurfaceLost, 1);
    op.draw(*img, src);
    t.faults->Clear();
    ASSERT_NE(img->bits, nullptr);
    EXPECT_EQ(img->bits[0], 0xFF00FF00u);
    EXPECT_EQ(img->surface->PixelAt(5, 5), before);
    EXPECT_EQ(img->lockCount, 0);
  }
}

TEST_F(SurfaceFixture, DrawingWhollyOutsideChangesNothing) {
  Sources src(&t.app);
  const Rect far(40, 30, 6, 4);
  const auto v = Triangles();
  const std::vector<std::function<void(Image&)>> draws = {
      [&](Image& d) { d.StretchBlt(&src.small, far, Rect(0, 0, 6, 4), kAll, Color::White, 0, true); },
      [&](Image& d) { d.StretchBlt(&src.small, Rect(-20, 2, 8, 8), Rect(0, 0, 6, 4), kAll, Color::White, 0, false); },
      [&](Image& d) { d.StretchBltMirror(&src.small, far, Rect(0, 0, 6, 4), kAll, Color::White, 0, true); },
      [&](Image& d) { d.StretchBlt(&src.small, Rect(0, 0, 8, 8), Rect(0, 0, 6, 4), Rect(20, 20, 5, 5), Color::White, 0, true); },
      [&](Image& d) { d.BltRotated(&src.small, 30.0f, -20.0f, Rect(0, 0, 6, 4), kAll, Color::White, 0, 0.5, 3, 2); },
      [&](Image& d) { d.BltMatrix(&src.small, -30.0f, 6.0f, Matrix3(), kAll, Color::White, 0, Rect(0, 0, 6, 4), false); },
      [&](Image& d) { d.DrawTrianglesTex(&src.small, v.data(), 2, kAll, Color::White, 0, 100.0f, 0, false); },
  };
  for (std::size_t i = 0; i < draws.size(); ++i) {
    SCOPED_TRACE(i);
    auto img = WithPrivateBits();
    draws[i](*img);
    ASSERT_NE(img->bits, nullptr);
    EXPECT_EQ(img->bits[0], 0xFF00FF00u);
  }
}

TEST_F(SurfaceFixture, UnreadableSourcesAreNotDrawnFrom) {
  // A plain image has no pixels to read; a surface image on a surface that
  // cannot be read back yields none either.
  RecordingImage plain(6, 4);
  std::vector<uint32_t> px(24, 0xFFFFFFFF);
  DDImage locked(&t.display);
  locked.SetBits(px.data(), 6, 4, true);
  ASSERT_TRUE(locked.GenerateDDSurface());
  locked.DeleteAllNonSurfaceData();
  locked.hardwareOnly = true;
  for (Image* source : {static_cast<Image*>(&plain), static_cast<Image*>(&locked)}) {
    const std::vector<std::function<void(Image&)>> draws = {
        [&](Image& d) { d.StretchBlt(source, Rect(1, 1, 9, 7), Rect(0, 0, 6, 4), kAll, Color::White, 0, false); },
        [&](Image& d) { d.StretchBlt(source, Rect(1, 1, 9, 7), Rect(0, 0, 6, 4), kAll, Color(1, 2, 3), 0, true); },
        [&](Image& d) { d.StretchBltMirror(source, Rect(1, 1, 9, 7), Rect(0, 0, 6, 4), kAll, Color::White, 0, true); },
        [&](Image& d) { d.BltRotated(source, 3.0f, 2.0f, Rect(0, 0, 6, 4), kAll, Color::White, 0, 0.4, 3, 2); },
        [&](Image& d) { d.BltMatrix(source, 8.0f, 6.0f, Matrix3(), kAll, Color::White, 0, Rect(0, 0, 6, 4), false); },
    };
    for (std::size_t i = 0; i < draws.size(); ++i) {
      SCOPED_TRACE(i);
      auto img = WithPrivateBits();
      draws[i](*img);
      ASSERT_NE(img->bits, nullptr);
      EXPECT_EQ(img->bits[0], 0xFF00FF00u);
    }
  }
  EXPECT_EQ(locked.bits, nullptr);
}

// At a scale of one the mirrored, tinted and additive stretches are the
// blit: exactly on the memory road, within a step on the surface.
TEST_F(SurfaceFixture, UnscaledStretchesAreTheBlit) {
  Sources src(&t.app);
  struct Case {
    bool mirror;
    Color color;
    int mode;
    bool fast;
  };
  const Case cases[] = {{true, Color::White, 0, true},           {true, Color(250, 120, 30, 160), 0, false},
                        {true, Color::White, 1, true},           {false, Color(40, 220, 90, 255), 0, true},
                        {false, Color(128, 128, 128, 200), 0, true}, {false, Color::White, 1, true},
                        {false, Color(200, 60, 250, 100), 1, true}, {true, Color::White, 2, true},
                        {false, Color(255, 200, 100, 220), 2, true}};
  std::vector<uint32_t> base = Background();
  for (const bool memoryRoad : {false, true}) {
    if (memoryRoad) base[7] = 0x00000000;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "memory " << memoryRoad << " mirror " << c.mirror << " mode " << c.mode
                                        << " colour " << c.color.ToInt());
      DDImage stretched(&t.display), blitted(&t.display);
      for (DDImage* d : {&stretched, &blitted}) d->SetBits(base.data(), kW, kH, true);
      const Rect dest(-2, 3, 6, 4);  // partly outside on the left
      if (c.mirror) {
        stretched.StretchBltMirror(&src.small, dest, Rect(0, 0, 6, 4), kAll, c.color, c.mode, c.fast);
        blitted.BltMirror(&src.small, dest.x, dest.y, Rect(0, 0, 6, 4), c.color, c.mode);
      } else {
        stretched.StretchBlt(&src.small, dest, Rect(0, 0, 6, 4), kAll, c.color, c.mode, c.fast);
        blitted.Blt(&src.small, dest.x, dest.y, Rect(0, 0, 6, 4), c.color, c.mode);
      }
      EXPECT_EQ(stretched.surface == nullptr, memoryRoad);
      const std::vector<uint32_t> before = memoryRoad ? base : Representable(t, base);
      const uint32_t* a = stretched.GetBits();
      const uint32_t* b = blitted.GetBits();
      ASSERT_TRUE(a != nullptr && b != nullptr);
      // On the surface the stretch blends each sample by its own rule, the
      // blit by its packed one: a step apart at most.
      const PixelFormat f = PixelFormat::R5G6B5();
      int changed = 0;
      for (int i = 0; i < kW * kH; ++i) {
        if (memoryRoad) {
          EXPECT_EQ(a[i], b[i]) << "pixel " << i % kW << "," << i / kW;
        } else {
          EXPECT_LE(StepsApart(DDImage::ToNative(a[i], t.display, f), DDImage::ToNative(b[i], t.display, f), f), 1)
              << "pixel " << i % kW << "," << i / kW;
        }
        changed += a[i] != before[static_cast<std::size_t>(i)];
      }
      // The memory blits know no multiplied mode; the surface blits do.
      if (!(memoryRoad && c.mode == 2)) {
        EXPECT_GT(changed, 0);
      }
    }
  }
}

TEST_F(SurfaceFixture, PointSampledStretchesPickSourcePixelsByStep) {
  // Distinct 5-6-5 colours, so every surface pixel names its source pixel.
  std::vector<uint32_t> row(10);
  // Red 24 i + 4 lands in 5-bit step 3 i whether copied or blended (24 i + 3).
  for (int i = 0; i < 10; ++i) row[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(i * 24 + 4) << 16;
  MemoryImage line(&t.app);
  line.SetBits(row.data(), 10, 1, true);
  auto sampled = [&](DDImage& img, int x) { return (img.surface->PixelAt(x, 0) >> 11) * 8 / 24; };
  auto fresh = [&] {
    auto img = std::make_unique<DDImage>(&t.display);
    std::vector<uint32_t> black(static_cast<std::size_t>(kW), 0xFF000000);
    img->SetBits(black.data(), kW, 1, true);
    EXPECT_TRUE(img->GenerateDDSurface());
    return img;
  };
  struct Case {
    bool mirror;
    Rect dest, src, clip;
    std::vector<uint32_t> columns;  // source column at each destination pixel from dest.x
  };
  const Case cases[] = {
      {false, Rect(0, 0, 3, 1), Rect(0, 0, 10, 1), kAll, {0, 3, 6}},
      {false, Rect(2, 0, 6, 1), Rect(1, 0, 3, 1), kAll, {1, 1, 2, 2, 3, 3}},
      {true, Rect(0, 0, 3, 1), Rect(0, 0, 3, 1), kAll, {2, 1, 0}},
      {true, Rect(1, 0, 6, 1), Rect(4, 0, 3, 1), kAll, {6, 6, 5, 5, 4, 4}},
      // Cut on the right: the mirrored form drops the cut part from the
      // source's left end, the plain one from its right end.
      {true, Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), Rect(0, 0, 3, 1), {3, 2, 1}},
      {false, Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), Rect(0, 0, 3, 1), {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mirror " << c.mirror << " width " << c.dest.width);
    auto img = fresh();
    if (c.mirror)
      img->StretchBltMirror(&line, c.dest, c.src, c.clip, Color::White, 0, true);
    else
      img->StretchBlt(&line, c.dest, c.src, c.clip, Color::White, 0, true);
    for (std::size_t k = 0; k < c.columns.size(); ++k)
      EXPECT_EQ(sampled(*img, c.dest.x + static_cast<int>(k)), c.columns[k]) << "at " << k;
  }
}

TEST_F(SurfaceFixture, SurfaceToSurfaceStretchUsesTheBlitter) {
  std::vector<uint32_t> px{0xFFF80000, 0x00000000, 0xFF0000F8, 0xFF00FC00};
  DDImage sprite(&t.display);
  sprite.SetBits(px.data(), 2, 2, true);  // one transparent pixel: colour-keyed
  ASSERT_TRUE(sprite.GenerateDDSurface());

  auto img = WithPrivateBits();
  const uint32_t under = img->surface->PixelAt(3, 1);
  img->StretchBlt(&sprite, Rect(1, 1, 4, 4), Rect(0, 0, 2, 2), kAll, Color::White, 0, true);
  EXPECT_EQ(img->bits, nullptr);
  EXPECT_EQ(img->surface->PixelAt(1, 1), 0xF800u);  // copied, not blended
  EXPECT_EQ(img->surface->PixelAt(2, 2), 0xF800u);
  EXPECT_EQ(img->surface->PixelAt(3, 1), under);    // the key keeps the old pixel
  EXPECT_EQ(img->surface->PixelAt(4, 4), 0x07E0u);

  // A failing blit draws nothing and keeps the memory copies; a tinted
  // stretch does not need the blitter.
  for (const Color& c : {Color::White, Color(255, 255, 255, 254)}) {
    auto other = WithPrivateBits();
    const uint32_t old = other->surface->PixelAt(1, 1);
    t.faults->Inject(DisplayOp::Blt, DisplayResult::SurfaceBusy, 1);
    other->StretchBlt(&sprite, Rect(1, 1, 4, 4), Rect(0, 0, 2, 2), kAll, c, 0, true);
    t.faults->Clear();
    const bool tinted = !(c == Color::White);
    EXPECT_EQ(other->bits == nullptr, tinted);
    EXPECT_EQ(other->surface->PixelAt(1, 1) != old, tinted);
  }

  // A destination with transparent pixels stays in memory, whatever the source.
  std::vector<uint32_t> holes = Background();
  holes[3] = 0x00000000;
  DDImage keyed(&t.display);
  keyed.SetBits(holes.data(), kW, kH, true);
  keyed.StretchBlt(&sprite, Rect(1, 1, 4, 4), Rect(0, 0, 2, 2), kAll, Color::White, 0, true);
  EXPECT_EQ(keyed.surface, nullptr);
  ASSERT_NE(keyed.bits, nullptr);
  EXPECT_EQ(keyed.bits[3], 0u);
  EXPECT_GT((keyed.bits[kW + 1] >> 16) & 0xFF, 0xF0u);  // blended by the memory stretch
  EXPECT_EQ(keyed.bits[kW + 1] & 0xFFFF, 0u);

  // An outer lock is given back to the caller after the blit.
  auto held = WithPrivateBits();
  ASSERT_TRUE(held->LockSurface());
  held->StretchBlt(&sprite, Rect(1, 1, 4, 4), Rect(0, 0, 2, 2), kAll, Color::White, 0, true);
  EXPECT_TRUE(held->surface->IsLocked());
  EXPECT_EQ(held->lockCount, 1);
  EXPECT_TRUE(held->UnlockSurface());
  EXPECT_EQ(held->surface->PixelAt(1, 1), 0xF800u);
}

TEST(DDImageStretch, TintedFilteredStretchIsTintedOnBothRoads) {
  // The memory images' filtered stretch has no tint; surface images apply it
  // by blitting the filtered picture, whichever road they take.
  for (const bool in3D : {false, true}) {
    SCOPED_TRACE(in3D ? "memory road" : "surface road");
    TestDisplay t;
    t.state.is3D = in3D;
    t.Init(true);
    t.app.display = t.display;
    std::vector<uint32_t> white(16, 0xFFFFFFFF), black(static_cast<std::size_t>(kW * kH), 0xFF000000);
    MemoryImage src(&t.app);
    src.SetBits(white.data(), 4, 4, true);
    DDImage img(&t.display);
    img.SetBits(black.data(), kW, kH, true);
    img.StretchBlt(&src, Rect(2, 2, 10, 7), Rect(0, 0, 4, 4), kAll, Color(255, 0, 0), 0, false);
    EXPECT_EQ(img.surface == nullptr, in3D);
    const uint32_t* px = img.GetBits();
    ASSERT_NE(px, nullptr);
    for (int y = 3; y < 8; ++y)
      for (int x = 3; x < 11; ++x) {
        const uint32_t p = px[y * kW + x];
        EXPECT_GT((p >> 16) & 0xFF, 0xF0u) << x << "," << y;
        EXPECT_EQ(p & 0xFFFF, 0u) << x << "," << y;
      }
    EXPECT_EQ(px[0], 0xFF000000u);
  }
}

TEST_F(SurfaceFixture, MaskMappingIsWorkedOutPerCallAndLeavesTheContext) {
  MemoryImage parent(&t.app), mask(&t.app);
  parent.SetBits(nullptr, 128, 64, true);
  mask.SetParentRect(&parent, Rect(32, 0, 32, 32));
  auto img = WithPrivateBits();
  Graphics g(img.get());
  g.SetMaskImage(&mask);
  img->SetCurrentGraphics(&g);
  const auto v = Triangles();
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    img->DrawTrianglesTex(&mask, v.data(), 2, kAll, Color::White, 0, 0, 0, false);
    img->DrawTrianglesTexUT(&mask, v.data(), 6, 2, kAll, Color::White, 0, 0, 0, false);
    EXPECT_EQ(g.GetMaskImage(), &mask);
    const DDImage::TextureMapping m = DDImage::MapMask(&g);
    EXPECT_EQ(m.image, &parent);
    EXPECT_FLOAT_EQ(m.offsetU, 0.25f);
    EXPECT_FLOAT_EQ(m.offsetV, 0.0f);
    EXPECT_FLOAT_EQ(m.scaleU, 0.25f);
    EXPECT_FLOAT_EQ(m.scaleV, 0.5f);
  }
  const DDImage::TextureMapping whole = DDImage::MapTexture(&parent);
  EXPECT_EQ(whole.image, &parent);
  EXPECT_EQ(whole.offsetU, 0.0f);
  EXPECT_EQ(whole.scaleV, 1.0f);
  EXPECT_EQ(DDImage::MapMask(nullptr).image, nullptr);
}

TEST_F(SurfaceFixture, UntransformedTrianglesOnlyMarkTheirTexture) {
  Sources src(&t.app);
  auto img = WithPrivateBits();
  const auto v = Triangles();
  src.sheet.drawn = 0;
  img->DrawTrianglesTexUT(&src.window, v.data(), 6, 2, kAll, Color::White, 0, 0, 0, false);
  EXPECT_EQ(src.sheet.drawn, 1);
  ASSERT_NE(img->bits, nullptr);
  EXPECT_EQ(img->bits[0], 0xFF00FF00u);
}

TEST_F(SurfaceFixture, RotatedBlitSkipsHardwareOnlyImages) {
  Sources src(&t.app);
  auto img = WithPrivateBits();
  img->hardwareOnly = true;
  img->BltRotated(&src.small, 2.0f, 2.0f, Rect(0, 0, 6, 4), kAll, Color::White, 0, 0.3, 3, 2);
  ASSERT_NE(img->bits, nullptr);
  EXPECT_EQ(img->bits[0], 0xFF00FF00u);
  EXPECT_EQ(src.small.drawn, 1);
}

// The rotated blit's kernels, value by value. At angle 0 with whole-pixel
// positions every written pixel is source pixel (i, j) under the weight
// (alpha x 65534) >> 16, so an opaque white pixel over black is 253 per
// channel; the source's first column, last column and last row are not drawn.
struct RotatedCase {
  const char* name;
  PixelFormat format;
  uint32_t source;      // every pixel of the 5 x 4 source
  uint32_t background;  // every pixel of the destination, 32-bit
  Color color;
  int mode;
  bool palettised;
  uint32_t written;     // native value of each drawn pixel
};

TEST(DDImageRotatedKernels, WholePixelDrawsGiveTheKernelsValues) {
  const Color nearlyWhite(255, 255, 255, 254);
  const RotatedCase cases[] = {
      {"32-bit", PixelFormat::X8R8G8B8(), 0xFFFFFFFF, 0xFF000000, Color::White, 0, false, 0x00FDFDFD},
      {"32-bit from a palette", PixelFormat::X8R8G8B8(), 0xFFFFFFFF, 0xFF000000, Color::White, 0, true, 0x00FDFDFD},
      {"565", PixelFormat::R5G6B5(), 0xFFFFFFFF, 0xFF000000, Color::White, 0, false, 0xFFFF},
      {"565 from a palette", PixelFormat::R5G6B5(), 0xFFFFFFFF, 0xFF000000, Color::White, 0, true, 0xFFFF},
      {"555", PixelFormat::X1R5G5B5(), 0xFFFFFFFF, 0xFF000000, Color::White, 0, false, 0x7FFF},
      {"generic 32-bit", PixelFormat::X8B8G8R8(), 0xFFFFFFFF, 0xFF000000, Color::White, 0, false, 0x00FDFDFD},
      {"generic 16-bit", PixelFormat::B5G6R5(), 0xFFFFFFFF, 0xFF000000, Color::White, 0, false, 0xFFFF},
      // The old pixel's weight, (256 - 254) >> 3, is 0 at 16 bits.
      {"565 over grey", PixelFormat::R5G6B5(), 0xFF000000, 0xFF808080, Color::White, 0, false, 0x0000},
      {"colourised by alpha 254", PixelFormat::X8R8G8B8(), 0xFFFFFFFF, 0xFF000000, nearlyWhite, 0, false, 0x00FBFBFB},
      {"colourised by alpha 0", PixelFormat::X8R8G8B8(), 0xFFFFFFFF, 0xFF405060, Color(255, 0, 0, 0), 0, false, 0x00405060},
      {"colourised red", PixelFormat::X8R8G8B8(), 0xFFFFFFFF, 0xFF000000, Color(127, 0, 255), 0, false, 0x007E00FC},
      // Additive: red adds ((SR >> 24) x 255) >> 8, green and blue the sum times 255 shifted at once.
      {"additive", PixelFormat::X8R8G8B8(), 0xFF404040, 0xFF101010, Color::White, 1, false, 0x004E4F4F},
      {"multiply draws additively", PixelFormat::X8R8G8B8(), 0xFF404040, 0xFF101010, Color::White, 2, false, 0x004E4F4F},
      {"additive saturates", PixelFormat::X8R8G8B8(), 0xFFFFFFFF, 0xFF808080, Color::White, 1, false, 0x00FFFFFF},
      {"additive 565", PixelFormat::R5G6B5(), 0xFFFFFFFF, 0xFF000000, Color::White, 1, false, 0xF7FF},
      {"transparent source", PixelFormat::X8R8G8B8(), 0x00FFFFFF, 0xFF405060, Color::White, 0, false, 0x00405060},
  };
  for (const RotatedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestDisplay t(c.format);
    ASSERT_EQ(t.Init(true), 0);
    std::vector<uint32_t> px(20, c.source);
    px[19] = c.source ^ 0x00010101u;  // the last pixel is never drawn; a second colour keeps a palette honest
    MemoryImage source(&t.app);
    source.SetBits(px.data(), 5, 4, true);
    if (c.palettised) {
      ASSERT_TRUE(source.Palletize());
      ASSERT_NE(source.palette, nullptr);
    }
    std::vector<uint32_t> bg(static_cast<std::size_t>(kW * kH), c.background);
    DDImage img(&t.display);
    img.SetBits(bg.data(), kW, kH, true);
    ASSERT_TRUE(img.GenerateDDSurface());
    const uint32_t old = img.surface->PixelAt(0, 0);
    img.BltRotated(&source, 3.0f, 2.0f, Rect(0, 0, 5, 4), kAll, c.color, c.mode, 0.0, 2.0f, 1.0f);
    EXPECT_EQ(img.bits, nullptr);
    EXPECT_EQ(img.lockCount, 0);
    for (int y = 1; y < 7; ++y)
      for (int x = 2; x < 9; ++x) {
        const bool drawn = x >= 4 && x <= 6 && y >= 2 && y <= 4;
        EXPECT_EQ(img.surface->PixelAt(x, y), drawn ? c.written : old) << x << "," << y;
      }
  }
}

TEST(DDImageRotatedKernels, HalfPixelPositionMixesNeighbouringColumns) {
  TestDisplay t(PixelFormat::X8R8G8B8());
  ASSERT_EQ(t.Init(true), 0);
  // Columns black, white, black, white; three rows.
  std::vector<uint32_t> px(12);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = i % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu;
  MemoryImage source(&t.app);
  source.SetBits(px.data(), 4, 3, true);
  std::vector<uint32_t> bg(static_cast<std::size_t>(kW * kH), 0xFF204080);
  DDImage img(&t.display);
  img.SetBits(bg.data(), kW, kH, true);
  ASSERT_TRUE(img.GenerateDDSurface());
  img.BltF(&source, 5.5f, 3.0f, Rect(0, 0, 4, 3), kAll, Color::White, 0);
  // Columns 6 to 8 are drawn, each nearly half of each neighbour (127 and
  // 127 of 256, so half of white is 0x7E) and 2 / 256 of the old pixel,
  // which lifts its blue 0x80 by one; columns 5 and 9 are not drawn.
  for (int y = 3; y <= 4; ++y) {
    EXPECT_EQ(img.surface->PixelAt(5, y), 0x204080u);
    for (int x = 6; x <= 8; ++x) EXPECT_EQ(img.surface->PixelAt(x, y), 0x7E7E7Fu) << x << "," << y;
    EXPECT_EQ(img.surface->PixelAt(9, y), 0x204080u);
  }
  EXPECT_EQ(img.surface->PixelAt(6, 5), 0x204080u);
}

TEST(DDImageRotatedKernels, QuarterTurnPutsTheTopRowOnTheLeft) {
  TestDisplay t(PixelFormat::X8R8G8B8());
  ASSERT_EQ(t.Init(true), 0);
  // 8 x 8: the top two rows red, the rest blue; the left two columns of the
  // top rows green.
  std::vector<uint32_t> px(64, 0xFF0000FF);
  for (int i = 0; i < 16; ++i) px[static_cast<std::size_t>(i)] = i % 8 < 2 ? 0xFF00FF00u : 0xFFFF0000u;
  MemoryImage source(&t.app);
  source.SetBits(px.data(), 8, 8, true);
  std::vector<uint32_t> bg(static_cast<std::size_t>(kW * kH), 0xFF000000);
  DDImage img(&t.display);
  img.SetBits(bg.data(), kW, kH, true);
  ASSERT_TRUE(img.GenerateDDSurface());
  img.BltRotated(&source, 2.0f, 2.0f, Rect(0, 0, 8, 8), kAll, Color::White, 0, 1.5707963267948966, 4.0f, 4.0f);
  auto dominant = [&](int x, int y) {
    const uint32_t p = img.surface->PixelAt(x, y);
    const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > 0xC0 ? 'r' : g > 0xC0 ? 'g' : b > 0xC0 ? 'b' : '-';
  };
  // Left columns of the turned picture: red, green at its bottom end.
  EXPECT_EQ(dominant(3, 4), 'r');
  EXPECT_EQ(dominant(3, 9), 'g');
  EXPECT_EQ(dominant(7, 5), 'b');
}

TEST_F(SurfaceFixture, RotatingASliverLocksAndReleasesButDrawsNothing) {
  Sources src(&t.app);
  for (const Rect& r : {Rect(0, 0, 1, 4), Rect(0, 0, 6, 1)}) {
    SCOPED_TRACE(r.width);
    auto img = WithPrivateBits();
    std::vector<uint32_t> before(static_cast<std::size_t>(kW * kH));
    for (int i = 0; i < kW * kH; ++i) before[static_cast<std::size_t>(i)] = img->surface->PixelAt(i % kW, i / kW);
    img->BltRotated(&src.small, 3.0f, 2.0f, r, kAll, Color::White, 0, 0.0, 0.0f, 0.0f);
    EXPECT_EQ(img->bits, nullptr);
    EXPECT_EQ(img->lockCount, 0);
    for (int i = 0; i < kW * kH; ++i)
      EXPECT_EQ(img->surface->PixelAt(i % kW, i / kW), before[static_cast<std::size_t>(i)]);
  }
}

// The point-sampled stretch's pixel rules on the surface: a 1 x 1 source
// stretched over a 2 x 2 window of a 0x204080 background.
struct StretchRuleCase {
  const char* name;
  PixelFormat format;
  uint32_t source;
  Color color;
  int mode;
  bool mirror;
  uint32_t written;  // native value of the four pixels
  bool palettised = false;
};

TEST(DDImageStretchRules, SamplesAreBlendedByTheirRule) {
  const Color clear(255, 255, 255, 0);
  const StretchRuleCase cases[] = {
      {"opaque", PixelFormat::X8R8G8B8(), 0xFF336699, Color::White, 0, false, 0x336699},
      {"from a palette", PixelFormat::X8R8G8B8(), 0x80FF0000, Color::White, 0, false, 0x902040, true},
      {"additive from a palette", PixelFormat::R5G6B5(), 0xFFF02040, Color::White, 1, true, 0xFB18, true},
      // Premultiplied red 0x80 plus half of each old channel.
      {"half alpha", PixelFormat::X8R8G8B8(), 0x80FF0000, Color::White, 0, false, 0x902040},
      {"half alpha mirrored", PixelFormat::X8R8G8B8(), 0x80FF0000, Color::White, 0, true, 0x902040},
      {"half alpha at 16 bits", PixelFormat::R5G6B5(), 0x80FF0000, Color::White, 0, false, 0x9108},
      // (old x 1 + 255 x 255) >> 8 per channel of the colour.
      {"tinted red", PixelFormat::X8R8G8B8(), 0xFFFF0000, Color(255, 0, 0), 0, false, 0xFE0000},
      {"colour alpha 0", PixelFormat::X8R8G8B8(), 0xFFFF0000, clear, 0, false, 0x204080},
      {"additive saturates", PixelFormat::X8R8G8B8(), 0xFFF02040, Color::White, 1, false, 0xFF60C0},
      {"additive mirrored", PixelFormat::X8R8G8B8(), 0xFFF02040, Color::White, 1, true, 0xFF60C0},
      {"any other mode adds", PixelFormat::X8R8G8B8(), 0xFFF02040, Color::White, 3, false, 0xFF60C0},
      {"additive tinted", PixelFormat::X8R8G8B8(), 0xFF204060, Color(255, 128, 0), 1, false, 0x3F6080},
      {"transparent", PixelFormat::X8R8G8B8(), 0x00FFFFFF, Color::White, 0, false, 0x204080},
      {"transparent tinted", PixelFormat::X8R8G8B8(), 0x00FFFFFF, Color(9, 9, 9), 0, true, 0x204080},
      {"transparent additive", PixelFormat::X8R8G8B8(), 0x00FFFFFF, Color::White, 1, false, 0x204080},
  };
  for (const StretchRuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestDisplay t(c.format);
    ASSERT_EQ(t.Init(true), 0);
    MemoryImage source(&t.app);
    source.SetBits(&c.source, 1, 1, true);
    if (c.palettised) {
      ASSERT_TRUE(source.Palletize());
      ASSERT_NE(source.palette, nullptr);
    }
    std::vector<uint32_t> bg(static_cast<std::size_t>(kW * kH), 0xFF204080);
    DDImage img(&t.display);
    img.SetBits(bg.data(), kW, kH, true);
    ASSERT_TRUE(img.GenerateDDSurface());
    const uint32_t old = img.surface->PixelAt(0, 0);
    if (c.mirror)
      img.StretchBltMirror(&source, Rect(3, 3, 2, 2), Rect(0, 0, 1, 1), kAll, c.color, c.mode, true);
    else
      img.StretchBlt(&source, Rect(3, 3, 2, 2), Rect(0, 0, 1, 1), kAll, c.color, c.mode, true);
    EXPECT_EQ(img.bits, nullptr);
    EXPECT_EQ(img.lockCount, 0);
    for (int y = 2; y < 6; ++y)
      for (int x = 2; x < 6; ++x) {
        const bool drawn = x >= 3 && x <= 4 && y >= 3 && y <= 4;
        EXPECT_EQ(img.surface->PixelAt(x, y), drawn ? c.written : old) << x << "," << y;
      }
  }
}

TEST(DDImageStretchRules, EnlargingByTwoRepeatsEachSourcePixelInABlock) {
  TestDisplay t(PixelFormat::X8R8G8B8());
  ASSERT_EQ(t.Init(true), 0);
  std::vector<uint32_t> px(16);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0F0D0B);
  MemoryImage source(&t.app);
  source.SetBits(px.data(), 4, 4, true);
  std::vector<uint32_t> bg(static_cast<std::size_t>(kW * kH), 0xFF000000);
  for (const bool mirror : {false, true}) {
    SCOPED_TRACE(mirror);
    DDImage img(&t.display);
    img.SetBits(bg.data(), kW, kH, true);
    ASSERT_TRUE(img.GenerateDDSurface());
    if (mirror)
      img.StretchBltMirror(&source, Rect(1, 2, 8, 8), Rect(0, 0, 4, 4), kAll, Color::White, 0, true);
    else
      img.StretchBlt(&source, Rect(1, 2, 8, 8), Rect(0, 0, 4, 4), kAll, Color::White, 0, true);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const int sx = mirror ? 3 - x / 2 : x / 2;
        EXPECT_EQ(img.surface->PixelAt(1 + x, 2 + y), px[static_cast<std::size_t>(y / 2 * 4 + sx)] & 0xFFFFFF)
            << x << "," << y;
      }
  }
}

TEST(DDImagePalette, SurfaceImageRoundTripsThroughThePaletteForm) {
  TestDisplay t(PixelFormat::X1R5G5B5());
  ASSERT_EQ(t.Init(true), 0);
  std::vector<uint32_t> px{0xFF102030, 0xFFF0E0D0, 0xFF102030, 0xFF00FF00, 0xFF808080, 0xFFF0E0D0};
  DDImage img(&t.display);
  img.SetBits(px.data(), 3, 2, true);
  ASSERT_TRUE(img.GenerateDDSurface());
  img.DeleteAllNonSurfaceData();  // the surface is the only copy
  std::vector<uint32_t> shown(6);
  for (int i = 0; i < 6; ++i) shown[static_cast<std::size_t>(i)] = DDImage::FromNative(img.surface->PixelAt(i % 3, i / 3), t.display, img.surface->Format());

  ASSERT_TRUE(img.Palletize());
  EXPECT_EQ(img.surface, nullptr);
  ASSERT_NE(img.palette, nullptr);
  EXPECT_EQ(img.bits, nullptr);
  EXPECT_TRUE(img.Palletize());  // already in palette form
  ASSERT_NE(img.palette, nullptr);
  ASSERT_TRUE(img.GenerateDDSurface());  // made again from the palette form
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(DDImage::FromNative(img.surface->PixelAt(i % 3, i / 3), t.display, img.surface->Format()),
              shown[static_cast<std::size_t>(i)]);

  std::vector<uint32_t> many(300);
  for (int i = 0; i < 300; ++i) many[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(i * 8);
  DDImage rich(&t.display);
  rich.SetBits(many.data(), 300, 1, true);
  ASSERT_TRUE(rich.GenerateDDSurface());
  EXPECT_FALSE(rich.Palletize());
  EXPECT_NE(rich.surface, nullptr);
}

}  // namespace
}  // namespace Kivo::testing
