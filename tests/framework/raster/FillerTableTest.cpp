// The filler table and the dispatcher: every entry filled, shared entries
// sharing one filler, indices formed from the flags and the format, and every
// entry reached through Dispatch writing only inside its triangle.
#include "RasterTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <vector>

#include "framework/raster/PixelStages.h"

namespace {

using namespace raster_test;
using Kivo::TriangleRasteriser;

class FillerTable : public ::testing::Test {
protected:
    void SetUp() override { TriangleRasteriser::FillTable(); }
};

TEST_F(FillerTable, EveryEntryIsFilledAndOutOfRangeIsNull)
{
    for (int i = 0; i < Kivo::kRasterTableSize; ++i)
        EXPECT_NE(TriangleRasteriser::TableEntry(i), nullptr) << i;
    EXPECT_EQ(TriangleRasteriser::TableEntry(-1), nullptr);
    EXPECT_EQ(TriangleRasteriser::TableEntry(128), nullptr);
}

TEST_F(FillerTable, FillingAgainChangesNothing)
{
    Kivo::TriangleFiller before[128];
    for (int i = 0; i < 128; ++i)
        before[i] = TriangleRasteriser::TableEntry(i);
    TriangleRasteriser::FillTable();
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(TriangleRasteriser::TableEntry(i), before[i]);
}

TEST_F(FillerTable, EntriesShareFillersWhereFlagsMakeNoDifference)
{
    auto entry = [](int i) { return TriangleRasteriser::TableEntry(i); };
    for (int block = 0; block < 4; ++block) {
        const int base = block * 32;
        for (int f : {1, 2, 3, 8, 9, 10, 11})
            EXPECT_EQ(entry(base + f), entry(base)) << base + f;
        for (int f : {5, 12, 13})
            EXPECT_EQ(entry(base + f), entry(base + 4)) << base + f;
        for (int f : {7, 14, 15})
            EXPECT_EQ(entry(base + f), entry(base + 6)) << base + f;
        EXPECT_NE(entry(base + 4), entry(base + 6));
        EXPECT_NE(entry(base), entry(base + 4));
        // Textured rows are each their own filler within a block.
        std::set<Kivo::TriangleFiller> textured;
        for (int f = 16; f < 32; ++f)
            textured.insert(entry(base + f));
        EXPECT_EQ(textured.size(), 16u) << block;
    }
    // The 32-bit blocks share the empty filler and the two plain texture copies.
    EXPECT_EQ(entry(32), entry(0));
    EXPECT_EQ(entry(48), entry(16));
    EXPECT_EQ(entry(49), entry(17));
    EXPECT_NE(entry(50), entry(18));
    EXPECT_NE(entry(36), entry(4));
    // The 16-bit blocks share one empty filler, distinct from the 32-bit one.
    EXPECT_EQ(entry(96), entry(64));
    EXPECT_EQ(entry(64), &TriangleRasteriser::FillEmpty16);
    EXPECT_EQ(entry(0), &TriangleRasteriser::FillEmpty);
    EXPECT_NE(entry(80), entry(112));
}

struct IndexCase {
    bool textured, textureAlpha, vertexColours, tint;
    int format;
    bool filter;
    int index;
};

TEST_F(FillerTable, IndexFromFlagsAndFormat)
{
    const IndexCase cases[] = {
        {true, true, true, true, 0x565, true, 95},     // everything on 565
        {false, false, true, true, 0x555, false, 102}, // Gouraud x tint on 555
        {false, false, true, true, 0x555, true, 103},
        {false, false, false, false, 0x8888, false, 0},
        {false, false, false, false, 0, false, 0}, // unknown codes are 0x8888
        {true, false, false, false, 0x888, false, 48},
        {true, true, false, false, 0x565, true, 89},
        {true, false, false, false, 1234, false, 16},
    };
    for (const IndexCase& c : cases)
        EXPECT_EQ(TriangleRasteriser::TableIndex(c.textured, c.textureAlpha, c.vertexColours, c.tint, c.format,
                                                 c.filter),
                  c.index);
}

// Each of the 128 entries, reached through Dispatch, draws the same as the
// entry called directly, leaves its vertex records unchanged, writes only
// inside the vertices' box and, on 555 and 888, writes bit 15 clear and the
// top byte 0xFF.
TEST_F(FillerTable, EveryEntryThroughDispatchStaysInsideItsTriangle)
{
    std::vector<uint32_t> texels(64);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0x01000000u * static_cast<uint32_t>((i * 37) % 256) + 0x00102030u * static_cast<uint32_t>(i % 7);
    Kivo::TextureInfo texture;
    texture.bits = texels.data();
    texture.width = 8;
    texture.height = 8;
    texture.texelCount = 64;
    const Kivo::TintColor tint = Tint(200, 180, 90, 40);
    const Kivo::FixedVertex vertices[3] = {Vertex(2.25, 1.5, 0xC0FF8000, 0, 0),
                                           Vertex(13.5, 6.75, 0x40FFFFFF, 8 << 16, 3 << 16),
                                           Vertex(4.5, 12.25, 0xFF00FF80, 2 << 16, 8 << 16)};
    for (int index = 0; index < 128; ++index) {
        const int format = FormatOfBlock(index / 32);
        const uint32_t background = Is16(format) ? 0xFFFFu : 0x00FFFFFFu;
        Canvas viaDispatch(16, 16, format, background);
        Canvas direct(16, 16, format, background);
        Kivo::FixedVertex copy[3] = {vertices[0], vertices[1], vertices[2]};
        DispatchIndex(index, copy, viaDispatch, texture, tint);
        TriangleRasteriser::TableEntry(index)(vertices, direct.Bits(), direct.Pitch(), &texture, &tint);
        EXPECT_EQ(std::memcmp(copy, vertices, sizeof copy), 0) << index;
        // An empty triangle (its three vertices on one column, so the middle
        // one lies on the long edge) draws nothing and leaves its records as
        // they were too.
        Kivo::FixedVertex empty[3] = {vertices[0], vertices[1], vertices[2]};
        for (Kivo::FixedVertex& v : empty)
            v.x = vertices[0].x;
        const Kivo::FixedVertex emptyBefore[3] = {empty[0], empty[1], empty[2]};
        Canvas untouched(32, 32, format, background);
        DispatchIndex(index, empty, untouched, texture, tint);
        EXPECT_EQ(std::memcmp(empty, emptyBefore, sizeof empty), 0) << index;
        EXPECT_EQ(untouched.CountEqual(background), 32 * 32) << index;
        EXPECT_TRUE(viaDispatch.GuardIntact()) << index;
        int written = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint32_t p = viaDispatch.At(x, y);
                ASSERT_EQ(p, direct.At(x, y)) << index;
                if (p == background)
                    continue;
                ++written;
                EXPECT_TRUE(x >= 2 && x <= 14 && y >= 2 && y <= 12) << index << " at " << x << "," << y;
                if (format == Kivo::kRasterRgb555) {
                    EXPECT_EQ(p & 0x8000u, 0u) << index;
                }
                if (format == Kivo::kRasterXrgb888) {
                    EXPECT_EQ(p >> 24, 0xFFu) << index;
                }
            }
        const int flags = index % 32;
        const bool drawsNothing = !(flags & Kivo::kRasterTextured) && !(flags & Kivo::kRasterVertexColours);
        if (drawsNothing) {
            EXPECT_EQ(written, 0) << index;
        } else {
            EXPECT_GT(written, 0) << index;
        }
    }
}

} // namespace

