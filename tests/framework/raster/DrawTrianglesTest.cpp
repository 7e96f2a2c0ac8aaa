// The rasteriser's entry: strips, clipping, flags, draw modes and bad input.
#include "RasterTestSupport.h"

#include "framework/display/MemoryImage.h"
#include "framework/raster/RasterClipper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

namespace {

using namespace raster_test;
using Kivo::Color;
using Kivo::Rect;
using Kivo::RasterSource;
using Kivo::RasterVertex;
using Kivo::TriangleRasteriser;

RasterVertex V(float x, float y, uint32_t color = 0xFFFFFFFF, float u = 0, float v = 0)
{
    RasterVertex r;
    r.x = x;
    r.y = y;
    r.u = u;
    r.v = v;
    r.color = color;
    return r;
}

const Color kWhite = Color::White;

class DrawTriangles : public ::testing::Test {
protected:
    void SetUp() override { TriangleRasteriser::FillTable(); }

    static void Draw(Canvas& canvas, const std::vector<RasterVertex>& v, const RasterSource* texture = nullptr,
                     Color tint = kWhite, int drawMode = 0, bool filter = false, bool vertexColours = true,
                     Rect clip = {0, 0, 1000, 1000})
    {
        TriangleRasteriser::DrawTriangles(v.data(), static_cast<int>(v.size()), texture, tint, drawMode, clip,
                                          canvas.Target(), filter, vertexColours);
    }
};

constexpr uint32_t kHalf = 0x80FFFFFFu;

TEST_F(DrawTriangles, StripOfFourCoversTheQuadOnce)
{
    Canvas canvas(12, 12, Kivo::kRasterXrgb888, 0xFF000000);
    // P Q R S: triangles (P, Q, R) and (Q, S, R).
    Draw(canvas, {V(1, 1, kHalf), V(9, 1, kHalf), V(1, 7, kHalf), V(9, 7, kHalf)});
    EXPECT_EQ(canvas.CountEqual(0xFF7F7F7F), 8 * 6);
    EXPECT_EQ(canvas.CountEqual(0xFF000000), 144 - 48);
}

TEST_F(DrawTriangles, FewerThanThreeVerticesDrawNothing)
{
    Canvas canvas(8, 8, Kivo::kRasterXrgb888, 0);
    Draw(canvas, {V(0, 0), V(7, 0)});
    EXPECT_EQ(canvas.CountEqual(0), 64);
}

// Quads (strips of two half-transparent triangles over black) whose right
// or bottom edge meets the clip box's last column or row or its far side,
// checked pixel for pixel: the box covers its last column and row, a quad
// covers the columns ceil(left) .. ceil(right) - 1 and the rows ceil(top)
// .. ceil(bottom) - 1 inside it, the shared diagonal is written once and
// nothing outside the box or the destination is touched.
TEST_F(DrawTriangles, ClipBoxCoversItsLastColumnAndRowOnly)
{
    const struct {
        const char* name;
        int width, height; // of the destination
        Rect clip;
        float left, top, right, bottom; // of the quad
    } cases[] = {
        {"picture over the whole target", 12, 9, Rect{0, 0, 12, 9}, -0.5f, -0.5f, 11.5f, 8.5f},
        {"past the target's far sides", 12, 9, Rect{0, 0, 12, 9}, -3, -3, 40, 30},
        {"clip beyond the target", 12, 9, Rect{-4, -4, 30, 30}, 2, 1, 20, 20},
        {"on the clip's far sides", 14, 12, Rect{2, 3, 5, 4}, 1, 2, 7, 7},
        {"past the clip's far sides", 14, 12, Rect{2, 3, 5, 4}, 0, 0, 13, 11},
        {"half a pixel short of them", 14, 12, Rect{2, 3, 5, 4}, 1, 2, 6.5f, 6.5f},
        {"on the clip's last column and row", 14, 12, Rect{2, 3, 5, 4}, 1, 2, 6, 6},
        {"right edge only on the far side", 14, 12, Rect{2, 3, 5, 4}, 3, 4, 7, 5.5f},
        {"bottom edge only on the far side", 14, 12, Rect{2, 3, 5, 4}, 3.25f, 4, 5, 7},
    };
    const uint32_t black = 0xFF000000u, grey = 0xFF7F7F7Fu;
    for (const auto& c : cases) {
        Canvas canvas(c.width, c.height, Kivo::kRasterXrgb888, black);
        Draw(canvas, {V(c.left, c.top, kHalf), V(c.right, c.top, kHalf), V(c.left, c.bottom, kHalf),
                      V(c.right, c.bottom, kHalf)},
             nullptr, kWhite, 0, false, true, c.clip);
        const int x0 = std::max({static_cast<int>(std::ceil(c.left)), c.clip.x, 0});
        const int x1 = std::min({static_cast<int>(std::ceil(c.right)), c.clip.x + c.clip.width, c.width});
        const int y0 = std::max({static_cast<int>(std::ceil(c.top)), c.clip.y, 0});
        const int y1 = std::min({static_cast<int>(std::ceil(c.bottom)), c.clip.y + c.clip.height, c.height});
        EXPECT_TRUE(canvas.GuardIntact()) << c.name;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const bool covered = x >= x0 && x < x1 && y >= y0 && y < y1;
                ASSERT_EQ(canvas.At(x, y), covered ? grey : black) << c.name << " at " << x << "," << y;
            }
    }
}

