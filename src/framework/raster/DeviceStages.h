// Pixel stages of the software 3D device: texture sampling (point or
// bilinear, wrapped or clamped, texel centres at u * width - 0.5), the two
// texture stages (modulate, add, add-signed, select), and the blend of the
// result with the render target by a source and a destination factor, which
// apply to alpha as to colour. Three factor pairs have stages of their own.
//
// Channels are 0 to 255; a product of two channels is rounded, x * y / 255.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "framework/raster/DeviceWalk.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Kivo::raster {

struct Rgba {
  int a = 255;
  int r = 255;
  int g = 255;
  int b = 255;
};

inline int Mul255(int x, int y) {
  const int t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

inline Rgba Unpack(uint32_t c) {
  return Rgba{static_cast<int>(c >> 24), static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
              static_cast<int>(c & 0xFF)};
}

inline uint32_t Pack(const Rgba& c) {
  return static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
         static_cast<uint32_t>(c.b);
}

// An interpolated channel (0 to 255 as a float) as an int, held to 0 .. 255.
inline int Channel(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<int>(v + 0.5f);
}

// A sampled texture in 0xAARRGGBB texels, with its address modes and filter.
struct DeviceTexture {
  const uint32_t* texels = nullptr;
  int width = 0;
  int height = 0;
  uint32_t addressU = 1;  // 1 wrap, 2 mirror, 3 clamp
  uint32_t addressV = 1;
  bool linear = false;
};

inline int Address(int i, int n, uint32_t mode) {
  if (mode == 3) return i < 0 ? 0 : (i >= n ? n - 1 : i);
  if (mode == 2) {
    const int period = 2 * n;
    int m = i % period;
    if (m < 0) m += period;
    return m < n ? m : period - 1 - m;
  }
  if ((n & (n - 1)) == 0) return i & (n - 1);
  int m = i % n;
  return m < 0 ? m + n : m;
}

// A coordinate in texels times 256, rounded, held well inside int range.
inline int Fixed8(float texels) {
  const float f = texels * 256.0f;
  if (!(f > -1.0e9f)) return 0;
  if (f >= 1.0e9f) return 0;
  return static_cast<int>(std::floor(f + 0.5f));
}

inline uint32_t SamplePoint(const DeviceTexture& t, float u, float v) {
  const int x = Address(Fixed8(u * static_cast<float>(t.width)) >> 8, t.width, t.addressU);
  const int y = Address(Fixed8(v * static_cast<float>(t.height)) >> 8, t.height, t.addressV);
  return t.texels[static_cast<intptr_t>(y) * t.width + x];
}

// Four texels mixed by the weights (0 to 255) of the second column and row.
[[gnu::always_inline]] inline uint32_t BilinearMix(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, int wx,
                                                   int wy) {
  const uint32_t w00 = static_cast<uint32_t>((256 - wx) * (256 - wy)), w10 = static_cast<uint32_t>(wx * (256 - wy));
  const uint32_t w01 = static_cast<uint32_t>((256 - wx) * wy), w11 = static_cast<uint32_t>(wx * wy);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sum = ((t00 >> shift) & 0xFF) * w00 + ((t10 >> shift) & 0xFF) * w10 +
                         ((t01 >> shift) & 0xFF) * w01 + ((t11 >> shift) & 0xFF) * w11;
    out |= ((sum + 0x8000u) >> 16) << shift;
  }
  return out;
}

inline uint32_t SampleLinear(const DeviceTexture& t, float u, float v) {
  const int fx = Fixed8(u * static_cast<float>(t.width)) - 128;
  const int fy = Fixed8(v * static_cast<float>(t.height)) - 128;
  const int x0 = fx >> 8, y0 = fy >> 8;
  const int wx = fx & 255, wy = fy & 255;
  const int xa = Address(x0, t.width, t.addressU), xb = Address(x0 + 1, t.width, t.addressU);
  const int ya = Address(y0, t.height, t.addressV), yb = Address(y0 + 1, t.height, t.addressV);
  const uint32_t* ra = t.texels + static_cast<intptr_t>(ya) * t.width;
  const uint32_t* rb = t.texels + static_cast<intptr_t>(yb) * t.width;
  if (wy == 0 && wx == 0) return ra[xa];
  return BilinearMix(ra[xa], ra[xb], rb[xa], rb[xb], wx, wy);
}

