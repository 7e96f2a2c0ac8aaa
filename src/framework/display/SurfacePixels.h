#pragma once

// Access to the pixels of a locked surface image in the display's native
// 16- or 32-bit format, shared by the surface drawing cores.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"

namespace Kivo::native {

// One colour channel of the surface: its mask from the locked surface, and
// its shift, width and add table from the display.
struct Channel {
  uint32_t mask = 0;
  uint32_t shift = 0;
  uint32_t bits = 0;
  const int* addTable = nullptr;  // 2 * max + 1 entries
  int max = 0;                    // 2^bits - 1

  // The add table entry for a channel sum, never read past its end.
  uint32_t Add(uint32_t sum) const {
    const uint32_t last = static_cast<uint32_t>(2 * max);
    return static_cast<uint32_t>(addTable[sum > last ? last : sum]);
  }
};

// The locked surface of an image, as the drawing cores see it.
struct Target {
  uint8_t* first = nullptr;  // the first pixel of the top row
  std::ptrdiff_t pitch = 0;  // bytes from one row to the next, signed
  int bpp = 0;               // 16 or 32
  int width = 0;             // the drawable size: image and surface alike
  int height = 0;
  Channel ch[3];             // red, green, blue
  uint32_t greenMask = 0;
  // Bits every written pixel carries: the alpha mask of a 32-bit surface
  // that has one, so that an opaque image stays opaque when read back.
  uint32_t keep = 0;
  // The bits a written value may carry besides keep: the colour masks, so
  // that the unused byte of a 32-bit surface without alpha stays 0.
  uint32_t valueMask = 0xFFFFFFFFu;
  bool hasAddTables = false;

  uint32_t Out(uint32_t v) const { return (v & valueMask) | keep; }

