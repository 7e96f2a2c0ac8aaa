// The filler family and the filler table. Every filler is one instance of a
// template over destination format, sampler, texture alpha and modulation,
// so no flag is tested per pixel; the table is built at compile time from
// the flag bits of each index.
#include "framework/raster/PixelStages.h"
#include "framework/raster/ScanlineWalk.h"
#include "framework/raster/TriangleRasteriser.h"

#include <array>
#include <cstddef>
#include <utility>

namespace Kivo {

namespace {

using raster::Dest;
using raster::DestTraits;
using raster::GouraudStage;
using raster::Modulate;
using raster::Sampler;
using raster::TexturedStage;
using raster::WalkTriangle;

template <Dest D, Sampler S, bool TextureAlpha, Modulate M>
void FillTextured(const FixedVertex* vertices, void* destBits, uint32_t destPitch, const RasterTexture* texture,
                  const RasterTint* tint)
{
    using Stage = TexturedStage<D, S, TextureAlpha, M>;
    WalkTriangle<typename Stage::Pixel, Stage::kMask>(vertices, destBits, destPitch, Stage{texture, tint});
}

template <Dest D>
void FillGouraud(const FixedVertex* vertices, void* destBits, uint32_t destPitch, const RasterTexture*,
                 const RasterTint*)
{
    using Stage = GouraudStage<D>;
    WalkTriangle<typename Stage::Pixel, Stage::kMask>(vertices, destBits, destPitch, Stage{});
}

// The vertex colours are scaled by the tint on the filler's own copy, so a
// vertex shared by the triangles of one fan is tinted once in each.
template <Dest D>
void FillGouraudTint(const FixedVertex* vertices, void* destBits, uint32_t destPitch, const RasterTexture*,
                     const RasterTint* tint)
{
    FixedVertex tinted[3] = {vertices[0], vertices[1], vertices[2]};
    auto scale = [](int32_t channel, uint32_t t) {
        return static_cast<int32_t>((static_cast<uint32_t>(channel) * t) >> 8);
    };
    for (FixedVertex& v : tinted) {
        v.a = scale(v.a, tint->a);
        v.r = scale(v.r, tint->r);
        v.g = scale(v.g, tint->g);
        v.b = scale(v.b, tint->b);
    }
    using Stage = GouraudStage<D>;
    WalkTriangle<typename Stage::Pixel, Stage::kMask>(tinted, destBits, destPitch, Stage{});
}

constexpr Dest DestOfBlock(int block)
{
    switch (block) {
    case 0: return Dest::Argb;
    case 1: return Dest::Xrgb;
    case 2: return Dest::Rgb565;
    default: return Dest::Rgb555;
    }
}

constexpr Modulate ModulateOf(int flags)
{
    const bool vertex = (flags & kRasterVertexColours) != 0;
    const bool tint = (flags & kRasterTint) != 0;
    if (vertex)
        return tint ? Modulate::VertexTint : Modulate::Vertex;
    return tint ? Modulate::Tint : Modulate::None;
}

template <int Index> constexpr TriangleFiller FillerFor()
{
    constexpr int block = Index / 32;
    constexpr int flags = Index % 32;
    constexpr Dest dest = DestOfBlock(block);
    if constexpr (!(flags & kRasterTextured)) {
        // Untextured: filter and texture alpha make no difference, and
        // without vertex colours neither does the tint.
        if constexpr (!(flags & kRasterVertexColours))
            return block < 2 ? &TriangleRasteriser::FillEmpty : &TriangleRasteriser::FillEmpty16;
        else if constexpr (flags & kRasterTint)
            return &FillGouraudTint<dest>;
        else
            return &FillGouraud<dest>;
    } else {
        constexpr Sampler sampler = (flags & kRasterFilter) ? Sampler::Bilinear : Sampler::Nearest;
        constexpr bool textureAlpha = (flags & kRasterTextureAlpha) != 0;
        // The plain and filtered texture copies always write opaque, so the
        // two 32-bit blocks share them.
        constexpr Dest shared = (block == 1 && (flags == 16 || flags == 17)) ? Dest::Argb : dest;
        return &FillTextured<shared, sampler, textureAlpha, ModulateOf(flags)>;
    }
}

template <std::size_t... I> constexpr std::array<TriangleFiller, kRasterTableSize> MakeTable(std::index_sequence<I...>)
{
    return {FillerFor<static_cast<int>(I)>()...};
}

constexpr std::array<TriangleFiller, kRasterTableSize> kFillers =
    MakeTable(std::make_index_sequence<kRasterTableSize>{});

// Empty until FillTable; only read afterwards.
TriangleFiller gFillerTable[kRasterTableSize] = {};

} // namespace

void TriangleRasteriser::FillEmpty(const FixedVertex*, void*, uint32_t, const RasterTexture*, const RasterTint*) {}

void TriangleRasteriser::FillEmpty16(const FixedVertex*, void*, uint32_t, const RasterTexture*, const RasterTint*)
{
}

void TriangleRasteriser::FillTable()
{
    for (int i = 0; i < kRasterTableSize; ++i)
        gFillerTable[i] = kFillers[static_cast<std::size_t>(i)];
}

TriangleFiller TriangleRasteriser::TableEntry(int index)
{
    if (index < 0 || index >= kRasterTableSize)
        return nullptr;
    return gFillerTable[index];
}

int TriangleRasteriser::TableIndex(bool textured, bool textureAlpha, bool vertexColours, bool tintNotWhite,
                                   int format, bool filter)
{
    int flags = (filter ? kRasterFilter : 0) | (tintNotWhite ? kRasterTint : 0) |
                (vertexColours ? kRasterVertexColours : 0) | (textureAlpha ? kRasterTextureAlpha : 0) |
                (textured ? kRasterTextured : 0);
    switch (format) {
    case kRasterRgb555: return flags | 96;
    case kRasterRgb565: return flags | 64;
    case kRasterXrgb888: return flags | 32;
    default: return flags;
    }
}

void TriangleRasteriser::Dispatch(bool textured, bool textureAlpha, bool vertexColours, bool tintNotWhite,
                                  const FixedVertex* vertices, void* destBits, uint32_t destPitch,
                                  const RasterTexture* texture, const RasterTint* tint, int format, bool filter)
{
    const TriangleFiller filler =
        gFillerTable[TableIndex(textured, textureAlpha, vertexColours, tintNotWhite, format, filter)];
    if (filler)
        filler(vertices, destBits, destPitch, texture, tint);
}

} // namespace Kivo