inline uint32_t Sample(const DeviceTexture& t, float u, float v) {
  return t.linear ? SampleLinear(t, u, v) : SamplePoint(t, u, v);
}

// One texture stage's operations and arguments.
struct DeviceStageOps {
  uint32_t colorOp = 4;
  uint32_t colorArg1 = 2;
  uint32_t colorArg2 = 1;
  uint32_t alphaOp = 2;
  uint32_t alphaArg1 = 2;
  uint32_t alphaArg2 = 1;
};

inline int StageOp(uint32_t op, int x, int y) {
  switch (op) {
    case 2: return x;
    case 3: return y;
    case 4: return Mul255(x, y);
    case 7: return x + y > 255 ? 255 : x + y;
    case 8: {
      const int s = x + y - 128;
      return s < 0 ? 0 : (s > 255 ? 255 : s);
    }
    default: return x;
  }
}

inline Rgba RunStage(const DeviceStageOps& o, const Rgba& diffuse, const Rgba& current, const Rgba& texture) {
  auto arg = [&](uint32_t which) -> const Rgba& {
    switch (which & 0xF) {
      case 0: return diffuse;
      case 2: return texture;
      default: return current;
    }
  };
  Rgba out;
  if (o.colorOp == 4 && (o.colorArg1 & 0xF) == 2 && (o.colorArg2 & 0xF) == 0) {
    out.r = Mul255(texture.r, diffuse.r);
    out.g = Mul255(texture.g, diffuse.g);
    out.b = Mul255(texture.b, diffuse.b);
  } else {
    const Rgba& c1 = arg(o.colorArg1);
    const Rgba& c2 = arg(o.colorArg2);
    out.r = StageOp(o.colorOp, c1.r, c2.r);
    out.g = StageOp(o.colorOp, c1.g, c2.g);
    out.b = StageOp(o.colorOp, c1.b, c2.b);
  }
  out.a = o.alphaOp == 1 ? current.a : StageOp(o.alphaOp, arg(o.alphaArg1).a, arg(o.alphaArg2).a);
  return out;
}

// What a draw needs per pixel.
struct DevicePixelState {
  DeviceTexture texture0;  // texels null: the stage reads white
  DeviceTexture texture1;
  DeviceStageOps stage0;
  DeviceStageOps stage1;
  bool stage1On = false;
  bool gouraud = true;       // false: every vertex has the colour flat
  Rgba flat;
  // For the span stages: the source of an untextured draw (stage 0 run once
  // on the flat colour), and whether a textured one is tinted by it.
  uint32_t constant = 0xFFFFFFFFu;
  uint32_t srcBlend = 2;
  uint32_t destBlend = 1;
};

enum class DeviceDest { Argb, Xrgb, Rgb565, Rgb555 };
enum class DeviceSampler { None, Point, Linear };
enum class DeviceBlend { Off, SrcAlphaInvSrcAlpha, SrcAlphaOne, ZeroSrcColor, Generic };

template <DeviceDest D> struct DeviceDestTraits;
template <> struct DeviceDestTraits<DeviceDest::Argb> {
  static uint32_t Load(const uint8_t* row, int x) { return reinterpret_cast<const uint32_t*>(row)[x]; }
  static void Store(uint8_t* row, int x, uint32_t c) { reinterpret_cast<uint32_t*>(row)[x] = c; }
};
template <> struct DeviceDestTraits<DeviceDest::Xrgb> {
  static uint32_t Load(const uint8_t* row, int x) { return reinterpret_cast<const uint32_t*>(row)[x] | 0xFF000000u; }
  static void Store(uint8_t* row, int x, uint32_t c) { reinterpret_cast<uint32_t*>(row)[x] = c | 0xFF000000u; }
};
template <> struct DeviceDestTraits<DeviceDest::Rgb565> {
  static uint32_t Load(const uint8_t* row, int x) {
    const uint32_t p = reinterpret_cast<const uint16_t*>(row)[x];
    const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
  }
  static void Store(uint8_t* row, int x, uint32_t c) {
    reinterpret_cast<uint16_t*>(row)[x] =
        static_cast<uint16_t>((c >> 8 & 0xF800u) | (c >> 5 & 0x07E0u) | (c >> 3 & 0x001Fu));
  }
};
template <> struct DeviceDestTraits<DeviceDest::Rgb555> {
  static uint32_t Load(const uint8_t* row, int x) {
    const uint32_t p = reinterpret_cast<const uint16_t*>(row)[x];
    const uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    return 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 | ((b << 3) | (b >> 2));
  }
  static void Store(uint8_t* row, int x, uint32_t c) {
    reinterpret_cast<uint16_t*>(row)[x] =
        static_cast<uint16_t>((c >> 9 & 0x7C00u) | (c >> 6 & 0x03E0u) | (c >> 3 & 0x001Fu));
  }
};