// A sliver far flatter than a pixel per row with a corner on the target's
// far side: its edges' slopes wrap, and the spans they give are held to the
// triangle's own columns, so nothing lands past the last column.
TEST_F(DrawTriangles, SliverOnTheFarSideStaysInTheTarget)
{
    for (const int format : {Kivo::kRasterXrgb888, Kivo::kRasterRgb565}) {
        Canvas canvas(40, 8, format, 0);
        Draw(canvas, {V(572504 / 65536.f, 5.f), V(40.f, 327679 / 65536.f), V(2116447 / 65536.f, 327682 / 65536.f)},
             nullptr, kWhite, 0, false, true, Rect{0, 0, 40, 8});
        EXPECT_TRUE(canvas.GuardIntact()) << format;
    }
}

// A triangle that reaches past a side of the clip box by a float step or
// by a pixel or more is clipped there; one whose vertex lies on the side is
// drawn as it is. Either way it covers inside the box what it covers drawn
// whole (kept to the box by the scissor), and nothing outside the box.
TEST_F(DrawTriangles, TrianglesOnOrJustPastAClipSideKeepInsideIt)
{
    const Rect clip{3, 2, 8, 7}; // columns 3 to 10, rows 2 to 8 written
    const float left = 3, right = 11, top = 2, bottom = 9;
    // How far past: none, one float step (-1), most of a pixel, more than one.
    for (const float past : {0.f, -1.f, 0.75f, 1.5f}) {
        auto beyond = [past](float plane, float outward) {
            return past < 0 ? std::nextafter(plane, plane + outward) : plane + outward * past;
        };
        const struct {
            const char* side;
            std::vector<RasterVertex> triangle;
        } cases[] = {
            {"left", {V(beyond(left, -1), 4), V(8, 3), V(8, 6)}},
            {"right", {V(beyond(right, 1), 4), V(5, 3), V(5, 6)}},
            {"top", {V(6, beyond(top, -1)), V(9, 5), V(4, 5)}},
            {"bottom", {V(6, beyond(bottom, 1)), V(4, 4), V(9, 4)}},
            {"corner", {V(beyond(right, 1), beyond(bottom, 1)), V(4, 7), V(9, 2)}},
        };
        for (const auto& c : cases) {
            Canvas canvas(14, 12, Kivo::kRasterXrgb888, 0);
            Draw(canvas, c.triangle, nullptr, kWhite, 0, false, true, clip);
            Canvas whole(14, 12, Kivo::kRasterXrgb888, 0);
            {
                const Kivo::ScopedRasterScissor scissor(clip);
                Draw(whole, c.triangle);
            }
            EXPECT_GT(canvas.Width() * canvas.Height() - canvas.CountEqual(0), 0) << c.side << " " << past;
            for (int y = 0; y < canvas.Height(); ++y)
                for (int x = 0; x < canvas.Width(); ++x)
                    ASSERT_EQ(canvas.At(x, y), whole.At(x, y))
                        << c.side << " past by " << past << " at " << x << "," << y;
        }
    }
}

