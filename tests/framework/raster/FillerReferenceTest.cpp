// Every filler of the table against a plain, one pixel at a time statement
// of its set-up, walk and rule (sampling, modulation, the opaque write and
// the blend of each destination), over random triangles, textures, tints
// and destinations: each pixel must come out the same.
#include "RasterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace Kivo;
using raster_test::Canvas;

// The rule one table index stands for. The test clears textureAlpha and filter when there is no
// texture, and tinted when there is neither texture nor vertex colour to tint.
struct Rule {
    bool textured = false;
    bool textureAlpha = false;
    bool colours = false;
    bool tinted = false;
    bool filter = false;
    int block = 0; // 0 ARGB, 1 opaque 32-bit, 2 R5G6B5, 3 X1R5G5B5
};

// A colour of 8-bit channels written opaque: 32-bit with the alpha byte 255,
// 16-bit by the top bits of each channel (bit 15 of X1R5G5B5 clear).
uint32_t Opaque(int block, const uint32_t c[3])
{
    // (255, 128, 8) gives 31 << 11 | 32 << 5 | 1, which is 0xFC01.
    if (block == 2)
        return (c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3;
    if (block == 3)
        return (c[0] >> 3) << 10 | (c[1] >> 3) << 5 | c[2] >> 3;
    return 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
}

// Source channels s (already weighted by the alpha) over a 16-bit pixel d
// whose fields are weighted by (255 - a) >> 3 thirty-seconds.
uint32_t Blend16(int block, uint32_t d, uint32_t a, const uint32_t s[3])
{
    // The fields are added without a clamp, so the source terms must already carry the same alpha.
    // At a = 128, q is 15: a full five-bit field keeps 31 * 15 >> 5 = 14, a white source adds 127
    // >> 3 = 15, and 29 still fits.
    const uint32_t q = (255 - a) >> 3;
    if (block == 2)
        return ((s[0] >> 3) + (((d >> 11 & 31) * q) >> 5)) << 11 | ((s[1] >> 2) + (((d >> 5 & 63) * q) >> 5)) << 5 |
               ((s[2] >> 3) + (((d & 31) * q) >> 5));
    return ((s[0] >> 3) + (((d >> 10 & 31) * q) >> 5)) << 10 | ((s[1] >> 3) + (((d >> 5 & 31) * q) >> 5)) << 5 |
           ((s[2] >> 3) + (((d & 31) * q) >> 5));
}

uint32_t Byte(uint32_t v, int shift) { return (v >> shift) & 0xFFu; }

uint32_t Nearest(const TextureInfo& t, uint32_t u, uint32_t v)
{
    // Only the whole index is tested, not the column. With width 4, u at 5.0 and v at 1.0 give
    // index 9, which reads column 1 of row 2; an index past the last texel reads as 0.
    const uint32_t index = (v >> 16) * t.width + (u >> 16);
    return index < t.texelCount ? t.bits[index] : 0u;
}

uint32_t Bilinear(const TextureInfo& t, uint32_t u, uint32_t v)
{
    // Moving back half a texel puts the sample between texel centres. Clearing the low 16 bits
    // then rounds down for negative coordinates too, so the fraction below is never negative.
    const int32_t su = static_cast<int32_t>(u - 32768u), sv = static_cast<int32_t>(v - 32768u);
    const int32_t fu = static_cast<int32_t>(static_cast<uint32_t>(su) & 0xFFFF0000u);
    const int32_t fv = static_cast<int32_t>(static_cast<uint32_t>(sv) & 0xFFFF0000u);
    const uint32_t i = static_cast<uint32_t>((fv >> 16) * static_cast<int32_t>(t.width) + (fu >> 16));
    const uint32_t at[4] = {i, i + 1, i + t.width, i + t.width + 1};
    // The fraction is made odd, 1 to 65535, so neither it nor its complement is zero and each
    // weight product fits in 32 bits; 65536 * 65536 would not.
    const uint32_t fx = (static_cast<uint32_t>(su - fu) & 0xFFFEu) + 1;
    const uint32_t fy = (static_cast<uint32_t>(sv - fv) & 0xFFFEu) + 1;
    const uint32_t w[4] = {((65536 - fx) * (65536 - fy)) >> 16, ((65536 - fy) * fx) >> 16,
                           ((65536 - fx) * fy) >> 16, (fx * fy) >> 16};
    uint32_t alpha = 0, sum[3] = {0, 0, 0};
    // Every texel's share is rounded down on its own, so opaque texels do not sum to 255. Halfway
    // between four of them the fractions are 32769, each share is 63 and the alpha comes out as
    // 252.
    for (int k = 0; k < 4; ++k) {
        const uint32_t texel = at[k] < t.texelCount ? t.bits[at[k]] : 0u;
        const uint32_t a = (Byte(texel, 24) * w[k]) >> 16;
        alpha += a;
        // Colours are summed by their alpha share, so the result is already weighted by alpha.
        // TexturedPixel relies on this and does not multiply filtered colours by the full alpha
        // again.
        for (int c = 0; c < 3; ++c)
            sum[c] += Byte(texel, 16 - 8 * c) * a;
    }
    uint32_t out = (alpha & 0xFFu) << 24;
    for (int c = 0; c < 3; ++c)
        out |= std::min<uint32_t>(sum[c] >> 8, 255) << (16 - 8 * c);
    return out;
}

// The blend of colour channels c (red, green, blue) at alpha a into d;
// s[] are the source terms of a destination with alpha.
uint32_t BlendWithAlpha(uint32_t d, uint32_t a, const uint32_t s[3])
{
    const uint32_t da = Byte(d, 24);
    // t is what both transparencies let through together and n the combined coverage, 0 to 256. n
    // is 0 only when a and the destination alpha are both 0, which a tint alpha of 0 can bring
    // about; the return avoids dividing by it.
    const uint32_t t = ((256 - a) * (256 - da)) >> 8;
    const uint32_t n = 256 - t;
    if (n == 0)
        return 0;
    uint32_t out = (n - 1) << 24;
    for (int c = 0; c < 3; ++c) {
        // Dividing by n stores the colour unweighted. White at a = 128 over an empty pixel has s =
        // 127 * 256 and n = 128, giving colour 254 and alpha 127.
        const uint32_t x = s[c] + ((Byte(d, 16 - 8 * c) * da) >> 8) * (256 - a);
        out |= std::min<uint32_t>(x / n, 255) << (16 - 8 * c);
    }
    return out;
}

void TexturedPixel(const Rule& rule, const TextureInfo& tex, const TintColor& tint, uint32_t* pixel,
                   const uint32_t* value)
{
    const uint32_t s = rule.filter ? Bilinear(tex, value[4], value[5]) : Nearest(tex, value[4], value[5]);
    const uint32_t a0 = rule.textureAlpha ? Byte(s, 24) : 255;
    // The cut-off looks at the texture's alpha before modulation. A tint alpha of 0 therefore
    // still reaches the blend, where a full five-bit field drops from 31 to 31 * 31 >> 5 = 30.
    if (a0 <= 8)
        return;
    const bool modulated = rule.tinted || rule.colours;
    uint32_t m[4] = {255, 255, 255, 255}; // a, r, g, b
    const uint32_t t[4] = {tint.a, tint.r, tint.g, tint.b};
    // Vertex values are 16.16, so the product with an 8-bit tint is shifted by 24: tint 128 with
    // vertex 255 gives 127. The vertex value is not masked to 8 bits, which is why the colours are
    // clamped below.
    for (int k = 0; k < 4; ++k) {
        if (rule.tinted && rule.colours)
            m[k] = (t[k] * value[k]) >> 24;
        else if (rule.colours)
            m[k] = value[k] >> 16;
        else if (rule.tinted)
            m[k] = t[k];
    }
    // Even full modulation loses a little, since 240 * 255 >> 8 is 239: a texel alpha of 240 is
    // written opaque when unmodulated but blended under a tint alpha of 255.
    const uint32_t a = modulated ? (a0 * m[0]) >> 8 : a0;
    uint32_t c[3];
    for (int k = 0; k < 3; ++k) {
        const uint32_t p = Byte(s, 16 - 8 * k);
        // Unfiltered colours stay unweighted here and get the alpha at the blend. Filtered ones
        // already hold the texture's alpha, so only the modulating alpha m[0] is still to be
        // applied.
        if (!modulated)
            c[k] = p;
        else if (!rule.filter)
            c[k] = std::min<uint32_t>((p * m[k + 1]) >> 8, 255);
        else
            c[k] = std::min<uint32_t>((std::min<uint32_t>((p * m[k + 1]) >> 8, 255) * m[0]) >> 8, 255);
    }
    if (a >= 240) {
        *pixel = Opaque(rule.block, c);
        return;
    }
    const uint32_t d = *pixel;
    if (rule.block >= 2) {
        uint32_t terms[3];
        for (int k = 0; k < 3; ++k)
            terms[k] = rule.filter ? c[k] : (c[k] * a) >> 8;
        *pixel = Blend16(rule.block, d, a, terms);
        return;
    }
    if (rule.block == 0) {
        uint32_t terms[3];
        // The factor 256 brings the source to the scale of the destination term, which
        // BlendWithAlpha multiplies by 256 - a.
        for (int k = 0; k < 3; ++k)
            terms[k] = rule.filter ? c[k] * 256 : ((c[k] * a) >> 8) * 256;
        *pixel = BlendWithAlpha(d, a, terms);
        return;
    }
    uint32_t out = 0xFF000000u;
    for (int k = 0; k < 3; ++k) {
        const uint32_t kept = (Byte(d, 16 - 8 * k) * (255 - a)) >> 8;
        out |= std::min<uint32_t>((rule.filter ? c[k] : (c[k] * a) >> 8) + kept, 255) << (16 - 8 * k);
    }
    *pixel = out;
}

void GouraudPixel(const Rule& rule, uint32_t* pixel, const uint32_t* value)
{
    const uint32_t A = value[0], R = value[1], G = value[2], B = value[3];
    // The limits are 240 and 8 in 16.16 with the fraction counted. Exactly 240.0 is still blended,
    // unlike a texture alpha of 240, and anything just above 8.0 is drawn with a = 8.
    if (A > 15728640u) {
        const uint32_t c[3] = {R >> 16 & 0xFF, G >> 16 & 0xFF, B >> 16 & 0xFF};
        *pixel = Opaque(rule.block, c);
        return;
    }
    if (A <= 524288u)
        return;
    const uint32_t a = A >> 16;
    const uint32_t d = *pixel;
    if (rule.block >= 2) {
        // Red masked to its 8 bits, blue taken whole, as the shared product
        // of the two has them.
        const uint32_t rb = ((((R & 0xFF0000u) | (B >> 16)) * a) >> 8) & 0xFF00FFu;
        const uint32_t terms[3] = {rb >> 16, (((G & 0xFF0000u) * a) >> 24) & 0xFF, rb & 0xFF};
        *pixel = Blend16(rule.block, d, a, terms);
        return;
    }
    if (rule.block == 0) {
        // The channels keep different amounts of fraction, and the rounding shows it. For a
        // channel of 1.5 at a = 200, red and green give 1 but blue, cut to a whole number first,
        // gives 0.
        const uint32_t terms[3] = {((R * a) >> 24) * 256, (((G >> 8) * a) >> 16) * 256, (((B >> 16) * a) >> 8) * 256};
        *pixel = BlendWithAlpha(d, a, terms);
        return;
    }
    const uint32_t c[3] = {R >> 16, G >> 16, B >> 16};
    uint32_t out = 0xFF000000u;
    for (int k = 0; k < 3; ++k)
        out |= std::min<uint32_t>(((c[k] * a) >> 8) + ((Byte(d, 16 - 8 * k) * (255 - a)) >> 8), 255)
               << (16 - 8 * k);
    *pixel = out;
}

// The set-up and scanline walk, step by step: stage(x, y, values) for each
// covered pixel, values holding a, r, g, b, u and v.
template <class Stage>
void Walk(const FixedVertex* given, const Stage& stage)
{
    using I64 = int64_t;
    // The sum is done unsigned so that it wraps instead of overflowing a signed value. row rounds
    // up in the same way but returns a whole row number.
    auto ceil16 = [](int32_t p) { return static_cast<int32_t>((static_cast<uint32_t>(p) + 65535u) & 0xFFFF0000u); };
    auto row = [](int32_t p) { return static_cast<int32_t>(static_cast<uint32_t>(p) + 65535u) >> 16; };
    // Multiplying by this and shifting by 32 divides two 16.16 values: 3.0 / 2.0 is 196608 * 2^31
    // >> 32 = 98304, or 1.5. d must not be zero, so every call sits behind a test that rules it
    // out.
    auto recip = [](int32_t d) { return (I64{1} << 48) / I64{d}; };
    // The 64-bit product taken modulo 2^64, as the wrapping arithmetic has it.
    auto mul = [](I64 a, I64 b, int shift) {
        return static_cast<int32_t>(static_cast<I64>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)) >> shift);
    };
    auto q = [](const FixedVertex& v, int k) {
        const int32_t all[6] = {v.a, v.r, v.g, v.b, v.u, v.v};
        return all[k];
    };
    const FixedVertex* s[3] = {&given[0], &given[1], &given[2]};
    // Three compare-and-swap steps leave A topmost and C lowest, so AC is the long edge and B lies
    // between them in height.
    if (s[0]->y > s[1]->y)
        std::swap(s[0], s[1]);
    if (s[1]->y > s[2]->y)
        std::swap(s[1], s[2]);
    if (s[0]->y > s[1]->y)
        std::swap(s[0], s[1]);
    const FixedVertex &A = *s[0], &B = *s[1], &C = *s[2];
    // Rows run from the rounded-up top to just before the rounded-up bottom, so triangles sharing
    // an edge height do not both draw a row. From 1.25 to 3.0 only row 2 is covered.
    const int32_t yA = row(A.y), yB = row(B.y), yC = row(C.y);
    if (yA == yC)
        return;
    const I64 rAC = recip(C.y - A.y);
    const int32_t dx = mul(C.x - A.x, rAC, 32);
    int32_t dq[6];
    for (int k = 0; k < 6; ++k)
        dq[k] = mul(q(C, k) - q(A, k), rAC, 32);
    // This is where the long edge passes B's height. If B lies on it the triangle has no width,
    // and the reciprocal of B.x - xAB would divide by zero.
    const int32_t xAB = A.x + mul(B.y - A.y, dx, 16);
    if (B.x == xAB)
        return;
    // The distance from A down to the first row, under one pixel: A.y = 1.25 gives row 2 and 0.75.
    // Long edge and values are moved by it so that they start on the row, not at the vertex.
    const int32_t pre = yA * 65536 - A.y;
    int32_t xL = A.x + mul(dx, pre, 16);
    int32_t qL[6];
    for (int k = 0; k < 6; ++k)
        qL[k] = q(A, k) + mul(dq[k], pre, 16);
    // The horizontal gradients come from B against the long edge at the same height and hold for
    // the whole triangle. With B on the left, both differences change sign, so no separate case is
    // needed.
    const I64 rS = recip(B.x - xAB);
    int32_t g[6];
    for (int k = 0; k < 6; ++k) {
        const I64 onLong = I64{q(A, k)} + ((I64{B.y - A.y} * dq[k]) >> 16);
        g[k] = static_cast<int32_t>(
            static_cast<I64>(static_cast<uint64_t>(I64{q(B, k)} - onLong) * static_cast<uint64_t>(rS)) >> 32);
    }
    // No span leaves the columns of the vertices, rounded outward (where an
    // edge's rounding would carry it past its far vertex).
    const int32_t boxLeft = std::min({A.x, B.x, C.x}) & static_cast<int32_t>(0xFFFF0000u);
    const int32_t boxRight = ceil16(std::max({A.x, B.x, C.x}));
    const bool longLeft = xAB < B.x;
    // xL and qL are shared between calls and advance with each row, so the upper part must be
    // walked before the lower. The short edge is passed by value because each part has its own.
    auto rows = [&](int32_t from, int32_t to, int32_t xS, int32_t dxS) {
        for (int32_t y = from; y < to; ++y) {
            const int32_t left = std::max(ceil16(longLeft ? xL : xS), boxLeft);
            const int32_t right = std::min(ceil16(longLeft ? xS : xL), boxRight);
            uint32_t values[6];
            // Values are tracked along the long edge and carried from there to the first pixel.
            // When the long edge is on the right, left - xL is negative and the same formula steps
            // back.
            for (int k = 0; k < 6; ++k)
                values[k] = static_cast<uint32_t>(qL[k]) + static_cast<uint32_t>(mul(g[k], left - xL, 16));
            // A span whose right end is not beyond its left gives a count of zero or less and
            // draws nothing, but the edges below still advance.
            for (int32_t n = 0; n < (right - left) >> 16; ++n) {
                stage((left >> 16) + n, y, values);
                for (int k = 0; k < 6; ++k)
                    values[k] += static_cast<uint32_t>(g[k]);
            }
            xL += dx;
            xS += dxS;
            for (int k = 0; k < 6; ++k)
                qL[k] += dq[k];
        }
    };
    // With a flat top yA equals yB, and B.y - A.y may be zero; skipping the part also skips that
    // reciprocal.
    if (yA != yB) {
        const int32_t dxS = mul(B.x - A.x, recip(B.y - A.y), 32);
        rows(yA, yB, A.x + mul(dxS, pre, 16), dxS);
    }
    if (yB != yC) {
        const int32_t dxS = mul(C.x - B.x, recip(C.y - B.y), 32);
        // The lower short edge starts at B, so it needs its own distance to the first row instead
        // of A's.
        rows(yB, yC, B.x + mul(dxS, yB * 65536 - B.y, 16), dxS);
    }
}

