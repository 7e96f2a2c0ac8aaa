#include "framework/raster/TriangleRasteriser.h"

#include "framework/display/MemoryImage.h"
#include "framework/raster/RasterClipper.h"
#include "framework/raster/ScanlineWalk.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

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

} // namespace

ScopedRasterScissor::ScopedRasterScissor(const Rect& box)
{
    raster::Scissor& s = raster::CurrentScissor();
    wasOn_ = s.on;
    left_ = s.left;
    top_ = s.top;
    right_ = s.right;
    bottom_ = s.bottom;
    // Within the box that stands already.
    int32_t left = box.x, top = box.y;
    int32_t right = box.x + std::max(box.width, 0), bottom = box.y + std::max(box.height, 0);
    if (s.on) {
        left = std::max(left, s.left);
        top = std::max(top, s.top);
        right = std::min(right, s.right);
        bottom = std::min(bottom, s.bottom);
    }
    s = raster::Scissor{true, left, top, std::max(left, right), std::max(top, bottom)};
}

ScopedRasterScissor::~ScopedRasterScissor()
{
    raster::CurrentScissor() = raster::Scissor{wasOn_, left_, top_, right_, bottom_};
}

namespace {

// What every triangle of a strip shares once it is clipped and in fixed
// point: the flags its filler is chosen by and the records it reads.
struct FanFlags {
    bool textured = false;
    bool textureAlpha = false;
    bool shaded = false;
    bool tinted = false;
    const TextureInfo* texture = nullptr;
    const TintColor* tint = nullptr;
};

// Clips each triangle of the strip to the clip box (held to a destination
// of width x height), turns the polygon left into fixed point and calls
// fan(triangle, flags) for each triangle of its fan, in drawing order.
template <class Fan>
void ForEachFan(const RasterVertex* vertices, int count, const RasterSource* texture, const Color& tint,
                const Rect& clip, int destWidth, int destHeight, bool filter, bool vertexColours, Fan&& fan)
{
    // The clip box, held to the destination and to the fixed-point range.
    const int64_t x0 = std::max<int64_t>(clip.x, 0);
    const int64_t y0 = std::max<int64_t>(clip.y, 0);
    const int64_t x1 = std::min<int64_t>({int64_t{clip.x} + clip.width, destWidth, kMaxCoordinate});
    const int64_t y1 = std::min<int64_t>({int64_t{clip.y} + clip.height, destHeight, kMaxCoordinate});
    if (x1 <= x0 || y1 <= y0)
        return;
    // The box's inside ends on the centres of its last column and row
    // (pixel centres lie on whole coordinates), which the fillers leave out
    // as a right and bottom edge; the last column and the last row are
    // then each a box of their own, a pixel wide, ending on the far sides.
    // A triangle is clipped to each that it reaches: the inside is clipped
    // as it would be alone, so every pixel there is what it always was,
    // and the last column and row are filled once each, none beyond.
    struct Box {
        float left, right, top, bottom;
    };
    const float farRight = static_cast<float>(x1), farBottom = static_cast<float>(y1);
    const float lastColumn = static_cast<float>(x1 - 1), lastRow = static_cast<float>(y1 - 1);
    const Box inside{static_cast<float>(x0), lastColumn, static_cast<float>(y0), lastRow};
    const Box column{lastColumn, farRight, static_cast<float>(y0), farBottom};
    const Box row{static_cast<float>(x0), lastColumn, lastRow, farBottom};

    TintColor tintRecord;
    tintRecord.a = Channel(tint.alpha);
    tintRecord.r = Channel(tint.red);
    tintRecord.g = Channel(tint.green);
    tintRecord.b = Channel(tint.blue);
    const bool tintNotWhite = tint.red != 255 || tint.green != 255 || tint.blue != 255 || tint.alpha != 255;

    TextureInfo textureRecord;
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

    // Draws a clipped polygon, every vertex of which lies in the box (up
    // to rounding), as a fan from its first vertex.
    auto drawPolygon = [&](const RasterVertex* const* polygon, int n, float left, float right, float top,
                            float bottom) {
        for (int k = 0; k < n; ++k) {
            const RasterVertex& w = *polygon[k];
            if (!std::isfinite(w.x) || !std::isfinite(w.y))
                return;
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

        // A textured polygon whose vertices all have one colour is drawn
        // with that colour as the tint (times the tint, as the tinted vertex
        // colours take it): every pixel's factors are the same, without
        // stepping the colours.
        bool shaded = vertexColours;
        bool tinted = tintNotWhite;
        TintColor polygonTint = tintRecord;
        if (textured && vertexColours) {
            bool flat = true;
            for (int k = 1; k < n && flat; ++k)
                flat = fixed[k].a == fixed[0].a && fixed[k].r == fixed[0].r && fixed[k].g == fixed[0].g &&
                       fixed[k].b == fixed[0].b;
            if (flat) {
                auto factor = [&](int32_t channel, uint32_t t) {
                    const uint32_t c = static_cast<uint32_t>(channel) >> 16;
                    return tintNotWhite ? (t * c) >> 8 : c;
                };
                polygonTint.a = factor(fixed[0].a, tintRecord.a);
                polygonTint.r = factor(fixed[0].r, tintRecord.r);
                polygonTint.g = factor(fixed[0].g, tintRecord.g);
                polygonTint.b = factor(fixed[0].b, tintRecord.b);
                shaded = false;
                tinted = true;
            }
        }

        // The records are reused.
        const FanFlags flags{textured, textureAlpha, shaded, tinted, &textureRecord, &polygonTint};
        FixedVertex triangleFan[3] = {fixed[0], fixed[1], fixed[2]};
        fan(triangleFan, flags);
        for (int m = 2; m <= n - 2; ++m) {
            triangleFan[1] = fixed[m];
            triangleFan[2] = fixed[m + 1];
            fan(triangleFan, flags);
        }
    };

    for (int i = 0; i + 3 <= count; ++i) {
        const RasterVertex* triangle[3] = {&vertices[i], &vertices[i + (i % 2 ? 2 : 1)],
                                           &vertices[i + (i % 2 ? 1 : 2)]};
        bool finite = true;
        for (const RasterVertex* v : triangle)
            finite = finite && std::isfinite(v->x) && std::isfinite(v->y);
        if (!finite)
            continue;

        // The polygon the triangle leaves in a box, in fixed point, drawn
        // as a fan.
        auto inBox = [&](const Box& box) {
            // A triangle inside the box is its own polygon: clipping would
            // hand back its three vertices as they are.
            bool whole = true;
            for (const RasterVertex* v : triangle)
                whole = whole && v->x >= box.left && v->x <= box.right && v->y >= box.top && v->y <= box.bottom;
            int n = 3;
            if (whole) {
                polygon[0] = triangle[0];
                polygon[1] = triangle[1];
                polygon[2] = triangle[2];
            } else {
                n = raster::ClipPolygon(polygon, triangle, box.left, box.right, box.top, box.bottom, pool);
                if (n < 3)
                    return;
            }
            drawPolygon(polygon, n, box.left, box.right, box.top, box.bottom);
        };
        inBox(inside);
        // Only a triangle reaching past the inside's far sides reaches the
        // last column or row.
        float reachX = triangle[0]->x, reachY = triangle[0]->y;
        for (const RasterVertex* v : triangle) {
            reachX = std::max(reachX, v->x);
            reachY = std::max(reachY, v->y);
        }
        if (reachY > lastRow)
            inBox(row);
        if (reachX > lastColumn)
            inBox(column);
    }
}

// Hands each span of a triangle to the visitor instead of filling it.
struct VisitStage {
    const std::function<void(const RasterSpan&)>* visit;
    const FanFlags* flags;
    void Visit(int64_t y, int64_t x, const uint32_t* values, const int32_t* steps, int64_t count) const
    {
        (*visit)(RasterSpan{y, x, count, values, steps, flags->textured, flags->shaded, flags->textureAlpha,
                            flags->textured ? flags->texture : nullptr, flags->tint});
    }
};

// A small strip (a sprite) lands anywhere on a large target: the lines
// under its box are asked for before it is clipped and set up, so that
// their misses overlap that work and each other instead of stalling its
// first rows one at a time.
void AskForTargetLines(const RasterVertex* vertices, int count, const Rect& clip, const RasterTarget& dest)
{
    constexpr int kMostVertices = 8;
    constexpr float kMostColumns = 128;
    if (count > kMostVertices)
        return;
    float x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
    for (int k = 1; k < count; ++k) {
        x0 = std::min(x0, vertices[k].x);
        x1 = std::max(x1, vertices[k].x);
        y0 = std::min(y0, vertices[k].y);
        y1 = std::max(y1, vertices[k].y);
    }
    // Also false for coordinates that are not finite.
    if (!(x1 - x0 <= kMostColumns && y1 - y0 <= static_cast<float>(raster::kPrefetchRows)))
        return;
    // The box's pixels inside the clip and the target.
    auto whole = [](float value) { return static_cast<int64_t>(std::clamp(value, -1.f, 32767.f)); };
    const int64_t left = std::max<int64_t>({whole(x0), clip.x, 0});
    const int64_t right = std::min<int64_t>({whole(x1) + 1, int64_t{clip.x} + clip.width, dest.width}) - 1;
    const int64_t top = std::max<int64_t>({whole(y0), clip.y, 0});
    const int64_t bottom = std::min<int64_t>({whole(y1) + 1, int64_t{clip.y} + clip.height, dest.height}) - 1;
    if (left > right || top > bottom)
        return;
    const int shift = BytesPerPixel(dest.format) == 2 ? 1 : 2;
    for (int64_t y = top; y <= bottom; ++y) {
        const auto* row = static_cast<const char*>(dest.bits) + static_cast<ptrdiff_t>(y) * dest.pitch;
        const auto first = reinterpret_cast<uintptr_t>(row + (static_cast<ptrdiff_t>(left) << shift));
        const auto last = reinterpret_cast<uintptr_t>(row + (static_cast<ptrdiff_t>(right) << shift));
        for (uintptr_t line = first & ~uintptr_t{raster::kCacheLine - 1}; line <= last; line += raster::kCacheLine)
            raster::PrefetchLine(reinterpret_cast<const void*>(line));
    }
}

} // namespace

void TriangleRasteriser::DrawTriangles(const RasterVertex* vertices, int count, const RasterSource* texture,
                                       const Color& tint, int drawMode, const Rect& clip,
                                       const RasterTarget& dest, bool filter, bool vertexColours)
{
    if (drawMode != 0)
        return;
    if (!vertices || count < 3 || !dest.bits || dest.width <= 0 || dest.height <= 0)
        return;
    if (static_cast<int64_t>(dest.pitch) < static_cast<int64_t>(dest.width) * BytesPerPixel(dest.format))
        return;
    AskForTargetLines(vertices, count, clip, dest);
    ForEachFan(vertices, count, texture, tint, clip, dest.width, dest.height, filter, vertexColours,
               [&](const FixedVertex* fan, const FanFlags& f) {
                   Dispatch(f.textured, f.textureAlpha, f.shaded, f.tinted, fan, dest.bits, dest.pitch, f.texture,
                            f.tint, dest.format, filter);
               });
}

void TriangleRasteriser::VisitSpans(const RasterVertex* vertices, int count, const RasterSource* texture,
                                    const Color& tint, int drawMode, const Rect& clip, int destWidth,
                                    int destHeight, bool filter, bool vertexColours,
                                    const std::function<void(const RasterSpan&)>& visit)
{
    if (drawMode != 0 || !vertices || count < 3 || destWidth <= 0 || destHeight <= 0)
        return;
    ForEachFan(vertices, count, texture, tint, clip, destWidth, destHeight, filter, vertexColours,
               [&](const FixedVertex* fan, const FanFlags& f) {
                   // No filler, nothing filled (the table is filled whole).
                   if (!TableEntry(TableIndex(f.textured, f.textureAlpha, f.shaded, f.tinted, kRasterXrgb888, filter)))
                       return;
                   raster::WalkTriangle<uint32_t, raster::kAttrColour | raster::kAttrTexture>(
                       fan, nullptr, 0, VisitStage{&visit, &f});
               });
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
    if (drawMode != 0)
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
