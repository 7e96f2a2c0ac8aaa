// The filler family and the filler table. Every filler is one instance of a
// template over destination format, sampler, texture alpha and modulation,
// so no flag is tested per pixel; the table is built at compile time from
// the flag bits of each index.
#include "framework/raster/PixelStages.h"
#include "framework/raster/ScanlineWalk.h"
#include "framework/raster/TriangleRasteriser.h"

#include <array>
#include <cstddef>
#include <initializer_list>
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

// The stage only borrows the texture and tint pointers for the length of the call. Its kMask asks
// the walk for the texture coordinates always, and for the vertex colours only when M is Vertex or
// VertexTint, so a plain copy does not step channels it never reads. The stage reads the tint only
// for Tint and VertexTint.
template <Dest D, Sampler S, bool TextureAlpha, Modulate M>
void FillTextured(const FixedVertex* vertices, void* dest_bits, uint32_t dest_pitch, const TextureInfo* texture,
                  const TintColor* tint)
{
    using Stage = TexturedStage<D, S, TextureAlpha, M>;
    WalkTriangle<typename Stage::Pixel, Stage::kMask>(vertices, dest_bits, dest_pitch, Stage{texture, tint});
}

// The last two parameters stay, unnamed, so that the signature matches TriangleFiller and the
// function can stand in the table. Transparency comes from the interpolated alpha alone: the stage
// skips pixels at 8.0 or below and writes opaque above 240.0.
template <Dest D>
void FillGouraud(const FixedVertex* vertices, void* dest_bits, uint32_t dest_pitch, const TextureInfo*,
                 const TintColor*)
{
    using Stage = GouraudStage<D>;
    WalkTriangle<typename Stage::Pixel, Stage::kMask>(vertices, dest_bits, dest_pitch, Stage{});
}

// The vertex colours are scaled by the tint on the filler's own copy, so a
// vertex shared by the triangles of one fan is tinted once in each.
template <Dest D>
void FillGouraudTint(const FixedVertex* vertices, void* dest_bits, uint32_t dest_pitch, const TextureInfo*,
                     const TintColor* tint)
{
    FixedVertex tinted[3] = {vertices[0], vertices[1], vertices[2]};
    // The product is taken unsigned because it can pass 2^31: 0xFF0000 * 255 is 0xFE010000, which
    // still fits 32 bits, and >> 8 leaves 0xFE0100. A factor of 255 therefore lowers a channel
    // slightly, from 255 to just over 254.
    auto scale = [](int32_t channel, uint32_t t) {
        return static_cast<int32_t>((static_cast<uint32_t>(channel) * t) >> 8);
    };
    // Tinting the three corners before the walk leaves no tint work per pixel, unlike the textured
    // VertexTint stage, which multiplies at each pixel. The tint is read without a check, so it
    // must not be null here.
    for (FixedVertex& v : tinted) {
        v.a = scale(v.a, tint->a);
        v.r = scale(v.r, tint->r);
        v.g = scale(v.g, tint->g);
        v.b = scale(v.b, tint->b);
    }
    using Stage = GouraudStage<D>;
    WalkTriangle<typename Stage::Pixel, Stage::kMask>(tinted, dest_bits, dest_pitch, Stage{});
}

// The block order must agree with the offsets that TableIndex adds: 0, 32, 64 and 96 for blocks 0
// to 3.
constexpr Dest DestOfBlock(int block)
{
    switch (block) {
    case 0: return Dest::Argb;
    case 1: return Dest::Xrgb;
    case 2: return Dest::Rgb565;
    default: return Dest::Rgb555;
    }
}

// Only the textured branch of FillerFor uses this; untextured fillers settle the tint by choosing
// between two functions. Flags 22, for example, hold both the vertex colour and tint bits and give
// VertexTint.
constexpr Modulate ModulateOf(int flags)
{
    const bool vertex = (flags & kRasterVertexColours) != 0;
    const bool tint = (flags & kRasterTint) != 0;
    if (vertex)
        return tint ? Modulate::VertexTint : Modulate::Vertex;
    return tint ? Modulate::Tint : Modulate::None;
}

// Turns a table index back into template arguments, the reverse of TableIndex. Since the choice is
// made with if constexpr, each index instantiates only the filler it returns.
template <int Index> constexpr TriangleFiller FillerFor()
{
    // The low five bits are the flags and the rest is the format block: index 54 is block 1 with
    // flags 22, a textured Xrgb filler with vertex colours and tint.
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
        // Index 49 (block 1, flags 17) thus yields the same function as index 17. Flags 18 cannot
        // be shared, because a tint alpha may bring a pixel below 240, and the two formats blend
        // differently.
        return &FillTextured<shared, sampler, textureAlpha, ModulateOf(flags)>;
    }
}