namespace {

// The bilinear sample reads an interior footprint without testing each
// texel; the result must match the tested reads everywhere, edges included.
TEST_F(FillerTable, BilinearInteriorReadsMatchTestedReads)
{
    std::vector<uint32_t> texels(48);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint32_t>(i * 2654435761u) | (i % 5 == 0 ? 0xFF000000u : 0u);
    Kivo::TextureInfo tested;
    tested.bits = texels.data();
    tested.width = 8;
    tested.height = 6;
    tested.texelCount = 48;
    Kivo::TextureInfo interior = tested;
    interior.interior = 48 - 9;
    const Kivo::TintColor tint = Tint(230, 200, 100, 50);
    // u and v run from just outside the texture to just beyond it.
    const Kivo::FixedVertex vertices[3] = {Vertex(0, 0, 0xFFFFFFFF, -40000, -40000),
                                           Vertex(31, 2, 0xFFFFFFFF, 9 << 16, 0),
                                           Vertex(3, 31, 0xFFFFFFFF, 0, 7 << 16)};
    for (int block = 0; block < 4; ++block)
        for (int flags = 17; flags < 32; flags += 2) {
            const int index = block * 32 + flags;
            Canvas a(32, 32, FormatOfBlock(block), 0x55AA55AAu);
            Canvas b(32, 32, FormatOfBlock(block), 0x55AA55AAu);
            DispatchIndex(index, vertices, a, tested, tint);
            DispatchIndex(index, vertices, b, interior, tint);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    ASSERT_EQ(a.At(x, y), b.At(x, y)) << index << " at " << x << "," << y;
        }
}

// The filtered span sampler (four at a time where the processor has SSE2,
// eight with AVX2) gives exactly the one-at-a-time samples: along rows and
// columns, inside the texture, across its edges, past either end, with
// wrapping steps, with runs of footprints side by side and with footprints
// apart inside the texture (a picture drawn smaller), up to and over its
// last row.
TEST_F(FillerTable, BilinearSpanSamplesMatchSingleSamples)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<uint32_t> word;
    const struct {
        uint32_t width, height;
    } sizes[] = {{1, 1}, {3, 2}, {8, 6}, {64, 16}};
    for (const auto& size : sizes) {
        std::vector<uint32_t> texels(size.width * size.height);
        for (uint32_t& t : texels)
            t = word(rng);
        for (size_t i = 0; i < texels.size(); i += 3)
            texels[i] |= 0xFF000000u; // some opaque texels among the random alphas
        Kivo::TextureInfo tex;
        tex.bits = texels.data();
        tex.width = size.width;
        tex.height = size.height;
        tex.texelCount = static_cast<uint32_t>(texels.size());
        tex.interior = tex.texelCount > size.width + 1 ? tex.texelCount - size.width - 1 : 0;
        const int32_t span = static_cast<int32_t>(size.width) << 16;
        std::uniform_int_distribution<int32_t> start(-span, 2 * span), step(-0x30000, 0x30000);
        std::uniform_int_distribution<int32_t> row(-0x10000, static_cast<int32_t>(size.height + 1) << 16);
        // Every other trial walks about a texel a pixel along a row, so that
        // whole runs of footprints lie side by side, up to and across the
        // last texels of the texture.
        const int32_t alongRow[] = {0x10000, 0xFFFF, 0x10001, 0x10000};
        const int32_t acrossRows[] = {0, 0, 1, -1};
        for (int trial = 0; trial < 400; ++trial) {
            const bool side_by_side = trial % 2 == 1;
            const uint32_t u = static_cast<uint32_t>(start(rng));
            const uint32_t v = static_cast<uint32_t>(side_by_side ? row(rng) : start(rng));
            const uint32_t du = static_cast<uint32_t>(side_by_side ? alongRow[trial / 2 % 4]
                                                      : trial % 8 == 0 ? 0
                                                                       : step(rng));
            const uint32_t dv = static_cast<uint32_t>(side_by_side ? acrossRows[trial / 8 % 4]
                                                      : trial % 8 == 2 ? 0
                                                                       : step(rng));
            const size_t count = static_cast<size_t>(side_by_side ? trial % 41 : trial % 23);
            std::vector<uint32_t> fast(count + 1, 0xDEADBEEFu), single(count);
            Kivo::raster::SampleBilinearSpan(tex, u, v, du, dv, fast.data(), count);
            for (size_t n = 0; n < count; ++n)
                single[n] = Kivo::raster::SampleBilinear(tex, u + static_cast<uint32_t>(n) * du,
                                                         v + static_cast<uint32_t>(n) * dv);
            ASSERT_EQ(std::vector<uint32_t>(fast.begin(), fast.begin() + static_cast<std::ptrdiff_t>(count)), single)
                << size.width << " x " << size.height << " trial " << trial;
            EXPECT_EQ(fast[count], 0xDEADBEEFu); // nothing written past the span
        }
        // Footprints apart, from inside the texture on: several texels a
        // pixel along a row or down a slope, some walks reaching the last
        // row or column before their end.
        const struct {
            uint32_t du, dv;
        } apart[] = {{0x18000, 0}, {0x2C000, 0x800}, {0x30000, 0x30000}, {0x24000, 0xFFFFF000u}, {0x11000, 0x9000}};
        // Spans that end before a whole octet, from a point whose next
        // footprints would leave the texture, too.
        for (const auto& walk : apart)
            for (const uint32_t u : {0x8000u, 0x1C000u, (size.width / 3) << 16, (size.width - 1) << 16})
                for (const size_t count : {24u, 1u, 2u, 5u, 11u}) {
                    const uint32_t v = (size.height / 2) << 16 | 0x4000;
                    std::vector<uint32_t> fast(count), single(count);
                    Kivo::raster::SampleBilinearSpan(tex, u, v, walk.du, walk.dv, fast.data(), count);
                    for (size_t n = 0; n < count; ++n)
                        single[n] = Kivo::raster::SampleBilinear(tex, u + static_cast<uint32_t>(n) * walk.du,
                                                                 v + static_cast<uint32_t>(n) * walk.dv);
                    ASSERT_EQ(fast, single) << size.width << " x " << size.height << " from " << u << " by "
                                            << walk.du << ", " << walk.dv << " for " << count;
                }
    }
}

