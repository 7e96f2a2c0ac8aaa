// Float-position, rotated, matrix, triangle and stretched blits of memory
// images, and the cores the surface images share with them.
//
// The rotated blit walks the destination in 16.16 fixed point with its own
// bilinear sampler; the matrix blit and the textured triangles go through
// the software triangle rasteriser; the stretched blit point-samples or runs
// a separable area/linear filter.
#include "framework/display/MemoryImage.h"

#include "framework/display/AppImageServices.h"
#include "framework/display/PixelBlend.h"
#include "framework/graphics/IntConvert.h"
#include "framework/graphics/Matrix3.h"
#include "framework/raster/TriangleRasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Kivo {

namespace {

uint32_t ChannelOf(int value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); }

// The clip held to the destination image, so no operation below relies on
// its caller's clip for memory safety.
Rect ClipToImage(const Rect& clip, int width, int height)
{
    return clip.Intersection(Rect(0, 0, std::max(width, 0), std::max(height, 0)));
}

// Reads a source image's pixels by index: its palette when it has one, else
// its 32-bit bits.
struct SourcePixels {
    // A non-null palette selects the indexed form, so bits is read only while palette is null.
    // Take sets one form or the other.
    const uint32_t* bits = nullptr;
    const uint32_t* palette = nullptr;
    const uint8_t* indices = nullptr;

    uint32_t operator[](std::size_t i) const { return palette ? palette[indices[i]] : bits[i]; }

    // False when the source has neither form to read.
    bool Take(MemoryImage& image, bool preferPalette)
    {
        // With preferPalette the indexed form wins even if 32-bit bits exist. Without it, the
        // palette is used just when the bits are missing, and GetBits is then not called.
        if (preferPalette && image.palette && image.colorIndices) {
            palette = image.palette;
            indices = image.colorIndices;
            return true;
        }
        if (!image.bits && image.palette && image.colorIndices) {
            palette = image.palette;
            indices = image.colorIndices;
            return true;
        }
        bits = image.GetBits();
        return bits != nullptr;
    }
};

// A sub-image of a source rectangle adjusted so that it lies inside the
// source image, moving the position and the centre with it so the drawn
// geometry stays the same.
bool HoldToSource(Rect& srcRect, float& x, float& y, float& cx, float& cy, int sourceWidth, int sourceHeight)
{
    const Rect inside = srcRect.Intersection(Rect(0, 0, sourceWidth, sourceHeight));
    if (inside.width <= 0 || inside.height <= 0)
        return false;
    // Cutting columns from the left moves x right and the centre left by the same amount, so x +
    // cx, the pivot on the destination, stays put. A srcRect.x of -3 turns x = 10, cx = 8 into 13
    // and 5: the pivot is 18 both times.
    const float dx = static_cast<float>(inside.x - srcRect.x);
    const float dy = static_cast<float>(inside.y - srcRect.y);
    x += dx;
    y += dy;
    cx -= dx;
    cy -= dy;
    srcRect = inside;
    return true;
}

RasterTarget TargetOf(uint32_t* pixels, int pitchBytes, int formatCode, const Rect& clip)
{
    // The shared cores get no destination size: their callers hold the clip
    // to the destination, so the clip's far corner bounds what is written.
    RasterTarget target;
    target.bits = pixels;
    target.pitch = pitchBytes > 0 ? static_cast<uint32_t>(pitchBytes) : 0;
    // The width is the clip's right edge, not its own width, since raster coordinates count from
    // the destination's origin. The sum is made in long long and held to int.
    target.width = std::max(0, ClampToInt(static_cast<long long>(clip.x) + clip.width));
    target.height = std::max(0, ClampToInt(static_cast<long long>(clip.y) + clip.height));
    target.format = formatCode;
    return target;
}

// The image a stretch reads: a sub-image's parent, with the source area moved
// by the sub-image's place in it. The image read is marked drawn; null when
// it is not a memory image.
MemoryImage* StretchSource(Image* src, RectD& area)
{
    // One level of parent is resolved. The area is the caller's copy, changed in place, so later
    // steps must use it and not the area first passed in.
    if (src && src->parent) {
        area.x += src->parentRect.x;
        area.y += src->parentRect.y;
        src = src->parent;
    }
    if (src)
        src->drawn = 1;
    return dynamic_cast<MemoryImage*>(src);
}

} // namespace

// --- Rotated and float-position blits ---------------------------------------

