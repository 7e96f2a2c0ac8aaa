// Stretched, rotated, matrix and triangle drawing of surface images, and
// their palette conversion.
//
// Every operation picks its road the way the plain blit does: the screen in
// 3D mode has no software road; an image with transparent or translucent
// pixels, and any image while the display runs in 3D, is drawn by the memory
// routine on its 32-bit bits; any other image is drawn on its surface. The
// surface road reads the touched window of the surface into 32-bit pixels,
// runs the same memory routine on it and writes it back, so both roads give
// the same pixels in every surface format.
#include "framework/display/DDImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"
#include "framework/graphics/Matrix3.h"

namespace Kivo {

namespace {

uint8_t* SurfaceRow(const platform::SurfaceLock& l, int y) {
  const int bytes = l.format.bitCount / 8;
  const std::ptrdiff_t units = l.pitch / bytes;
  return static_cast<uint8_t*>(l.pixels) + static_cast<std::ptrdiff_t>(y) * units * bytes;
}

// The conversions of DDImage::FromNative and DDImage::ToNative with the
// format's shifts taken once, so that the window loops stay inline.
struct NativeCodec {
  uint32_t redShift, greenShift, blueShift;      // native channel positions
  uint32_t redUp, greenUp, blueUp;               // 8 - channel bits
  uint32_t redDown, greenDown, blueDown;         // 24, 16, 8 - channel bits
  uint32_t redMask, greenMask, blueMask;
  uint32_t keptAlpha;    // alpha bits written to the surface
  bool alphaReadBack;    // stored alpha comes back on reading

  NativeCodec(const NativeDisplay& d, const platform::PixelFormat& m)
      : redShift(static_cast<uint32_t>(d.redShift)), greenShift(static_cast<uint32_t>(d.greenShift)),
        blueShift(static_cast<uint32_t>(d.blueShift)), redUp(static_cast<uint32_t>(8 - d.redBits)),
        greenUp(static_cast<uint32_t>(8 - d.greenBits)), blueUp(static_cast<uint32_t>(8 - d.blueBits)),
        redDown(static_cast<uint32_t>(24 - d.redBits)), greenDown(static_cast<uint32_t>(16 - d.greenBits)),
        blueDown(static_cast<uint32_t>(8 - d.blueBits)), redMask(m.redMask), greenMask(m.greenMask),
        blueMask(m.blueMask), keptAlpha(m.bitCount == 32 ? (m.alphaMask & 0xFF000000u) : 0u),
        alphaReadBack(m.bitCount == 32 && m.alphaMask == 0xFF000000u) {}

