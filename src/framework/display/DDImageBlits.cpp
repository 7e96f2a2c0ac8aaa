// Blits onto surface images at an integer position, plain and mirrored. An
// opaque destination is drawn on its locked surface in the display's format
// by one core per draw mode (normal, additive, multiply), reading the
// source's display-format data and run-length tables; surface-to-surface
// copies that blend nothing go to the platform's blitter. Destinations with
// transparent or translucent pixels, and ordinary images in 3D mode, are
// drawn on their 32-bit bits.
#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/display/DDImage.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/display/SurfacePixels.h"

namespace Kivo {

namespace {

using native::Chan;
using native::Load;
using native::Store;
using native::Target;

// The part of a blit that lies inside both images: destination corner,
// source corner and size. Mirrored, source column sx + i lands in
// destination column x + w - 1 - i, so the columns cut off on the left of
// the destination are those on the right of the source.
struct Window {
  int x = 0, y = 0;
  int sx = 0, sy = 0;
  int w = 0, h = 0;
};

// Clips one axis: source positions s0 + i and destination positions d0 + i
// (or d0 + n - 1 - i when reversed) for i in [0, n), both kept inside their
// images. Gives the first i and the count.
bool ClipAxis(long long d0, long long s0, long long n, long long destSize, long long srcSize, bool reversed,
              long long& first, long long& count) {
  long long lo = std::max(0LL, -s0), hi = std::min(n, srcSize - s0);
  if (!reversed) {
    lo = std::max(lo, -d0);
    hi = std::min(hi, destSize - d0);
  } else {
    lo = std::max(lo, d0 + n - destSize);
    hi = std::min(hi, d0 + n);
  }
  if (hi <= lo) return false;
  first = lo;
  count = hi - lo;
  return true;
}

bool ClipToBoth(int x, int y, const Rect& s, int destW, int destH, int srcW, int srcH, bool mirror, Window& out) {
  if (s.width <= 0 || s.height <= 0) return false;
  long long fx, nx, fy, ny;
  if (!ClipAxis(x, s.x, s.width, destW, srcW, mirror, fx, nx)) return false;
  if (!ClipAxis(y, s.y, s.height, destH, srcH, false, fy, ny)) return false;
  out.sx = static_cast<int>(s.x + fx);
  out.sy = static_cast<int>(s.y + fy);
  out.w = static_cast<int>(nx);
  out.h = static_cast<int>(ny);
  out.x = static_cast<int>(mirror ? x + s.width - (fx + nx) : x + fx);
  out.y = static_cast<int>(y + fy);
  return true;
}

// The source as the cores read it: display-format values (one per pixel, or
// one per palette entry looked up through the indices) and a run table.
struct Source {
  const uint32_t* native = nullptr;
  const uint8_t* indices = nullptr;
  const uint8_t* runs = nullptr;
  const uint32_t* visible = nullptr;  // the rows' runs of shown pixels (MemoryImage::visibleRows)
  std::size_t width = 0;
  uint32_t At(std::size_t i) const { return indices != nullptr ? native[indices[i]] : native[i]; }
};

// Fetches the display-format data and the alpha (or additive) run table.
bool FetchSource(MemoryImage& m, DDInterface* display, bool additive, Source& out) {
  // A surface image whose picture cannot be read back has nothing to give.
  if (m.nativeAlphaData == nullptr && m.palette == nullptr && m.GetBits() == nullptr) return false;
  if (m.palette != nullptr && m.colorIndices == nullptr) return false;
  out.native = m.GetNativeAlphaData(display);
  if (out.native == nullptr) return false;
  out.runs = additive ? m.GetRLAdditiveData(display) : m.GetRLAlphaData();
  if (out.runs == nullptr) return false;
  out.indices = m.palette != nullptr ? m.colorIndices : nullptr;
  out.width = static_cast<std::size_t>(m.width);
  if (!additive) out.visible = m.GetVisibleRows();
  return true;
}

// One row's part of a walk in runs of one class: run(row, x, i, n) handles
// n source pixels from index i, landing at destination columns x, x + Dir,
// ...; `left` source pixels from index si, the first landing at dx.
template <int Dir, typename Run>
void WalkRowRuns(uint8_t* row, int dx, std::size_t si, int left, const Source& src, Run& run) {
  while (left > 0) {
    int n = src.runs[si];
    if (n < 1) n = 1;
    if (n > left) n = left;
    run(row, dx, si, n);
    dx += Dir * n;
    si += static_cast<std::size_t>(n);
    left -= n;
  }
}

// Walks the window row by row in runs of one class.
template <int Dir, typename Run>
void WalkRuns(const Target& t, const Window& win, const Source& src, Run run) {
  for (int r = 0; r < win.h; ++r)
    WalkRowRuns<Dir>(t.Row(win.y + r), Dir > 0 ? win.x : win.x + win.w - 1,
                     static_cast<std::size_t>(win.sy + r) * src.width + static_cast<std::size_t>(win.sx), win.w, src,
                     run);
}

// WalkRuns for a run that skips transparent pixels: only the parts of each
// row where the source shows are walked, so that a picture with a large
// transparent hole (a window's frame) reads nothing of the hole. The runs
// handed over are the same.
template <int Dir, typename Run>
void WalkShownRuns(const Target& t, const Window& win, const Source& src, Run run) {
  if (Dir < 0 || src.visible == nullptr) {
    WalkRuns<Dir>(t, win, src, run);
    return;
  }
  const uint32_t left = static_cast<uint32_t>(win.sx), right = static_cast<uint32_t>(win.sx + win.w);
  for (int r = 0; r < win.h; ++r) {
    uint8_t* row = t.Row(win.y + r);
    const std::size_t y = static_cast<std::size_t>(win.sy + r);
    const std::size_t base = y * src.width;
    for (uint32_t k = src.visible[y]; k < src.visible[y + 1]; k += 2) {
      const uint32_t begin = std::max(src.visible[k], left), end = std::min(src.visible[k + 1], right);
      if (begin >= end) {
        if (src.visible[k] >= right) break;
        continue;
      }
      WalkRowRuns<1>(row, win.x + static_cast<int>(begin - left), base + begin, static_cast<int>(end - begin), src, run);
    }
  }
}

// Windows narrower than this may be drawn without walking their runs.
constexpr int kNarrowRow = 64;

// The tinted alpha path over a narrow window of a 32-bit surface whose
// channels are its three low bytes, four pixels at a time with SSE2: each
// pixel by the class of its own alpha, as its run would take it (kept when
// transparent, the tinted colour when opaque under an opaque tint, the
// blend otherwise). Per channel the blend is ((d inv + s c) >> 8) & 0xFF,
// which 16-bit lanes give exactly as they wrap. False, with nothing drawn,
// where this does not apply.
bool TintedNarrowRows(const Target& t, const Window& win, const Source& src, int ca, uint32_t cr, uint32_t cg,
                      uint32_t cb) {
#if defined(__SSE2__)
  uint16_t factor[4] = {0, 0, 0, 0};
  const uint32_t tint[3] = {cr, cg, cb};
  uint32_t seen = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t m = t.ch[c].mask;
    if (m != 0xFFu && m != 0xFF00u && m != 0xFF0000u) return false;
    seen |= m;
    factor[t.ch[c].shift / 8] = static_cast<uint16_t>(tint[c]);
  }
  if (seen != 0xFFFFFFu) return false;
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour = _mm_set_epi16(static_cast<short>(factor[3]), static_cast<short>(factor[2]),
                                       static_cast<short>(factor[1]), static_cast<short>(factor[0]),
                                       static_cast<short>(factor[3]), static_cast<short>(factor[2]),
                                       static_cast<short>(factor[1]), static_cast<short>(factor[0]));
  const __m128i alphaOf = _mm_set1_epi32(ca);
  const __m128i one = _mm_set1_epi32(1);
  const __m128i all = _mm_set1_epi32(255);
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  const __m128i valueMask = _mm_set1_epi32(static_cast<int>(t.valueMask));
  const __m128i keep = _mm_set1_epi32(static_cast<int>(t.keep));
  const __m128i tintOpaque = ca == 255 ? _mm_set1_epi32(-1) : zero;
  auto half = [&](__m128i s, __m128i d, __m128i inv, __m128i& full) {
    const __m128i sc = _mm_mullo_epi16(s, colour);
    full = _mm_srli_epi16(sc, 8);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, inv), sc), 8);
  };
  for (int r = 0; r < win.h; ++r) {
    uint8_t* bytes = t.Row(win.y + r);
    uint32_t* row = reinterpret_cast<uint32_t*>(bytes) + win.x;
    const uint32_t* from = src.native + static_cast<std::size_t>(win.sy + r) * src.width + static_cast<std::size_t>(win.sx);
    int i = 0;
    for (; i + 4 <= win.w; i += 4) {
      const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
      const __m128i A = _mm_srli_epi32(sp, 24);
      // a = A ca / 255 exactly, as (x + 1 + (x >> 8)) >> 8 for x below 2^16.
      const __m128i x = _mm_mullo_epi16(A, alphaOf);
      const __m128i a = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, one), _mm_srli_epi32(x, 8)), 8);
      const __m128i inv = _mm_sub_epi32(_mm_set1_epi32(256), a);
      const __m128i pair = _mm_or_si128(inv, _mm_slli_epi32(inv, 16));
      __m128i fullLow, fullHigh;
      const __m128i low = half(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(pair, pair), fullLow);
      const __m128i high = half(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(pair, pair), fullHigh);
      const __m128i blended = _mm_packus_epi16(low, high);
      const __m128i tinted = _mm_packus_epi16(fullLow, fullHigh);
      const __m128i opaque = _mm_and_si128(_mm_cmpeq_epi32(A, all), tintOpaque);
      const __m128i v = _mm_and_si128(_mm_or_si128(_mm_and_si128(opaque, tinted), _mm_andnot_si128(opaque, blended)), rgb);
      const __m128i out = _mm_or_si128(_mm_and_si128(v, valueMask), keep);
      const __m128i clear = _mm_cmpeq_epi32(A, zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
                       _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out)));
    }
    for (; i < win.w; ++i) {
      const uint32_t sv = from[i], A = sv >> 24;
      if (A == 0) continue;
      uint32_t v = 0;
      if (A == 255 && ca == 255) {
        for (int c = 0; c < 3; ++c) v |= ((((sv >> t.ch[c].shift) & 0xFF) * tint[c]) >> 8) << t.ch[c].shift;
      } else {
        const uint32_t inv = 256 - A * static_cast<uint32_t>(ca) / 255, dv = Load<uint32_t>(bytes, win.x + i);
        for (int c = 0; c < 3; ++c) {
          const uint32_t h = t.ch[c].shift;
          v |= (((((dv >> h) & 0xFF) * inv + ((sv >> h) & 0xFF) * tint[c]) >> 8) & 0xFF) << h;
        }
      }
      Store<uint32_t>(bytes, win.x + i, t.Out(v));
    }
  }
  return true;
