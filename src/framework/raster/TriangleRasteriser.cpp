#include "framework/raster/TriangleRasteriser.h"

#include "framework/display/MemoryImage.h"
#include "framework/raster/RasterClipper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Kivo {

namespace {

// Largest coordinate whose 16.16 form fits a signed 32-bit value.
constexpr int64_t kMaxCoordinate = 32767;

// Truncates toward zero; values beyond the int32 range saturate, NaN is 0.
int32_t ToFixed(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

uint32_t Channel(int value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); }

int BytesPerPixel(int format) { return (format == kRasterRgb565 || format == kRasterRgb555) ? 2 : 4; }

// Adds an 8-bit amount to a channel of `bits` bits kept at `shift`,
// saturating at the channel's largest value.
uint32_t AddChannel(uint32_t pixel, uint32_t amount, int shift, int bits)
{
    const uint32_t top = (1u << bits) - 1;
    const uint32_t value = (pixel >> shift) & top;
    const uint32_t sum = std::min(top, value + (amount >> (8 - bits)));
    return (pixel & ~(top << shift)) | (sum << shift);
}

// Adds the colour of an 0x00RRGGBB amount to a destination pixel, keeping
// its alpha.
void AddPixel(void* pixel, int format, uint32_t amount)
{
    const uint32_t r = (amount >> 16) & 0xFF, g = (amount >> 8) & 0xFF, b = amount & 0xFF;
    if (format == kRasterRgb565 || format == kRasterRgb555) {
        auto* p = static_cast<uint16_t*>(pixel);
        const bool wide_green = format == kRasterRgb565;
        uint32_t v = *p;
        v = AddChannel(v, r, wide_green ? 11 : 10, 5);
        v = AddChannel(v, g, 5, wide_green ? 6 : 5);
        v = AddChannel(v, b, 0, 5);
        *p = static_cast<uint16_t>(v);
        return;
    }
    auto* p = static_cast<uint32_t*>(pixel);
    uint32_t v = *p;
    v = AddChannel(v, r, 16, 8);
    v = AddChannel(v, g, 8, 8);
    v = AddChannel(v, b, 0, 8);
    *p = v;
}

} // namespace

void TriangleRasteriser::DrawAdditive(const RasterVertex* vertices, int count, const RasterSource* texture,
                                      const Color& tint, const Rect& clip, const RasterTarget& dest, bool filter,
                                      bool vertexColours)
{
    if (!vertices || count < 3 || !dest.bits || dest.width <= 0 || dest.height <= 0)
        return;
    if (static_cast<int64_t>(dest.pitch) < static_cast<int64_t>(dest.width) * BytesPerPixel(dest.format))
        return;
    const int64_t x0 = std::max<int64_t>(clip.x, 0);
    const int64_t y0 = std::max<int64_t>(clip.y, 0);
    const int64_t x1 = std::min<int64_t>({int64_t{clip.x} + clip.width, dest.width, kMaxCoordinate});
    const int64_t y1 = std::min<int64_t>({int64_t{clip.y} + clip.height, dest.height, kMaxCoordinate});
    if (x1 <= x0 || y1 <= y0)
        return;
    // The box the finite vertices span, one pixel wider to the right and
    // below (those edges are never written), held to the clip.
    double minX = static_cast<double>(x1), minY = static_cast<double>(y1);
    double maxX = static_cast<double>(x0) - 1, maxY = static_cast<double>(y0) - 1;
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y))
            continue;
        minX = std::min<double>(minX, vertices[i].x);
        minY = std::min<double>(minY, vertices[i].y);
        maxX = std::max<double>(maxX, vertices[i].x);
        maxY = std::max<double>(maxY, vertices[i].y);
    }
    const int64_t bx0 = std::max<int64_t>(x0, static_cast<int64_t>(std::floor(std::max(minX, -1.0 * kMaxCoordinate))));
    const int64_t by0 = std::max<int64_t>(y0, static_cast<int64_t>(std::floor(std::max(minY, -1.0 * kMaxCoordinate))));
    const int64_t bx1 = std::min<int64_t>(x1, static_cast<int64_t>(std::floor(std::min(maxX, 1.0 * kMaxCoordinate))) + 2);
    const int64_t by1 = std::min<int64_t>(y1, static_cast<int64_t>(std::floor(std::min(maxY, 1.0 * kMaxCoordinate))) + 2);
    if (bx1 <= bx0 || by1 <= by0)
        return;
    const int width = static_cast<int>(bx1 - bx0);
    const int height = static_cast<int>(by1 - by0);

    // The triangles drawn normally onto black in an opaque scratch box leave
    // in each covered pixel the source weighted by its alpha: the amount an
    // additive blend adds.
    thread_local std::vector<uint32_t> scratch;
    thread_local std::vector<RasterVertex> moved;
    scratch.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    moved.assign(vertices, vertices + count);
    for (RasterVertex& v : moved) {
        v.x -= static_cast<float>(bx0);
        v.y -= static_cast<float>(by0);
    }
    RasterTarget box;
    box.bits = scratch.data();
    box.pitch = static_cast<uint32_t>(width) * 4u;
    box.width = width;
    box.height = height;
    box.format = kRasterXrgb888;
    DrawTriangles(moved.data(), count, texture, tint, 0, Rect(0, 0, width, height), box, filter, vertexColours);

    const int bytes = BytesPerPixel(dest.format);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<uint8_t*>(dest.bits) + static_cast<std::size_t>(by0 + y) * dest.pitch +
                    static_cast<std::size_t>(bx0) * static_cast<std::size_t>(bytes);
        const uint32_t* amounts = scratch.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x)
            if ((amounts[x] & 0xFFFFFFu) != 0)
                AddPixel(row + static_cast<std::size_t>(x) * static_cast<std::size_t>(bytes), dest.format,
                         amounts[x] & 0xFFFFFFu);
    }
}

