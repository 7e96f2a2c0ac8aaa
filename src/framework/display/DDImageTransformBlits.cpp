// Stretched, rotated, matrix and triangle drawing of surface images, and
// their palette conversion.
//
// Every operation picks its road the way the plain blit does: the screen in
// 3D mode has no software road; an image with transparent or translucent
// pixels, and any image while the display runs in 3D, is drawn by the memory
// routine on its 32-bit bits; any other image is drawn on its locked surface.
// There the rotated blit and the point-sampled stretch run kernels of their
// own in the display's format; the filtered stretch is made at its size and
// blitted; the matrix blit and the textured triangles hand the locked
// surface to the rasteriser when it knows the format, and otherwise run the
// memory routine on a 32-bit window of the surface.
#include "framework/display/DDImage.h"
#include "framework/display/D3DImage.h"
#include "framework/display/D3DInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "framework/display/DDInterface.h"
#include "framework/display/SurfacePixels.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"
#include "framework/graphics/Matrix3.h"
#include "framework/raster/TriangleFiller.h"
#include "framework/raster/TriangleRasteriser.h"

namespace Kivo {

namespace {

Rect Moved(const Rect& r, int dx, int dy) { return Rect(r.x - dx, r.y - dy, r.width, r.height); }

// The box of the blits' writes when no scissor stands.
const Rect kEverywhere(-(1 << 29), -(1 << 29), 1 << 30, 1 << 30);

// True when the source's pixels can be read: its palette form or its bits
// (a surface image on a surface that cannot be locked has neither).
bool Readable(MemoryImage& source) {
  return (source.palette != nullptr && source.colorIndices != nullptr) || source.GetBits() != nullptr;
}

// The rasteriser's code for a locked surface it can draw on itself: 32-bit
// with red, green and blue bytes in that order, 5-6-5 or 5-5-5, with rows
// and pixels aligned for its pixel access. 0 for any other surface.
int RasterCodeOf(const native::Target& t) {
  const std::ptrdiff_t bytes = t.bpp / 8;
  if (t.pitch <= 0 || t.pitch % bytes != 0 || reinterpret_cast<std::uintptr_t>(t.first) % bytes != 0) return 0;
  const uint32_t r = t.ch[0].mask, g = t.ch[1].mask, b = t.ch[2].mask;
  if (t.bpp == 32) return r == 0xFF0000u && g == 0xFF00u && b == 0xFFu ? kRasterXrgb888 : 0;
  if (b != 0x1Fu) return 0;
  if (r == 0xF800u && g == 0x7E0u) return kRasterRgb565;
  if (r == 0x7C00u && g == 0x3E0u) return kRasterRgb555;
  return 0;
}

// Runs the rasteriser straight on the locked surface when it knows the
// surface's format, else the memory routine on a 32-bit window of it. True
// when the surface was locked and drawn.
template <typename Direct, typename Window>
bool RasterOnSurface(DDImage& img, const Rect& box, Direct&& direct, Window&& window) {
  const Rect inImage = box.Intersection(Rect(0, 0, img.width, img.height));
  if (inImage.width <= 0 || inImage.height <= 0) return false;
  native::Target t;
  if (!native::BeginDraw(img, t, true)) return false;
  const int code = RasterCodeOf(t);
  bool drawn = true;
  if (code != 0) direct(t, code);
  else drawn = native::DrawThroughWindow(img, inImage, window);  // the lock is counted
  native::EndDraw(img);
  return drawn;
}

// The whole-pixel box around a set of points, one pixel wider on every side
// than any pixel a fill of them can touch, held to the clip. Points that are
// not finite are left out (the rasteriser skips their triangles).
class PointBox {
 public:
  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
  }
  Rect HeldTo(const Rect& clip) const {
    if (minX_ > maxX_) return Rect();
    const double cx0 = clip.x, cy0 = clip.y;
    const double cx1 = static_cast<double>(clip.x) + clip.width, cy1 = static_cast<double>(clip.y) + clip.height;
    const double left = std::clamp(std::floor(minX_) - 1, cx0, cx1);
    const double top = std::clamp(std::floor(minY_) - 1, cy0, cy1);
    const double right = std::clamp(std::ceil(maxX_) + 2, cx0, cx1);
    const double bottom = std::clamp(std::ceil(maxY_) + 2, cy0, cy1);
    return Rect(TruncToInt(left), TruncToInt(top), TruncToInt(right - left), TruncToInt(bottom - top));
  }

