// Blits of memory images at an integer position: normal (plain, grey,
// colour and run-length roads) and additive, each also mirrored.
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/display/AppImageServices.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/PixelBlend.h"

namespace Kivo {

namespace {

// The clipped blit window: destination origin, source origin and size.
struct BlitWindow {
  int dx = 0, dy = 0;  // destination pixel of the window's top-left
  int sx = 0, sy = 0;  // source pixel of the window's top-left
  int w = 0, h = 0;
};

// Clips the blit of srcRect at (x, y) to the destination and to the source
// image, so that no pixel outside either is touched. The destination clip
// keeps the source window's start (callers clip mirrored blits themselves);
// columns cut off the source land, mirrored, at the other end of the window.
bool ClipBlit(int x, int y, const Rect& srcRect, int destW, int destH, int srcW, int srcH, bool mirror,
              BlitWindow& out) {
  const Rect win = Rect(x, y, srcRect.width, srcRect.height).Intersection(Rect(0, 0, destW, destH));
  if (win.width <= 0 || win.height <= 0) return false;
  long long sx = static_cast<long long>(srcRect.x) + win.x - x;
  long long sy = static_cast<long long>(srcRect.y) + win.y - y;
  long long dx = win.x, dy = win.y, w = win.width, h = win.height;
  if (sx < 0) {
    if (!mirror) dx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  if (sx + w > srcW) {
    if (mirror) dx += sx + w - srcW;
    w = srcW - sx;
  }
  if (sy + h > srcH) h = srcH - sy;
  if (w <= 0 || h <= 0) return false;
  out = BlitWindow{static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(sx),
                   static_cast<int>(sy), static_cast<int>(w), static_cast<int>(h)};
  return true;
}

// Source pixel access: the 32-bit bits, or palette entries by index.
struct BitsSource {
  const uint32_t* bits;
  uint32_t operator()(std::size_t i) const { return bits[i]; }
};
struct PaletteSource {
  const uint32_t* palette;
  const uint8_t* indices;
  uint32_t operator()(std::size_t i) const { return palette[indices[i]]; }
};

// Runs op(sourcePixel, destinationPixel&) over the window; the destination
// moves left when mirrored, the source always moves right.
template <typename Source, typename Op>
void ForEachPixel(const Source& src, int srcW, uint32_t* dest, int destW, const BlitWindow& win,
                  bool mirror, Op op) {
  const std::ptrdiff_t step = mirror ? -1 : 1;
  for (int r = 0; r < win.h; ++r) {
    const std::size_t si = static_cast<std::size_t>(win.sy + r) * static_cast<std::size_t>(srcW) +
                           static_cast<std::size_t>(win.sx);
    uint32_t* d = dest + static_cast<std::ptrdiff_t>(win.dy + r) * destW + win.dx + (mirror ? win.w - 1 : 0);
    for (int c = 0; c < win.w; ++c, d += step) op(src(si + static_cast<std::size_t>(c)), *d);
  }
}

// Runs of opaque or transparent pixels at least this long are copied or
// skipped whole; shorter runs and translucent runs are gathered into one span
// and blended per pixel without branches.
constexpr int kLongRun = 8;
// Rows narrower than this are blended in one span without walking runs.
constexpr int kWholeRow = 48;

// The run-length road over an opaque destination.
template <typename Source>
void RunLengthRoad(const Source& src, MemoryImage& srcImg, uint32_t* dest, int destW, const BlitWindow& win,
                   bool mirror) {
  const uint8_t* rl = srcImg.GetRLAlphaData();
  const int srcW = srcImg.width;
  const std::ptrdiff_t step = mirror ? -1 : 1;
  for (int r = 0; r < win.h; ++r) {
    std::size_t si = static_cast<std::size_t>(win.sy + r) * static_cast<std::size_t>(srcW) +
                     static_cast<std::size_t>(win.sx);
    uint32_t* d = dest + static_cast<std::ptrdiff_t>(win.dy + r) * destW + win.dx + (mirror ? win.w - 1 : 0);
    int remaining = win.w;
    if constexpr (std::is_same_v<Source, BitsSource>) {
      // A narrow row is blended whole, as fast as its runs could be walked.
      if (!mirror && remaining < kWholeRow) {
        pixel::OpaqueBlendSpan(src.bits + si, d, remaining);
        continue;
      }
    }
    while (remaining > 0) {
      int run = rl[si];
      if (run < 1) run = 1;
      if (run > remaining) run = remaining;
      const uint32_t a = src(si) >> 24;
      if (run >= kLongRun && a == 255) {
        // Runs longer than 255 are stored as several: copy them as one.
        while (run < remaining && (src(si + static_cast<std::size_t>(run)) >> 24) == 255) {
          int next = rl[si + static_cast<std::size_t>(run)];
          if (next < 1) next = 1;
          run = std::min(run + next, remaining);
        }
        if constexpr (std::is_same_v<Source, BitsSource>) {
          if (!mirror) {
            std::memcpy(d, src.bits + si, static_cast<std::size_t>(run) * sizeof(uint32_t));
            d += run;
          } else {
            for (int i = 0; i < run; ++i, d += step) *d = src(si + static_cast<std::size_t>(i));
          }
        } else {
          for (int i = 0; i < run; ++i, d += step) *d = src(si + static_cast<std::size_t>(i));
        }
      } else if (run >= kLongRun && a == 0) {
        d += step * run;
      } else {
        // Gather the following short or translucent runs into one span.
        int span = run;
        while (span < remaining) {
          const std::size_t j = si + static_cast<std::size_t>(span);
          int next = rl[j];
          if (next < 1) next = 1;
          if (next > remaining - span) next = remaining - span;
          const uint32_t na = src(j) >> 24;
          if (next >= kLongRun && (na == 0 || na == 255)) break;
          span += next;
        }
        bool done = false;
        if constexpr (std::is_same_v<Source, BitsSource>) {
          if (!mirror) {
            pixel::OpaqueBlendSpan(src.bits + si, d, span);
            d += span;
            done = true;
          }
        }
        for (int i = 0; !done && i < span; ++i, d += step) {
          const uint32_t sp = src(si + static_cast<std::size_t>(i));
          const uint32_t sa = sp >> 24;
          const uint32_t blended = pixel::OpaqueBlend(sp, sa, *d);
          *d = sa == 255 ? sp : (sa == 0 ? *d : blended);
        }
        run = span;
      }
      si += static_cast<std::size_t>(run);
      remaining -= run;
    }
  }
}

// The tinted road along one row, left to right: op(source, destination) for
// each pixel, four opaque destination pixels at a time where SSE2 serves.
// Over an opaque pixel the weights are s and 256 - s, and red and green come
// out as (d (256 - s) + (p s c >> 8)) >> 8, blue as (d (256 - s) >> 8) +
// (p s c >> 16); p s fits 16 bits, so p s c is a 16 x 16 product.
template <typename Op>
void TintedRow(const uint32_t* src, uint32_t* dest, int count, uint32_t ca, uint32_t cr, uint32_t cg, uint32_t cb,
               Op op) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i k256 = _mm_set1_epi16(256);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(ca));
  const __m128i one = _mm_set1_epi32(1);
  const auto c16 = [](uint32_t v) { return static_cast<short>(v); };
  const __m128i channel = _mm_set_epi16(0, c16(cr), c16(cg), c16(cb), 0, c16(cr), c16(cg), c16(cb));
  const __m128i blue = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
  auto half = [&](__m128i sp, __m128i d, __m128i s) {
    const __m128i t = _mm_mullo_epi16(sp, s);
    const __m128i high = _mm_mulhi_epu16(t, channel);
    const __m128i mid = _mm_or_si128(_mm_slli_epi16(high, 8), _mm_srli_epi16(_mm_mullo_epi16(t, channel), 8));
    const __m128i x = _mm_mullo_epi16(d, _mm_sub_epi16(k256, s));
    const __m128i redGreen = _mm_srli_epi16(_mm_add_epi16(x, mid), 8);
    const __m128i b = _mm_add_epi16(_mm_srli_epi16(x, 8), high);
    return _mm_or_si128(_mm_and_si128(blue, b), _mm_andnot_si128(blue, redGreen));
  };
  for (; i + 4 <= count; i += 4) {
    const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // Four transparent source pixels change nothing.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(sp, 24), zero)) == 0xFFFF) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, opaque), opaque)) != 0xFFFF) {
      for (int j = i; j < i + 4; ++j) op(src[j], dest[j]);
      continue;
    }
    // s = a ca / 255, exactly, as (x + 1 + (x >> 8)) >> 8 for x below 2^16.
    const __m128i x = _mm_mullo_epi16(_mm_srli_epi32(sp, 24), alpha);
    const __m128i s = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, one), _mm_srli_epi32(x, 8)), 8);
    const __m128i pair = _mm_or_si128(s, _mm_slli_epi32(s, 16));
    const __m128i low = half(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(pair, pair));
    const __m128i high = half(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(pair, pair));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_or_si128(_mm_packus_epi16(low, high), opaque));
  }
