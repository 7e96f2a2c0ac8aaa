// Coverage of the scanline walk: which pixels a triangle covers, shared
// edges drawn once, row addressing by pitch, and slivers kept in their box.
#include "RasterTestSupport.h"

#include "framework/raster/DeviceWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace raster_test;
using Kivo::TriangleRasteriser;

constexpr int kXrgbGouraud = 32 + 4;
constexpr uint32_t kMark = 0xFF112233u;

class ScanlineWalk : public ::testing::Test {
protected:
    void SetUp() override { TriangleRasteriser::FillTable(); }

    // Draws an opaque Gouraud triangle on Xrgb and returns the covered pixels.
    std::set<std::pair<int, int>> Cover(double x0, double y0, double x1, double y1, double x2, double y2,
                                        int size = 16)
    {
        Canvas canvas(size, size, Kivo::kRasterXrgb888, 0);
        const Kivo::FixedVertex v[3] = {Vertex(x0, y0, kMark), Vertex(x1, y1, kMark), Vertex(x2, y2, kMark)};
        DispatchIndex(kXrgbGouraud, v, canvas, Kivo::TextureInfo{}, Tint(255, 255, 255, 255));
        EXPECT_TRUE(canvas.GuardIntact());
        std::set<std::pair<int, int>> covered;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (canvas.At(x, y) == kMark)
                    covered.insert({x, y});
        return covered;
    }

    static std::set<int> Row(const std::set<std::pair<int, int>>& covered, int row)
    {
        std::set<int> columns;
        for (auto [x, y] : covered)
            if (y == row)
                columns.insert(x);
        return columns;
    }
};

TEST_F(ScanlineWalk, SpanRunsFromCeilingOfLeftToBeforeCeilingOfRight)
{
    EXPECT_EQ(Row(Cover(2, 0, 5, 0, 2, 10), 0), (std::set<int>{2, 3, 4}));
    EXPECT_EQ(Row(Cover(1.5, 0, 2.5, 0, 1.5, 10), 0), (std::set<int>{2}));
    EXPECT_TRUE(Cover(2.0001, 0, 2.9999, 0, 2.0001, 10).empty());
}

TEST_F(ScanlineWalk, TopRowIncludedBottomRowExcluded)
{
    const auto covered = Cover(0, 3, 10, 3, 0, 7);
    std::set<int> rows;
    for (auto [x, y] : covered)
        rows.insert(y);
    EXPECT_EQ(rows, (std::set<int>{3, 4, 5, 6}));
    // Pixel (0, 3) lies on the left edge and the top row: drawn. The right
    // edge at row 3 is x = 10: column 10 is not drawn.
    EXPECT_TRUE(covered.count({0, 3}));
    EXPECT_EQ(Row(covered, 3).count(10), 0u);
    EXPECT_EQ(Row(covered, 3).size(), 10u);
}

TEST_F(ScanlineWalk, DegenerateTrianglesDrawNothing)
{
    EXPECT_TRUE(Cover(1, 4, 9, 4, 5, 4).empty());         // all on one row
    EXPECT_TRUE(Cover(1, 1.25, 9, 1.5, 5, 1.75).empty()); // between two rows
    EXPECT_TRUE(Cover(1, 1, 5, 5, 9, 9).empty());         // collinear
    EXPECT_TRUE(Cover(3, 3, 3, 3, 3, 3).empty());         // a point
}

TEST_F(ScanlineWalk, FlatTopAndFlatBottomTrianglesCoverTheirHalf)
{
    const auto flatTop = Cover(1, 2, 9, 2, 5, 8);
    const auto flatBottom = Cover(5, 2, 1, 8, 9, 8);
    EXPECT_FALSE(flatTop.empty());
    EXPECT_FALSE(flatBottom.empty());
    // Swapping the two records of the flat top changes no pixel.
    EXPECT_EQ(Cover(9, 2, 1, 2, 5, 8), flatTop);
}

// Blending with alpha 128 onto black gives 0x7F once and 0xBE twice, so any
// overdraw or gap shows in the result.
class Overdraw : public ScanlineWalk {
protected:
    static constexpr uint32_t kHalfWhite = 0x80FFFFFFu;

    void DrawBlended(Canvas& canvas, double x0, double y0, double x1, double y1, double x2, double y2)
    {
        const Kivo::FixedVertex v[3] = {Vertex(x0, y0, kHalfWhite), Vertex(x1, y1, kHalfWhite),
                                        Vertex(x2, y2, kHalfWhite)};
        DispatchIndex(kXrgbGouraud, v, canvas, Kivo::TextureInfo{}, Tint(255, 255, 255, 255));
    }
};