 private:
  double minX_ = std::numeric_limits<double>::infinity();
  double maxX_ = -std::numeric_limits<double>::infinity();
  double minY_ = std::numeric_limits<double>::infinity();
  double maxY_ = -std::numeric_limits<double>::infinity();
};

// Point-samples the source area into a width x height image, the way the
// memory fast stretch steps through it; samples outside the source stay
// transparent.
void SampleNearest(MemoryImage& source, const RectD& area, int width, int height, MemoryImage& out) {
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
  // The bits when there are any, else the palette form, as the memory fast
  // stretch reads them.
  const uint32_t* bits = source.bits;
  const bool fromPalette = bits == nullptr && source.palette != nullptr && source.colorIndices != nullptr;
  if (bits == nullptr && !fromPalette) bits = source.GetBits();
  if (bits != nullptr || fromPalette) {
    const double stepX = area.width / width;
    const double stepY = area.height / height;
    const std::size_t sw = static_cast<std::size_t>(source.width);
    double py = area.y;
    for (int i = 0; i < height; ++i, py += stepY) {
      const int sy = TruncToInt(py);
      double px = area.x;
      uint32_t* row = pixels.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(width);
      for (int j = 0; j < width; ++j, px += stepX) {
        const int sx = TruncToInt(px);
        if (sy < 0 || sx < 0 || sy >= source.height || sx >= source.width) continue;
        const std::size_t at = static_cast<std::size_t>(sy) * sw + static_cast<std::size_t>(sx);
        row[j] = fromPalette ? source.palette[source.colorIndices[at]] : bits[at];
      }
    }
  }
  out.SetBits(pixels.data(), width, height, false);
  // The blit chooses its roads by the source's flags: keep those of the
  // image sampled, not of the part that was.
  out.SetImageMode(source.hasTrans, source.hasAlpha);
}

// --- Point-sampled stretch on the surface -----------------------------------

enum class StretchRule { Normal, NormalTinted, Additive, AdditiveTinted };

// Samples the source's display-format data in 16.16 steps over the source
// area and blends each sample by the rule; the write position walks right,
// or left from the window's right end when mirrored.
template <typename P, StretchRule R>
void StretchRows(const native::Target& t, const Rect& win, const RectD& area, const uint32_t* native,
                 const uint8_t* indices, int srcW, int srcH, const uint32_t* tint, uint32_t tintAlpha, bool mirror,
                 const Rect& keep) {
  const int32_t stepX = TruncToInt(area.width * 65536.0 / win.width);
  const int32_t stepY = TruncToInt(area.height * 65536.0 / win.height);
  const int64_t x0 = TruncToInt(area.x * 65536.0);
  int64_t sy = TruncToInt(area.y * 65536.0);
  // Every row samples the same columns: found once, held to the source.
  std::vector<std::size_t> columns(static_cast<std::size_t>(win.width));
  for (int k = 0; k < win.width; ++k)
    columns[static_cast<std::size_t>(k)] =
        static_cast<std::size_t>(std::clamp<int64_t>((x0 + static_cast<int64_t>(k) * stepX) >> 16, 0, srcW - 1));
  const native::Channel* ch = t.ch;
  // Only the columns and rows inside `keep` are written; the steps stay
  // those of the whole window.
  const int right = keep.x + keep.width;
  const int kFrom = std::max(0, mirror ? win.x + win.width - right : keep.x - win.x);
  const int kTo = std::min(win.width, mirror ? win.x + win.width - keep.x : right - win.x);
  for (int r = 0; r < win.height; ++r, sy += stepY) {
    if (win.y + r < keep.y || win.y + r >= keep.y + keep.height) continue;
    const std::size_t base =
        static_cast<std::size_t>(std::clamp<int64_t>(sy >> 16, 0, srcH - 1)) * static_cast<std::size_t>(srcW);
    uint8_t* row = t.Row(win.y + r);
    for (int k = kFrom; k < kTo; ++k) {
      const std::size_t at = base + columns[static_cast<std::size_t>(k)];
      const uint32_t s = indices != nullptr ? native[indices[at]] : native[at];
      const int X = mirror ? win.x + win.width - 1 - k : win.x + k;
      uint32_t v = 0;
      if constexpr (R == StretchRule::Normal) {
        const uint32_t A = s >> 24;
        if (A == 0) continue;
        const uint32_t d = native::Load<P>(row, X);
        v = s;
        for (int c = 0; c < 3; ++c) v += (((d & ch[c].mask) * (256 - A)) >> 8) & ch[c].mask;
      } else if constexpr (R == StretchRule::NormalTinted) {
        const uint32_t A = (s >> 24) * tintAlpha / 255;
        if (A == 0) continue;
        const uint32_t d = native::Load<P>(row, X);
        for (int c = 0; c < 3; ++c) {
          const uint64_t m = ch[c].mask;
          v |= static_cast<uint32_t>((((d & m) * (256 - A) + (s & m) * tint[c]) >> 8) & m);
        }
      } else {
        if (s == 0) continue;
        const uint32_t d = native::Load<P>(row, X);
        for (int c = 0; c < 3; ++c) {
          const uint32_t m = ch[c].mask, h = ch[c].shift;
          const uint32_t sum = R == StretchRule::Additive ? ((d & m) + (s & m)) >> h
                                                          : ((((s & m) >> h) * tint[c]) >> 8) + ((d & m) >> h);
          v |= ch[c].Add(sum) << h;
        }
      }
      native::Store<P>(row, X, t.Out(v));
    }
  }
}

// The point-sampled stretch of a memory image straight onto the locked
// surface, normal (mode 0) or additive. False, with everything left as it
// was, when the source cannot be read or the surface cannot be locked.
bool PointSampledStretch(DDImage& dest, MemoryImage& src, Rect win, const RectD& area, const Color& color,
                         bool additive, bool mirror, const Rect& keep) {
  src.CommitBits();
  if (src.nativeAlphaData == nullptr && src.palette == nullptr && src.GetBits() == nullptr) return false;
  if (src.palette != nullptr && src.colorIndices == nullptr) return false;
  const uint32_t* native = src.GetNativeAlphaData(dest.display);
  if (native == nullptr || src.width <= 0 || src.height <= 0) return false;
  const uint8_t* indices = src.palette != nullptr ? src.colorIndices : nullptr;
  native::Target t;
  if (!native::BeginDraw(dest, t, true)) return false;
  if (additive && !t.hasAddTables) {
    native::EndDraw(dest);
    return false;
  }
  // The steps are those of the whole window; a surface smaller than the
  // image cuts rows and columns off its far ends only.
  const int fullWidth = win.width;
  const int keepW = std::min(win.width, t.width - win.x), keepH = std::min(win.height, t.height - win.y);
  const bool white = color == Color::White;
  const uint32_t ca = native::Chan(color.alpha);
  const uint32_t tint[3] = {native::Chan(color.red) * ca / 255, native::Chan(color.green) * ca / 255,
                            native::Chan(color.blue) * ca / 255};
  if (keepW > 0 && keepH > 0) {
    RectD part = area;
    Rect drawn = win;
    if (keepW < fullWidth || keepH < win.height) {
      // Cut in proportion, so the kept pixels sample what they would have.
      const double sx = area.width / win.width, sy = area.height / win.height;
      drawn.width = keepW;
      drawn.height = keepH;
      part.width = sx * keepW;
      part.height = sy * keepH;
      if (mirror) part.x = area.x + sx * (fullWidth - keepW);
    }
    native::ByDepth(t, [&](auto px) {
      using P = decltype(px);
      if (additive && white)
        StretchRows<P, StretchRule::Additive>(t, drawn, part, native, indices, src.width, src.height, tint, ca, mirror, keep);
      else if (additive)
        StretchRows<P, StretchRule::AdditiveTinted>(t, drawn, part, native, indices, src.width, src.height, tint, ca,
                                                    mirror, keep);
      else if (white)
        StretchRows<P, StretchRule::Normal>(t, drawn, part, native, indices, src.width, src.height, tint, ca, mirror, keep);
      else
        StretchRows<P, StretchRule::NormalTinted>(t, drawn, part, native, indices, src.width, src.height, tint, ca,
                                                  mirror, keep);
    });
  }
  native::EndDraw(dest);
  return true;
}

// --- Rotated blit: the surface kernels -------------------------------------

// The pixel kernels of the rotated blit, chosen once per call.
enum class RotKernel { Packed565, Packed555, Wide32, Generic, Tinted, Additive };

// The source pixels as 32-bit ARGB words: palette[index] or the bits, both
// laid out with the source image's width as stride.
struct PaletteFetch {
  const uint32_t* palette;
  const uint8_t* indices;
  uint32_t operator[](std::size_t i) const { return palette[indices[i]]; }
};
struct BitsFetch {
  const uint32_t* bits;
  uint32_t operator[](std::size_t i) const { return bits[i]; }
};

// What one call of the rotated blit works with after the lock.
struct RotCall {
  RectD box;               // destination rectangle
  Rect sr;                 // source rectangle, inside the source
  std::size_t stride = 0;  // source row length in pixels
  float x = 0, y = 0, cx = 0, cy = 0;
  double cosA = 1, sinA = 0;
  int32_t cosF = 0x10000, sinF = 0;
  uint32_t ca = 255, cr = 255, cg = 255, cb = 255;  // colour, 0-255
  uint32_t addR = 255, addG = 255, addB = 255;      // colour * alpha / 255, additive kernel
  Rect keep = kEverywhere;  // the pixels written
};

// Narrows [start, end] so that every position p + k * step keeps its
// integer part in [0, size - 2]; false when the row has no such sample.
// lowEnd is the constant that ends a run moving towards smaller values.
bool ClipSpan(int64_t p, int64_t step, int64_t size, int64_t lowEnd, int64_t& start, int64_t& end) {
  if (step < 0) {
    if ((p >> 16) < 0) return false;
    start = std::max(start, (size * 65536 - 0x27FFF - p) / step);
    end = std::min(end, (lowEnd - p) / step);
  } else if (step > 0) {
    if ((p >> 16) >= size - 1) return false;
    start = std::max(start, (0x10000 - p) / step);
    end = std::min(end, (size * 65536 - 0x17FFF - p) / step);
  } else if (p < 0 || p >= (size - 1) * 65536) {
    return false;
  }
  return true;
}

template <typename P, RotKernel K, typename Fetch>
void RotateRows(const native::Target& t, const RotCall& c, const Fetch& src) {
  const uint32_t MR = t.ch[0].mask, MG = t.ch[1].mask, MB = t.ch[2].mask;
  const uint32_t hR = t.ch[0].shift, hG = t.ch[1].shift, hB = t.ch[2].shift;
  const uint32_t bR = t.ch[0].bits, bG = t.ch[1].bits, bB = t.ch[2].bits;
  const int64_t W = c.sr.width, H = c.sr.height;
  const std::size_t origin = static_cast<std::size_t>(c.sr.y) * c.stride + static_cast<std::size_t>(c.sr.x);
  const int X0 = TruncToInt(c.box.x);
  const int top = TruncToInt(c.box.y);
  const int64_t lastColumn = TruncToInt(c.box.width - 1.0);
  for (int64_t r = 0; static_cast<double>(r) < c.box.height; ++r) {
    const int64_t Y = top + r;
    // The clip lies inside the image; the surface may be the smaller.
    if (Y < 0 || Y >= t.height) continue;
    const float u = static_cast<float>(static_cast<double>(X0) - c.cx - c.x);
    const float v = static_cast<float>(static_cast<double>(Y) - c.cy - c.y);
    int64_t sx = TruncToInt((u * c.cosA - v * c.sinA + c.cx) * 65536.0);
    int64_t sy = TruncToInt((v * c.cosA + u * c.sinA + c.cy) * 65536.0);
    int64_t start = std::max<int64_t>(0, -static_cast<int64_t>(X0));
    int64_t end = std::min<int64_t>(lastColumn, static_cast<int64_t>(t.width) - 1 - X0);
    if (!ClipSpan(sx, c.cosF, W, 0x7FFF, start, end) || !ClipSpan(sy, c.sinF, H, 0, start, end)) continue;
    if (start > end) continue;
    // Both ends of the run hold every sample between them to the rectangle.
    auto inside = [&](int64_t px, int64_t py) { return px >= 0 && py >= 0 && (px >> 16) < W - 1 && (py >> 16) < H - 1; };
    if (!inside(sx + start * c.cosF, sy + start * c.sinF) || !inside(sx + end * c.cosF, sy + end * c.sinF)) continue;
    // The run as it is, then only its pixels inside the kept box.
    if (Y < c.keep.y || Y - c.keep.y >= c.keep.height) continue;
    start = std::max<int64_t>(start, static_cast<int64_t>(c.keep.x) - X0);
    end = std::min<int64_t>(end, static_cast<int64_t>(c.keep.x) + c.keep.width - 1 - X0);
    if (start > end) continue;
    sx += start * c.cosF;
    sy += start * c.sinF;
    uint8_t* row = t.Row(static_cast<int>(Y));
    for (int64_t k = start; k <= end; ++k, sx += c.cosF, sy += c.sinF) {
      const std::size_t at =
          origin + static_cast<std::size_t>(sy >> 16) * c.stride + static_cast<std::size_t>(sx >> 16);
      const uint32_t c00 = src[at], c10 = src[at + 1];
      const uint32_t c01 = src[at + c.stride], c11 = src[at + c.stride + 1];
      const uint32_t fx = (static_cast<uint32_t>(sx) & 0xFFFEu) | 1u;
      const uint32_t fy = (static_cast<uint32_t>(sy) & 0xFFFEu) | 1u;
      uint32_t a00 = ((c00 >> 24) * (((0x10000u - fx) * (0x10000u - fy)) >> 16)) >> 16;
      uint32_t a10 = ((c10 >> 24) * (((0x10000u - fy) * fx) >> 16)) >> 16;
      uint32_t a01 = ((c01 >> 24) * (((0x10000u - fx) * fy) >> 16)) >> 16;
      uint32_t a11 = ((c11 >> 24) * ((fx * fy) >> 16)) >> 16;
      if constexpr (K == RotKernel::Tinted) {
        a00 = (a00 * c.ca) >> 8;
        a10 = (a10 * c.ca) >> 8;
        a01 = (a01 * c.ca) >> 8;
        a11 = (a11 * c.ca) >> 8;
      }
      const uint32_t A = a00 + a10 + a01 + a11;
      const uint32_t SG = (c00 & 0xFF00u) * a00 + (c10 & 0xFF00u) * a10 + (c01 & 0xFF00u) * a01 + (c11 & 0xFF00u) * a11;
      const int X = X0 + static_cast<int>(k);
      const uint32_t d = native::Load<P>(row, X);
      uint32_t out;
      if constexpr (K == RotKernel::Packed565 || K == RotKernel::Packed555 || K == RotKernel::Wide32) {
        const uint32_t RB = ((c00 & 0xFF00FFu) * a00 + (c10 & 0xFF00FFu) * a10 + (c01 & 0xFF00FFu) * a01 +
                             (c11 & 0xFF00FFu) * a11) &
                            0xFF00FF00u;
        if constexpr (K == RotKernel::Wide32) {
          const uint32_t k8 = 256 - A;
          out = ((((d & 0xFF00FFu) * k8 + RB) >> 8) & 0xFF00FFu) |
                ((((d & 0xFF00u) * k8 + (SG & 0xFF0000u)) >> 8) & 0xFF00u);
        } else {
          const uint32_t Pk = (RB | (SG & 0xFF0000u)) >> 8;
          constexpr uint32_t M = K == RotKernel::Packed565 ? native::kPacked565 : native::kPacked555;
          const uint32_t S = K == RotKernel::Packed565
                                 ? ((Pk & 0xFC00u) << 11) + ((Pk >> 8) & 0xF800u) + ((Pk >> 3) & 0x1Fu)
                                 : ((Pk & 0xF800u) << 10) + ((Pk >> 9) & 0x7C00u) + ((Pk >> 3) & 0x1Fu);
          const uint32_t D = native::Expand(d, M);
          const uint32_t k5 = (256 - A) >> 3;
          out = native::Fold((((D * k5) >> 5) & M) + S);
        }
      } else {
        const uint32_t SB = (c00 & 0xFFu) * a00 + (c10 & 0xFFu) * a10 + (c01 & 0xFFu) * a01 + (c11 & 0xFFu) * a11;
        const uint32_t SR =
            (c00 & 0xFF0000u) * a00 + (c10 & 0xFF0000u) * a10 + (c01 & 0xFF0000u) * a01 + (c11 & 0xFF0000u) * a11;
        if constexpr (K == RotKernel::Additive) {
          const uint32_t red = t.ch[0].Add(((d & MR) >> hR) + (((SR >> (32 - bR)) * c.addR) >> 8));
          const uint32_t green = t.ch[1].Add(((d & MG) >> hG) + ((SG * c.addG) >> (32 - bG)));
          const uint32_t blue = t.ch[2].Add(((d & MB) >> hB) + ((SB * c.addB) >> (24 - bB)));
          out = (red << hR) | (green << hG) | (blue << hB);
        } else {
          const uint32_t k8 = 256 - A;
          uint32_t addB, addG, addR;
          if constexpr (K == RotKernel::Tinted) {
            addB = (((SB >> 8) * (c.cb + 1)) >> (16 - bB)) << hB;
            addG = (((SG >> 8) * (c.cg + 1)) >> (24 - bG)) << hG;
            addR = (((SR >> 8) * (c.cr + 1)) >> (32 - bR)) << hR;
          } else {
            addB = (SB >> (16 - bB)) << hB;
            addG = (SG >> (24 - bG)) << hG;
            addR = (SR >> (32 - bR)) << hR;
          }
          out = (((((d & MB) * k8) >> 8) & MB) + addB) | (((((d & MG) * k8) >> 8) & MG) + addG) |
                (((((d & MR) * k8) >> 8) & MR) + addR);
        }
      }
      native::Store<P>(row, X, t.Out(out));
    }
  }
}

template <RotKernel K, typename Fetch>
void RotateByDepth(const native::Target& t, const RotCall& c, const Fetch& src) {
  if (t.bpp == 16) RotateRows<uint16_t, K>(t, c, src);
  else RotateRows<uint32_t, K>(t, c, src);
}

template <typename Fetch>
void RotateWith(const native::Target& t, const RotCall& c, const Fetch& src, RotKernel k) {
  switch (k) {
    case RotKernel::Packed565: RotateRows<uint16_t, RotKernel::Packed565>(t, c, src); break;
    case RotKernel::Packed555: RotateRows<uint16_t, RotKernel::Packed555>(t, c, src); break;
    case RotKernel::Wide32: RotateRows<uint32_t, RotKernel::Wide32>(t, c, src); break;
    case RotKernel::Generic: RotateByDepth<RotKernel::Generic>(t, c, src); break;
    case RotKernel::Tinted: RotateByDepth<RotKernel::Tinted>(t, c, src); break;
    case RotKernel::Additive: RotateByDepth<RotKernel::Additive>(t, c, src); break;
  }
}

RotKernel ChooseRotKernel(const native::Target& t, int drawMode, const Color& color) {
  if (drawMode != 0) return RotKernel::Additive;
  if (!(color == Color::White)) return RotKernel::Tinted;
  if (!gRGBOrder.load()) return RotKernel::Generic;
  if (t.bpp == 32) return RotKernel::Wide32;
  if (t.greenMask == 0x7E0u) return RotKernel::Packed565;
  if (t.greenMask == 0x3E0u) return RotKernel::Packed555;
  return RotKernel::Generic;
}

}  // namespace

