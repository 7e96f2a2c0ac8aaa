// Per-pixel stages of the generated fillers: texture samplers, the
// destination writes for each pixel format, and the textured and Gouraud
// stages assembled from them at compile time.
//
// Colour arithmetic truncates: a channel times a factor of 0 to 255 is
// (channel * factor) >> 8. Colours are 0x00RRGGBB words, straight unless a
// stage says premultiplied (the bilinear sample carries its texels' alpha).
#pragma once

#include "framework/raster/ScanlineWalk.h"
#include "framework/raster/TriangleFiller.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace Kivo::raster {

enum class Dest { Argb, Xrgb, Rgb565, Rgb555 };
enum class Sampler { Nearest, Bilinear };
enum class Modulate { None, Tint, Vertex, VertexTint };

// An interpolated 8.16 channel, held to 0 .. 255.99 so that stepping a few
// units past a vertex whose channel is 0 or 255 cannot wrap to the far end.
inline uint32_t ClampChannel(uint32_t value)
{
    if (static_cast<int32_t>(value) < 0)
        return 0;
    return value > 0xFFFFFFu ? 0xFFFFFFu : value;
}

inline uint32_t Texel(const TextureInfo& tex, uint32_t index)
{
    return index < tex.texelCount ? tex.bits[index] : 0u;
}

// Point sample: column u >> 16 and row v >> 16 as unsigned values.
inline uint32_t SampleNearest(const TextureInfo& tex, uint32_t u, uint32_t v)
{
    return Texel(tex, tex.width * (v >> 16) + (u >> 16));
}

// The texels that point samples along a span take, when they lie one after
// another in the texture: sample n at (u + n du, v + n dv) on one row (dv
// 0), moving a column a pixel (du a little below, at or a little above
// 1.0, as an unscaled picture's span walks), the whole run inside the
// texture. Null otherwise.
inline const uint32_t* NearestRun(const TextureInfo& tex, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                                  std::size_t count)
{
    if (count <= 1 || dv != 0 || du == 0 || du >= 0x20000u)
        return nullptr;
    const uint64_t last = uint64_t{u} + uint64_t{du} * (count - 1);
    // Every step moves the column by 0 or 1 (du up to 1.0) or by 1 or 2
    // (above): by 1 each time when the last column is count - 1 past the
    // first.
    if (last > 0xFFFFFFFFu || (last >> 16) - (u >> 16) != count - 1)
        return nullptr;
    const uint32_t first = tex.width * (v >> 16) + (u >> 16);
    return uint64_t{first} + count <= tex.texelCount ? tex.bits + first : nullptr;
}

// Point samples along a span: sample n at (u + n du, v + n dv), wrapping,
// exactly as SampleNearest gives them one at a time; a run of consecutive
// texels (NearestRun) is copied as it lies.
inline void SampleNearestSpan(const TextureInfo& tex, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                              uint32_t* out, std::size_t count)
{
    if (const uint32_t* run = NearestRun(tex, u, v, du, dv, count)) {
        std::memcpy(out, run, count * sizeof(uint32_t));
        return;
    }
    for (std::size_t n = 0; n < count; ++n, u += du, v += dv)
        out[n] = SampleNearest(tex, u, v);
}

// Bilinear alpha sample, premultiplied: the four texels around the point half
// a texel up and left of (u, v), each weighted by its bilinear weight and its
// own alpha. Indices are not clamped to the row.
inline uint32_t SampleBilinear(const TextureInfo& tex, uint32_t u, uint32_t v)
{
    const uint32_t us = u - 0x8000u;
    const uint32_t vs = v - 0x8000u;
    const int32_t column = static_cast<int32_t>(us) >> 16;
    const int32_t row = static_cast<int32_t>(vs) >> 16;
    const uint32_t i = static_cast<uint32_t>(row) * tex.width + static_cast<uint32_t>(column);
    uint32_t t00, t10, t01, t11;
    if (i < tex.interior) {
        const uint32_t* p = tex.bits + i;
        t00 = p[0];
        t10 = p[1];
        t01 = p[tex.width];
        t11 = p[tex.width + 1];
    } else {
        t00 = Texel(tex, i);
        t10 = Texel(tex, i + 1);
        t01 = Texel(tex, i + tex.width);
        t11 = Texel(tex, i + tex.width + 1);
    }
    const uint32_t fu = (us & 0xFFFEu) + 1;
    const uint32_t fv = (vs & 0xFFFEu) + 1;
    // The four bilinear products from the one product fu * fv: each is
    // below 2^32, so the wrapping sums give them exactly.
    const uint32_t both = fu * fv;
    const uint32_t w00 = (((0x10000u - fu - fv) << 16) + both) >> 16;
    const uint32_t w10 = ((fu << 16) - both) >> 16;
    const uint32_t w01 = ((fv << 16) - both) >> 16;
    const uint32_t w11 = both >> 16;
    const uint32_t k00 = ((t00 >> 24) * w00) >> 16;
    const uint32_t k10 = ((t10 >> 24) * w10) >> 16;
    const uint32_t k01 = ((t01 >> 24) * w01) >> 16;
    const uint32_t k11 = ((t11 >> 24) * w11) >> 16;
    const uint32_t alpha = (k00 + k10 + k01 + k11) & 0xFFu;
    // The colour channels of a texel spread into 16-bit lanes of one 64-bit
    // word (blue, red, green, alpha): one product per texel weighs them all,
    // and since the four alpha weights add up to at most 254 no lane carries.
    auto spread = [](uint32_t t) {
        return static_cast<uint64_t>(t & 0x00FF00FFu) | static_cast<uint64_t>((t >> 8) & 0x00FF00FFu) << 32;
    };
    const uint64_t sum = (spread(t00) * k00 + spread(t10) * k10 + spread(t01) * k01 + spread(t11) * k11) >> 8;
    const uint32_t redBlue = static_cast<uint32_t>(sum) & 0x00FF00FFu;
    const uint32_t green = (static_cast<uint32_t>(sum >> 32) & 0xFFu) << 8;
    return alpha << 24 | redBlue | green;
}

// Bilinear samples along a span: sample n at (u + n du, v + n dv), wrapping,
// exactly as SampleBilinear gives them one at a time.
inline void SampleBilinearSpanScalar(const TextureInfo& tex, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                                     uint32_t* out, std::size_t count)
{
    for (std::size_t n = 0; n < count; ++n, u += du, v += dv)
        out[n] = SampleBilinear(tex, u, v);
}

