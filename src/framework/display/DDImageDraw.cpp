// Fills, lines and coverage spans of surface images. Opaque images draw
// straight into their locked surface in the display's format; images with
// transparent or translucent pixels, and every image in 3D mode, draw on
// their 32-bit bits.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/display/AALineWalk.h"
#include "framework/display/DDImage.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/display/SurfacePixels.h"
#include "framework/graphics/IntConvert.h"

namespace Kivo {

namespace {

using native::Chan;
using native::Load;
using native::Store;
using native::Target;

// Channels are held as 32-bit words because the packing code multiplies them by masks in place:
// 255 times a mask of 0xFF0000, plus that mask for rounding, is 0xFF000000 and still fits. A mask
// above the low 24 bits would overflow.
struct Rgb {
  uint32_t c[3];  // red, green, blue, 0-255
  uint32_t a;     // alpha, 0-255
};

Rgb ChannelsOf(const Color& color) {
  return Rgb{{Chan(color.red), Chan(color.green), Chan(color.blue)}, Chan(color.alpha)};
}

// The colour packed into the surface format: OR of ((C * m + round) >> 8) & m,
// where round is the full mask, half the mask or nothing.
enum class Rounding { None, Half, Full };

// The channel is multiplied by the mask where it stands, so no shift is needed. The rounding
// decides whether full intensity survives: 255 into mask 0xF800 gives 0xF000 with None or Half,
// and 0xF800 with Full. In the low eight bits, 255 becomes 254, 254 and 255.
uint32_t Pack(const Target& t, const uint32_t* c, Rounding rounding) {
  uint32_t v = 0;
  for (int i = 0; i < 3; ++i) {
    const uint32_t m = t.ch[i].mask;
    const uint32_t add = rounding == Rounding::Full ? m : (rounding == Rounding::Half ? (m >> 1) : 0u);
    v |= ((c[i] * m + add) >> 8) & m;
  }
  return v;
}

// The colour scaled by its alpha ((C * A + bias) >> 8) and then packed.
uint32_t PackPremultiplied(const Target& t, const Rgb& k, uint32_t bias, Rounding rounding) {
  // Two steps, each with its own rounding: bias settles the product with alpha, rounding the
  // packing. Any rounding other than Full counts as half the mask here. With C = 200, A = 128 and
  // bias 127, (25600 + 127) >> 8 is 100. The result is meant to be added to what Keep leaves of
  // the destination.
  uint32_t c[3];
  for (int i = 0; i < 3; ++i) c[i] = (k.c[i] * k.a + bias) >> 8;
  uint32_t v = 0;
  for (int i = 0; i < 3; ++i) {
    const uint32_t m = t.ch[i].mask;
    const uint32_t add = rounding == Rounding::Full ? m : (m >> 1);
    v += ((c[i] * m + add) >> 8) & m;
  }
  return v;
}

// The destination kept at (256 - a) / 256, channel by channel.
inline uint32_t Keep(const Target& t, uint32_t d, uint32_t inv, uint32_t round0, uint32_t round1,
                     uint32_t round2) {
  // Each channel is masked before the multiply, so no channel bleeds into its neighbour, and again
  // after the shift to drop the fraction bits. inv may reach 256, which at zero rounding returns
  // the pixel unchanged. At inv = 128 an 8-bit value of 100 is kept as 50.
  return ((((d & t.ch[0].mask) * inv + round0) >> 8) & t.ch[0].mask) +
         ((((d & t.ch[1].mask) * inv + round1) >> 8) & t.ch[1].mask) +
         ((((d & t.ch[2].mask) * inv + round2) >> 8) & t.ch[2].mask);
}

// Per-channel amounts of an additive draw, in the channel's own width.
struct AddAmounts {
  uint32_t add[3];
};

AddAmounts AdditiveAmounts(const Target& t, const Rgb& k) {
  AddAmounts a{};
  // The alpha product is taken at eight bits and then cut to the channel's width, so bits must not
  // exceed 8. For C = 200 and A = 128, 25600 / 255 is 100, which a 5-bit channel takes as 100 >> 3
  // = 12.
  for (int i = 0; i < 3; ++i) a.add[i] = (k.c[i] * k.a / 255) >> (8 - t.ch[i].bits);
  return a;
}

// The destination channel is shifted down to its own width before the sum, to match the units of
// AdditiveAmounts. The sum handed to Add can pass the channel's maximum, for example 31 + 31 = 62
// at 5 bits. Callers refuse additive draws when hasAddTables is false, before this is reached.
inline uint32_t AddPixel(const Target& t, const AddAmounts& a, uint32_t d) {
  uint32_t v = 0;
  for (int i = 0; i < 3; ++i) {
    const native::Channel& c = t.ch[i];
    v |= c.Add(a.add[i] + ((d & c.mask) >> c.shift)) << c.shift;
  }
  return v;
}

// The translucent fill of a 32-bit surface whose channels are its three low
// bytes, four pixels at a time with SSE2: each channel kept as
// (d inv) >> 8 in its own byte (below 2^16, so 16-bit lanes hold it whole),
// the packed colour S added to the word, then stored through the surface's
// masks, as the one-pixel loop does. Draws the whole quads of each row from
// its left end and answers how many columns that was: 0 where this does not
// apply.
int TranslucentFillQuads32(const Target& t, const Rect& r, uint32_t S, uint32_t inv) {
#if defined(__SSE2__)
  // Three allowed masks whose union is 0xFFFFFF must all be different, since a repeated one would
  // leave a byte uncovered. Their order does not matter, because S is already packed in the
  // surface's order.
  uint32_t seen = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t m = t.ch[c].mask;
    if (m != 0xFFu && m != 0xFF00u && m != 0xFF0000u) return 0;
    seen |= m;
  }
  if (seen != 0xFFFFFFu) return 0;
  const int quads = r.width / 4;
  const __m128i zero = _mm_setzero_si128();
  // inv is 256 when alpha is 0, so the largest product is 255 * 256 = 65280. That fits an unsigned
  // 16-bit lane, and the logical shift brings it back to at most 255, which the pack then narrows
  // without saturating.
  const __m128i factor = _mm_set1_epi16(static_cast<short>(inv));
  const __m128i channels = _mm_set1_epi32(0x00FFFFFF);
  const __m128i colour = _mm_set1_epi32(static_cast<int>(S));
  const __m128i valueMask = _mm_set1_epi32(static_cast<int>(t.valueMask));
  const __m128i keep = _mm_set1_epi32(static_cast<int>(t.keep));
  for (int y = r.y; y < r.y + r.height; ++y) {
    // The rectangle may start at any column, so the address need not be a multiple of 16 and the
    // loads and stores are the unaligned kind.
    auto* at = reinterpret_cast<__m128i*>(t.Row(y) + static_cast<std::ptrdiff_t>(r.x) * 4);
    for (int q = 0; q < quads; ++q, ++at) {
      const __m128i d = _mm_loadu_si128(at);
      const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), factor), 8);
      const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), factor), 8);
      // The fourth byte was scaled along with the colours. It is cleared here so that only keep
      // decides what is stored in the bits outside valueMask.
      const __m128i kept = _mm_and_si128(_mm_packus_epi16(low, high), channels);
      // Whole words can be added because no byte overflows: with FillCore's rounding a channel of
      // S is at most alpha, and a kept channel is at most 255 - alpha.
      const __m128i v = _mm_add_epi32(kept, colour);
      _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(v, valueMask), keep));
    }
  }
  // The caller draws the rest of each row: a width of 10 gives 8 columns here and leaves 2, and a
  // width below 4 leaves the whole row.
  return 4 * quads;