// The point-sampled span gives exactly the one-at-a-time samples, whether or
// not it reads a run of consecutive texels: a texel a pixel along a row,
// a step just below a texel whose column holds back once, runs that go on
// into the next row, end on the last texel or pass it, columns that wrap,
// rows above the texture, and steps that are not a texel a pixel.
TEST_F(FillerTable, NearestSpanSamplesMatchSingleSamples)
{
    constexpr uint32_t kWidth = 16, kHeight = 4;
    std::vector<uint32_t> texels(kWidth * kHeight);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0x01000000u * static_cast<uint32_t>(i) + 0x00102030u + static_cast<uint32_t>(i);
    Kivo::TextureInfo tex;
    tex.bits = texels.data();
    tex.width = kWidth;
    tex.height = kHeight;
    tex.texelCount = static_cast<uint32_t>(texels.size());
    tex.interior = tex.texelCount - kWidth - 1;
    const struct {
        const char* name;
        uint32_t u, v, du, dv;
        size_t count;
    } cases[] = {
        {"a texel a pixel inside a row", 0x18000, 0x18000, 0x10000, 0, 12},
        {"the walk's step, well past the column's start", 0x87E6, 0x28000, 0xFFFF, 0, 16},
        {"the walk's step, the column holding back once", 0x0003, 0x8000, 0xFFFF, 0, 9},
        {"on into the next row", 0xA8000, 0x8000, 0x10000, 0, 14},
        {"ending on the last texel", 0x88000, 0x38000, 0x10000, 0, 8},
        {"past the last texel", 0x98000, 0x38000, 0x10000, 0, 8},
        {"a column that wraps", 0xFFFE8000u, 0x18000, 0x10000, 0, 6},
        {"a row above the texture", 0x8000, 0xFFFF8000u, 0x10000, 0, 6},
        {"half a texel a pixel", 0x8000, 0x18000, 0x8000, 0, 10},
        {"a little more than a texel a pixel", 0x8000, 0x18000, 0x10001, 0, 10},
        {"a little more than a texel a pixel, skipping a column", 0x8000, 0x18000, 0x11000, 0, 16},
        {"just below two texels a pixel", 0x8000, 0x18000, 0x1FFFF, 0, 3},
        {"a texel a pixel down a slope", 0x8000, 0x8000, 0x10000, 0x2000, 12},
        {"backwards", 0xC8000, 0x18000, 0xFFFF0000u, 0, 10},
        {"one pixel", 0x38000, 0x18000, 0x10000, 0, 1},
        {"no pixel", 0x38000, 0x18000, 0x10000, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> fast(c.count + 1, 0xDEADBEEFu), single(c.count);
        Kivo::raster::SampleNearestSpan(tex, c.u, c.v, c.du, c.dv, fast.data(), c.count);
        for (size_t n = 0; n < c.count; ++n)
            single[n] = Kivo::raster::SampleNearest(tex, c.u + static_cast<uint32_t>(n) * c.du,
                                                    c.v + static_cast<uint32_t>(n) * c.dv);
        EXPECT_EQ(std::vector<uint32_t>(fast.begin(), fast.begin() + static_cast<std::ptrdiff_t>(c.count)), single)
            << c.name;
        EXPECT_EQ(fast[c.count], 0xDEADBEEFu) << c.name; // nothing written past the span
    }
}

} // namespace

