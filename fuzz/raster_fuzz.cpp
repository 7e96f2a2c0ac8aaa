// Random triangle strips through the software rasteriser, NaN, infinite and
// sliver vertices included: no pixel outside the clip rectangle or the
// destination may change, and the guard band around the destination stays.
#include "framework/raster/TriangleRasteriser.h"

#include "FuzzReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Counted in pixels, so the margin on each side is 32 bytes at 2 bytes per pixel and 64 bytes at
// 4.
constexpr int kGuard = 16;
constexpr uint8_t kGuardByte = 0x5A;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The comma expression fills the table during the static's initialisation, so it happens once
    // per process and before the first draw.
    static const bool tableFilled = (Kivo::TriangleRasteriser::FillTable(), true);
    (void)tableFilled;
    FuzzReader in{data, size};

    static const int kFormats[] = {Kivo::kRasterArgb8888, Kivo::kRasterXrgb888, Kivo::kRasterRgb565,
                                   Kivo::kRasterRgb555, 0};
    const int format = kFormats[in.Get<uint8_t>() % 5];
    const int bpp = (format == Kivo::kRasterRgb565 || format == Kivo::kRasterRgb555) ? 2 : 4;
    const int width = 1 + in.Get<uint8_t>() % 64;
    const int height = 1 + in.Get<uint8_t>() % 64;
    const uint8_t flags = in.Get<uint8_t>();
    Kivo::Rect clip;
    // The signed origin (-128 to 127) lets the clip start left of or above the destination, and a
    // size of 0 to 255 lets it be empty or reach past the far edges.
    clip.x = in.Get<int8_t>();
    clip.y = in.Get<int8_t>();
    clip.width = in.Get<uint8_t>();
    clip.height = in.Get<uint8_t>();
    Kivo::Color tint;
    tint.red = in.Get<uint8_t>();
    tint.green = in.Get<uint8_t>();
    tint.blue = in.Get<uint8_t>();
    tint.alpha = in.Get<uint8_t>();

    const int texWidth = 1 + in.Get<uint8_t>() % 8;
    const int texHeight = 1 + in.Get<uint8_t>() % 8;
    std::vector<uint32_t> texels(static_cast<size_t>(texWidth * texHeight));
    for (uint32_t& t : texels)
        t = in.Get<uint32_t>();
    Kivo::RasterSource texture{texels.data(), texWidth, texHeight, (flags & 8) != 0, (flags & 16) != 0};

    // Counts of 0 to 9 include those below three, which hold no triangle at all.
    const int count = in.Get<uint8_t>() % 10;
    std::vector<Kivo::RasterVertex> vertices(static_cast<size_t>(count));
    for (Kivo::RasterVertex& v : vertices) {
        v.x = in.Get<float>();
        v.y = in.Get<float>();
        v.u = in.Get<float>();
        v.v = in.Get<float>();
        v.color = in.Get<uint32_t>();
        // Keep many positions near the canvas so triangles really draw.
        if (flags & 32) {
            // The raw bits are copied out as integers, so even a NaN gives a finite position. The
            // remainder 0 to 508 maps to -16 to 79.25, which covers the largest canvas of 64 and a
            // border around it; bits of 609 leave 100, and 100 * 0.1875 - 16 = 2.75.
            uint32_t bx, by;
            std::memcpy(&bx, &v.x, 4);
            std::memcpy(&by, &v.y, 4);
            v.x = static_cast<float>(bx % 509) * 0.1875f - 16;
            v.y = static_cast<float>(by % 509) * 0.1875f - 16;
        }
    }

    // Stride is in pixels, while the pitch given to the target is in bytes. With width 10 and 2
    // bytes per pixel, stride is 42, pitch 84 and origin lies (16 * 42 + 16) * 2 = 1376 bytes into
    // the store.
    const int stride = width + 2 * kGuard;
    std::vector<uint8_t> store(static_cast<size_t>(stride * (height + 2 * kGuard) * bpp), kGuardByte);
    uint8_t* origin = store.data() + (static_cast<size_t>(kGuard) * stride + kGuard) * bpp;
    const std::vector<uint8_t> before = store;

    Kivo::RasterTarget target;
    target.bits = origin;
    target.pitch = static_cast<uint32_t>(stride * bpp);
    target.width = width;
    target.height = height;
    target.format = format;
    Kivo::TriangleRasteriser::DrawTriangles(vertices.data(), count, (flags & 1) ? &texture : nullptr, tint,
                                            (flags & 64) ? 1 : 0, clip, target, (flags & 2) != 0, (flags & 4) != 0);

    for (int y = -kGuard; y < height + kGuard; ++y)
        for (int x = -kGuard; x < width + kGuard; ++x) {
            // The right and bottom edges are exclusive: a clip at x 3 of width 2 admits columns 3
            // and 4. The clip is intersected with the destination here because it may be larger.
            const bool inClip = x >= 0 && y >= 0 && x < width && y < height && x >= clip.x && y >= clip.y &&
                                x < clip.x + clip.width && y < clip.y + clip.height;
            if (inClip)
                continue;
            // Adding the guard to both coordinates makes the index start at 0 for the top left
            // guard pixel and equal the offset of origin at (0, 0).
            const size_t at = (static_cast<size_t>(y + kGuard) * stride + (x + kGuard)) * bpp;
            if (std::memcmp(&store[at], &before[at], static_cast<size_t>(bpp)) != 0)
                std::abort();
        }
    return 0;
}
