// The scanline walk every triangle filler shares: vertex sort, fixed-point
// edge and gradient set-up, the upper and lower halves, span stepping.
//
// All 32-bit additions wrap (they are done on unsigned values), the 64-bit
// products are taken modulo 2^64, and every span is clamped to the vertices'
// column range rounded outward, so that an edge whose slope wraps (a sliver
// far flatter than one pixel per row) can never move a span outside the
// triangle's own box.
#pragma once

#include "framework/raster/Prefetch.h"
#include "framework/raster/TriangleFiller.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace Kivo::raster {

// Attribute slots of a walk; a filler steps only those its stage reads.
inline constexpr unsigned kAttrA = 1u << 0;
inline constexpr unsigned kAttrR = 1u << 1;
inline constexpr unsigned kAttrG = 1u << 2;
inline constexpr unsigned kAttrB = 1u << 3;
inline constexpr unsigned kAttrU = 1u << 4;
inline constexpr unsigned kAttrV = 1u << 5;
inline constexpr unsigned kAttrColour = kAttrA | kAttrR | kAttrG | kAttrB;
inline constexpr unsigned kAttrTexture = kAttrU | kAttrV;
inline constexpr int kAttrCount = 6;

inline int32_t Wrap(uint32_t value) { return static_cast<int32_t>(value); }
inline int32_t AddW(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t SubW(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// 2^48 / d, truncated toward zero (the walk never divides by 0; 0 gives 0).
inline int64_t Recip(int32_t d) { return d == 0 ? 0 : (int64_t{1} << 48) / static_cast<int64_t>(d); }

// (m * n) modulo 2^64, shifted right arithmetically by s, low 32 bits.
inline int32_t MulShift(int64_t m, int64_t n, int s)
{
    const uint64_t product = static_cast<uint64_t>(m) * static_cast<uint64_t>(n);
    return Wrap(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(product) >> s)));
}

inline int32_t Ceil16(int32_t x) { return Wrap((static_cast<uint32_t>(x) + 0xFFFFu) & 0xFFFF0000u); }
inline int32_t Floor16(int32_t x) { return Wrap(static_cast<uint32_t>(x) & 0xFFFF0000u); }
inline int32_t Row16(int32_t y) { return Wrap(static_cast<uint32_t>(y) + 0xFFFFu) >> 16; }