namespace {

using Kivo::raster::Dest;
using Kivo::raster::Modulate;

// A textured filler's stage with its whole-span writer hidden, so that the
// walk samples and writes its pixels one at a time.
template <Dest D, Kivo::raster::Sampler S, bool TextureAlpha, Modulate M>
void DrawOneAtATime(const Kivo::FixedVertex* vertices, Canvas& canvas, const Kivo::TextureInfo& texture,
                    const Kivo::TintColor& tint)
{
    using Stage = Kivo::raster::TexturedStage<D, S, TextureAlpha, M>;
    struct OneAtATime {
        Stage stage;
        void operator()(uint32_t* p, const uint32_t* at) const { stage(p, at); }
    };
    Kivo::raster::WalkTriangle<uint32_t, Stage::kMask>(vertices, canvas.Bits(), canvas.Pitch(),
                                                        OneAtATime{Stage{&texture, &tint}});
}

// The one-at-a-time draws of a textured filler in each 32-bit block.
using Draw = void (*)(const Kivo::FixedVertex*, Canvas&, const Kivo::TextureInfo&, const Kivo::TintColor&);
struct Filler {
    int flags;
    Draw argb;
    Draw xrgb;
};

template <Kivo::raster::Sampler S, bool TextureAlpha, Modulate M> Filler FillerOf(int flags)
{
    return Filler{flags, &DrawOneAtATime<Dest::Argb, S, TextureAlpha, M>, &DrawOneAtATime<Dest::Xrgb, S, TextureAlpha, M>};
}

// The textured fillers of the 32-bit blocks, point-sampled and filtered,
// write whole spans four pixels at a time; every pixel must be the one the
// one-at-a-time write gives: texels skipped (alpha 8 or less), blended and
// opaque side by side, vertex colours and tints that move the alpha across
// the opaque threshold, spans of every length on both sides of a run, and
// destinations opaque, clear and half covered.
TEST_F(FillerTable, TexturedSpanWritesMatchOneAtATimeWrites)
{
    using Kivo::raster::Sampler;
    // The plain copies (flags 16 and 17) are shared by both blocks.
    const Filler fillers[] = {
        {16, &DrawOneAtATime<Dest::Argb, Sampler::Nearest, false, Modulate::None>,
         &DrawOneAtATime<Dest::Argb, Sampler::Nearest, false, Modulate::None>},
        {17, &DrawOneAtATime<Dest::Argb, Sampler::Bilinear, false, Modulate::None>,
         &DrawOneAtATime<Dest::Argb, Sampler::Bilinear, false, Modulate::None>},
        FillerOf<Sampler::Nearest, false, Modulate::Tint>(18), FillerOf<Sampler::Bilinear, false, Modulate::Tint>(19),
        FillerOf<Sampler::Nearest, false, Modulate::Vertex>(20), FillerOf<Sampler::Bilinear, false, Modulate::Vertex>(21),
        FillerOf<Sampler::Nearest, false, Modulate::VertexTint>(22),
        FillerOf<Sampler::Bilinear, false, Modulate::VertexTint>(23),
        FillerOf<Sampler::Nearest, true, Modulate::None>(24), FillerOf<Sampler::Bilinear, true, Modulate::None>(25),
        FillerOf<Sampler::Nearest, true, Modulate::Tint>(26), FillerOf<Sampler::Bilinear, true, Modulate::Tint>(27),
        FillerOf<Sampler::Nearest, true, Modulate::Vertex>(28), FillerOf<Sampler::Bilinear, true, Modulate::Vertex>(29),
        FillerOf<Sampler::Nearest, true, Modulate::VertexTint>(30),
        FillerOf<Sampler::Bilinear, true, Modulate::VertexTint>(31),
    };
    // Texels whose alphas run through 0, the skipped few, the blended middle
    // and the opaque top, in rows of different colours.
    std::mt19937 rng(11);
    std::uniform_int_distribution<uint32_t> word;
    constexpr uint32_t kSide = 40;
    std::vector<uint32_t> texels(kSide * kSide);
    const uint32_t alphas[] = {0, 4, 8, 9, 100, 200, 239, 240, 241, 250, 255, 255, 255};
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = alphas[(i / 3) % std::size(alphas)] << 24 | (word(rng) & 0xFFFFFFu);
    Kivo::TextureInfo texture;
    texture.bits = texels.data();
    texture.width = kSide;
    texture.height = kSide;
    texture.texelCount = kSide * kSide;
    texture.interior = texture.texelCount - kSide - 1;
    struct Shape {
        const char* name;
        Kivo::FixedVertex vertices[3];
    };
    // One to one with a third of a texel's offset down, as a drawn model
    // lies; a wide one-to-one quad half; a stretched and turned one whose
    // vertex colours fade from clear to opaque; a sliver one pixel high;
    // pictures drawn smaller.
    const Shape shapes[] = {
        {"one to one",
         {Vertex(0.5, 0.34, 0xFFFFFFFF, 0, 0), Vertex(90.5, 0.34, 0xFFFFFFFF, 90 << 16, 0),
          Vertex(0.5, 70.34, 0xFFFFFFFF, 0, 70 << 16)}},
        {"wide", {Vertex(1, 2, 0xF0FFFFFF, 0, 0), Vertex(119, 3, 0xFFFFFFFF, 118 << 16, 0),
                  Vertex(119, 12, 0xFFFFFFFF, 118 << 16, 10 << 16)}},
        {"stretched and fading",
         {Vertex(3.25, 1.5, 0x00FF8040, 0, 0), Vertex(117.5, 20.75, 0xFFFFFFFF, 37 << 16, 5 << 16),
          Vertex(10.5, 75.25, 0xC020FF80, 3 << 16, 39 << 16)}},
        {"sliver", {Vertex(0, 40.2, 0xFFFFFFFF, 0, 20 << 16), Vertex(120, 40.4, 0xFF808080, 40 << 16, 20 << 16),
                    Vertex(60, 41.1, 0xFFFFFFFF, 20 << 16, 21 << 16)}},
        // Drawn smaller and turned, as a sprite: three texels or so a
        // pixel, its corners a little past the texture's edges.
        {"sprite",
         {Vertex(20.3, 10.6, 0xFFFFFFFF, -(2 << 16), -(1 << 16)), Vertex(34.8, 14.2, 0xFFFFFFFF, 41 << 16, 3 << 16),
          Vertex(16.1, 25.7, 0xFFFFFFFF, 1 << 16, 42 << 16)}},
        // A texel a pixel or a little less along each row, as a picture
        // drawn a shade smaller: the column stays put once where the
        // fraction wraps, at another place of each row's span.
        {"a shade smaller",
         {Vertex(2, 1.5, 0xFFFFFFFF, 0x18020, 0), Vertex(38, 1.5, 0xFFFFFFFF, 0x18020 + 36 * 0xFFFF, 0),
          Vertex(20, 37.5, 0xFFFFFFFF, 0x18020 + 18 * 0xFFFF, 36 << 16)}},
        {"a sixteenth of a texel less",
         {Vertex(2, 1.75, 0xFFFFFFFF, 0x18123, 1 << 15), Vertex(38, 1.75, 0xFFFFFFFF, 0x18123 + 36 * 0xFFF0, 1 << 15),
          Vertex(38, 37.75, 0xFFFFFFFF, 0x18123 + 36 * 0xFFF0, (36 << 16) + (1 << 15))}},
        {"wrapping every few octets",
         {Vertex(1, 3.5, 0xFFFFFFFF, 0x19000, 3 << 16), Vertex(37, 3.5, 0xFFFFFFFF, 0x19000 + 36 * 0xFC00, 3 << 16),
          Vertex(1, 39.5, 0xFFFFFFFF, 0x19000, 39 << 16)}},
        {"sprite inside", {Vertex(70.5, 50.25, 0xFFFFFFFF, 3 << 16, 2 << 16),
                           Vertex(80.75, 58.5, 0xFFFFFFFF, 36 << 16, 9 << 16),
                           Vertex(66.2, 62.8, 0xFFFFFFFF, 5 << 16, 37 << 16)}},
    };
    const Kivo::TintColor tints[] = {Tint(255, 255, 255, 255), Tint(250, 128, 200, 64), Tint(100, 255, 40, 200)};
    const uint32_t backgrounds[] = {0xFF336699u, 0x00000000u, 0x80C08040u};
    for (int block = 0; block < 2; ++block)
        for (const Filler& filler : fillers)
            for (const Shape& shape : shapes)
                for (const Kivo::TintColor& tint : tints)
                    for (uint32_t background : backgrounds) {
                        const int index = block * 32 + filler.flags;
                        Canvas spans(120, 80, FormatOfBlock(block), background);
                        Canvas single(120, 80, FormatOfBlock(block), background);
                        DispatchIndex(index, shape.vertices, spans, texture, tint);
                        (block == 0 ? filler.argb : filler.xrgb)(shape.vertices, single, texture, tint);
                        EXPECT_TRUE(spans.GuardIntact()) << index << " " << shape.name;
                        EXPECT_GT(spans.Width() * spans.Height() - spans.CountEqual(background), 0)
                            << index << " " << shape.name;
                        for (int y = 0; y < 80; ++y)
                            for (int x = 0; x < 120; ++x)
                                ASSERT_EQ(spans.At(x, y), single.At(x, y))
                                    << index << " " << shape.name << " tint " << tint.a << "," << tint.r
                                    << " on " << std::hex << background << std::dec << " at " << x << "," << y;
                    }
}

} // namespace