DDImage::TextureMapping DDImage::MapTexture(Image* image) {
  TextureMapping m;
  m.image = image;
  if (image == nullptr || image->parent == nullptr) return m;
  const Image* p = image->parent;
  if (p->width <= 0 || p->height <= 0) return m;
  m.image = image->parent;
  m.offsetU = static_cast<float>(image->parentRect.x) / static_cast<float>(p->width);
  m.offsetV = static_cast<float>(image->parentRect.y) / static_cast<float>(p->height);
  m.scaleU = static_cast<float>(image->width) / static_cast<float>(p->width);
  m.scaleV = static_cast<float>(image->height) / static_cast<float>(p->height);
  return m;
}

DDImage::TextureMapping DDImage::MapMask(const Graphics* graphics) {
  if (graphics == nullptr) return TextureMapping{};
  return MapTexture(graphics->GetMaskImage());
}

// --- The blits' scissor ------------------------------------------------------

DDImage::ScopedBlitScissor::ScopedBlitScissor(DDImage& image, const Rect& box)
    : image_(image), wasOn_(image.scissorOn_), was_(image.scissor_) {
  image.scissor_ = wasOn_ ? box.Intersection(was_) : box;
  image.scissorOn_ = true;
}

DDImage::ScopedBlitScissor::~ScopedBlitScissor() {
  image_.scissorOn_ = wasOn_;
  image_.scissor_ = was_;
}

