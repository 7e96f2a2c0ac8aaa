/*
 * Splits an image into a grid of device textures and keeps them in step with its pixels.
 * CheckTextures compares the recorded size, flags and change count with the image and calls
 * CreateTextures when one differs; that picks a format, lays out a new grid if needed and uploads
 * the pieces. GetTexture then maps an image position to a piece and its texture coordinates, so
 * the grid must exist first. A recorded format of 0 means the textures are not ready.
 */
#include "framework/display/TextureData.h"

#include <algorithm>
#include <cstring>

#include "framework/display/D3DInterface.h"
#include "framework/display/MemoryImage.h"

namespace Kivo {

using namespace device3d;

namespace {

// For each size below 2048: the piece size that wastes at most 64 texels
// when one power of two covers it, else a power of two that leaves a small
// or power-of-two remainder.
const int* SizeTable() {
  static const auto table = [] {
    static int t[2048];
    int p = 1;
    for (int i = 0; i < 2048; ++i) {
      while (p < i) p *= 2;
      // 200 rounds up to 256 and wastes 56, so it takes 256. 400 would waste 112 of 512, so
      // halving starts: 256 leaves 144, 128 leaves 16, and 128 is taken. The halving ends at 64 at
      // the latest, where each remainder is below 64.
      if (p - i <= 64) {
        t[i] = p;
        continue;
      }
      int d = p / 2;
      while (i % d >= 64 && !IsPowerOfTwo(i % d)) d /= 2;
      t[i] = d;
    }
    return t;
  }();
  return table;
}

}  // namespace

int RoundUpToPow2(int value) {
  // Values of 1 or less give 1, and the cap stops the doubling before an int would overflow.
  int p = 1;
  while (p < value && p < (1 << 30)) p *= 2;
  return p;
}

bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

Format GetD3DFormat(int code) {
  switch (code) {
    case kTexFormatA4R4G4B4: return Format::A4R4G4B4;
    case kTexFormatR5G6B5: return Format::R5G6B5;
    default: return Format::A8R8G8B8;
  }
}

// The 16-bit formats keep just the top bits of each channel: as A4R4G4B4, 0xFF8040C0 becomes
// 0xF84C, and TexelToPixel turns that into 0xF08040C0, with the lost bits as zeros.
uint32_t PixelToTexel(uint32_t p, int code) {
  switch (code) {
    case kTexFormatA4R4G4B4:
      return (p >> 16 & 0xF000u) | (p >> 12 & 0x0F00u) | (p >> 8 & 0x00F0u) | (p >> 4 & 0x000Fu);
    case kTexFormatR5G6B5: return (p >> 8 & 0xF800u) | (p >> 5 & 0x07E0u) | (p >> 3 & 0x001Fu);
    default: return p;
  }
}

uint32_t TexelToPixel(uint32_t t, int code) {
  switch (code) {
    case kTexFormatA4R4G4B4:
      return (t & 0xF000u) << 16 | (t & 0x0F00u) << 12 | (t & 0x00F0u) << 8 | (t & 0x000Fu) << 4;
    case kTexFormatR5G6B5: return 0xFF000000u | (t & 0xF800u) << 8 | (t & 0x07E0u) << 5 | (t & 0x001Fu) << 3;
    default: return t;
  }
}

// An edge piece takes the smallest power of two that covers it, while inner pieces use the table,
// which may choose a smaller size and so more pieces.
void GetBestTextureDimensions(int& width, int& height, bool edge, uint32_t flags) {
  if (flags & ImageFlag_Pieces64) {
    width = height = 64;
    return;
  }
  auto one = [&](int v, int maximum) {
    if (v >= maximum) return maximum;
    if (edge || (flags & ImageFlag_MinimizePieces)) return RoundUpToPow2(v);
    return SizeTable()[std::clamp(v, 0, 2047)];
  };
  width = std::max(one(width, gMaxTextureWidth), gMinTextureWidth);
  height = std::max(one(height, gMaxTextureHeight), gMinTextureHeight);
  // Doubles the shorter side until the ratio fits: with a limit of 8, 1024 by 64 becomes 1024 by
  // 128.
  const long long a = gMaxTextureAspectRatio;
  if (width > height)
    while (width > a * height) height *= 2;
  else if (height > width)
    while (height > a * width) width *= 2;
}

TextureData::~TextureData() { ReleaseTextures(); }

void TextureData::ReleaseTextures() {
  pieces.clear();
  textureBytes = 0;
}

// With limits that allow it, a 300 by 200 image gets 256 by 256 pieces in two columns and one row;
// the 44 texels left over on the right go into a piece 64 wide.
void TextureData::CreateGrid(MemoryImage* image) {
  const int W = image->width, H = image->height;
  pieceWidth = W;
  pieceHeight = H;
  GetBestTextureDimensions(pieceWidth, pieceHeight, false, imageFlags);
  int rw = W % pieceWidth, rh = pieceHeight;
  if (rw > 0)
    GetBestTextureDimensions(rw, rh, true, imageFlags);
  else
    rw = pieceWidth;
  int bw = pieceWidth, bh = H % pieceHeight;
  if (bh > 0)
    GetBestTextureDimensions(bw, bh, true, imageFlags);
  else
    bh = pieceHeight;
  int cw = rw, ch = bh;
  GetBestTextureDimensions(cw, ch, true, imageFlags);
  columns = (W + pieceWidth - 1) / pieceWidth;
  rows = (H + pieceHeight - 1) / pieceHeight;
  pieces.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), TexturePiece{});
  for (TexturePiece& p : pieces) {
    p.width = pieceWidth;
    p.height = pieceHeight;
  }
  // The order matters: the bottom row overwrites the corner set by the right column, and the
  // corner gets its own size last.
  for (int r = 0; r < rows; ++r) pieces[static_cast<size_t>(r * columns + columns - 1)] = {nullptr, rw, rh};
  for (int c = 0; c < columns; ++c) pieces[static_cast<size_t>((rows - 1) * columns + c)] = {nullptr, bw, bh};
  if (!pieces.empty()) pieces.back() = {nullptr, cw, ch};
  columnSpan = static_cast<float>(W) / static_cast<float>(pieceWidth);
  rowSpan = static_cast<float>(H) / static_cast<float>(pieceHeight);
}

