// The software triangle rasteriser: draws strips of textured or coloured
// triangles into 32-bit and 16-bit pixel memory.
//
// DrawTriangles takes float vertices, clips each triangle of the strip to the
// clip rectangle (and to the destination), converts the polygon to fixed
// point and hands each triangle of its fan to Dispatch, which calls one of
// 128 fillers chosen by the drawing flags and the destination's format.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/raster/TriangleFiller.h"

#include <cstdint>
#include <functional>

namespace Kivo {

class MemoryImage;

// An input vertex: position in destination pixels (pixel centres on whole
// numbers), texture coordinate 0 to 1 across the texture, and a packed
// 0xAARRGGBB colour used when vertex colours are on.
struct RasterVertex {
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
    uint32_t color = 0xFFFFFFFFu;
};

// The destination: pixel (0, 0), row pitch in bytes, size in pixels and one
// of the kRaster* pixel-format codes (any other code is drawn as 0x8888).
struct RasterTarget {
    void* bits = nullptr;
    uint32_t pitch = 0;
    int width = 0;
    int height = 0;
    int format = kRasterArgb8888;
};

// A texture: straight-alpha 0xAARRGGBB texels, width * height of them, and
// whether any is partly transparent (hasAlpha) or fully transparent (hasTrans).
struct RasterSource {
    const uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    bool hasTrans = false;
};

// While it stands, the triangles this thread draws are kept to the box
// pixel by pixel, their geometry as it is: each pixel inside the box gets
// what drawing without the box gives it, and none outside is written.
class ScopedRasterScissor {
public:
    explicit ScopedRasterScissor(const Rect& box);
    ~ScopedRasterScissor();
    ScopedRasterScissor(const ScopedRasterScissor&) = delete;
    ScopedRasterScissor& operator=(const ScopedRasterScissor&) = delete;

private:
    bool wasOn_;
    int32_t left_, top_, right_, bottom_;
};

// A span of pixels that drawing triangles fills: its row, first column and
// length, and the attributes at its first pixel with their steps per pixel
// (a, r, g, b, u, v in 16.16, as the fillers step them).
struct RasterSpan {
    int64_t y = 0;
    int64_t x = 0;
    int64_t count = 0;
    const uint32_t* values = nullptr;
    const int32_t* steps = nullptr;
    bool textured = false;
    bool shaded = false;     // the colours change across it
    bool textureAlpha = false;
    // The texels it samples (nearest: column u >> 16 and row v >> 16), when
    // textured, and the colour it is drawn with (the flat colour of the
    // vertices, when they have one, times the tint).
    const TextureInfo* texture = nullptr;
    const TintColor* tint = nullptr;
};

class TriangleRasteriser {
public:
    // Writes all 128 filler-table entries. Called once at start-up; calling
    // it again changes nothing. Until then every triangle draws nothing.
    static void FillTable();

    // The filler at a table index (0 to 127), or null before FillTable.
    static TriangleFiller TableEntry(int index);

    // Table index of a triangle: block of the format * 32 + flag bits.
    static int TableIndex(bool textured, bool textureAlpha, bool vertexColours, bool tintNotWhite, int format,
                          bool filter);

    // Calls the filler for the flags and format with the triangle, when the
    // table entry is set.
    static void Dispatch(bool textured, bool textureAlpha, bool vertexColours, bool tintNotWhite,
                         const FixedVertex* vertices, void* dest_bits, uint32_t dest_pitch,
                         const TextureInfo* texture, const TintColor* tint, int format, bool filter);

    // Draws the vertices as a triangle strip: (0, 1, 2), (1, 3, 2), (2, 3, 4)...
    // Only draw mode 0 draws. texture may be null (untextured). The tint
    // multiplies the result unless it is opaque white. The clip box covers
    // the pixels from (x, y) to (x + width - 1, y + height - 1), held to
    // the destination, its last column and row included: a triangle fills
    // there the pixels whose centres (on whole coordinates) it covers, its
    // right and bottom edges left out, and no pixel beyond. A triangle with
    // a coordinate that is not finite is skipped.
    static void DrawTriangles(const RasterVertex* vertices, int count, const RasterSource* texture,
                              const Color& tint, int drawMode, const Rect& clip, const RasterTarget& dest,
                              bool filter, bool vertexColours);

    // The spans DrawTriangles would fill on a destination of that size, in
    // the order it fills them, without filling any; the scissor holds them
    // as it holds the drawing.
    static void VisitSpans(const RasterVertex* vertices, int count, const RasterSource* texture, const Color& tint,
                           int drawMode, const Rect& clip, int destWidth, int destHeight, bool filter,
                           bool vertexColours, const std::function<void(const RasterSpan&)>& visit);

    // The same with a memory image as the texture (null: untextured). The
    // image's alpha flags are brought up to date first; an image whose bits
    // cannot be had draws nothing.
    static void DrawTriangles(const RasterVertex* vertices, int count, MemoryImage* texture, const Color& tint,
                              int drawMode, const Rect& clip, const RasterTarget& dest, bool filter,
                              bool vertexColours);

    // The texture description of a memory image: brings its alpha flags up
    // to date and takes its 32-bit bits. False when there are none.
    static bool SourceOf(MemoryImage* image, RasterSource& source);

    // The fillers that write nothing (untextured without vertex colours):
    // one for the 32-bit blocks and one for the 16-bit blocks.
    static void FillEmpty(const FixedVertex* vertices, void* dest_bits, uint32_t dest_pitch,
                          const TextureInfo* texture, const TintColor* tint);
    static void FillEmpty16(const FixedVertex* vertices, void* dest_bits, uint32_t dest_pitch,
                            const TextureInfo* texture, const TintColor* tint);
};

} // namespace Kivo
