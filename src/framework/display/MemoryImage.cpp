/*
 * Keeps one picture in several interchangeable forms and converts between them on demand. GetBits
 * is the hub: it returns the 32-bit pixels or rebuilds them from the palette, the display-format
 * data or the textures, tried in that order. SetBits, Clear and Create call BitsChanged, which
 * drops the derived forms, and CommitBits later rescans the alpha values for the transparency
 * flags. PurgeBits and the methods that delete software buffers first see to it that another form
 * can give the pixels back. A null pointer marks a form as absent, so freed buffers are nulled.
 */
#include "framework/display/MemoryImage.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/TextureData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "framework/display/AppImageServices.h"
#include "framework/display/NativeDisplay.h"
#include "framework/display/RecordedScreenImage.h"

namespace Kivo {

namespace {

template <typename T>
void FreeArray(T*& p) {
  delete[] p;
  p = nullptr;
}

// Encodes one row-by-row run-length table: each byte is the number of pixels
// from it to the end of its run of equal class, capped at 255.
template <typename ClassOf>
void EncodeRuns(uint8_t* out, int width, int height, ClassOf classOf) {
  for (int y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    int run = 0;
    int prev = -1;
    // Going right to left lets each pixel extend the run of its right neighbour: classes 0 0 1 are
    // stored as 2 1 1. The -1 in prev matches no class, so runs do not cross rows.
    for (int x = width - 1; x >= 0; --x) {
      const int c = classOf(row + static_cast<std::size_t>(x));
      run = (c == prev) ? run + 1 : 1;
      prev = c;
      out[row + static_cast<std::size_t>(x)] = static_cast<uint8_t>(run > 255 ? 255 : run);
    }
  }
}

// All translucent values share class 2, so neighbours with alpha 10 and 200 belong to one run.
int AlphaClass(uint32_t p) {
  const uint32_t a = p >> 24;
  return a == 0 ? 0 : (a == 255 ? 1 : 2);
}

}  // namespace

Image* ResolveSource(Image* src, Rect& srcRect) {
  if (src == nullptr) return nullptr;
  if (src->parent != nullptr) {
    srcRect.x += src->parentRect.x;
    srcRect.y += src->parentRect.y;
    src = src->parent;
  }
  src->drawn = 1;
  return src;
}

MemoryImage::MemoryImage() : MemoryImage(GetAppImageServices()) {}

MemoryImage::MemoryImage(AppImageServices* application)
    : app(application ? application : GetAppImageServices()) {
  // The destructor unregisters the image through the same pointer, so the application object must
  // outlive it.
  app->AddMemoryImage(this);
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other),
      bitsChangedCount(other.bitsChangedCount),
      textureFlags(other.textureFlags),
      forced(other.forced),
      hasTrans(other.hasTrans),
      hasAlpha(other.hasAlpha),
      isVolatile(other.isVolatile),
      purgeBits(other.purgeBits),
      wantPalette(other.wantPalette),
      bitsChanged(other.bitsChanged),
      app(other.app) {
  // The const is cast away because GetBits stores the pixels it rebuilds in the source. A
  // palettised source is copied as it is, without being expanded.
  MemoryImage& src = const_cast<MemoryImage&>(other);
  // Pixels living only in another form (surface, textures, native data) are
  // fetched for the copy and dropped again in the source afterwards.
  const bool madeBits = src.bits == nullptr && src.palette == nullptr;
  if (madeBits) src.GetBits();
  const std::size_t n = PixelCount();
  if (src.bits != nullptr) {
    bits = AllocateBits(width, height);
    std::memcpy(bits, src.bits, (n + 1) * sizeof(uint32_t));
  }
  if (src.palette != nullptr) {
    palette = new uint32_t[256];
    std::memcpy(palette, src.palette, 256 * sizeof(uint32_t));
  }
  if (src.colorIndices != nullptr) {
    colorIndices = new uint8_t[n];
    std::memcpy(colorIndices, src.colorIndices, n);
  }
  if (src.nativeAlphaData != nullptr) {
    // Display-format data of a palettised picture is a converted palette, not one word per pixel.
    const std::size_t words = src.palette != nullptr ? 256 : n;
    nativeAlphaData = new uint32_t[words];
    std::memcpy(nativeAlphaData, src.nativeAlphaData, words * sizeof(uint32_t));
  }
  if (src.rlAlphaData != nullptr) {
    rlAlphaData = new uint8_t[n];
    std::memcpy(rlAlphaData, src.rlAlphaData, n);
  }
  if (src.rlAdditiveData != nullptr) {
    rlAdditiveData = new uint8_t[n];
    std::memcpy(rlAdditiveData, src.rlAdditiveData, n);
  }
  if (madeBits) FreeArray(src.bits);
  app->AddMemoryImage(this);
}

MemoryImage::~MemoryImage() {
  BeforeImageGoes(this);
  app->RemoveMemoryImage(this);
  DropTexturePieces(this);
  FreeArray(bits);
  FreeArray(nativeAlphaData);
  visibleRows.clear();
  FreeArray(rlAlphaData);
  FreeArray(rlAdditiveData);
  FreeArray(colorIndices);
  FreeArray(palette);
}

std::size_t MemoryImage::PixelCount() const {
  if (width <= 0 || height <= 0) return 0;
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

uint32_t* MemoryImage::AllocateBits(int w, int h) {
  std::size_t n = 0;
  if (w > 0 && h > 0) {
    const std::size_t sw = static_cast<std::size_t>(w), sh = static_cast<std::size_t>(h);
    // Refuse sizes past the largest object there can be (an allocator is
    // not asked for them at all), whose byte count might also wrap.
    constexpr std::size_t kMaxWords = static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(uint32_t) - 1;
    if (sh > kMaxWords / sw) throw std::bad_alloc();
    n = sw * sh;
  }
  // The extra word also makes the result non-null for an empty picture, so bits still reads as
  // present.
  uint32_t* p = new uint32_t[n + 1];
  p[n] = GuardWord;
  return p;
}

// The format without alpha is reported only after SetImageMode has declared the picture opaque.
// One that CommitBits merely found opaque still reports ARGB, since later drawing may change that.
int MemoryImage::RasterFormatCode() const {
  return (forced && !hasAlpha && !hasTrans) ? FormatRGB888 : FormatARGB8888;
}

void MemoryImage::FreeDerived() {
  FreeArray(nativeAlphaData);
  visibleRows.clear();
  FreeArray(rlAlphaData);
  FreeArray(rlAdditiveData);
}

void MemoryImage::do_lock(Lock& lock, const Rect& rect, int) {
  uint32_t* b = GetBits();
  lock.rect = rect;
  // Pixels are counted in words but the pitch in bytes: with width 100, a lock at (3, 2) starts at
  // word 203 and has pitch 400.
  lock.pixels = b + static_cast<std::ptrdiff_t>(rect.y) * width + rect.x;
  lock.pitch = width * 4;
}

void MemoryImage::do_unlock(Lock& lock) {
  if (lock.mode == 0 || lock.mode == 2 || lock.mode == 3) {
    // The flag is set first because CommitBits returns at once without it.
    bitsChanged = true;
    CommitBits();
  }
}

Color MemoryImage::do_get_pixel(int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color(0, 0, 0, 0);
  // Reading even one pixel of a palettised picture expands it to 32-bit bits and drops its
  // palette.
  const uint32_t* b = GetBits();
  return Color(static_cast<int>(b[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(x)]));
}

void MemoryImage::Create(int w, int h) {
  FreeArray(bits);
  // The palette form belongs to the old size: drop it with the bits.
  FreeArray(colorIndices);
  FreeArray(palette);
  width = w;
  height = h;
  hasTrans = true;
  hasAlpha = true;
  // No pixels are allocated here; GetBits does that on first use. BitsChanged also drops the
  // display-format data, which GetBits would otherwise read with the new size.
  BitsChanged();
}

uint32_t* MemoryImage::GetBits() {
  if (bits != nullptr) return bits;
  const std::size_t n = PixelCount();
  uint32_t* b = AllocateBits(width, height);
  if (palette != nullptr && colorIndices != nullptr) {
    for (std::size_t i = 0; i < n; ++i) b[i] = palette[colorIndices[i]];
    bits = b;
    FreeArray(colorIndices);
    FreeArray(palette);
    // These are 256 converted palette entries. Once the palette is gone they would be taken for
    // one word per pixel, so they go with it.
    FreeArray(nativeAlphaData);
  visibleRows.clear();
    return bits;
  }
  if (nativeAlphaData != nullptr && palette == nullptr) {
    const NativeDisplay& d = *app->GetNativeDisplay();
    for (std::size_t i = 0; i < n; ++i) b[i] = FromNativeAlpha(nativeAlphaData[i], d);
    bits = b;
    return bits;
  }
  // Zeros wherever the texture pieces cannot give the pixels back; the
  // pieces read before one that failed keep their pixels.
  std::fill(b, b + n, 0u);
  if (textureData != nullptr) app->ReadTextureBits(this, b);
  bits = b;
  return bits;
}

// Premultiplies each channel by alpha + 1 over 256, so alpha 255 leaves it unchanged, then cuts it
// to the display's bit count and moves it into place. Alpha itself stays unscaled in the top byte.
// Red 200 at alpha 127 becomes 200 * 128 >> 8 = 100; with 5 red bits it is stored as 100 >> 3 =
// 12.
uint32_t MemoryImage::ToNativeAlpha(uint32_t p, const NativeDisplay& d) {
  const uint32_t k = (p >> 24) + 1;
  const uint32_t r = d.redMask & (((((p & 0xFF0000u) * k) >> 8) >> (24 - d.redBits)) << d.redShift);
  const uint32_t g =
      d.greenMask & (((((p & 0xFF00u) * k) >> 8) >> (16 - d.greenBits)) << d.greenShift);
  const uint32_t b = d.blueMask & (((((p & 0xFFu) * k) >> 8) >> (8 - d.blueBits)) << d.blueShift);
  return r | g | b | (p & 0xFF000000u);
}

// Divides by alpha + 1 to undo the premultiplication. With 8-bit channels, a stored red of 100 at
// alpha 127 gives 100 * 256 / 128 = 200. Rounding is not recovered: 201 is stored as 100 too and
// also comes back as 200.
uint32_t MemoryImage::FromNativeAlpha(uint32_t n, const NativeDisplay& d) {
  const uint32_t a = n >> 24;
  const uint32_t k = a + 1;
  auto channel = [&](uint32_t m, uint32_t bitsCount, uint32_t shift) -> uint32_t {
    const uint32_t total = shift + bitsCount;
    // A channel that ends at bit 32 would need a shift by the full word width, which C++ leaves
    // undefined.
    if (m == 0 || total > 31) return 0;
    return ((((((n & m) << 8) / k) & m) << 8) >> total);
  };
  const uint32_t r = channel(d.redMask, d.redBits, d.redShift);
  const uint32_t g = channel(d.greenMask, d.greenBits, d.greenShift);
  const uint32_t b = channel(d.blueMask, d.blueBits, d.blueShift);
  return (r << 16) | (g << 8) | b | (a << 24);
}

// Call this after writing to bits, or the display-format data and run tables keep describing the
// old pixels. The transparency flags stay as they were until CommitBits runs.
void MemoryImage::BitsChanged() {
  bitsChanged = true;
  ++bitsChangedCount;
  FreeDerived();
}

void MemoryImage::CommitBits() {
  if (!bitsChanged || forced) return;
  if (bits != nullptr) {
    hasTrans = false;
    hasAlpha = false;
    const std::size_t n = PixelCount();
    // Once both kinds are seen the rest of the pixels change nothing.
    for (std::size_t i = 0; i < n && !(hasTrans && hasAlpha); ++i) {
      const uint32_t a = bits[i] >> 24;
      if (a == 0) hasTrans = true;
      else if (a != 255) hasAlpha = true;
    }
  } else if (palette != nullptr) {
    hasTrans = false;
    hasAlpha = false;
    for (int i = 0; i < 256; ++i) {
      const uint32_t a = palette[i] >> 24;
      if (a == 0) hasTrans = true;
      else if (a != 255) hasAlpha = true;
    }
  } else {
    // With neither bits nor a palette in memory, the flags are set without rebuilding any pixels.
    hasTrans = true;
    hasAlpha = false;
  }
  bitsChanged = false;
}

void MemoryImage::SetImageMode(bool hasTransparent, bool hasTranslucent) {
  // From here on CommitBits returns early, so the given flags hold even when the pixels change.
  forced = true;
  hasTrans = hasTransparent;
  hasAlpha = hasTranslucent;
}

void MemoryImage::SetVolatile(bool v) { isVolatile = v; }

uint32_t* MemoryImage::GetNativeAlphaData(NativeDisplay* display) {
  // Existing data is returned whatever display is passed; to convert for another format, drop it
  // first with DeleteNativeData.
  if (nativeAlphaData != nullptr) return nativeAlphaData;
  CommitBits();
  const NativeDisplay& d = display ? *display : *app->GetNativeDisplay();
  if (palette != nullptr) {
    uint32_t* out = new uint32_t[256];
    // Only the 256 entries are converted; readers look each pixel up through colorIndices.
    for (int i = 0; i < 256; ++i) out[i] = ToNativeAlpha(palette[i], d);
    nativeAlphaData = out;
    return nativeAlphaData;
  }
  const uint32_t* b = GetBits();
  if (b == nullptr) return nullptr;  // a picture that cannot be read back
  const std::size_t n = PixelCount();
  uint32_t* out = new uint32_t[n == 0 ? 1 : n];
  for (std::size_t i = 0; i < n; ++i) out[i] = ToNativeAlpha(b[i], d);
  nativeAlphaData = out;
  return nativeAlphaData;
}

uint8_t* MemoryImage::GetRLAlphaData() {
  CommitBits();
  if (rlAlphaData != nullptr) return rlAlphaData;
  const std::size_t n = PixelCount();
  uint8_t* out = new uint8_t[n == 0 ? 1 : n];
  if (palette != nullptr && colorIndices != nullptr) {
    EncodeRuns(out, width, height, [&](std::size_t i) { return AlphaClass(palette[colorIndices[i]]); });
  } else if (nativeAlphaData != nullptr) {
    // The top byte of display-format data is the original alpha, so it gives the same classes as
    // the bits and saves rebuilding them.
    EncodeRuns(out, width, height, [&](std::size_t i) { return AlphaClass(nativeAlphaData[i]); });
  } else {
    const uint32_t* b = GetBits();
    if (b == nullptr) {
      delete[] out;
      return nullptr;
    }
    EncodeRuns(out, width, height, [&](std::size_t i) { return AlphaClass(b[i]); });
  }
  rlAlphaData = out;
  return rlAlphaData;
}

const uint32_t* MemoryImage::GetVisibleRows() {
  if (nativeAlphaData == nullptr || width <= 0 || height <= 0) return nullptr;
  // A built table has at least height + 1 entries, so an empty vector can only mean that it is not
  // built yet.
  if (!visibleRows.empty()) return visibleRows.data();
  const bool indexed = palette != nullptr;
  if (indexed && colorIndices == nullptr) return nullptr;
  const std::size_t w = static_cast<std::size_t>(width);
  std::vector<uint32_t> table(static_cast<std::size_t>(height) + 1);
  for (int y = 0; y < height; ++y) {
    // The first height + 1 entries are offsets into this same table, and the pairs follow them.
    // For two rows, the first visible in columns 1 and 2 and the second empty, the table is 3 5 5
    // 1 3: row 0 reads entries 3 to 4, row 1 none.
    table[static_cast<std::size_t>(y)] = static_cast<uint32_t>(table.size());
    const std::size_t row = static_cast<std::size_t>(y) * w;
    std::size_t x = 0;
    auto shown = [&](std::size_t i) {
      return ((indexed ? nativeAlphaData[colorIndices[row + i]] : nativeAlphaData[row + i]) >> 24) != 0;
    };
    while (x < w) {
      while (x < w && !shown(x)) ++x;
      if (x == w) break;
      const std::size_t begin = x;
      while (x < w && shown(x)) ++x;
      table.push_back(static_cast<uint32_t>(begin));
      table.push_back(static_cast<uint32_t>(x));
    }
  }
  // The closing offset gives the last row an end, as the next row's offset does for the others.
  table[static_cast<std::size_t>(height)] = static_cast<uint32_t>(table.size());
  visibleRows = std::move(table);
  return visibleRows.data();
}

uint8_t* MemoryImage::GetRLAdditiveData(NativeDisplay* display) {
  if (rlAdditiveData != nullptr) return rlAdditiveData;
  const uint32_t* native = GetNativeAlphaData(display);
  if (native == nullptr) return nullptr;
  const std::size_t n = PixelCount();
  uint8_t* out = new uint8_t[n == 0 ? 1 : n];
  if (palette != nullptr && colorIndices != nullptr) {
    // Classes go by colour alone, since a premultiplied black pixel adds nothing to the
    // destination whatever its alpha.
    EncodeRuns(out, width, height,
               [&](std::size_t i) { return (native[colorIndices[i]] & 0xFFFFFFu) != 0 ? 1 : 0; });
  } else {
    EncodeRuns(out, width, height, [&](std::size_t i) { return (native[i] & 0xFFFFFFu) != 0 ? 1 : 0; });
  }
  rlAdditiveData = out;
  return rlAdditiveData;
}

bool MemoryImage::BuildPalette(const uint32_t* pixels, int w, int h, uint8_t* indices,
                               uint32_t* paletteOut) {
  if (w <= 0 || h <= 0) return true;
  for (int i = 0; i < 256; ++i) paletteOut[i] = 0;
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  // Sorted (word, entry) pairs of the words seen so far.
  struct Seen {
    uint32_t word;
    uint8_t entry;
  };
  Seen sorted[256];
  int count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t p = pixels[i];
    Seen* end = sorted + count;
    // The pairs are sorted by word for the binary search, while entry keeps the order of first
    // appearance. Words 30 10 30 give palette 30 10 and indices 0 1 0, with the pairs held as (10,
    // 1), (30, 0).
    Seen* it = std::lower_bound(sorted, end, p, [](const Seen& s, uint32_t v) { return s.word < v; });
    if (it != end && it->word == p) {
      indices[i] = it->entry;
      continue;
    }
    // On failure indices and paletteOut are left partly filled, so the caller has to discard them.
    if (count == 256) return false;
    std::move_backward(it, end, end + 1);
    it->word = p;
    it->entry = static_cast<uint8_t>(count);
    paletteOut[count] = p;
    indices[i] = static_cast<uint8_t>(count);
    ++count;
  }
  // Unassigned entries repeat the first colour, so that whatever reads all
  // 256 entries (pixel flags, display-format data) sees only real colours.
  for (int i = count; i < 256; ++i) paletteOut[i] = paletteOut[0];
  return true;
}

bool MemoryImage::Palletize() {
  CommitBits();
  if (palette != nullptr) return true;
  uint32_t* b = GetBits();
  if (b == nullptr) return false;
  const std::size_t n = PixelCount();
  colorIndices = new uint8_t[n == 0 ? 1 : n];
  // Zeroed: an image without pixels leaves every entry unassigned.
  palette = new uint32_t[256]();
  if (!BuildPalette(b, width, height, colorIndices, palette)) {
    FreeArray(colorIndices);
    FreeArray(palette);
    // Too many colours: the bits are still in place, and clearing the wish keeps ApplyLoadFlags
    // from trying again.
    wantPalette = false;
    return false;
  }
  FreeArray(bits);
  // Per-pixel display data does not fit the palette form, which expects 256 words. The run tables
  // stay, because the pixel values have not changed.
  FreeArray(nativeAlphaData);
  visibleRows.clear();
  wantPalette = true;
  return true;
}

void MemoryImage::SetBits(const uint32_t* pixels, int w, int h, bool commit) {
  if (pixels != nullptr && pixels == bits) return;
  FreeArray(colorIndices);
  FreeArray(palette);
  if (w != width || h != height || bits == nullptr) {
    // Allocating before freeing means that a failed allocation leaves bits, width and height
    // matching each other.
    uint32_t* fresh = AllocateBits(w, h);
    FreeArray(bits);
    bits = fresh;
    width = w;
    height = h;
  }
  const std::size_t n = PixelCount();
  if (pixels != nullptr) std::memcpy(bits, pixels, n * sizeof(uint32_t));
  else std::fill(bits, bits + n, 0u);
  bits[n] = GuardWord;
  BitsChanged();
  if (commit) CommitBits();
}

void MemoryImage::Clear() {
  uint32_t* b = GetBits();
  if (b == nullptr) return;
  std::fill(b, b + PixelCount(), 0u);
  BitsChanged();
}

void MemoryImage::PurgeBits() {
  purgeBits = true;
  if (app->Is3DAccelerated()) {
    // Without textures the bits may be the only copy, so they stay; purgeBits remains set for a
    // later ApplyLoadFlags.
    if (textureData == nullptr) return;
  } else {
    if (bits == nullptr && colorIndices == nullptr) return;
    // This must come before the bits are freed, as GetBits can later rebuild them only from this
    // data. A palettised picture without textures also keeps its indices and palette, which the
    // converted entries need.
    GetNativeAlphaData(app->GetNativeDisplay());
  }
  FreeArray(bits);
  if (textureData != nullptr) {
    FreeArray(colorIndices);
    FreeArray(palette);
  }
}

void MemoryImage::ApplyLoadFlags() {
  // Palletize reads the bits, so purging first would force them to be rebuilt from another form.
  if (wantPalette) Palletize();
  if (purgeBits) PurgeBits();
}

void MemoryImage::DeleteSWBuffers() {
  // The display-format data may be the only form left, so the pixels are recovered from it before
  // it goes.
  if (bits == nullptr && colorIndices == nullptr) GetBits();
  FreeArray(nativeAlphaData);
  visibleRows.clear();
  FreeArray(rlAdditiveData);
  FreeArray(rlAlphaData);
}

void MemoryImage::DeleteNativeData() {
  if (bits == nullptr && colorIndices == nullptr) GetBits();
  FreeArray(nativeAlphaData);
  visibleRows.clear();
  // The additive table is made from display-format values and goes with them. rlAlphaData depends
  // on alpha alone, so it stays valid for another format.
  FreeArray(rlAdditiveData);
}

void MemoryImage::DeleteTextures() { app->Remove3DData(this); }

void MemoryImage::DeleteExtraBuffers() {
  // The software buffers go first because their removal may call GetBits, which may have to read
  // the pixels from the textures.
  DeleteSWBuffers();
  DeleteTextures();
}

}  // namespace Kivo
