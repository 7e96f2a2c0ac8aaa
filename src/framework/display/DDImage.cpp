/*
 * Moves an image's picture between 32-bit ARGB bits in memory and a display surface in 16- or
 * 32-bit format. GenerateDDSurface converts the bits into a new surface, and GetBits converts back
 * when only the surface holds the picture. The surface is touched between LockSurface and
 * UnlockSurface, which nest through a shared count and description. After a change, one side is
 * stale: BitsChanged drops the surface when the bits are newer, DeleteAllNonSurfaceData drops the
 * memory copies when the surface is newer. An attached surface is exempt from the purging and
 * dropping paths here.
 */
#include "framework/display/DDImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/display/AppImageServices.h"
#include "framework/display/DDInterface.h"
#include "framework/display/RecordedScreenImage.h"

namespace Kivo {

namespace {

// Takes the pointer by reference and nulls it, because null is how the rest of the class
// recognises an absent copy.
template <typename T>
void FreeArray(T*& p) {
  delete[] p;
  p = nullptr;
}

AppImageServices* AppOf(DDInterface* d) {
  return d != nullptr && d->app != nullptr ? d->app : GetAppImageServices();
}

// Null when the application's native display is of another type; an image built on it then never
// generates a surface of its own.
DDInterface* GlobalDisplay() { return dynamic_cast<DDInterface*>(GetAppImageServices()->GetNativeDisplay()); }

// memcpy is used because a row address built from an arbitrary byte pitch need not be aligned for
// a direct 16- or 32-bit load.
uint32_t ReadNative(const uint8_t* row, int x, int bpp) {
  if (bpp == 16) {
    uint16_t v;
    std::memcpy(&v, row + static_cast<std::ptrdiff_t>(x) * 2, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
  return v;
}

void WriteNative(uint8_t* row, int x, int bpp, uint32_t v) {
  if (bpp == 16) {
    const uint16_t s = static_cast<uint16_t>(v);
    std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 2, &s, 2);
  } else {
    std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, &v, 4);
  }
}

// Rows step by the pitch in bytes, whatever it is a multiple of.
uint8_t* RowOf(const platform::SurfaceLock& l, int y) {
  return static_cast<uint8_t*>(l.pixels) + static_cast<std::ptrdiff_t>(y) * l.pitch;
}

}  // namespace

// The base is constructed before the display member is set, so the application is worked out from
// the owner argument.
DDImage::DDImage(DDInterface* owner) : MemoryImage(AppOf(owner)), display(owner) {
  if (display != nullptr) display->AddDDImage(this);
}

DDImage::DDImage() : DDImage(GlobalDisplay()) {}

DDImage::~DDImage() {
  BeforeImageGoes(this);
  surface.reset();
  if (display != nullptr) display->RemoveDDImage(this);
}

bool DDImage::IsScreenIn3D() const {
  return display != nullptr && display->is3D && display->screenImage == this;
}

// Null means either "not the 3D screen" or "no device at present"; a caller that must tell them
// apart asks IsScreenIn3D first.
D3DInterface* DDImage::Screen3D() const {
  return IsScreenIn3D() && display->d3d && display->d3d->HasDevice() ? display->d3d.get() : nullptr;
}

bool IsScreenImageIn3D(Image* image) {
  auto* dd = dynamic_cast<DDImage*>(image);
  return dd != nullptr && dd->IsScreenIn3D();
}

// Each channel is shifted down to its top bits, moved into place and masked, which also removes
// the higher channels still in the word. In 5-6-5, 0xFF804020 gives 0x8000 | 0x0200 | 0x0004 =
// 0x8204.
uint32_t DDImage::ToNative(uint32_t p, const NativeDisplay& d, const platform::PixelFormat& m) {
  return (((p >> (24 - d.redBits)) << d.redShift) & m.redMask) |
         (((p >> (16 - d.greenBits)) << d.greenShift) & m.greenMask) |
         (((p >> (8 - d.blueBits)) << d.blueShift) & m.blueMask) |
         (m.bitCount == 32 ? (p & m.alphaMask & 0xFF000000u) : 0u);
}

// The low bits lost in a narrow format come back as zero, so a full 5-bit red of 31 returns as
// 248, not 255.
uint32_t DDImage::FromNative(uint32_t v, const NativeDisplay& d, const platform::PixelFormat& m) {
  const uint32_t r = ((v >> d.redShift) << (8 - d.redBits)) & 0xFF;
  const uint32_t g = ((v >> d.greenShift) << (8 - d.greenBits)) & 0xFF;
  const uint32_t b = ((v >> d.blueShift) << (8 - d.blueBits)) & 0xFF;
  const uint32_t a = (m.bitCount == 32 && m.alphaMask == 0xFF000000u) ? (v & 0xFF000000u) : 0xFF000000u;
  return a | r << 16 | g << 8 | b;
}

bool DDImage::FindFreeKey(const uint32_t* set, std::size_t wordCount, uint32_t& key) {
  for (std::size_t i = 0; i < wordCount; ++i) {
    if (set[i] == 0xFFFFFFFFu) continue;  // no free value in this word
    for (uint32_t bit = 0; bit < 32; ++bit)
      if ((set[i] & (1u << bit)) == 0) {
        // With word 0 full and word 1 holding 0x7, the first clear bit is 3, giving key 35.
        key = static_cast<uint32_t>(i * 32 + bit);
        return true;
      }
  }
  return false;
}

platform::Surface* DDImage::GetSurface() {
  if (!surface) GenerateDDSurface();
  return surface.get();
}

// Only the outermost call locks the platform surface; nested calls share lockedDesc. Each success
// needs one UnlockSurface, while a failure leaves the count untouched.
bool DDImage::LockSurface() {
  if (IsScreenIn3D()) return false;
  if (lockCount == 0) {
    lockedDesc = platform::SurfaceLock{};
    platform::Surface* s = GetSurface();
    if (s == nullptr || platform::Failed(s->Lock(lockedDesc, platform::LockWait))) return false;
  }
  ++lockCount;
  return true;
}

bool DDImage::UnlockSurface() {
  if (IsScreenIn3D()) return false;
  if (lockCount <= 0) return false;  // unbalanced: refuse instead of going negative
  if (--lockCount == 0 && surface) surface->Unlock();
  return true;
}

bool DDImage::GenerateDDSurface() {
  if (surface) return true;
  if (display == nullptr) return false;
  // Must come before the hasAlpha test, since committing brings the image's flags up to date.
  CommitBits();
  if (hasAlpha) return false;
  // Remembered even if a later step fails, so that PurgeBits tries a surface again.
  surfaceWanted = true;
  // The content comes from the 32-bit bits (made from the palette or the
  // other forms when missing); without them there is nothing to fill in.
  const uint32_t* src = GetBits();
  if (src == nullptr) return false;

  platform::RecursiveLockGuard guard(display->DisplayLock());
  platform::SurfacePtr made;
  if (platform::Failed(display->CreateSurface(width, height, videoMemory, made)) || !made) return false;
  // Stored before locking because LockSurface goes through GetSurface, which would start
  // generating another surface if this were still empty.
  surface = made;
  if (!LockSurface()) {
    surface.reset();  // a surface without content must not count as existing
    return false;
  }
  const platform::SurfaceLock& l = lockedDesc;
  const int bpp = l.format.bitCount;
  if (l.pixels == nullptr || (bpp != 16 && bpp != 32)) {
    UnlockSurface();
    surface.reset();
    return false;
  }
  const NativeDisplay& d = *display;
  const std::size_t n = PixelCount();
  const uint32_t rgb = l.format.RgbMask();
  std::vector<uint32_t> native(n);
  bool haveKey = false;
  uint32_t key = 0;
  for (std::size_t i = 0; i < n; ++i) {
    native[i] = ToNative(src[i], d, l.format);
    // The first pixel that is not fully opaque proposes the colour key.
    if (!haveKey && (src[i] >> 24) < 255) {
      haveKey = true;
      key = bpp == 16 ? native[i] : src[i];
    }
  }
  // An opaque pixel with the key's colour would vanish in keyed blits, so a collision triggers a
  // search for an unused value.
  if (hasTrans) {
    bool collides = false;
    for (std::size_t i = 0; i < n && !collides; ++i)
      collides = (src[i] >> 24) == 255 && (native[i] & rgb) == (key & rgb);
    if (collides) {
      const std::size_t values = bpp == 16 ? (std::size_t{1} << 16) : (std::size_t{1} << 24);
      // One bit per possible colour: 2048 words for 16-bit surfaces, 524288 words (2 MB) for
      // 24-bit colour.
      std::vector<uint32_t> used(values / 32, 0);
      for (std::size_t i = 0; i < n; ++i)
        if ((src[i] >> 24) > 0) {
          const uint32_t v = bpp == 16 ? (native[i] & 0xFFFF) : (native[i] & rgb & 0xFFFFFF);
          used[v / 32] |= 1u << (v % 32);
        }
      uint32_t free = 0;
      // If every value is taken, the colliding key stays.
      if (FindFreeKey(used.data(), used.size(), free)) key = free;
    }
    // A key has no degrees of transparency, so partly transparent pixels become the key as well.
    for (std::size_t i = 0; i < n; ++i)
      if ((src[i] >> 24) != 255) native[i] = key;
    surface->SetColorKey(key);
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* row = RowOf(l, y);
    for (int x = 0; x < width; ++x)
      WriteNative(row, x, bpp, native[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]);
  }
  UnlockSurface();
  return true;
}

uint32_t* DDImage::GetBits() {
  if (bits != nullptr) return bits;
  if (!surface) return MemoryImage::GetBits();
  if (hardwareOnly) return nullptr;
  if (display == nullptr || !LockSurface()) return nullptr;
  const platform::SurfaceLock& l = lockedDesc;
  const int bpp = l.format.bitCount;
  if (bpp != 16 && bpp != 32) {
    UnlockSurface();
    return nullptr;
  }
  uint32_t* b = AllocateBits(width, height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = RowOf(l, y);
    for (int x = 0; x < width; ++x)
      b[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          FromNative(ReadNative(row, x, bpp), *display, l.format);
  }
  bits = b;
  UnlockSurface();
  return bits;
}

void DDImage::DeleteSurface() {
  if (!surface) return;
  // Rescues the picture when the surface is its last copy.
  if (bits == nullptr && palette == nullptr && textureData == nullptr) GetBits();
  // One platform unlock suffices whatever the count, as nested locks never reached the surface.
  if (lockCount > 0) {
    surface->Unlock();
    lockCount = 0;
  }
  surface.reset();
  attachedSurface = false;
}

// Pointers fetched earlier from these buffers dangle afterwards. The next GetBits rebuilds the
// bits from the surface.
void DDImage::DeleteAllNonSurfaceData() {
  FreeArray(bits);
  FreeArray(nativeAlphaData);
  visibleRows.clear();
  FreeArray(rlAdditiveData);
  FreeArray(rlAlphaData);
  FreeArray(palette);
  FreeArray(colorIndices);
}

void DDImage::Create(int w, int h) {
  FreeArray(bits);
  width = w;
  height = h;
  BitsChanged();
}

void DDImage::BitsChanged() {
  MemoryImage::BitsChanged();
  // The surface is dropped without DeleteSurface, which could read the outdated picture back;
  // after Create it would even be read at the new size.
  if (surface && !attachedSurface) {
    if (lockCount > 0) surface->Unlock();
    lockCount = 0;
    surface.reset();
  }
}

void DDImage::CommitBits() {
  if (!surface) MemoryImage::CommitBits();
}

void DDImage::DeleteNativeData() {
  if (attachedSurface) return;
  MemoryImage::DeleteNativeData();
  DeleteSurface();
}

void DDImage::DeleteExtraBuffers() {
  if (attachedSurface) return;
  MemoryImage::DeleteExtraBuffers();
  DeleteSurface();
}

void DDImage::PurgeBits() {
  if (attachedSurface) return;
  purgeBits = true;
  CommitBits();
  if (app->Is3DAccelerated()) {
    if (surface) {
      // Asked for explicitly because DeleteSurface skips the read-back when a palette or texture
      // data exists.
      GetBits();
      DeleteSurface();
    }
    MemoryImage::PurgeBits();
    return;
  }
  // Here the surface becomes the keeper of the picture, so the memory copies may go only once it
  // exists.
  if (surfaceWanted && GenerateDDSurface()) {
    FreeArray(bits);
    FreeArray(colorIndices);
    FreeArray(palette);
    return;
  }
  MemoryImage::PurgeBits();
}

void DDImage::SetVideoMemory(bool video) {
  if (video == videoMemory) return;
  videoMemory = video;
  // The picture is saved first; the next GetSurface then creates a surface in the newly chosen
  // memory.
  GetBits();
  DeleteSurface();
}

void DDImage::GenerateSurface() { GenerateDDSurface(); }

// The image takes the surface's size, and the count restarts at zero without unlocking any
// previous surface, so no lock should be outstanding.
void DDImage::AttachSurface(const platform::SurfacePtr& attached) {
  attachedSurface = true;
  surface = attached;
  lockCount = 0;
  if (surface) {
    width = surface->Width();
    height = surface->Height();
  }
  hardwareOnly = false;
}

// True sends drawing to the 32-bit bits instead of the surface. BlitAt makes an exception for
// cursor save areas without transparency.
bool DDImage::UseMemoryRoad() {
  return hasAlpha || hasTrans || (display != nullptr && display->is3D);
}

}  // namespace Kivo