TEST_F(Overdraw, TwoTrianglesSharingAnEdgeCoverEachPixelOnce)
{
    Canvas canvas(12, 12, Kivo::kRasterXrgb888, 0xFF000000);
    DrawBlended(canvas, 0.5, 0.5, 9.7, 0.5, 9.7, 8.3);
    DrawBlended(canvas, 0.5, 0.5, 9.7, 8.3, 0.5, 8.3);
    int once = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const uint32_t p = canvas.At(x, y);
            const bool inside = x >= 1 && x <= 9 && y >= 1 && y <= 8;
            EXPECT_EQ(p, inside ? 0xFF7F7F7Fu : 0xFF000000u) << x << "," << y;
            once += p == 0xFF7F7F7Fu;
        }
    EXPECT_EQ(once, 9 * 8);
}

TEST_F(Overdraw, FanAroundACentreCoversEveryInnerPixelExactlyOnce)
{
    constexpr int kSize = 40;
    constexpr int kSides = 13;
    const double cx = 19.37, cy = 20.11, radius = 17.3;
    Canvas canvas(kSize, kSize, Kivo::kRasterXrgb888, 0xFF000000);
    double px[kSides], py[kSides];
    for (int i = 0; i < kSides; ++i) {
        const double angle = 0.3 + i * 2 * M_PI / kSides;
        px[i] = cx + radius * std::cos(angle);
        py[i] = cy + radius * std::sin(angle);
    }
    for (int i = 0; i < kSides; ++i) {
        const int j = (i + 1) % kSides;
        DrawBlended(canvas, cx, cy, px[i], py[i], px[j], py[j]);
    }
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t p = canvas.At(x, y);
            ASSERT_TRUE(p == 0xFF000000u || p == 0xFF7F7F7Fu) << "drawn twice at " << x << "," << y;
            // Pixel centres clearly inside the polygon must be covered.
            bool inside = true;
            for (int i = 0; i < kSides; ++i) {
                const int j = (i + 1) % kSides;
                const double ex = px[j] - px[i], ey = py[j] - py[i];
                const double cross = (ex * (y - py[i]) - ey * (x - px[i])) / std::hypot(ex, ey);
                inside = inside && cross > 0.01;
            }
            if (inside) {
                EXPECT_EQ(p, 0xFF7F7F7Fu) << "gap at " << x << "," << y;
            }
        }
}

TEST_F(ScanlineWalk, RowStrideRoundsThePitchDownToWholePixels)
{
    // 16-bit: a pitch of 1282 bytes is 641 pixels. 32-bit: 2562 bytes is 640.
    struct Case {
        int format;
        uint32_t pitch;
        size_t stride;
    };
    for (const Case& c : {Case{Kivo::kRasterRgb565, 1282, 1282}, Case{Kivo::kRasterXrgb888, 2562, 2560}}) {
        std::vector<uint8_t> bytes(c.pitch * 4, 0);
        const Kivo::FixedVertex v[3] = {Vertex(0, 0, 0xFFFFFFFF), Vertex(1, 0, 0xFFFFFFFF), Vertex(0, 3, 0xFFFFFFFF)};
        Kivo::TextureInfo texture;
        Kivo::TintColor tint;
        const int index = (c.format == Kivo::kRasterRgb565 ? 64 : 32) + 4;
        TriangleRasteriser::TableEntry(index)(v, bytes.data(), c.pitch, &texture, &tint);
        // Column 0 of rows 0 to 2 is covered, and nothing else.
        const size_t pixel = c.format == Kivo::kRasterRgb565 ? 2 : 4;
        for (size_t row = 0; row < 3; ++row) {
            for (size_t b = 0; b < pixel; ++b)
                EXPECT_EQ(bytes[row * c.stride + b], 0xFF) << c.format << " row " << row;
            EXPECT_EQ(bytes[row * c.stride + pixel], 0x00) << c.format << " row " << row;
        }
    }
}