#endif
  for (; i < count; ++i) op(src[i], dest[i]);
}

template <typename Source>
void NormalRoads(const Source& src, MemoryImage& srcImg, uint32_t* dest, int destW, const BlitWindow& win,
                 bool mirror, const Color& color, bool runLength) {
  const int srcW = srcImg.width;
  if (runLength) {
    RunLengthRoad(src, srcImg, dest, destW, win, mirror);
    return;
  }
  if (color == Color::White) {
    if constexpr (std::is_same_v<Source, BitsSource>) {
      if (!mirror) {
        for (int r = 0; r < win.h; ++r)
          pixel::BlitBlendSpan(src.bits + static_cast<std::size_t>(win.sy + r) * static_cast<std::size_t>(srcW) +
                                   static_cast<std::size_t>(win.sx),
                               dest + static_cast<std::ptrdiff_t>(win.dy + r) * destW + win.dx, win.w);
        return;
      }
    }
    ForEachPixel(src, srcW, dest, destW, win, mirror, [](uint32_t sp, uint32_t& d) {
      const uint32_t s = sp >> 24;
      if (s != 0) d = pixel::BlitBlend(sp, s, d);
    });
    return;
  }
  const uint32_t ca = static_cast<uint32_t>(color.alpha) & 0xFF;
  auto weights = [](uint32_t s, uint32_t d, uint32_t& n, uint32_t& ws, uint32_t& wd) {
    const uint32_t da = d >> 24;
    if (da == 255) {  // an opaque pixel stays opaque and weighs the source by s
      n = 255;
      ws = s;
      wd = 256 - s;
      return;
    }
    n = da + (255 - da) * s / 255;
    ws = s * 255 / n;
    wd = 256 - ws;
  };
  if (color.red == color.green && color.green == color.blue) {
    const uint32_t c = static_cast<uint32_t>(color.red) & 0xFF;
    ForEachPixel(src, srcW, dest, destW, win, mirror, [&](uint32_t sp, uint32_t& d) {
      const uint32_t s = (sp >> 24) * ca / 255;
      if (s == 0) return;
      uint32_t n, ws, wd;
      weights(s, d, n, ws, wd);
      const uint32_t rb = ((((d & 0x00FF00FFu) * wd) >> 8) +
                           (((((sp & 0x00FF00FFu) * c) >> 8) & 0x00FF00FFu) * ws >> 8)) & 0x00FF00FFu;
      const uint32_t g = ((((d & 0x0000FF00u) * wd) >> 8) + (((sp & 0x0000FF00u) * c * ws) >> 16)) & 0x0000FF00u;
      d = (n << 24) | rb | g;
    });
    return;
  }
  const uint32_t cr = static_cast<uint32_t>(color.red) & 0xFF, cg = static_cast<uint32_t>(color.green) & 0xFF,
                 cb = static_cast<uint32_t>(color.blue) & 0xFF;
  auto tinted = [&](uint32_t sp, uint32_t& d) {
    const uint32_t s = (sp >> 24) * ca / 255;
    if (s == 0) return;
    uint32_t n, ws, wd;
    weights(s, d, n, ws, wd);
    const uint32_t blue = ((((d & 0xFF) * wd) >> 8) + (((sp & 0xFF) * ws * cb) >> 16)) & 0xFF;
    const uint32_t green = ((((d & 0x0000FF00u) * wd) >> 8) + (((sp & 0x0000FF00u) * ws * cg) >> 16)) & 0x0000FF00u;
    const uint32_t red = ((((d & 0x00FF0000u) * wd) >> 8) + (((((sp & 0x00FF0000u) * ws) >> 8) * cr) >> 8)) & 0x00FF0000u;
    d = (n << 24) | red | green | blue;
  };
  if constexpr (std::is_same_v<Source, BitsSource>) {
    if (!mirror) {
      for (int r = 0; r < win.h; ++r)
        TintedRow(src.bits + static_cast<std::size_t>(win.sy + r) * static_cast<std::size_t>(srcW) +
                      static_cast<std::size_t>(win.sx),
                  dest + static_cast<std::ptrdiff_t>(win.dy + r) * destW + win.dx, win.w, ca, cr, cg, cb, tinted);
      return;
    }
  }
  ForEachPixel(src, srcW, dest, destW, win, mirror, tinted);
}