TexturePtr CreatePieceTexture(Device* device, int width, int height, int code) {
  if (CheckD3DError(device->SetTexture(0, nullptr), "SetTexture NULL")) return nullptr;
  TexturePtr t;
  if (platform::Failed(device->CreateTexture(width, height, 1, 0, GetD3DFormat(code), Pool::Managed, t))) return nullptr;
  return t;
}

void UploadPiece(Texture* texture, MemoryImage* image, int x, int y, int pw, int ph, int code) {
  if (texture == nullptr) return;
  LockedRect lr;
  if (CheckD3DError(texture->LockRect(lr, nullptr, 0), "Lock Texture")) return;
  const int w = std::min(image->width - x, pw), h = std::min(image->height - y, ph);
  const bool padRight = w < pw, padBottom = h < ph;
  const int bpp = code == kTexFormatA8R8G8B8 ? 4 : 2;
  const bool palettised = image->palette != nullptr && image->colorIndices != nullptr;
  const uint32_t* bits = palettised ? nullptr : image->GetBits();
  if (w > 0 && h > 0 && (palettised || bits != nullptr)) {
    uint8_t* base = static_cast<uint8_t*>(lr.bits);
    for (int r = 0; r < h; ++r) {
      uint8_t* row = base + static_cast<ptrdiff_t>(r) * lr.pitch;
      const size_t at = static_cast<size_t>(y + r) * static_cast<size_t>(image->width) + static_cast<size_t>(x);
      for (int c = 0; c < w; ++c) {
        const uint32_t p = palettised ? image->palette[image->colorIndices[at + c]] : bits[at + c];
        const uint32_t t = PixelToTexel(p, code);
        if (bpp == 4) {
          std::memcpy(row + 4 * c, &t, 4);
        } else {
          const uint16_t v = static_cast<uint16_t>(t);
          std::memcpy(row + 2 * c, &v, 2);
        }
      }
      // Repeats the last image texel once, so that filtering at the image's edge blends with the
      // same colour instead of whatever the unused part holds.
      if (padRight) std::memcpy(row + bpp * w, row + bpp * (w - 1), static_cast<size_t>(bpp));
    }
    // Copies a whole row after the right padding is done, so the corner texel is covered too.
    if (padBottom)
      std::memcpy(base + static_cast<ptrdiff_t>(h) * lr.pitch, base + static_cast<ptrdiff_t>(h - 1) * lr.pitch,
                  static_cast<size_t>(lr.pitch));
  }
  CheckD3DError(texture->UnlockRect(), "Texture Unlock");
}

