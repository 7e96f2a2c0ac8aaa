// Rotated, float-position, matrix, triangle and stretched blits on small
// memory images, against hand-computed pixels.
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Matrix3.h"
#include "framework/raster/TriangleRasteriser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Kivo::Color;
using Kivo::MemoryImage;
using Kivo::Rect;

// Builds source and destination images in memory, draws one onto the other and compares the result
// with exact pixel words, so a change in rounding, clipping or edge coverage shows up as a
// failure. A test usually fills its images, makes a call or two, then reads the destination back
// through At. Tests with oversized rectangles look at the word behind the pixels instead, to catch
// writes past the end. The images are local to a test; what the tests share is the rasteriser's
// table, which has to be filled before triangles are drawn.
class TransformBlits : public ::testing::Test {
protected:
    // gtest runs this before each test, so a triangle test also works when it is run alone or in
    // another order.
    void SetUp() override { Kivo::TriangleRasteriser::FillTable(); }

    // The vector dies when Fill returns while the tests go on using the image, so they rely on
    // SetBits having taken the pixels by then. The product w * h is formed as an int before the
    // cast, which is enough for the small sizes used here.
    static void Fill(MemoryImage& image, int w, int h, uint32_t value)
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(w * h), value);
        image.SetBits(pixels.data(), w, h, true);
    }
    // Returns a reference, so tests also write pixels through it. Rows follow one another at the
    // image's width: in a 20-wide image (3, 2) is word 2 * 20 + 3 = 43. Nothing checks the range,
    // and a write made here is not reported to the image; see the BitsChanged call in
    // TextureFlagsFollowReportedChanges.
    static uint32_t& At(MemoryImage& image, int x, int y)
    {
        return image.GetBits()[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
    }
    static void Blank(MemoryImage& image, int w, int h) { Fill(image, w, h, 0); }
    // Compares the single word at index PixelCount(), just behind the last pixel. A write running
    // off the end changes it; a write before the first pixel, or one that spills into the next
    // row, does not.
    static bool GuardIntact(MemoryImage& image)
    {
        return image.GetBits()[image.PixelCount()] == MemoryImage::GuardWord;
    }
};

TEST_F(TransformBlits, FloatBlitAtWholePositionDrawsTheInnerSourcePixels)
{
    MemoryImage source, dest;
    Fill(source, 10, 10, 0xFFFFFFFF);
    Blank(dest, 20, 20);
    dest.BltF(&source, 5.0f, 5.0f, Rect(0, 0, 10, 10), Rect(0, 0, 20, 20), Color::White, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The 10 x 10 source placed at (5, 5) would reach 5 to 14 both ways. Columns 5 and 14
            // and row 14 stay blank, which leaves 8 columns by 9 rows. White arrives as 253, as a
            // total weight of 254 gives: 255 * 254 >> 8 = 253.
            const bool drawn = x >= 6 && x <= 13 && y >= 5 && y <= 13;
            EXPECT_EQ(At(dest, x, y), drawn ? 0xFFFDFDFDu : 0u) << x << "," << y;
        }
}

TEST_F(TransformBlits, FloatBlitAtHalfPixelMixesNeighbouringColumns)
{
    MemoryImage source, dest;
    std::vector<uint32_t> pixels(100);
    // The width of 10 is even, so i % 2 is the parity of the column: pixels 3 and 13 both lie in
    // column 3 and are red. Any two neighbouring columns then hold one 0 and one 200, and the mix
    // is the same at each x.
    for (int i = 0; i < 100; ++i)
        pixels[static_cast<size_t>(i)] = 0xFF000000u | ((i % 2) ? 200u << 16 : 0u);
    source.SetBits(pixels.data(), 10, 10, true);
    Blank(dest, 20, 20);
    dest.BltF(&source, 5.5f, 5.0f, Rect(0, 0, 10, 10), Rect(0, 0, 20, 20), Color::White, 0);
    // fx = 0x8001: each neighbour weighs 127, (0 + 200) * 127 >> 8 = 99.
    for (int x = 6; x <= 13; ++x)
        EXPECT_EQ(At(dest, x, 8), 0xFF630000u) << x;
}