template <typename Source>
void AdditiveRoads(const Source& src, const MemoryImage& srcImg, uint32_t* dest, int destW,
                   const BlitWindow& win, bool mirror, const Color& color, const uint8_t* T) {
  const int srcW = srcImg.width;
  auto write = [T](uint32_t& d, uint32_t ar, uint32_t ag, uint32_t ab) {
    d = (d & 0xFF000000u) | static_cast<uint32_t>(T[((d >> 16) & 0xFF) + ar]) << 16 |
        static_cast<uint32_t>(T[((d >> 8) & 0xFF) + ag]) << 8 | T[(d & 0xFF) + ab];
  };
  const bool alpha = srcImg.hasAlpha;
  if (color == Color::White) {
    if (alpha) {
      ForEachPixel(src, srcW, dest, destW, win, mirror, [&](uint32_t sp, uint32_t& d) {
        const uint32_t s = sp >> 24;
        write(d, (((sp >> 16) & 0xFF) * s) >> 8, (((sp >> 8) & 0xFF) * s) >> 8, ((sp & 0xFF) * s) >> 8);
      });
    } else {
      ForEachPixel(src, srcW, dest, destW, win, mirror, [&](uint32_t sp, uint32_t& d) {
        write(d, (sp >> 16) & 0xFF, (sp >> 8) & 0xFF, sp & 0xFF);
      });
    }
    return;
  }
  auto weighted = [&](int c) { return static_cast<uint32_t>(std::clamp(c * color.alpha / 255, 0, 255)); };
  const uint32_t mr = weighted(color.red), mg = weighted(color.green), mb = weighted(color.blue);
  if (alpha) {
    ForEachPixel(src, srcW, dest, destW, win, mirror, [&](uint32_t sp, uint32_t& d) {
      const uint32_t s = sp >> 24;
      write(d, (((sp >> 16) & 0xFF) * mr * s) >> 16, (((sp >> 8) & 0xFF) * mg * s) >> 16,
            ((((sp & 0xFF) * mb) >> 8) * s) >> 8);
    });
  } else {
    ForEachPixel(src, srcW, dest, destW, win, mirror, [&](uint32_t sp, uint32_t& d) {
      write(d, (((sp >> 16) & 0xFF) * mr) >> 8, (((sp >> 8) & 0xFF) * mg) >> 8, ((sp & 0xFF) * mb) >> 8);
    });
  }
}