TEST_F(DrawTriangles, ClipIsHeldToTheDestination)
{
    Canvas canvas(10, 6, Kivo::kRasterRgb565, 0);
    Draw(canvas, {V(-100, -100), V(500, -100), V(-100, 500)}, nullptr, kWhite, 0, false, true,
         Rect{-50, -50, 1000, 1000});
    EXPECT_TRUE(canvas.GuardIntact());
    EXPECT_EQ(canvas.CountEqual(0xFFFF), 10 * 6);
}

TEST_F(DrawTriangles, NonFiniteVerticesSkipOnlyTheirTriangles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        Canvas canvas(12, 12, Kivo::kRasterXrgb888, 0);
        // Triangles (0,1,2) and (1,3,2) hold the bad vertex; (2,3,4) is fine.
        Draw(canvas, {V(1, 1), V(bad, 1), V(1, 9), V(9, 9), V(9, 1)});
        EXPECT_TRUE(canvas.GuardIntact());
        const auto onlyGood = canvas.CountEqual(0xFFFFFFFF);
        Canvas reference(12, 12, Kivo::kRasterXrgb888, 0);
        Draw(reference, {V(1, 9), V(9, 9), V(9, 1)});
        EXPECT_EQ(onlyGood, reference.CountEqual(0xFFFFFFFF));
        EXPECT_GT(onlyGood, 0);
        Canvas yOnly(12, 12, Kivo::kRasterXrgb888, 0);
        Draw(yOnly, {V(1, bad), V(9, 1), V(1, 9)});
        EXPECT_EQ(yOnly.CountEqual(0), 144);
    }
}

TEST_F(DrawTriangles, HugeCoordinatesAreClippedNotWrapped)
{
    Canvas canvas(8, 8, Kivo::kRasterArgb8888, 0);
    Draw(canvas, {V(-1e4f, -1e4f), V(1e4f, -1e4f), V(-1e4f, 1e4f), V(1e4f, 1e4f)});
    EXPECT_TRUE(canvas.GuardIntact());
    EXPECT_EQ(canvas.CountEqual(0xFFFFFFFF), 8 * 8);
    // At the far end of the float range the crossings lose all precision;
    // whatever they give, nothing lands outside the clip.
    Canvas extreme(8, 8, Kivo::kRasterArgb8888, 0);
    Draw(extreme, {V(-3e38f, -3e38f), V(3e38f, -3e38f), V(-3e38f, 3e38f), V(3e38f, 3e38f)});
    EXPECT_TRUE(extreme.GuardIntact());
}

TEST_F(DrawTriangles, TextureCoordinatesBeyondRangeDoNotOverflow)
{
    std::vector<uint32_t> texels(16, 0xFFFFFFFF);
    RasterSource texture{texels.data(), 4, 4, false, false};
    Canvas canvas(8, 8, Kivo::kRasterXrgb888, 0);
    Draw(canvas, {V(0, 0, 0, 1e20f, -1e20f), V(8, 0, 0, -1e20f, 1e20f), V(0, 8, 0, NAN, INFINITY)}, &texture,
         kWhite, 0, true, false);
    EXPECT_TRUE(canvas.GuardIntact());
}

TEST_F(DrawTriangles, OnlyNormalDrawModeDraws)
{
    for (int mode : {1, 2, 3, -1}) {
        Canvas canvas(8, 8, Kivo::kRasterXrgb888, 0);
        Draw(canvas, {V(0, 0), V(8, 0), V(0, 8)}, nullptr, kWhite, mode);
        EXPECT_EQ(canvas.CountEqual(0), 64) << mode;
    }
}