TEST_F(TransformBlits, OnePixelWideSourceDrawsNothing)
{
    MemoryImage source, dest;
    Fill(source, 10, 10, 0xFFFFFFFF);
    Blank(dest, 20, 20);
    // One source is a single column and the other a single row. Both calls draw into the same
    // blank destination, so a stray pixel from either one fails the loop below.
    dest.BltF(&source, 5, 5, Rect(3, 0, 1, 10), Rect(0, 0, 20, 20), Color::White, 0);
    dest.BltRotated(&source, 5, 5, Rect(0, 3, 10, 1), Rect(0, 0, 20, 20), Color::White, 0, 0.3, 0, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(At(dest, x, y), 0u);
}

TEST_F(TransformBlits, RotationAboutAnOutsidePoint)
{
    Kivo::RectD box;
    // The quarter turn sends an offset (dx, dy) from the centre (10, 0) to (dy, -dx). The corners
    // (0, 0) and (4, 2) have offsets (-10, 0) and (-6, 2) and land on (10, 10) and (12, 6), so the
    // box starts at (10, 6) and is 2 wide and 4 high.
    ASSERT_TRUE(MemoryImage::GetRotatedBltRect(0, 0, Rect(0, 0, 4, 2), Rect(0, 0, 40, 40), M_PI / 2, 10, 0, box));
    EXPECT_NEAR(box.x, 10, 1e-4);
    EXPECT_NEAR(box.y, 6, 1e-4);
    EXPECT_NEAR(box.width, 2, 1e-4);
    EXPECT_NEAR(box.height, 4, 1e-4);
    // The clip starts at (20, 20), clear of the box that ends at (12, 10), so the answer is false.
    EXPECT_FALSE(MemoryImage::GetRotatedBltRect(0, 0, Rect(0, 0, 4, 2), Rect(20, 20, 5, 5), M_PI / 2, 10, 0, box));

    MemoryImage source, dest;
    Fill(source, 8, 8, 0xFFFFFFFF);
    Blank(dest, 40, 40);
    // With the centre at (20, 0) the square's offsets run from -20 to -12 across and 0 to 8 down,
    // which the turn puts at x 20 to 28 and y 12 to 20.
    dest.BltRotated(&source, 0, 0, Rect(0, 0, 8, 8), Rect(0, 0, 40, 40), Color::White, 0, M_PI / 2, 20, 0);
    int drawn = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (At(dest, x, y) != 0) {
                ++drawn;
                EXPECT_TRUE(x >= 20 && x < 28 && y >= 12 && y < 20) << x << "," << y;
            }
    // At most 64 pixels can be set. The bound is loose because the blit may leave edge pixels out;
    // it only rules out a result that is nearly empty.
    EXPECT_GT(drawn, 30);
}

TEST_F(TransformBlits, NonNormalModesAddAndMultiplyAddsToo)
{
    MemoryImage source;
    Fill(source, 10, 10, 0xFFFFFFFF);
    for (int mode : {1, 2}) {
        // A new destination for each mode, since a second addition onto the first result would
        // change the sums.
        MemoryImage dest;
        Fill(dest, 20, 20, 0x40000000);
        // 128 + 253 = 381 is more than a channel holds, so this pixel tells clamping to 255 from
        // wrapping round to 125.
        At(dest, 8, 8) = 0x40808080;
        dest.BltF(&source, 5, 5, Rect(0, 0, 10, 10), Rect(0, 0, 20, 20), Color::White, mode);
        EXPECT_EQ(At(dest, 7, 7), 0x40FDFDFDu) << mode; // 0 + 253, alpha kept
        EXPECT_EQ(At(dest, 8, 8), 0x40FFFFFFu) << mode; // saturated
        EXPECT_EQ(At(dest, 2, 2), 0x40000000u) << mode;
    }
}

TEST_F(TransformBlits, SpriteSheetRowsAreReadFromTheirOwnRow)
{
    MemoryImage sheet, dest;
    std::vector<uint32_t> pixels(32);
    // The sheet is 4 wide, so the first 16 pixels are its four upper rows in red and the rest its
    // four lower rows in blue.
    for (int i = 0; i < 32; ++i)
        pixels[static_cast<size_t>(i)] = i < 16 ? 0xFFFF0000u : 0xFF0000FFu;
    sheet.SetBits(pixels.data(), 4, 8, true);
    Blank(dest, 12, 12);
    dest.BltF(&sheet, 2, 2, Rect(0, 4, 4, 4), Rect(0, 0, 12, 12), Color::White, 0);
    int blue = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const uint32_t p = At(dest, x, y);
            // Any red means a row of the upper half was read, either through a wrong start row or
            // by mixing in the row above the rectangle.
            EXPECT_EQ(p & 0x00FF0000u, 0u);
            blue += p == 0xFF0000FDu;
        }
    // A 4 x 4 source loses two columns and one row, as the 10 x 10 one does in the whole-position
    // test.
    EXPECT_EQ(blue, 2 * 3);
}

