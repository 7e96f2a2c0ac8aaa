/*
 * Implements the storage behind the device's textures and vertex buffers, along with the size and
 * colour arithmetic they rely on. A texture keeps its pixels in its own format as the one
 * authoritative copy. The 16-bit formats also have a 32-bit copy for sampling, which writes only
 * mark as stale and the next Argb() call rebuilds. Locks are a single flag per object, so each
 * successful lock must be paired with an unlock before the next one.
 */
#include "framework/device3d/Resources3D.h"

#include <cstring>

namespace Kivo::device3d {

int BytesPerPixel(Format f) {
  switch (f) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8: return 4;
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A4R4G4B4: return 2;
    case Format::Unknown: break;
  }
  return 0;
}

// Adds up the parts the layout bits select. For kFvfTransformed (0x2C4) that is 16 for the
// position, 4 + 4 for the two colours and 2 * 8 for the texture pairs, 32 bytes in all;
// kFvfUntransformed gives 28. Other position types and more than two pairs yield 0.
uint32_t VertexSize(uint32_t fvf) {
  uint32_t size = 0;
  switch (fvf & kFvfPositionMask) {
    case kFvfXyz: size = 12; break;
    case kFvfXyzRhw: size = 16; break;
    default: return 0;
  }
  if (fvf & kFvfDiffuse) size += 4;
  if (fvf & kFvfSpecular) size += 4;
  const uint32_t sets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
  if (sets > 2) return 0;
  return size + sets * 8;
}

Matrix4 IdentityMatrix() {
  Matrix4 m{};
  m[0] = m[5] = m[10] = m[15] = 1.0f;
  return m;
}

Texture::Texture(int width, int height, Format format, Pool pool, uint32_t usage)
    : width_(width), height_(height), format_(format), pool_(pool), usage_(usage) {
  // Rows are packed without padding, so a 16-bit texture 10 pixels wide has a pitch of 20.
  pitch_ = width_ * BytesPerPixel(format_);
  storage_.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height_), 0);
  if (BytesPerPixel(format_) != 4) argb_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
}

// The right and bottom edges are exclusive, and empty rectangles are refused. A failed call leaves
// out untouched. The flags have no effect.
Result Texture::LockRect(LockedRect& out, const RectI* rect, uint32_t) {
  if (locked_) return Result::InvalidCall;
  int x = 0, y = 0;
  if (rect != nullptr) {
    if (rect->left < 0 || rect->top < 0 || rect->right > width_ || rect->bottom > height_ ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return Result::InvalidCall;
    x = rect->left;
    y = rect->top;
  }
  locked_ = true;
  out.pitch = pitch_;
  // The pitch stays that of the whole texture, even for a partial lock. With a 16-bit texture 10
  // wide, left 3 and top 2 give byte offset 2 * 20 + 3 * 2 = 46.
  out.bits = Row(y) + static_cast<size_t>(x) * static_cast<size_t>(BytesPerPixel(format_));
  return Result::Ok;
}

Result Texture::UnlockRect() {
  if (!locked_) return Result::InvalidCall;
  locked_ = false;
  // Set here rather than in LockRect, since an Argb() call during the lock would clear the flag
  // before the caller had finished writing.
  stale_ = true;
  return Result::Ok;
}

uint32_t Texture::ToArgb(Format f, uint32_t t) {
  switch (f) {
    case Format::A8R8G8B8: return t;
    case Format::X8R8G8B8: return t | 0xFF000000u;
    case Format::R5G6B5: {
      const uint32_t r = (t >> 11) & 31, g = (t >> 5) & 63, b = t & 31;
      // Repeating the high bits in the low ones stretches the range fully: 31 becomes 248 | 7 =
      // 255, and 16 becomes 128 | 4 = 132.
      return 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
    }
    case Format::X1R5G5B5: {
      const uint32_t r = (t >> 10) & 31, g = (t >> 5) & 31, b = t & 31;
      return 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 | ((b << 3) | (b >> 2));
    }
    case Format::A4R4G4B4: {
      const uint32_t a = (t >> 12) & 15, r = (t >> 8) & 15, g = (t >> 4) & 15, b = t & 15;
      return (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
    }
    case Format::Unknown: break;
  }
  return 0;
}

// Drops the low bits of each channel without rounding: 0xFF8040C0 becomes 0x8218 in R5G6B5.
uint32_t Texture::FromArgb(Format f, uint32_t p) {
  switch (f) {
    case Format::A8R8G8B8: return p;
    case Format::X8R8G8B8: return p | 0xFF000000u;
    case Format::R5G6B5: return (p >> 8 & 0xF800u) | (p >> 5 & 0x07E0u) | (p >> 3 & 0x001Fu);
    case Format::X1R5G5B5: return (p >> 9 & 0x7C00u) | (p >> 6 & 0x03E0u) | (p >> 3 & 0x001Fu);
    case Format::A4R4G4B4:
      return (p >> 16 & 0xF000u) | (p >> 12 & 0x0F00u) | (p >> 8 & 0x00F0u) | (p >> 4 & 0x000Fu);
    case Format::Unknown: break;
  }
  return 0;
}

void Texture::Refresh() const {
  stale_ = false;
  if (argb_.empty()) return;
  const int bpp = BytesPerPixel(format_);
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = Row(y);
    uint32_t* out = argb_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int x = 0; x < width_; ++x) {
      uint16_t raw;
      // The rows are plain bytes, so memcpy reads the texel without alignment or aliasing trouble.
      std::memcpy(&raw, row + x * bpp, 2);
      out[x] = ToArgb(format_, raw);
    }
  }
}