// A picture's transparency flags are brought up to date only by a draw
// that draws.
TEST_F(DrawTriangles, OnlyADrawInNormalModeCommitsThePicturesFlags)
{
    Kivo::MemoryImage picture;
    picture.Create(4, 4);
    std::fill_n(picture.GetBits(), 16, 0xFFFFFFFFu);
    picture.BitsChanged();
    picture.CommitBits();
    ASSERT_FALSE(picture.hasTrans);
    picture.GetBits()[5] = 0x00000000u;
    picture.BitsChanged();
    const std::vector<RasterVertex> v{V(0, 0, 0, 0, 0), V(8, 0, 0, 1, 0), V(0, 8, 0, 0, 1)};
    for (int mode : {1, 2}) {
        Canvas canvas(8, 8, Kivo::kRasterXrgb888, 0);
        TriangleRasteriser::DrawTriangles(v.data(), 3, &picture, kWhite, mode, Rect{0, 0, 8, 8}, canvas.Target(),
                                          false, false);
        EXPECT_EQ(canvas.CountEqual(0), 64) << mode;
        EXPECT_TRUE(picture.bitsChanged) << mode << ": the flags are left as they were";
        EXPECT_FALSE(picture.hasTrans) << mode;
    }
    Canvas canvas(8, 8, Kivo::kRasterXrgb888, 0);
    TriangleRasteriser::DrawTriangles(v.data(), 3, &picture, kWhite, 0, Rect{0, 0, 8, 8}, canvas.Target(), false,
                                      false);
    EXPECT_FALSE(picture.bitsChanged);
    EXPECT_TRUE(picture.hasTrans);
    EXPECT_GT(canvas.Width() * canvas.Height() - canvas.CountEqual(0), 0);
}

TEST_F(DrawTriangles, UntexturedWithoutVertexColoursDrawsNothing)
{
    for (int format : {0x8888, 0x888, 0x565, 0x555}) {
        Canvas canvas(8, 8, format, 0);
        Draw(canvas, {V(0, 0), V(8, 0), V(0, 8)}, nullptr, Color{10, 20, 30, 200}, 0, true, false);
        EXPECT_EQ(canvas.CountEqual(0), 64) << format;
    }
}

TEST_F(DrawTriangles, TintBitSetByAnyChannelBelowWhite)
{
    std::vector<uint32_t> texels(16, 0xFFFFFFFF);
    RasterSource texture{texels.data(), 4, 4, false, false};
    auto draw = [&](Color tint) {
        Canvas canvas(8, 8, Kivo::kRasterXrgb888, 0);
        Draw(canvas, {V(0, 0, 0, 0, 0), V(8, 0, 0, 1, 0), V(0, 8, 0, 0, 1)}, &texture, tint, 0, false, false);
        return canvas.At(1, 1);
    };
    EXPECT_EQ(draw(kWhite), 0xFFFFFFFFu);
    EXPECT_EQ(draw(Color{255, 255, 255, 254}), 0xFFFEFEFEu);
}

// A filtered draw of an opaque texture still takes the texture-alpha path:
// the sample above the first texel row fades onto the destination instead of
// being written opaque.
TEST_F(DrawTriangles, FilteringAlwaysBlendsByTheFilteredAlpha)
{
    std::vector<uint32_t> texels(16, 0xFFFFFFFF);
    RasterSource texture{texels.data(), 4, 4, false, false};
    Canvas canvas(4, 4, Kivo::kRasterXrgb888, 0xFFFF0000);
    Draw(canvas, {V(0, 0, 0, 0, 0), V(8, 0, 0, 2, 0), V(0, 8, 0, 0, 2)}, &texture, kWhite, 0, true, false);
    const uint32_t top = canvas.At(1, 0);
    EXPECT_GT((top >> 16) & 0xFF, 0xC0u); // the red destination shows through
    EXPECT_LT(top & 0xFF, 0xA0u);
}

TEST_F(DrawTriangles, UnknownFormatDrawsAsArgb)
{
    for (int format : {0, 0x8888, 1234}) {
        Canvas canvas(8, 8, format, 0);
        Draw(canvas, {V(0, 0, kHalf), V(8, 0, kHalf), V(0, 8, kHalf)});
        EXPECT_EQ(canvas.At(1, 1), 0x7FFEFEFEu) << format;
    }
}