TEST_F(TransformBlits, RotatedBlitReadsAPalettisedSourceThroughItsPalette)
{
    MemoryImage plain, palettised, a, b;
    std::vector<uint32_t> pixels(64);
    // The greens run from 0 to 63 * 3 = 189 and are all different, so a wrong palette entry cannot
    // pass for the right one, and 64 colours are few enough for a palette.
    for (int i = 0; i < 64; ++i)
        pixels[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(i * 3) << 8;
    plain.SetBits(pixels.data(), 8, 8, true);
    palettised.SetBits(pixels.data(), 8, 8, true);
    ASSERT_TRUE(palettised.Palletize());
    // Without this check both blits might read plain pixels, and the comparison would prove
    // nothing about the palette.
    ASSERT_EQ(palettised.bits, nullptr);
    Blank(a, 16, 16);
    Blank(b, 16, 16);
    a.BltRotated(&plain, 3.25f, 2.5f, Rect(0, 0, 8, 8), Rect(0, 0, 16, 16), Color::White, 0, 0.4, 4, 4);
    b.BltRotated(&palettised, 3.25f, 2.5f, Rect(0, 0, 8, 8), Rect(0, 0, 16, 16), Color::White, 0, 0.4, 4, 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(At(a, x, y), At(b, x, y)) << x << "," << y;
}

TEST_F(TransformBlits, SourceRectangleBeyondTheSourceIsHeldInside)
{
    MemoryImage source, dest;
    Fill(source, 6, 6, 0xFFFFFFFF);
    Blank(dest, 30, 30);
    // The rectangle starts 20 pixels before a 6 x 6 source and ends far behind it, and the clip is
    // far larger than the destination. Which pixels get drawn is left open; the test asks only
    // that the guard word survives.
    dest.BltRotated(&source, 4, 4, Rect(-20, -20, 60, 60), Rect(-100, -100, 400, 400), Color::White, 0, 0.7, 30,
                    30);
    dest.BltF(&source, 1, 1, Rect(2, 2, 50, 50), Rect(0, 0, 30, 30), Color::White, 0);
    EXPECT_TRUE(GuardIntact(dest));
}

TEST_F(TransformBlits, MatrixIdentityCentresTheRectangleHalfAPixelUpAndLeft)
{
    MemoryImage source, dest;
    std::vector<uint32_t> pixels(16);
    // Red holds i * 16 and blue holds i, so the 16 texels all differ and a shifted or swapped one
    // is noticed.
    for (uint32_t i = 0; i < 16; ++i)
        pixels[i] = 0xFF000000u | (i * 16) << 16 | i;
    source.SetBits(pixels.data(), 4, 4, true);
    Blank(dest, 20, 20);
    const Kivo::Matrix3 identity;
    dest.BltMatrix(&source, 10, 10, identity, Rect(0, 0, 20, 20), Color::White, 0, Rect(0, 0, 4, 4), false);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool drawn = x >= 8 && x <= 11 && y >= 8 && y <= 11;
            // Half of the 4 x 4 rectangle lies on either side of (10, 10), so its first texel
            // lands on (8, 8). Pixel (9, 10) takes texel 2 * 4 + 1 = 9, which is 0xFF900009,
            // copied without the loss seen in BltF.
            const uint32_t expected = drawn ? pixels[static_cast<size_t>((y - 8) * 4 + (x - 8))] : 0u;
            EXPECT_EQ(At(dest, x, y), expected) << x << "," << y;
        }
}

TEST_F(TransformBlits, MatrixBlitClipIsHeldToTheImage)
{
    MemoryImage source, dest;
    Fill(source, 4, 4, 0xFFFFFFFF);
    Blank(dest, 8, 8);
    Kivo::Matrix3 big;
    big.Scale(40, 40);
    // Scaled by 40 the picture is 160 pixels across and covers the whole 8 x 8 destination, while
    // the clip reaches beyond it on all sides. The alpha check at (3, 3) shows that the call drew
    // and did not merely give up.
    dest.BltMatrix(&source, 4, 4, big, Rect(-50, -50, 500, 500), Color::White, 0, Rect(0, 0, 4, 4), true);
    EXPECT_TRUE(GuardIntact(dest));
    EXPECT_EQ(At(dest, 3, 3) >> 24, 0xFFu);
}

// A colour of 0 means the vertex has none of its own: such triangles show the texture's colours
// and do not turn black. Fields not set here keep what default construction gives them.
Kivo::TriVertex Tri(float x, float y, float u, float v, uint32_t color = 0)
{
    Kivo::TriVertex t;
    t.x = x;
    t.y = y;
    t.u = u;
    t.v = v;
    t.color = color;
    return t;
}

TEST_F(TransformBlits, TrianglesFromASubImageMapOntoItOnly)
{
    MemoryImage sheet, dest;
    std::vector<uint32_t> pixels(32);
    for (int i = 0; i < 32; ++i)
        pixels[static_cast<size_t>(i)] = (i % 8) < 4 ? 0xFFFF0000u : 0xFF00FF00u;
    sheet.SetBits(pixels.data(), 8, 4, true);
    MemoryImage right;
    right.SetParentRect(&sheet, Rect(4, 0, 4, 4));
    right.width = 4;
    right.height = 4;
    Blank(dest, 10, 10);
    // The two triangles share the diagonal from (8, 0) to (0, 8), and u and v run from 0 to 1 over
    // the sub-image. If they ran over the whole sheet, the left half of the square would be red.
    const Kivo::TriVertex quad[6] = {Tri(0, 0, 0, 0), Tri(8, 0, 1, 0), Tri(0, 8, 0, 1),
                                     Tri(8, 0, 1, 0), Tri(8, 8, 1, 1), Tri(0, 8, 0, 1)};
    dest.DrawTrianglesTex(&right, quad, 2, Rect(0, 0, 10, 10), Color::White, 0, 0.5f, 0.5f, false);
    int green = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const uint32_t p = At(dest, x, y);
            EXPECT_TRUE(p == 0 || p == 0xFF00FF00u) << std::hex << p;
            green += p == 0xFF00FF00u;
        }
    // All 8 x 8 pixels are set, so the shared diagonal leaves no gap.
    EXPECT_EQ(green, 64);
}