#if defined(__SSE2__)
// The footprints of four samples at the texel indices at: the texels of each
// corner (top left, top right, bottom left, bottom right), one sample per
// 32-bit lane. Footprints side by side inside the texture (a texel a pixel
// along a row) are four runs of four texels.
inline void GatherFootprints(const TextureInfo& tex, const uint32_t* at, __m128i* t)
{
    if (at[1] == at[0] + 1 && at[2] == at[0] + 2 && at[3] == at[0] + 3 && at[3] < tex.interior && at[3] > at[0]) {
        const uint32_t* p = tex.bits + at[0];
        t[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        t[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        t[2] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + tex.width));
        t[3] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + tex.width + 1));
        return;
    }
    __m128i top[4], bottom[4];
    for (int k = 0; k < 4; ++k) {
        const uint32_t i = at[k];
        if (i < tex.interior) {
            const uint32_t* p = tex.bits + i;
            top[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            bottom[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + tex.width));
        } else {
            top[k] = _mm_setr_epi32(static_cast<int>(Texel(tex, i)), static_cast<int>(Texel(tex, i + 1)), 0, 0);
            bottom[k] = _mm_setr_epi32(static_cast<int>(Texel(tex, i + tex.width)),
                                       static_cast<int>(Texel(tex, i + tex.width + 1)), 0, 0);
        }
    }
    const __m128 top01 = _mm_castsi128_ps(_mm_unpacklo_epi64(top[0], top[1]));
    const __m128 top23 = _mm_castsi128_ps(_mm_unpacklo_epi64(top[2], top[3]));
    const __m128 bottom01 = _mm_castsi128_ps(_mm_unpacklo_epi64(bottom[0], bottom[1]));
    const __m128 bottom23 = _mm_castsi128_ps(_mm_unpacklo_epi64(bottom[2], bottom[3]));
    t[0] = _mm_castps_si128(_mm_shuffle_ps(top01, top23, _MM_SHUFFLE(2, 0, 2, 0)));
    t[1] = _mm_castps_si128(_mm_shuffle_ps(top01, top23, _MM_SHUFFLE(3, 1, 3, 1)));
    t[2] = _mm_castps_si128(_mm_shuffle_ps(bottom01, bottom23, _MM_SHUFFLE(2, 0, 2, 0)));
    t[3] = _mm_castps_si128(_mm_shuffle_ps(bottom01, bottom23, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Four samples at a time: the footprints are gathered, the weights and the
// weighted sums are taken for all four at once in 16-bit
// lanes. Every bilinear weight is a high half of a 16 x 16 product:
// ((0x10000 - fu) (0x10000 - fv)) >> 16 and so on, with fu and fv from 1 to
// 0xFFFF, and each channel's weighted sum stays below 2^16.
inline void SampleBilinearSpanSse2(const TextureInfo& tex, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                                   uint32_t* out, std::size_t count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low16 = _mm_set1_epi32(0xFFFE);
    const __m128i one = _mm_set1_epi32(1);
    const __m128i full = _mm_set1_epi32(0x10000);
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    std::size_t n = 0;
    for (; n + 4 <= count; n += 4) {
        uint32_t us[4], vs[4], at[4];
        for (int k = 0; k < 4; ++k) {
            us[k] = u - 0x8000u;
            vs[k] = v - 0x8000u;
            u += du;
            v += dv;
            at[k] = static_cast<uint32_t>(static_cast<int32_t>(vs[k]) >> 16) * tex.width +
                    static_cast<uint32_t>(static_cast<int32_t>(us[k]) >> 16);
        }
        // The four texels of each corner, one pixel per 32-bit lane.
        __m128i t[4];
        GatherFootprints(tex, at, t);
        const __m128i uv = _mm_setr_epi32(static_cast<int>(us[0]), static_cast<int>(us[1]), static_cast<int>(us[2]),
                                          static_cast<int>(us[3]));
        const __m128i vv = _mm_setr_epi32(static_cast<int>(vs[0]), static_cast<int>(vs[1]), static_cast<int>(vs[2]),
                                          static_cast<int>(vs[3]));
        const __m128i fu = _mm_add_epi32(_mm_and_si128(uv, low16), one);
        const __m128i fv = _mm_add_epi32(_mm_and_si128(vv, low16), one);
        const __m128i gu = _mm_sub_epi32(full, fu);
        const __m128i gv = _mm_sub_epi32(full, fv);
        const __m128i w[4] = {_mm_mulhi_epu16(gu, gv), _mm_mulhi_epu16(fu, gv), _mm_mulhi_epu16(gu, fv),
                              _mm_mulhi_epu16(fu, fv)};
        __m128i alpha = zero, sumLow = zero, sumHigh = zero;
        for (int c = 0; c < 4; ++c) {
            const __m128i k = _mm_mulhi_epu16(_mm_srli_epi32(t[c], 24), w[c]);
            alpha = _mm_add_epi32(alpha, k);
            const __m128i pair = _mm_or_si128(k, _mm_slli_epi32(k, 16));
            sumLow = _mm_add_epi16(sumLow, _mm_mullo_epi16(_mm_unpacklo_epi8(t[c], zero), _mm_unpacklo_epi32(pair, pair)));
            sumHigh = _mm_add_epi16(sumHigh, _mm_mullo_epi16(_mm_unpackhi_epi8(t[c], zero), _mm_unpackhi_epi32(pair, pair)));
        }
        const __m128i channels = _mm_packus_epi16(_mm_srli_epi16(sumLow, 8), _mm_srli_epi16(sumHigh, 8));
        const __m128i result =
            _mm_or_si128(_mm_and_si128(channels, colour), _mm_slli_epi32(_mm_and_si128(alpha, byte), 24));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), result);
    }
    SampleBilinearSpanScalar(tex, u, v, du, dv, out + n, count - n);
}

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define KIVO_RASTER_AVX2 1
// A mask of the first count lanes of eight (count below 8).
__attribute__((target("avx2"))) inline __m256i FirstLanes8(std::size_t count)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Eight words from p, or only the lanes of mask (the others read as 0) when
// not whole; and the same for a store.
__attribute__((target("avx2"))) inline __m256i LoadLanes8(const uint32_t* p, bool whole, __m256i mask)
{
    return whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
                 : _mm256_maskload_epi32(reinterpret_cast<const int*>(p), mask);
}

__attribute__((target("avx2"))) inline void StoreLanes8(uint32_t* p, bool whole, __m256i mask, __m256i x)
{
    if (whole)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x);
    else
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), mask, x);
}

// The texel pairs from bits + offset at the indices at[0], at[1] (low half)
// and at[4], at[5] (high half), each pair a 64-bit word.
__attribute__((target("avx2"), always_inline)) inline __m256 TexelPairs(const uint32_t* bits, const uint32_t* at,
                                                                      uint32_t offset)
{
    auto pair = [bits, offset](uint32_t i) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bits + i + offset));
    };
    const __m128i low = _mm_unpacklo_epi64(pair(at[0]), pair(at[1]));
    const __m128i high = _mm_unpacklo_epi64(pair(at[4]), pair(at[5]));
    return _mm256_castsi256_ps(_mm256_set_m128i(high, low));
}