// --- Stretched blits --------------------------------------------------------

void DDImage::StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                         const Color& color, int drawMode, bool fastStretch) {
  StretchScaled(src, destRect, srcRect, clipRect, color, drawMode, fastStretch, false);
}

void DDImage::StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                               const Color& color, int drawMode, bool fastStretch) {
  StretchScaled(src, destRect, srcRect, clipRect, color, drawMode, fastStretch, true);
}

void DDImage::StretchScaled(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                            const Color& color, int drawMode, bool fastStretch, bool mirror) {
  Rect s = srcRect;
  Image* source = ResolveSource(src, s);
  if (source == nullptr) return;
  CommitBits();
  if (IsScreenIn3D()) {
    if (D3DInterface* d3d = Screen3D())
      d3d->StretchBlt(source, &destRect, &s, &clipRect, &color, drawMode, fastStretch, GetCurrentGraphics(), mirror);
    return;
  }
  const Rect clip = clipRect.Intersection(Rect(0, 0, width, height));
  RectD area;
  Rect win;
  const bool any = mirror ? GetStretchBltMirrorRects(s, clip, destRect, area, win)
                          : GetStretchBltRects(s, clip, destRect, area, win);
  if (!any || win.width <= 0 || win.height <= 0) return;
  const bool plain = !mirror && drawMode == 0 && color == Color::White;
  const bool memoryRoad = UseMemoryRoad();

  // Both images on surfaces and nothing to blend: the surface blitter scales.
  auto* dsrc = dynamic_cast<DDImage*>(source);
  if (plain && fastStretch && dsrc != nullptr && !dsrc->hasAlpha && !memoryRoad && dsrc->lockCount == 0 &&
      dsrc->GetSurface() != nullptr) {
    platform::Surface* dest = GetSurface();
    if (dest == nullptr) return;
    const platform::Rect pd{win.x, win.y, win.x + win.width, win.y + win.height};
    platform::Rect ps{TruncToInt(area.x), TruncToInt(area.y), TruncToInt(area.x + area.width),
                      TruncToInt(area.y + area.height)};
    // A sliver of a pixel still samples the pixel it lies in.
    if (ps.right <= ps.left) ps.right = ps.left + 1;
    if (ps.bottom <= ps.top) ps.bottom = ps.top + 1;
    const unsigned flags =
        platform::BltWait | (dsrc->hasTrans && dsrc->surface->ColorKey() ? platform::BltKeySource : 0u);
    // The blitter refuses a locked surface: an outer lock is let go for the
    // blit and taken again after it.
    if (lockCount > 0) dest->Unlock();
    const bool drawn = platform::Succeeded(dest->Blt(&pd, *dsrc->surface, &ps, flags));
    if (lockCount > 0) {
      lockedDesc = platform::SurfaceLock{};
      if (platform::Failed(dest->Lock(lockedDesc, platform::LockWait))) return;
    }
    if (drawn) DeleteAllNonSurfaceData();
    return;
  }

  auto* ms = dynamic_cast<MemoryImage*>(source);
  if (ms == nullptr) return;  // nothing to read: nothing drawn, nothing released
  ms->CommitBits();
  if (!Readable(*ms)) return;

  if (plain && memoryRoad) {
    MemoryImage::StretchBlt(src, destRect, srcRect, clipRect, color, drawMode, fastStretch);
    return;
  }

  // The point-sampled road on the surface: the fast stretch and every
  // mirrored one, normal or additive. The plain stretch takes every mode
  // but 0 and the multiplied 2 as additive; the mirrored one knows 0 and 1.
  const bool sampled = fastStretch || mirror;
  const bool additive = drawMode == 1 || (!mirror && drawMode != 0 && drawMode != 2);
  if (sampled && !memoryRoad && (drawMode == 0 || additive)) {
    if (PointSampledStretch(*this, *ms, win, area, color, additive, mirror, scissorOn_ ? scissor_ : kEverywhere))
      DeleteAllNonSurfaceData();
    return;
  }

  // Otherwise the scaled picture is made once at the window's size and then
  // drawn unscaled by the blit, which applies the colour, the mode and the
  // mirroring and takes the road of its own: the filtered stretch, the
  // multiplied one, and those of images kept in memory.
  if (drawMode < 0 || drawMode > 2) return;
  MemoryImage scaled(app);
  if (sampled) {
    SampleNearest(*ms, area, win.width, win.height, scaled);
  } else {
    scaled.SetBits(nullptr, win.width, win.height, false);
    // Filtered onto the empty picture by replacing: blending onto its
    // transparent pixels would store colours already scaled by their alpha,
    // and the blit would scale them again. A palette source has no replacing
    // filter and is blended.
    scaled.StretchCoreFiltered(ms, Rect(0, 0, win.width, win.height), area, color, ms->palette == nullptr ? 3 : 0);
    scaled.CommitBits();
  }
  const Rect whole(0, 0, win.width, win.height);
  if (mirror) {
    BltMirror(&scaled, win.x, win.y, whole, color, drawMode);
    return;
  }
  // Each pixel of the blit takes its own pixel of the picture: the part
  // inside the scissor is blitted alone.
  const Rect part = scissorOn_ ? Rect(win.x, win.y, win.width, win.height).Intersection(scissor_) : Rect(win.x, win.y, win.width, win.height);
  if (part.width <= 0 || part.height <= 0) return;
  Blt(&scaled, part.x, part.y, Rect(part.x - win.x, part.y - win.y, part.width, part.height), color, drawMode);
}