inline int BlendFactor(uint32_t f, int s, int sa, int d, int da) {
  switch (f) {
    case 1: return 0;
    case 2: return 255;
    case 3: return s;
    case 4: return 255 - s;
    case 5: return sa;
    case 6: return 255 - sa;
    case 7: return da;
    case 8: return 255 - da;
    case 9: return d;
    case 10: return 255 - d;
    default: return 0;
  }
}

template <DeviceBlend B> inline Rgba BlendPixel(const DevicePixelState& s, const Rgba& src, const Rgba& dst) {
  auto sat = [](int v) { return v > 255 ? 255 : v; };
  if constexpr (B == DeviceBlend::Off) {
    return src;
  } else if constexpr (B == DeviceBlend::SrcAlphaInvSrcAlpha) {
    const int a = src.a, ia = 255 - src.a;
    return Rgba{sat(Mul255(src.a, a) + Mul255(dst.a, ia)), sat(Mul255(src.r, a) + Mul255(dst.r, ia)),
                sat(Mul255(src.g, a) + Mul255(dst.g, ia)), sat(Mul255(src.b, a) + Mul255(dst.b, ia))};
  } else if constexpr (B == DeviceBlend::SrcAlphaOne) {
    const int a = src.a;
    return Rgba{sat(Mul255(src.a, a) + dst.a), sat(Mul255(src.r, a) + dst.r), sat(Mul255(src.g, a) + dst.g),
                sat(Mul255(src.b, a) + dst.b)};
  } else if constexpr (B == DeviceBlend::ZeroSrcColor) {
    return Rgba{Mul255(dst.a, src.a), Mul255(dst.r, src.r), Mul255(dst.g, src.g), Mul255(dst.b, src.b)};
  } else {
    auto one = [&](int sc, int dc) {
      return sat(Mul255(sc, BlendFactor(s.srcBlend, sc, src.a, dc, dst.a)) +
                 Mul255(dc, BlendFactor(s.destBlend, sc, src.a, dc, dst.a)));
    };
    return Rgba{one(src.a, dst.a), one(src.r, dst.r), one(src.g, dst.g), one(src.b, dst.b)};
  }
}

// The whole pipeline for one pixel: diffuse, stage 0, stage 1, blend, write.
template <DeviceSampler S, DeviceBlend B, DeviceDest D> struct DeviceStage {
  static constexpr int kPixelBytes = D == DeviceDest::Rgb565 || D == DeviceDest::Rgb555 ? 2 : 4;
  const DevicePixelState* s;

  void operator()(uint8_t* row, int x, const float* at) const {
    const Rgba diffuse =
        s->gouraud ? Rgba{Channel(at[0]), Channel(at[1]), Channel(at[2]), Channel(at[3])} : s->flat;
    Rgba texel;
    if constexpr (S == DeviceSampler::Point) texel = Unpack(SamplePoint(s->texture0, at[4], at[5]));
    if constexpr (S == DeviceSampler::Linear) texel = Unpack(SampleLinear(s->texture0, at[4], at[5]));
    Rgba out = RunStage(s->stage0, diffuse, diffuse, texel);
    if (s->stage1On) {
      const Rgba mask = s->texture1.texels ? Unpack(Sample(s->texture1, at[6], at[7])) : Rgba{};
      out = RunStage(s->stage1, diffuse, out, mask);
    }
    using T = DeviceDestTraits<D>;
    if constexpr (B == DeviceBlend::Off) {
      T::Store(row, x, Pack(out));
    } else {
      T::Store(row, x, Pack(BlendPixel<B>(*s, out, Unpack(T::Load(row, x)))));
    }
  }
};