#else
  (void)t, (void)win, (void)src, (void)ca, (void)cr, (void)cg, (void)cb;
  return false;
#endif
}

// One untinted run of a 32-bit surface from display-format values, drawn
// from left to right: stored as they are when opaque, otherwise each pixel
// blended by its own alpha as
//   (((d & 0xFF00FF) inv >> 8) & 0xFF00FF) + s + (((d & 0xFF00) inv >> 8) & 0xFF00)
// with inv = 256 - alpha. Per channel that is (d inv) >> 8 in its own byte,
// which 16-bit lanes give exactly (d inv stays below 2^16), added to s as a
// 32-bit word; SSE2 takes four pixels at a time.
void WhiteRun32(uint8_t* row, int dx, const uint32_t* from, int n, bool opaque, uint32_t valueMask,
                uint32_t keep) {
  uint8_t* to = row + static_cast<std::ptrdiff_t>(dx) * 4;
  int i = 0;
#if defined(__SSE2__)
  const __m128i vm = _mm_set1_epi32(static_cast<int>(valueMask));
  const __m128i kp = _mm_set1_epi32(static_cast<int>(keep));
  if (opaque) {
    for (; i + 4 <= n; i += 4) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4 * i), _mm_or_si128(_mm_and_si128(s, vm), kp));
    }
  } else {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(256);
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= n; i += 4) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + 4 * i));
      const __m128i inv = _mm_sub_epi32(full, _mm_srli_epi32(s, 24));
      const __m128i pair = _mm_or_si128(inv, _mm_slli_epi32(inv, 16));
      const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(pair, pair)), 8);
      const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(pair, pair)), 8);
      const __m128i v = _mm_add_epi32(_mm_and_si128(_mm_packus_epi16(low, high), rgb), s);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4 * i), _mm_or_si128(_mm_and_si128(v, vm), kp));
    }
  }