template <std::size_t... I> constexpr std::array<TriangleFiller, kRasterTableSize> MakeTable(std::index_sequence<I...>)
{
    return {FillerFor<static_cast<int>(I)>()...};
}

// Being constexpr, this copy can be checked by the static_asserts below; drawing reads
// gFillerTable instead.
constexpr std::array<TriangleFiller, kRasterTableSize> kFillers =
    MakeTable(std::make_index_sequence<kRasterTableSize>{});

// The fillers of the 32-bit blocks by name.
template <Dest D, Modulate M> constexpr TriangleFiller kTex = &FillTextured<D, Sampler::Nearest, false, M>;
template <Dest D, Modulate M> constexpr TriangleFiller kTexFilter = &FillTextured<D, Sampler::Bilinear, false, M>;
template <Dest D, Modulate M> constexpr TriangleFiller kTexAlpha = &FillTextured<D, Sampler::Nearest, true, M>;
template <Dest D, Modulate M> constexpr TriangleFiller kTexAlphaFilter = &FillTextured<D, Sampler::Bilinear, true, M>;

// These names serve the checks below: each spells out by hand the instance expected at an index,
// independently of FillerFor.
constexpr TriangleFiller FillArgbGouraud = &FillGouraud<Dest::Argb>;
constexpr TriangleFiller FillXrgbGouraud = &FillGouraud<Dest::Xrgb>;
constexpr TriangleFiller FillArgbGouraudTint = &FillGouraudTint<Dest::Argb>;
constexpr TriangleFiller FillXrgbGouraudTint = &FillGouraudTint<Dest::Xrgb>;
constexpr TriangleFiller FillTex = kTex<Dest::Argb, Modulate::None>;
constexpr TriangleFiller FillTexFilter = kTexFilter<Dest::Argb, Modulate::None>;
constexpr TriangleFiller FillArgbTexTint = kTex<Dest::Argb, Modulate::Tint>;
constexpr TriangleFiller FillXrgbTexTint = kTex<Dest::Xrgb, Modulate::Tint>;
constexpr TriangleFiller FillArgbTexTintFilter = kTexFilter<Dest::Argb, Modulate::Tint>;
constexpr TriangleFiller FillXrgbTexTintFilter = kTexFilter<Dest::Xrgb, Modulate::Tint>;
constexpr TriangleFiller FillArgbTexColor = kTex<Dest::Argb, Modulate::Vertex>;
constexpr TriangleFiller FillXrgbTexColor = kTex<Dest::Xrgb, Modulate::Vertex>;
constexpr TriangleFiller FillArgbTexColorFilter = kTexFilter<Dest::Argb, Modulate::Vertex>;
constexpr TriangleFiller FillArgbTexColorTint = kTex<Dest::Argb, Modulate::VertexTint>;
constexpr TriangleFiller FillArgbTexColorTintFilter = kTexFilter<Dest::Argb, Modulate::VertexTint>;
constexpr TriangleFiller FillArgbTexAlpha = kTexAlpha<Dest::Argb, Modulate::None>;
constexpr TriangleFiller FillArgbTexAlphaFilter = kTexAlphaFilter<Dest::Argb, Modulate::None>;
constexpr TriangleFiller FillArgbTexAlphaTint = kTexAlpha<Dest::Argb, Modulate::Tint>;
constexpr TriangleFiller FillArgbTexAlphaTintFilter = kTexAlphaFilter<Dest::Argb, Modulate::Tint>;
constexpr TriangleFiller FillArgbTexAlphaColor = kTexAlpha<Dest::Argb, Modulate::Vertex>;
constexpr TriangleFiller FillArgbTexAlphaColorFilter = kTexAlphaFilter<Dest::Argb, Modulate::Vertex>;
constexpr TriangleFiller FillArgbTexAlphaColorTint = kTexAlpha<Dest::Argb, Modulate::VertexTint>;
constexpr TriangleFiller FillArgbTexAlphaColorTintFilter = kTexAlphaFilter<Dest::Argb, Modulate::VertexTint>;