// u = x + 0.5 texels at every vertex, on a texture whose texel k holds k:
// each pixel must sample its own column, whichever side the long edge is on.
TEST_F(ScanlineWalk, TextureCoordinatesFollowThePixelOnBothOrientations)
{
    std::vector<uint32_t> texels(32);
    for (uint32_t k = 0; k < 32; ++k)
        texels[k] = 0xFF000000u | k;
    Kivo::TextureInfo texture;
    texture.bits = texels.data();
    texture.width = 32;
    texture.height = 1;
    texture.texelCount = 32;
    auto vertex = [](double x, double y) {
        return Vertex(x, y, 0, Fx(x + 0.5), Fx(0.5));
    };
    const Kivo::FixedVertex longLeft[3] = {vertex(1, 0), vertex(20, 6), vertex(2, 14)};
    const Kivo::FixedVertex longRight[3] = {vertex(18, 0), vertex(1, 7), vertex(17, 14)};
    for (const auto* v : {longLeft, longRight}) {
        Canvas canvas(24, 16, Kivo::kRasterXrgb888, 0);
        DispatchIndex(32 + 16, v, canvas, texture, Tint(255, 255, 255, 255));
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                if (canvas.At(x, y) != 0) {
                    ++drawn;
                    EXPECT_EQ(canvas.At(x, y), 0xFF000000u | static_cast<uint32_t>(x)) << x << "," << y;
                }
        EXPECT_GT(drawn, 50);
    }
}

// An edge far flatter than one pixel per row wraps the 32-bit slope (here
// thousands of pixels per row, stepped by half a row); the spans still stay
// within the vertices' columns.
TEST_F(ScanlineWalk, SliverSpansStayInsideTheVertexBox)
{
    constexpr int kWidth = 32767;
    Canvas canvas(kWidth, 3, Kivo::kRasterXrgb888, 0);
    for (int bx = 20000; bx < 32700; bx += 97) {
        Kivo::FixedVertex v[3] = {Vertex(100, 0.5, kMark), Vertex(101, 1, kMark), Vertex(bx, 1, kMark)};
        v[2].y += 1;
        DispatchIndex(kXrgbGouraud, v, canvas, Kivo::TextureInfo{}, Tint(255, 255, 255, 255));
        ASSERT_TRUE(canvas.GuardIntact()) << bx;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (canvas.At(x, y) != 0) {
                    ASSERT_TRUE(y == 1 && x >= 100 && x <= bx) << bx << ": " << x << "," << y;
                }
            }
        }
    }
}

// The 3D device's walk takes its rows and columns as ceilings held to the
// clip box without the library's rounding call; each must be the library's
// ceiling held the same way: below, on and above either bound, whole and
// halved values of either sign, floats too large for an int, and NaN.
TEST(DeviceWalk, HeldCeilingsAreTheLibrarysCeilingsHeld)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {-inf, -1e9f, -8388609.0f, -5.5f, -5.0f, -4.999f, -0.75f, -0.0f, 0.0f, 1e-30f, 0.25f,
                            0.5f, 1.0f, 2.5f, 3.0f, 3.0001f, 3.99f, 4.0f, 6.5f, 7.0f, 1023.0f, 1023.5f, 1024.0f,
                            1024.25f, 8388607.5f, 16777216.0f, 3e9f, inf, std::nanf("")};
    const struct {
        int low, high;
    } boxes[] = {{0, 1024}, {-5, 7}, {3, 4}, {0, 0}};
    for (const auto& box : boxes)
        for (const float v : values)
            EXPECT_EQ(Kivo::raster::HeldCeil(v, box.low, box.high),
                      Kivo::raster::HeldInt(std::ceil(v), box.low, box.high))
                << v << " in " << box.low << " .. " << box.high;
}

// Counts how often a device walk draws each pixel of a box's target.
struct CountingStage {
    static constexpr int kPixelBytes = 4;
    std::vector<int>* counts = nullptr;
    const uint8_t* bits = nullptr;
    int pitch = 0;

    void Count(const uint8_t* row, int x) const
    {
        ++(*counts)[static_cast<size_t>((row - bits) / pitch * (pitch / kPixelBytes) + x)];
    }
    void operator()(uint8_t* row, int x, const float*) const { Count(row, x); }
    void PrepareRect() {}
    void Rect(uint8_t* row, int x0, int x1, int, int) const
    {
        for (int x = x0; x < x1; ++x)
            Count(row, x);
    }
};

struct WalkCounts {
    std::vector<int> triangles, rect;
    bool drawn = false;
};