// A blit of an image onto itself whose windows overlap reads the source
// through a copy of its rows, so it draws what a copy of the source would.
// Gives the bits to read from.
const uint32_t* ReadableSource(const uint32_t* srcBits, const uint32_t* dest, int srcW, const BlitWindow& win,
                               std::vector<uint32_t>& copy) {
  if (srcBits != dest) return srcBits;
  const bool apart = win.sx + win.w <= win.dx || win.dx + win.w <= win.sx || win.sy + win.h <= win.dy ||
                     win.dy + win.h <= win.sy;
  if (apart) return srcBits;
  const std::size_t words = static_cast<std::size_t>(win.sy + win.h) * static_cast<std::size_t>(srcW);
  copy.assign(srcBits, srcBits + words);
  return copy.data();
}

}  // namespace

void MemoryImage::Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
  if (drawMode != 0 && drawMode != 1) return;
  Rect s = srcRect;
  src = ResolveSource(src, s);
  if (src == nullptr) return;
  if (drawMode == 0) BlitCoreNormal(src, x, y, s, color, false);
  else BlitCoreAdditive(src, x, y, s, color, false);
}

void MemoryImage::BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                            int drawMode) {
  if (drawMode != 0 && drawMode != 1) return;
  Rect s = srcRect;
  src = ResolveSource(src, s);
  if (src == nullptr) return;
  if (drawMode == 0) BlitCoreNormal(src, x, y, s, color, true);
  else BlitCoreAdditive(src, x, y, s, color, true);
}