TEST_F(TransformBlits, TriangleVertexColoursOnlyWhenAnyIsSet)
{
    MemoryImage texture;
    Fill(texture, 4, 4, 0xFFFFFFFF);
    const Kivo::TriVertex plain[3] = {Tri(0, 0, 0, 0), Tri(8, 0, 1, 0), Tri(0, 8, 0, 1)};
    const Kivo::TriVertex green[3] = {Tri(0, 0, 0, 0, 0xFF00FF00), Tri(8, 0, 1, 0, 0xFF00FF00),
                                      Tri(0, 8, 0, 1, 0xFF00FF00)};
    MemoryImage a, b;
    Blank(a, 8, 8);
    Blank(b, 8, 8);
    a.DrawTrianglesTex(&texture, plain, 1, Rect(0, 0, 8, 8), Color::White, 0, 0, 0, false);
    b.DrawTrianglesTex(&texture, green, 1, Rect(0, 0, 8, 8), Color::White, 0, 0, 0, false);
    EXPECT_EQ(At(a, 1, 1), 0xFFFFFFFFu);
    // Vertex colours cost one step, 255 becoming 254, while the plain triangle above copies white
    // exactly.
    EXPECT_EQ(At(b, 1, 1), 0xFF00FE00u);
    MemoryImage c;
    Blank(c, 8, 8);
    // In mode 1 the same triangle leaves (1, 1) at 0, although BltF adds in that mode.
    c.DrawTrianglesTex(&texture, plain, 1, Rect(0, 0, 8, 8), Color::White, 1, 0, 0, false);
    EXPECT_EQ(At(c, 1, 1), 0u);
}