// x rounded to the nearest int, ties to even (the default rounding mode), as
// std::lrint gives it but without a library call; |x| stays below 2^31.
inline int32_t RoundToInt(float x) {
#if defined(__SSE__)
  return _mm_cvtss_si32(_mm_set_ss(x));
#else
  return static_cast<int32_t>(std::lrint(x));
#endif
}

// Two channels at once (bits 0-7 and 16-23) times f, each rounded as Mul255.
inline uint32_t Mul255Pair(uint32_t pair, uint32_t f) {
  const uint32_t t = pair * f + 0x00800080u;
  return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// The blend of one source pixel over one destination pixel, the same as
// BlendPixel for the pairs that have span stages.
template <DeviceBlend B> [[gnu::always_inline]] inline uint32_t BlendPacked(uint32_t src, uint32_t dst) {
  if constexpr (B == DeviceBlend::Off) {
    return src;
  } else if constexpr (B == DeviceBlend::SrcAlphaInvSrcAlpha) {
    // Each channel's two rounded products add up to at most 255.
    const uint32_t a = src >> 24;
    if (a == 255) return src;
    if (a == 0) return dst;
    const uint32_t rb = Mul255Pair(src & 0x00FF00FFu, a) + Mul255Pair(dst & 0x00FF00FFu, 255 - a);
    const uint32_t ag = Mul255Pair((src >> 8) & 0x00FF00FFu, a) + Mul255Pair((dst >> 8) & 0x00FF00FFu, 255 - a);
    return rb | ag << 8;
  } else {
    static_assert(B == DeviceBlend::SrcAlphaOne);
    const uint32_t a = src >> 24;
    if (a == 0) return dst;
    auto sat = [](uint32_t pair) {
      const uint32_t over = pair & 0x01000100u;
      return (pair | (over - (over >> 8))) & 0x00FF00FFu;
    };
    const uint32_t rb = sat(Mul255Pair(src & 0x00FF00FFu, a) + (dst & 0x00FF00FFu));
    const uint32_t ag = sat(Mul255Pair((src >> 8) & 0x00FF00FFu, a) + ((dst >> 8) & 0x00FF00FFu));
    return rb | ag << 8;
  }
}

// The pipeline for draws whose spans can be walked in fixed point: one flat
// colour, no second stage, stage 0 untextured or modulating the texture by
// the colour (Tint: the colour is not white), a blend pair with a span form
// and a 32-bit target. Texture coordinates step in 16.16 texels; a span whose
// samples all lie inside the texture reads it without address modes.
// Single pixels (perspective triangles) take the general stage.
template <DeviceSampler S, DeviceBlend B, DeviceDest D, bool Tint> struct DeviceSpanStage {
  static constexpr int kPixelBytes = DeviceStage<S, B, D>::kPixelBytes;
  // The attributes a span reads: the texture coordinates of stage 0.
  static constexpr unsigned kSpanAttributes = S == DeviceSampler::None ? 0u : (1u << 4 | 1u << 5);
  static constexpr float kLimit = 16384.0f;
  const DevicePixelState* s;
  // The steps along a row, which every span of a triangle shares: set by
  // Prepare before the first span.
  float w = 0, h = 0, du = 0, dv = 0;
  int32_t dU = 0, dV = 0;
  bool stepsHeld = false;
#if defined(__SSE2__)
  __m128i tint = _mm_setzero_si128();
#endif
  using T = DeviceDestTraits<D>;

  // What a screen-aligned quad's rows share: its tint.
  void PrepareRect() {
#if defined(__SSE2__)
    tint = TintLanes();
#endif
  }

  void Prepare(const float* gx) {
    PrepareRect();
    if constexpr (S != DeviceSampler::None) {
      const DeviceTexture& t = s->texture0;
      w = static_cast<float>(t.width);
      h = static_cast<float>(t.height);
      du = gx[4] * w;
      dv = gx[5] * h;
      stepsHeld = std::fabs(du) < kLimit && std::fabs(dv) < kLimit;
      if (stepsHeld) {
        dU = RoundToInt(du * 65536.0f);
        dV = RoundToInt(dv * 65536.0f);
      }
    }
  }

  void operator()(uint8_t* row, int x, const float* at) const { DeviceStage<S, B, D>{s}(row, x, at); }

  [[gnu::always_inline]] uint32_t Source(uint32_t texel) const {
    if constexpr (!Tint) {
      return texel;
    } else {
      const Rgba& d = s->flat;
      return static_cast<uint32_t>(Mul255(static_cast<int>(texel >> 24), d.a)) << 24 |
             static_cast<uint32_t>(Mul255(static_cast<int>((texel >> 16) & 0xFF), d.r)) << 16 |
             static_cast<uint32_t>(Mul255(static_cast<int>((texel >> 8) & 0xFF), d.g)) << 8 |
             static_cast<uint32_t>(Mul255(static_cast<int>(texel & 0xFF), d.b));
    }
  }
  // Both blend pairs leave the target as it is under a source of alpha 0,
  // and source over takes an opaque source as it is: the target is read only
  // when it is mixed.
  [[gnu::always_inline]] void Put(uint8_t* row, int x, uint32_t src) const {
    if constexpr (B == DeviceBlend::Off) {
      T::Store(row, x, src);
    } else {
      const uint32_t a = src >> 24;
      if (a == 0) return;
      if constexpr (B == DeviceBlend::SrcAlphaInvSrcAlpha) {
        if (a == 255) {
          T::Store(row, x, src);
          return;
        }
      }
      T::Store(row, x, BlendPacked<B>(src, T::Load(row, x)));
    }
  }
  // A texel of alpha 0 stays of alpha 0 under the tint.
  [[gnu::always_inline]] void PutTexel(uint8_t* row, int x, uint32_t texel) const {
    if constexpr (B != DeviceBlend::Off) {
      if ((texel >> 24) == 0) return;
    }
    Put(row, x, Source(texel));
  }

#if defined(__SSE2__)
  // The flat colour in the 16-bit lanes of two pixels (blue, green, red,
  // alpha), as PutTexels tints by it.
  __m128i TintLanes() const {
    const Rgba& d = s->flat;
    return _mm_setr_epi16(static_cast<short>(d.b), static_cast<short>(d.g), static_cast<short>(d.r),
                          static_cast<short>(d.a), static_cast<short>(d.b), static_cast<short>(d.g),
                          static_cast<short>(d.r), static_cast<short>(d.a));
  }

  // Mul255 in each 16-bit lane: both factors are channels, so every sum
  // stays below 2^16.
  [[gnu::always_inline]] static __m128i Mul255Lanes(__m128i x, __m128i y) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  }

  // Source for two pixels in 16-bit lanes, then the blend over their
  // target, exactly as Put gives it for a blending pair.
  [[gnu::always_inline]] static __m128i BlendLanes(__m128i src, __m128i dst) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i weighted = Mul255Lanes(src, a);
    if constexpr (B == DeviceBlend::SrcAlphaInvSrcAlpha)
      return _mm_add_epi16(weighted, Mul255Lanes(dst, _mm_sub_epi16(_mm_set1_epi16(255), a)));
    else
      return _mm_add_epi16(weighted, dst);
  }

  // PutTexel for the four pixels from x on. An opaque source under source
  // over weighs the target by 0 and itself by 255, which gives it as it is;
  // a transparent one leaves the target untouched, its top byte included.
  [[gnu::always_inline]] void PutTexels(uint8_t* row, int x, __m128i texels) const {
    static_assert(B == DeviceBlend::SrcAlphaInvSrcAlpha || B == DeviceBlend::SrcAlphaOne);
    const __m128i zero = _mm_setzero_si128();
    __m128i low = _mm_unpacklo_epi8(texels, zero), high = _mm_unpackhi_epi8(texels, zero);
    if constexpr (Tint) {
      low = Mul255Lanes(low, tint);
      high = Mul255Lanes(high, tint);
    }
    __m128i* out = reinterpret_cast<__m128i*>(reinterpret_cast<uint32_t*>(row) + x);
    const __m128i old = _mm_loadu_si128(out);
    const __m128i topByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i dst = D == DeviceDest::Xrgb ? _mm_or_si128(old, topByte) : old;
    __m128i mixed = _mm_packus_epi16(BlendLanes(low, _mm_unpacklo_epi8(dst, zero)),
                                     BlendLanes(high, _mm_unpackhi_epi8(dst, zero)));
    if constexpr (D == DeviceDest::Xrgb) mixed = _mm_or_si128(mixed, topByte);
    const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(_mm_packus_epi16(low, high), 24), zero);
    _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(clear, old), _mm_andnot_si128(clear, mixed)));
  }
