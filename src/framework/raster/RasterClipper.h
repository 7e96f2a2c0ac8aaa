// Sutherland-Hodgman clipping of one triangle against the four planes of a
// closed clip box, left, right, top, bottom in that order.
//
// Crossing vertices come from a pool that the caller owns (one per draw
// call, on its stack), so concurrent draws share nothing.
#pragma once

#include "framework/raster/TriangleRasteriser.h"

namespace Kivo::raster {

// Room for any polygon the four planes can leave (a triangle gains at most
// one vertex per plane; the extra room keeps rounding-made shapes safe).
inline constexpr int kClipListSize = 48;
inline constexpr int kClipPoolSize = 64;

struct ClipPool {
    RasterVertex records[kClipPoolSize];
    int count = 0;
};

// The crossing vertex of an edge with a vertical (IntersectX) or horizontal
// (IntersectY) plane, always interpolated from the outside vertex towards the
// inside one, so an edge shared by two triangles clips to the same point.
void IntersectX(RasterVertex& out, const RasterVertex& inside, const RasterVertex& outside, float plane);
void IntersectY(RasterVertex& out, const RasterVertex& inside, const RasterVertex& outside, float plane);

// Clips one list against one plane; returns the number of references
// written to target, or -1 when the pool or the list would overflow.
int ClipLeft(const RasterVertex* const* source, int count, const RasterVertex** target, float plane, ClipPool& pool);
int ClipRight(const RasterVertex* const* source, int count, const RasterVertex** target, float plane, ClipPool& pool);
int ClipTop(const RasterVertex* const* source, int count, const RasterVertex** target, float plane, ClipPool& pool);
int ClipBottom(const RasterVertex* const* source, int count, const RasterVertex** target, float plane,
               ClipPool& pool);

// Clips the triangle in[0..2] to the box; out receives the polygon's vertex
// references (room for kClipListSize). Returns their number, 0 when nothing
// of the triangle is left. Resets the pool.
int ClipPolygon(const RasterVertex** out, const RasterVertex* const* in, float left, float right, float top,
                float bottom, ClipPool& pool);

} // namespace Kivo::raster