// A clipped triangle drawn as a fan: a tint or vertex colour applied to the
// shared first vertex must not build up from one fan triangle to the next.
TEST_F(DrawTriangles, FanTrianglesSeeTheSameFirstVertex)
{
    std::vector<uint32_t> texels(16, 0xFFFFFFFF);
    RasterSource texture{texels.data(), 4, 4, true, false};
    for (int format : {0x8888, 0x888, 0x565, 0x555}) {
        for (const RasterSource* tex : std::vector<const RasterSource*>{nullptr, &texture}) {
            Canvas canvas(16, 16, format, 0);
            const uint32_t c = 0xFFC08040;
            // Cut by all four sides of the clip: a polygon of up to seven vertices.
            Draw(canvas, {V(7, -6, c, 0.5f, 0.5f), V(22, 9, c, 0.5f, 0.5f), V(-3, 14, c, 0.5f, 0.5f)}, tex,
                 Color{200, 160, 255, 230}, 0, false, true, Rect{2, 2, 11, 11});
            uint32_t first = 0;
            int drawn = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const uint32_t p = canvas.At(x, y);
                    if (p == 0)
                        continue;
                    if (drawn++ == 0)
                        first = p;
                    EXPECT_EQ(p, first) << format << " at " << x << "," << y;
                }
            EXPECT_GT(drawn, 40) << format;
        }
    }
}

TEST_F(DrawTriangles, BadTargetsDrawNothing)
{
    Canvas canvas(8, 8, Kivo::kRasterXrgb888, 0);
    Kivo::RasterTarget narrowPitch = canvas.Target();
    narrowPitch.pitch = 8 * 4 - 1;
    const RasterVertex v[3] = {V(0, 0), V(8, 0), V(0, 8)};
    TriangleRasteriser::DrawTriangles(v, 3, static_cast<const RasterSource*>(nullptr), kWhite, 0, Rect{0, 0, 8, 8}, narrowPitch, false, true);
    Kivo::RasterTarget noBits = canvas.Target();
    noBits.bits = nullptr;
    TriangleRasteriser::DrawTriangles(v, 3, static_cast<const RasterSource*>(nullptr), kWhite, 0, Rect{0, 0, 8, 8}, noBits, false, true);
    RasterSource noTexels{nullptr, 4, 4, false, false};
    TriangleRasteriser::DrawTriangles(v, 3, &noTexels, kWhite, 0, Rect{0, 0, 8, 8}, canvas.Target(), false,
                                      true);
    EXPECT_EQ(canvas.CountEqual(0), 64);
}

// Clipping keeps its crossing vertices in the call's own storage: draws from
// two threads at once give what each gives alone.
TEST_F(DrawTriangles, ConcurrentDrawsDoNotShareClipState)
{
    auto drawAll = [](Canvas& canvas, float shift) {
        for (int n = 0; n < 300; ++n) {
            const float d = static_cast<float>(n % 17) + shift;
            const std::vector<RasterVertex> v = {V(-9 + d, 3, 0xC0FF8040), V(40 - d, -7 + d, 0x80FFFFFF),
                                                 V(5, 45 - d, 0xFF2080FF)};
            Draw(canvas, v, nullptr, Color(200, 220, 255, 240), 0, false, true, Rect(2, 2, 28, 28));
        }
    };
    Canvas referenceA(32, 32, Kivo::kRasterXrgb888, 0xFF000000);
    Canvas referenceB(32, 32, Kivo::kRasterXrgb888, 0xFF000000);
    drawAll(referenceA, 0.25f);
    drawAll(referenceB, 0.75f);
    for (int round = 0; round < 4; ++round) {
        Canvas a(32, 32, Kivo::kRasterXrgb888, 0xFF000000);
        Canvas b(32, 32, Kivo::kRasterXrgb888, 0xFF000000);
        std::thread first([&] { drawAll(a, 0.25f); });
        std::thread second([&] { drawAll(b, 0.75f); });
        first.join();
        second.join();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                ASSERT_EQ(a.At(x, y), referenceA.At(x, y));
                ASSERT_EQ(b.At(x, y), referenceB.At(x, y));
            }
    }
}

