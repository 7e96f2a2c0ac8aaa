#pragma once

#include "framework/graphics/IntConvert.h"

namespace Kivo {

// A rectangle: position and size. The right edge x + width and the bottom
// edge y + height are exclusive.
template <typename T>
struct TRect {
  T x = 0;
  T y = 0;
  T width = 0;
  T height = 0;

  constexpr TRect() = default;
  constexpr TRect(T x_, T y_, T w, T h) : x(x_), y(y_), width(w), height(h) {}

  // The overlap of the two rectangles. When they do not overlap the result is
  // all zero; rectangles that only touch give a zero width or height at the
  // touching position.
  TRect Intersection(const TRect& other) const;

  // Whether the two overlap; rectangles that only touch do not.
  bool Intersects(const TRect& other) const;
  // The smallest rectangle holding both.
  TRect Union(const TRect& other) const;

  friend constexpr bool operator==(const TRect& a, const TRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
  friend constexpr bool operator!=(const TRect& a, const TRect& b) { return !(a == b); }
};

template <>
inline TRect<int> TRect<int>::Intersection(const TRect<int>& b) const {
  // 64-bit edges: x + width cannot overflow here.
  const long long left = x > b.x ? x : b.x;
  const long long top = y > b.y ? y : b.y;
  const long long ar = static_cast<long long>(x) + width, br = static_cast<long long>(b.x) + b.width;
  const long long ab = static_cast<long long>(y) + height, bb = static_cast<long long>(b.y) + b.height;
  const long long right = ar < br ? ar : br;
  const long long bottom = ab < bb ? ab : bb;
  if (right - left < 0 || bottom - top < 0) return TRect<int>();
  return TRect<int>(static_cast<int>(left), static_cast<int>(top), ClampToInt(right - left),
                    ClampToInt(bottom - top));
}

template <>
inline TRect<double> TRect<double>::Intersection(const TRect<double>& b) const {
  const double left = x > b.x ? x : b.x;
  const double top = y > b.y ? y : b.y;
  const double ar = x + width, br = b.x + b.width;
  const double ab = y + height, bb = b.y + b.height;
  const double right = ar < br ? ar : br;
  const double bottom = ab < bb ? ab : bb;
  // A difference that is not a number does not count as negative.
  if (right - left < 0 || bottom - top < 0) return TRect<double>();
  return TRect<double>(left, top, right - left, bottom - top);
}

template <>
inline bool TRect<int>::Intersects(const TRect<int>& o) const {
  const long long ax = x, ay = y, bx = o.x, by = o.y;
  return ax < bx + o.width && ay < by + o.height && bx < ax + width && by < ay + height;
}

template <>
inline TRect<int> TRect<int>::Union(const TRect<int>& o) const {
  const long long left = x < o.x ? x : o.x;
  const long long top = y < o.y ? y : o.y;
  const long long ar = static_cast<long long>(x) + width, br = static_cast<long long>(o.x) + o.width;
  const long long ab = static_cast<long long>(y) + height, bb = static_cast<long long>(o.y) + o.height;
  const long long right = ar > br ? ar : br;
  const long long bottom = ab > bb ? ab : bb;
  return TRect<int>(static_cast<int>(left), static_cast<int>(top), ClampToInt(right - left),
                    ClampToInt(bottom - top));
}

using Rect = TRect<int>;
using RectD = TRect<double>;

// An integer point, as used by polygon fills.
struct IntPoint {
  int x = 0;
  int y = 0;
};

}  // namespace Kivo