#endif

  // The pixels x0 .. x1 - 1 of a row, each taking its own texel line[x].
  [[gnu::always_inline]] void OneToOne(uint8_t* row, int x0, int x1, const uint32_t* line) const {
    int x = x0;
#if defined(__SSE2__)
    if constexpr (B != DeviceBlend::Off) {
      // Four at a time where all four are transparent, or opaque and drawn
      // over as they are.
      const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
      for (; x + 4 <= x1; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(four, zero)) & 0x8888) == 0x8888) continue;
        if constexpr (!Tint && B == DeviceBlend::SrcAlphaInvSrcAlpha) {
          if ((_mm_movemask_epi8(_mm_cmpeq_epi8(four, ones)) & 0x8888) == 0x8888) {
            std::memcpy(reinterpret_cast<uint32_t*>(row) + x, &four, sizeof four);
            continue;
          }
        }
        PutTexels(row, x, four);
      }
    }
#endif
    for (; x < x1; ++x) PutTexel(row, x, line[x]);
  }

  // A row of a screen-aligned quad: the pixel x takes the texel x + column
  // of the texture's row texelRow.
  void Rect(uint8_t* row, int x0, int x1, int texelRow, int column) const {
    if constexpr (S == DeviceSampler::None) {
      for (int x = x0; x < x1; ++x) Put(row, x, s->constant);
    } else {
      const DeviceTexture& t = s->texture0;
      OneToOne(row, x0, x1, t.texels + static_cast<intptr_t>(texelRow) * t.width + column);
    }
  }

  [[gnu::always_inline]] void Span(uint8_t* row, int x0, int x1, const float* v, const float* gx) const {
    const int n = x1 - x0;
    if constexpr (S == DeviceSampler::None) {
      for (int x = x0; x < x1; ++x) Put(row, x, s->constant);
      return;
    } else {
      const DeviceTexture& t = s->texture0;
      const float u0 = v[4] * w, v0 = v[5] * h;
      const float u1 = u0 + du * static_cast<float>(n - 1), v1 = v0 + dv * static_cast<float>(n - 1);
      if (!(stepsHeld && std::fabs(u0) < kLimit && std::fabs(u1) < kLimit && std::fabs(v0) < kLimit &&
            std::fabs(v1) < kLimit)) {
        Slow(row, x0, x1, v, gx);
        return;
      }
      int32_t U = RoundToInt(u0 * 65536.0f), V = RoundToInt(v0 * 65536.0f);
      const int32_t lastU = U + dU * (n - 1), lastV = V + dV * (n - 1);
      const uint32_t* texels = t.texels;
      const int tw = t.width;
      if constexpr (S == DeviceSampler::Point) {
        // Fixed8 rounding: texel = floor(u * width + 1/512).
        auto inside = [](int32_t a, int32_t b, int size) {
          const int32_t lo = (std::min(a, b) + 128) >> 16, hi = (std::max(a, b) + 128) >> 16;
          return lo >= 0 && hi < size;
        };
        if (inside(U, lastU, t.width) && inside(V, lastV, t.height)) {
          // One texel per pixel along one texture row, the 1:1 blits: the
          // steps are near enough to one texel across and none down that the
          // stepped texel and row move monotonically, so when the span's two
          // ends are n - 1 texels apart on one row every pixel between takes
          // the next texel.
          const int32_t firstTexel = (U + 128) >> 16, firstRow = (V + 128) >> 16;
          if (n > 0 && dU > 0x8000 && dU < 0x18000 && dV > -0x8000 && dV < 0x8000 &&
              ((lastU + 128) >> 16) - firstTexel == n - 1 && ((lastV + 128) >> 16) == firstRow) {
            OneToOne(row, x0, x1, texels + static_cast<intptr_t>(firstRow) * tw + firstTexel - x0);
            return;
          }
          for (int x = x0; x < x1; ++x, U += dU, V += dV)
            PutTexel(row, x, texels[static_cast<intptr_t>((V + 128) >> 16) * tw + ((U + 128) >> 16)]);
        } else {
          for (int x = x0; x < x1; ++x, U += dU, V += dV) {
            const int tx = Address((U + 128) >> 16, t.width, t.addressU);
            const int ty = Address((V + 128) >> 16, t.height, t.addressV);
            PutTexel(row, x, texels[static_cast<intptr_t>(ty) * tw + tx]);
          }
        }
      } else {
        // Bilinear: the position in 1/256 texels, less half a texel.
        auto inside = [](int32_t a, int32_t b, int size) {
          const int32_t lo = ((std::min(a, b) + 128) >> 8) - 128, hi = ((std::max(a, b) + 128) >> 8) - 128;
          return lo >= 0 && hi <= (size - 1) * 256;
        };
        const int lastX = t.width - 1, lastY = t.height - 1;
        if (!(inside(U, lastU, t.width) && inside(V, lastV, t.height))) {
          if (t.addressU != 3 || t.addressV != 3) {
            Slow(row, x0, x1, v, gx);
            return;
          }
          // Clamped on both axes (the matrix blits): the footprint's columns
          // and rows are held to the texture one by one.
          for (int x = x0; x < x1; ++x, U += dU, V += dV) {
            const int fx = ((U + 128) >> 8) - 128, fy = ((V + 128) >> 8) - 128;
            const int xa = fx >> 8, ya = fy >> 8;
            const int wx = fx & 255, wy = fy & 255;
            const int ca = std::clamp(xa, 0, lastX), cb = std::clamp(xa + 1, 0, lastX);
            const uint32_t* ra = texels + static_cast<intptr_t>(std::clamp(ya, 0, lastY)) * tw;
            if (wx == 0 && wy == 0) {
              PutTexel(row, x, ra[ca]);
              continue;
            }
            const uint32_t* rb = texels + static_cast<intptr_t>(std::clamp(ya + 1, 0, lastY)) * tw;
            PutTexel(row, x, BilinearMix(ra[ca], ra[cb], rb[ca], rb[cb], wx, wy));
          }
          return;
        }
        for (int x = x0; x < x1; ++x, U += dU, V += dV) {
          const int fx = ((U + 128) >> 8) - 128, fy = ((V + 128) >> 8) - 128;
          const int xa = fx >> 8, ya = fy >> 8;
          const int wx = fx & 255, wy = fy & 255;
          const uint32_t* ra = texels + static_cast<intptr_t>(ya) * tw;
          if (wx == 0 && wy == 0) {
            PutTexel(row, x, ra[xa]);
            continue;
          }
          const int xb = xa < lastX ? xa + 1 : lastX;
          const uint32_t* rb = texels + static_cast<intptr_t>(ya < lastY ? ya + 1 : lastY) * tw;
          PutTexel(row, x, BilinearMix(ra[xa], ra[xb], rb[xa], rb[xb], wx, wy));
        }
      }
    }
  }

  // Spans out of the fixed-point range: pixel by pixel as the general stage.
  void Slow(uint8_t* row, int x0, int x1, const float* v, const float* gx) const {
    float at[kDeviceAttrs];
    for (int k = 0; k < kDeviceAttrs; ++k) at[k] = v[k];
    const DeviceStage<S, B, D> stage{s};
    for (int x = x0; x < x1; ++x) {
      stage(row, x, at);
      for (int k = 0; k < kDeviceAttrs; ++k) at[k] += gx[k];
    }
  }
};

}  // namespace Kivo::raster