// A box of whole pixels, [left, right) x [top, bottom), that the walks on
// this thread keep to while it is on: a pixel inside it is given exactly
// what the walk gives it without the box, the rest none.
struct Scissor {
    bool on = false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

inline Scissor& CurrentScissor()
{
    thread_local Scissor scissor;
    return scissor;
}

inline int32_t Attr(const FixedVertex& v, int k)
{
    switch (k) {
    case 0: return v.a;
    case 1: return v.r;
    case 2: return v.g;
    case 3: return v.b;
    case 4: return v.u;
    default: return v.v;
    }
}

// Walks the triangle and calls stage(pixel pointer, attribute values) for
// each covered pixel, left to right, top to bottom. Pixel is uint16_t or
// uint32_t; the attribute array holds a, r, g, b, u, v (only the slots in
// Mask are meaningful).
template <class Pixel, unsigned Mask, class Stage>
void WalkTriangle(const FixedVertex* vertices, void* dest_bits, uint32_t dest_pitch, const Stage& stage)
{
    const FixedVertex* top = &vertices[0];
    const FixedVertex* mid = &vertices[1];
    const FixedVertex* bot = &vertices[2];
    if (top->y > mid->y)
        std::swap(top, mid);
    if (mid->y > bot->y)
        std::swap(mid, bot);
    if (top->y > mid->y)
        std::swap(top, mid);

    const int32_t firstRow = Row16(top->y);
    const int32_t endRow = Row16(bot->y);
    if (firstRow >= endRow)
        return;
    const int32_t midRow = Row16(mid->y);

    // Long edge, top to bottom.
    const int64_t rl = Recip(SubW(bot->y, top->y));
    const int32_t longSlope = MulShift(SubW(bot->x, top->x), rl, 32);
    int32_t rowStep[kAttrCount] = {};
    for (int k = 0; k < kAttrCount; ++k)
        if (Mask & (1u << k))
            rowStep[k] = MulShift(SubW(Attr(*bot, k), Attr(*top, k)), rl, 32);

    const int32_t crossing = AddW(top->x, MulShift(SubW(mid->y, top->y), longSlope, 16));
    if (crossing == mid->x)
        return;

    const int32_t py = SubW(Wrap(static_cast<uint32_t>(firstRow) << 16), top->y);
    int32_t longX = AddW(top->x, MulShift(longSlope, py, 16));
    int32_t longValue[kAttrCount] = {};
    for (int k = 0; k < kAttrCount; ++k)
        if (Mask & (1u << k))
            longValue[k] = AddW(Attr(*top, k), MulShift(rowStep[k], py, 16));

    // Per-pixel steps, from the middle vertex against the long edge.
    const int64_t rx = Recip(SubW(mid->x, crossing));
    int32_t pixelStep[kAttrCount] = {};
    for (int k = 0; k < kAttrCount; ++k) {
        if (!(Mask & (1u << k)))
            continue;
        const int64_t dyProduct = static_cast<int64_t>(SubW(mid->y, top->y)) * static_cast<int64_t>(rowStep[k]);
        const int64_t atMid = static_cast<int64_t>(Attr(*top, k)) + (dyProduct >> 16);
        const uint64_t diff = static_cast<uint64_t>(static_cast<int64_t>(Attr(*mid, k)) - atMid);
        const uint64_t product = diff * static_cast<uint64_t>(rx);
        pixelStep[k] = Wrap(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(product) >> 32)));
    }

    const bool longLeft = crossing < mid->x;

    // The triangle's own column range, rounded outward: no span leaves it.
    int32_t minX = top->x, maxX = top->x;
    for (const FixedVertex* v : {mid, bot}) {
        if (v->x < minX)
            minX = v->x;
        if (v->x > maxX)
            maxX = v->x;
    }
    // A span ends before its right x, which lies no further right than
    // the rightmost vertex: a vertex on the clip box's far side makes no
    // span reach past it.
    const int64_t boxStart = Floor16(minX);
    const int64_t boxEnd = Ceil16(maxX);

    // The scissor's columns in 16.16, and its rows.
    const Scissor scissor = CurrentScissor();
    const int64_t scissorStart = int64_t{scissor.left} * 0x10000;
    const int64_t scissorEnd = int64_t{scissor.right} * 0x10000;
    int64_t y = firstRow;

    constexpr int kPixelShift = sizeof(Pixel) == 2 ? 1 : 2;
    const ptrdiff_t rowPixels = static_cast<ptrdiff_t>(dest_pitch >> kPixelShift);
    Pixel* row = static_cast<Pixel*>(dest_bits) + static_cast<ptrdiff_t>(firstRow) * rowPixels;

    // A small triangle asks for the lines under its rows' ends before it
    // draws, so that their misses overlap instead of stalling one row at a
    // time: small triangles land anywhere on a large target. A walk that
    // only visits the spans has no target.
    if (dest_bits != nullptr && endRow - firstRow <= kPrefetchRows) {
        const Pixel* r = row;
        for (int32_t y = firstRow; y < endRow; ++y, r += rowPixels) {
            PrefetchLine(r + (boxStart >> 16));
            PrefetchLine(r + (std::max(boxStart, boxEnd - 0x10000) >> 16));
        }
    }

    auto drawRows = [&](int64_t rows, int32_t& shortX, int32_t shortSlope) {
        for (int64_t i = 0; i < rows; ++i) {
            const int32_t leftX = longLeft ? longX : shortX;
            const int32_t rightX = longLeft ? shortX : longX;
            int64_t start = Ceil16(leftX);
            int64_t end = Ceil16(rightX);
            if (start < boxStart)
                start = boxStart;
            if (end > boxEnd)
                end = boxEnd;
            if (scissor.on) {
                if (y < scissor.top || y >= scissor.bottom)
                    end = start;
                if (start < scissorStart)
                    start = scissorStart;
                if (end > scissorEnd)
                    end = scissorEnd;
            }
            const int64_t count = (end - start) >> 16;
            if (count > 0) {
                const int32_t spanStart = static_cast<int32_t>(start);
                const int32_t px = SubW(spanStart, longX);
                uint32_t value[kAttrCount] = {};
                for (int k = 0; k < kAttrCount; ++k)
                    if (Mask & (1u << k))
                        value[k] = static_cast<uint32_t>(AddW(longValue[k], MulShift(pixelStep[k], px, 16)));
                // A stage that only looks at the spans is told where each
                // lies, and no pixel is reached.
                if constexpr (requires { stage.Visit(y, int64_t{}, value, pixelStep, count); }) {
                    stage.Visit(y, static_cast<int64_t>(spanStart >> 16), value, pixelStep, count);
                } else {
                    Pixel* pixel = row + (spanStart >> 16);
                    // A stage that can take a whole span at once is given it.
                    if constexpr (requires { stage.Span(pixel, value, pixelStep, count); }) {
                        stage.Span(pixel, value, pixelStep, count);
                    } else {
                        for (int64_t n = 0; n < count; ++n) {
                            stage(pixel, value);
                            ++pixel;
                            for (int k = 0; k < kAttrCount; ++k)
                                if (Mask & (1u << k))
                                    value[k] += static_cast<uint32_t>(pixelStep[k]);
                        }
                    }
                }
            }
            longX = AddW(longX, longSlope);
            shortX = AddW(shortX, shortSlope);
            for (int k = 0; k < kAttrCount; ++k)
                if (Mask & (1u << k))
                    longValue[k] = AddW(longValue[k], rowStep[k]);
            row += rowPixels;
            ++y;
        }
    };

    if (midRow != firstRow) {
        const int64_t rs = Recip(SubW(mid->y, top->y));
        const int32_t shortSlope = MulShift(SubW(mid->x, top->x), rs, 32);
        int32_t shortX = AddW(top->x, MulShift(shortSlope, py, 16));
        drawRows(int64_t{midRow} - firstRow, shortX, shortSlope);
    }
    if (endRow != midRow) {
        const int64_t rs = Recip(SubW(bot->y, mid->y));
        const int32_t shortSlope = MulShift(SubW(bot->x, mid->x), rs, 32);
        const int32_t pm = SubW(Wrap(static_cast<uint32_t>(midRow) << 16), mid->y);
        int32_t shortX = AddW(mid->x, MulShift(shortSlope, pm, 16));
        drawRows(int64_t{endRow} - midRow, shortX, shortSlope);
    }
}

} // namespace Kivo::raster
