// Small buffers and helpers for the rasteriser tests.
#pragma once

#include "framework/raster/TriangleFiller.h"
#include "framework/raster/TriangleRasteriser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace raster_test {

// Every other code, unknown ones included, counts as four bytes a pixel, and Canvas sizes its
// pixels by the same answer.
inline bool Is16(int format) { return format == Kivo::kRasterRgb565 || format == Kivo::kRasterRgb555; }

// A destination of width x height pixels inside a guard band of kGuard
// pixels on every side, filled with a known pattern.
class Canvas {
public:
    static constexpr int kGuard = 8;
    // Four equal bytes, so the pattern reads the same at any byte offset and GuardIntact can test
    // single bytes whatever the pixel size.
    static constexpr uint32_t kGuardValue = 0xA5A5A5A5u;

    Canvas(int width, int height, int format, uint32_t fill = 0)
        : width_(width), height_(height), format_(format), bytes_(Is16(format) ? 2 : 4),
          stride_(width + 2 * kGuard), store_(static_cast<size_t>(stride_) * (height + 2 * kGuard) * bytes_)
    {
        // The pattern is laid across the inner pixels as well, so this has to come before Fill,
        // which then overwrites them.
        for (size_t i = 0; i + 3 < store_.size(); i += 4)
            std::memcpy(&store_[i], &kGuardValue, 4);
        Fill(fill);
    }

    void Fill(uint32_t value)
    {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                Set(x, y, value);
    }

    // A 16-bit pixel comes back zero-extended. The memcpy reads a pixel from the byte store
    // without alignment or aliasing trouble. Coordinates are not checked.
    uint32_t At(int x, int y) const
    {
        const uint8_t* p = Address(x, y);
        if (bytes_ == 2) {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }

    // A 16-bit canvas keeps only the low half of the value: 0x55AA55AA reads back as 0x55AA.
    void Set(int x, int y, uint32_t value)
    {
        uint8_t* p = Address(x, y);
        if (bytes_ == 2) {
            const uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(p, &v, 2);
        } else {
            std::memcpy(p, &value, 4);
        }
    }

    // True when every guard byte still holds the pattern.
    bool GuardIntact() const
    {
        const uint8_t pattern = 0xA5;
        for (int y = -kGuard; y < height_ + kGuard; ++y)
            for (int x = -kGuard; x < width_ + kGuard; ++x) {
                if (x >= 0 && x < width_ && y >= 0 && y < height_)
                    continue;
                const uint8_t* p = Address(x, y);
                for (int b = 0; b < bytes_; ++b)
                    if (p[b] != pattern)
                        return false;
            }
        return true;
    }

    // The value must be in the form At returns: on a 16-bit canvas anything above 0xFFFF matches
    // no pixel.
    int CountEqual(uint32_t value) const
    {
        int n = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                n += At(x, y) == value;
        return n;
    }

    void* Bits() { return Address(0, 0); }
    // In bytes, and covering both side guards: a 16-pixel row of four-byte pixels gives (16 + 16)
    // * 4 = 128. A short overrun of a row therefore lands in the guard, not in the next row's
    // pixels.
    uint32_t Pitch() const { return static_cast<uint32_t>(stride_ * bytes_); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Format() const { return format_; }

    // The target borrows the canvas's memory, so the canvas must outlive it.
    Kivo::RasterTarget Target()
    {
        Kivo::RasterTarget t;
        t.bits = Bits();
        t.pitch = Pitch();
        t.width = width_;
        t.height = height_;
        t.format = format_;
        return t;
    }

private:
    uint8_t* Address(int x, int y)
    {
        // Coordinates down to -kGuard are valid and reach the guard; (-8, -8) is byte 0 of the
        // store.
        return store_.data() + (static_cast<ptrdiff_t>(y + kGuard) * stride_ + (x + kGuard)) * bytes_;
    }
    const uint8_t* Address(int x, int y) const
    {
        return store_.data() + (static_cast<ptrdiff_t>(y + kGuard) * stride_ + (x + kGuard)) * bytes_;
    }

    // Members initialise in this order, and the size of store_ is computed from stride_ and
    // bytes_, so it must stay declared after them.
    int width_, height_, format_, bytes_, stride_;
    std::vector<uint8_t> store_;
};

// 16.16 fixed point, truncated towards zero: 2.25 becomes 147456. The value must lie within about
// ±32768 to fit.
inline int32_t Fx(double value) { return static_cast<int32_t>(value * 65536.0); }

// Positions are given in pixels, but u and v are already 16.16, so 8 << 16 means eight texels.
// Each colour byte becomes a 16.16 channel too: 0xC0 is stored as 0xC00000.
inline Kivo::FixedVertex Vertex(double x, double y, uint32_t argb = 0, int32_t u = 0, int32_t v = 0)
{
    Kivo::FixedVertex f;
    f.x = Fx(x);
    f.y = Fx(y);
    f.a = static_cast<int32_t>(((argb >> 24) & 0xFF) << 16);
    f.r = static_cast<int32_t>(((argb >> 16) & 0xFF) << 16);
    f.g = static_cast<int32_t>(((argb >> 8) & 0xFF) << 16);
    f.b = static_cast<int32_t>((argb & 0xFF) << 16);
    f.u = u;
    f.v = v;
    return f;
}

// The order must match the table's blocks of 32 entries; any block past 2 gives 555.
inline int FormatOfBlock(int block)
{
    switch (block) {
    case 0: return Kivo::kRasterArgb8888;
    case 1: return Kivo::kRasterXrgb888;
    case 2: return Kivo::kRasterRgb565;
    default: return Kivo::kRasterRgb555;
    }
}

// Calls the dispatcher for a table index.
inline void DispatchIndex(int index, const Kivo::FixedVertex* vertices, Canvas& canvas,
                          const Kivo::TextureInfo& texture, const Kivo::TintColor& tint)
{
    // Index 102 splits into block 3 (555) and flags 6, vertex colours with tint. The format comes
    // from the index, not from the canvas, so the canvas must have been made with
    // FormatOfBlock(index / 32).
    const int flags = index % 32;
    Kivo::TriangleRasteriser::Dispatch((flags & Kivo::kRasterTextured) != 0, (flags & Kivo::kRasterTextureAlpha) != 0,
                                       (flags & Kivo::kRasterVertexColours) != 0, (flags & Kivo::kRasterTint) != 0,
                                       vertices, canvas.Bits(), canvas.Pitch(), &texture, &tint,
                                       FormatOfBlock(index / 32), (flags & Kivo::kRasterFilter) != 0);
}

// A texture of one repeated texel.
struct SolidTexture {
    // The record points into this object's own texels, so a copy's record would still refer to the
    // source's; use the object in place and keep it alive while drawing.
    explicit SolidTexture(uint32_t texel, int width = 4, int height = 4)
        : texels(static_cast<size_t>(width * height), texel)
    {
        record.bits = texels.data();
        record.width = static_cast<uint32_t>(width);
        record.height = static_cast<uint32_t>(height);
        record.texelCount = static_cast<uint32_t>(width * height);
    }
    std::vector<uint32_t> texels;
    Kivo::TextureInfo record;
};

// Channels are stored as given, without the 16-bit shift that Vertex applies.
inline Kivo::TintColor Tint(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    Kivo::TintColor t;
    t.a = a;
    t.r = r;
    t.g = g;
    t.b = b;
    return t;
}

} // namespace raster_test