// Block 0 (0x8888) and block 1 (0x888) hold the named fillers at their
// flags; the plain and filtered texture copies are the same in both.
constexpr bool TableHolds(std::initializer_list<int> flags, TriangleFiller argb, TriangleFiller xrgb)
{
    // Adding 32 to the same flags gives the entry for the second 32-bit format.
    for (int f : flags)
        if (kFillers[static_cast<std::size_t>(f)] != argb || kFillers[static_cast<std::size_t>(32 + f)] != xrgb)
            return false;
    return true;
}
// Flag 4 is vertex colours. Adding filter (1), texture alpha (8) or both must not change the
// filler while the textured bit (16) is clear.
static_assert(TableHolds({4, 5, 12, 13}, FillArgbGouraud, FillXrgbGouraud));
static_assert(TableHolds({6, 7, 14, 15}, FillArgbGouraudTint, FillXrgbGouraudTint));
static_assert(TableHolds({16}, FillTex, FillTex));
static_assert(TableHolds({17}, FillTexFilter, FillTexFilter));
static_assert(TableHolds({18}, FillArgbTexTint, FillXrgbTexTint));
static_assert(TableHolds({19}, FillArgbTexTintFilter, FillXrgbTexTintFilter));
static_assert(TableHolds({20}, FillArgbTexColor, FillXrgbTexColor));
// From flags 21 on, only block 0 is compared, so these read the table directly instead of through
// TableHolds.
static_assert(kFillers[21] == FillArgbTexColorFilter && kFillers[22] == FillArgbTexColorTint &&
              kFillers[23] == FillArgbTexColorTintFilter);
static_assert(kFillers[24] == FillArgbTexAlpha && kFillers[25] == FillArgbTexAlphaFilter &&
              kFillers[26] == FillArgbTexAlphaTint && kFillers[27] == FillArgbTexAlphaTintFilter);
static_assert(kFillers[28] == FillArgbTexAlphaColor && kFillers[29] == FillArgbTexAlphaColorFilter &&
              kFillers[30] == FillArgbTexAlphaColorTint && kFillers[31] == FillArgbTexAlphaColorTintFilter);

// Empty until FillTable; only read afterwards.
TriangleFiller gFillerTable[kRasterTableSize] = {};

} // namespace

// A real function that draws nothing, so combinations with neither texture nor vertex colours
// still have a callable entry.
void TriangleRasteriser::FillEmpty(const FixedVertex*, void*, uint32_t, const TextureInfo*, const TintColor*) {}

void TriangleRasteriser::FillEmpty16(const FixedVertex*, void*, uint32_t, const TextureInfo*, const TintColor*)
{
}

// Must run before the first Dispatch, which until then finds null entries and draws nothing.
// Running it again stores the same pointers.
void TriangleRasteriser::FillTable()
{
    for (int i = 0; i < kRasterTableSize; ++i)
        gFillerTable[i] = kFillers[static_cast<std::size_t>(i)];
}

// Null means either an index outside the table or a table not yet filled.
TriangleFiller TriangleRasteriser::TableEntry(int index)
{
    if (index < 0 || index >= kRasterTableSize)
        return nullptr;
    return gFillerTable[index];
}

// Packs the choices into the index that FillerFor takes apart. Textured (16), texture alpha (8)
// and tint (2) on Rgb565 give 26 | 64 = 90, which splits back into block 2 and flags 26.
int TriangleRasteriser::TableIndex(bool textured, bool textureAlpha, bool vertexColours, bool tintNotWhite,
                                   int format, bool filter)
{
    int flags = (filter ? kRasterFilter : 0) | (tintNotWhite ? kRasterTint : 0) |
                (vertexColours ? kRasterVertexColours : 0) | (textureAlpha ? kRasterTextureAlpha : 0) |
                (textured ? kRasterTextured : 0);
    // The flags stay below 32, so OR with a multiple of 32 acts as addition. A format not listed
    // here falls to block 0 and is drawn as Argb.
    switch (format) {
    case kRasterRgb555: return flags | 96;
    case kRasterRgb565: return flags | 64;
    case kRasterXrgb888: return flags | 32;
    default: return flags;
    }
}

// The flags decide which pointers matter: the fillers chosen without texture or tint do not use
// that argument. tintNotWhite also affects the result, since a tint of 255 is not neutral: (255 *
// 255) >> 8 is 254.
void TriangleRasteriser::Dispatch(bool textured, bool textureAlpha, bool vertexColours, bool tintNotWhite,
                                  const FixedVertex* vertices, void* dest_bits, uint32_t dest_pitch,
                                  const TextureInfo* texture, const TintColor* tint, int format, bool filter)
{
    const TriangleFiller filler =
        gFillerTable[TableIndex(textured, textureAlpha, vertexColours, tintNotWhite, format, filter)];
    if (filler)
        filler(vertices, dest_bits, dest_pitch, texture, tint);
}

} // namespace Kivo
