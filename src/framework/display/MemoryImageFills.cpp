// Fills, lines and coverage spans of memory images.
#include <algorithm>
#include <cmath>

#include "framework/display/AALineWalk.h"
#include "framework/display/AppImageServices.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/PixelBlend.h"
#include "framework/graphics/IntConvert.h"

namespace Kivo {

namespace {

// The part of r inside a w x h image.
Rect InsideImage(const Rect& r, int w, int h) { return r.Intersection(Rect(0, 0, w, h)); }

// Colour channel scaled by 255/256 with rounding, as the plain line writes it.
inline uint32_t LineConv(uint32_t v) { return ((255 * v + 127) >> 8) & 0xFF; }

}  // namespace

// Cuts the rectangle to the image first, so the row loop needs no bounds tests of its own. The
// trailing int, where the line methods pass their draw mode, is unused, so horizontal and vertical
// lines blend the same way in all modes. BitsChanged runs even when the cut leaves nothing.
void MemoryImage::FillRect(const Rect& rect, const Color& color, int) {
  const Rect r = InsideImage(rect, width, height);
  if (r.width > 0 && r.height > 0) {
    uint32_t* b = GetBits();
    const uint32_t p = color.ToInt();
    const uint32_t a = p >> 24;
    for (int y = r.y; y < r.y + r.height; ++y) {
      // The row number is widened before the multiply, so the offset into a large image cannot
      // overflow int.
      uint32_t* row = b + static_cast<std::ptrdiff_t>(y) * width + r.x;
      if (a == 255) {
        std::fill(row, row + r.width, p);
      } else {
        pixel::OverBlendSpan(p, a, row, r.width);
      }
    }
  }
  BitsChanged();
}

// Stores zero in all four channels instead of blending, so the area ends fully transparent
// whatever it held.
void MemoryImage::ClearRect(const Rect& rect) {
  const Rect r = InsideImage(rect, width, height);
  if (r.width > 0 && r.height > 0) {
    uint32_t* b = GetBits();
    for (int y = r.y; y < r.y + r.height; ++y) {
      uint32_t* row = b + static_cast<std::ptrdiff_t>(y) * width + r.x;
      std::fill(row, row + r.width, 0u);
    }
  }
  BitsChanged();
}

namespace {

// The horizontal rectangle of a line with y1 == y2, and the vertical one of a
// line with x1 == x2.
Rect HorizontalLineRect(double x1, double y1, double x2, double y2) {
  // Both end pixels belong to the line: 2.7 to 5.2 truncates to 2 and 5 and gives a width of 5 - 2
  // + 1 = 4. The sum is made in long long because ends far apart would overflow int.
  const int lo = TruncToInt(std::min(x1, x2)), hi = TruncToInt(std::max(x1, x2));
  return Rect(lo, TruncToInt(y1), ClampToInt(static_cast<long long>(hi) - lo + 1), TruncToInt(y2 - y1 + 1));
}

Rect VerticalLineRect(double x1, double y1, double x2, double y2) {
  const int lo = TruncToInt(std::min(y1, y2)), hi = TruncToInt(std::max(y1, y2));
  return Rect(TruncToInt(x1), lo, TruncToInt(x2 - x1 + 1), ClampToInt(static_cast<long long>(hi) - lo + 1));
}

// The Bresenham walk of the plain lines on double end points. write(x, y) is
// called for every pixel; subPixel selects the fractional start.
template <typename Write>
void WalkLine(double x1, double y1, double x2, double y2, bool subPixel, Write write) {
  const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
  double dy = y2 - y1, dx = x2 - x1;
  // Tests against the box of the two end points. The walk stops when a sideways step leaves it, so
  // rounding in the error term cannot carry the line past its end on the minor axis.
  auto outside = [&](long long cx, long long cy) {
    return static_cast<double>(cx) < minX || static_cast<double>(cy) < minY ||
           static_cast<double>(cx) > maxX || static_cast<double>(cy) > maxY;
  };
  // The longer axis advances one pixel per step, which leaves no gaps. Exact diagonals take the
  // other branch.
  if (std::fabs(dx) > std::fabs(dy)) {
    if (dx < 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      dx = -dx;
      dy = -dy;
    }
    int ystep = 1;
    if (dy < 0) {
      dy = -dy;
      ystep = -1;
    }
    long long px = TruncToInt(x1), py = TruncToInt(y1);
    write(px, py);
    ++px;
    // curX drives the loop and the box test, while px is the column written. They agree for x1 at
    // or above zero; below it, truncating x1 + 1 can differ from truncating x1 and adding 1.
    long long curY = TruncToInt(y1), curX = TruncToInt(x1 + 1);
    // For (0,0) to (4,2) err starts at 0, incDiag is -4 and incStraight 4. err then alternates
    // between 4 and 0, giving the pixels (0,0), (1,0), (2,1), (3,1), (4,2).
    long long err = TruncToInt(2 * dy - dx);
    const long long incDiag = TruncToInt((dy - dx) * 2);
    const long long incStraight = TruncToInt(2 * dy);
    // Moves the start of the error by the fraction of y1: with incStraight 4 and y1 = 0.5 it adds
    // 2, so the first sideways step may come sooner.
    if (subPixel)
      err = TruncToInt(static_cast<double>(err) + static_cast<double>(incStraight) * (y1 - std::trunc(y1)));
    while (static_cast<double>(curX) <= x2) {
      if (err > 0) {
        err += incDiag;
        curY += ystep;
        py += ystep;
        if (outside(curX, curY)) return;
      } else {
        err += incStraight;
      }
      write(px, py);
      ++curX;
      ++px;
    }
  } else {
    if (dy < 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      dx = -dx;
      dy = -dy;
    }
    int xstep = 1;
    if (dx < 0) {
      dx = -dx;
      xstep = -1;
    }
    long long px = TruncToInt(x1), py = TruncToInt(y1);
    write(px, py);
    ++py;
    long long curX = TruncToInt(x1), curY = TruncToInt(y1 + 1);
    long long err = TruncToInt(2 * dx - dy);
    const long long incDiag = TruncToInt((dx - dy) * 2);
    const long long incStraight = TruncToInt(2 * dx);
    if (subPixel)
      err = TruncToInt(static_cast<double>(err) + static_cast<double>(incStraight) * (x1 - std::trunc(x1)));
    while (static_cast<double>(curY) <= y2) {
      if (err > 0) {
        err += incDiag;
        curX += xstep;
        px += xstep;
        if (outside(curX, curY)) return;
      } else {
        err += incStraight;
      }
      write(px, py);
      ++curY;
      ++py;
    }
  }
}

}  // namespace

void MemoryImage::LineCoreNormal(double x1, double y1, double x2, double y2, const Color& color) {
  uint32_t* b = GetBits();
  const uint32_t r = static_cast<uint32_t>(color.red) & 0xFF, g = static_cast<uint32_t>(color.green) & 0xFF,
                 bl = static_cast<uint32_t>(color.blue) & 0xFF, a = static_cast<uint32_t>(color.alpha) & 0xFF;
  const int w = width, h = height;
  if (a == 255) {
    // LineConv turns a full channel of 255 into (255 * 255 + 127) >> 8 = 254, so an opaque white
    // line is stored as 254 per channel.
    const uint32_t value = 0xFF000000u | LineConv(r) << 16 | LineConv(g) << 8 | LineConv(bl);
    WalkLine(x1, y1, x2, y2, true, [&](long long x, long long y) {
      if (x >= 0 && y >= 0 && x < w && y < h) b[y * w + x] = value;
    });
    return;
  }
  // The line's own share is the same for each pixel, so it is computed once. Its alpha byte is
  // 255, which leaves the written pixels opaque.
  const uint32_t L = 0xFF000000u | LineConv((r * a + 128) >> 8) << 16 | LineConv((g * a + 128) >> 8) << 8 |
                     LineConv((bl * a + 128) >> 8);
  const uint32_t k = 256 - a;
  WalkLine(x1, y1, x2, y2, true, [&](long long x, long long y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const uint32_t d = b[y * w + x];
    const uint32_t dr = ((((d >> 16) & 0xFF) * k + 127) >> 8), dg = ((((d >> 8) & 0xFF) * k + 127) >> 8),
                   db = (((d & 0xFF) * k + 127) >> 8);
    // A plain addition is enough because no channel can carry into the next: at alpha 128 a full
    // line channel gives 127 and a full old channel 127, together 254.
    b[y * w + x] = L + ((dr << 16) | (dg << 8) | db);
  });
}

void MemoryImage::LineCoreAdditive(double x1, double y1, double x2, double y2, const Color& color) {
  uint32_t* b = GetBits();
  const uint8_t* T = app->AddClampTable();
  const int a = color.alpha;
  // Weights the colour by alpha and holds it to 0..255, so an index into the clamp table stays
  // between 0 and 510. A channel of 200 at alpha 128 adds 200 * 128 / 255 = 100.
  auto weighted = [a](int c) { return static_cast<uint32_t>(std::clamp(c * a / 255, 0, 255)); };
  const uint32_t r = weighted(color.red), g = weighted(color.green), bl = weighted(color.blue);
  const int w = width, h = height;
  WalkLine(x1, y1, x2, y2, false, [&](long long x, long long y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const uint32_t d = b[y * w + x];
    b[y * w + x] = 0xFF000000u | static_cast<uint32_t>(T[((d >> 16) & 0xFF) + r]) << 16 |
                   static_cast<uint32_t>(T[((d >> 8) & 0xFF) + g]) << 8 | T[(d & 0xFF) + bl];
  });
}

// Lines along an axis become filled rectangles, and FillRect reports the change itself. The
// slanted cores do not, so BitsChanged follows them here; modes other than 0 and 1 draw nothing on
// this path.
void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
  if (y2 == y1) {
    FillRect(HorizontalLineRect(x1, y1, x2, y2), color, drawMode);
  } else if (x2 != x1) {
    if (drawMode == 0) LineCoreNormal(x1, y1, x2, y2, color);
    else if (drawMode == 1) LineCoreAdditive(x1, y1, x2, y2, color);
    BitsChanged();
  } else {
    FillRect(VerticalLineRect(x1, y1, x2, y2), color, drawMode);
  }
}

