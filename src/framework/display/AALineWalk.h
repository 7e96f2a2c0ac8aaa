#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "framework/graphics/IntConvert.h"

namespace Kivo {

// The pixel walk of the anti-aliased line from (x1, y1) to (x2, y2): calls
// plot(x, y, weight) with a weight of 0-255 for every pixel the line covers,
// in drawing order. The ends are truncated to pixels; when both fall into one
// pixel it is plotted once. Pixels may lie outside the image, so plot checks
// its bounds; the lower neighbour of the image's last row (height - 1) is not
// offered. The minor step never passes the far end's row or column, so a
// negative step cannot lead the walk away from the line.
template <typename Plot>
void WalkAALine(double x1, double y1, double x2, double y2, int height, Plot&& plot) {
  auto weightOf = [](uint32_t f) { return 255u - ((f >> 8) & 0xFFu); };

  int ix1 = TruncToInt(x1), iy1 = TruncToInt(y1), ix2 = TruncToInt(x2), iy2 = TruncToInt(y2);
  if (iy1 > iy2) {
    std::swap(ix1, ix2);
    std::swap(iy1, iy2);
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  long long countX = static_cast<long long>(ix2) - ix1;
  const long long countY = static_cast<long long>(iy2) - iy1;
  double fdx = x2 - x1;
  const double fdy = y2 - y1;
  int xdir = 1;
  if (countX < 0) {
    countX = -countX;
    xdir = -1;
    fdx = -fdx;
  }
  uint32_t f = static_cast<uint32_t>(TruncToInt(std::fabs(x1 - ix1) * std::fabs(y1 - iy1) * 65536.0));
  const bool xMajor = countX >= countY;
  const long long count = xMajor ? countX : countY;

  long long x = ix1, y = iy1;
  plot(x, y, weightOf(f));
  if (count == 0) return;
  const int step = xMajor ? TruncToInt(fdy / fdx * 65536.0) : TruncToInt(fdx / fdy * 65536.0);
  for (long long k = count - 1; k > 0; --k) {
    f += static_cast<uint32_t>(step);
    if (f >= 0x10000u) {
      f &= 0xFFFFu;
      if (xMajor) {
        if (y < iy2) ++y;
      } else if (x != ix2) {
        x += xdir;
      }
    }
    if (xMajor) x += xdir;
    else ++y;
    const uint32_t w = weightOf(f);
    plot(x, y, w);
    if (xMajor) {
      if (y < height - 1) plot(x, y + 1, 255 - w);
    } else {
      plot(x + xdir, y, 255 - w);
    }
  }
  plot(ix2, iy2, weightOf(f));
}

}  // namespace Kivo