// The filtered samples of eight footprints t (the texels of each corner,
// a sample a lane) at the fractions fu, fv (1 to 0xFFFF) and their
// complements gu, gv, exactly as SampleBilinear weighs them. Every bilinear
// weight is the high half of a 16 x 16 product, and so is each corner's
// weight times its alpha; each channel's weighted sum stays below 2^16.
__attribute__((target("avx2"), always_inline)) inline __m256i WeighFootprints(const __m256i* t, __m256i fu, __m256i gu,
                                                                            __m256i fv, __m256i gv)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i redBlue = _mm256_set1_epi32(0x00FF00FF);
    const __m256i green = _mm256_set1_epi32(0xFF00);
    const __m256i w[4] = {_mm256_mulhi_epu16(gu, gv), _mm256_mulhi_epu16(fu, gv), _mm256_mulhi_epu16(gu, fv),
                          _mm256_mulhi_epu16(fu, fv)};
    // Red and blue weighed in the two 16-bit halves of each lane, green in
    // the low half alone.
    __m256i alpha = zero, sumRedBlue = zero, sumGreen = zero;
    for (int c = 0; c < 4; ++c) {
        const __m256i k = _mm256_mulhi_epu16(_mm256_srli_epi32(t[c], 24), w[c]);
        alpha = _mm256_add_epi32(alpha, k);
        const __m256i pair = _mm256_or_si256(k, _mm256_slli_epi32(k, 16));
        sumRedBlue = _mm256_add_epi16(sumRedBlue, _mm256_mullo_epi16(_mm256_and_si256(t[c], redBlue), pair));
        sumGreen = _mm256_add_epi16(sumGreen,
                                    _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(t[c], 8), byte), k));
    }
    // Each sum >> 8 in its own byte.
    const __m256i channels = _mm256_or_si256(_mm256_srli_epi16(sumRedBlue, 8), _mm256_and_si256(sumGreen, green));
    return _mm256_or_si256(channels, _mm256_slli_epi32(_mm256_and_si256(alpha, byte), 24));
}

// The eight filtered samples at the points uv, vv (already half a texel up
// and left), exactly as SampleBilinear gives each, in the lanes of wanted
// (lane 0 always among them; the others hold any value). gatherable: the
// texture has at most 2^31 texels, so that every index read fits the
// gathers' signed indices.
__attribute__((target("avx2"), always_inline)) inline __m256i BilinearOctet(const TextureInfo& tex, __m256i uv,
                                                                          __m256i vv, bool gatherable,
                                                                          __m256i wanted)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low16 = _mm256_set1_epi32(0xFFFE);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i full = _mm256_set1_epi32(0x10000);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i width = _mm256_set1_epi32(static_cast<int>(tex.width));
    const __m256i point =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(vv, 16), width), _mm256_srai_epi32(uv, 16));
    const uint32_t first = static_cast<uint32_t>(_mm256_cvtsi256_si32(point));
    const __m256i run = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(first)), lanes);
    // A lane that is not wanted reads lane 0's footprint: it neither leaves
    // the texture nor sends the others down a slower road.
    const __m256i index = _mm256_blendv_epi8(_mm256_set1_epi32(static_cast<int>(first)), point, wanted);
    __m256i t[4];
    const __m256i unwanted = _mm256_xor_si256(wanted, _mm256_set1_epi32(-1));
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi32(point, run), unwanted)) == -1 &&
        first + 7 < tex.interior && first + 7 > first) {
        // Eight footprints side by side inside the texture: each corner
        // is one run of eight texels.
        const uint32_t* p = tex.bits + first;
        t[0] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        t[1] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        t[2] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + tex.width));
        t[3] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + tex.width + 1));
    } else if (gatherable && _mm256_movemask_epi8(_mm256_cmpgt_epi32(
                                 _mm256_set1_epi32(static_cast<int>(tex.interior ^ 0x80000000u)),
                                 _mm256_xor_si256(index, _mm256_set1_epi32(static_cast<int>(0x80000000u))))) == -1) {
        // Footprints apart but all inside the texture (a picture drawn
        // smaller than it is): each footprint's top and bottom pairs are
        // read as 64-bit words, half as many reads as texel by texel (one
        // by one: that is quicker than gathering them), lanes 0, 1, 4, 5 in
        // one register and 2, 3, 6, 7 in the other, so that one shuffle of
        // the two puts each corner's texels in order.
        alignas(32) uint32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        const __m256 top0 = TexelPairs(tex.bits, at, 0);
        const __m256 top1 = TexelPairs(tex.bits, at + 2, 0);
        const __m256 bottom0 = TexelPairs(tex.bits, at, tex.width);
        const __m256 bottom1 = TexelPairs(tex.bits, at + 2, tex.width);
        t[0] = _mm256_castps_si256(_mm256_shuffle_ps(top0, top1, _MM_SHUFFLE(2, 0, 2, 0)));
        t[1] = _mm256_castps_si256(_mm256_shuffle_ps(top0, top1, _MM_SHUFFLE(3, 1, 3, 1)));
        t[2] = _mm256_castps_si256(_mm256_shuffle_ps(bottom0, bottom1, _MM_SHUFFLE(2, 0, 2, 0)));
        t[3] = _mm256_castps_si256(_mm256_shuffle_ps(bottom0, bottom1, _MM_SHUFFLE(3, 1, 3, 1)));
    } else if (gatherable) {
        // Anywhere else each corner is gathered, a texel at or beyond the
        // last reading as 0 as Texel has it (indices compared unsigned, as
        // signed values less 2^31).
        const int* p = reinterpret_cast<const int*>(tex.bits);
        const __m256i signBit = _mm256_set1_epi32(static_cast<int>(0x80000000u));
        const __m256i count = _mm256_set1_epi32(static_cast<int>(tex.texelCount ^ 0x80000000u));
        const __m256i offsets[4] = {zero, one, width, _mm256_add_epi32(width, one)};
        for (int c = 0; c < 4; ++c) {
            const __m256i at = _mm256_add_epi32(index, offsets[c]);
            const __m256i there = _mm256_cmpgt_epi32(count, _mm256_xor_si256(at, signBit));
            t[c] = _mm256_mask_i32gather_epi32(zero, p, at, there, 4);
        }
    } else {
        alignas(32) uint32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        __m128i low[4], high[4];
        GatherFootprints(tex, at, low);
        GatherFootprints(tex, at + 4, high);
        for (int c = 0; c < 4; ++c)
            t[c] = _mm256_set_m128i(high[c], low[c]);
    }
    const __m256i fu = _mm256_add_epi32(_mm256_and_si256(uv, low16), one);
    const __m256i fv = _mm256_add_epi32(_mm256_and_si256(vv, low16), one);
    return WeighFootprints(t, fu, _mm256_sub_epi32(full, fu), fv, _mm256_sub_epi32(full, fv));
}

