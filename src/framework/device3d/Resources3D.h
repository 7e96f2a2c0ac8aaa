// The objects the software 3D device makes: textures (whose one level is
// also their surface, and which render targets and back buffers are too)
// and vertex buffers. Both are held by shared pointers; releasing one is
// dropping the pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/device3d/Device3DTypes.h"

namespace Kivo::device3d {

class Texture {
 public:
  Texture(int width, int height, Format format, Pool pool, uint32_t usage);
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  Format GetFormat() const { return format_; }
  Pool GetPool() const { return pool_; }
  uint32_t Usage() const { return usage_; }
  int Pitch() const { return pitch_; }
  bool IsLocked() const { return locked_; }
  bool IsRenderTarget() const { return (usage_ & kUsageRenderTarget) != 0; }

  // Locks a rectangle (the whole level when null); a locked texture cannot
  // be locked again and an unlocked one cannot be unlocked.
  Result LockRect(LockedRect& out, const RectI* rect, uint32_t flags);
  Result UnlockRect();

  // Raw rows in the texture's own format.
  uint8_t* Row(int y) { return storage_.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch_); }
  const uint8_t* Row(int y) const {
    return storage_.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch_);
  }

  // The texels as 0xAARRGGBB words, width * height of them, for sampling.
  // Textures stored in another format keep a converted copy, brought up to
  // date at every unlock.
  const uint32_t* Argb() const;

  // One pixel as 0xAARRGGBB (formats without alpha read opaque).
  uint32_t PixelAt(int x, int y) const;
  void SetPixelAt(int x, int y, uint32_t argb);
  // Fills the whole level with one 0xAARRGGBB colour.
  void Fill(uint32_t argb);
  // Called after the device has drawn into the texture.
  void Touched();

  static uint32_t ToArgb(Format f, uint32_t raw);
  static uint32_t FromArgb(Format f, uint32_t argb);

 private:
  void Refresh() const;

  int width_;
  int height_;
  Format format_;
  Pool pool_;
  uint32_t usage_;
  int pitch_;
  std::vector<uint8_t> storage_;
  mutable std::vector<uint32_t> argb_;  // only for the 16-bit formats
  mutable bool stale_ = true;
  bool locked_ = false;
};

using TexturePtr = std::shared_ptr<Texture>;
// A texture's level 0 or a back buffer.
using SurfacePtr = std::shared_ptr<Texture>;

class VertexBuffer {
 public:
  VertexBuffer(uint32_t size, uint32_t usage, uint32_t fvf, Pool pool);
  VertexBuffer(const VertexBuffer&) = delete;
  VertexBuffer& operator=(const VertexBuffer&) = delete;

  uint32_t Size() const { return static_cast<uint32_t>(storage_.size()); }
  uint32_t Fvf() const { return fvf_; }
  uint32_t Usage() const { return usage_; }
  Pool GetPool() const { return pool_; }
  bool IsLocked() const { return locked_; }
  // Locks size bytes from offset (0: to the end); a range outside the
  // buffer or a second lock fails.
  Result Lock(uint32_t offset, uint32_t size, uint8_t*& out, uint32_t flags);
  Result Unlock();
  const uint8_t* Data() const { return storage_.data(); }

 private:
  std::vector<uint8_t> storage_;
  uint32_t usage_;
  uint32_t fvf_;
  Pool pool_;
  bool locked_ = false;
};

using VertexBufferPtr = std::shared_ptr<VertexBuffer>;

}  // namespace Kivo::device3d