  uint8_t* Row(int y) const { return first + static_cast<std::ptrdiff_t>(y) * pitch; }
  bool Inside(long long x, long long y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

template <typename P>
inline uint32_t Load(const uint8_t* row, int x) {
  P v;
  std::memcpy(&v, row + static_cast<std::ptrdiff_t>(x) * static_cast<std::ptrdiff_t>(sizeof(P)), sizeof(P));
  return v;
}

template <typename P>
inline void Store(uint8_t* row, int x, uint32_t v) {
  const P p = static_cast<P>(v);
  std::memcpy(row + static_cast<std::ptrdiff_t>(x) * static_cast<std::ptrdiff_t>(sizeof(P)), &p, sizeof(P));
}

// The packed forms of a 16-bit pixel that let one multiplication by a 5-bit
// weight scale all three channels: green moved to the upper half-word.
constexpr uint32_t kPacked565 = 0x07E0F81Fu;
constexpr uint32_t kPacked555 = 0x03E07C1Fu;
inline uint32_t Expand(uint32_t v, uint32_t m) { return (v | v << 16) & m; }
inline uint32_t Fold(uint32_t x) { return ((x >> 16) | x) & 0xFFFFu; }

// The packing constant of a 16-bit surface with a 5-6-5 or 5-5-5 green
// field, 0 for any other layout.
inline uint32_t PackedMask(const Target& t) {
  if (t.bpp != 16) return 0;
  if (t.greenMask == 0x7E0u) return kPacked565;
  if (t.greenMask == 0x3E0u) return kPacked555;
  return 0;
}

// A colour channel limited to 0-255.
inline uint32_t Chan(int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }

// The common frame of every surface drawing core: the image must have a
// display, software drawing must be allowed (unless checkHardwareOnly is
// false), the surface is made when missing and locked, and only 16 and 32
// bits per pixel are drawn. On success the surface stays locked until
// EndDraw.
inline bool BeginDraw(DDImage& img, Target& t, bool checkHardwareOnly) {
  if (img.display == nullptr) return false;
  if (checkHardwareOnly && img.hardwareOnly) return false;
  if (img.GetSurface() == nullptr || !img.LockSurface()) return false;
  const platform::SurfaceLock& l = img.lockedDesc;
  if ((l.format.bitCount != 16 && l.format.bitCount != 32) || l.pixels == nullptr) {
    img.UnlockSurface();
    return false;
  }
  const DDInterface& d = *img.display;
  t.first = static_cast<uint8_t*>(l.pixels);
  t.pitch = l.pitch;
  t.bpp = l.format.bitCount;
  t.width = std::min(img.width, l.width);
  t.height = std::min(img.height, l.height);
  const uint32_t masks[3] = {l.format.redMask, l.format.greenMask, l.format.blueMask};
  const uint32_t shifts[3] = {d.redShift, d.greenShift, d.blueShift};
  const uint32_t bits[3] = {d.redBits, d.greenBits, d.blueBits};
  const int* tables[3] = {d.redAddTable, d.greenAddTable, d.blueAddTable};
  t.hasAddTables = true;
  for (int i = 0; i < 3; ++i) {
    t.ch[i].mask = masks[i];
    t.ch[i].shift = shifts[i] > 31 ? 31 : shifts[i];
    t.ch[i].bits = bits[i] > 8 ? 8 : bits[i];
    t.ch[i].max = (1 << t.ch[i].bits) - 1;
    t.ch[i].addTable = tables[i];
    if (tables[i] == nullptr) t.hasAddTables = false;
  }
  t.greenMask = l.format.greenMask;
  t.keep = t.bpp == 32 ? (l.format.alphaMask & ~l.format.RgbMask()) : 0u;
  t.valueMask = l.format.RgbMask();
  return true;
}

inline void EndDraw(DDImage& img) { img.UnlockSurface(); }

// Runs body with a pixel type tag: uint16_t at 16 bits, uint32_t at 32.
template <typename Body>
inline void ByDepth(const Target& t, Body&& body) {
  if (t.bpp == 16) body(uint16_t{});
  else body(uint32_t{});
}

// Runs draw(window, left, top) on a 32-bit copy of a rectangle of the locked
// surface, read through the display's conversions, and writes the window
// back: for drawings whose only routine works on 32-bit pixels. True when
// the surface was locked and written, and only then are the memory copies
// to be released; false (nothing drawn) when the rectangle misses the
// surface or the surface cannot be made or locked.
template <typename Draw>
bool DrawThroughWindow(DDImage& img, const Rect& wanted, Draw&& draw) {
  const Rect inImage = wanted.Intersection(Rect(0, 0, img.width, img.height));
  if (inImage.width <= 0 || inImage.height <= 0) return false;
  Target t;
  if (!BeginDraw(img, t, true)) return false;
  const Rect area = inImage.Intersection(Rect(0, 0, t.width, t.height));
  if (area.width <= 0 || area.height <= 0) {
    EndDraw(img);
    return false;
  }
  const platform::PixelFormat& f = img.lockedDesc.format;
  const std::size_t w = static_cast<std::size_t>(area.width);
  MemoryImage window(img.app);
  window.SetBits(nullptr, area.width, area.height, false);
  window.SetImageMode(false, false);
  ByDepth(t, [&](auto px) {
    using P = decltype(px);
    for (int y = 0; y < area.height; ++y) {
      const uint8_t* row = t.Row(area.y + y);
      uint32_t* out = window.bits + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < area.width; ++x)
        out[x] = DDImage::FromNative(Load<P>(row, area.x + x), *img.display, f);
    }
  });
  draw(window, area.x, area.y);
  ByDepth(t, [&](auto px) {
    using P = decltype(px);
    for (int y = 0; y < area.height; ++y) {
      uint8_t* row = t.Row(area.y + y);
      const uint32_t* in = window.bits + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < area.width; ++x) Store<P>(row, area.x + x, DDImage::ToNative(in[x], *img.display, f));
    }
  });
  EndDraw(img);
  return true;
}

}  // namespace Kivo::native