// The points of an octet of samples from (u, v) on by (du, dv), half a
// texel up and left, with the same wrapping arithmetic as one at a time.
struct OctetPoints {
    uint32_t u, v, du, dv;
    __attribute__((target("avx2"), always_inline)) void Next(__m256i& uv, __m256i& vv)
    {
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        uv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u - 0x8000u)),
                              _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(du)), lanes));
        vv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v - 0x8000u)),
                              _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(dv)), lanes));
        u += 8 * du;
        v += 8 * dv;
    }
};

// The filtered samples of a span along one row of the texture (v the same
// for every sample, moving at most a texel a pixel): the rows' weights are
// the span's, and where the octet's eight footprints lie side by side
// inside the texture (the columns one apart, as a picture drawn at its size
// or a little smaller takes them but where the fraction wraps) they are
// read in place. Exactly BilinearOctet's samples.
struct RowOctets {
    uint32_t rowBase = 0;  // the texel index of column 0 of the footprints' top row
    __m256i fv, gv;

    __attribute__((target("avx2"), always_inline)) static bool Applies(bool gatherable, uint32_t du, uint32_t dv)
    {
        return gatherable && dv == 0 && du != 0 && du <= 0x10000u;
    }
    __attribute__((target("avx2"), always_inline)) RowOctets(const TextureInfo& tex, uint32_t v)
    {
        const uint32_t vs = v - 0x8000u;
        rowBase = static_cast<uint32_t>(static_cast<int32_t>(vs) >> 16) * tex.width;
        const int f = static_cast<int>((vs & 0xFFFEu) + 1);
        fv = _mm256_set1_epi32(f);
        gv = _mm256_set1_epi32(0x10000 - f);
    }
    // The octet from the point u (not yet moved half a texel) by du, into
    // s; false, with nothing read, where its footprints do not lie so.
    __attribute__((target("avx2"), always_inline)) bool Take(const TextureInfo& tex, uint32_t u, uint32_t du,
                                                             __m256i& s) const
    {
        const uint32_t us = u - 0x8000u;
        const int32_t first = static_cast<int32_t>(us) >> 16;
        const int32_t last = static_cast<int32_t>(us + 7 * du) >> 16;
        // Each step moves the column by 0 or 1: by 1 each time when the
        // last is 7 past the first (a signed wrap between gives another
        // difference).
        if (static_cast<int64_t>(last) - first != 7)
            return false;
        const uint32_t at = rowBase + static_cast<uint32_t>(first);
        if (!(at + 7 < tex.interior && at + 7 > at))
            return false;
        const uint32_t* p = tex.bits + at;
        const __m256i t[4] = {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + tex.width)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + tex.width + 1))};
        const __m256i uv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(us)),
                                            _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(du)),
                                                               _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
        const __m256i fu = _mm256_add_epi32(_mm256_and_si256(uv, _mm256_set1_epi32(0xFFFE)), _mm256_set1_epi32(1));
        s = WeighFootprints(t, fu, _mm256_sub_epi32(_mm256_set1_epi32(0x10000), fu), fv, gv);
        return true;
    }
};

// The same eight samples at a time, on processors that have AVX2: each
// 128-bit half holds four samples and takes exactly the four-sample steps
// above (every AVX2 operation used works on the halves apart). The last few
// samples are taken in a whole octet too (the footprints of the lanes past
// the span are read as safely as any) and only theirs are stored.
__attribute__((target("avx2"))) inline void SampleBilinearSpanAvx2(const TextureInfo& tex, uint32_t u, uint32_t v,
                                                                   uint32_t du, uint32_t dv, uint32_t* out,
                                                                   std::size_t count)
{
    const bool gatherable = tex.texelCount <= 0x80000000u;
    OctetPoints points{u, v, du, dv};
    for (std::size_t n = 0; n < count; n += 8) {
        __m256i uv, vv;
        points.Next(uv, vv);
        if (n + 8 <= count) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n),
                                BilinearOctet(tex, uv, vv, gatherable, _mm256_set1_epi32(-1)));
        } else {
            const __m256i wanted = FirstLanes8(count - n);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out + n), wanted,
                                   BilinearOctet(tex, uv, vv, gatherable, wanted));
        }
    }
}

inline bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
#endif

inline void SampleBilinearSpan(const TextureInfo& tex, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                               uint32_t* out, std::size_t count)
{
#if defined(KIVO_RASTER_AVX2)
    if (HasAvx2())
        SampleBilinearSpanAvx2(tex, u, v, du, dv, out, count);
    else
        SampleBilinearSpanSse2(tex, u, v, du, dv, out, count);
#elif defined(__SSE2__)
    SampleBilinearSpanSse2(tex, u, v, du, dv, out, count);
#else
    SampleBilinearSpanScalar(tex, u, v, du, dv, out, count);
#endif
}

// Each channel of c times its factor, >> 8, on the masked fields.
inline uint32_t ScaleChannels(uint32_t c, uint32_t fr, uint32_t fg, uint32_t fb)
{
    return ((((c & 0xFF0000u) * fr) >> 8) & 0xFF0000u) | ((((c & 0xFF00u) * fg) >> 8) & 0xFF00u) |
           ((((c & 0xFFu) * fb) >> 8) & 0xFFu);
}

inline uint32_t ScaleAll(uint32_t c, uint32_t f)
{
    return ((((c & 0xFF00FFu) * f) >> 8) & 0xFF00FFu) | ((((c & 0xFF00u) * f) >> 8) & 0xFF00u);
}

template <Dest D> struct DestTraits;