  uint32_t From(uint32_t v) const {
    const uint32_t r = ((v >> redShift) << redUp) & 0xFF;
    const uint32_t g = ((v >> greenShift) << greenUp) & 0xFF;
    const uint32_t b = ((v >> blueShift) << blueUp) & 0xFF;
    return (alphaReadBack ? (v & 0xFF000000u) : 0xFF000000u) | r << 16 | g << 8 | b;
  }
  uint32_t To(uint32_t p) const {
    return (((p >> redDown) << redShift) & redMask) | (((p >> greenDown) << greenShift) & greenMask) |
           (((p >> blueDown) << blueShift) & blueMask) | (p & keptAlpha);
  }
};

// Runs draw(window, left, top) on a 32-bit copy of the surface window and
// writes the window back. Only after a lock and a write-back are the memory
// copies released; false (nothing drawn, copies kept) when the window is
// empty or the surface cannot be made or locked.
template <typename Draw>
bool DrawThroughWindow(DDImage& image, const Rect& wanted, Draw&& draw) {
  if (image.hardwareOnly || image.display == nullptr) return false;
  const Rect area = wanted.Intersection(Rect(0, 0, image.width, image.height));
  if (area.width <= 0 || area.height <= 0) return false;
  if (image.GetSurface() == nullptr || !image.LockSurface()) return false;
  const platform::SurfaceLock& l = image.lockedDesc;
  const int bpp = l.format.bitCount;
  if (l.pixels == nullptr || (bpp != 16 && bpp != 32)) {
    image.UnlockSurface();
    return false;
  }
  const NativeCodec codec(*image.display, l.format);
  const std::size_t w = static_cast<std::size_t>(area.width);
  MemoryImage window(image.app);
  window.SetBits(nullptr, area.width, area.height, false);
  window.SetImageMode(false, false);
  std::vector<uint16_t> row16(bpp == 16 ? w : 0);
  for (int y = 0; y < area.height; ++y) {
    const uint8_t* row = SurfaceRow(l, area.y + y);
    uint32_t* out = window.bits + static_cast<std::size_t>(y) * w;
    if (bpp == 32) {
      std::memcpy(out, row + static_cast<std::ptrdiff_t>(area.x) * 4, w * 4);
      for (std::size_t x = 0; x < w; ++x) out[x] = codec.From(out[x]);
    } else {
      std::memcpy(row16.data(), row + static_cast<std::ptrdiff_t>(area.x) * 2, w * 2);
      for (std::size_t x = 0; x < w; ++x) out[x] = codec.From(row16[x]);
    }
  }
  draw(window, area.x, area.y);
  std::vector<uint32_t> row32(bpp == 32 ? w : 0);
  for (int y = 0; y < area.height; ++y) {
    uint8_t* row = SurfaceRow(l, area.y + y);
    const uint32_t* in = window.bits + static_cast<std::size_t>(y) * w;
    if (bpp == 32) {
      for (std::size_t x = 0; x < w; ++x) row32[x] = codec.To(in[x]);
      std::memcpy(row + static_cast<std::ptrdiff_t>(area.x) * 4, row32.data(), w * 4);
    } else {
      for (std::size_t x = 0; x < w; ++x) row16[x] = static_cast<uint16_t>(codec.To(in[x]));
      std::memcpy(row + static_cast<std::ptrdiff_t>(area.x) * 2, row16.data(), w * 2);
    }
  }
  image.UnlockSurface();
  image.DeleteAllNonSurfaceData();
  return true;
}

Rect Moved(const Rect& r, int dx, int dy) { return Rect(r.x - dx, r.y - dy, r.width, r.height); }

// True when the source's pixels can be read: its palette form or its bits
// (a surface image on a surface that cannot be locked has neither).
bool Readable(MemoryImage& source) {
  return (source.palette != nullptr && source.colorIndices != nullptr) || source.GetBits() != nullptr;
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
  if (IsScreenIn3D()) return;  // the Direct3D road has no device here
  const Rect clip = clipRect.Intersection(Rect(0, 0, width, height));
  RectD area;
  Rect win;
  const bool any = mirror ? GetStretchBltMirrorRects(s, clip, destRect, area, win)
                          : GetStretchBltRects(s, clip, destRect, area, win);
  if (!any || win.width <= 0 || win.height <= 0) return;
  const bool plain = !mirror && drawMode == 0 && color == Color::White;

  // Both images on surfaces and nothing to blend: the surface blitter scales.
  auto* dsrc = dynamic_cast<DDImage*>(source);
  if (plain && fastStretch && dsrc != nullptr && !dsrc->hasAlpha && !UseMemoryRoad() &&
      dsrc->lockCount == 0 && dsrc->GetSurface() != nullptr) {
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

  if (plain) {
    if (UseMemoryRoad()) {
      MemoryImage::StretchBlt(src, destRect, srcRect, clipRect, color, drawMode, fastStretch);
      return;
    }
    DrawThroughWindow(*this, win, [&](MemoryImage& w, int ax, int ay) {
      w.MemoryImage::StretchBlt(src, Moved(destRect, ax, ay), srcRect, Moved(clip, ax, ay), color, drawMode,
                                fastStretch);
    });
    return;
  }

  // Tinted, additive, multiplied or mirrored: the scaled picture is made once
  // at the window's size and then drawn unscaled by the blit, which applies
  // the colour, the mode and the mirroring and takes the road of its own.
  if (drawMode < 0 || drawMode > 2) return;
  MemoryImage scaled(app);
  if (fastStretch || mirror) {
    SampleNearest(*ms, area, win.width, win.height, scaled);
  } else {
    scaled.SetBits(nullptr, win.width, win.height, false);
    scaled.StretchCoreFiltered(ms, Rect(0, 0, win.width, win.height), area, color, 0);
    scaled.CommitBits();
  }
  const Rect whole(0, 0, win.width, win.height);
  if (mirror)
    BltMirror(&scaled, win.x, win.y, whole, color, drawMode);
  else
    Blt(&scaled, win.x, win.y, whole, color, drawMode);
}

// --- Rotated blit ------------------------------------------------------------

void DDImage::BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                         const Color& color, int drawMode, double angle, float centerX, float centerY) {
  Rect s = srcRect;
  Image* source = ResolveSource(src, s);
  if (source == nullptr) return;
  CommitBits();
  if (IsScreenIn3D()) return;
  if (hardwareOnly) return;
  if (UseMemoryRoad()) {
    MemoryImage::BltRotated(src, x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY);
    return;
  }
  const Rect clip = clipRect.Intersection(Rect(0, 0, width, height));
  RectD box;
  if (!GetRotatedBltRect(x, y, s, clip, angle, centerX, centerY, box)) return;
  auto* ms = dynamic_cast<MemoryImage*>(source);
  if (ms == nullptr) return;
  ms->CommitBits();
  if (!Readable(*ms)) return;  // a source whose pixels cannot be had is not read
  PointBox around;
  around.Add(box.x, box.y);
  around.Add(box.x + box.width, box.y + box.height);
  DrawThroughWindow(*this, around.HeldTo(clip), [&](MemoryImage& w, int ax, int ay) {
    w.MemoryImage::BltRotated(src, x - static_cast<float>(ax), y - static_cast<float>(ay), srcRect,
                              Moved(clip, ax, ay), color, drawMode, angle, centerX, centerY);
  });
}

// --- Matrix blit and textured triangles ----------------------------------------

void DDImage::BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                        const Color& color, int drawMode, const Rect& srcRect, bool linearFilter) {
  Rect s = srcRect;
  Image* source = ResolveSource(src, s);
  if (source == nullptr) return;
  CommitBits();
  if (IsScreenIn3D()) return;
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
  DrawThroughWindow(*this, around.HeldTo(clip), [&](MemoryImage& w, int ax, int ay) {
    w.MemoryImage::BltMatrix(src, x - static_cast<float>(ax), y - static_cast<float>(ay), matrix,
                             Moved(clip, ax, ay), color, drawMode, srcRect, linearFilter);
  });
}

void DDImage::DrawTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount, const Rect& clipRect,
                               const Color& color, int drawMode, float transX, float transY, bool linearFilter) {
  const TextureMapping tex = MapTexture(texture);
  if (tex.image != nullptr) tex.image->drawn = 1;
  if (IsScreenIn3D()) return;  // the only road that would take the mask mapping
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
  DrawThroughWindow(*this, around.HeldTo(clip), [&](MemoryImage& w, int ax, int ay) {
    w.MemoryImage::DrawTrianglesTex(texture, vertices, triangleCount, Moved(clip, ax, ay), color, drawMode,
                                    transX - static_cast<float>(ax), transY - static_cast<float>(ay),
                                    linearFilter);
  });
}

void DDImage::DrawTrianglesTexUT(Image* texture, const TriVertex*, int, int, const Rect&, const Color&, int, float,
                                 float, bool) {
  // Untransformed triangles go through the Direct3D pipeline only; there is
  // no software road for them.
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