void ReferenceFill(const Rule& rule, const FixedVertex* given, Canvas& canvas, const TextureInfo& tex,
                   const TintColor& tint)
{
    // With neither texture nor vertex colours nothing is drawn, so the test expects such a filler
    // to leave the canvas as it was.
    if (!rule.textured && !rule.colours)
        return;
    FixedVertex v[3] = {given[0], given[1], given[2]};
    // Without a texture the tint goes into a copy of the vertices before the set-up, not into each
    // pixel. The fraction survives: 255 under tint 128 becomes 127.5. The product is unsigned
    // because 255.0 times 255 exceeds a signed 32-bit value.
    if (!rule.textured && rule.tinted)
        for (FixedVertex& f : v) {
            f.a = static_cast<int32_t>((static_cast<uint32_t>(f.a) * tint.a) >> 8);
            f.r = static_cast<int32_t>((static_cast<uint32_t>(f.r) * tint.r) >> 8);
            f.g = static_cast<int32_t>((static_cast<uint32_t>(f.g) * tint.g) >> 8);
            f.b = static_cast<int32_t>((static_cast<uint32_t>(f.b) * tint.b) >> 8);
        }
    auto stage = [&](int x, int y, const uint32_t* value) {
        uint32_t pixel = canvas.At(x, y);
        if (rule.textured)
            TexturedPixel(rule, tex, tint, &pixel, value);
        else
            GouraudPixel(rule, &pixel, value);
        canvas.Set(x, y, pixel);
    };
    Walk(v, stage);
}