template <> struct DestTraits<Dest::Argb> {
    using Pixel = uint32_t;

    static void Opaque(Pixel* p, uint32_t c) { *p = c | 0xFF000000u; }

    // Source over a destination that keeps its alpha: the result is the
    // composite of both, divided back to a straight colour.
    static void BlendTerms(Pixel* p, uint32_t sr, uint32_t sg, uint32_t sb, uint32_t a)
    {
        const uint32_t d = *p;
        const uint32_t da = d >> 24;
        const uint32_t t = ((256 - a) * (256 - da)) >> 8;
        const uint32_t n = 256 - t;
        if (n == 0) {
            *p = 0;
            return;
        }
        const uint32_t inv = 256 - a;
        auto channel = [&](uint32_t s, uint32_t dc) {
            const uint32_t x = s + ((dc * da) >> 8) * inv;
            const uint32_t q = x / n;
            return q > 255 ? 255u : q;
        };
        const uint32_t r = channel(sr, (d >> 16) & 0xFF);
        const uint32_t g = channel(sg, (d >> 8) & 0xFF);
        const uint32_t b = channel(sb, d & 0xFF);
        *p = (n - 1) << 24 | r << 16 | g << 8 | b;
    }

    template <bool Premultiplied> static void Blend(Pixel* p, uint32_t c, uint32_t a)
    {
        const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        if constexpr (Premultiplied)
            BlendTerms(p, r * 256, g * 256, b * 256, a);
        else
            BlendTerms(p, ((r * a) >> 8) * 256, ((g * a) >> 8) * 256, ((b * a) >> 8) * 256, a);
    }

    // Untextured blend from 8.16 channels: red keeps 16 bits of fraction,
    // green 8 and blue none.
    static void BlendGouraud(Pixel* p, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
    {
        BlendTerms(p, ((r * a) >> 24) * 256, (((g >> 8) * a) >> 16) * 256, (((b >> 16) * a) >> 8) * 256, a);
    }
};

template <> struct DestTraits<Dest::Xrgb> {
    using Pixel = uint32_t;

    static void Opaque(Pixel* p, uint32_t c) { *p = c | 0xFF000000u; }

    template <bool Premultiplied> static void Blend(Pixel* p, uint32_t c, uint32_t a)
    {
        const uint32_t source = Premultiplied ? (c & 0xFFFFFFu) : ScaleAll(c, a);
        *p = (source + ScaleAll(*p, 255 - a)) | 0xFF000000u;
    }

    static void BlendGouraud(Pixel* p, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
    {
        Blend<false>(p, (r & 0xFF0000u) | ((g >> 8) & 0xFF00u) | (b >> 16), a);
    }
};

template <uint32_t RedShift, uint32_t RedMask, uint32_t GreenShift, uint32_t GreenMask, uint32_t RbMask>
struct Dest16 {
    using Pixel = uint16_t;

    static uint32_t Pack(uint32_t c)
    {
        return ((c >> RedShift) & RedMask) | ((c >> GreenShift) & GreenMask) | ((c >> 3) & 0x1Fu);
    }

    static void Opaque(Pixel* p, uint32_t c) { *p = static_cast<Pixel>(Pack(c)); }

    template <bool Premultiplied> static void Blend(Pixel* p, uint32_t c, uint32_t a)
    {
        const uint32_t source = Pack(Premultiplied ? c : ScaleAll(c, a));
        const uint32_t d = *p;
        const uint32_t q = (255 - a) >> 3;
        const uint32_t dest = ((((d & RbMask) * q) >> 5) & RbMask) | ((((d & GreenMask) * q) >> 5) & GreenMask);
        *p = static_cast<Pixel>(source + dest);
    }

    static void BlendGouraud(Pixel* p, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
    {
        Blend<false>(p, (r & 0xFF0000u) | ((g >> 8) & 0xFF00u) | (b >> 16), a);
    }
};

template <> struct DestTraits<Dest::Rgb565> : Dest16<8, 0xF800u, 5, 0x07E0u, 0xF81Fu> {};
template <> struct DestTraits<Dest::Rgb555> : Dest16<9, 0x7C00u, 6, 0x03E0u, 0x7C1Fu> {};

// Textured stage: sample, base alpha, modulation by tint and/or vertex
// colours, then an opaque write (alpha 240 or more) or a blend.
template <Dest D, Sampler S, bool TextureAlpha, Modulate M> struct TexturedStage {
    using Traits = DestTraits<D>;
    using Pixel = typename Traits::Pixel;
    static constexpr bool kBilinear = S == Sampler::Bilinear;
    static constexpr unsigned kMask =
        kAttrTexture | ((M == Modulate::Vertex || M == Modulate::VertexTint) ? kAttrColour : 0u);

    const TextureInfo* texture;
    const TintColor* tint;

    void operator()(Pixel* p, const uint32_t* at) const
    {
        Write(p, at, kBilinear ? SampleBilinear(*texture, at[4], at[5]) : SampleNearest(*texture, at[4], at[5]));
    }

    // A whole span of count pixels from p, the attributes starting at at and
    // moving by step per pixel: the samples are taken a run at a time, then
    // written, eight or four at a time on a 32-bit destination.
    void Span(Pixel* p, uint32_t* at, const int32_t* step, int64_t count) const
        requires(kBilinear || sizeof(Pixel) == 4)
    {
#if defined(KIVO_RASTER_AVX2)
        // Filtered samples on a 32-bit target are taken and written an
        // octet at a time, with no run between.
        if constexpr (kBilinear && sizeof(Pixel) == 4) {
            if (HasAvx2()) {
                WriteOctets<true>(p, at, step, nullptr, count);
                return;
            }
        }
#endif
        constexpr int64_t kRun = 64;
        uint32_t samples[kRun];
        while (count > 0) {
            int64_t n = count < kRun ? count : kRun;
            const uint32_t* from = samples;
            if constexpr (kBilinear) {
                SampleBilinearSpan(*texture, at[4], at[5], static_cast<uint32_t>(step[4]),
                                   static_cast<uint32_t>(step[5]), samples, static_cast<std::size_t>(n));
            } else if (const uint32_t* run = NearestRun(*texture, at[4], at[5], static_cast<uint32_t>(step[4]),
                                                          static_cast<uint32_t>(step[5]), static_cast<std::size_t>(count))) {
                // The texels lie in a row as the pixels do: read in place,
                // the whole span at once.
                from = run;
                n = count;
            } else {
                SampleNearestSpan(*texture, at[4], at[5], static_cast<uint32_t>(step[4]),
                                  static_cast<uint32_t>(step[5]), samples, static_cast<std::size_t>(n));
            }
            int64_t i = 0;
#if defined(__SSE2__)
            if constexpr (sizeof(Pixel) == 4) {
#if defined(KIVO_RASTER_AVX2)
                if (HasAvx2())
                    i = WriteOctets<false>(p, at, step, from, n);
#endif
                i += WriteQuads(p + i, at, step, from + i, n - i);
            }
            p += i;
#endif
            for (; i < n; ++i, ++p) {
                Write(p, at, from[i]);
                for (int k = 0; k < kAttrCount; ++k)
                    if (kMask & (1u << k))
                        at[k] += static_cast<uint32_t>(step[k]);
            }
            count -= n;
        }
    }

#if defined(__SSE2__)
    // Write for four pixels at a time on a 32-bit destination, with the same
    // arithmetic in 32-bit lanes: every product is below 2^16, so the
    // 16-bit multiply gives it whole. The opaque pixels are stored at once;
    // the partly covered ones are blended in the lanes on an opaque target
    // and one by one on a target that keeps its alpha. Writes the whole quads of
    // the n samples from p on, moves the attributes past them and answers
    // how many pixels that was.
    int64_t WriteQuads(Pixel* p, uint32_t* at, const int32_t* step, const uint32_t* samples, int64_t n) const
    {
        constexpr bool kVertex = M == Modulate::Vertex || M == Modulate::VertexTint;
        const __m128i byte = _mm_set1_epi32(0xFF);
        const __m128i topByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        __m128i colour[4] = {};  // a, r, g, b of the vertex colours, 8.16
        __m128i colourStep[4] = {};
        __m128i tintLane[4] = {};
        if constexpr (kVertex) {
            for (int k = 0; k < 4; ++k) {
                const uint32_t d = static_cast<uint32_t>(step[k]);
                colour[k] = _mm_setr_epi32(static_cast<int>(at[k]), static_cast<int>(at[k] + d),
                                           static_cast<int>(at[k] + 2 * d), static_cast<int>(at[k] + 3 * d));
                colourStep[k] = _mm_set1_epi32(static_cast<int>(4 * d));
            }
        }
        if constexpr (M == Modulate::Tint || M == Modulate::VertexTint) {
            tintLane[0] = _mm_set1_epi32(static_cast<int>(tint->a));
            tintLane[1] = _mm_set1_epi32(static_cast<int>(tint->r));
            tintLane[2] = _mm_set1_epi32(static_cast<int>(tint->g));
            tintLane[3] = _mm_set1_epi32(static_cast<int>(tint->b));
        }
        // (x * f) >> 8 for lanes below 2^8 (x) and 2^8 (f).
        auto scale = [](__m128i x, __m128i f) { return _mm_srli_epi32(_mm_mullo_epi16(x, f), 8); };
        int64_t i = 0;
        for (; i + 4 <= n; i += 4, p += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i));
            const __m128i sampleAlpha = TextureAlpha ? _mm_srli_epi32(s, 24) : _mm_set1_epi32(255);
            __m128i a = sampleAlpha;
            __m128i r = _mm_and_si128(_mm_srli_epi32(s, 16), byte);
            __m128i g = _mm_and_si128(_mm_srli_epi32(s, 8), byte);
            __m128i b = _mm_and_si128(s, byte);
            if constexpr (M != Modulate::None) {
                __m128i f[4];
                if constexpr (M == Modulate::Tint) {
                    for (int k = 0; k < 4; ++k)
                        f[k] = tintLane[k];
                } else {
                    for (int k = 0; k < 4; ++k) {
                        f[k] = ClampChannels(colour[k]);
                        colour[k] = _mm_add_epi32(colour[k], colourStep[k]);
                        f[k] = M == Modulate::Vertex ? _mm_srli_epi32(f[k], 16) : MulShift24(tintLane[k], f[k]);
                    }
                }
                a = scale(a, f[0]);
                r = scale(r, f[1]);
                g = scale(g, f[2]);
                b = scale(b, f[3]);
                if constexpr (kBilinear) {
                    r = scale(r, f[0]);
                    g = scale(g, f[0]);
                    b = scale(b, f[0]);
                }
            }
            const __m128i c = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r, 16), _mm_slli_epi32(g, 8)), b);
            const __m128i live = TextureAlpha ? _mm_cmpgt_epi32(sampleAlpha, _mm_set1_epi32(8)) : _mm_set1_epi32(-1);
            const __m128i opaque = _mm_and_si128(live, _mm_cmpgt_epi32(a, _mm_set1_epi32(239)));
            const int opaqueBits = _mm_movemask_ps(_mm_castsi128_ps(opaque));
            const int blendBits = _mm_movemask_ps(_mm_castsi128_ps(live)) & ~opaqueBits;
            __m128i* out = reinterpret_cast<__m128i*>(p);
            if constexpr (D == Dest::Xrgb) {
                // The blends in the lanes too: the source (straight ones
                // weighed by their alpha) plus the target weighed by 255 - a.
                if (blendBits != 0) {
                    const __m128i old = _mm_loadu_si128(out);
                    const __m128i source = kBilinear ? c : ScaleAll4(c, a);
                    const __m128i mixed = _mm_or_si128(
                        _mm_add_epi32(source, ScaleAll4(old, _mm_sub_epi32(byte, a))), topByte);
                    const __m128i blend = _mm_andnot_si128(opaque, live);
                    _mm_storeu_si128(out, _mm_or_si128(_mm_or_si128(_mm_and_si128(opaque, _mm_or_si128(c, topByte)),
                                                                    _mm_and_si128(blend, mixed)),
                                                       _mm_andnot_si128(live, old)));
                    continue;
                }
            }
            if (opaqueBits == 0xF) {
                _mm_storeu_si128(out, _mm_or_si128(c, topByte));
            } else if (opaqueBits != 0) {
                const __m128i old = _mm_loadu_si128(out);
                _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(opaque, _mm_or_si128(c, topByte)),
                                                   _mm_andnot_si128(opaque, old)));
            }
            if (blendBits != 0) {
                alignas(16) uint32_t cs[4], as[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(cs), c);
                _mm_store_si128(reinterpret_cast<__m128i*>(as), a);
                for (int k = 0; k < 4; ++k)
                    if (blendBits & (1 << k))
                        Traits::template Blend<kBilinear>(p + k, cs[k], as[k]);
            }
        }
        for (int k = 0; k < kAttrCount; ++k)
            if (kMask & (1u << k))
                at[k] += static_cast<uint32_t>(i) * static_cast<uint32_t>(step[k]);
        return i;
    }

