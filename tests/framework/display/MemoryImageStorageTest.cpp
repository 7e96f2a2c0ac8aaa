/*
 * Checks how MemoryImage stores its pixels and moves between its forms: plain 32-bit bits, palette
 * with indices, and premultiplied native data, plus the run-length tables derived from them. Tests
 * load pixels with Fill, force a conversion or purge, inspect the public pointers and flags, and
 * finally read back with Pixels. That last step calls GetBits, which can rebuild the bits and drop
 * the palette, so pointer checks have to come before it. NativeDisplay's mask decoding is tested
 * too, as the native form depends on it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/display/NativeDisplay.h"
#include "framework/support/FakeApp.h"

namespace Kivo {
namespace {

using testing::FakeApp;
using testing::ScopedFakeApp;

std::vector<uint32_t> Pixels(MemoryImage& img) {
  const uint32_t* b = img.GetBits();
  return std::vector<uint32_t>(b, b + img.PixelCount());
}

// The size of px must be w * h, which nothing here checks. The alpha flags are already up to date
// afterwards, so tests read them without calling CommitBits.
void Fill(MemoryImage& img, int w, int h, const std::vector<uint32_t>& px) {
  img.SetBits(px.data(), w, h, true);
}

TEST(NativeDisplayTest, DerivesShiftsAndWidthsFromMasks) {
  NativeDisplay d;
  // 0xF800 is five set bits starting at bit 11, and 0x07E0 is six starting at bit 5.
  d.SetPixelFormat(16, 0xF800, 0x07E0, 0x001F);
  EXPECT_EQ((std::vector<uint32_t>{d.redShift, d.greenShift, d.blueShift, d.redBits, d.greenBits, d.blueBits}),
            (std::vector<uint32_t>{11, 5, 0, 5, 6, 5}));
  d.SetPixelFormat(16, 0x7C00, 0x03E0, 0x001F);
  EXPECT_EQ((std::vector<uint32_t>{d.redShift, d.greenShift, d.blueShift, d.redBits, d.greenBits, d.blueBits}),
            (std::vector<uint32_t>{10, 5, 0, 5, 5, 5}));
  // A zero mask keeps that channel's old values.
  d.SetPixelFormat(32, 0xFF0000, 0, 0xFF);
  EXPECT_EQ(d.redShift, 16u);
  EXPECT_EQ(d.redBits, 8u);
  // Green still holds shift 5 and width 5 from the second call, not the width 6 of the first.
  EXPECT_EQ(d.greenShift, 5u);
  EXPECT_EQ(d.greenBits, 5u);
  EXPECT_EQ(d.blueBits, 8u);
}

TEST(MemoryImageStorageTest, RegistersWithItsApplicationForItsLifetime) {
  FakeApp app;
  {
    // The inner scope makes both destructors run before the application's lists are checked. The
    // copy must register itself too, or its own removal would be missing below.
    MemoryImage img(&app);
    EXPECT_EQ(app.images.count(&img), 1u);
    MemoryImage copy(img);
    EXPECT_EQ(app.images.size(), 2u);
    EXPECT_EQ(copy.app, &app);
  }
  EXPECT_TRUE(app.images.empty());
  EXPECT_EQ(app.removed3D.size(), 2u);
}

TEST(MemoryImageStorageTest, CreateGivesZeroPixelsWithGuardWordLazily) {
  ScopedFakeApp fake;
  MemoryImage img;
  img.Create(4, 3);
  // No buffer exists until GetBits asks for one. Both flags start out true and are only narrowed
  // once CommitBits has looked at the pixels.
  EXPECT_EQ(img.bits, nullptr);
  EXPECT_TRUE(img.hasTrans);
  EXPECT_TRUE(img.hasAlpha);
  const uint32_t* b = img.GetBits();
  for (int i = 0; i < 12; ++i) EXPECT_EQ(b[i], 0u);
  EXPECT_EQ(b[12], MemoryImage::GuardWord);
  img.CommitBits();
  EXPECT_TRUE(img.hasTrans);
  // Alpha 0 counts as transparency only; hasAlpha stands for values between 0 and 255, such as the
  // 0x80 in the next test.
  EXPECT_FALSE(img.hasAlpha);
}

TEST(MemoryImageStorageTest, CommitBitsClassifiesPixelsUnlessForced) {
  ScopedFakeApp fake;
  MemoryImage img;
  Fill(img, 3, 1, {0xFF000000u, 0x00FFFFFFu, 0x80FFFFFFu});
  EXPECT_TRUE(img.hasTrans);
  EXPECT_TRUE(img.hasAlpha);
  Fill(img, 3, 1, {0xFF000000u, 0xFFFFFFFFu, 0xFF123456u});
  EXPECT_FALSE(img.hasTrans);
  EXPECT_FALSE(img.hasAlpha);
  // Forces the flags: the pixels are opaque, so a scan would clear hasTrans. CommitBits leaves
  // both it and bitsChanged alone.
  img.SetImageMode(true, false);
  img.BitsChanged();
  img.CommitBits();
  EXPECT_TRUE(img.bitsChanged);
  EXPECT_TRUE(img.hasTrans);
}

TEST(MemoryImageStorageTest, NativeAlphaDataRoundTripsOn32BitDisplay) {
  ScopedFakeApp fake;
  MemoryImage img;
  Fill(img, 3, 1, {0x80FF8040u, 0xFFFF8040u, 0x00FFFFFFu});
  // Colour is scaled by alpha: with 0x80 the channels FF, 80, 40 become 80, 40, 20. Alpha 0 loses
  // its colour altogether.
  const uint32_t* n = img.GetNativeAlphaData(&fake.app.display);
  EXPECT_EQ(n[0], 0x80804020u);
  EXPECT_EQ(n[1], 0xFFFF8040u);
  EXPECT_EQ(n[2], 0u);
  img.PurgeBits();  // 2D road: the native data stands in for the bits
  EXPECT_EQ(img.bits, nullptr);
  ASSERT_NE(img.nativeAlphaData, nullptr);
  // Undoing the scaling is lossy for partial alpha: 0xFF went to 0x80 and returns as 0xFE. The
  // opaque pixel comes back exactly.
  EXPECT_EQ(Pixels(img), (std::vector<uint32_t>{0x80FE7F3Fu, 0xFFFF8040u, 0u}));
  EXPECT_NE(img.nativeAlphaData, nullptr);  // rebuilding the bits keeps it
}

TEST(MemoryImageStorageTest, NativeAlphaDataIn565) {
  NativeDisplay d;
  d.SetPixelFormat(16, 0xF800, 0x07E0, 0x001F);
  EXPECT_EQ(MemoryImage::ToNativeAlpha(0xFFFFFFFFu, d), 0xFF00FFFFu);
  // Alpha keeps the top byte and the 565 colour sits in the low 16 bits. Each channel loses its
  // low bits: 0x08 >> 3 = 1, 0x40 >> 2 = 16, 0x10 >> 3 = 2.
  EXPECT_EQ(MemoryImage::ToNativeAlpha(0xFF084010u, d), 0xFF000000u | (1u << 11) | (16u << 5) | 2u);
  // The lost bits return as zeros, so 31 becomes 0xF8, 63 becomes 0xFC, and white is no longer
  // 0xFFFFFF.
  EXPECT_EQ(MemoryImage::FromNativeAlpha(0xFF00FFFFu, d), 0xFFF8FCF8u);
}

TEST(MemoryImageStorageTest, PurgeIn3DModeWaitsForTextures) {
  ScopedFakeApp fake;
  fake.app.is3D = true;
  MemoryImage img;
  Fill(img, 2, 1, {1, 2});
  // In 3D mode this only records the request and keeps the pixels, whereas the 2D case above frees
  // them at once.
  img.PurgeBits();
  EXPECT_TRUE(img.purgeBits);
  EXPECT_NE(img.bits, nullptr);
}

TEST(MemoryImageStorageTest, RunLengthTables) {
  ScopedFakeApp fake;
  MemoryImage img;
  Fill(img, 6, 1, {0x00000000u, 0x00FFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF010101u, 0x80FFFFFFu});
  const uint8_t* rl = img.GetRLAlphaData();
  // Each entry is the number of pixels left in its run, itself included. The alpha classes are
  // transparent, opaque and partial, giving runs of 2, 3 and 1.
  EXPECT_EQ(std::vector<uint8_t>(rl, rl + 6), (std::vector<uint8_t>{2, 1, 3, 2, 1, 1}));
  const uint8_t* add = img.GetRLAdditiveData(&fake.app.display);
  // Classes by zero colour: transparent, transparent, black, white, grey, half.
  EXPECT_EQ(std::vector<uint8_t>(add, add + 6), (std::vector<uint8_t>{3, 2, 1, 3, 2, 1}));

  MemoryImage wide;
  std::vector<uint32_t> row(300, 0xFFFFFFFFu);
  Fill(wide, 300, 1, row);
  const uint8_t* w = wide.GetRLAlphaData();
  // Entries are bytes, so longer runs are capped: at i = 45 exactly 255 pixels remain, and from 46
  // on the true count fits.
  for (int i = 0; i < 46; ++i) EXPECT_EQ(w[i], 255) << i;
  for (int i = 46; i < 300; ++i) EXPECT_EQ(w[i], 300 - i) << i;

  // Any change drops the derived data.
  img.BitsChanged();
  EXPECT_EQ(img.rlAlphaData, nullptr);
  EXPECT_EQ(img.rlAdditiveData, nullptr);
  EXPECT_EQ(img.nativeAlphaData, nullptr);
}

std::vector<uint32_t> DistinctColours(int n) {
  std::vector<uint32_t> px;
  // For the sizes used here i * 977 stays below 2^24 (256 * 977 = 250112), so the alpha byte is
  // untouched and no two colours match.
  for (int i = 0; i < n; ++i) px.push_back(0xFF000000u | static_cast<uint32_t>(i * 977));
  return px;
}

TEST(MemoryImageStorageTest, PaletteAt256ColoursRoundTripsAnd257Fails) {
  ScopedFakeApp fake;
  MemoryImage img;
  std::vector<uint32_t> px = DistinctColours(256);
  // Repeats must reuse their entry: pixel 256 has the colour of pixel 5 and therefore index 5.
  // Entries are numbered by first appearance.
  px.push_back(px[5]);
  px.push_back(px[0]);  // 258 pixels, 256 distinct
  Fill(img, 258, 1, px);
  ASSERT_TRUE(img.Palletize());
  EXPECT_EQ(img.bits, nullptr);
  EXPECT_TRUE(img.wantPalette);
  EXPECT_EQ(img.palette[0], px[0]);
  EXPECT_EQ(img.palette[255], px[255]);
  EXPECT_EQ(img.colorIndices[256], 5);
  EXPECT_TRUE(img.Palletize());  // already palettised
  // Reading the bits turns the image back into plain form and frees the palette and indices.
  EXPECT_EQ(Pixels(img), px);
  EXPECT_EQ(img.palette, nullptr);
  EXPECT_EQ(img.colorIndices, nullptr);

  MemoryImage many;
  Fill(many, 257, 1, DistinctColours(257));
  // One colour too many for byte indices. A failed attempt has to leave the pixels and flags as
  // they were.
  EXPECT_FALSE(many.Palletize());
  EXPECT_FALSE(many.wantPalette);
  EXPECT_NE(many.bits, nullptr);
  EXPECT_EQ(many.palette, nullptr);
  EXPECT_EQ(Pixels(many), DistinctColours(257));
}

TEST(MemoryImageStorageTest, UnassignedPaletteEntriesRepeatTheFirstColour) {
  ScopedFakeApp fake;
  MemoryImage img;
  Fill(img, 2, 1, {0xFF112233u, 0xFF445566u});
  ASSERT_TRUE(img.Palletize());
  EXPECT_EQ(img.palette[1], 0xFF445566u);
  for (int i = 2; i < 256; ++i) EXPECT_EQ(img.palette[i], 0xFF112233u);
  // Setting the field directly makes CommitBits scan again without BitsChanged, which would also
  // drop derived data. A spare entry with alpha 0 would wrongly mark the image transparent.
  img.bitsChanged = true;
  img.CommitBits();  // reads all 256 entries: an opaque image stays opaque
  EXPECT_FALSE(img.hasTrans);
  EXPECT_FALSE(img.hasAlpha);
}

TEST(MemoryImageStorageTest, PalettisingAnImageWithoutPixelsGivesADefinedPalette) {
  ScopedFakeApp fake;
  MemoryImage img;
  img.Create(0, 0);
  ASSERT_TRUE(img.Palletize());
  ASSERT_NE(img.palette, nullptr);
  // With no first colour to repeat, the entries are 0. Their alpha of 0 is why the scan below
  // reports transparency.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(img.palette[i], 0u) << i;
  img.bitsChanged = true;
  img.CommitBits();  // reads all 256 entries
  EXPECT_TRUE(img.hasTrans);
  EXPECT_FALSE(img.hasAlpha);
}

TEST(MemoryImageStorageTest, CreateOnPalettisedImageDropsThePaletteForm) {
  ScopedFakeApp fake;
  MemoryImage img;
  Fill(img, 2, 2, {0xFF0000FFu, 0xFF00FF00u, 0xFF0000FFu, 0xFF00FF00u});
  ASSERT_TRUE(img.Palletize());
  // The old indices cover four pixels, not 64. If they survived, GetBits could rebuild from them
  // instead of giving zeros.
  img.Create(8, 8);
  EXPECT_EQ(img.palette, nullptr);
  EXPECT_EQ(img.colorIndices, nullptr);
  EXPECT_EQ(Pixels(img), std::vector<uint32_t>(64, 0u));
}

TEST(MemoryImageStorageTest, SetBitsReusesOrReplacesTheBuffer) {
  ScopedFakeApp fake;
  MemoryImage img;
  Fill(img, 2, 2, {1, 2, 3, 4});
  // The pointer is kept to show that an equal size writes into the same buffer. A different size
  // moves the guard word, here from index 4 to 3.
  const uint32_t* first = img.bits;
  const int changes = img.bitsChangedCount;
  Fill(img, 2, 2, {5, 6, 7, 8});
  EXPECT_EQ(img.bits, first);
  EXPECT_EQ(img.bits[4], MemoryImage::GuardWord);
  EXPECT_EQ(img.bitsChangedCount, changes + 1);
  Fill(img, 3, 1, {9, 9, 9});
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(img.height, 1);
  EXPECT_EQ(img.bits[3], MemoryImage::GuardWord);
  img.SetBits(img.bits, 3, 1, false);  // own bits: nothing happens
  EXPECT_EQ(Pixels(img), (std::vector<uint32_t>{9, 9, 9}));
}

TEST(MemoryImageStorageTest, CopiesKeepEachForm) {
  ScopedFakeApp fake;
  MemoryImage img;
  Fill(img, 2, 1, {0xFF0000FFu, 0x80FFFFFFu});
  // Builds the table so that the copy has one to take over. Its first entry is 1, as the two
  // pixels differ in alpha class.
  img.GetRLAlphaData();
  MemoryImage copy(img);
  EXPECT_EQ(Pixels(copy), Pixels(img));
  EXPECT_EQ(copy.bits[2], MemoryImage::GuardWord);
  ASSERT_NE(copy.rlAlphaData, nullptr);
  EXPECT_EQ(copy.rlAlphaData[0], 1);

  ASSERT_TRUE(img.Palletize());
  MemoryImage palCopy(img);
  EXPECT_EQ(palCopy.bits, nullptr);
  ASSERT_NE(palCopy.palette, nullptr);
  EXPECT_EQ(palCopy.colorIndices[1], 1);

  // Pixels only in the native data: the copy gets bits, the source keeps none.
  MemoryImage native;
  Fill(native, 2, 1, {0xFF102030u, 0xFF405060u});
  // Leaves the native data as the sole source of pixels. Both colours are opaque, so the copy can
  // recover them exactly.
  native.PurgeBits();
  ASSERT_EQ(native.bits, nullptr);
  MemoryImage nativeCopy(native);
  EXPECT_EQ(native.bits, nullptr);
  ASSERT_NE(nativeCopy.bits, nullptr);
  EXPECT_EQ(nativeCopy.bits[1], 0xFF405060u);
}

TEST(MemoryImageStorageTest, WriteLockRecomputesFlagsWithoutCountingAChange) {
  ScopedFakeApp fake;
  MemoryImage img;
  Fill(img, 2, 1, {0xFFFFFFFFu, 0xFFFFFFFFu});
  img.GetRLAlphaData();
  const int changes = img.bitsChangedCount;
  {
    // The flags are recomputed when the lock goes out of scope, hence the inner block. The first
    // locked pixel is the rectangle's corner, (1, 0).
    Image::Lock lock(&img, Rect(1, 0, 1, 1), Image::Lock::ReadWrite);
    lock.pixels[0] = 0x10FFFFFFu;
  }
  EXPECT_TRUE(img.hasAlpha);
  EXPECT_EQ(img.bitsChangedCount, changes);
  EXPECT_NE(img.rlAlphaData, nullptr);
  EXPECT_EQ(img.get_pixel(1, 0), Color(255, 255, 255, 16));
  EXPECT_EQ(img.get_pixel(5, 0), Color(0, 0, 0, 0));  // outside reads nothing
}

TEST(MemoryImageStorageTest, ApplyLoadFlagsPalettisesThenPurges) {
  ScopedFakeApp fake;
  MemoryImage img;
  Fill(img, 2, 1, {0xFF0000FFu, 0xFF0000FFu});
  img.wantPalette = true;
  img.purgeBits = true;
  // The order shows in the result: the palette is made first, so the native data purged to is
  // built from palette entries rather than pixels.
  img.ApplyLoadFlags();
  EXPECT_NE(img.palette, nullptr);
  EXPECT_EQ(img.bits, nullptr);
  ASSERT_NE(img.nativeAlphaData, nullptr);  // 256 entries, one per palette entry
  EXPECT_EQ(img.nativeAlphaData[0], 0xFF0000FFu);
  // With bits and native data both gone, the palette and indices alone must be enough to restore
  // the pixels.
  img.DeleteSWBuffers();
  EXPECT_EQ(img.nativeAlphaData, nullptr);
  EXPECT_EQ(Pixels(img), (std::vector<uint32_t>{0xFF0000FFu, 0xFF0000FFu}));
}

TEST(MemoryImageStorageTest, ClearAndOverflowingSizes) {
  ScopedFakeApp fake;
  MemoryImage img;
  Fill(img, 2, 1, {7, 8});
  img.Clear();
  EXPECT_EQ(Pixels(img), (std::vector<uint32_t>{0, 0}));
  MemoryImage huge;
  // Create allocates nothing, so the size is accepted here and the failure comes from GetBits. The
  // product must not be taken in 32 bits: it would wrap to 1 and allocate a tiny buffer.
  huge.Create(0x7FFFFFFF, 0x7FFFFFFF);
  EXPECT_THROW(huge.GetBits(), std::bad_alloc);
}

}  // namespace
}  // namespace Kivo