#endif
  for (; i < n; ++i) {
    const uint32_t s = from[i];
    uint32_t v = s;
    if (!opaque) {
      const uint32_t d = Load<uint32_t>(to, i);
      const uint32_t inv = 256 - (s >> 24);
      v = ((((d & 0xFF00FFu) * inv) >> 8) & 0xFF00FFu) + s + ((((d & 0xFF00u) * inv) >> 8) & 0xFF00u);
    }
    Store<uint32_t>(to, i, (v & valueMask) | keep);
  }
}

// One run of a grey-tinted blit on a 32-bit surface from display-format
// values, drawn from left to right: each pixel blended by its alpha scaled
// by the tint's, a = A ca / 255, as
//   ((((d & 0xFF00FF) inv + (s & 0xFF00FF) c) >> 8) & 0xFF00FF)
//     + ((((d & 0xFF00) inv + (s & 0xFF00) c) >> 8) & 0xFF00)
// in 32-bit words, with inv = 256 - a and c the tint's grey. SSE2 takes four
// pixels at a time: each channel's d inv + s c (below 2^17) is one 32-bit
// multiply-add of 16-bit pairs, and red and blue are put together in one
// word to wrap and carry as the packed sum does.
void GreyBlendRun32(uint8_t* row, int dx, const uint32_t* from, int n, uint32_t ca, uint32_t c, uint32_t valueMask,
                    uint32_t keep) {
  uint8_t* to = row + static_cast<std::ptrdiff_t>(dx) * 4;
  int i = 0;
#if defined(__SSE2__)
  const __m128i byte = _mm_set1_epi32(0xFF);
  const __m128i one = _mm_set1_epi32(1);
  const __m128i full = _mm_set1_epi32(256);
  const __m128i alphaOf = _mm_set1_epi32(static_cast<int>(ca));
  const __m128i greyHigh = _mm_set1_epi32(static_cast<int>(c << 16));
  const __m128i redBlue = _mm_set1_epi32(0xFF00FF);
  const __m128i green = _mm_set1_epi32(0xFF00);
  const __m128i vm = _mm_set1_epi32(static_cast<int>(valueMask));
  const __m128i kp = _mm_set1_epi32(static_cast<int>(keep));
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + 4 * i));
    // a = A ca / 255 exactly, as (x + 1 + (x >> 8)) >> 8 for x below 2^16.
    const __m128i x = _mm_mullo_epi16(_mm_srli_epi32(s, 24), alphaOf);
    const __m128i a = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, one), _mm_srli_epi32(x, 8)), 8);
    // Each lane (inv, c) as 16-bit halves, against (d channel, s channel).
    const __m128i weights = _mm_or_si128(_mm_sub_epi32(full, a), greyHigh);
    auto channel = [&](int shift) {
      const __m128i dc = _mm_and_si128(_mm_srl_epi32(d, _mm_cvtsi32_si128(shift)), byte);
      const __m128i sc = _mm_and_si128(_mm_srl_epi32(s, _mm_cvtsi32_si128(shift)), byte);
      return _mm_madd_epi16(_mm_or_si128(dc, _mm_slli_epi32(sc, 16)), weights);
    };
    const __m128i packed = _mm_add_epi32(_mm_slli_epi32(channel(16), 16), channel(0));
    const __m128i v = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(packed, 8), redBlue), _mm_and_si128(channel(8), green));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4 * i), _mm_or_si128(_mm_and_si128(v, vm), kp));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t s = from[i];
    const uint32_t d = Load<uint32_t>(to, i);
    const uint32_t inv = 256 - (s >> 24) * ca / 255;
    const uint32_t v = ((((d & 0xFF00FFu) * inv + (s & 0xFF00FFu) * c) >> 8) & 0xFF00FFu) +
                       ((((d & 0xFF00u) * inv + (s & 0xFF00u) * c) >> 8) & 0xFF00u);
    Store<uint32_t>(to, i, (v & valueMask) | keep);
  }
}

