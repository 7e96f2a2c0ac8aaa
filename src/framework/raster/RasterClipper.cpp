/*
 * Cuts a triangle down to a box by sending a list of vertex pointers through one shared plane
 * routine four times, with two arrays trading places as source and target. Vertices that survive
 * are passed on by pointer, and only edge crossings create new vertex records, taken from the
 * caller's pool. The finished polygon can therefore point into both the input triangle and the
 * pool, and holds only while both live and the pool has not been reset.
 */
#include "framework/raster/RasterClipper.h"

#include <cmath>
#include <cstdint>

namespace Kivo::raster {

namespace {

// Blends the four 8-bit channels separately and drops the fraction: from 0 to 255 at t = 0.5 gives
// 127.
uint32_t LerpColor(uint32_t from, uint32_t to, double t)
{
    uint32_t result = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const double o = static_cast<double>((from >> shift) & 0xFF);
        const double i = static_cast<double>((to >> shift) & 0xFF);
        double value = std::trunc(o + (i - o) * t);
        // Written as a negation so that a NaN also becomes 0; converting a NaN to an integer is
        // undefined.
        if (!(value >= 0))
            value = 0;
        if (value > 255)
            value = 255;
        result |= static_cast<uint32_t>(value) << shift;
    }
    return result;
}

float Lerp(float o, float i, double t) { return static_cast<float>(o + (static_cast<double>(i) - o) * t); }

// t runs from 0 at the outside vertex to 1 at the inside one.
void Intersect(RasterVertex& out, const RasterVertex& inside, const RasterVertex& outside, double t)
{
    out.x = Lerp(outside.x, inside.x, t);
    out.y = Lerp(outside.y, inside.y, t);
    out.u = Lerp(outside.u, inside.u, t);
    out.v = Lerp(outside.v, inside.v, t);
    out.color = LerpColor(outside.color, inside.color, t);
}

// Parameter of the crossing, rounded to float like the positions.
double CrossingT(float plane, float o, float i)
{
    const double span = static_cast<double>(i) - o;
    // Without a span there is nothing to divide by; 0 puts the crossing on the outside vertex.
    if (span == 0)
        return 0;
    // With the plane at 0, outside at -1 and inside at 3, this is 1 / 4 = 0.25.
    return static_cast<float>((static_cast<double>(plane) - o) / span);
}

// Source and target must be different arrays: an edge that leaves the plane's inner side writes
// two entries, which would overwrite a source entry not yet read. A triangle with one vertex
// outside comes out with four: its two inside vertices and two crossings.
template <class Outside, class Cross>
int ClipPlane(const RasterVertex* const* source, int count, const RasterVertex** target, ClipPool& pool,
              Outside outside, Cross cross)
{
    int written = 0;
    auto emit = [&](const RasterVertex* v) {
        if (written >= kClipListSize)
            return false;
        target[written++] = v;
        return true;
    };
    auto crossing = [&](const RasterVertex* in, const RasterVertex* out) -> const RasterVertex* {
        if (pool.count >= kClipPoolSize)
            return nullptr;
        RasterVertex& record = pool.records[pool.count++];
        cross(record, *in, *out);
        return &record;
    };
    for (int k = 0; k < count; ++k) {
        const RasterVertex* current = source[k];
        // The last vertex pairs with the first, closing the polygon.
        const RasterVertex* next = source[k + 1 < count ? k + 1 : 0];
        const bool currentOut = outside(*current);
        const bool nextOut = outside(*next);
        if (!currentOut) {
            if (!emit(current))
                return -1;
            if (nextOut) {
                const RasterVertex* c = crossing(current, next);
                if (!c || !emit(c))
                    return -1;
            }
        } else if (!nextOut) {
            // The edge enters here, so next is the inside end and goes first.
            const RasterVertex* c = crossing(next, current);
            if (!c || !emit(c))
                return -1;
        }
    }
    return written;
}

} // namespace

void IntersectX(RasterVertex& out, const RasterVertex& inside, const RasterVertex& outside, float plane)
{
    Intersect(out, inside, outside, CrossingT(plane, outside.x, inside.x));
}

void IntersectY(RasterVertex& out, const RasterVertex& inside, const RasterVertex& outside, float plane)
{
    Intersect(out, inside, outside, CrossingT(plane, outside.y, inside.y));
}

// A vertex exactly on a plane, or one whose coordinate does not compare, is
// inside.
int ClipLeft(const RasterVertex* const* source, int count, const RasterVertex** target, float plane, ClipPool& pool)
{
    return ClipPlane(
        source, count, target, pool, [plane](const RasterVertex& v) { return v.x < plane; },
        [plane](RasterVertex& out, const RasterVertex& in, const RasterVertex& o) { IntersectX(out, in, o, plane); });
}

int ClipRight(const RasterVertex* const* source, int count, const RasterVertex** target, float plane, ClipPool& pool)
{
    // CrossingT needs no mirrored form, as both differences change sign: plane 10, outside 14,
    // inside 6 gives -4 / -8 = 0.5.
    return ClipPlane(
        source, count, target, pool, [plane](const RasterVertex& v) { return v.x > plane; },
        [plane](RasterVertex& out, const RasterVertex& in, const RasterVertex& o) { IntersectX(out, in, o, plane); });
}

int ClipTop(const RasterVertex* const* source, int count, const RasterVertex** target, float plane, ClipPool& pool)
{
    return ClipPlane(
        source, count, target, pool, [plane](const RasterVertex& v) { return v.y < plane; },
        [plane](RasterVertex& out, const RasterVertex& in, const RasterVertex& o) { IntersectY(out, in, o, plane); });
}

int ClipBottom(const RasterVertex* const* source, int count, const RasterVertex** target, float plane,
               ClipPool& pool)
{
    return ClipPlane(
        source, count, target, pool, [plane](const RasterVertex& v) { return v.y > plane; },
        [plane](RasterVertex& out, const RasterVertex& in, const RasterVertex& o) { IntersectY(out, in, o, plane); });
}

int ClipPolygon(const RasterVertex** out, const RasterVertex* const* in, float left, float right, float top,
                float bottom, ClipPool& pool)
{
    // Reset once for all four planes, because later lists still point at crossings made by earlier
    // ones.
    pool.count = 0;
    const RasterVertex* work[kClipListSize];
    work[0] = in[0];
    work[1] = in[1];
    work[2] = in[2];
    int n = ClipLeft(work, 3, out, left, pool);
    // Also catches the -1 of an overflow, so such a triangle is dropped whole.
    if (n < 3)
        return 0;
    n = ClipRight(out, n, work, right, pool);
    if (n < 3)
        return 0;
    n = ClipTop(work, n, out, top, pool);
    if (n < 3)
        return 0;
    n = ClipBottom(out, n, work, bottom, pool);
    if (n < 3)
        return 0;
    // The fourth pass ends in the local array, so its pointers are copied out.
    for (int k = 0; k < n; ++k)
        out[k] = work[k];
    return n;
}

} // namespace Kivo::raster