#else
  (void)t, (void)r, (void)S, (void)inv;
  return 0;
#endif
}

// The rectangle fill on the locked surface; mode 0 normal, 1 additive.
template <typename P>
void FillCore(const Target& t, const Rect& r, const Rgb& k, int mode) {
  // The rectangle must already lie inside the surface, as no pixel is tested here. Each mode other
  // than 1 is drawn as a normal fill, so callers have to filter out modes they do not support.
  if (mode == 1) {
    const AddAmounts amounts = AdditiveAmounts(t, k);
    for (int y = r.y; y < r.y + r.height; ++y) {
      uint8_t* row = t.Row(y);
      for (int x = r.x; x < r.x + r.width; ++x) Store<P>(row, x, t.Out(AddPixel(t, amounts, Load<P>(row, x))));
    }
    return;
  }
  const bool sixteen = t.bpp == 16;
  if (k.a == 255) {
    // Rounded by the full mask at both depths, so that an 8-bit channel is
    // stored exactly: white fills stay white.
    const uint32_t value = t.Out(Pack(t, k.c, Rounding::Full));
    for (int y = r.y; y < r.y + r.height; ++y) {
      uint8_t* row = t.Row(y);
      for (int x = r.x; x < r.x + r.width; ++x) Store<P>(row, x, value);
    }
    return;
  }
  // The colour's share is the same for every pixel and is computed once. White at alpha 128 on a
  // 32-bit surface gives 127 per channel, so a destination of 100 becomes 127 + (100 * 128 >> 8) =
  // 177.
  const uint32_t S = PackPremultiplied(t, k, sixteen ? 128u : 127u, Rounding::Full);
  const uint32_t inv = 256 - k.a;
  int done = 0;  // columns of every row already drawn
  if constexpr (sizeof(P) == 4) done = TranslucentFillQuads32(t, r, S, inv);
  // At depths other than 16 the kept part gets no rounding, exactly as in the four-pixel version.
  // A different rounding here would make the last columns of a row differ in shade from the rest.
  const uint32_t r0 = sixteen ? t.ch[0].mask : 0u, r1 = sixteen ? t.ch[1].mask : 0u,
                 r2 = sixteen ? t.ch[2].mask : 0u;
  for (int y = r.y; y < r.y + r.height; ++y) {
    uint8_t* row = t.Row(y);
    for (int x = r.x + done; x < r.x + r.width; ++x)
      Store<P>(row, x, t.Out((S + Keep(t, Load<P>(row, x), inv, r0, r1, r2))));
  }
}

