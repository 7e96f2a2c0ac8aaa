/*
 * Checks how an image moves between 32-bit pixels in memory (bits) and a display surface in the
 * display's own pixel format, and that drawing picks the right one of the two. The usual path is
 * to set pixels, generate the surface, drop the memory copies so that the next GetBits has to read
 * the surface, and then compare raw surface values or the pixels read back. A successful draw on
 * the surface discards the bits, while a failed lock must leave them alone, since they may hold
 * the last copy of the picture. Images are made from a pointer to the display, so each test keeps
 * its TestDisplay alive longer than its images.
 */
#include "framework/display/DDImage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <vector>

#include "framework/support/DisplayFixture.h"

namespace Kivo::testing {
namespace {

using platform::DisplayOp;
using platform::DisplayResult;
using platform::PixelFormat;

struct Display565 : ::testing::Test {
  TestDisplay t{PixelFormat::R5G6B5()};
  void SetUp() override { ASSERT_EQ(t.Init(true), 0); }
  // The vector is a parameter and is gone when this returns, so the tests rely on the image
  // holding its own copy of the pixels. It must contain at least w * h entries.
  std::unique_ptr<DDImage> Make(std::vector<uint32_t> pixels, int w, int h) {
    auto img = std::make_unique<DDImage>(&t.display);
    img->SetBits(pixels.data(), w, h, true);
    return img;
  }
};

TEST_F(Display565, KeyIsTheFirstTransparentPixelsConversion) {
  auto img = Make({0x00FF00FF, 0xFF336699}, 2, 1);
  ASSERT_TRUE(img->GenerateDDSurface());
  // Worked in 5-6-5: red 0xFF >> 3 is 31, green is 0 and blue is 31, giving 0xF800 | 0x001F. The
  // opaque neighbour 0x336699 becomes 6, 25 and 19, which pack to 0x3333.
  EXPECT_EQ(img->surface->PixelAt(0, 0), 0xF81Fu);
  EXPECT_EQ(img->surface->PixelAt(1, 0), 0x3333u);
  EXPECT_EQ(img->surface->ColorKey(), 0xF81Fu);
}

// Transparent black and opaque black both convert to 0. If 0 stayed the key, the opaque pixel
// would vanish in keyed blits, so the key moves to 1, the transparent pixel is rewritten to it and
// the opaque one keeps 0.
TEST_F(Display565, CollidingKeyTakesTheLowestFreeValue) {
  auto img = Make({0x00000000, 0xFF000000}, 2, 1);
  ASSERT_TRUE(img->GenerateDDSurface());
  EXPECT_EQ(img->surface->ColorKey(), 1u);
  EXPECT_EQ(img->surface->PixelAt(0, 0), 1u);
  EXPECT_EQ(img->surface->PixelAt(1, 0), 0u);
}

TEST_F(Display565, FreeKeySearchSkipsOnlyFullWords) {
  // Opaque pixels take the native values 0..n-1 (blue steps of 8); the
  // transparent first pixel converts to 0 and collides.
  for (int used : {16, 32, 40}) {
    SCOPED_TRACE(used);
    std::vector<uint32_t> px{0x00000000};
    for (int v = 0; v < used; ++v)
      px.push_back(0xFF000000u | static_cast<uint32_t>(((v >> 5) << 10) | ((v & 31) << 3)));
    // For example v = 33 gives green 4 and blue 8, which convert to green step 1 and blue step 1,
    // that is 32 + 1 = 33.
    auto img = Make(px, static_cast<int>(px.size()), 1);
    ASSERT_TRUE(img->GenerateDDSurface());
    EXPECT_EQ(img->surface->ColorKey(), static_cast<uint32_t>(used));
    for (int x = 1; x <= used; ++x) EXPECT_NE(img->surface->PixelAt(x, 0), *img->surface->ColorKey());
  }
  // With every bit taken the search reports failure and must not touch the caller's key, hence the
  // odd starting value 7.
  uint32_t full[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  uint32_t key = 7;
  EXPECT_FALSE(DDImage::FindFreeKey(full, 2, key));
  EXPECT_EQ(key, 7u);
}

// A colour key can only mark a pixel as there or not there, so alpha 0x80 has no place on a keyed
// surface. Generation is refused and later drawing goes to the bits.
TEST_F(Display565, SemiTransparentImagesStayInMemory) {
  auto img = Make({0x80FFFFFF, 0xFF000000}, 2, 1);
  EXPECT_FALSE(img->GenerateDDSurface());
  EXPECT_EQ(img->surface, nullptr);
  img->FillRect(Rect(0, 0, 1, 1), Color(255, 0, 0), 0);  // memory road
  EXPECT_EQ(img->bits[0], 0xFFFF0000u);
}

TEST_F(Display565, FailedFillReleasesTheSurface) {
  auto img = Make({0xFF112233, 0xFF445566}, 2, 1);
  // The fault is used up by the first attempt. The second call then has to build a fresh surface
  // from the memory copy, which must have survived the failure.
  t.faults->Inject(DisplayOp::Lock, DisplayResult::SurfaceLost);
  EXPECT_FALSE(img->GenerateDDSurface());
  EXPECT_EQ(img->surface, nullptr);
  ASSERT_TRUE(img->GenerateDDSurface());
  EXPECT_EQ(img->surface->PixelAt(1, 0), DDImage::ToNative(0xFF445566, t.display, img->surface->Format()));
}

TEST_F(Display565, ImageWithoutBitsGetsItsContentFirst) {
  auto img = Make({0xFFF80000, 0xFF0000F8}, 2, 1);
  // Builds the display-format copy first, so that it is the remaining source of the picture once
  // the bits are gone.
  img->GetNativeAlphaData(&t.display);
  delete[] img->bits;
  // The image still owns this pointer after the delete, so it must be cleared: null is also what
  // tells the image that it has no bits.
  img->bits = nullptr;
  ASSERT_TRUE(img->GenerateDDSurface());
  EXPECT_EQ(img->surface->PixelAt(0, 0), 0xF800u);
  EXPECT_EQ(img->surface->PixelAt(1, 0), 0x001Fu);
}

TEST_F(Display565, ReadBackWidensChannelsWithZeroLowBits) {
  auto img = Make({0xFF000000}, 1, 1);
  ASSERT_TRUE(img->GenerateDDSurface());
  img->surface->SetPixelAt(0, 0, 0xFFFF);
  // Without this GetBits could return the original black from memory instead of the white just
  // written to the surface.
  img->DeleteAllNonSurfaceData();
  ASSERT_NE(img->GetBits(), nullptr);
  // 5-bit 31 widens to 31 << 3 = 0xF8 and 6-bit 63 to 63 << 2 = 0xFC; the high bits are not
  // repeated into the low ones, so white does not come back as 0xFF.
  EXPECT_EQ(img->bits[0], 0xFFF8FCF8u);
}

TEST_F(Display565, LocksAreCounted) {
  auto img = Make({0xFF000000}, 1, 1);
  // No surface has been generated yet, so the first lock also has to create it.
  ASSERT_TRUE(img->LockSurface());
  ASSERT_TRUE(img->LockSurface());
  EXPECT_TRUE(img->UnlockSurface());
  EXPECT_TRUE(img->surface->IsLocked());
  EXPECT_TRUE(img->UnlockSurface());
  EXPECT_FALSE(img->surface->IsLocked());
  EXPECT_FALSE(img->UnlockSurface());  // unbalanced
}

TEST_F(Display565, SetVideoMemoryReadsBackBeforeReleasing) {
  auto img = Make({0xFF336699}, 1, 1);
  ASSERT_TRUE(img->GenerateDDSurface());
  img->DeleteAllNonSurfaceData();
  auto* before = img->surface.get();
  img->SetVideoMemory(false);  // same value: nothing happens
  EXPECT_EQ(img->surface.get(), before);
  img->SetVideoMemory(true);
  EXPECT_EQ(img->surface, nullptr);
  ASSERT_NE(img->bits, nullptr);
  // The changed value proves that the picture came from the surface: 0x33, 0x66 and 0x99 lose
  // their low 3, 2 and 3 bits and become 0x30, 0x64 and 0x98.
  EXPECT_EQ(img->bits[0], 0xFF306498u);
  ASSERT_TRUE(img->GenerateDDSurface());
  EXPECT_EQ(img->surface->Kind(), platform::SurfaceKind::OffScreenVideo);
}

TEST_F(Display565, PurgeKeepsOnlyTheSurface) {
  auto img = Make({0xFF336699, 0xFF000000}, 2, 1);
  ASSERT_TRUE(img->GenerateDDSurface());
  img->PurgeBits();
  EXPECT_EQ(img->bits, nullptr);
  ASSERT_NE(img->surface, nullptr);
  EXPECT_EQ(img->GetBits()[0], 0xFF306498u);
}

TEST_F(Display565, FailedLockKeepsTheMemoryCopies) {
  auto img = Make({0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}, 2, 2);
  ASSERT_TRUE(img->GenerateDDSurface());
  // The surface still holds black here, so green surviving to the end shows that the bits were
  // neither dropped nor read back again.
  img->bits[0] = 0xFF00FF00;  // a picture only the bits hold
  // Three failures are enough for one lock in each of the three draws below.
  t.faults->Inject(DisplayOp::Lock, DisplayResult::SurfaceLost, 3);
  img->FillRect(Rect(0, 0, 1, 1), Color(255, 0, 0), 0);
  img->DrawLine(0, 0, 1, 1, Color(255, 0, 0), 0);
  img->DrawLine(0, 0, 1, 1, Color(255, 0, 0), 7);  // a mode that draws nothing
  ASSERT_NE(img->bits, nullptr);
  EXPECT_EQ(img->bits[0], 0xFF00FF00u);
}

// The same drawing on a memory image and on a surface image gives the same
// pixels once the memory result is put through the surface format, give or
// take the native arithmetic's rounding of one or two steps per channel.
struct KernelCase {
  const char* name;
  PixelFormat format;
};

class SurfaceDrawing : public ::testing::TestWithParam<KernelCase> {};

TEST_P(SurfaceDrawing, AgreesWithTheMemoryKernels) {
  TestDisplay t(GetParam().format, 8);
  ASSERT_EQ(t.Init(true), 0);
  const int w = 9, h = 7;
  std::vector<uint32_t> bg(static_cast<std::size_t>(w * h));
  // The product is taken before the mask, which spreads varied colours over the background while
  // the alpha stays opaque.
  for (std::size_t i = 0; i < bg.size(); ++i) bg[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x1F3A7Bu & 0xFFFFFF);
  // Background representable in the surface format.
  DDImage probe(&t.display);
  // The round trip through the surface rounds the background once, up front. Otherwise untouched
  // pixels would start out different on the two images and blur the comparison.
  probe.SetBits(bg.data(), w, h, true);
  ASSERT_TRUE(probe.GenerateDDSurface());
  probe.DeleteAllNonSurfaceData();
  std::vector<uint32_t> base(probe.GetBits(), probe.GetBits() + w * h);

  std::vector<uint32_t> srcPx{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF808080, 0xFF102030};
  MemoryImage src(&t.app);
  src.SetBits(srcPx.data(), 3, 2, true);

  // Taking the base class lets one list of draws run on both images. Later draws overlap earlier
  // ones, so their order is part of the expected picture.
  auto drawAll = [&](MemoryImage& img) {
    img.FillRect(Rect(1, 1, 3, 2), Color(10, 200, 30), 0);
    img.FillRect(Rect(4, 0, 3, 3), Color(200, 100, 50, 128), 0);
    img.FillRect(Rect(0, 4, 4, 2), Color(90, 90, 90, 200), 0);  // memory fills know no additive mode
    img.DrawLine(0.5, 6.2, 8.4, 3.1, Color(255, 255, 0), 0);
    img.Blt(&src, 5, 4, Rect(0, 0, 3, 2), Color::White, 0);
    img.Blt(&src, -1, 2, Rect(0, 0, 3, 2), Color(255, 255, 255, 100), 0);
    img.BltMirror(&src, 6, 1, Rect(0, 0, 3, 2), Color::White, 0);
    img.Blt(&src, 2, 5, Rect(0, 0, 3, 2), Color::White, 1);
  };
  MemoryImage ref(&t.app);
  ref.SetBits(base.data(), w, h, false);
  ref.SetImageMode(false, false);
  drawAll(ref);

  DDImage img(&t.display);
  img.SetBits(base.data(), w, h, true);
  ASSERT_TRUE(img.GenerateDDSurface());
  drawAll(img);
  EXPECT_EQ(img.bits, nullptr);  // drawn on the surface: the memory copies are gone
  const PixelFormat f = img.surface->Format();
  for (int i = 0; i < w * h; ++i) {
    const uint32_t got = img.surface->PixelAt(i % w, i / w);
    const uint32_t expected = DDImage::ToNative(ref.bits[i], t.display, f);
    for (const uint32_t m : {f.redMask, f.greenMask, f.blueMask}) {
      // Shifting by the mask's lowest bit counts differences in channel steps: one step of 5-6-5
      // green is 0x20 in the pixel but counts as 1. The signed casts keep a negative difference
      // from wrapping. Bits outside the colour masks are not compared.
      const int shift = std::countr_zero(m);
      EXPECT_LE(std::abs(static_cast<int>((got & m) >> shift) - static_cast<int>((expected & m) >> shift)), 2)
          << "pixel " << i % w << "," << i / w;
    }
  }
  ASSERT_NE(img.GetBits(), nullptr);  // and the picture reads back
}

INSTANTIATE_TEST_SUITE_P(Formats, SurfaceDrawing,
                         ::testing::Values(KernelCase{"X8R8G8B8", PixelFormat::X8R8G8B8()},
                                           KernelCase{"R5G6B5", PixelFormat::R5G6B5()},
                                           KernelCase{"X1R5G5B5", PixelFormat::X1R5G5B5()},
                                           KernelCase{"X8B8G8R8", PixelFormat::X8B8G8R8()},
                                           KernelCase{"A8R8G8B8", PixelFormat::A8R8G8B8()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DDImageFormats, RoundTripKeepsTheTopBitsOfEachChannel) {
  const PixelFormat formats[] = {PixelFormat::X8R8G8B8(), PixelFormat::R5G6B5(), PixelFormat::X1R5G5B5(),
                                 PixelFormat::X8B8G8R8()};
  // Matches formats entry by entry and keeps the bits that survive. In 5-6-5, 0xFF123456 comes
  // back as 0xFF103450.
  const uint32_t masks[] = {0xFFFFFFFF, 0xFFF8FCF8, 0xFFF8F8F8, 0xFFFFFFFF};
  for (int i = 0; i < 4; ++i) {
    // The padding makes a row longer than its three pixels, so the second row is right only if it
    // is found by the pitch.
    TestDisplay t(formats[i], 6);
    ASSERT_EQ(t.Init(true), 0);
    std::vector<uint32_t> px{0xFF123456, 0xFFFEDCBA, 0xFF010203, 0xFF808080, 0xFFFFFFFF, 0xFF000000};
    DDImage img(&t.display);
    img.SetBits(px.data(), 3, 2, true);
    ASSERT_TRUE(img.GenerateDDSurface());
    img.DeleteAllNonSurfaceData();
    const uint32_t* back = img.GetBits();
    ASSERT_NE(back, nullptr);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(back[k], px[k] & masks[i]) << i << " " << k;
  }
}

TEST(DDImageFormats, AlphaMaskKeepsStoredAlphaOnReadBack) {
  for (const bool withMask : {false, true}) {
    TestDisplay t(withMask ? PixelFormat::A8R8G8B8() : PixelFormat::X8R8G8B8());
    ASSERT_EQ(t.Init(true), 0);
    // Starts opaque so that a surface is made at all; the translucent value is then written
    // straight to it.
    std::vector<uint32_t> px{0xFF000000};
    DDImage img(&t.display);
    img.SetBits(px.data(), 1, 1, true);
    ASSERT_TRUE(img.GenerateDDSurface());
    img.surface->SetPixelAt(0, 0, 0x40112233);
    img.DeleteAllNonSurfaceData();
    EXPECT_EQ(img.GetBits()[0], withMask ? 0x40112233u : 0xFF112233u);
  }
}

TEST(DDImageFormats, ThirtyTwoBitKeyKeepsItsAlphaAndAvoidsOpaqueColours) {
  TestDisplay t(PixelFormat::X8R8G8B8());
  ASSERT_EQ(t.Init(true), 0);
  std::vector<uint32_t> px{0x00000005, 0xFF000005, 0xFF000000, 0xFF000001};
  DDImage img(&t.display);
  img.SetBits(px.data(), 4, 1, true);
  ASSERT_TRUE(img.GenerateDDSurface());
  // The transparent pixel converts to 5, which an opaque pixel also uses. Since 0 and 1 are taken
  // as well, 2 is the lowest free value.
  EXPECT_EQ(img.surface->ColorKey(), 2u);
  EXPECT_EQ(img.surface->PixelAt(0, 0), 2u);
  EXPECT_EQ(img.surface->PixelAt(1, 0), 5u);
}

TEST(DDImageMirror, OpaqueDestinationReversesColumnsAndTransparentOneUsesMemory) {
  TestDisplay t(PixelFormat::R5G6B5());
  ASSERT_EQ(t.Init(true), 0);
  std::vector<uint32_t> srcPx{0xFFF80000, 0xFF00FC00, 0xFF0000F8};
  MemoryImage src(&t.app);
  src.SetBits(srcPx.data(), 3, 1, true);
  std::vector<uint32_t> black(4, 0xFF000000);
  DDImage img(&t.display);
  img.SetBits(black.data(), 4, 1, true);
  ASSERT_TRUE(img.GenerateDDSurface());
  img.BltMirror(&src, 1, 0, Rect(0, 0, 3, 1), Color::White, 0);
  // The three mirrored columns land on 1 to 3, so column 0 must stay black.
  EXPECT_EQ(img.surface->PixelAt(0, 0), 0u);
  EXPECT_EQ(img.surface->PixelAt(1, 0), 0x001Fu);
  EXPECT_EQ(img.surface->PixelAt(2, 0), 0x07E0u);
  EXPECT_EQ(img.surface->PixelAt(3, 0), 0xF800u);

  // No volatile road when mirroring: the source builds its display data and
  // its opaque pixels are stored exactly.
  MemoryImage vol(&t.app);
  vol.SetBits(srcPx.data(), 3, 1, true);
  vol.SetVolatile(true);
  img.BltMirror(&vol, 0, 0, Rect(0, 0, 3, 1), Color::White, 0);
  EXPECT_NE(vol.nativeAlphaData, nullptr);
  EXPECT_EQ(img.surface->PixelAt(0, 0), 0x001Fu);
  EXPECT_EQ(img.surface->PixelAt(2, 0), 0xF800u);

  // Fully transparent pixels keep this destination off the surface.
  std::vector<uint32_t> clear(4, 0x00000000);
  DDImage trans(&t.display);
  trans.SetBits(clear.data(), 4, 1, true);
  trans.BltMirror(&src, 0, 0, Rect(0, 0, 3, 1), Color::White, 0);
  EXPECT_EQ(trans.surface, nullptr);
  ASSERT_NE(trans.bits, nullptr);  // drawn by the memory kernel, mirrored
  // The memory kernel blends, so the channel is checked against a lower bound and not for the
  // exact 0xF8.
  EXPECT_GT(trans.bits[0] & 0xFF, 0xF0u);
  EXPECT_EQ(trans.bits[0] & 0xFFFF00, 0u);
  EXPECT_GT((trans.bits[2] >> 16) & 0xFF, 0xF0u);
  // The source is three pixels wide, so the fourth stays transparent.
  EXPECT_EQ(trans.bits[3], 0u);
}

TEST(DDImageCoverage, ThreeDimensionalRoadLeavesTheCallersSpans) {
  TestDisplay t;
  // Set before Init, so that the screen image comes up in 3D.
  t.state.is3D = true;
  t.Init(true);
  DDImage* screen = t.display.GetScreenImage();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->IsScreenIn3D());
  ScanSpan spans[2];
  spans[0].y = 5;
  spans[0].x = 10;
  spans[0].width = 4;
  spans[1].y = 6;
  spans[1].x = 8;
  spans[1].width = 3;
  const uint8_t coverage[64] = {};
  screen->FillScanLinesWithCoverage(spans, 2, Color(255, 0, 0), 0, coverage, 8, 5, 8, 2);
  // The spans are handed over as a writable array, so these checks are what shows that the call
  // did not shift them in place.
  EXPECT_EQ(spans[0].x, 10);
  EXPECT_EQ(spans[0].y, 5);
  EXPECT_EQ(spans[1].x, 8);
  EXPECT_EQ(spans[1].y, 6);
}

}  // namespace
}  // namespace Kivo::testing