// A quad drawn as the strip's two triangles and by the quad walk, inside a
// clip box on a target of clip.right x clip.bottom pixels.
WalkCounts DrawQuadBothWays(const Kivo::raster::DeviceRect& r, const Kivo::raster::DeviceClip& clip)
{
    using Kivo::raster::DeviceVertex;
    const int pitch = clip.right * 4;
    std::vector<uint8_t> bits(static_cast<size_t>(pitch) * static_cast<size_t>(clip.bottom));
    WalkCounts out;
    out.triangles.assign(static_cast<size_t>(clip.right) * static_cast<size_t>(clip.bottom), 0);
    out.rect = out.triangles;
    auto corner = [](float x, float y) {
        DeviceVertex v;
        v.x = x;
        v.y = y;
        return v;
    };
    const DeviceVertex tl = corner(r.left, r.top), tr = corner(r.right, r.top), bl = corner(r.left, r.bottom),
                       br = corner(r.right, r.bottom);
    const CountingStage triangles{&out.triangles, bits.data(), pitch};
    Kivo::raster::WalkDeviceTriangle(tl, tr, bl, bits.data(), pitch, clip, false, triangles);
    Kivo::raster::WalkDeviceTriangle(bl, tr, br, bits.data(), pitch, clip, false, triangles);
    out.drawn = Kivo::raster::WalkDeviceRect(r, bits.data(), pitch, clip, CountingStage{&out.rect, bits.data(), pitch});
    return out;
}

// A screen-aligned quad walked row by row covers what the strip's two
// triangles cover, each pixel once: with sides on half, whole and other
// positions, narrower than a pixel, partly or wholly outside the clip box
// on every side, and at random. Where the triangles' shared diagonal rounds
// outside the quad's columns on a row (a side far from the origin, the other
// next to it), the triangles draw a pixel twice there, and the quad walk
// draws nothing and says so, leaving the triangles to draw it.
TEST(DeviceWalk, ScreenAlignedQuadsCoverWhatTheirTwoTrianglesCover)
{
    using Kivo::raster::DeviceClip;
    using Kivo::raster::DeviceRect;
    const DeviceClip whole{0, 0, 40, 30}, inner{5, 4, 33, 21};
    struct Case {
        DeviceRect rect;
        DeviceClip clip;
    };
    std::vector<Case> cases = {
        {{2.5f, 3.5f, 14.5f, 9.5f}, whole},     {{3, 4, 15, 10}, whole},
        {{2.3f, 3.7f, 14.9f, 9.1f}, whole},     {{7.25f, 2.0f, 7.75f, 12.0f}, whole},
        {{-6.5f, -3.5f, 10.5f, 8.5f}, whole},   {{30.5f, 20.5f, 60.5f, 50.5f}, whole},
        {{-9.5f, 2.5f, -1.5f, 8.5f}, whole},    {{1.5f, 1.5f, 38.5f, 28.5f}, inner},
        {{0.001f, 0.999f, 39.999f, 29.001f}, inner},
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> place(-8, 44), size(0.05f, 30);
    for (int i = 0; i < 400; ++i) {
        DeviceRect r;
        r.left = place(rng);
        r.top = place(rng);
        // Sides on whole numbers and just beside them too.
        if (i % 4 == 1)
            r.left = std::round(r.left);
        if (i % 4 == 2)
            r.left = std::nextafter(std::round(r.left), 100.0f);
        r.right = r.left + size(rng);
        r.bottom = r.top + size(rng);
        if (i % 3 == 1)
            r.bottom = std::round(r.bottom);
        if (r.left < r.right && r.top < r.bottom)
            cases.push_back({r, i % 2 ? whole : inner});
    }
    for (const Case& c : cases) {
        const WalkCounts counts = DrawQuadBothWays(c.rect, c.clip);
        ASSERT_TRUE(counts.drawn) << c.rect.left << " " << c.rect.top << " " << c.rect.right << " " << c.rect.bottom;
        EXPECT_EQ(counts.rect, counts.triangles)
            << c.rect.left << " " << c.rect.top << " " << c.rect.right << " " << c.rect.bottom;
        EXPECT_LE(*std::max_element(counts.rect.begin(), counts.rect.end()), 1);
    }

    const DeviceRect slanted{0x1.42dceap-20f, 0x1.39719ap+3f, 0x1.5dc58p+6f, 0x1.ee0002p+7f};
    const WalkCounts counts = DrawQuadBothWays(slanted, DeviceClip{0, 0, 96, 256});
    EXPECT_FALSE(counts.drawn);
    EXPECT_EQ(*std::max_element(counts.rect.begin(), counts.rect.end()), 0);
    EXPECT_EQ(*std::max_element(counts.triangles.begin(), counts.triangles.end()), 2);
}

} // namespace