// The plain line walk on real end points: plot(x, y) for every pixel, the
// first end point first. subPixel moves the start error by the fraction of
// the first end point's minor coordinate.
template <typename Plot>
void WalkPlainLine(double x1, double y1, double x2, double y2, bool subPixel, Plot plot) {
  const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
  double dx = x2 - x1, dy = y2 - y1;
  // Equal extents count as y-major. A line whose two ends coincide also lands there and gives one
  // pixel, since the loop below does not run for it.
  const bool xMajor = std::fabs(dx) > std::fabs(dy);
  // Major and minor coordinates of both ends.
  double a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1, a2 = xMajor ? x2 : y2, b2 = xMajor ? y2 : x2;
  double da = xMajor ? dx : dy, db = xMajor ? dy : dx;
  // After the swap the walk runs towards growing major coordinates, whichever end the caller gave
  // first. b1 then belongs to the end that is plotted first, which the subPixel correction depends
  // on.
  if (da < 0) {
    std::swap(a1, a2);
    std::swap(b1, b2);
    da = -da;
    db = -db;
  }
  int minorStep = 1;
  if (db < 0) {
    db = -db;
    minorStep = -1;
  }
  auto plotAt = [&](long long p, long long q) {
    if (xMajor) plot(p, q);
    else plot(q, p);
  };
  auto outside = [&](long long p, long long q) {
    const double x = static_cast<double>(xMajor ? p : q), y = static_cast<double>(xMajor ? q : p);
    return x < minX || y < minY || x > maxX || y > maxY;
  };
  long long wp = TruncToInt(a1), wq = TruncToInt(b1);
  plotAt(wp, wq);
  ++wp;
  // Error terms in doubled units: a positive error takes a minor step and adds diagonal, any other
  // adds straight. From (0,0) to (5,2) they are e = -1, diagonal = -6 and straight = 4, and the
  // rows plotted for x = 0 to 5 are 0, 0, 1, 1, 2, 2.
  long long e = TruncToInt(2 * db - da);
  const long long diagonal = TruncToInt((db - da) * 2);
  const long long straight = TruncToInt(2 * db);
  // A fraction in the starting minor coordinate brings the first step nearer: with straight = 4
  // and a fraction of 0.5 the error starts 2 higher, so the line above would step at its second
  // pixel.
  if (subPixel) e = TruncToInt(static_cast<double>(e) + static_cast<double>(straight) * (b1 - std::trunc(b1)));
  // p and q are compared with the real end points, while wp and wq are what is drawn. q and wq
  // start equal and step together, so a change to one must be made to the other.
  long long p = TruncToInt(a1 + 1), q = TruncToInt(b1);
  while (static_cast<double>(p) <= a2) {
    if (e > 0) {
      e += diagonal;
      q += minorStep;
      wq += minorStep;
      // A minor step that leaves the box of the two real end points ends the line before that
      // pixel is plotted. Straight steps are bounded by the loop condition alone.
      if (outside(p, q)) return;
    } else {
      e += straight;
    }
    plotAt(wp, wq);
    ++p;
    ++wp;
  }
}