void MemoryImage::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
  if (y2 == y1) {
    FillRect(HorizontalLineRect(x1, y1, x2, y2), color, drawMode);
  } else if (x2 != x1) {
    if (drawMode == 0) LineCoreAA(x1, y1, x2, y2, color);
    BitsChanged();
  } else {
    FillRect(VerticalLineRect(x1, y1, x2, y2), color, drawMode);
  }
}

void MemoryImage::LineCoreAA(double x1, double y1, double x2, double y2, const Color& color) {
  uint32_t* b = GetBits();
  const uint32_t P = color.ToInt();
  const uint32_t A = static_cast<uint32_t>(color.alpha) & 0xFF;
  const int w = width, h = height;
  auto blend = [&](long long x, long long y, uint32_t weight) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    // Scales the walk's weight by the colour's alpha. Weight 200 at alpha 127 gives (200 * 128) >>
    // 8 = 100.
    const uint32_t s = A == 255 ? weight : (weight * (A + 1)) >> 8;
    uint32_t& d = b[y * w + x];
    d = pixel::OverBlend(P, s, d);
  };
  WalkAALine(x1, y1, x2, y2, h, blend);
  BitsChanged();
}

void MemoryImage::FillScanLinesWithCoverage(const ScanSpan* spans, int count, const Color& color, int,
                                            const uint8_t* coverage, int coverageLeft, int coverageTop,
                                            int coverageWidth, int) {
  if (spans != nullptr && coverage != nullptr && count > 0) {
    uint32_t* b = GetBits();
    const uint32_t P = color.ToInt();
    const uint32_t A = static_cast<uint32_t>(color.alpha) & 0xFF;
    for (int i = 0; i < count; ++i) {
      const ScanSpan& sp = spans[i];
      if (sp.y < 0 || sp.y >= height) continue;
      const int x0 = std::max(sp.x, 0);
      const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(sp.x) + sp.width, width));
      // The span's end is summed in long long, so a very wide span is cut to the image width
      // instead of wrapping to a negative end.
      const std::ptrdiff_t covRow = static_cast<std::ptrdiff_t>(sp.y - coverageTop) * coverageWidth;
      uint32_t* row = b + static_cast<std::ptrdiff_t>(sp.y) * width;
      for (int x = x0; x < x1; ++x) {
        const uint32_t c = coverage[covRow + (x - coverageLeft)];
        // Adding 1 lets full coverage keep the whole alpha: c = 255 gives exactly A. Zero coverage
        // gives A >> 8, which is 0, and the pixel is skipped.
        const uint32_t s = ((c + 1) * A) >> 8;
        if (s == 0) continue;
        row[x] = pixel::OverBlend(P, s, row[x]);
      }
    }
  }
  BitsChanged();
}

}  // namespace Kivo
