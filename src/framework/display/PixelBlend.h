#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Per-pixel blends shared by the memory-image fills, lines and blits. All
// arithmetic is on packed 0xAARRGGBB words with straight alpha.
namespace Kivo::pixel {

// Over blend of colour c with source alpha s (0-255) onto d: the blend of
// fills, anti-aliased lines and coverage spans.
inline uint32_t OverBlend(uint32_t c, uint32_t s, uint32_t d) {
  const uint32_t da = d >> 24;
  const uint32_t n = da + (255 - da) * s / 255;
  if (n == 0) return 0;
  const uint32_t ws = s * 255 / n;
  const uint32_t wd = 256 - ws;
  const uint32_t r = ((((c >> 16) & 0xFF) * ws + ((d >> 16) & 0xFF) * wd) >> 8) & 0xFF;
  const uint32_t g = ((((c >> 8) & 0xFF) * ws + ((d >> 8) & 0xFF) * wd) >> 8) & 0xFF;
  const uint32_t b = (((c & 0xFF) * ws + (d & 0xFF) * wd) >> 8) & 0xFF;
  return (n << 24) | (r << 16) | (g << 8) | b;
}

// Blit blend of source pixel sp with its alpha s (1-255) onto d; red and blue
// are blended together as a masked pair.
inline uint32_t BlitBlend(uint32_t sp, uint32_t s, uint32_t d) {
  const uint32_t da = d >> 24;
  const uint32_t n = da + (255 - da) * s / 255;
  const uint32_t ws = s * 255 / n;
  const uint32_t wd = 256 - ws;
  const uint32_t rb = ((((d & 0x00FF00FFu) * wd) >> 8) + (((sp & 0x00FF00FFu) * ws) >> 8)) & 0x00FF00FFu;
  const uint32_t g = ((((d & 0x0000FF00u) * wd) >> 8) + (((sp & 0x0000FF00u) * ws) >> 8)) & 0x0000FF00u;
  return (n << 24) | rb | g;
}

// Blend of a source pixel with its own alpha s onto an opaque destination.
inline uint32_t OpaqueBlend(uint32_t sp, uint32_t s, uint32_t d) {
  const uint32_t k = 256 - s;
  return 0xFF000000u |
         (((((d & 0x00FF00FFu) * k) >> 8) + (((sp & 0x00FF00FFu) * s) >> 8)) & 0x00FF00FFu) |
         (((((d & 0x0000FF00u) * k) >> 8) + (((sp & 0x0000FF00u) * s) >> 8)) & 0x0000FF00u);
}

// A run of source pixels over an opaque destination, each by its own alpha:
// opaque ones copied, transparent ones skipped, others by OpaqueBlend.
inline void OpaqueBlendSpanScalar(const uint32_t* src, uint32_t* dest, int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t sp = src[i];
    const uint32_t sa = sp >> 24;
    const uint32_t blended = OpaqueBlend(sp, sa, dest[i]);
    dest[i] = sa == 255 ? sp : (sa == 0 ? dest[i] : blended);
  }
}

#if defined(__SSE2__)
// Each pixel's weight in the four 16-bit lanes of its channels: the low
// two pixels' and the high two's.
inline void SpreadWeightsSse2(__m128i w, __m128i& low, __m128i& high) {
  const __m128i pair = _mm_or_si128(w, _mm_slli_epi32(w, 16));
  low = _mm_unpacklo_epi32(pair, pair);
  high = _mm_unpackhi_epi32(pair, pair);
}

// Two pixels' channels in 16-bit lanes, s over d by the weights w in the
// lanes: (d (256 - w) with the blue lane's low byte cleared + s w) >> 8.
inline __m128i PackedBlendSse2(__m128i s, __m128i d, __m128i w) {
  const __m128i keep = _mm_set_epi16(-1, -1, -1, static_cast<short>(0xFF00), -1, -1, -1, static_cast<short>(0xFF00));
  const __m128i x = _mm_and_si128(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(256), w)), keep);
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_mullo_epi16(s, w)), 8);
}

// Four pixels at a time in 16-bit lanes: red and green are (d k + s a) >> 8,
// blue (d k >> 8) + (s a >> 8), as OpaqueBlend's packed sums give them; the
// blue sum is the same as (d k with its low byte cleared + s a) >> 8.
inline void OpaqueBlendSpanSse2(const uint32_t* src, uint32_t* dest, int count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i all = _mm_set1_epi32(255);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
    const __m128i a = _mm_srli_epi32(s, 24);
    __m128i wl, wh;
    SpreadWeightsSse2(a, wl, wh);
    const __m128i low = PackedBlendSse2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), wl);
    const __m128i high = PackedBlendSse2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), wh);
    const __m128i blended = _mm_or_si128(_mm_packus_epi16(low, high), opaque);
    const __m128i full = _mm_cmpeq_epi32(a, all);
    const __m128i none = _mm_cmpeq_epi32(a, zero);
    const __m128i kept = _mm_or_si128(_mm_and_si128(full, s), _mm_and_si128(none, d));
    const __m128i result = _mm_or_si128(kept, _mm_andnot_si128(_mm_or_si128(full, none), blended));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), result);
  }
  OpaqueBlendSpanScalar(src + i, dest + i, count - i);
}
#endif