// --- Rotated blit ------------------------------------------------------------

void DDImage::BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                         const Color& color, int drawMode, double angle, float centerX, float centerY) {
  Rect s = srcRect;
  Image* source = ResolveSource(src, s);
  if (source == nullptr) return;
  CommitBits();
  if (IsScreenIn3D()) {
    if (D3DInterface* d3d = Screen3D())
      d3d->BltRotated(source, x, y, &clipRect, &color, drawMode, angle, centerX, centerY, &s, GetCurrentGraphics());
    return;
  }
  if (hardwareOnly) return;
  if (UseMemoryRoad()) {
    MemoryImage::BltRotated(src, x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY);
    return;
  }
  auto* ms = dynamic_cast<MemoryImage*>(source);
  if (ms == nullptr || display == nullptr) return;
  // A rectangle reaching outside the source is cut to it, the position and
  // the centre moving with it so the picture stays where it was.
  const Rect inside = s.Intersection(Rect(0, 0, ms->width, ms->height));
  if (inside.width <= 0 || inside.height <= 0) return;
  RotCall c;
  c.x = x + static_cast<float>(inside.x - s.x);
  c.y = y + static_cast<float>(inside.y - s.y);
  c.cx = centerX - static_cast<float>(inside.x - s.x);
  c.cy = centerY - static_cast<float>(inside.y - s.y);
  c.sr = inside;
  const Rect clip = clipRect.Intersection(Rect(0, 0, width, height));
  if (!GetRotatedBltRect(c.x, c.y, c.sr, clip, angle, c.cx, c.cy, c.box)) return;
  ms->CommitBits();
  // The source's pixels: its palette form, else its bits; a surface image
  // whose surface cannot be read gives neither and is not read.
  PaletteFetch fromPalette{ms->palette, ms->colorIndices};
  const bool palettised = ms->palette != nullptr && ms->colorIndices != nullptr;
  BitsFetch fromBits{palettised ? nullptr : ms->GetBits()};
  if (!palettised && fromBits.bits == nullptr) return;
  c.stride = static_cast<std::size_t>(ms->width);
  c.cosA = std::cos(angle);
  c.sinA = std::sin(angle);
  c.cosF = TruncToInt(c.cosA * 65536.0);
  c.sinF = TruncToInt(c.sinA * 65536.0);
  c.ca = native::Chan(color.alpha);
  c.cr = native::Chan(color.red);
  c.cg = native::Chan(color.green);
  c.cb = native::Chan(color.blue);
  c.addR = c.cr * c.ca / 255;
  c.addG = c.cg * c.ca / 255;
  c.addB = c.cb * c.ca / 255;
  if (scissorOn_) c.keep = scissor_;

  native::Target t;
  if (!native::BeginDraw(*this, t, true)) return;  // nothing drawn: the copies stay
  const RotKernel kernel = ChooseRotKernel(t, drawMode, color);
  // The kernels shift each channel sum by 32 less the channel's width.
  const bool widths = t.ch[0].bits > 0 && t.ch[1].bits > 0 && t.ch[2].bits > 0;
  if ((kernel == RotKernel::Additive && !t.hasAddTables) || !widths) {
    native::EndDraw(*this);
    return;
  }
  if (palettised) RotateWith(t, c, fromPalette, kernel);
  else RotateWith(t, c, fromBits, kernel);
  native::EndDraw(*this);
  DeleteAllNonSurfaceData();
}