#if defined(KIVO_RASTER_AVX2)
    // WriteQuads eight pixels at a time on processors that have AVX2, with
    // the same lane arithmetic ((t * c) >> 24 of a tinted vertex colour fits
    // one 32-bit product).
    // Sampling: the samples are taken here (filtered), not read from
    // samples.
    template <bool Sampling>
    __attribute__((target("avx2"))) int64_t WriteOctets(Pixel* p, uint32_t* at, const int32_t* step,
                                                        const uint32_t* samples, int64_t n) const
    {
        [[maybe_unused]] const bool gatherable = texture->texelCount <= 0x80000000u;
        [[maybe_unused]] OctetPoints points{at[4], at[5], static_cast<uint32_t>(step[4]),
                                            static_cast<uint32_t>(step[5])};
        [[maybe_unused]] const bool alongRow =
            Sampling && RowOctets::Applies(gatherable, static_cast<uint32_t>(step[4]), static_cast<uint32_t>(step[5]));
        [[maybe_unused]] const RowOctets row(*texture, at[5]);
        constexpr bool kVertex = M == Modulate::Vertex || M == Modulate::VertexTint;
        constexpr bool kTint = M == Modulate::Tint || M == Modulate::VertexTint;
        [[maybe_unused]] const __m256i zero = _mm256_setzero_si256();
        const __m256i byte = _mm256_set1_epi32(0xFF);
        const __m256i topByte = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
        [[maybe_unused]] const __m256i channelTop = _mm256_set1_epi32(0xFFFFFF);
        [[maybe_unused]] const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        __m256i colour[4] = {}; // a, r, g, b of the vertex colours, 8.16
        __m256i colourStep[4] = {};
        __m256i tintLane[4] = {};
        if constexpr (kVertex) {
            for (int k = 0; k < 4; ++k) {
                const __m256i d = _mm256_set1_epi32(step[k]);
                colour[k] = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(at[k])), _mm256_mullo_epi32(d, lanes));
                colourStep[k] = _mm256_slli_epi32(d, 3);
            }
        }
        if constexpr (kTint) {
            tintLane[0] = _mm256_set1_epi32(static_cast<int>(tint->a));
            tintLane[1] = _mm256_set1_epi32(static_cast<int>(tint->r));
            tintLane[2] = _mm256_set1_epi32(static_cast<int>(tint->g));
            tintLane[3] = _mm256_set1_epi32(static_cast<int>(tint->b));
        }
        // The tint's factors as the bytes of a word lie, blue first, in
        // 16-bit lanes; and the second factors of a filtered sample.
        [[maybe_unused]] __m256i tintWords = zero, tintAlphaWords = zero;
        [[maybe_unused]] bool whiteTint = false;
        // What a tint of 255 takes off each byte: 1 off each factor's
        // product, twice off a filtered sample's colour.
        [[maybe_unused]] const __m256i whiteTake = _mm256_set1_epi32(kBilinear ? 0x01020202 : 0x01010101);
        if constexpr (M == Modulate::Tint) {
            whiteTint = tint->a == 255 && tint->r == 255 && tint->g == 255 && tint->b == 255;
            const auto word = [](uint32_t v) { return static_cast<short>(v); };
            tintWords = _mm256_set_epi16(word(tint->a), word(tint->r), word(tint->g), word(tint->b), word(tint->a),
                                         word(tint->r), word(tint->g), word(tint->b), word(tint->a), word(tint->r),
                                         word(tint->g), word(tint->b), word(tint->a), word(tint->r), word(tint->g),
                                         word(tint->b));
            tintAlphaWords = _mm256_set_epi16(256, word(tint->a), word(tint->a), word(tint->a), 256, word(tint->a),
                                              word(tint->a), word(tint->a), 256, word(tint->a), word(tint->a),
                                              word(tint->a), 256, word(tint->a), word(tint->a), word(tint->a));
        }
        // The last few pixels are taken in a whole octet too, its lanes past
        // the span neither read nor written.
        for (int64_t i = 0; i < n; i += 8, p += 8) {
            const bool whole = i + 8 <= n;
            const __m256i inSpan = whole ? _mm256_set1_epi32(-1) : FirstLanes8(static_cast<std::size_t>(n - i));
            __m256i s;
            if constexpr (Sampling) {
                if (!(alongRow && whole && row.Take(*texture, points.u, points.du, s))) {
                    __m256i uv, vv;
                    points.Next(uv, vv);
                    s = BilinearOctet(*texture, uv, vv, gatherable, inSpan);
                } else {
                    points.u += 8 * points.du;
                }
            } else {
                s = LoadLanes8(samples + i, whole, inSpan);
            }
            const __m256i sampleAlpha = TextureAlpha ? _mm256_srli_epi32(s, 24) : _mm256_set1_epi32(255);
            __m256i a, c;
            if constexpr (M == Modulate::Tint) {
                // The same products channel by channel in the 16-bit lanes
                // of the word's bytes: each by its tint factor, then (a
                // filtered sample being premultiplied) the colour by the
                // tint's alpha and the alpha by 256. A factor of 255 takes
                // 1 off a byte, down to 0 ((x * 255) >> 8 is x - 1 from 1 to
                // 256): a tint of 255 in every channel is a subtraction.
                const __m256i whole = TextureAlpha ? s : _mm256_or_si256(s, topByte);
                if (whiteTint) {
                    const __m256i tinted = _mm256_subs_epu8(whole, whiteTake);
                    a = _mm256_srli_epi32(tinted, 24);
                    c = _mm256_and_si256(tinted, channelTop);
                } else {
                    __m256i low = _mm256_unpacklo_epi8(whole, zero), high = _mm256_unpackhi_epi8(whole, zero);
                    low = _mm256_srli_epi16(_mm256_mullo_epi16(low, tintWords), 8);
                    high = _mm256_srli_epi16(_mm256_mullo_epi16(high, tintWords), 8);
                    if constexpr (kBilinear) {
                        low = _mm256_srli_epi16(_mm256_mullo_epi16(low, tintAlphaWords), 8);
                        high = _mm256_srli_epi16(_mm256_mullo_epi16(high, tintAlphaWords), 8);
                    }
                    const __m256i tinted = _mm256_packus_epi16(low, high);
                    a = _mm256_srli_epi32(tinted, 24);
                    c = _mm256_and_si256(tinted, channelTop);
                }
            } else {
            __m256i ch[4] = {sampleAlpha, _mm256_and_si256(_mm256_srli_epi32(s, 16), byte),
                             _mm256_and_si256(_mm256_srli_epi32(s, 8), byte), _mm256_and_si256(s, byte)};
            if constexpr (M != Modulate::None) {
                __m256i f[4];
                for (int k = 0; k < 4; ++k) {
                    if constexpr (kVertex) {
                        // ClampChannel in each lane.
                        const __m256i held = _mm256_min_epi32(_mm256_max_epi32(colour[k], zero), channelTop);
                        colour[k] = _mm256_add_epi32(colour[k], colourStep[k]);
                        f[k] = kTint ? _mm256_srli_epi32(_mm256_mullo_epi32(tintLane[k], held), 24)
                                     : _mm256_srli_epi32(held, 16);
                    } else {
                        f[k] = tintLane[k];
                    }
                }
                // (x * f) >> 8 for lanes below 2^8.
                for (int k = 0; k < 4; ++k)
                    ch[k] = _mm256_srli_epi32(_mm256_mullo_epi16(ch[k], f[k]), 8);
                if constexpr (kBilinear)
                    for (int k = 1; k < 4; ++k)
                        ch[k] = _mm256_srli_epi32(_mm256_mullo_epi16(ch[k], f[0]), 8);
            }
            a = ch[0];
            c = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(ch[1], 16), _mm256_slli_epi32(ch[2], 8)), ch[3]);
            }
            const __m256i live =
                TextureAlpha ? _mm256_and_si256(inSpan, _mm256_cmpgt_epi32(sampleAlpha, _mm256_set1_epi32(8))) : inSpan;
            const __m256i opaque = _mm256_and_si256(live, _mm256_cmpgt_epi32(a, _mm256_set1_epi32(239)));
            const int opaqueBits = _mm256_movemask_ps(_mm256_castsi256_ps(opaque));
            const int blendBits = _mm256_movemask_ps(_mm256_castsi256_ps(live)) & ~opaqueBits;
            if constexpr (D == Dest::Xrgb) {
                // The blends in the lanes too, as in WriteQuads.
                if (blendBits != 0) {
                    const __m256i old = LoadLanes8(p, whole, inSpan);
                    const __m256i source = kBilinear ? c : ScaleAll8(c, a);
                    const __m256i mixed = _mm256_or_si256(
                        _mm256_add_epi32(source, ScaleAll8(old, _mm256_sub_epi32(byte, a))), topByte);
                    const __m256i blend = _mm256_andnot_si256(opaque, live);
                    StoreLanes8(p, whole, inSpan,
                                _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(opaque, _mm256_or_si256(c, topByte)),
                                                                _mm256_and_si256(blend, mixed)),
                                                _mm256_andnot_si256(live, old)));
                    continue;
                }
            }
            if (opaqueBits == 0xFF) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_or_si256(c, topByte));
            } else if (opaqueBits != 0) {
                const __m256i old = LoadLanes8(p, whole, inSpan);
                StoreLanes8(p, whole, inSpan,
                            _mm256_or_si256(_mm256_and_si256(opaque, _mm256_or_si256(c, topByte)),
                                            _mm256_andnot_si256(opaque, old)));
            }
            if (blendBits != 0) {
                alignas(32) uint32_t cs[8], as[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(cs), c);
                _mm256_store_si256(reinterpret_cast<__m256i*>(as), a);
                for (int k = 0; k < 8; ++k)
                    if (blendBits & (1 << k))
                        Traits::template Blend<kBilinear>(p + k, cs[k], as[k]);
            }
        }
        for (int k = 0; k < kAttrCount; ++k)
            if (kMask & (1u << k))
                at[k] += static_cast<uint32_t>(n) * static_cast<uint32_t>(step[k]);
        return n;
    }