// A run of pixels under colour c with alpha s, each by OverBlend.
inline void OverBlendSpanScalar(uint32_t c, uint32_t s, uint32_t* dest, int count) {
  for (int i = 0; i < count; ++i) dest[i] = OverBlend(c, s, dest[i]);
}

#if defined(__SSE2__)
// The weights of the straight-alpha blends of source alphas s onto pixels
// of alphas da (both 0-255 in 32-bit lanes), four at a time:
// n = da + (255 - da) s / 255 and ws = 255 s / n, exactly. The first
// quotient is (x + 1 + (x >> 8)) >> 8 for x below 2^16; the second is taken
// in single floats, whose rounding of a quotient below 2^16 stays within
// half a unit of the last place (at most 2^-9), nearer than the 1 / n that
// a quotient with a fraction lies from the next whole number. A lane with n
// 0 gets a weight that the callers never use.
inline void BlendWeightsSse2(__m128i s, __m128i da, __m128i& n, __m128i& ws) {
  const __m128i k255 = _mm_set1_epi32(255);
  const __m128i x = _mm_mullo_epi16(_mm_sub_epi32(k255, da), s);
  n = _mm_add_epi32(da, _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8));
  ws = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_mullo_epi16(s, k255)), _mm_cvtepi32_ps(n)));
}

// Over an opaque pixel OverBlend keeps alpha 255 and weighs the colour by s
// and the pixel by 256 - s; four such pixels are blended at once. Any other
// group takes each pixel's own weights, four at a time as well.
inline void OverBlendSpanSse2(uint32_t c, uint32_t s, uint32_t* dest, int count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(c)), zero);
  const __m128i colour = _mm_mullo_epi16(colour16, _mm_set1_epi16(static_cast<short>(s)));
  const __m128i weight = _mm_set1_epi16(static_cast<short>(256 - s));
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(s));
  const __m128i k256 = _mm_set1_epi16(256);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, opaque), opaque)) != 0xFFFF) {
      __m128i n, ws, low, high;
      BlendWeightsSse2(alpha, _mm_srli_epi32(d, 24), n, ws);
      SpreadWeightsSse2(ws, low, high);
      // (c ws + d (256 - ws)) >> 8 in every channel; the alpha lane is n.
      const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(colour16, low),
                                                      _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(k256, low))),
                                        8);
      const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(colour16, high),
                                                      _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(k256, high))),
                                        8);
      const __m128i rgb = _mm_andnot_si128(opaque, _mm_packus_epi16(lo, hi));
      // A clear pixel under a clear colour becomes 0.
      const __m128i none = _mm_cmpeq_epi32(n, zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i),
                       _mm_andnot_si128(none, _mm_or_si128(rgb, _mm_slli_epi32(n, 24))));
      continue;
    }
    const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), weight), colour), 8);
    const __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), weight), colour), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_or_si128(_mm_packus_epi16(low, high), opaque));
  }
  OverBlendSpanScalar(c, s, dest + i, count - i);
}
#endif

// A run of source pixels onto any destination, each by BlitBlend with its
// own alpha; a transparent source pixel leaves its destination as it is.
inline void BlitBlendSpanScalar(const uint32_t* src, uint32_t* dest, int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t s = src[i] >> 24;
    if (s != 0) dest[i] = BlitBlend(src[i], s, dest[i]);
  }
}

#if defined(__SSE2__)
// Four pixels at a time with their own weights: red and green are
// (d wd + s ws) >> 8, blue (d wd >> 8) + (s ws >> 8), as BlitBlend's packed
// sums give them.
inline void BlitBlendSpanSse2(const uint32_t* src, uint32_t* dest, int count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i a = _mm_srli_epi32(s, 24);
    const __m128i clear = _mm_cmpeq_epi32(a, zero);
    if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
    __m128i n, ws, low, high;
    BlendWeightsSse2(a, _mm_srli_epi32(d, 24), n, ws);
    SpreadWeightsSse2(ws, low, high);
    const __m128i lo = PackedBlendSse2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), low);
    const __m128i hi = PackedBlendSse2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), high);
    const __m128i blended = _mm_or_si128(_mm_and_si128(_mm_packus_epi16(lo, hi), rgb), _mm_slli_epi32(n, 24));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i),
                     _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, blended)));
  }
  BlitBlendSpanScalar(src + i, dest + i, count - i);
}
#endif

inline void BlitBlendSpan(const uint32_t* src, uint32_t* dest, int count) {
#if defined(__SSE2__)
  BlitBlendSpanSse2(src, dest, count);
#else
  BlitBlendSpanScalar(src, dest, count);
#endif
}

inline void OverBlendSpan(uint32_t c, uint32_t s, uint32_t* dest, int count) {
#if defined(__SSE2__)
  OverBlendSpanSse2(c, s, dest, count);
#else
  OverBlendSpanScalar(c, s, dest, count);
#endif
}

inline void OpaqueBlendSpan(const uint32_t* src, uint32_t* dest, int count) {
#if defined(__SSE2__)
  OpaqueBlendSpanSse2(src, dest, count);
#else
  OpaqueBlendSpanScalar(src, dest, count);
#endif
}

}  // namespace Kivo::pixel