// The alpha path of the normal blit: opaque runs stored, transparent runs
// skipped, others blended by their own alpha; tinted when the colour is not
// white.
template <typename P, int Dir>
void AlphaCore(const Target& t, const Window& win, const Source& src, const Color& color) {
  const uint32_t packed = native::PackedMask(t);
  const uint32_t Mr = t.ch[0].mask, Mg = t.ch[1].mask, Mb = t.ch[2].mask;
  constexpr bool wide = sizeof(P) == 4;
  if constexpr (wide && Dir == 1) {
    if (color == Color::White && src.indices == nullptr) {
      const uint32_t valueMask = t.valueMask, keep = t.keep;
      WalkShownRuns<Dir>(t, win, src, [&](uint8_t* row, int dx, std::size_t si, int n) {
        const uint32_t a0 = src.native[si] >> 24;
        if (a0 != 0) WhiteRun32(row, dx, src.native + si, n, a0 == 255, valueMask, keep);
      });
      return;
    }
  }
  if (color == Color::White) {
    WalkShownRuns<Dir>(t, win, src, [&](uint8_t* row, int dx, std::size_t si, int n) {
      const uint32_t a0 = src.At(si) >> 24;
      if (a0 == 0) return;
      if (a0 == 255) {
        for (int i = 0; i < n; ++i) Store<P>(row, dx + Dir * i, t.Out(src.At(si + static_cast<std::size_t>(i))));
        return;
      }
      for (int i = 0; i < n; ++i) {
        const int X = dx + Dir * i;
        const uint32_t s = src.At(si + static_cast<std::size_t>(i));
        const uint32_t d = Load<P>(row, X);
        const uint32_t inv = 256 - (s >> 24);
        uint32_t v;
        if constexpr (wide) {
          v = ((((d & 0xFF00FFu) * inv) >> 8) & 0xFF00FFu) + s + ((((d & 0xFF00u) * inv) >> 8) & 0xFF00u);
        } else if (packed != 0) {
          v = native::Fold(((native::Expand(d, packed) * (inv >> 3)) >> 5) & packed) + s;
        } else {
          v = ((((d & Mr) * inv) >> 8) & Mr) + s + ((((d & Mg) * inv) >> 8) & Mg) + ((((d & Mb) * inv) >> 8) & Mb);
        }
        Store<P>(row, X, t.Out(v));
      }
    });
    return;
  }
  const int ca = static_cast<int>(Chan(color.alpha));
  const uint32_t cr = static_cast<uint32_t>(static_cast<int>(Chan(color.red)) * ca / 255);
  const uint32_t cg = static_cast<uint32_t>(static_cast<int>(Chan(color.green)) * ca / 255);
  const uint32_t cb = static_cast<uint32_t>(static_cast<int>(Chan(color.blue)) * ca / 255);
  const bool grey = cr == cg && cg == cb;
  const bool greyPacked = grey && !wide && packed != 0;
  const bool greyWide = grey && wide;
  const uint32_t k5 = cr >> 3;
  auto full = [&](uint32_t s) -> uint32_t {
    if (greyPacked) return native::Fold(((native::Expand(s & 0xFFFFu, packed) * k5) >> 5) & packed);
    if (greyWide) return ((((s & 0xFF00FFu) * cr) >> 8) & 0xFF00FFu) + ((((s & 0xFF00u) * cr) >> 8) & 0xFF00u);
    return ((((s & Mr) * cr) >> 8) & Mr) + ((((s & Mg) * cg) >> 8) & Mg) + ((((s & Mb) * cb) >> 8) & Mb);
  };
  auto blended = [&](uint32_t s, uint32_t d) -> uint32_t {
    const uint32_t a = (s >> 24) * static_cast<uint32_t>(ca) / 255;
    const uint32_t inv = 256 - a;
    if (greyPacked)
      return native::Fold(
          ((native::Expand(d, packed) * (inv >> 3) + native::Expand(s & 0xFFFFu, packed) * k5) >> 5) & packed);
    if (greyWide)
      return ((((d & 0xFF00FFu) * inv + (s & 0xFF00FFu) * cr) >> 8) & 0xFF00FFu) +
             ((((d & 0xFF00u) * inv + (s & 0xFF00u) * cr) >> 8) & 0xFF00u);
    return ((((d & Mr) * inv + (s & Mr) * cr) >> 8) & Mr) + ((((d & Mg) * inv + (s & Mg) * cg) >> 8) & Mg) +
           ((((d & Mb) * inv + (s & Mb) * cb) >> 8) & Mb);
  };
  if constexpr (wide && Dir == 1) {
    if (!grey && src.indices == nullptr && win.w < kNarrowRow && TintedNarrowRows(t, win, src, ca, cr, cg, cb)) return;
    if (grey && src.indices == nullptr) {
      const uint32_t valueMask = t.valueMask, keep = t.keep;
      WalkShownRuns<Dir>(t, win, src, [&](uint8_t* row, int dx, std::size_t si, int n) {
        const uint32_t a0 = src.native[si] >> 24;
        if (a0 == 0) return;
        if (a0 == 255 && ca == 255) {
          for (int i = 0; i < n; ++i) Store<P>(row, dx + i, t.Out(full(src.native[si + static_cast<std::size_t>(i)])));
          return;
        }
        GreyBlendRun32(row, dx, src.native + si, n, static_cast<uint32_t>(ca), cr, valueMask, keep);
      });
      return;
    }
  }
  WalkShownRuns<Dir>(t, win, src, [&](uint8_t* row, int dx, std::size_t si, int n) {
    const uint32_t a0 = src.At(si) >> 24;
    if (a0 == 0) return;
    if (a0 == 255 && ca == 255) {
      for (int i = 0; i < n; ++i)
        Store<P>(row, dx + Dir * i, t.Out(full(src.At(si + static_cast<std::size_t>(i)))));
      return;
    }
    for (int i = 0; i < n; ++i) {
      const int X = dx + Dir * i;
      Store<P>(row, X, t.Out(blended(src.At(si + static_cast<std::size_t>(i)), Load<P>(row, X))));
    }
  });
}