// The line is not clipped beforehand: the walk visits each position and those outside the surface
// are skipped one by one. Long lines far outside still cost their full length.
template <typename P>
void PlainLineCore(const Target& t, double x1, double y1, double x2, double y2, const Rgb& k, int mode) {
  const bool subPixel = !(mode == 1 && t.bpp == 32);
  auto at = [&](long long x, long long y, auto write) {
    // The test is made on the wide coordinates, before they are narrowed to int and before a row
    // address is formed.
    if (!t.Inside(x, y)) return;
    uint8_t* row = t.Row(static_cast<int>(y));
    const int ix = static_cast<int>(x);
    Store<P>(row, ix, t.Out(write(Load<P>(row, ix))));
  };
  if (mode == 1) {
    const AddAmounts amounts = AdditiveAmounts(t, k);
    WalkPlainLine(x1, y1, x2, y2, subPixel, [&](long long x, long long y) {
      at(x, y, [&](uint32_t d) { return AddPixel(t, amounts, d); });
    });
    return;
  }
  if (k.a == 255) {
    const uint32_t value = Pack(t, k.c, Rounding::Half);
    WalkPlainLine(x1, y1, x2, y2, subPixel, [&](long long x, long long y) {
      at(x, y, [&](uint32_t) { return value; });
    });
    return;
  }
  const uint32_t S = PackPremultiplied(t, k, 128u, Rounding::Half);
  const uint32_t inv = 256 - k.a;
  WalkPlainLine(x1, y1, x2, y2, subPixel, [&](long long x, long long y) {
    at(x, y, [&](uint32_t d) {
      return S + Keep(t, d, inv, t.ch[0].mask >> 1, t.ch[1].mask >> 1, t.ch[2].mask >> 1);
    });
  });
}

// Blend of the packed colour P into d with factor a (0-255).
inline uint32_t BlendAA(const Target& t, uint32_t packed, uint32_t P, uint32_t d, uint32_t a) {
  // The two weights add up to 256, so a factor of 0 leaves the destination unchanged and 255 still
  // keeps 1/256 of it.
  const uint32_t inv = 256 - a;
  // The outer two bytes share one multiplication. The low byte's weighted sum is at most 255 * 256
  // = 65280, so it cannot reach the byte at bit 16. This relies on the channels being the three
  // low bytes.
  if (t.bpp == 32)
    return ((((P & 0xFF00FFu) * a + (d & 0xFF00FFu) * inv) >> 8) & 0xFF00FFu) |
           ((((P & 0xFF00u) * a + (d & 0xFF00u) * inv) >> 8) & 0xFF00u);
  // The factors are cut to five bits so that all channels go through one multiplication in the
  // expanded word. Shifting the high half onto the low one restores the 16-bit pixel. At a = 0 the
  // destination's factor is 32, which returns it exactly.
  if (packed != 0) {
    const uint32_t X = ((native::Expand(P, packed) * (a >> 3)) >> 5) & packed;
    const uint32_t Y = ((native::Expand(d, packed) * (inv >> 3)) >> 5) & packed;
    return ((X | X >> 16) + (Y | Y >> 16)) & 0xFFFFu;
  }
  uint32_t v = 0;
  for (int i = 0; i < 3; ++i) {
    const uint32_t m = t.ch[i].mask;
    v |= (((P & m) * a + (d & m) * inv) >> 8) & m;
  }
  return v;
}