void TextureData::CreateTextures(MemoryImage* image, Device* device) {
  image->DeleteSWBuffers();
  image->CommitBits();
  // Starts from 32 bits; an opaque image drops to R5G6B5 where supported, and the A4R4G4B4 request
  // counts only if that did not happen.
  int chosen = kTexFormatA8R8G8B8;
  if (!image->hasTrans && !image->hasAlpha && (gTextureFormats & kTexFormatR5G6B5) &&
      !(image->textureFlags & ImageFlag_UseA8R8G8B8))
    chosen = kTexFormatR5G6B5;
  if ((image->textureFlags & ImageFlag_UseA4R4G4B4) && chosen == kTexFormatA8R8G8B8 &&
      (gTextureFormats & kTexFormatA4R4G4B4))
    chosen = kTexFormatA4R4G4B4;
  if (chosen == kTexFormatA8R8G8B8 && !(gTextureFormats & kTexFormatA8R8G8B8)) chosen = kTexFormatA4R4G4B4;
  bool fresh = false;
  // When only the pixels changed, the grid and its textures are kept and just filled again.
  if (width != image->width || height != image->height || format != chosen || imageFlags != image->textureFlags ||
      pieces.empty()) {
    ReleaseTextures();
    format = chosen;
    imageFlags = image->textureFlags;
    CreateGrid(image);
    fresh = true;
  }
  const int bpp = chosen == kTexFormatA8R8G8B8 ? 4 : 2;
  size_t index = 0;
  for (int y = 0; y < image->height; y += pieceHeight)
    for (int x = 0; x < image->width; x += pieceWidth, ++index) {
      if (index >= pieces.size()) break;
      TexturePiece& piece = pieces[index];
      if (fresh || !piece.texture) {
        piece.texture = CreatePieceTexture(device, piece.width, piece.height, chosen);
        if (!piece.texture) {
          // Makes the next CheckTextures come back here, where the format mismatch rebuilds the
          // grid from scratch.
          format = 0;
          return;
        }
        textureBytes += piece.width * piece.height * bpp;
      }
      UploadPiece(piece.texture.get(), image, x, y, piece.width, piece.height, chosen);
    }
  width = image->width;
  height = image->height;
  changeCounter = image->bitsChangedCount;
  format = chosen;
}

void TextureData::CheckTextures(MemoryImage* image, Device* device) {
  if (format == 0 || width != image->width || height != image->height || changeCounter != image->bitsChangedCount ||
      imageFlags != image->textureFlags)
    CreateTextures(image, device);
}

// Takes the wanted size in w and h and cuts it to what one piece holds, so a larger area needs
// further calls. With a piece 256 wide, x = 200 and w = 100 return w = 56 and tu from 0.78125 to
// 1; the rest starts at x = 256. A position past the grid gives null and a zero size.
TexturePtr TextureData::GetTexture(int x, int y, int& w, int& h, float& tu1, float& tv1, float& tu2, float& tv2) {
  const int column = x / pieceWidth, row = y / pieceHeight;
  const size_t index = static_cast<size_t>(row * columns + column);
  if (column >= columns || row >= rows || index >= pieces.size()) {
    w = h = 0;
    return nullptr;
  }
  const TexturePiece& piece = pieces[index];
  const int left = x % pieceWidth, top = y % pieceHeight;
  const int right = std::min(left + w, piece.width), bottom = std::min(top + h, piece.height);
  w = right - left;
  h = bottom - top;
  tu1 = static_cast<float>(left) / static_cast<float>(piece.width);
  tv1 = static_cast<float>(top) / static_cast<float>(piece.height);
  tu2 = static_cast<float>(right) / static_cast<float>(piece.width);
  tv2 = static_cast<float>(bottom) / static_cast<float>(piece.height);
  return piece.texture;
}

}  // namespace Kivo