void MemoryImage::BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                       int drawMode)
{
    // Uses the rotated path at angle zero, so a fractional x or y is carried into the bilinear
    // sampling instead of being rounded to a pixel.
    BltRotated(src, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

// Turns the four corners of the source rectangle about the centre, boxes them and cuts the box to
// the clip. destRect is written just on success. With y pointing down, a positive angle turns
// counterclockwise: at 90 degrees about (0,0) the corner (w,0) lands at (0,-w).
bool MemoryImage::GetRotatedBltRect(float x, float y, const Rect& srcRect, const Rect& clipRect, double angle,
                                    float centerX, float centerY, RectD& destRect)
{
    const float c = std::cos(static_cast<float>(angle));
    const float s = std::sin(static_cast<float>(angle));
    const float w = static_cast<float>(srcRect.width);
    const float h = static_cast<float>(srcRect.height);
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    float minX = 10000000.0f, minY = 10000000.0f, maxX = -10000000.0f, maxY = -10000000.0f;
    for (const auto& corner : corners) {
        const float px = corner[0] - centerX;
        const float py = corner[1] - centerY;
        const float X = centerX + px * c + py * s + x;
        const float Y = centerY + py * c - px * s + y;
        minX = std::min(minX, X);
        maxX = std::max(maxX, X);
        minY = std::min(minY, Y);
        maxY = std::max(maxY, Y);
    }
    const RectD box(minX, minY, static_cast<double>(maxX) - minX, static_cast<double>(maxY) - minY);
    const RectD clipped = box.Intersection(RectD(clipRect.x, clipRect.y, clipRect.width, clipRect.height));
    // Written as a negated comparison so that a NaN size counts as empty too.
    if (!(clipped.width > 0) || !(clipped.height > 0))
        return false;
    destRect = clipped;
    return true;
}

// Walks the destination box row by row and maps each pixel back into the source, so the result has
// no holes at any angle. Each row is first trimmed to the pixels whose four source neighbours
// exist, then sampled bilinearly and blended or added. The early returns leave before BitsChanged,
// so a call that cannot draw reports no change.
void MemoryImage::BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                             const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    Rect sr = srcRect;
    src = ResolveSource(src, sr);
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source)
        return;
    if (!HoldToSource(sr, x, y, centerX, centerY, source->width, source->height))
        return;
    // The clip is cut to the image before the box is taken, so rx and ry below cannot be negative
    // and the row addresses stay inside the destination.
    const Rect clip = ClipToImage(clipRect, width, height);
    RectD R;
    if (!GetRotatedBltRect(x, y, sr, clip, angle, centerX, centerY, R))
        return;
    SourcePixels pixels;
    if (!pixels.Take(*source, true))
        return;
    uint32_t* dest = GetBits();
    if (!dest)
        return;

    const std::size_t sourceWidth = static_cast<std::size_t>(source->width);
    const std::size_t origin = static_cast<std::size_t>(sr.y) * sourceWidth + static_cast<std::size_t>(sr.x);
    const int64_t ww = sr.width, wh = sr.height;
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    // C and D are the 16.16 source steps, across and down, for one destination pixel to the right.
    // At angle zero they are 65536 and 0; at 90 degrees 0 and 65536, so a destination row then
    // reads down a source column.
    const int64_t C = TruncToInt(cosA * 65536.0);
    const int64_t D = TruncToInt(sinA * 65536.0);

    const bool white = color == Color::White;
    const uint32_t cr = ChannelOf(color.red), cg = ChannelOf(color.green), cb = ChannelOf(color.blue);
    const uint32_t ca = ChannelOf(color.alpha);
    const uint8_t* clampTable = app->AddClampTable();
    // For the additive modes tint and alpha fold into one factor per channel, since those modes
    // have no separate cover.
    const uint32_t mr = cr * ca / 255, mg = cg * ca / 255, mb = cb * ca / 255;

    const int rx = TruncToInt(R.x);
    const int ry = TruncToInt(R.y);
    const int64_t lastColumn = TruncToInt(R.width - 1);

    for (int64_t i = 0; static_cast<double>(i) < R.height; ++i) {
        const float dx = static_cast<float>(rx) - centerX - x;
        const float dy = static_cast<float>(ry + i) - centerY - y;
        // F and E are the source column and row of the row's first pixel, by the inverse of the
        // rotation in GetRotatedBltRect. They are computed afresh in double for each row, so
        // fixed-point error builds up along one row at most and not down the image.
        int64_t F = TruncToInt((centerX + cosA * dx - sinA * dy) * 65536.0);
        int64_t E = TruncToInt((centerY + cosA * dy + sinA * dx) * 65536.0);

        int64_t start = 0, last = lastColumn;
        // Called once for the columns and once for the rows. Each call can only raise start and
        // lower last, so the result is the overlap of both ranges; false means the row misses the
        // source on that axis.
        auto limit = [&](int64_t P, int64_t step, int64_t size, int64_t lowOffset, int64_t highOffset) {
            // Keeps P + j * step inside [0, (size - 1) << 16) for j in [start, last].
            if (step < 0) {
                if (P < 0)
                    return false;
                // Division truncates, so the first sample may lie nearly one step above the bound
                // used. The extra margin in lowOffset covers that, as a step is at most 65536 in
                // size.
                start = std::max(start, (size * 65536 - lowOffset - P) / step);
                last = std::min(last, (highOffset - P) / step);
            } else if (step == 0) {
                if (P < 0 || P >= (size - 1) * 65536)
                    return false;
            } else {
                if ((P >> 16) >= size - 1)
                    return false;
                start = std::max(start, (0x10000 - P) / step);
                // For size 10, P at -2.0 and a step of 1.0, start becomes 3 and last (655360 -
                // 98303 + 131072) / 65536 = 10. The samples then run from 1.0 to 8.0, and the last
                // still has column 9 as its right neighbour.
                last = std::min(last, (size * 65536 - 0x17FFF - P) / step);
            }
            return true;
        };
        if (!limit(F, C, ww, 0x27FFF, 0x7FFF) || !limit(E, D, wh, 0x27FFF, 0))
            continue;
        // An empty range has to leave here, before its two ends are tested as if they were
        // samples.
        if (start > last)
            continue;
        // The span's two ends bound every sample between them.
        auto inWindow = [&](int64_t f, int64_t e) {
            // The sampler also reads the next column and the next row, so the last column and row
            // may serve as neighbours but not as the base. A source one pixel wide or high
            // therefore draws nothing.
            return f >= 0 && e >= 0 && (f >> 16) < ww - 1 && (e >> 16) < wh - 1;
        };
        if (!inWindow(F + start * C, E + start * D) || !inWindow(F + last * C, E + last * D))
            continue;

        F += start * C;
        E += start * D;
        uint32_t* row = dest + static_cast<std::size_t>(ry + i) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(rx);
        for (int64_t j = start; j <= last; ++j, F += C, E += D) {
            const std::size_t at = origin + static_cast<std::size_t>(E >> 16) * sourceWidth +
                                   static_cast<std::size_t>(F >> 16);
            const uint32_t q00 = pixels[at], q01 = pixels[at + 1];
            const uint32_t q10 = pixels[at + sourceWidth], q11 = pixels[at + sourceWidth + 1];
            // Forcing the low bit keeps the fraction between 1 and 65535. Neither it nor its
            // complement can then be 65536, and the product of two of them fits in 32 bits; 65536
            // * 65536 would wrap to zero.
            const uint32_t fx = (static_cast<uint32_t>(F) & 0xFFFEu) | 1u;
            const uint32_t fy = (static_cast<uint32_t>(E) & 0xFFFEu) | 1u;
            // Each weight is the neighbour's share of the area times its alpha, so transparent
            // neighbours add no colour. Exactly on an opaque pixel the weights are 254, 0, 0 and
            // 0.
            uint32_t w00 = ((q00 >> 24) * (((0x10000u - fx) * (0x10000u - fy)) >> 16)) >> 16;
            uint32_t w01 = ((q01 >> 24) * (((0x10000u - fy) * fx) >> 16)) >> 16;
            uint32_t w10 = ((q10 >> 24) * (((0x10000u - fx) * fy) >> 16)) >> 16;
            uint32_t w11 = ((q11 >> 24) * ((fx * fy) >> 16)) >> 16;
            uint32_t& d = row[j];

            if (drawMode != 0) {
                // Every other mode adds.
                if (w00 + w01 + w10 + w11 == 0)
                    continue;
                // Channels are summed in their own bit positions. The four weights add up to at
                // most 255, so even the red sum, the highest, fits in 32 bits.
                const uint32_t sr8 = (q00 & 0xFF0000u) * w00 + (q01 & 0xFF0000u) * w01 + (q10 & 0xFF0000u) * w10 +
                                     (q11 & 0xFF0000u) * w11;
                const uint32_t sg8 =
                    (q00 & 0xFF00u) * w00 + (q01 & 0xFF00u) * w01 + (q10 & 0xFF00u) * w10 + (q11 & 0xFF00u) * w11;
                const uint32_t sb8 =
                    (q00 & 0xFFu) * w00 + (q01 & 0xFFu) * w01 + (q10 & 0xFFu) * w10 + (q11 & 0xFFu) * w11;
                uint32_t addR, addG, addB;
                if (white) {
                    addR = sr8 >> 24;
                    addG = sg8 >> 16;
                    addB = sb8 >> 8;
                } else {
                    // Red already fills the top byte and must be shifted down before the tint is
                    // applied. Green and blue have room above them, so they are multiplied first
                    // and keep more precision.
                    addR = ((sr8 >> 24) * mr) >> 8;
                    addG = (sg8 * mg) >> 24;
                    addB = (sb8 * mb) >> 16;
                }
                const uint32_t r = clampTable[((d >> 16) & 0xFF) + addR];
                const uint32_t g = clampTable[((d >> 8) & 0xFF) + addG];
                const uint32_t b = clampTable[(d & 0xFF) + addB];
                // Adding changes the colours and leaves the destination's alpha as it was.
                d = (d & 0xFF000000u) | r << 16 | g << 8 | b;
                continue;
            }

            if (!white) {
                // The colour's alpha scales the weights themselves, so it lowers both the colour
                // sums and the total cover t.
                w00 = (w00 * ca) >> 8;
                w01 = (w01 * ca) >> 8;
                w10 = (w10 * ca) >> 8;
                w11 = (w11 * ca) >> 8;
            }
            const uint32_t t = w00 + w01 + w10 + w11;
            if (t == 0)
                continue;
            // These sums are already multiplied by alpha, because the weights are; the blend below
            // must not apply the source alpha again.
            const uint32_t AR =
                (q00 & 0xFF0000u) * w00 + (q01 & 0xFF0000u) * w01 + (q10 & 0xFF0000u) * w10 + (q11 & 0xFF0000u) * w11;
            const uint32_t AG =
                (q00 & 0xFF00u) * w00 + (q01 & 0xFF00u) * w01 + (q10 & 0xFF00u) * w10 + (q11 & 0xFF00u) * w11;
            const uint32_t AB = (q00 & 0xFFu) * w00 + (q01 & 0xFFu) * w01 + (q10 & 0xFFu) * w10 + (q11 & 0xFFu) * w11;
            uint32_t R8, G8, B8;
            if (white) {
                // The masks leave each channel's byte one byte above its final place: red in bits
                // 24 to 31, green in 16 to 23, blue in 8 to 15. The division by n, or the shift by
                // 8, brings it down.
                R8 = AR & 0xFF000000u;
                G8 = AG & 0x00FF0000u;
                B8 = AB & 0x0000FF00u;
            } else {
                // Tinting by c + 1 and dropping 8 bits leaves a channel unchanged at 255. Red is
                // shifted before the multiply because its product would not fit in 32 bits.
                R8 = ((AR >> 8) * (cr + 1)) & 0xFF000000u;
                G8 = (((AG & 0x00FF0000u) * (cg + 1)) & 0xFF000000u) >> 8;
                B8 = (((AB & 0x0000FF00u) * (cb + 1)) & 0x00FF0000u) >> 8;
            }
            // Four opaque neighbours can lose up to 4 in the truncated weights, so their total
            // lies between 251 and 254 instead of 255. Such totals count as opaque and skip the
            // destination; halfway between four pixels t is 4 * 63 = 252.
            if (t > 250) {
                d = 0xFF000000u | R8 >> 8 | G8 >> 8 | B8 >> 8;
                continue;
            }
            const uint32_t da = d >> 24;
            const uint32_t k = 256 - t;
            const uint32_t dR = (((d & 0x00FF0000u) * da) >> 8) & 0x00FF0000u;
            const uint32_t dG = (((d & 0x0000FF00u) * da) >> 8) & 0x0000FF00u;
            const uint32_t dB = (((d & 0x000000FFu) * da) >> 8) & 0x000000FFu;
            // n is the resulting cover plus one. Over an opaque pixel n is 256 and the division
            // acts as a shift by 8. Over an empty one n equals t, so the source colour is divided
            // back out of its alpha. As t is at least 1 here, n cannot be zero.
            const uint32_t n = 256 - ((k * (256 - da)) >> 8);
            d = (n - 1) << 24 | ((k * dR + R8) / n & 0x00FF0000u) | ((k * dG + G8) / n & 0x0000FF00u) |
                ((k * dB + B8) / n & 0x000000FFu);
        }
    }
    BitsChanged();
}