template <typename Px>
void AALineCore(const Target& t, double x1, double y1, double x2, double y2, const Rgb& k) {
  const uint32_t P = Pack(t, k.c, Rounding::None);
  const uint32_t packed = native::PackedMask(t);
  const uint32_t A = k.a;
  auto blend = [&](long long x, long long y, uint32_t weight) {
    if (!t.Inside(x, y)) return;
    // The line's alpha scales the walk's weight: a weight of 200 with A = 127 becomes 200 * 128 >>
    // 8 = 100. At A = 255 the formula would give the weight itself, so it is skipped.
    const uint32_t a = A == 255 ? weight : (weight * (A + 1)) >> 8;
    uint8_t* row = t.Row(static_cast<int>(y));
    const int ix = static_cast<int>(x);
    Store<Px>(row, ix, t.Out(BlendAA(t, packed, P, Load<Px>(row, ix), a)));
  };
  WalkAALine(x1, y1, x2, y2, t.height, blend);
}

template <typename P>
void CoverageCore(const Target& t, const ScanSpan* spans, int count, const Rgb& k, const uint8_t* coverage,
                  int coverageLeft, int coverageTop, int coverageWidth, int coverageHeight) {
  const uint32_t packed = Pack(t, k.c, Rounding::None);
  const uint32_t A = k.a;
  for (int i = 0; i < count; ++i) {
    const ScanSpan& sp = spans[i];
    if (sp.y < 0 || sp.y >= t.height) continue;
    // Widened before subtracting, so that distant span and coverage positions cannot overflow.
    const long long cy = static_cast<long long>(sp.y) - coverageTop;
    if (cy < 0 || cy >= coverageHeight) continue;  // no coverage there: nothing changes
    // The columns drawn are those common to the span, the surface and the coverage map. If they do
    // not overlap, from is not below to and the loop does nothing.
    const long long from = std::max<long long>({sp.x, 0, coverageLeft});
    const long long to = std::min<long long>({static_cast<long long>(sp.x) + sp.width, t.width,
                                              static_cast<long long>(coverageLeft) + coverageWidth});
    uint8_t* row = t.Row(sp.y);
    // Shifted by coverageLeft so that the map can be indexed with the surface's own x. The limits
    // above keep that index within the map's row.
    const uint8_t* cov = coverage + cy * coverageWidth - coverageLeft;
    for (long long x = from; x < to; ++x) {
      // The added 1 lets full coverage pass the alpha on whole: 256 * A >> 8 is A. Zero coverage
      // gives 0 for every alpha up to 255, which leaves the pixel as it was. Coverage 127 at A =
      // 128 gives 64.
      const uint32_t tt = ((static_cast<uint32_t>(cov[x]) + 1) * A) >> 8;
      const uint32_t d = Load<P>(row, static_cast<int>(x));
      uint32_t v = 0;
      for (int c = 0; c < 3; ++c) {
        const uint32_t m = t.ch[c].mask;
        v |= (((d & m) * (256 - tt) + (packed & m) * tt) >> 8) & m;
      }
      Store<P>(row, static_cast<int>(x), t.Out(v));
    }
  }
}

}  // namespace

