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
// Four pixels at a time in 16-bit lanes: red and green are (d k + s a) >> 8,
// blue (d k >> 8) + (s a >> 8), as OpaqueBlend's packed sums give them; the
// blue sum is the same as (d k with its low byte cleared + s a) >> 8.
inline void OpaqueBlendSpanSse2(const uint32_t* src, uint32_t* dest, int count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i k256 = _mm_set1_epi16(256);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i all = _mm_set1_epi32(255);
  const __m128i keep = _mm_set_epi16(-1, -1, -1, static_cast<short>(0xFF00), -1, -1, -1, static_cast<short>(0xFF00));
  auto half = [&](__m128i s, __m128i d, __m128i a) {
    const __m128i x = _mm_and_si128(_mm_mullo_epi16(d, _mm_sub_epi16(k256, a)), keep);
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_mullo_epi16(s, a)), 8);
  };
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
    const __m128i a = _mm_srli_epi32(s, 24);
    const __m128i pair = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    const __m128i low = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(pair, pair));
    const __m128i high = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(pair, pair));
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
// Over an opaque pixel OverBlend keeps alpha 255 and weighs the colour by s
// and the pixel by 256 - s; four such pixels are blended at once, any group
// holding another alpha one pixel at a time.
inline void OverBlendSpanSse2(uint32_t c, uint32_t s, uint32_t* dest, int count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i colour = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(c)), zero),
                                         _mm_set1_epi16(static_cast<short>(s)));
  const __m128i weight = _mm_set1_epi16(static_cast<short>(256 - s));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, opaque), opaque)) != 0xFFFF) {
      OverBlendSpanScalar(c, s, dest + i, 4);
      continue;
    }
    const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), weight), colour), 8);
    const __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), weight), colour), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_or_si128(_mm_packus_epi16(low, high), opaque));
  }
  OverBlendSpanScalar(c, s, dest + i, count - i);
}
#endif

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