// The texture's alpha flags follow its bits: once a texel turns transparent
// and the change is reported, the same triangles blend it instead of
// copying it opaque.
TEST_F(TransformBlits, TextureFlagsFollowReportedChanges)
{
    MemoryImage texture;
    Fill(texture, 2, 1, 0xFFFFFFFF);
    const Kivo::TriVertex quad[6] = {Tri(0, 0, 0, 0), Tri(4, 0, 1, 0), Tri(0, 4, 0, 1),
                                     Tri(4, 0, 1, 0), Tri(4, 4, 1, 1), Tri(0, 4, 0, 1)};
    // Two destinations, so that white left by the first drawing cannot be taken for a result of
    // the second.
    MemoryImage before, after;
    Fill(before, 6, 6, 0xFF000000);
    Fill(after, 6, 6, 0xFF000000);
    before.DrawTrianglesTex(&texture, quad, 2, Rect(0, 0, 6, 6), Color::White, 0, 0.5f, 0.5f, false);
    // The 2 x 1 texture is spread over 4 x 4 pixels: columns 0 and 1 show the left texel, 2 and 3
    // the right one.
    EXPECT_EQ(At(before, 3, 1), 0xFFFFFFFFu);
    At(texture, 1, 0) = 0x00FFFFFF;
    // The write through At goes straight into the pixels, so the image has to be told before its
    // alpha flags are used again.
    texture.BitsChanged();
    after.DrawTrianglesTex(&texture, quad, 2, Rect(0, 0, 6, 6), Color::White, 0, 0.5f, 0.5f, false);
    EXPECT_EQ(At(after, 3, 1), 0xFF000000u); // transparent texel now leaves the pixel
    EXPECT_EQ(At(after, 1, 1), 0xFFFFFFFFu);
    EXPECT_TRUE(texture.hasTrans);
}

// --- Stretched blits -------------------------------------------------------