void TriangleRasteriser::DrawTriangles(const RasterVertex* vertices, int count, const RasterSource* texture,
                                       const Color& tint, int drawMode, const Rect& clip,
                                       const RasterTarget& dest, bool filter, bool vertexColours)
{
    if (drawMode == 1) {
        DrawAdditive(vertices, count, texture, tint, clip, dest, filter, vertexColours);
        return;
    }
    if (drawMode != 0)
        return;
    if (!vertices || count < 3 || !dest.bits || dest.width <= 0 || dest.height <= 0)
        return;
    if (static_cast<int64_t>(dest.pitch) < static_cast<int64_t>(dest.width) * BytesPerPixel(dest.format))
        return;

    // The clip box, held to the destination and to the fixed-point range.
    const int64_t x0 = std::max<int64_t>(clip.x, 0);
    const int64_t y0 = std::max<int64_t>(clip.y, 0);
    const int64_t x1 = std::min<int64_t>({int64_t{clip.x} + clip.width, dest.width, kMaxCoordinate});
    const int64_t y1 = std::min<int64_t>({int64_t{clip.y} + clip.height, dest.height, kMaxCoordinate});
    if (x1 <= x0 || y1 <= y0)
        return;
    const float left = static_cast<float>(x0);
    const float top = static_cast<float>(y0);
    const float right = static_cast<float>(x1 - 1);
    const float bottom = static_cast<float>(y1 - 1);

    RasterTint tintRecord;
    tintRecord.a = Channel(tint.alpha);
    tintRecord.r = Channel(tint.red);
    tintRecord.g = Channel(tint.green);
    tintRecord.b = Channel(tint.blue);
    const bool tintNotWhite = tint.red != 255 || tint.green != 255 || tint.blue != 255 || tint.alpha != 255;

    RasterTexture textureRecord;
    const bool textured = texture != nullptr;
    if (textured) {
        if (!texture->bits || texture->width <= 0 || texture->height <= 0)
            return;
        const uint64_t texels = static_cast<uint64_t>(texture->width) * static_cast<uint64_t>(texture->height);
        if (texels > std::numeric_limits<uint32_t>::max())
            return;
        textureRecord.bits = texture->bits;
        textureRecord.width = static_cast<uint32_t>(texture->width);
        textureRecord.height = static_cast<uint32_t>(texture->height);
        textureRecord.texelCount = static_cast<uint32_t>(texels);
        const uint64_t footprint = static_cast<uint64_t>(texture->width) + 1;
        textureRecord.interior = texels > footprint ? static_cast<uint32_t>(texels - footprint) : 0;
    }
    const bool textureAlpha = textured && (texture->hasAlpha || texture->hasTrans || filter);
    const double uScale = textured ? texture->width * 65536.0 : 0.0;
    const double vScale = textured ? texture->height * 65536.0 : 0.0;

    raster::ClipPool pool;
    const RasterVertex* polygon[raster::kClipListSize];
    FixedVertex fixed[raster::kClipListSize];

    for (int i = 0; i + 3 <= count; ++i) {
        const RasterVertex* triangle[3] = {&vertices[i], &vertices[i + (i % 2 ? 2 : 1)],
                                           &vertices[i + (i % 2 ? 1 : 2)]};
        bool finite = true;
        for (const RasterVertex* v : triangle)
            finite = finite && std::isfinite(v->x) && std::isfinite(v->y);
        if (!finite)
            continue;

        const int n = raster::ClipPolygon(polygon, triangle, left, right, top, bottom, pool);
        if (n < 3)
            continue;

        bool usable = true;
        for (int k = 0; k < n && usable; ++k) {
            const RasterVertex& w = *polygon[k];
            if (!std::isfinite(w.x) || !std::isfinite(w.y)) {
                usable = false;
                break;
            }
            // Rounding in the crossing can leave a vertex an ulp beyond its
            // plane; the fillers rely on every vertex lying in the box.
            const float x = std::clamp(w.x, left, right);
            const float y = std::clamp(w.y, top, bottom);
            FixedVertex& f = fixed[k];
            f.x = static_cast<int32_t>(x * 65536.0);
            f.y = static_cast<int32_t>(y * 65536.0);
            if (vertexColours) {
                f.a = static_cast<int32_t>(((w.color >> 24) & 0xFF) << 16);
                f.r = static_cast<int32_t>(((w.color >> 16) & 0xFF) << 16);
                f.g = static_cast<int32_t>(((w.color >> 8) & 0xFF) << 16);
                f.b = static_cast<int32_t>((w.color & 0xFF) << 16);
            }
            if (textured) {
                f.u = ToFixed(static_cast<double>(w.u) * uScale);
                f.v = ToFixed(static_cast<double>(w.v) * vScale);
            }
        }
        if (!usable)
            continue;

        // A fan from the polygon's first vertex; the records are reused.
        FixedVertex fan[3] = {fixed[0], fixed[1], fixed[2]};
        Dispatch(textured, textureAlpha, vertexColours, tintNotWhite, fan, dest.bits, dest.pitch, &textureRecord,
                 &tintRecord, dest.format, filter);
        for (int m = 2; m <= n - 2; ++m) {
            fan[1] = fixed[m];
            fan[2] = fixed[m + 1];
            Dispatch(textured, textureAlpha, vertexColours, tintNotWhite, fan, dest.bits, dest.pitch,
                     &textureRecord, &tintRecord, dest.format, filter);
        }
    }
}

bool TriangleRasteriser::SourceOf(MemoryImage* image, RasterSource& source)
{
    if (!image)
        return false;
    image->CommitBits();
    const uint32_t* bits = image->GetBits();
    if (!bits || image->width <= 0 || image->height <= 0)
        return false;
    source.bits = bits;
    source.width = image->width;
    source.height = image->height;
    source.hasAlpha = image->hasAlpha;
    source.hasTrans = image->hasTrans;
    return true;
}

void TriangleRasteriser::DrawTriangles(const RasterVertex* vertices, int count, MemoryImage* texture,
                                       const Color& tint, int drawMode, const Rect& clip, const RasterTarget& dest,
                                       bool filter, bool vertexColours)
{
    if (drawMode != 0 && drawMode != 1)
        return;
    if (!texture) {
        DrawTriangles(vertices, count, static_cast<const RasterSource*>(nullptr), tint, drawMode, clip, dest, filter,
                      vertexColours);
        return;
    }
    RasterSource source;
    if (!SourceOf(texture, source))
        return;
    DrawTriangles(vertices, count, &source, tint, drawMode, clip, dest, filter, vertexColours);
}

} // namespace Kivo