// --- Matrix blit and textured triangles -------------------------------------

void MemoryImage::BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                            const Color& color, int drawMode, const Rect& srcRect, bool linearFilter)
{
    Rect sr = srcRect;
    src = ResolveSource(src, sr);
    uint32_t* dest = GetBits();
    if (dest)
        MatrixCore(src, x, y, matrix, ClipToImage(clipRect, width, height), color, drawMode, sr, dest, width * 4,
                   RasterFormatCode(), linearFilter);
    BitsChanged();
}

// Draws the source rectangle as a quad through the rasteriser. It works on a raw pixel pointer, so
// its callers must supply a clip that lies inside those pixels.
void MemoryImage::MatrixCore(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                             const Color& color, int drawMode, const Rect& srcRect, uint32_t* destPixels,
                             int pitchBytes, int formatCode, bool linearFilter)
{
    Rect sr = srcRect;
    if (src && src->parent) {
        sr.x += src->parentRect.x;
        sr.y += src->parentRect.y;
        src = src->parent;
    }
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source || source->width <= 0 || source->height <= 0)
        return;
    // The quad is built around its own middle, so the matrix turns and scales about the centre of
    // the image part, and x and y say where that centre goes.
    const float hw = static_cast<float>(sr.width) / 2;
    const float hh = static_cast<float>(sr.height) / 2;
    const float sw = static_cast<float>(source->width);
    const float sh = static_cast<float>(source->height);
    // Texture coordinates are fractions of the whole source image: a part at x = 32, 16 wide, in
    // an image 128 wide runs from 0.25 to 0.375.
    const float uL = static_cast<float>(sr.x) / sw;
    const float uR = static_cast<float>(sr.x + sr.width) / sw;
    const float vT = static_cast<float>(sr.y) / sh;
    const float vB = static_cast<float>(sr.y + sr.height) / sh;
    RasterVertex vertices[4];
    const float corners[4][4] = {{-hw, -hh, uL, vT}, {hw, -hh, uR, vT}, {-hw, hh, uL, vB}, {hw, hh, uR, vB}};
    for (int k = 0; k < 4; ++k) {
        const FVector3 p = matrix.TransformVector(FVector3{corners[k][0], corners[k][1], 1.0f});
        // The half pixel moves the corners from pixel edges to the pixel centres that the integer
        // raster coordinates stand for.
        vertices[k].x = p.x + x - 0.5f;
        vertices[k].y = p.y + y - 0.5f;
        vertices[k].u = corners[k][2];
        vertices[k].v = corners[k][3];
        // White is neutral here, and the final false argument tells the rasteriser not to use
        // vertex colours; the tint comes from color.
        vertices[k].color = 0xFFFFFFFFu;
    }
    TriangleRasteriser::DrawTriangles(vertices, 4, source, color, drawMode, clipRect,
                                      TargetOf(destPixels, pitchBytes, formatCode, clipRect), linearFilter, false);
}