// --- Matrix blit and textured triangles ----------------------------------------

void DDImage::BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                        const Color& color, int drawMode, const Rect& srcRect, bool linearFilter) {
  Rect s = srcRect;
  Image* source = ResolveSource(src, s);
  if (source == nullptr) return;
  CommitBits();
  if (IsScreenIn3D()) {
    if (D3DInterface* d3d = Screen3D())
      d3d->BltMatrix(source, &clipRect, &color, drawMode, &s, &matrix, linearFilter, GetCurrentGraphics(), x, y, true);
    return;
  }
  if (UseMemoryRoad()) {
    MemoryImage::BltMatrix(src, x, y, matrix, clipRect, color, drawMode, srcRect, linearFilter);
    return;
  }
  if (drawMode != 0) return;  // the rasteriser draws the normal mode only
  auto* ms = dynamic_cast<MemoryImage*>(source);
  if (ms == nullptr || ms->width <= 0 || ms->height <= 0) return;
  ms->CommitBits();
  if (!Readable(*ms)) return;
  const Rect clip = clipRect.Intersection(Rect(0, 0, width, height));
  const float hw = static_cast<float>(s.width) / 2, hh = static_cast<float>(s.height) / 2;
  PointBox around;
  for (const float cy : {-hh, hh})
    for (const float cx : {-hw, hw}) {
      const FVector3 p = matrix.TransformVector(FVector3{cx, cy, 1.0f});
      around.Add(static_cast<double>(p.x) + x, static_cast<double>(p.y) + y);
    }
  // The rasteriser keeps to the scissor pixel by pixel, the geometry as
  // it is; through a window, to the scissor moved with it.
  auto direct = [&](const native::Target& t, int code) {
    std::optional<ScopedRasterScissor> keep;
    if (scissorOn_) keep.emplace(scissor_);
    MatrixCore(src, x, y, matrix, clip.Intersection(Rect(0, 0, t.width, t.height)), color, drawMode, srcRect,
               reinterpret_cast<uint32_t*>(t.first), static_cast<int>(t.pitch), code, linearFilter);
  };
  const bool drawn = RasterOnSurface(*this, around.HeldTo(clip), direct, [&](MemoryImage& w, int ax, int ay) {
    std::optional<ScopedRasterScissor> keep;
    if (scissorOn_) keep.emplace(Moved(scissor_, ax, ay));
    w.MemoryImage::BltMatrix(src, x - static_cast<float>(ax), y - static_cast<float>(ay), matrix,
                             Moved(clip, ax, ay), color, drawMode, srcRect, linearFilter);
  });
  if (drawn) DeleteAllNonSurfaceData();
}