// --- The clipper -----------------------------------------------------------

TEST(RasterClipper, CornerOutsideOneSideMakesAQuadrilateral)
{
    const RasterVertex a = V(-2, 2), b = V(6, 2), c = V(2, 6);
    const RasterVertex* in[3] = {&a, &b, &c};
    const RasterVertex* out[Kivo::raster::kClipListSize];
    Kivo::raster::ClipPool pool;
    EXPECT_EQ(Kivo::raster::ClipPolygon(out, in, 0, 9, 0, 9, pool), 4);
}

TEST(RasterClipper, CutByAllFourSidesMakesAHeptagon)
{
    const RasterVertex a = V(4.5f, -4), b = V(14, 6), c = V(-4, 10);
    const RasterVertex* in[3] = {&a, &b, &c};
    const RasterVertex* out[Kivo::raster::kClipListSize];
    Kivo::raster::ClipPool pool;
    const int n = Kivo::raster::ClipPolygon(out, in, 0, 9, 0, 9, pool);
    EXPECT_EQ(n, 7);
    for (int k = 0; k < n; ++k) {
        // Within rounding of the planes (the entry clamps the last ulp).
        EXPECT_GE(out[k]->x, -1e-4f);
        EXPECT_LE(out[k]->x, 9.0001f);
        EXPECT_GE(out[k]->y, -1e-4f);
        EXPECT_LE(out[k]->y, 9.0001f);
    }
}

TEST(RasterClipper, VertexOnTheClipLineStaysAndOutsideTrianglesVanish)
{
    const RasterVertex a = V(0, 0), b = V(9, 0), c = V(0, 9);
    const RasterVertex* in[3] = {&a, &b, &c};
    const RasterVertex* out[Kivo::raster::kClipListSize];
    Kivo::raster::ClipPool pool;
    ASSERT_EQ(Kivo::raster::ClipPolygon(out, in, 0, 9, 0, 9, pool), 3);
    EXPECT_EQ(out[0], &a);
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(out[2], &c);
    const RasterVertex d = V(20, 20), e = V(30, 20), f = V(20, 30);
    const RasterVertex* far[3] = {&d, &e, &f};
    EXPECT_EQ(Kivo::raster::ClipPolygon(out, far, 0, 9, 0, 9, pool), 0);
}

TEST(RasterClipper, SharedEdgeCrossesTheClipAtOnePoint)
{
    const RasterVertex inside = V(3.3f, 4.7f, 0xFF102030, 0.1f, 0.7f);
    const RasterVertex outside = V(-7.9f, 1.3f, 0x80FFEEDD, 0.9f, 0.2f);
    RasterVertex one, two;
    Kivo::raster::IntersectX(one, inside, outside, 0.f);
    Kivo::raster::IntersectX(two, inside, outside, 0.f);
    EXPECT_EQ(one.y, two.y);
    // Both triangles walk the edge in opposite directions; the crossing is the same.
    const RasterVertex p = V(1, 1), q = V(8, 1);
    const RasterVertex* first[3] = {&inside, &outside, &p};
    const RasterVertex* second[3] = {&outside, &inside, &q};
    const RasterVertex* out1[Kivo::raster::kClipListSize];
    const RasterVertex* out2[Kivo::raster::kClipListSize];
    Kivo::raster::ClipPool pool1, pool2;
    const int n1 = Kivo::raster::ClipPolygon(out1, first, 0, 9, 0, 9, pool1);
    const int n2 = Kivo::raster::ClipPolygon(out2, second, 0, 9, 0, 9, pool2);
    int matches = 0;
    for (int i = 0; i < n1; ++i)
        for (int j = 0; j < n2; ++j)
            if (std::fabs(out1[i]->x) < 1e-3f && out1[i]->x == out2[j]->x && out1[i]->y == out2[j]->y &&
                out1[i]->u == out2[j]->u && out1[i]->v == out2[j]->v && out1[i]->color == out2[j]->color)
                ++matches;
    EXPECT_GE(matches, 1);
}

} // namespace