#endif

    // ScaleAll in each lane: the colour channels of x times f (0 to 255),
    // >> 8; the top byte cleared.
    static __m128i ScaleAll4(__m128i x, __m128i f)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i pair = _mm_or_si128(f, _mm_slli_epi32(f, 16));
        const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi32(pair, pair)), 8);
        const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi32(pair, pair)), 8);
        return _mm_and_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(0x00FFFFFF));
    }

#if defined(KIVO_RASTER_AVX2)
    __attribute__((target("avx2"))) static __m256i ScaleAll8(__m256i x, __m256i f)
    {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i pair = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
        const __m256i low =
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), _mm256_unpacklo_epi32(pair, pair)), 8);
        const __m256i high =
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), _mm256_unpackhi_epi32(pair, pair)), 8);
        return _mm256_and_si256(_mm256_packus_epi16(low, high), _mm256_set1_epi32(0x00FFFFFF));
    }
#endif

    // ClampChannel in each lane.
    static __m128i ClampChannels(__m128i v)
    {
        const __m128i top = _mm_set1_epi32(0xFFFFFF);
        v = _mm_andnot_si128(_mm_cmpgt_epi32(_mm_setzero_si128(), v), v);
        const __m128i over = _mm_cmpgt_epi32(v, top);
        return _mm_or_si128(_mm_and_si128(over, top), _mm_andnot_si128(over, v));
    }

    // (t * c) >> 24 in each lane, t below 2^8 and c below 2^24.
    static __m128i MulShift24(__m128i t, __m128i c)
    {
        const __m128i even = _mm_mul_epu32(t, c);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(t, 32), _mm_srli_epi64(c, 32));
        const __m128i low = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                               _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
        return _mm_srli_epi32(low, 24);
    }