// Vertex coordinates of a sub-image run over that sub-image, so they are rescaled to its parent,
// whose pixels are read. A part 64 wide at x = 32 in a parent 256 wide gets offU 0.125 and scaleU
// 0.25, and u = 1 becomes 0.375.
void MemoryImage::DrawTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount,
                                   const Rect& clipRect, const Color& color, int drawMode, float transX, float transY,
                                   bool linearFilter)
{
    float offU = 0, offV = 0, scaleU = 1, scaleV = 1;
    if (texture && texture->parent && texture->parent->width > 0 && texture->parent->height > 0) {
        Image* p = texture->parent;
        offU = static_cast<float>(texture->parentRect.x) / static_cast<float>(p->width);
        offV = static_cast<float>(texture->parentRect.y) / static_cast<float>(p->height);
        scaleU = static_cast<float>(texture->width) / static_cast<float>(p->width);
        scaleV = static_cast<float>(texture->height) / static_cast<float>(p->height);
        texture = p;
    }
    uint32_t* dest = GetBits();
    if (dest)
        TriangleCore(texture, vertices, triangleCount, ClipToImage(clipRect, width, height), color, drawMode, dest,
                     width * 4, RasterFormatCode(), transX, transY, linearFilter, offU, offV, scaleU, scaleV);
    BitsChanged();
}

namespace {

// The raster corners of each triangle of a list, moved and mapped onto the
// texture's parent as TriangleCore draws them: corners(corner, vertexColours)
// for each triangle in turn.
template <class Corners>
void ForEachTriangle(const TriVertex* vertices, int triangleCount, float transX, float transY, float offsetU,
                     float offsetV, float scaleU, float scaleV, Corners&& corners)
{
    // The corner array lives for one turn of the loop, so the callback must finish with it before
    // returning. Vertex colours are switched on per triangle, as soon as one of its three corners
    // has a non-zero colour.
    for (int t = 0; t < triangleCount; ++t) {
        RasterVertex corner[3];
        bool vertexColours = false;
        for (int k = 0; k < 3; ++k) {
            const TriVertex& in = vertices[3 * t + k];
            corner[k].x = in.x + transX;
            corner[k].y = in.y + transY;
            corner[k].u = in.u * scaleU + offsetU;
            corner[k].v = in.v * scaleV + offsetV;
            corner[k].color = in.color;
            vertexColours = vertexColours || in.color != 0;
        }
        corners(corner, vertexColours);
    }
}

// Whether a triangle list draws anything, and the texture it reads: the
// texture's alpha flags and bits are taken once for the whole list (none
// for an untextured list).
bool TrianglesDrawn(Image* src, const TriVertex* vertices, int triangleCount, int drawMode, RasterSource& source,
                    const RasterSource*& texture)
{
    // Triangle lists are drawn in mode 0 alone; other modes end here without touching the target.
    if (!vertices || triangleCount <= 0 || drawMode != 0)
        return false;
    texture = nullptr;
    // A null image, or one that is not a memory image, leaves texture null and the list is drawn
    // untextured. A memory image whose source cannot be taken stops the whole list instead.
    if (auto* image = dynamic_cast<MemoryImage*>(src)) {
        if (!TriangleRasteriser::SourceOf(image, source))
            return false;
        // texture points into the caller's own source object, which therefore has to outlive the
        // drawing of the list.
        texture = &source;
    }
    return true;
}

} // namespace