// The volatile path: every pixel blended straight from the 32-bit bits.
template <typename P>
void VolatileCore(const Target& t, const Window& win, MemoryImage& m) {
  const bool indexed = m.palette != nullptr && m.colorIndices != nullptr;
  const uint32_t* bits = indexed ? nullptr : m.GetBits();
  if (!indexed && bits == nullptr) return;
  auto pixel = [&](std::size_t i) { return indexed ? m.palette[m.colorIndices[i]] : bits[i]; };
  const bool rgbOrder = gRGBOrder.load();
  const uint32_t packed = native::PackedMask(t);
  const std::size_t W = static_cast<std::size_t>(m.width);
  for (int r = 0; r < win.h; ++r) {
    uint8_t* row = t.Row(win.y + r);
    const std::size_t base = static_cast<std::size_t>(win.sy + r) * W + static_cast<std::size_t>(win.sx);
    for (int i = 0; i < win.w; ++i) {
      const int X = win.x + i;
      const uint32_t s = pixel(base + static_cast<std::size_t>(i));
      const uint32_t d = Load<P>(row, X);
      const uint32_t A = s >> 24, inv = 256 - A;
      uint32_t v;
      if constexpr (sizeof(P) == 2) {
        if (rgbOrder && packed != 0) {
          const uint32_t a5 = s >> 27;
          const uint32_t S = packed == native::kPacked565
                                 ? (((s & 0xFC00u) << 11) | ((s >> 8) & 0xF800u) | ((s >> 3) & 0x1Fu))
                                 : (((s & 0xF800u) << 10) | ((s >> 9) & 0x7C00u) | ((s >> 3) & 0x1Fu));
          const uint32_t D = native::Expand(d, packed);
          v = native::Fold(((((S - D) * a5) >> 5) + D) & packed);
        } else {
          v = 0;
          const uint32_t sc[3] = {(s >> 16) & 0xFFu, (s >> 8) & 0xFFu, s & 0xFFu};
          for (int c = 0; c < 3; ++c) {
            const uint32_t M = t.ch[c].mask;
            v += ((((sc[c] * A * M) >> 8) + (d & M) * inv + (M >> 1)) >> 8) & M;
          }
        }
      } else {
        if (rgbOrder) {
          const uint32_t rb = (((((s & 0xFF00FFu) - (d & 0xFF00FFu)) * A) >> 8) + (d & 0xFF00FFu)) & 0xFF00FFu;
          const uint32_t g = (((((s & 0xFF00u) - (d & 0xFF00u)) * A) >> 8) + (d & 0xFF00u)) & 0xFF00u;
          v = g | rb;
        } else {
          v = 0;
          const uint32_t sc[3] = {(s >> 16) & 0xFFu, (s >> 8) & 0xFFu, s & 0xFFu};
          for (int c = 0; c < 3; ++c) {
            const uint32_t M = t.ch[c].mask;
            v += (((((sc[c] * A) >> 8) * M) + (d & M) * inv + (M >> 1)) >> 8) & M;
          }
        }
      }
      Store<P>(row, X, t.Out(v));
    }
  }
}

