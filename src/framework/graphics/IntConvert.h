#pragma once

#include <climits>
#include <cmath>

namespace Kivo {

// Converts a floating-point value to int, truncating toward zero. Values
// beyond the int range saturate at INT_MIN / INT_MAX and NaN gives 0, so huge
// coordinates and 16.16 positions never hit the undefined out-of-range cast.
inline int TruncToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

inline int FloorToInt(double v) { return TruncToInt(std::floor(v)); }

// The nearest int, halves away from zero, saturating like TruncToInt: every
// number a screen shows from outside data goes through here.
inline int RoundToInt(double v) { return TruncToInt(std::round(v)); }
inline int CeilToInt(double v) { return TruncToInt(std::ceil(v)); }

// Saturates a 64-bit integer into the int range.
inline int ClampToInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace Kivo