// Prepares the texture and target once, then sends the triangles to the rasteriser one at a time,
// in list order, so later triangles blend over earlier ones.
void MemoryImage::TriangleCore(Image* src, const TriVertex* vertices, int triangleCount, const Rect& clipRect,
                               const Color& color, int drawMode, uint32_t* destPixels, int pitchBytes,
                               int formatCode, float transX, float transY, bool linearFilter, float offsetU,
                               float offsetV, float scaleU, float scaleV)
{
    RasterSource source;
    const RasterSource* texture = nullptr;
    if (!TrianglesDrawn(src, vertices, triangleCount, drawMode, source, texture))
        return;
    const RasterTarget target = TargetOf(destPixels, pitchBytes, formatCode, clipRect);
    ForEachTriangle(vertices, triangleCount, transX, transY, offsetU, offsetV, scaleU, scaleV,
                    [&](const RasterVertex* corner, bool vertexColours) {
                        TriangleRasteriser::DrawTriangles(corner, 3, texture, color, drawMode, clipRect, target,
                                                          linearFilter, vertexColours);
                    });
}

// Follows the same steps as TriangleCore but gives the spans to visit instead of writing pixels.
// Keep the two in step, so that a visitor sees the geometry the drawing uses.
void MemoryImage::TriangleSpans(Image* src, const TriVertex* vertices, int triangleCount, const Rect& clipRect,
                                const Color& color, int drawMode, float transX, float transY, bool linearFilter,
                                float offsetU, float offsetV, float scaleU, float scaleV,
                                const std::function<void(const RasterSpan&)>& visit)
{
    RasterSource source;
    const RasterSource* texture = nullptr;
    if (!TrianglesDrawn(src, vertices, triangleCount, drawMode, source, texture))
        return;
    // There are no pixels to write, so the pointer, pitch and format are empty; just the width and
    // height taken from the clip are used.
    const RasterTarget target = TargetOf(nullptr, 0, 0, clipRect);
    ForEachTriangle(vertices, triangleCount, transX, transY, offsetU, offsetV, scaleU, scaleV,
                    [&](const RasterVertex* corner, bool vertexColours) {
                        TriangleRasteriser::VisitSpans(corner, 3, texture, color, drawMode, clipRect, target.width,
                                                       target.height, linearFilter, vertexColours, visit);
                    });
}

// --- Stretched blits -------------------------------------------------------

bool MemoryImage::GetStretchBltRects(const Rect& srcRect, const Rect& clipRect, const Rect& destRect, RectD& srcArea,
                                     Rect& destWindow)
{
    // destWindow is set before the size test, so it is written even when the method returns false.
    destWindow = destRect.Intersection(clipRect);
    if (destRect.width <= 0 || destRect.height <= 0)
        return false;
    // Finds the part of the source that belongs to the visible part of the destination. A source
    // 100 wide stretched to 200 at x = -50 and clipped at 0 has sx = 0.5, so the area starts at 50
    // * 0.5 = 25 and is 100 + (150 - 200) * 0.5 = 75 wide.
    const double sx = static_cast<double>(srcRect.width) / destRect.width;
    const double sy = static_cast<double>(srcRect.height) / destRect.height;
    srcArea.x = srcRect.x + (static_cast<double>(destWindow.x) - destRect.x) * sx;
    srcArea.y = srcRect.y + (static_cast<double>(destWindow.y) - destRect.y) * sy;
    srcArea.width = srcRect.width + (static_cast<double>(destWindow.width) - destRect.width) * sx;
    srcArea.height = srcRect.height + (static_cast<double>(destWindow.height) - destRect.height) * sy;
    return srcArea.width > 0 && srcArea.height > 0;
}

bool MemoryImage::GetStretchBltMirrorRects(const Rect& srcRect, const Rect& clipRect, const Rect& destRect,
                                           RectD& srcArea, Rect& destWindow)
{
    if (!GetStretchBltRects(srcRect, clipRect, destRect, srcArea, destWindow))
        return false;
    const double sx = static_cast<double>(srcRect.width) / destRect.width;
    // Mirrored, the source's left edge shows at the destination's right edge, so the area starts
    // at the scaled distance between the window's right edge and the destination's. With 200
    // columns from -50 and a window of 0 to 150, that distance is 0 and the area starts at
    // srcRect.x.
    srcArea.x = srcRect.x + (static_cast<double>(destRect.width) - destWindow.width + destRect.x - destWindow.x) * sx;
    return true;
}

void MemoryImage::StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                             const Color& color, int drawMode, bool fastStretch)
{
    Rect sr = srcRect;
    src = ResolveSource(src, sr);
    RectD area;
    Rect window;
    // sr, not srcRect, goes into the scaling, because resolving the source may have moved it. The
    // returns here leave without reporting a change.
    if (!GetStretchBltRects(sr, ClipToImage(clipRect, width, height), destRect, area, window))
        return;
    if (window.width <= 0 || window.height <= 0)
        return;
    if (fastStretch)
        StretchCoreNearest(src, window, area, color, drawMode);
    else
        StretchCoreFiltered(src, window, area, color, drawMode);
}