namespace {

// A textured triangle whose three vertices share one colour is drawn with
// that colour as a tint; every pixel must be the one the vertex-colour
// fillers give: on all four formats, point-sampled and filtered, with and
// without a tint, for white, a translucent colour and a clear one, over
// texels from clear to opaque, and over an opaque texture.
TEST_F(DrawTriangles, OneColourOnEveryVertexDrawsAsTheVertexColours)
{
    constexpr int kSide = 24;
    std::vector<uint32_t> texels(kSide * kSide);
    const uint32_t alphas[] = {0, 8, 9, 120, 239, 240, 255, 255};
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = alphas[i % std::size(alphas)] << 24 | static_cast<uint32_t>((i * 2654435761u) & 0xFFFFFFu);
    std::vector<uint32_t> opaque(texels);
    for (uint32_t& t : opaque)
        t |= 0xFF000000u;
    Kivo::TextureInfo record;
    record.width = kSide;
    record.height = kSide;
    record.texelCount = kSide * kSide;
    record.interior = record.texelCount - kSide - 1;
    const Color tints[] = {kWhite, Color{200, 90, 255, 170}};
    for (bool withAlpha : {true, false})
        for (int block = 0; block < 4; ++block)
            for (bool filter : {false, true})
                for (const Color& tint : tints)
                    for (uint32_t colour : {0xFFFFFFFFu, 0xC0FF8040u, 0x00FFFFFFu}) {
                        const RasterSource source{withAlpha ? texels.data() : opaque.data(), kSide, kSide, withAlpha,
                                                  withAlpha};
                        record.bits = source.bits;
                        const int format = FormatOfBlock(block);
                        const uint32_t background = Is16(format) ? 0x1234u : 0xFF336699u;
                        Canvas flat(40, 30, format, background);
                        Canvas shaded(40, 30, format, background);
                        // One to one, as a drawn quad lies, and half a texel off.
                        Draw(flat, {V(2, 1, colour, 0, 0), V(26, 1, colour, 1, 0), V(2, 25, colour, 0, 1),
                                    V(26, 25, colour, 1, 1), V(30.5f, 28.5f, colour, 0.9f, 0.2f)},
                             &source, tint, 0, filter, true);
                        const Kivo::FixedVertex corners[][3] = {
                            {Vertex(2, 1, colour, 0, 0), Vertex(26, 1, colour, kSide << 16, 0),
                             Vertex(2, 25, colour, 0, kSide << 16)},
                            {Vertex(26, 1, colour, kSide << 16, 0), Vertex(26, 25, colour, kSide << 16, kSide << 16),
                             Vertex(2, 25, colour, 0, kSide << 16)},
                            {Vertex(2, 25, colour, 0, kSide << 16), Vertex(26, 25, colour, kSide << 16, kSide << 16),
                             Vertex(30.5, 28.5, colour, Fx(0.9 * kSide), Fx(0.2 * kSide))},
                        };
                        const bool tinted = !(tint == kWhite);
                        const int index =
                            TriangleRasteriser::TableIndex(true, withAlpha || filter, true, tinted, format, filter);
                        const Kivo::TintColor tintRecord = Tint(static_cast<uint32_t>(tint.alpha),
                                                                 static_cast<uint32_t>(tint.red),
                                                                 static_cast<uint32_t>(tint.green),
                                                                 static_cast<uint32_t>(tint.blue));
                        for (const auto& triangle : corners)
                            DispatchIndex(index, triangle, shaded, record, tintRecord);
                        if (colour >> 24 != 0) {
                            EXPECT_GT(flat.Width() * flat.Height() - flat.CountEqual(background), 300);
                        }
                        for (int y = 0; y < 30; ++y)
                            for (int x = 0; x < 40; ++x)
                                ASSERT_EQ(flat.At(x, y), shaded.At(x, y))
                                    << "alpha " << withAlpha << " format " << std::hex << format << " colour " << colour
                                    << std::dec << " filter " << filter << " tinted " << tinted << " at " << x << ","
                                    << y;
                    }
}

} // namespace