class FillerReference : public ::testing::TestWithParam<int> {
protected:
    // The table must be filled before the test asks for its entry.
    void SetUp() override { TriangleRasteriser::FillTable(); }
};

TEST_P(FillerReference, EveryPixelFollowsTheRule)
{
    const int index = GetParam();
    // The low five bits are the flags and the rest the destination: index 70 is block 2 with flags
    // 6.
    const int flags = index % 32;
    Rule rule;
    rule.textured = (flags & kRasterTextured) != 0;
    rule.textureAlpha = rule.textured && (flags & kRasterTextureAlpha) != 0;
    rule.colours = (flags & kRasterVertexColours) != 0;
    rule.tinted = (flags & kRasterTint) != 0 && (rule.textured || rule.colours);
    rule.filter = rule.textured && (flags & kRasterFilter) != 0;
    rule.block = index / 32;
    const TriangleFiller filler = TriangleRasteriser::TableEntry(index);
    ASSERT_NE(filler, nullptr);

    // The seed depends on the index alone, so a failing case comes back on a rerun with the same
    // standard library.
    std::mt19937 random(static_cast<uint32_t>(index) * 7919u + 1);
    auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(random); };
    // Channels that hit the rules' edges (0, 8, 9, 239, 240, 255) often.
    auto channel = [&]() {
        static const uint32_t edges[] = {0, 1, 8, 9, 128, 239, 240, 241, 254, 255};
        return pick(0, 2) == 0 ? edges[pick(0, 9)] : pick(0, 255);
    };
    auto pixel = [&]() { return channel() << 24 | channel() << 16 | channel() << 8 | channel(); };

    int wrong = 0;
    // A round with a mismatch is the last, which keeps the report to one triangle.
    for (int round = 0; round < 60 && wrong == 0; ++round) {
        // Small targets and textures mostly, where every edge case lies
        // close; some wide ones, whose long spans go by whole lanes.
        const bool wide = round % 4 == 3;
        const int kSize = wide ? 70 : 20;
        const int tw = static_cast<int>(wide ? pick(1, 40) : pick(1, 6));
        const int th = static_cast<int>(wide ? pick(1, 40) : pick(1, 6));
        std::vector<uint32_t> texels(static_cast<size_t>(tw * th));
        for (uint32_t& t : texels)
            t = pixel();
        TextureInfo tex;
        tex.bits = texels.data();
        tex.width = static_cast<uint32_t>(tw);
        tex.height = static_cast<uint32_t>(th);
        tex.texelCount = static_cast<uint32_t>(tw * th);
        // As the rasteriser's entry sets it: base indices whose bilinear
        // footprint lies wholly inside may be read without testing.
        tex.interior = tex.texelCount > tex.width + 1 ? tex.texelCount - tex.width - 1 : 0;
        const TintColor tint = raster_test::Tint(channel(), channel(), channel(), channel());
        FixedVertex v[3];
        // Edges at least a quarter of a pixel high where they are not flat:
        // flatter ones wrap the edge slopes, where the fillers keep to the
        // vertices' box in a way of their own.
        auto steep = [&]() {
            // All three edges are checked, the long one included; 16384 is a quarter of 65536.
            for (int k = 0; k < 3; ++k) {
                const int64_t dy = std::abs(int64_t{v[k].y} - v[(k + 1) % 3].y);
                if (dy > 0 && dy < 16384)
                    return false;
            }
            return true;
        };
        auto place = [&]() {
            for (FixedVertex& f : v) {
                // Vertices stay at or below kSize - 1, so the rounded-up ends of rows and spans
                // keep the reference walk inside the canvas.
                f.x = static_cast<int32_t>(pick(0, (kSize - 1) * 65536));
                f.y = static_cast<int32_t>(pick(0, (kSize - 1) * 65536));
                f.a = static_cast<int32_t>(channel() << 16);
                f.r = static_cast<int32_t>(channel() << 16);
                f.g = static_cast<int32_t>(channel() << 16);
                f.b = static_cast<int32_t>(channel() << 16);
                // Now and then up to two texels beyond the texture's sides.
                const int32_t beyond = round % 3 == 2 ? 2 * 65536 : 0;
                auto coordinate = [&](int side) {
                    return std::uniform_int_distribution<int32_t>(-beyond, side * 65536 + beyond)(random);
                };
                f.u = coordinate(tw);
                f.v = coordinate(th);
            }
        };
        do
            place();
        while (!steep());
        Canvas drawn(kSize, kSize, raster_test::FormatOfBlock(index / 32));
        Canvas expected(kSize, kSize, raster_test::FormatOfBlock(index / 32));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Both canvases start from the same random pixels, so a filler that touches a
                // pixel outside the triangle also shows up as a difference.
                const uint32_t d = pixel();
                drawn.Set(x, y, d);
                expected.Set(x, y, d);
            }
        filler(v, drawn.Bits(), drawn.Pitch(), &tex, &tint);
        ReferenceFill(rule, v, expected, tex, tint);
        // Every differing pixel is counted, but only the first four are printed.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (drawn.At(x, y) != expected.At(x, y) && ++wrong <= 4)
                    ADD_FAILURE() << "index " << index << " round " << round << " pixel (" << x << ", " << y
                                  << "): " << std::hex << drawn.At(x, y) << " instead of " << expected.At(x, y);
        EXPECT_TRUE(drawn.GuardIntact());
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, FillerReference, ::testing::Range(0, kRasterTableSize));

} // namespace
