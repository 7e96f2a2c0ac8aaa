// The records a triangle filler works on, and the filler signature.
//
// The rasteriser's entry (TriangleRasteriser::DrawTriangles) clips each
// triangle, converts the surviving polygon to these fixed-point records and
// hands them, three at a time, to one filler chosen from the filler table.
#pragma once

#include <cstdint>

namespace Kivo {

// A clipped vertex in fixed point, as the fillers receive it.
// x, y: 16.16 destination pixels. a, r, g, b: the vertex colour's channels in
// 8.16 (channel << 16). u, v: 16.16 texels (texture coordinate times the
// texture's width or height).
struct FixedVertex {
    int32_t x = 0;
    int32_t y = 0;
    int32_t a = 0;
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    int32_t u = 0;
    int32_t v = 0;
};

// The texture as the fillers sample it: 32-bit straight-alpha 0xAARRGGBB
// texels, row after row with no gap. Indices at or beyond texelCount read as 0.
struct TextureInfo {
    const uint32_t* bits = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t texelCount = 0;
    // Base indices below this have their whole 2 x 2 bilinear footprint
    // inside the texture (0: always test each texel).
    uint32_t interior = 0;
};

// The drawing colour, each channel 0 to 255.
struct TintColor {
    uint32_t a = 255;
    uint32_t r = 255;
    uint32_t g = 255;
    uint32_t b = 255;
};

// Draws one triangle. vertices points at three consecutive records that the
// filler only reads; dest_bits is the destination's pixel (0, 0); dest_pitch is
// the row pitch in bytes.
using TriangleFiller = void (*)(const FixedVertex* vertices, void* dest_bits, uint32_t dest_pitch,
                                const TextureInfo* texture, const TintColor* tint);

// Destination pixel-format codes.
inline constexpr int kRasterArgb8888 = 0x8888; // 32-bit, alpha kept
inline constexpr int kRasterXrgb888 = 0x888;   // 32-bit, opaque
inline constexpr int kRasterRgb565 = 0x565;    // 16-bit R5G6B5
inline constexpr int kRasterRgb555 = 0x555;    // 16-bit X1R5G5B5

// Feature bits of a filler-table index (index = block * 32 + flags).
inline constexpr int kRasterFilter = 1;
inline constexpr int kRasterTint = 2;
inline constexpr int kRasterVertexColours = 4;
inline constexpr int kRasterTextureAlpha = 8;
inline constexpr int kRasterTextured = 16;

inline constexpr int kRasterTableSize = 128;

} // namespace Kivo