// A scissor keeps the drawing to its box pixel by pixel: inside it every
// pixel is what drawing without it gives, outside none is written, for
// point-sampled and filtered textures, tinted or shaded, and boxes that
// hold the triangles, cut them, lie beyond them or are empty.
TEST_F(DrawTriangles, ScissorKeepsEachPixelInsideAsDrawnWithoutIt)
{
    std::vector<uint32_t> texels(16 * 16);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint32_t>((i * 37) % 256) << 24 | static_cast<uint32_t>((i * 0x2F1B63u) & 0xFFFFFF);
    RasterSource texture;
    texture.bits = texels.data();
    texture.width = 16;
    texture.height = 16;
    texture.hasAlpha = true;
    // A quad a little bigger than the texture, moved by part of a pixel, and
    // a thin sliver across it.
    const std::vector<RasterVertex> quad = {V(3.3f, 2.6f, 0xFFFFFFFF, 0, 0), V(27.8f, 3.1f, 0xC0FF8040, 1, 0),
                                            V(2.9f, 21.7f, 0xFFFFFFFF, 0, 1), V(28.2f, 22.4f, 0x80FFFFFF, 1, 1),
                                            V(30.0f, 4.0f, 0xFFFFFFFF, 0.5f, 0.5f)};
    const struct Box {
        Rect box;
        const char* what;
    } boxes[] = {{{0, 0, 40, 30}, "holding them"}, {{10, 5, 9, 7}, "inside"},    {{0, 12, 40, 1}, "one row"},
                 {{25, 0, 15, 30}, "cutting the right"}, {{31, 0, 9, 30}, "beside them"}, {{12, 12, 0, 5}, "empty"}};
    for (const bool filter : {false, true})
        for (const Color tint : {kWhite, Color(200, 255, 120, 180)})
            for (const Box& b : boxes) {
                SCOPED_TRACE(::testing::Message() << b.what << (filter ? ", filtered" : "") << " tint " << tint.alpha);
                Canvas whole(40, 30, Kivo::kRasterXrgb888, 0xFF203040);
                Canvas kept(40, 30, Kivo::kRasterXrgb888, 0xFF203040);
                Draw(whole, quad, &texture, tint, 0, filter, true);
                {
                    const Kivo::ScopedRasterScissor scissor(b.box);
                    Draw(kept, quad, &texture, tint, 0, filter, true);
                }
                int inside = 0;
                for (int y = 0; y < 30; ++y)
                    for (int x = 0; x < 40; ++x) {
                        const bool in = x >= b.box.x && x < b.box.x + b.box.width && y >= b.box.y &&
                                        y < b.box.y + b.box.height;
                        ASSERT_EQ(kept.At(x, y), in ? whole.At(x, y) : 0xFF203040u) << x << "," << y;
                        inside += in && whole.At(x, y) != 0xFF203040u;
                    }
                if (b.box.width > 0 && b.box.x < 28) {
                    EXPECT_GT(inside, 0) << "the box holds drawn pixels";
                }
                EXPECT_TRUE(kept.GuardIntact());
            }
    // Gone with its scope: the next drawing is whole again.
    Canvas after(40, 30, Kivo::kRasterXrgb888, 0xFF203040), whole(40, 30, Kivo::kRasterXrgb888, 0xFF203040);
    {
        const Kivo::ScopedRasterScissor outer(Rect(0, 0, 20, 30));
        const Kivo::ScopedRasterScissor inner(Rect(10, 0, 30, 30));  // within the outer: columns 10 to 19
        Draw(after, quad, &texture);
        for (int y = 0; y < 30; ++y) {
            EXPECT_EQ(after.At(9, y), 0xFF203040u);
            EXPECT_EQ(after.At(20, y), 0xFF203040u);
        }
    }
    after.Fill(0xFF203040);
    Draw(after, quad, &texture);
    Draw(whole, quad, &texture);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(after.At(x, y), whole.At(x, y));
}