// The opaque path without the platform's blitter: the display-format values
// copied, transparent pixels left alone when the source has any.
template <typename P>
void OpaqueCopyCore(const Target& t, const Window& win, const Source& src, bool skipTransparent) {
  if (src.indices == nullptr && !skipTransparent) {
    // Every pixel written as it is: rows the compiler can copy in wide steps.
    const uint32_t valueMask = t.valueMask, keep = t.keep;
    if constexpr (sizeof(P) == 4) {
      // Four pixels a step on a 32-bit surface, as the untinted opaque runs.
      for (int r = 0; r < win.h; ++r) {
        const uint32_t* from =
            src.native + static_cast<std::size_t>(win.sy + r) * src.width + static_cast<std::size_t>(win.sx);
        WhiteRun32(t.Row(win.y + r), win.x, from, win.w, true, valueMask, keep);
      }
      return;
    }
    for (int r = 0; r < win.h; ++r) {
      uint8_t* row = t.Row(win.y + r) + static_cast<std::ptrdiff_t>(win.x) * static_cast<std::ptrdiff_t>(sizeof(P));
      const uint32_t* from =
          src.native + static_cast<std::size_t>(win.sy + r) * src.width + static_cast<std::size_t>(win.sx);
      for (int i = 0; i < win.w; ++i) Store<P>(row, i, (from[i] & valueMask) | keep);
    }
    return;
  }
  for (int r = 0; r < win.h; ++r) {
    uint8_t* row = t.Row(win.y + r);
    const std::size_t base = static_cast<std::size_t>(win.sy + r) * src.width + static_cast<std::size_t>(win.sx);
    for (int i = 0; i < win.w; ++i) {
      const uint32_t s = src.At(base + static_cast<std::size_t>(i));
      if (skipTransparent && (s >> 24) == 0) continue;
      Store<P>(row, win.x + i, t.Out(s));
    }
  }
}

// Additive and multiplied blits: runs of zero colour skipped, every other
// pixel summed through the add tables (white, or the source scaled by the
// colour) or multiplied channel by channel.
enum class Mix { AddWhite, AddTinted, Multiply };

template <typename P, int Dir, Mix mix>
void MixCore(const Target& t, const Window& win, const Source& src, const uint32_t* k) {
  const uint32_t m0 = t.ch[0].mask, m1 = t.ch[1].mask, m2 = t.ch[2].mask;
  const uint32_t s0 = t.ch[0].shift, s1 = t.ch[1].shift, s2 = t.ch[2].shift;
  const uint32_t b0 = t.ch[0].bits, b1 = t.ch[1].bits, b2 = t.ch[2].bits;
  const int *T0 = t.ch[0].addTable, *T1 = t.ch[1].addTable, *T2 = t.ch[2].addTable;
  const uint32_t l0 = static_cast<uint32_t>(2 * t.ch[0].max), l1 = static_cast<uint32_t>(2 * t.ch[1].max),
                 l2 = static_cast<uint32_t>(2 * t.ch[2].max);
  const uint32_t k0 = k[0], k1 = k[1], k2 = k[2];
  auto add = [](const int* T, uint32_t last, uint32_t i) { return static_cast<uint32_t>(T[i > last ? last : i]); };
  auto op = [&](uint32_t s, uint32_t d) -> uint32_t {
    if constexpr (mix == Mix::Multiply) {
      return (((((d & m0) >> s0) * ((s & m0) >> s0)) >> b0) << s0) |
             (((((d & m1) >> s1) * ((s & m1) >> s1)) >> b1) << s1) |
             (((((d & m2) >> s2) * ((s & m2) >> s2)) >> b2) << s2);
    } else if constexpr (mix == Mix::AddWhite) {
      return (add(T0, l0, ((d & m0) + (s & m0)) >> s0) << s0) | (add(T1, l1, ((d & m1) + (s & m1)) >> s1) << s1) |
             (add(T2, l2, ((d & m2) + (s & m2)) >> s2) << s2);
    } else {
      return (add(T0, l0, ((d & m0) >> s0) + ((((s & m0) >> s0) * k0) >> 8)) << s0) |
             (add(T1, l1, ((d & m1) >> s1) + ((((s & m1) >> s1) * k1) >> 8)) << s1) |
             (add(T2, l2, ((d & m2) >> s2) + ((((s & m2) >> s2) * k2) >> 8)) << s2);
    }
  };
  WalkRuns<Dir>(t, win, src, [&](uint8_t* row, int dx, std::size_t si, int n) {
    if ((src.At(si) & 0xFFFFFFu) == 0) return;
    for (int i = 0; i < n; ++i) {
      const int X = dx + Dir * i;
      Store<P>(row, X, t.Out(op(src.At(si + static_cast<std::size_t>(i)), Load<P>(row, X))));
    }
  });
}

template <typename P, int Dir>
void AddMulCore(const Target& t, const Window& win, const Source& src, const Color& color, bool multiply) {
  const int ca = static_cast<int>(Chan(color.alpha));
  const uint32_t k[3] = {static_cast<uint32_t>(static_cast<int>(Chan(color.red)) * ca / 255),
                         static_cast<uint32_t>(static_cast<int>(Chan(color.green)) * ca / 255),
                         static_cast<uint32_t>(static_cast<int>(Chan(color.blue)) * ca / 255)};
  // The colour has no effect on a multiplied blit.
  if (multiply) MixCore<P, Dir, Mix::Multiply>(t, win, src, k);
  else if (color == Color::White) MixCore<P, Dir, Mix::AddWhite>(t, win, src, k);
  else MixCore<P, Dir, Mix::AddTinted>(t, win, src, k);
}