TEST_F(TransformBlits, NearestStretchDoublesColumnsAndHonoursTheClip)
{
    MemoryImage source, dest;
    const uint32_t row[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    source.SetBits(row, 4, 1, true);
    Blank(dest, 8, 1);
    dest.StretchBlt(&source, Rect(0, 0, 8, 1), Rect(0, 0, 4, 1), Rect(0, 0, 8, 1), Color::White, 0, true);
    const uint32_t doubled[8] = {0xFFFE0000, 0xFFFE0000, 0xFF00FE00, 0xFF00FE00,
                                 0xFF0000FE, 0xFF0000FE, 0xFFFEFEFE, 0xFFFEFEFE};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(At(dest, x, 0), doubled[x]) << x;

    MemoryImage clipped;
    Blank(clipped, 8, 1);
    // The clip keeps the right half of the strip. Its pixels must still come from source columns 2
    // and 3; a stretch that started again at the clip's edge would show red and green there.
    clipped.StretchBlt(&source, Rect(0, 0, 8, 1), Rect(0, 0, 4, 1), Rect(4, 0, 4, 1), Color::White, 0, true);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(At(clipped, x, 0), x < 4 ? 0u : doubled[x]) << x;

    MemoryImage tinted;
    Blank(tinted, 8, 1);
    // The colour's alpha is 254 here, and one step below 255 is enough for the nearest stretch to
    // draw nothing.
    tinted.StretchBlt(&source, Rect(0, 0, 8, 1), Rect(0, 0, 4, 1), Rect(0, 0, 8, 1), Color(255, 255, 255, 254), 0,
                      true);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(At(tinted, x, 0), 0u);
}

TEST_F(TransformBlits, NearestStretchReadsAPalettisedSourceThroughItsPalette)
{
    MemoryImage source, dest;
    const uint32_t row[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    source.SetBits(row, 4, 1, true);
    ASSERT_TRUE(source.Palletize());
    Blank(dest, 4, 1);
    dest.StretchBlt(&source, Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), Color::White, 0, true);
    EXPECT_EQ(At(dest, 0, 0), 0xFFFE0000u);
    EXPECT_EQ(At(dest, 3, 0), 0xFFFEFEFEu);
}

TEST_F(TransformBlits, FilteredStretchAtTheSameSizeReproducesTheSource)
{
    MemoryImage source;
    std::vector<uint32_t> pixels(12);
    // Pixels 0, 3, 6 and 9 are transparent but still carry colour. Pixel 1 is 0xFF1400EB, with red
    // 20 and blue 235.
    for (uint32_t i = 0; i < 12; ++i)
        pixels[i] = (i % 3 == 0 ? 0u : 0xFF000000u) | (i * 20) << 16 | (255 - i * 20);
    source.SetBits(pixels.data(), 4, 3, true);

    MemoryImage replaced;
    Fill(replaced, 4, 3, 0x12345678);
    // Mode 3 replaces the destination, alpha included, so nothing of 0x12345678 remains even where
    // the source is transparent.
    replaced.StretchBlt(&source, Rect(0, 0, 4, 3), Rect(0, 0, 4, 3), Rect(0, 0, 4, 3), Color::White, 3, false);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(At(replaced, i % 4, i / 4), pixels[static_cast<size_t>(i)]) << i;

    MemoryImage blended;
    Fill(blended, 4, 3, 0xFF000000);
    // The colour is not read by the filtered stretch.
    blended.StretchBlt(&source, Rect(0, 0, 4, 3), Rect(0, 0, 4, 3), Rect(0, 0, 4, 3), Color(10, 10, 10, 10), 0,
                       false);
    // The blend loses a step per channel: 20 * 255 >> 8 = 19 and 235 * 255 >> 8 = 234, over black.
    EXPECT_EQ(At(blended, 1, 0), 0xFF000000u | ((20u * 255) >> 8) << 16 | ((235u * 255) >> 8));
    EXPECT_EQ(At(blended, 0, 0), 0xFF000000u); // transparent source pixel
}

// A same-size source area at whole-pixel coordinates is drawn without the
// filter's passes; every pixel must come out as the passes make it, over
// sources with and without a palette, destinations of every alpha, both
// writes, any colour, and areas reaching past the source.
TEST_F(TransformBlits, FilteredStretchAtTheSameSizeMatchesTheFilterPasses)
{
    // The fixed seed makes each run draw the same numbers, so a failure can be repeated. All the
    // images take from this one sequence, so adding a case or a draw changes the values that come
    // after it.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    const uint32_t alphas[] = {0, 1, 127, 128, 254, 255};
    auto alphaOf = [&] { return alphas[next() % 6] << 24; };

    constexpr int sw = 7, sh = 5;
    std::vector<uint32_t> mixed(sw * sh), few(sw * sh);
    // Only seven different words, so that the picture can be given a palette; their alphas cover
    // 0, 1, 0x7F, 0x80, 0xFE and 0xFF.
    const uint32_t words[] = {0xFFFF0000, 0x80FFFFFF, 0x00123456, 0xFE010203, 0x01FFFFFF, 0xFF00FF00, 0x7F808080};
    for (int i = 0; i < sw * sh; ++i) {
        mixed[static_cast<size_t>(i)] = alphaOf() | (next() & 0xFFFFFF);
        few[static_cast<size_t>(i)] = words[next() % 7];
    }
    MemoryImage plain, palettised, sheet;
    plain.SetBits(mixed.data(), sw, sh, true);
    palettised.SetBits(few.data(), sw, sh, true);
    ASSERT_TRUE(palettised.Palletize());
    ASSERT_EQ(palettised.bits, nullptr);
    // A sub-image three columns and one row into a larger picture.
    std::vector<uint32_t> big(12 * 9);
    for (auto& p : big)
        p = alphaOf() | (next() & 0xFFFFFF);
    sheet.SetBits(big.data(), 12, 9, true);
    MemoryImage part;
    // The part ends at column 9 and row 6 of a 12 x 9 picture, so it has other pixels on all four
    // sides. Reading past its edge would bring those in and break the match.
    part.SetParentRect(&sheet, Rect(3, 1, 6, 5));
    part.width = 6;
    part.height = 5;

    struct Case {
        const char* name;
        int x, y, w, h; // the source area, of the window's size
    };
    // For the 7 x 5 sources the third area overlaps only 5 x 2 pixels and the fourth 3 x 2, while
    // the fifth misses the source altogether. The last is the source's final pixel, which for the
    // sub-image, 6 wide, is already one column outside.
    const Case areas[] = {
        {"whole", 0, 0, sw, sh},       {"inside", 2, 1, 3, 3},        {"past the top left", -2, -3, sw, sh},
        {"past the bottom right", 4, 3, sw, sh}, {"left of the source", -12, 0, 4, 3}, {"one pixel", 6, 4, 1, 1},
    };
    struct Source {
        const char* name;
        MemoryImage* image;
    };
    const Source sources[] = {{"bits", &plain}, {"palette", &palettised}, {"sub-image", &part}};
    const uint32_t backgrounds[] = {0xFF000000, 0x00000000, 0x80402010, 0xFFFFFFFF, 0};
    const Color colours[] = {Color::White, Color(10, 20, 30, 40)};

    for (const Case& area : areas)
        for (const Source& source : sources)
            for (const uint32_t background : backgrounds)
                for (const int mode : {0, 1, 3})
                    for (const Color& colour : colours) {
                        constexpr int dw = 16, dh = 12;
                        std::vector<uint32_t> start(dw * dh);
                        for (auto& p : start)
                            p = background != 0 ? background : alphaOf() | (next() & 0xFFFFFF);
                        MemoryImage direct, passes;
                        // Both images start from the same pixels; random ones drawn for each would
                        // differ before the blit.
                        direct.SetBits(start.data(), dw, dh, true);
                        passes.SetBits(start.data(), dw, dh, true);
                        // The cores are called directly, without a clip, so the window has to fit
                        // the destination: the largest, 7 x 5 at (3, 2), ends at (10, 7) in 16 x
                        // 12.
                        const Rect window(3, 2, area.w, area.h);
                        const Kivo::RectD at(area.x, area.y, area.w, area.h);
                        direct.StretchCoreFiltered(source.image, window, at, colour, mode);
                        passes.StretchCoreFilterPasses(source.image, window, at, colour, mode);
                        ASSERT_TRUE(GuardIntact(direct));
                        for (int y = 0; y < dh; ++y)
                            for (int x = 0; x < dw; ++x)
                                ASSERT_EQ(At(direct, x, y), At(passes, x, y))
                                    << area.name << ", " << source.name << ", background " << std::hex
                                    << background << std::dec << ", mode " << mode << ", at " << x << "," << y;
                    }
}

TEST_F(TransformBlits, FilteredShrinkOfTwoColumnsWeighsEachBy128)
{
    MemoryImage source, dest;
    const uint32_t pair[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    source.SetBits(pair, 2, 1, true);
    Blank(dest, 3, 1);
    dest.StretchBlt(&source, Rect(1, 0, 1, 1), Rect(0, 0, 2, 1), Rect(0, 0, 3, 1), Color::White, 3, false);
    EXPECT_EQ(At(dest, 0, 0), 0u);
    // Two weights of 128 make 256, so white stays 255: 2 * 255 * 128 >> 8 = 255.
    EXPECT_EQ(At(dest, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(At(dest, 2, 0), 0u);
}

TEST_F(TransformBlits, FilteredEnlargeStaysInsideTheDestination)
{
    MemoryImage source, dest;
    Fill(source, 3, 3, 0xFF808080);
    Blank(dest, 10, 10);
    dest.StretchBlt(&source, Rect(-5, -5, 40, 40), Rect(0, 0, 3, 3), Rect(-100, -100, 300, 300), Color::White, 0,
                    false);
    EXPECT_TRUE(GuardIntact(dest));
    // The destination starts with alpha 0, so a full alpha here proves that the enlarged picture
    // was drawn.
    EXPECT_EQ(At(dest, 5, 5) >> 24, 0xFFu);
}

TEST_F(TransformBlits, MirroredStretchDrawsNothingButItsRectsTakeTheOtherEnd)
{
    MemoryImage source, dest;
    Fill(source, 4, 1, 0xFFFFFFFF);
    Blank(dest, 8, 1);
    dest.StretchBltMirror(&source, Rect(0, 0, 8, 1), Rect(0, 0, 4, 1), Rect(0, 0, 8, 1), Color::White, 0, true);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(At(dest, x, 0), 0u);

    Kivo::RectD area, mirrored;
    Rect window;
    // The arguments are source, clip and destination. The clip keeps the right half of the
    // destination, and at 4 / 8 source pixels per destination pixel that half begins at 4 * 0.5 =
    // 2 and is 2 wide.
    ASSERT_TRUE(MemoryImage::GetStretchBltRects(Rect(0, 0, 4, 1), Rect(4, 0, 4, 1), Rect(0, 0, 8, 1), area, window));
    EXPECT_EQ(window, Rect(4, 0, 4, 1));
    EXPECT_DOUBLE_EQ(area.x, 2.0);
    EXPECT_DOUBLE_EQ(area.width, 2.0);
    ASSERT_TRUE(
        MemoryImage::GetStretchBltMirrorRects(Rect(0, 0, 4, 1), Rect(4, 0, 4, 1), Rect(0, 0, 8, 1), mirrored, window));
    // Mirrored, the right half of the destination shows the left end of the source, so the area
    // starts at 0 and not at 2.
    EXPECT_DOUBLE_EQ(mirrored.x, 0.0);
    // A destination of zero width gives false, so callers must check the result before using the
    // rectangles.
    EXPECT_FALSE(MemoryImage::GetStretchBltRects(Rect(0, 0, 4, 1), Rect(0, 0, 8, 1), Rect(0, 0, 0, 1), area, window));
}

} // namespace