void DDImage::DrawTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount, const Rect& clipRect,
                               const Color& color, int drawMode, float transX, float transY, bool linearFilter) {
  if (IsScreenIn3D()) {
    if (D3DInterface* d3d = Screen3D())
      DrawTrianglesOnDevice(d3d, GetCurrentGraphics(), texture, vertices, triangleCount, color, drawMode, transX,
                            transY, linearFilter, false);
    return;
  }
  const TextureMapping tex = MapTexture(texture);
  if (tex.image != nullptr) tex.image->drawn = 1;
  if (UseMemoryRoad()) {
    MemoryImage::DrawTrianglesTex(texture, vertices, triangleCount, clipRect, color, drawMode, transX, transY,
                                  linearFilter);
    return;
  }
  if (vertices == nullptr || triangleCount <= 0 || drawMode != 0) return;
  if (auto* mt = dynamic_cast<MemoryImage*>(tex.image)) {
    mt->CommitBits();
    if (!Readable(*mt)) return;
  }
  const Rect clip = clipRect.Intersection(Rect(0, 0, width, height));
  PointBox around;
  const std::size_t n = static_cast<std::size_t>(triangleCount) * 3;
  for (std::size_t i = 0; i < n; ++i)
    around.Add(static_cast<double>(vertices[i].x) + transX, static_cast<double>(vertices[i].y) + transY);
  auto direct = [&](const native::Target& t, int code) {
    TriangleCore(tex.image, vertices, triangleCount, clip.Intersection(Rect(0, 0, t.width, t.height)), color,
                 drawMode, reinterpret_cast<uint32_t*>(t.first), static_cast<int>(t.pitch), code, transX, transY,
                 linearFilter, tex.offsetU, tex.offsetV, tex.scaleU, tex.scaleV);
  };
  const bool drawn = RasterOnSurface(*this, around.HeldTo(clip), direct, [&](MemoryImage& w, int ax, int ay) {
    w.MemoryImage::DrawTrianglesTex(texture, vertices, triangleCount, Moved(clip, ax, ay), color, drawMode,
                                    transX - static_cast<float>(ax), transY - static_cast<float>(ay),
                                    linearFilter);
  });
  if (drawn) DeleteAllNonSurfaceData();
}