// The source of a core, resolved, marked as drawn, with its flags brought
// up to date, and the window clipped to both images.
MemoryImage* PrepareCore(DDImage& dest, Image* src, int x, int y, const Rect& srcRect, bool mirror, Window& win) {
  if (src == nullptr) return nullptr;
  Rect s = srcRect;
  if (src->parent != nullptr) {
    s.x += src->parentRect.x;
    s.y += src->parentRect.y;
    src = src->parent;
  }
  src->drawn = 1;
  auto* m = dynamic_cast<MemoryImage*>(src);
  if (m == nullptr) return nullptr;
  m->CommitBits();
  if (!ClipToBoth(x, y, s, dest.width, dest.height, m->width, m->height, mirror, win)) return nullptr;
  return m;
}

// Locks the destination and clips the window to the locked surface.
bool BeginBlit(DDImage& dest, Target& t, Window& win, bool mirror) {
  if (!native::BeginDraw(dest, t, true)) return false;
  const int w = std::min(win.w, t.width - win.x);
  if (mirror && w > 0) win.sx += win.w - w;  // the right end shows the source's left end
  win.w = w;
  win.h = std::min(win.h, t.height - win.y);
  return true;
}

enum class Core { Normal, Additive, Multiply };

bool SoftwareCore(DDImage& dest, MemoryImage& m, const Window& clipped, const Color& color, Core core, bool mirror) {
  Target t;
  Window win = clipped;
  if (!BeginBlit(dest, t, win, mirror)) return false;
  if (win.w > 0 && win.h > 0) {
    Source src;
    const bool additive = core != Core::Normal;
    if ((core == Core::Additive && !t.hasAddTables) || !FetchSource(m, dest.display, additive, src)) {
      native::EndDraw(dest);
      return false;
    }
    native::ByDepth(t, [&](auto px) {
      using P = decltype(px);
      if (core == Core::Normal) {
        if (mirror) AlphaCore<P, -1>(t, win, src, color);
        else AlphaCore<P, 1>(t, win, src, color);
      } else {
        const bool multiply = core == Core::Multiply;
        if (mirror) AddMulCore<P, -1>(t, win, src, color, multiply);
        else AddMulCore<P, 1>(t, win, src, color, multiply);
      }
    });
  }
  native::EndDraw(dest);
  return true;
}

}  // namespace

bool DDImage::IsCursorArea() const {
  return display != nullptr && (this == display->oldCursorAreaImage || this == display->newCursorAreaImage);
}

bool DDImage::HardwareBlt(DDImage& src, int x, int y, const Rect& srcRect) {
  platform::Surface* dest = GetSurface();
  platform::Surface* from = src.GetSurface();
  if (dest == nullptr || from == nullptr) return false;
  // The platform refuses to blit onto a locked surface: an outer lock is
  // let go for the blit and taken again, with a fresh description.
  const bool relock = lockCount > 0;
  if (relock) dest->Unlock();
  const platform::Rect pd{x, y, x + srcRect.width, y + srcRect.height};
  const platform::Rect ps{srcRect.x, srcRect.y, srcRect.x + srcRect.width, srcRect.y + srcRect.height};
  const unsigned flags = platform::BltWait | (from->ColorKey() ? platform::BltKeySource : 0u);
  const bool ok = platform::Succeeded(dest->Blt(&pd, *from, &ps, flags));
  if (relock) {
    platform::SurfaceLock fresh;
    if (platform::Succeeded(dest->Lock(fresh, platform::LockWait))) lockedDesc = fresh;
  }
  return ok;
}

bool DDImage::BltNormal(Image* src, int x, int y, const Rect& srcRect, const Color& color) {
  Window win;
  MemoryImage* m = PrepareCore(*this, src, x, y, srcRect, false, win);
  if (m == nullptr) return false;
  auto* dsrc = dynamic_cast<DDImage*>(m);
  const bool srcSurface = dsrc != nullptr && dsrc->surface != nullptr;
  const bool white = color == Color::White;
  if (m->isVolatile && !srcSurface && !hardwareOnly && white) {
    Target t;
    if (!BeginBlit(*this, t, win, false)) return false;
    if (win.w > 0 && win.h > 0)
      native::ByDepth(t, [&](auto px) { VolatileCore<decltype(px)>(t, win, *m); });
    native::EndDraw(*this);
    return true;
  }
  if (m->hasAlpha || !white) return SoftwareCore(*this, *m, win, color, Core::Normal, false);
  if (srcSurface && (videoMemory || !dsrc->videoMemory))
    return HardwareBlt(*dsrc, win.x, win.y, Rect(win.sx, win.sy, win.w, win.h));
  Target t;
  if (!BeginBlit(*this, t, win, false)) return false;
  if (win.w > 0 && win.h > 0) {
    Source s;
    if (!FetchSource(*m, display, false, s)) {
      native::EndDraw(*this);
      return false;
    }
    native::ByDepth(t, [&](auto px) { OpaqueCopyCore<decltype(px)>(t, win, s, m->hasTrans); });
  }
  native::EndDraw(*this);
  return true;
}

