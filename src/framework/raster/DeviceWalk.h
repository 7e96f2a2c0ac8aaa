// The scan walks of the software 3D device: triangles in float screen
// space with their attributes taken from plane equations, and lines.
//
// Pixel centres lie on whole numbers. A triangle covers the pixels whose
// centre lies inside it, an edge's upper and left side counting as inside
// (top-left fill): rows ceil(top) .. ceil(bottom) - 1, columns ceil(left)
// .. ceil(right) - 1. Edges are evaluated from their upper end in both
// triangles that share them, so neighbours neither overlap nor leave gaps.
// Everything is held to the clip box before it becomes an integer, so
// vertices far outside (or not finite) cannot make a span leave it.
#pragma once

#include <cmath>
#include <cstdint>

#include "framework/raster/Prefetch.h"

namespace Kivo::raster {

// A vertex on the screen: position, reciprocal of w, and eight attributes:
// colour a, r, g, b (0 to 255) and the texture coordinates of stages 0 and 1.
struct DeviceVertex {
  float x = 0;
  float y = 0;
  float z = 0;
  float rhw = 1;
  float at[8] = {};
};

inline constexpr int kDeviceAttrs = 8;

// The clip box: columns left .. right - 1, rows top .. bottom - 1.
struct DeviceClip {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Float to int after holding the value to [low, high]; NaN gives low.
inline int HeldInt(float v, int low, int high) {
  if (!(v > static_cast<float>(low))) return low;
  if (v >= static_cast<float>(high)) return high;
  return static_cast<int>(v);
}

// HeldInt(std::ceil(v), low, high) without the rounding call: between the
// bounds v fits an int, and its ceiling is its truncation, or one more when v
// lies above that.
[[gnu::always_inline]] inline int HeldCeil(float v, int low, int high) {
  if (!(v > static_cast<float>(low))) return low;
  if (v >= static_cast<float>(high)) return high;
  const int t = static_cast<int>(v);
  return v > static_cast<float>(t) ? t + 1 : t;
}

// Asks for the target's lines under the columns low .. high of `rows` rows
// from `row` on, when they are few, so that their misses overlap instead of
// stalling one row at a time: small draws land anywhere on a large target.
inline void PrefetchSpan(float low, float high, const uint8_t* row, int pitch, int rows, const DeviceClip& clip,
                         int bytesPerPixel) {
  if (rows <= 0 || rows > kPrefetchRows) return;
  const intptr_t first = HeldInt(low, clip.left, clip.right - 1) * bytesPerPixel;
  const intptr_t last = HeldInt(high, clip.left, clip.right - 1) * bytesPerPixel;
  for (int y = 0; y < rows; ++y, row += pitch) {
    for (intptr_t at = first; at < last; at += kCacheLine) PrefetchLine(row + at);
    PrefetchLine(row + last);
  }
}

// The same for the rows of a small triangle.
template <class Vertex>
inline void PrefetchRows(const Vertex& a, const Vertex& b, const Vertex& c, const uint8_t* row, int pitch, int rows,
                         const DeviceClip& clip, int bytesPerPixel) {
  float low = a.x, high = a.x;
  for (const float x : {b.x, c.x}) {
    low = x < low ? x : low;
    high = x > high ? x : high;
  }
  PrefetchSpan(low, high, row, pitch, rows, clip, bytesPerPixel);
}

// An edge's x at a row: its start plus the row's share of its length, the
// share's divisor taken once per edge. Edges are made from their upper end.
struct DeviceEdge {
  float x, y, dx, inv;
  static DeviceEdge Between(float upperX, float upperY, float lowerX, float lowerY) {
    return DeviceEdge{upperX, upperY, lowerX - upperX, 1.0f / (lowerY - upperY)};
  }
  float At(float row) const { return x + (row - y) * inv * dx; }
};

// Calls stage(row pointer, column, attributes) for every covered pixel.
// perspective: the attributes are divided by the interpolated 1/w per pixel.
template <class Stage>
void WalkDeviceTriangle(const DeviceVertex& a, const DeviceVertex& b, const DeviceVertex& c, uint8_t* bits,
                        int pitch, const DeviceClip& clip, bool perspective, const Stage& stage) {
  const float dx1 = b.x - a.x, dy1 = b.y - a.y;
  const float dx2 = c.x - a.x, dy2 = c.y - a.y;
  const float area = dx1 * dy2 - dx2 * dy1;
  if (!std::isfinite(area) || area == 0.0f) return;
  const float inv = 1.0f / area;

  constexpr int kN = kDeviceAttrs + 1;  // the last is 1/w
  float base[kN], gx[kN], gy[kN];
  auto value = [&](const DeviceVertex& v, int k) {
    if (k == kDeviceAttrs) return perspective ? v.rhw : 1.0f;
    return perspective ? v.at[k] * v.rhw : v.at[k];
  };
  for (int k = 0; k < kN; ++k) {
    const float a0 = value(a, k);
    const float d1 = value(b, k) - a0;
    const float d2 = value(c, k) - a0;
    base[k] = a0;
    gx[k] = (d1 * dy2 - d2 * dy1) * inv;
    gy[k] = (d2 * dx1 - d1 * dx2) * inv;
  }

  const DeviceVertex* top = &a;
  const DeviceVertex* mid = &b;
  const DeviceVertex* bot = &c;
  auto swap = [](const DeviceVertex*& p, const DeviceVertex*& q) {
    const DeviceVertex* t = p;
    p = q;
    q = t;
  };
  if (top->y > mid->y) swap(top, mid);
  if (mid->y > bot->y) swap(mid, bot);
  if (top->y > mid->y) swap(top, mid);

  const int firstRow = HeldCeil(top->y, clip.top, clip.bottom);
  const int endRow = HeldCeil(bot->y, clip.top, clip.bottom);
  auto edge = [](const DeviceVertex* p, const DeviceVertex* q) { return DeviceEdge::Between(p->x, p->y, q->x, q->y); };

  const DeviceEdge longEdge = edge(top, bot), upperEdge = edge(top, mid), lowerEdge = edge(mid, bot);
  uint8_t* row = bits + static_cast<intptr_t>(firstRow) * pitch;
  PrefetchRows(a, b, c, row, pitch, endRow - firstRow, clip, Stage::kPixelBytes);
  // A stage may set up what all the triangle's spans share.
  Stage prepared = stage;
  if constexpr (requires { prepared.Prepare(gx); }) prepared.Prepare(gx);
  float at[kN];
  float v[kN] = {};
  for (int y = firstRow; y < endRow; ++y, row += pitch) {
    const float fy = static_cast<float>(y);
    const float longX = longEdge.At(fy);
    const float shortX = fy < mid->y ? upperEdge.At(fy) : lowerEdge.At(fy);
    const float left = longX < shortX ? longX : shortX;
    const float right = longX < shortX ? shortX : longX;
    const int x0 = HeldCeil(left, clip.left, clip.right);
    const int x1 = HeldCeil(right, clip.left, clip.right);
    if (x0 >= x1) continue;
    const float ox = static_cast<float>(x0) - a.x, oy = fy - a.y;
    // Stages that draw whole spans take the affine ones at once, with the
    // attributes they read.
    if constexpr (requires { prepared.Span(row, x0, x1, v, gx); }) {
      if (!perspective) {
        for (int k = 0; k < kN; ++k)
          if (Stage::kSpanAttributes & (1u << k)) v[k] = base[k] + ox * gx[k] + oy * gy[k];
        prepared.Span(row, x0, x1, v, gx);
        continue;
      }
    }
    for (int k = 0; k < kN; ++k) v[k] = base[k] + ox * gx[k] + oy * gy[k];
    for (int x = x0; x < x1; ++x) {
      if (perspective) {
        const float w = v[kDeviceAttrs] != 0.0f ? 1.0f / v[kDeviceAttrs] : 0.0f;
        for (int k = 0; k < kDeviceAttrs; ++k) at[k] = v[k] * w;
        prepared(row, x, at);
      } else {
        prepared(row, x, v);
      }
      for (int k = 0; k < kN; ++k) v[k] += gx[k];
    }
  }
}

// A quad on the screen whose sides run along the axes, drawn as the strip
// (left, top), (right, top), (left, bottom), (right, bottom) with left below
// right and top above bottom, and whose texels map one to one onto its
// pixels: the pixel (x, y) takes the texel (x + column, y + row).
struct DeviceRect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  int column = 0;
  int row = 0;
};

// Draws such a quad row by row, as its two triangles would draw it, and
// says whether it did. The strip's triangles (left, top), (right, top),
// (left, bottom) and (left, bottom), (right, top), (right, bottom) share
// the diagonal from the upper right to the lower left, which both walk from
// its upper end: on every row the first covers the columns from the left
// side to the diagonal and the second from the diagonal to the right side,
// so between them they cover the columns ceil(left) .. ceil(right) - 1 of
// the rows ceil(top) .. ceil(bottom) - 1, each once, as long as the
// diagonal's column lies between the sides' on every row. Where rounding
// puts it outside on some row, nothing is drawn and the caller draws the
// triangles. stage.Rect(row pointer, first column, end column, texel row,
// column offset) draws a row.
template <class Stage>
bool WalkDeviceRect(const DeviceRect& r, uint8_t* bits, int pitch, const DeviceClip& clip, const Stage& stage) {
  const int firstRow = HeldCeil(r.top, clip.top, clip.bottom);
  const int endRow = HeldCeil(r.bottom, clip.top, clip.bottom);
  const int x0 = HeldCeil(r.left, clip.left, clip.right);
  const int x1 = HeldCeil(r.right, clip.left, clip.right);
  const DeviceEdge diagonal = DeviceEdge::Between(r.right, r.top, r.left, r.bottom);
  for (int y = firstRow; y < endRow; ++y) {
    const int split = HeldCeil(diagonal.At(static_cast<float>(y)), clip.left, clip.right);
    if (split < x0 || split > x1) return false;
  }
  if (x0 >= x1) return true;
  uint8_t* row = bits + static_cast<intptr_t>(firstRow) * pitch;
  Stage prepared = stage;
  prepared.PrepareRect();
  for (int y = firstRow; y < endRow; ++y, row += pitch) prepared.Rect(row, x0, x1, y + r.row, r.column);
  return true;
}

// A line from a to b: one pixel per step along the longer axis, from the
// first end's nearest pixel up to, not including, the last end's; the other
// coordinate is rounded; attributes are interpolated along the line.
template <class Stage>
void WalkDeviceLine(const DeviceVertex& a, const DeviceVertex& b, uint8_t* bits, int pitch, const DeviceClip& clip,
                    const Stage& stage) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  const float s0 = xMajor ? a.x : a.y, s1 = xMajor ? b.x : b.y;
  const float d = s1 - s0;
  if (d == 0.0f) return;
  const int lowClip = xMajor ? clip.left : clip.top;
  const int highClip = xMajor ? clip.right : clip.bottom;
  // Steps k = round(s0) toward round(s1), the last left out.
  const int k0 = HeldInt(std::floor(s0 + 0.5f), lowClip - 1, highClip + 1);
  const int k1 = HeldInt(std::floor(s1 + 0.5f), lowClip - 1, highClip + 1);
  if (k0 == k1) return;
  const int step = k1 > k0 ? 1 : -1;
  float at[kDeviceAttrs];
  for (int k = k0; k != k1; k += step) {
    if (k < lowClip || k >= highClip) continue;
    float t = (static_cast<float>(k) - s0) / d;
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    const float minor = xMajor ? a.y + t * dy : a.x + t * dx;
    const int m = HeldInt(std::floor(minor + 0.5f), (xMajor ? clip.top : clip.left) - 1,
                          xMajor ? clip.bottom : clip.right);
    const int px = xMajor ? k : m, py = xMajor ? m : k;
    if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) continue;
    for (int i = 0; i < kDeviceAttrs; ++i) at[i] = a.at[i] + t * (b.at[i] - a.at[i]);
    stage(bits + static_cast<intptr_t>(py) * pitch, px, at);
  }
}

}  // namespace Kivo::raster