void MemoryImage::BlitCoreNormal(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                                 bool mirror) {
  auto* s = dynamic_cast<MemoryImage*>(src);
  if (s == nullptr) return;
  BlitWindow win;
  if (!ClipBlit(x, y, srcRect, width, height, s->width, s->height, mirror, win)) return;
  const bool runLength = !hasAlpha && !hasTrans && color == Color::White;
  // A source or destination whose picture cannot be read (a surface image
  // that cannot be locked) is left as it is.
  const bool indexed = s->palette != nullptr && s->colorIndices != nullptr;
  const uint32_t* srcBits = indexed ? nullptr : s->GetBits();
  if (!indexed && srcBits == nullptr) return;
  uint32_t* dest = GetBits();
  if (dest == nullptr) return;
  std::vector<uint32_t> copy;
  if (indexed)
    NormalRoads(PaletteSource{s->palette, s->colorIndices}, *s, dest, width, win, mirror, color, runLength);
  else
    NormalRoads(BitsSource{ReadableSource(srcBits, dest, s->width, win, copy)}, *s, dest, width, win, mirror,
                color, runLength);
  BitsChanged();
}

void MemoryImage::BlitCoreAdditive(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                                   bool mirror) {
  auto* s = dynamic_cast<MemoryImage*>(src);
  if (s == nullptr) return;
  BlitWindow win;
  if (ClipBlit(x, y, srcRect, width, height, s->width, s->height, mirror, win)) {
    const bool indexed = s->palette != nullptr && s->colorIndices != nullptr;
    const uint32_t* srcBits = indexed ? nullptr : s->GetBits();
    if (!indexed && srcBits == nullptr) return;
    uint32_t* dest = GetBits();
    if (dest == nullptr) return;
    const uint8_t* T = app->AddClampTable();
    std::vector<uint32_t> copy;
    if (indexed)
      AdditiveRoads(PaletteSource{s->palette, s->colorIndices}, *s, dest, width, win, mirror, color, T);
    else
      AdditiveRoads(BitsSource{ReadableSource(srcBits, dest, s->width, win, copy)}, *s, dest, width, win, mirror,
                    color, T);
  }
  BitsChanged();
}

}  // namespace Kivo