bool DDImage::BltAdditive(Image* src, int x, int y, const Rect& srcRect, const Color& color) {
  Window win;
  MemoryImage* m = PrepareCore(*this, src, x, y, srcRect, false, win);
  return m != nullptr && SoftwareCore(*this, *m, win, color, Core::Additive, false);
}

bool DDImage::BltMultiply(Image* src, int x, int y, const Rect& srcRect, const Color& color) {
  Window win;
  MemoryImage* m = PrepareCore(*this, src, x, y, srcRect, false, win);
  return m != nullptr && SoftwareCore(*this, *m, win, color, Core::Multiply, false);
}

bool DDImage::BltMirrorNormal(Image* src, int x, int y, const Rect& srcRect, const Color& color) {
  Window win;
  MemoryImage* m = PrepareCore(*this, src, x, y, srcRect, true, win);
  return m != nullptr && SoftwareCore(*this, *m, win, color, Core::Normal, true);
}

bool DDImage::BltMirrorAdditive(Image* src, int x, int y, const Rect& srcRect, const Color& color) {
  Window win;
  MemoryImage* m = PrepareCore(*this, src, x, y, srcRect, true, win);
  return m != nullptr && SoftwareCore(*this, *m, win, color, Core::Additive, true);
}

bool DDImage::BltMirrorMultiply(Image* src, int x, int y, const Rect& srcRect, const Color& color) {
  Window win;
  MemoryImage* m = PrepareCore(*this, src, x, y, srcRect, true, win);
  return m != nullptr && SoftwareCore(*this, *m, win, color, Core::Multiply, true);
}

void DDImage::BlitAt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode,
                     bool mirror) {
  if (src == nullptr) return;
  Rect s = srcRect;
  Image* source = src;
  if (source->parent != nullptr) {
    s.x += source->parentRect.x;
    s.y += source->parentRect.y;
    source = source->parent;
  }
  Window win;
  if (!ClipToBoth(x, y, s, width, height, source->width, source->height, mirror, win)) return;
  source->drawn = 1;
  CommitBits();
  const Rect r(win.sx, win.sy, win.w, win.h);
  if (IsScreenIn3D()) {
    D3DInterface* d3d = Screen3D();
    if (d3d == nullptr) return;
    const float fx = static_cast<float>(win.x), fy = static_cast<float>(win.y);
    if (mirror)
      d3d->BltMirror(source, fx, fy, &r, &color, drawMode, GetCurrentGraphics(), false);
    else
      d3d->Blt(source, fx, fy, &r, &color, drawMode, GetCurrentGraphics(), false);
    return;
  }
  const bool surfaceRoad = !UseMemoryRoad() || (IsCursorArea() && !hasAlpha && !hasTrans);
  if (!surfaceRoad) {
    if (GetBits() == nullptr) return;  // the surface's picture cannot be read: left as it is
    if (mirror) MemoryImage::BltMirror(source, win.x, win.y, r, color, drawMode);
    else MemoryImage::Blt(source, win.x, win.y, r, color, drawMode);
    return;
  }
  bool drew = false;
  switch (drawMode) {
    case 0:
      drew = mirror ? BltMirrorNormal(source, win.x, win.y, r, color) : BltNormal(source, win.x, win.y, r, color);
      break;
    case 1:
      drew = mirror ? BltMirrorAdditive(source, win.x, win.y, r, color)
                    : BltAdditive(source, win.x, win.y, r, color);
      break;
    case 2:
      drew = mirror ? BltMirrorMultiply(source, win.x, win.y, r, color)
                    : BltMultiply(source, win.x, win.y, r, color);
      break;
    default:
      return;
  }
  if (drew) DeleteAllNonSurfaceData();
}

void DDImage::BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                   int drawMode) {
  if (src == nullptr) return;
  (src->parent != nullptr ? src->parent : src)->drawn = 1;
  if (IsScreenIn3D()) {
    D3DInterface* d3d = Screen3D();
    if (d3d == nullptr) return;
    Rect s = srcRect;
    Image* source = src;
    if (source->parent != nullptr) {
      s.x += source->parentRect.x;
      s.y += source->parentRect.y;
      source = source->parent;
    }
    const RectD dest(x, y, s.width, s.height);
    const RectD cut = dest.Intersection(RectD(clipRect.x, clipRect.y, clipRect.width, clipRect.height));
    if (cut.width == dest.width && cut.height == dest.height)
      d3d->Blt(source, x, y, &s, &color, drawMode, GetCurrentGraphics(), true);
    else if (cut.width > 0 && cut.height > 0)
      d3d->BltF(source, x, y, &s, &clipRect, &color, drawMode, GetCurrentGraphics());
    return;
  }
  // The rotated blitter's resampling places the picture at the fraction.
  BltRotated(src, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

void DDImage::Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
  BlitAt(src, x, y, srcRect, color, drawMode, false);
}

void DDImage::BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
  BlitAt(src, x, y, srcRect, color, drawMode, true);
}

}  // namespace Kivo