// Draws nothing on a memory image.
void MemoryImage::StretchBltMirror(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

// Point-samples the source, blending by its own alpha. It draws just for white, as no tint is
// applied, and the trailing int is unused. BitsChanged runs in either case.
void MemoryImage::StretchCoreNearest(Image* src, const Rect& destWindow, const RectD& srcArea, const Color& color,
                                     int)
{
    RectD area = srcArea;
    MemoryImage* source = StretchSource(src, area);
    const Rect window = ClipToImage(destWindow, width, height);
    SourcePixels pixels;
    uint32_t* dest = GetBits();
    if (source && color == Color::White && dest && window.width > 0 && window.height > 0 &&
        pixels.Take(*source, false)) {
        // The steps come from the window as passed in, not from the one cut to the image, so
        // clipping does not change the scale. window.width above zero means destWindow.width is
        // too, which rules out a division by zero.
        const double stepX = area.width / destWindow.width;
        const double stepY = area.height / destWindow.height;
        // The window may have been held to this image: start where it starts.
        double py = area.y + (window.y - destWindow.y) * stepY;
        const double px0 = area.x + (window.x - destWindow.x) * stepX;
        const int sw = source->width, sh = source->height;
        // Every row steps through the same source columns: find them once;
        // -1 marks a column past the source's own pixels.
        std::vector<int> columns(static_cast<std::size_t>(window.width));
        double px = px0;
        for (int j = 0; j < window.width; ++j, px += stepX) {
            const int sx = TruncToInt(px);
            columns[static_cast<std::size_t>(j)] = (sx < 0 || sx >= sw) ? -1 : sx;
        }
        // Taking the fetch as a parameter settles palette or bits once, outside the pixel loop.
        // The lambda advances the captured py, so it can be run once per call. The step sits in
        // the loop header so that rows skipped by continue still move py on.
        auto rows = [&](auto fetch) {
            for (int i = 0; i < window.height; ++i, py += stepY) {
                const int sy = TruncToInt(py);
                if (sy < 0 || sy >= sh)
                    continue;
                const std::size_t base = static_cast<std::size_t>(sy) * static_cast<std::size_t>(sw);
                uint32_t* row = dest + static_cast<std::size_t>(window.y + i) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(window.x);
                for (int j = 0; j < window.width; ++j) {
                    const int sx = columns[static_cast<std::size_t>(j)];
                    if (sx < 0)
                        continue;
                    const uint32_t sp = fetch(base + static_cast<std::size_t>(sx));
                    const uint32_t s = sp >> 24;
                    uint32_t& d = row[j];
                    // Over an opaque pixel the blit blend needs no division.
                    if (s != 0)
                        d = (d >> 24) == 255 ? pixel::OpaqueBlend(sp, s, d) : pixel::BlitBlend(sp, s, d);
                }
            }
        };
        if (pixels.palette)
            rows([&](std::size_t n) { return pixels.palette[pixels.indices[n]]; });
        else
            rows([&](std::size_t n) { return pixels.bits[n]; });
    }
    BitsChanged();
}

namespace {

// What both roads of the filtered stretch read: the source, its pixels, the
// destination's bits and the source rows and columns the area touches.
struct FilteredStretch {
    MemoryImage* source = nullptr;
    SourcePixels pixels;
    uint32_t* dest = nullptr;
    // Held in the coordinates of the image actually read, after a sub-image has been resolved to
    // its parent. The columns and rows below it use the same coordinates.
    RectD area;
    int c0 = 0, r0 = 0, cols = 0, rows = 0;
    // Selects storing the filtered pixels, alpha included, over blending them; see PutFiltered.
    bool replace = false;
};

// False when nothing is to be drawn, and then nothing is reported changed.
bool PrepareFilteredStretch(MemoryImage& target, Image* src, const Rect& destWindow, const RectD& srcArea,
                            int drawMode, FilteredStretch& job)
{
    job.area = srcArea;
    job.source = StretchSource(src, job.area);
    if (!job.source)
        return false;
    const RectD& area = job.area;
    const int dw = destWindow.width, dh = destWindow.height;
    // The passes write the whole window and do no clipping, so a window reaching outside the image
    // is refused rather than cut. The sums are made in long long so that a huge width cannot wrap
    // past the test.
    if (dw <= 0 || dh <= 0 || destWindow.x < 0 || destWindow.y < 0 ||
        static_cast<long long>(destWindow.x) + dw > target.width ||
        static_cast<long long>(destWindow.y) + dh > target.height)
        return false;
    if (!(area.width > 0) || !(area.height > 0))
        return false;

    const int srcW = job.source->width, srcH = job.source->height;
    job.c0 = FloorToInt(area.x);
    job.r0 = FloorToInt(area.y);
    // Counts the columns touched, partly covered ones included: an area from 2.5 with width 3
    // starts at column 2 and needs ceil(3 + 0.5) = 4 columns, 2 to 5.
    job.cols = CeilToInt(area.width + (area.x - job.c0));
    job.rows = CeilToInt(area.height + (area.y - job.r0));
    // Holds the first column and row and the counts to the source. The filter passes clamp column
    // numbers again but not row numbers, so the rows depend on this.
    job.c0 = std::max(job.c0, 0);
    job.r0 = std::max(job.r0, 0);
    job.cols = std::min(job.cols, srcW - job.c0);
    job.rows = std::min(job.rows, srcH - job.r0);
    if (job.cols <= 0 || job.rows <= 0)
        return false;
    if (!job.pixels.Take(*job.source, true))
        return false;
    job.dest = target.GetBits();
    if (!job.dest)
        return false;
    // Mode 3 replaces, but not for a source with a palette, which is blended like in the other
    // modes.
    job.replace = drawMode == 3 && !job.source->palette;
    return true;
}

// The write of one filtered pixel from its four channels.
inline void PutFiltered(uint32_t& d, uint32_t b, uint32_t g, uint32_t r, uint32_t a, bool replace)
{
    if (replace) {
        d = a << 24 | r << 16 | g << 8 | b;
        return;
    }
    // Zero alpha leaves the destination untouched when blending, but not when replacing, where the
    // zeros are stored.
    if (a == 0)
        return;
    const uint32_t da = d >> 24;
    const uint32_t k = 256 - a;
    // Alpha grows toward 255 by the source's share of what is missing: 128 over an empty pixel
    // gives 128, and over an opaque one it stays 255. Each colour is a sum of shares k and a out
    // of 256, so it cannot pass 255 and carry into the next channel.
    const uint32_t n = da + (255 - da) * a / 255;
    const uint32_t blue = (((d & 0xFF) * k) >> 8) + ((b * a) >> 8);
    const uint32_t green = ((((d >> 8) & 0xFF) * k) >> 8) + ((g * a) >> 8);
    const uint32_t red = ((((d >> 16) & 0xFF) * k) >> 8) + ((r * a) >> 8);
    d = n << 24 | red << 16 | green << 8 | blue;
}

// A source area of the window's own size at whole-pixel coordinates: every
// horizontal weight is then 257 or 0 and every vertical one 256 or 0, so the
// passes leave each channel c as c x 65792, whose >> 16 is c again. The
// bound keeps the coordinates exact as ints.
bool IsWholeUnscaled(const RectD& area, int dw, int dh)
{
    constexpr double limit = 1 << 30;
    return area.width == dw && area.height == dh && area.x == std::floor(area.x) &&
           area.y == std::floor(area.y) && std::fabs(area.x) <= limit && std::fabs(area.y) <= limit;
}

// Window pixel (j, i) takes source pixel (area x + j, area y + i) as it is,
// blended or replacing as the write pass does; window pixels whose source
// lies outside the rows and columns touched take zeros, as they do there.
void WriteUnscaled(const FilteredStretch& job, const Rect& destWindow, int destWidth)
{
    const int dw = destWindow.width, dh = destWindow.height;
    const long long ax = static_cast<long long>(job.area.x), ay = static_cast<long long>(job.area.y);
    // jBegin to jEnd are the window columns that have a source pixel. An area starting at column
    // -3 has c0 = 0, so jBegin is 3. The lower bound of the second clamp keeps the range from
    // turning negative.
    const int jBegin = static_cast<int>(std::clamp<long long>(job.c0 - ax, 0, dw));
    const int jEnd = static_cast<int>(std::clamp<long long>(job.c0 + job.cols - ax, jBegin, dw));
    const int iBegin = static_cast<int>(std::clamp<long long>(job.r0 - ay, 0, dh));
    const int iEnd = static_cast<int>(std::clamp<long long>(job.r0 + job.rows - ay, iBegin, dh));
    const std::size_t srcW = static_cast<std::size_t>(job.source->width);
    const bool replace = job.replace;

    auto rows = [&](auto fetch) {
        for (int i = 0; i < dh; ++i) {
            uint32_t* row = job.dest + static_cast<std::size_t>(destWindow.y + i) * static_cast<std::size_t>(destWidth) +
                            static_cast<std::size_t>(destWindow.x);
            const bool inside = i >= iBegin && i < iEnd;
            // Replacing must also clear the pixels with no source behind them: a whole row when it
            // is outside, else the margins left and right of the range. When blending, zeros would
            // change nothing, so such pixels are skipped.
            if (replace) {
                std::fill(row, row + (inside ? jBegin : dw), 0u);
                if (!inside)
                    continue;
                std::fill(row + jEnd, row + dw, 0u);
            } else if (!inside) {
                continue;
            }
            const std::size_t base = static_cast<std::size_t>(ay + i) * srcW + static_cast<std::size_t>(ax + jBegin);
            for (int j = jBegin; j < jEnd; ++j) {
                const uint32_t p = fetch(base + static_cast<std::size_t>(j - jBegin));
                PutFiltered(row[j], p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF, p >> 24, replace);
            }
        }
    };
    if (job.pixels.palette)
        rows([&](std::size_t n) { return job.pixels.palette[job.pixels.indices[n]]; });
    else
        rows([&](std::size_t n) { return job.pixels.bits[n]; });
}

// The separable passes into H and V, then the write pass.
void RunFilterPasses(const FilteredStretch& job, const Rect& destWindow, int destWidth)
{
    const RectD& area = job.area;
    const SourcePixels& pixels = job.pixels;
    const int dw = destWindow.width, dh = destWindow.height;
    const int c0 = job.c0, r0 = job.r0, cols = job.cols, rows = job.rows;
    const int srcW = job.source->width;

    // Window column j uses entry j + 1. The spare entries before and after take the weight that
    // spills over the window's edges, and the write pass does not read them. V has spare rows for
    // the same reason.
    const std::size_t rowEntries = static_cast<std::size_t>(dw) + 4;
    // Entries of four accumulators: blue, green, red, alpha.
    std::vector<int32_t> H(static_cast<std::size_t>(rows) * rowEntries * 4, 0);
    std::vector<int32_t> V((static_cast<std::size_t>(dh) + 4) * rowEntries * 4, 0);
    auto addPixel = [](int32_t* entry, uint32_t p, int32_t w) {
        entry[0] += static_cast<int32_t>(p & 0xFF) * w;
        entry[1] += static_cast<int32_t>((p >> 8) & 0xFF) * w;
        entry[2] += static_cast<int32_t>((p >> 16) & 0xFF) * w;
        entry[3] += static_cast<int32_t>(p >> 24) * w;
    };
    // Columns are held to the source, which repeats its edge pixels. Rows are not held here, so
    // the caller must pass one that exists.
    auto sourcePixel = [&](int column, int row) {
        column = std::clamp(column, 0, srcW - 1);
        return pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(srcW) + static_cast<std::size_t>(column)];
    };
    // Horizontal pass: source rows into H.
    for (int r = 0; r < rows; ++r) {
        int32_t* out = &H[static_cast<std::size_t>(r) * rowEntries * 4];
        const int sourceRow = r0 + r;
        // When shrinking, each source column is spread over the entries it covers. S is at most 1,
        // so a column touches no more than two of them.
        if (dw <= area.width) {
            const double S = dw / area.width;
            for (int i = 0; i < cols; ++i) {
                // W and Y are where the column's left and right edges fall, counted from 1. Four
                // columns into two give S = 0.5: column 0 covers 1.0 to 1.5 and adds 128 to entry
                // 1, and column 1 covers 1.5 to 2.0 and adds another 128.
                const double W = (c0 - area.x) * S + 1 + i * S;
                const int X = TruncToInt(W);
                const double Y = W + S;
                const int u = TruncToInt(Y);
                // The split below writes entry X and the one after it, so both have to lie in the
                // row.
                if (X < 0 || X + 1 >= static_cast<int>(rowEntries))
                    continue;
                const uint32_t p = sourcePixel(c0 + i, sourceRow);
                if (X == u) {
                    addPixel(&out[static_cast<std::size_t>(X) * 4], p, TruncToInt(S * 257));
                } else {
                    addPixel(&out[static_cast<std::size_t>(X) * 4], p, TruncToInt((u - W) * 257));
                    addPixel(&out[static_cast<std::size_t>(X + 1) * 4], p, TruncToInt((Y - u) * 257));
                }
            }
        } else {
            // When enlarging, the first and last outputs land on the first and last source
            // columns, hence the -1 on both sides: 3 columns into 5 give S = 0.5 and positions 0,
            // 0.5, 1, 1.5 and 2. A single output column would divide by zero, so it is handled
            // apart.
            const double S = dw == 1 ? area.width / dw : (area.width - 1) / (dw - 1);
            for (int e = 1; e <= dw; ++e) {
                const double U = area.x + (e - 1) * S;
                const int k = TruncToInt(U);
                const int32_t wl = TruncToInt((1 - (U - k)) * 257);
                // Taking the right weight as the remainder makes the pair sum to exactly 257:
                // halfway between two columns they are 128 and 129.
                const int32_t wr = 257 - wl;
                int32_t* entry = &out[static_cast<std::size_t>(e) * 4];
                addPixel(entry, sourcePixel(k, sourceRow), wl);
                addPixel(entry, sourcePixel(std::min(k + 1, srcW - 1), sourceRow), wr);
            }
        }
    }

    // Vertical pass: H rows into V.
    const std::size_t rowInts = rowEntries * 4;
    // Adds one weighted row of H to a row of V, spare entries included. Rows outside either buffer
    // are ignored, so the loops below need no edge tests of their own.
    auto addRow = [&](int vRow, int hRow, int32_t w) {
        if (vRow < 0 || vRow >= dh + 4 || hRow < 0 || hRow >= rows)
            return;
        int32_t* out = &V[static_cast<std::size_t>(vRow) * rowInts];
        const int32_t* in = &H[static_cast<std::size_t>(hRow) * rowInts];
        for (std::size_t n = 0; n < rowInts; ++n)
            out[n] += in[n] * w;
    };
    if (dh <= area.height) {
        // Does for rows what the horizontal pass does for columns. Three rows into two give S =
        // 0.667: the middle row covers 1.667 to 2.333 and adds 85 to each of V rows 1 and 2.
        const double S = dh / area.height;
        for (int i = 0; i < rows; ++i) {
            const double W = (r0 - area.y) * S + 1 + i * S;
            const int X = FloorToInt(W);
            const int Z = FloorToInt(W + S);
            if (X == Z) {
                addRow(X, i, TruncToInt(S * 256));
            } else {
                addRow(X, i, TruncToInt((Z - W) * 256));
                addRow(Z, i, TruncToInt((W + S - Z) * 256));
            }
        }
    } else {
        const double S = dh == 1 ? area.height / dh : (area.height - 1) / (dh - 1);
        for (int e = 1; e <= dh; ++e) {
            // H begins at the first row touched, not at the top of the source, so the fraction of
            // area.y is enough here. The horizontal pass uses the full area.x because it indexes
            // the source itself.
            const double U = (area.y - std::trunc(area.y)) + (e - 1) * S;
            const int k = std::clamp(TruncToInt(U), 0, rows - 1);
            const int32_t wt = TruncToInt((1 - (U - k)) * 256);
            const int32_t wb = 256 - wt;
            addRow(e, k, wt);
            // At the last row there is none below, so the row is used for both weights and they
            // still sum to 256.
            addRow(e, k + 1 < rows ? k + 1 : k, wb);
        }
    }

    // Write pass.
    for (int i = 0; i < dh; ++i) {
        uint32_t* row = job.dest + static_cast<std::size_t>(destWindow.y + i) * static_cast<std::size_t>(destWidth) +
                        static_cast<std::size_t>(destWindow.x);
        // Skips the spare first row, and the spare first entry below, to bring the 1-based output
        // back to window coordinates.
        const int32_t* in = &V[(static_cast<std::size_t>(i) + 1) * rowInts];
        for (int j = 0; j < dw; ++j) {
            const int32_t* entry = &in[(static_cast<std::size_t>(j) + 1) * 4];
            // Drops the 16 fraction bits. The bound of 255 keeps the value within its byte, so
            // that it cannot spill into a neighbouring channel when packed.
            auto channel = [](int32_t value) { return std::min<uint32_t>(static_cast<uint32_t>(value) >> 16, 255u); };
            PutFiltered(row[j], channel(entry[0]), channel(entry[1]), channel(entry[2]), channel(entry[3]),
                        job.replace);
        }
    }
}

} // namespace

// Takes a direct copy path when the area needs no scaling or shifting, as the filter would return
// the same pixels at greater cost. The colour is unused, so no tint is applied. Nothing is
// reported changed if the preparation fails.
void MemoryImage::StretchCoreFiltered(Image* src, const Rect& destWindow, const RectD& srcArea, const Color&,
                                      int drawMode)
{
    FilteredStretch job;
    if (!PrepareFilteredStretch(*this, src, destWindow, srcArea, drawMode, job))
        return;
    if (IsWholeUnscaled(job.area, destWindow.width, destWindow.height))
        WriteUnscaled(job, destWindow, width);
    else
        RunFilterPasses(job, destWindow, width);
    BitsChanged();
}

// Runs the filter passes even where StretchCoreFiltered would take its direct path. Both must give
// the same pixels, so a change to the weights or to PutFiltered has to hold for either road.
void MemoryImage::StretchCoreFilterPasses(Image* src, const Rect& destWindow, const RectD& srcArea, const Color&,
                                          int drawMode)
{
    FilteredStretch job;
    if (!PrepareFilteredStretch(*this, src, destWindow, srcArea, drawMode, job))
        return;
    RunFilterPasses(job, destWindow, width);
    BitsChanged();
}

} // namespace Kivo
