// The texture pieces of an image: a grid of device textures sized to what
// the device takes (powers of two within its limits and aspect ratio),
// filled from the image's 32-bit pixels in one of three formats, refilled
// when the pixels change and rebuilt when size, format or flags change.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/device3d/Device3D.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TriVertex.h"

namespace Kivo {

class D3DInterface;
class Graphics;
class Matrix3;
class MemoryImage;

// Texture-format codes, one bit each.
inline constexpr int kTexFormatA8R8G8B8 = 1;
inline constexpr int kTexFormatA4R4G4B4 = 2;
inline constexpr int kTexFormatR5G6B5 = 4;

// Image texture flags.
inline constexpr uint32_t ImageFlag_MinimizePieces = 1;
inline constexpr uint32_t ImageFlag_Pieces64 = 2;
inline constexpr uint32_t ImageFlag_UseA4R4G4B4 = 4;
inline constexpr uint32_t ImageFlag_UseA8R8G8B8 = 8;

struct TexturePiece {
  device3d::TexturePtr texture;
  int width = 0;
  int height = 0;
};

struct TextureData {
  std::vector<TexturePiece> pieces;
  int width = 0;
  int height = 0;
  int columns = 0;
  int rows = 0;
  int pieceWidth = 64;
  int pieceHeight = 64;
  int changeCounter = 0;
  int textureBytes = 0;
  float columnSpan = 0;
  float rowSpan = 0;
  int format = 0;
  uint32_t imageFlags = 0;
  // A render target's record: its one piece is the image's own render
  // texture, which the record does not release.
  bool renderTarget = false;
  // The device whose texture-image set holds the image.
  D3DInterface* owner = nullptr;

  TextureData() = default;
  ~TextureData();
  TextureData(const TextureData&) = delete;
  TextureData& operator=(const TextureData&) = delete;

  void ReleaseTextures();
  void CheckTextures(MemoryImage* image, device3d::Device* device);
  void CreateTextures(MemoryImage* image, device3d::Device* device);
  void CreateGrid(MemoryImage* image);
  device3d::TexturePtr GetTexture(int x, int y, int& w, int& h, float& tu1, float& tv1, float& tu2, float& tv2);

  // Drawing through the pieces.
  void Blt(device3d::Device* device, float x, float y, const Rect* srcRect, const Color* color, Graphics* g);
  void BltMatrix(device3d::Device* device, const Matrix3* matrix, const Rect* srcRect, const Color* color,
                 Graphics* g, const Rect* clipRect, float tx, float ty, bool center);
  void DrawTrianglesUT(device3d::Device* device, const TriVertex* vertices, int triangleCount, uint32_t tint,
                       Graphics* g, float tx, float ty, float uOffset, float vOffset, float uScale, float vScale,
                       float maskUOffset, float maskVOffset, float maskUScale, float maskVScale);
  void DrawTriangles(D3DInterface* d3d, device3d::Device* device, const TriVertex* vertices, int triangleCount,
                     uint32_t tint, Graphics* g, float tx, float ty, float uOffset, float vOffset, float uScale,
                     float vScale, float maskUOffset, float maskVOffset, float maskUScale, float maskVScale);
};

void GetBestTextureDimensions(int& width, int& height, bool edge, uint32_t imageFlags);
int RoundUpToPow2(int value);
bool IsPowerOfTwo(int value);
device3d::Format GetD3DFormat(int formatCode);
device3d::TexturePtr CreatePieceTexture(device3d::Device* device, int width, int height, int formatCode);
void UploadPiece(device3d::Texture* texture, MemoryImage* image, int x, int y, int pieceWidth, int pieceHeight,
                 int formatCode);
// Converts a packed pixel to a texel of a format and back.
uint32_t PixelToTexel(uint32_t pixel, int formatCode);
uint32_t TexelToPixel(uint32_t texel, int formatCode);

// Draws a transformed polygon clipped to a rectangle as a fan.
template <class V> class VertexList;
struct _D3DTLVERTEX;
void DrawPolygonClipped(device3d::Device* device, const Rect* clipRect, const VertexList<_D3DTLVERTEX>& list);

}  // namespace Kivo