// Row() hands out a writable pointer without marking anything, so a 16-bit texture written that
// way needs this call before the next Argb().
void Texture::Touched() { stale_ = true; }

const uint32_t* Texture::Argb() const {
  if (stale_) Refresh();
  // An empty argb_ means the storage already holds 32-bit words, which are returned directly.
  return argb_.empty() ? reinterpret_cast<const uint32_t*>(storage_.data()) : argb_.data();
}

uint32_t Texture::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* p = Row(y) + x * BytesPerPixel(format_);
  if (BytesPerPixel(format_) == 2) {
    uint16_t raw;
    std::memcpy(&raw, p, 2);
    return ToArgb(format_, raw);
  }
  uint32_t raw;
  std::memcpy(&raw, p, 4);
  return ToArgb(format_, raw);
}

void Texture::SetPixelAt(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = Row(y) + x * BytesPerPixel(format_);
  const uint32_t raw = FromArgb(format_, argb);
  if (BytesPerPixel(format_) == 2) {
    const uint16_t v = static_cast<uint16_t>(raw);
    std::memcpy(p, &v, 2);
    stale_ = true;
  } else {
    std::memcpy(p, &raw, 4);
  }
}

void Texture::Fill(uint32_t argb) {
  const uint32_t raw = FromArgb(format_, argb);
  for (int y = 0; y < height_; ++y) {
    uint8_t* row = Row(y);
    if (BytesPerPixel(format_) == 2) {
      const uint16_t v = static_cast<uint16_t>(raw);
      for (int x = 0; x < width_; ++x) std::memcpy(row + 2 * x, &v, 2);
    } else {
      for (int x = 0; x < width_; ++x) std::memcpy(row + 4 * x, &raw, 4);
    }
  }
  stale_ = true;
}

VertexBuffer::VertexBuffer(uint32_t size, uint32_t usage, uint32_t fvf, Pool pool)
    : storage_(size, 0), usage_(usage), fvf_(fvf), pool_(pool) {}

Result VertexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t*& out, uint32_t) {
  out = nullptr;
  if (locked_) return Result::InvalidCall;
  // Size 0 at offset == Size() locks an empty range; an offset beyond the end is turned down by
  // the next check.
  if (size == 0) size = offset <= Size() ? Size() - offset : 0;
  // Subtracting avoids unsigned wrap-around: offset 96 plus size 0xFFFFFFF0 would wrap to 80 and
  // seem to fit a 100-byte buffer.
  if (offset > Size() || size > Size() - offset) return Result::InvalidCall;
  locked_ = true;
  out = storage_.data() + offset;
  return Result::Ok;
}

Result VertexBuffer::Unlock() {
  if (!locked_) return Result::InvalidCall;
  locked_ = false;
  return Result::Ok;
}

}  // namespace Kivo::device3d