#endif

    void Write(Pixel* p, const uint32_t* at, uint32_t s) const
    {
        uint32_t a = TextureAlpha ? s >> 24 : 255u;
        if (TextureAlpha && a <= 8)
            return;
        uint32_t c = s & 0xFFFFFFu;
        if constexpr (M != Modulate::None) {
            uint32_t ma, mr, mg, mb;
            if constexpr (M == Modulate::Tint) {
                ma = tint->a;
                mr = tint->r;
                mg = tint->g;
                mb = tint->b;
            } else if constexpr (M == Modulate::Vertex) {
                ma = ClampChannel(at[0]) >> 16;
                mr = ClampChannel(at[1]) >> 16;
                mg = ClampChannel(at[2]) >> 16;
                mb = ClampChannel(at[3]) >> 16;
            } else {
                ma = (tint->a * ClampChannel(at[0])) >> 24;
                mr = (tint->r * ClampChannel(at[1])) >> 24;
                mg = (tint->g * ClampChannel(at[2])) >> 24;
                mb = (tint->b * ClampChannel(at[3])) >> 24;
            }
            a = (a * ma) >> 8;
            c = ScaleChannels(c, mr, mg, mb);
            if constexpr (kBilinear)
                c = ScaleAll(c, ma);
        }
        if (a >= 240)
            Traits::Opaque(p, c);
        else
            Traits::template Blend<kBilinear>(p, c, a);
    }
};

// Untextured stage with vertex colours (8.16 channels).
template <Dest D> struct GouraudStage {
    using Traits = DestTraits<D>;
    using Pixel = typename Traits::Pixel;
    static constexpr unsigned kMask = kAttrColour;

    void operator()(Pixel* p, const uint32_t* at) const
    {
        const uint32_t a = ClampChannel(at[0]);
        const uint32_t r = ClampChannel(at[1]);
        const uint32_t g = ClampChannel(at[2]);
        const uint32_t b = ClampChannel(at[3]);
        if (a > 0xF00000u)
            Traits::Opaque(p, (r & 0xFF0000u) | ((g >> 8) & 0xFF00u) | (b >> 16));
        else if (a > 0x80000u)
            Traits::BlendGouraud(p, r, g, b, a >> 16);
    }
};

} // namespace Kivo::raster