bool DDImage::RastersInPlace() const {
  if (!surface) return false;
  const platform::PixelFormat f = surface->Format();
  return (f.bitCount == 32 && f.redMask == 0xFF0000u && f.greenMask == 0xFF00u && f.blueMask == 0xFFu) ||
         f == platform::PixelFormat::R5G6B5() || f == platform::PixelFormat::X1R5G5B5();
}

bool DDImage::TriangleSpans(Image* texture, const TriVertex* vertices, int triangleCount, const Rect& clipRect,
                            const Color& color, int drawMode, float transX, float transY, bool linearFilter,
                            const std::function<void(const RasterSpan&)>& visit) {
  // As DrawTrianglesTex reaches the rasteriser on the surface itself.
  if (IsScreenIn3D() || UseMemoryRoad() || !RastersInPlace()) return false;
  if (vertices == nullptr || triangleCount <= 0 || drawMode != 0) return true;
  const TextureMapping tex = MapTexture(texture);
  if (auto* mt = dynamic_cast<MemoryImage*>(tex.image)) {
    mt->CommitBits();
    if (!Readable(*mt)) return true;
  }
  const Rect clip = clipRect.Intersection(Rect(0, 0, width, height));
  MemoryImage::TriangleSpans(tex.image, vertices, triangleCount, clip, color, drawMode, transX, transY, linearFilter,
                             tex.offsetU, tex.offsetV, tex.scaleU, tex.scaleV, visit);
  return true;
}

void DDImage::DrawTrianglesTexUT(Image* texture, const TriVertex* vertices, int, int triangleCount, const Rect&,
                                 const Color& color, int drawMode, float transX, float transY, bool linearFilter) {
  // Untransformed triangles go through the Direct3D pipeline only; there is
  // no software road for them.
  if (D3DInterface* d3d = Screen3D()) {
    DrawTrianglesOnDevice(d3d, GetCurrentGraphics(), texture, vertices, triangleCount, color, drawMode, transX,
                          transY, linearFilter, true);
    return;
  }
  const TextureMapping tex = MapTexture(texture);
  if (tex.image != nullptr) tex.image->drawn = 1;
}

// --- Palette form -------------------------------------------------------------

bool DDImage::Palletize() {
  // The display's own surfaces are never given up.
  if (attachedSurface) return false;
  if (!MemoryImage::Palletize()) return false;
  // The palette form now holds the picture; the surface is made again from
  // it when it is next needed.
  DeleteSurface();
  return true;
}

}  // namespace Kivo