// Answers whether the surface was opened for the draw and the mode could be served; the caller
// drops its memory copies only on true. Each return after a successful BeginDraw must pass through
// EndDraw.
bool DDImage::FillRectOnSurface(const Rect& rect, const Color& color, int drawMode) {
  const Rect r = rect.Intersection(Rect(0, 0, width, height));
  if (r.width <= 0 || r.height <= 0) return false;
  native::Target t;
  if (!native::BeginDraw(*this, t, true)) return false;
  if (drawMode == 1 && !t.hasAddTables) {
    native::EndDraw(*this);
    return false;
  }
  // Cropped a second time, to the size of the opened surface, because FillCore writes without
  // testing bounds.
  const Rect area = r.Intersection(Rect(0, 0, t.width, t.height));
  const Rgb k = ChannelsOf(color);
  if (area.width > 0 && area.height > 0)
    native::ByDepth(t, [&](auto px) { FillCore<decltype(px)>(t, area, k, drawMode); });
  native::EndDraw(*this);
  return true;
}

// Ends are passed on unclipped, since both line cores test each pixel. The anti-aliased core takes
// no draw mode, so a caller must turn away additive requests itself.
bool DDImage::LineOnSurface(double x1, double y1, double x2, double y2, const Color& color, int drawMode,
                            bool antiAliased) {
  native::Target t;
  if (!native::BeginDraw(*this, t, !antiAliased)) return false;
  if (drawMode == 1 && !t.hasAddTables) {
    native::EndDraw(*this);
    return false;
  }
  const Rgb k = ChannelsOf(color);
  native::ByDepth(t, [&](auto px) {
    if (antiAliased) AALineCore<decltype(px)>(t, x1, y1, x2, y2, k);
    else PlainLineCore<decltype(px)>(t, x1, y1, x2, y2, k, drawMode);
  });
  native::EndDraw(*this);
  return true;
}

// Spans may reach outside the surface or the coverage map, as CoverageCore crops each one. No draw
// mode is taken: the colour is blended by coverage and alpha.
bool DDImage::CoverageOnSurface(const ScanSpan* spans, int count, const Color& color, const uint8_t* coverage,
                                int coverageLeft, int coverageTop, int coverageWidth, int coverageHeight) {
  native::Target t;
  if (!native::BeginDraw(*this, t, false)) return false;
  const Rgb k = ChannelsOf(color);
  native::ByDepth(t, [&](auto px) {
    CoverageCore<decltype(px)>(t, spans, count, k, coverage, coverageLeft, coverageTop, coverageWidth,
                               coverageHeight);
  });
  native::EndDraw(*this);
  return true;
}

// Only the 3D interface draws polygons here. A false answer means that nothing was drawn.
bool DDImage::FillPolygon(const IntPoint* points, int count, const Rect* clip, const Color& color, int drawMode,
                          int offsetX, int offsetY) {
  D3DInterface* d3d = Screen3D();
  if (d3d == nullptr) return false;
  d3d->FillPolygon(points, count, clip, &color, drawMode, offsetX, offsetY, GetCurrentGraphics());
  return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, int drawMode) {
  if (IsScreenIn3D()) {
    if (D3DInterface* d3d = Screen3D()) d3d->FillRect(&rect, &color, drawMode, GetCurrentGraphics());
    return;
  }
  // Done before the road is chosen, because the surface road ends by discarding the memory copies.
  CommitBits();
  if (UseMemoryRoad()) {
    if (GetBits() == nullptr) return;  // the surface's picture cannot be read: left as it is
    MemoryImage::FillRect(rect, color, drawMode);
    return;
  }
  if (drawMode != 0 && drawMode != 1) return;  // nothing drawn: the memory copies stay
  // Once the surface has changed, the memory copies no longer match it. After a failed draw they
  // are kept.
  if (FillRectOnSurface(rect, color, drawMode)) DeleteAllNonSurfaceData();
}

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
  if (IsScreenIn3D()) {
    if (D3DInterface* d3d = Screen3D()) d3d->DrawLine(x1, y1, x2, y2, &color, drawMode, GetCurrentGraphics());
    return;
  }
  CommitBits();
  if (UseMemoryRoad()) {
    if (GetBits() == nullptr) return;
    MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
    return;
  }
  // Exactly horizontal and vertical lines become one-pixel-thick fills with both ends included: x
  // from 2 to 5 gives a width of 4. They therefore get the fill's rounding. The extent is computed
  // in 64 bits and clamped, as b - a + 1 can exceed an int.
  if (y1 == y2) {
    const int a = TruncToInt(std::min(x1, x2)), b = TruncToInt(std::max(x1, x2));
    FillRect(Rect(a, TruncToInt(y1), ClampToInt(static_cast<long long>(b) - a + 1), TruncToInt(y2 - y1 + 1)),
             color, drawMode);
    return;
  }
  if (x1 == x2) {
    const int a = TruncToInt(std::min(y1, y2)), b = TruncToInt(std::max(y1, y2));
    FillRect(Rect(TruncToInt(x1), a, 1, ClampToInt(static_cast<long long>(b) - a + 1)), color, drawMode);
    return;
  }
  if (drawMode != 0 && drawMode != 1) return;
  if (LineOnSurface(x1, y1, x2, y2, color, drawMode, false)) DeleteAllNonSurfaceData();
}

void DDImage::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
  if (IsScreenIn3D()) {
    DrawLine(x1, y1, x2, y2, color, drawMode);
    return;
  }
  CommitBits();
  if (UseMemoryRoad()) {
    // The plain line: these images get no anti-aliasing.
    if (GetBits() == nullptr) return;
    MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
    return;
  }
  // This stands before the draw mode check, so a horizontal or vertical additive line is still
  // drawn through DrawLine, while a slanted one is not.
  if (y1 == y2 || x1 == x2) {
    DrawLine(x1, y1, x2, y2, color, drawMode);
    return;
  }
  if (drawMode != 0) return;  // no anti-aliased additive line: nothing drawn
  if (LineOnSurface(x1, y1, x2, y2, color, drawMode, true)) DeleteAllNonSurfaceData();
}

void DDImage::FillScanLinesWithCoverage(const ScanSpan* spans, int count, const Color& color, int drawMode,
                                        const uint8_t* coverage, int coverageLeft, int coverageTop,
                                        int coverageWidth, int coverageHeight) {
  if (count <= 0 || spans == nullptr) return;
  if (IsScreenIn3D()) {
    // The box holds the inclusive extent of all spans: x = 10 with width 5 and x = 8 with width 3
    // give columns 8 to 14, a temporary image 7 wide. The spans and the coverage origin must move
    // by the same minX and minY, or the map would no longer line up with them.
    int minX = spans[0].x, maxX = spans[0].x + spans[0].width - 1, minY = spans[0].y, maxY = spans[0].y;
    for (int i = 1; i < count; ++i) {
      minX = std::min(minX, spans[i].x);
      maxX = std::max(maxX, spans[i].x + spans[i].width - 1);
      minY = std::min(minY, spans[i].y);
      maxY = std::max(maxY, spans[i].y);
    }
    // The spans are moved into the box on a copy: the caller's array stays.
    std::vector<ScanSpan> local(spans, spans + count);
    for (ScanSpan& s : local) {
      s.x -= minX;
      s.y -= minY;
    }
    MemoryImage temp(app);
    temp.Create(maxX - minX + 1, maxY - minY + 1);
    temp.MemoryImage::FillScanLinesWithCoverage(local.data(), count, color, drawMode, coverage,
                                                coverageLeft - minX, coverageTop - minY, coverageWidth,
                                                coverageHeight);
    Blt(&temp, minX, minY, Rect(0, 0, temp.width, temp.height), Color::White, drawMode);
    return;
  }
  if (coverage == nullptr) return;
  CommitBits();
  if (UseMemoryRoad()) {
    if (GetBits() == nullptr) return;
    MemoryImage::FillScanLinesWithCoverage(spans, count, color, drawMode, coverage, coverageLeft, coverageTop,
                                           coverageWidth, coverageHeight);
    return;
  }
  if (CoverageOnSurface(spans, count, color, coverage, coverageLeft, coverageTop, coverageWidth,
                        coverageHeight))
    DeleteAllNonSurfaceData();
}

}  // namespace Kivo
