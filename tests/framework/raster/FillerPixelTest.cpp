// Worked pixel values of the fillers, in every destination format: one
// triangle with constant attributes over a small canvas, one pixel read.
#include "RasterTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace raster_test;
using Kivo::kRasterArgb8888;
using Kivo::kRasterRgb555;
using Kivo::kRasterRgb565;
using Kivo::kRasterXrgb888;

// These short names serve as case labels in BlockOf, so they must stay constant expressions with
// distinct values. In kCases they put the destination format right beside the flags.
constexpr int A = kRasterArgb8888;
constexpr int X = kRasterXrgb888;
constexpr int R6 = kRasterRgb565;
constexpr int R5 = kRasterRgb555;

// Where the constant texture coordinate lies.
enum class Where {
    Centre,  // centre of texel (1, 1)
    // Draw sets u and v to 2.0 for this, the corner shared by texels 1 and 2 in both directions.
    // Under bilinear filtering four texels weigh 63 each, so opaque white gets alpha 252 and
    // channel (255 * 252) >> 8 = 251, the 0xFB of filter_midway_xrgb. On a centre one texel gives
    // 254 and 253 (0xFD).
    Midway,  // between the centres of texels (1..2, 1..2)
    // Coordinate 100 in both directions gives index 100 * 4 + 100 = 500, far past the 16 texels.
    // Fillers without texture alpha then draw black, while those with texture alpha leave the
    // destination alone, so the rows for the two groups expect opposite results.
    Outside, // an index beyond the texture
};

enum class Pattern {
    Solid,     // every texel the given one
    // Combined with Where::Midway, the footprint covers rows 1 and 2, so two of the four texels
    // count. For opaque white that makes alpha 2 * 63 = 126 and channel (255 * 126) >> 8 = 125,
    // the 0x7D of filter_fading_edge_xrgb. With Where::Centre only row 1 matters and the pattern
    // makes no difference.
    UpperHalf, // rows 0 and 1 the given texel, rows 2 and 3 transparent black
};

// One row of the table: the inputs for a single triangle and the pixel it must leave. The rows are
// aggregate-initialised by position, so a new field belongs at the end with a default value, as
// the last three have; inserted earlier, it would shift the values of the existing rows.
struct PixelCase {
    // Becomes the test's name suffix, and googletest accepts only letters, digits and underscores
    // there and refuses duplicates. Each row therefore needs a name of its own without spaces or
    // punctuation.
    const char* name;
    int format;
    // Filler features as a sum of bits, as the groups of kCases use them: 1 bilinear filtering, 2
    // tint, 4 vertex colours, 8 texture alpha, 16 texture. For example 22 = 16 + 4 + 2 is a
    // texture modulated by vertex colours and tint, point sampled and with the texel's alpha
    // ignored. The value stays below 32, because Draw adds it to a multiple of 32.
    int flags;
    uint32_t texel;
    // Its alpha byte takes part in the blend whenever flag 4 is set, so even a row about colour
    // alone must give 0xFF here to be opaque. Rows without flag 4 pass 0.
    uint32_t vertexArgb;
    Kivo::TintColor tint;
    // The value the canvas is filled with before drawing. Rows for the 555 format often use 0xFFFF
    // or 0x8000 to set the unused bit 15 and expect it cleared in the result; rows for X vary the
    // top byte and expect 0xFF there after a draw, whatever it was before.
    uint32_t dest;
    // In 16-bit blends the source is weighed in 8 bits and then packed, and the destination fields
    // are scaled by ((255 - alpha) >> 3) / 32. White at vertex alpha 128 over white in 565 gives
    // source fields 15, 31, 15 and destination fields 14, 29, 14 (weight 15), together 29, 60, 29
    // or 0xEF9D. With a tinted texture the alpha is first (255 * 128) >> 8 = 127, the weight
    // becomes 16, and the result is 30, 62, 30 or 0xF7DE.
    uint32_t expected;
    Where where = Where::Centre;
    Pattern pattern = Pattern::Solid;
    // When not negative, every vertex's alpha word as it stands (8.16), in
    // place of the alpha byte of vertexArgb.
    int32_t alphaWord = -1;
};

// The filler table holds 32 entries for each destination format, and this gives the format's block
// in it. The order 0 to 3 has to match the table's layout and the reverse mapping FormatOfBlock,
// which the gradient test uses. A format not listed falls into block 0, the one for A.
int BlockOf(int format)
{
    switch (format) {
    case X: return 1;
    case R6: return 2;
    case R5: return 3;
    default: return 0;
    }
}

// Draws one case from scratch with its own texture and canvas, so the result depends on the row
// alone and a repeated call gives the same pixel. It returns a value, so it can only use the
// EXPECT form for the guard check: googletest's ASSERT macros need a function returning void.
uint32_t Draw(const PixelCase& c)
{
    std::vector<uint32_t> texels(16, c.texel);
    // Texels 8 to 15 are rows 2 and 3 of the 4 by 4 texture. They become 0 in colour as well as
    // alpha, so fillers that ignore the sample's alpha show them as a fade to black.
    if (c.pattern == Pattern::UpperHalf)
        for (int i = 8; i < 16; ++i)
            texels[static_cast<size_t>(i)] = 0;
    // The texture only points into the local vector, which must therefore outlive the dispatch and
    // must not be resized after this. The texel count has to equal width times height, since it is
    // the bound beyond which a texel index reads nothing.
    Kivo::TextureInfo texture;
    texture.bits = texels.data();
    texture.width = 4;
    texture.height = 4;
    texture.texelCount = 16;

    // 1.5 in 16.16 fixed point, the centre of texel 1, used for both u and v. A point sample reads
    // texel 1 * 4 + 1 = 5, and a bilinear sample puts practically all its weight on that same
    // texel.
    int32_t uv = (1 << 16) + 0x8000;
    if (c.where == Where::Midway)
        uv = 2 << 16;
    if (c.where == Where::Outside)
        uv = 100 << 16;
    // All three corners carry the same colour and coordinates, so the attributes have no gradient
    // and the expected value needs no allowance for interpolation. The flags decide which of the
    // attributes a filler uses.
    Kivo::FixedVertex vertices[3] = {Vertex(0, 0, c.vertexArgb, uv, uv), Vertex(4, 0, c.vertexArgb, uv, uv),
                                     Vertex(0, 4, c.vertexArgb, uv, uv)};
    // Replaces the alpha after the vertices are built, because a byte cannot express a fraction.
    // 0x80001 is 8 + 1/65536: it is just above the limit of 8 and so blends, yet its whole part 8
    // gives white (255 * 8) >> 8 = 7, which packs to 0, 1, 0 in 565, or 0x0020. Exactly 0x80000
    // leaves the destination as it was.
    if (c.alphaWord >= 0)
        for (Kivo::FixedVertex& v : vertices)
            v.a = c.alphaWord;
    Canvas canvas(4, 4, c.format, c.dest);
    // Block and flags together select the filler. A 565 case with flags 25 becomes 2 * 32 + 25 =
    // 89.
    DispatchIndex(BlockOf(c.format) * 32 + c.flags, vertices, canvas, texture, c.tint);
    EXPECT_TRUE(canvas.GuardIntact());
    // The triangle covers the pixels with x < 4 - y, so (1, 1) lies inside it with x = 1 below 3.
    // Another pixel chosen here must meet the same condition, or the test would read back the
    // untouched destination.
    return canvas.At(1, 1);
}

// The arguments run alpha, red, green, blue. It must stay defined above kCases: objects at
// namespace scope are initialised in their order within the file, and the rows copy this value.
// Rows without the tint flag pass it as a neutral filler value.
const Kivo::TintColor kWhite = Tint(255, 255, 255, 255);

// The limits differ between groups. Vertex colours alone leave the destination at alpha 8 or less
// and are opaque above 240; texture alpha alone has the same lower limit but is opaque from 240
// on. Where texture is combined with tint or vertex colours, the product must exceed 240: a tint
// of 241 under vertex alpha 255 gives (255 * 241) >> 8 = 240 and blends, while 242 gives 241 and
// is opaque. The lower limit then applies only to the texel's own alpha, so a tint alpha of 0
// still darkens.
const PixelCase kCases[] = {
    // Untextured with vertex colours.
    {"gouraud_opaque_565", R6, 4, 0, 0xFFFF8040, kWhite, 0, 0xFC08},
    {"gouraud_opaque_555", R5, 4, 0, 0xFFFF8040, kWhite, 0, 0x7E08},
    {"gouraud_half_white_on_black_565", R6, 4, 0, 0x80FFFFFF, kWhite, 0, 0x7BEF},
    {"gouraud_half_white_on_black_555", R5, 4, 0, 0x80FFFFFF, kWhite, 0, 0x3DEF},
    {"gouraud_half_white_on_white_565", R6, 4, 0, 0x80FFFFFF, kWhite, 0xFFFF, 0xEF9D},
    {"gouraud_half_white_on_white_555", R5, 4, 0, 0x80FFFFFF, kWhite, 0xFFFF, 0x77BD},
    {"gouraud_alpha_240_blends_565", R6, 4, 0, 0xF0FFFFFF, kWhite, 0, 0xEF7D},
    {"gouraud_alpha_9_blends_565", R6, 4, 0, 0x09FFFFFF, kWhite, 0, 0x0841},
    {"gouraud_alpha_9_blends_555", R5, 4, 0, 0x09FFFFFF, kWhite, 0, 0x0421},
    {"gouraud_black_half_clears_bit15_555", R5, 4, 0, 0x80000000, kWhite, 0xFFFF, 0x39CE},
    {"gouraud_alpha_8_leaves_565", R6, 4, 0, 0x08FFFFFF, kWhite, 0x1234, 0x1234},
    {"gouraud_alpha_241_opaque_565", R6, 4, 0, 0xF1FFFFFF, kWhite, 0x1234, 0xFFFF},
    {"gouraud_opaque_555_clears_bit15", R5, 4, 0, 0xFFFF8040, kWhite, 0xFFFF, 0x7E08},
    {"gouraud_just_above_8_blends_565", R6, 4, 0, 0x00FFFFFF, kWhite, 0, 0x0020, Where::Centre, Pattern::Solid,
     0x80001},
    {"gouraud_exactly_8_leaves_565", R6, 4, 0, 0x00FFFFFF, kWhite, 0x1234, 0x1234, Where::Centre, Pattern::Solid,
     0x80000},
    {"gouraud_just_above_240_opaque_565", R6, 4, 0, 0x00FFFFFF, kWhite, 0x1234, 0xFFFF, Where::Centre,
     Pattern::Solid, 0xF00001},
    {"gouraud_tint_128_555", R5, 6, 0, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0, 0x3DEF},
    {"gouraud_tint_colours_565", R6, 6, 0, 0xFFFFFFFF, Tint(255, 128, 255, 0), 0, 0x7FE0},
    {"gouraud_tint_colours_555", R5, 6, 0, 0xFFFFFFFF, Tint(255, 128, 255, 0), 0xFFFF, 0x3FE0},
    {"gouraud_tint_241_opaque_565", R6, 6, 0, 0xFFFFFFFF, Tint(241, 255, 255, 255), 0, 0xFFFF},
    {"gouraud_tint_240_blends_565", R6, 6, 0, 0xFFFFFFFF, Tint(240, 255, 255, 255), 0, 0xEF7D},
    {"gouraud_tint_8_leaves_565", R6, 6, 0, 0xFFFFFFFF, Tint(8, 255, 255, 255), 0x1234, 0x1234},
    {"gouraud_tint_128_565", R6, 6, 0, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0, 0x7BEF},
    {"gouraud_half_xrgb", X, 4, 0, 0x80FFFFFF, kWhite, 0xFF000000, 0xFF7F7F7F},
    {"gouraud_240_xrgb_ignores_top_byte", X, 4, 0, 0xF0FFFFFF, kWhite, 0x00000000, 0xFFEFEFEF},
    {"gouraud_half_argb_on_clear", A, 4, 0, 0x80FFFFFF, kWhite, 0, 0x7FFEFEFE},
    {"gouraud_alpha_8_leaves_argb", A, 4, 0, 0x08FFFFFF, kWhite, 0x12345678, 0x12345678},
    {"gouraud_alpha_240_blends_argb", A, 4, 0, 0xF0FFFFFF, kWhite, 0xFF000000, 0xFFEFEFEF},
    {"gouraud_alpha_241_opaque_argb", A, 4, 0, 0xF1FFFFFF, kWhite, 0x12345678, 0xFFFFFFFF},

    // Texture copy and tint, no texture alpha.
    {"tex_565", R6, 16, 0x80123456, 0, kWhite, 0, 0x11AA},
    {"tex_555", R5, 16, 0x80123456, 0, kWhite, 0, 0x08CA},
    {"tex_white_565", R6, 16, 0xFFFFFFFF, 0, kWhite, 0, 0xFFFF},
    {"tex_white_555", R5, 16, 0xFFFFFFFF, 0, kWhite, 0, 0x7FFF},
    {"tex_sevens_565", R6, 16, 0xFF070707, 0, kWhite, 0, 0x0020},
    {"tex_outside_is_black_565", R6, 16, 0xFFFFFFFF, 0, kWhite, 0xFFFF, 0x0000, Where::Outside},
    {"tex_outside_is_opaque_black_argb", A, 16, 0xFFFFFFFF, 0, kWhite, 0x12345678, 0xFF000000, Where::Outside},
    {"tex_forces_alpha_argb", A, 16, 0x00123456, 0, kWhite, 0, 0xFF123456},
    {"tex_tint_565", R6, 18, 0xFFFFFFFF, 0, Tint(255, 128, 255, 0), 0, 0x7FE0},
    {"tex_tint_555", R5, 18, 0xFFFFFFFF, 0, Tint(255, 128, 255, 0), 0, 0x3FE0},
    {"tex_tint_240_blends_565", R6, 18, 0xFFFFFFFF, 0, Tint(240, 255, 255, 255), 0, 0xEF7D},
    {"tex_tint_241_opaque_565", R6, 18, 0xFFFFFFFF, 0, Tint(241, 255, 255, 255), 0, 0xFFFF},
    {"tex_tint_alpha_0_darkens_565", R6, 18, 0xFFFFFFFF, 0, Tint(0, 255, 255, 255), 0xFFFF, 0xF7BE},
    {"tex_tint_alpha_1_darkens_555", R5, 18, 0xFF000000, 0, Tint(1, 0, 0, 0), 0x7FFF, 0x7BDE},
    {"tex_tint_alpha_0_darkens_555_bit15", R5, 18, 0xFFFFFFFF, 0, Tint(0, 255, 255, 255), 0xFFFF, 0x7BDE},
    {"tex_tint_128_on_black_565", R6, 18, 0xFFFFFFFF, 0, Tint(128, 255, 255, 255), 0, 0x7BEF},
    {"tex_tint_128_on_white_565", R6, 18, 0xFFFFFFFF, 0, Tint(128, 255, 255, 255), 0xFFFF, 0xF7DE},
    {"tex_tint_outside_opaque_565", R6, 18, 0xFFFFFFFF, 0, Tint(241, 255, 255, 255), 0xFFFF, 0x0000, Where::Outside},
    {"tex_tint_outside_128_565", R6, 18, 0xFFFFFFFF, 0, Tint(128, 255, 255, 255), 0xFFFF, 0x7BEF, Where::Outside},
    {"tex_tint_alpha_0_argb_drops_alpha", A, 18, 0xFFFFFFFF, 0, Tint(0, 255, 255, 255), 0xFF808080, 0xFE7F7F7F},
    {"tex_tint_alpha_0_argb_clear_stays", A, 18, 0xFFFFFFFF, 0, Tint(0, 255, 255, 255), 0x00808080, 0x00000000},
    {"tex_filter_argb_centre", A, 17, 0xFFFFFFFF, 0, kWhite, 0, 0xFFFDFDFD},
    {"tex_555_clears_bit15", R5, 16, 0xFFFFFFFF, 0, kWhite, 0xFFFF, 0x7FFF},
    {"tex_tint_128_on_black_555", R5, 18, 0xFFFFFFFF, 0, Tint(128, 255, 255, 255), 0, 0x3DEF},
    {"tex_tint_128_on_white_555_clears_bit15", R5, 18, 0xFFFFFFFF, 0, Tint(128, 255, 255, 255), 0xFFFF, 0x7BDE},
    {"tex_filter_centre_565", R6, 17, 0xFFFFFFFF, 0, kWhite, 0, 0xFFFF},
    {"tex_filter_midway_565", R6, 17, 0xFFFFFFFF, 0, kWhite, 0, 0xFFDF, Where::Midway},
    {"tex_filter_ignores_sample_alpha_565", R6, 17, 0xFFFFFFFF, 0, kWhite, 0xFFFF, 0x7BEF, Where::Midway,
     Pattern::UpperHalf},
    {"tex_filter_ignores_sample_alpha_555", R5, 17, 0xFFFFFFFF, 0, kWhite, 0xFFFF, 0x3DEF, Where::Midway,
     Pattern::UpperHalf},
    {"tex_tint_filter_red_on_black_565", R6, 19, 0xFFFF0000, 0, Tint(128, 255, 255, 255), 0, 0x7800},
    {"tex_tint_filter_red_on_white_565", R6, 19, 0xFFFF0000, 0, Tint(128, 255, 255, 255), 0xFFFF, 0xF3EF},
    {"tex_tint_filter_ignores_sample_alpha_565", R6, 19, 0xFFFFFFFF, 0, Tint(255, 255, 255, 255), 0xFFFF, 0x7BCF,
     Where::Midway, Pattern::UpperHalf},

    // Texture modulated by vertex colours.
    {"tex_colour_white_565", R6, 20, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0, 0xFFFF},
    {"tex_colour_white_555", R5, 20, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0, 0x7FFF},
    {"tex_colour_texel_565", R6, 20, 0xFF123456, 0xFFFFFFFF, kWhite, 0, 0x118A},
    {"tex_colour_texel_555", R5, 20, 0xFF123456, 0xFFFFFFFF, kWhite, 0, 0x08CA},
    {"tex_colour_ignores_texel_alpha_565", R6, 20, 0x80FF8040, 0xFF804020, kWhite, 0, 0x7901},
    {"tex_colour_ignores_texel_alpha_555", R5, 20, 0x80FF8040, 0xFF804020, kWhite, 0, 0x3C81},
    {"tex_colour_clear_texel_drawn_as_opaque_565", R6, 20, 0x00FF8040, 0xFF804020, kWhite, 0, 0x7901},
    {"tex_colour_241_opaque_565", R6, 20, 0xFFFFFFFF, 0xF1FFFFFF, kWhite, 0x1234, 0xFFFF},
    {"tex_colour_240_on_black_565", R6, 20, 0xFFFFFFFF, 0xF0FFFFFF, kWhite, 0, 0xEF7D},
    {"tex_colour_240_on_white_565", R6, 20, 0xFFFFFFFF, 0xF0FFFFFF, kWhite, 0xFFFF, 0xF7DE},
    {"tex_colour_128_on_black_565", R6, 20, 0xFFFFFFFF, 0x80FFFFFF, kWhite, 0, 0x7BEF},
    {"tex_colour_alpha_0_darkens_565", R6, 20, 0xFFFFFFFF, 0x00FFFFFF, kWhite, 0xFFFF, 0xF7BE},
    {"tex_colour_alpha_0_darkens_555", R5, 20, 0xFFFFFFFF, 0x00FFFFFF, kWhite, 0xFFFF, 0x7BDE},
    {"tex_colour_outside_black_565", R6, 20, 0xFFFFFFFF, 0xF1FFFFFF, kWhite, 0xFFFF, 0x0000, Where::Outside},
    {"tex_colour_128_on_white_565", R6, 20, 0xFFFFFFFF, 0x80FFFFFF, kWhite, 0xFFFF, 0xF7DE},
    {"tex_colour_opaque_555_clears_bit15", R5, 20, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0xFFFF, 0x7FFF},
    {"tex_colour_filter_ignores_sample_alpha_565", R6, 21, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0xFFFF, 0x7BCF,
     Where::Midway, Pattern::UpperHalf},
    {"tex_colour_filter_ignores_sample_alpha_555", R5, 21, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0xFFFF, 0x3DEF,
     Where::Midway, Pattern::UpperHalf},
    {"tex_colour_filter_ignores_sample_alpha_xrgb", X, 21, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0x00FFFFFF, 0xFF7B7B7B,
     Where::Midway, Pattern::UpperHalf},

    // Texture modulated by vertex colours and the tint.
    {"colour_tint_alpha_0_565", R6, 22, 0xFFFFFFFF, 0xFFFFFFFF, Tint(0, 255, 255, 255), 0xFFFF, 0xF7BE},
    {"colour_tint_alpha_0_555", R5, 22, 0xFFFFFFFF, 0xFFFFFFFF, Tint(0, 255, 255, 255), 0xFFFF, 0x7BDE},
    {"colour_tint_alpha_0_xrgb", X, 22, 0xFFFFFFFF, 0xFFFFFFFF, Tint(0, 255, 255, 255), 0x00FFFFFF, 0xFFFEFEFE},
    {"colour_tint_241_blends_565", R6, 22, 0xFFFFFFFF, 0xFFFFFFFF, Tint(241, 255, 255, 255), 0, 0xEF7D},
    {"colour_tint_242_opaque_565", R6, 22, 0xFFFFFFFF, 0xFFFFFFFF, Tint(242, 255, 255, 255), 0x1234, 0xFFFF},
    {"colour_tint_colours_565", R6, 22, 0xFF808080, 0xFFFFFFFF, Tint(255, 128, 255, 0), 0, 0x3BE0},
    {"colour_tint_colours_555", R5, 22, 0xFF808080, 0xFFFFFFFF, Tint(255, 128, 255, 0), 0, 0x1DE0},
    {"colour_tint_colours_xrgb", X, 22, 0xFF808080, 0xFFFFFFFF, Tint(255, 128, 255, 0), 0, 0xFF3F7F00},
    {"colour_tint_half_on_black_565", R6, 22, 0xFFFFFFFF, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0, 0x7BEF},
    {"colour_tint_half_on_white_565", R6, 22, 0xFFFFFFFF, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0xFFFF, 0xF7DE},
    {"colour_tint_half_on_white_xrgb", X, 22, 0xFFFFFFFF, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0xFFFFFFFF,
     0xFFFCFCFC},
    {"colour_tint_outside_black_565", R6, 22, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0xFFFF, 0x0000, Where::Outside},
    {"colour_tint_outside_black_555", R5, 22, 0xFFFFFFFF, 0xFFFFFFFF, Tint(255, 100, 100, 100), 0x7FFF, 0x0000,
     Where::Outside},
    {"colour_tint_filter_ignores_sample_alpha_565", R6, 23, 0xFFFFFFFF, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0,
     0x39E7, Where::Midway, Pattern::UpperHalf},
    {"colour_tint_filter_ignores_sample_alpha_555", R5, 23, 0xFFFFFFFF, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0,
     0x1CE7, Where::Midway, Pattern::UpperHalf},
    {"colour_tint_filter_ignores_sample_alpha_xrgb", X, 23, 0xFFFFFFFF, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0,
     0xFF3D3D3D, Where::Midway, Pattern::UpperHalf},

    // Texture alpha, point and bilinear.
    {"alpha_8_leaves_565", R6, 24, 0x08FFFFFF, 0, kWhite, 0x1234, 0x1234},
    {"alpha_9_blends_565", R6, 24, 0x09FFFFFF, 0, kWhite, 0, 0x0841},
    {"alpha_240_opaque_565", R6, 24, 0xF0FFFFFF, 0, kWhite, 0, 0xFFFF},
    {"alpha_black_half_on_white_xrgb", X, 24, 0x80000000, 0, kWhite, 0xFFFFFFFF, 0xFF7E7E7E},
    {"alpha_black_half_on_white_xrgb_top0", X, 24, 0x80000000, 0, kWhite, 0x00FFFFFF, 0xFF7E7E7E},
    {"alpha_white_half_on_black_xrgb", X, 24, 0x80FFFFFF, 0, kWhite, 0, 0xFF7F7F7F},
    {"alpha_black_half_on_white_565", R6, 24, 0x80000000, 0, kWhite, 0xFFFF, 0x73AE},
    {"alpha_white_half_on_black_565", R6, 24, 0x80FFFFFF, 0, kWhite, 0, 0x7BEF},
    {"alpha_white_half_clears_bit15_555", R5, 24, 0x80FFFFFF, 0, kWhite, 0x8000, 0x3DEF},
    {"alpha_outside_leaves_565", R6, 24, 0xFFFFFFFF, 0, kWhite, 0x1234, 0x1234, Where::Outside},
    {"alpha_half_on_clear_argb", A, 24, 0x80FFFFFF, 0, kWhite, 0, 0x7FFEFEFE},
    {"alpha_half_on_black_argb", A, 24, 0x80FFFFFF, 0, kWhite, 0xFF000000, 0xFF7F7F7F},
    {"alpha_half_on_white_argb", A, 24, 0x80FFFFFF, 0, kWhite, 0xFFFFFFFF, 0xFFFEFEFE},
    {"filter_centre_xrgb", X, 25, 0xFFFFFFFF, 0, kWhite, 0, 0xFFFDFDFD},
    {"filter_midway_xrgb", X, 25, 0xFFFFFFFF, 0, kWhite, 0, 0xFFFBFBFB, Where::Midway},
    {"filter_fading_edge_xrgb", X, 25, 0xFFFFFFFF, 0, kWhite, 0xFF000000, 0xFF7D7D7D, Where::Midway,
     Pattern::UpperHalf},
    {"filter_fading_edge_argb_on_clear", A, 25, 0xFFFFFFFF, 0, kWhite, 0, 0x7DFDFDFD, Where::Midway,
     Pattern::UpperHalf},
    {"filter_outside_leaves_xrgb", X, 25, 0xFFFFFFFF, 0, kWhite, 0x12345678, 0x12345678, Where::Outside},
    {"filter_centre_argb", A, 25, 0xFFFFFFFF, 0, kWhite, 0, 0xFFFDFDFD},
    {"alpha_239_blends_565", R6, 24, 0xEFFFFFFF, 0, kWhite, 0xFFFF, 0xF7DE},
    {"alpha_black_half_on_white_555_clears_bit15", R5, 24, 0x80000000, 0, kWhite, 0xFFFF, 0x39CE},
    {"filter_centre_565", R6, 25, 0xFFFFFFFF, 0, kWhite, 0, 0xFFFF},
    {"filter_midway_565", R6, 25, 0xFFFFFFFF, 0, kWhite, 0, 0xFFDF, Where::Midway},
    {"filter_fading_edge_565_on_black", R6, 25, 0xFFFFFFFF, 0, kWhite, 0, 0x7BEF, Where::Midway, Pattern::UpperHalf},
    {"filter_fading_edge_565_on_white", R6, 25, 0xFFFFFFFF, 0, kWhite, 0xFFFF, 0xF7DE, Where::Midway,
     Pattern::UpperHalf},
    {"filter_fading_edge_555_clears_bit15", R5, 25, 0xFFFFFFFF, 0, kWhite, 0x8000, 0x3DEF, Where::Midway,
     Pattern::UpperHalf},
    {"filter_outside_leaves_565", R6, 25, 0xFFFFFFFF, 0, kWhite, 0x1234, 0x1234, Where::Outside},

    // Texture alpha with tint.
    {"alpha_tint_9_blends_565", R6, 26, 0x09FFFFFF, 0, kWhite, 0xFFFF, 0xEF9D},
    {"alpha_tint_alpha_0_565", R6, 26, 0xFFFFFFFF, 0, Tint(0, 255, 255, 255), 0xFFFF, 0xF7BE},
    {"alpha_tint_alpha_0_xrgb", X, 26, 0xFFFFFFFF, 0, Tint(0, 255, 255, 255), 0xFFFFFFFF, 0xFFFEFEFE},
    {"alpha_tint_on_black_565", R6, 26, 0x80FF8040, 0, Tint(128, 255, 255, 255), 0, 0x38E1},
    {"alpha_tint_on_white_565", R6, 26, 0x80FF8040, 0, Tint(128, 255, 255, 255), 0xFFFF, 0xEE97},
    {"alpha_tint_on_black_xrgb", X, 26, 0x80FF8040, 0, Tint(128, 255, 255, 255), 0xFF000000, 0xFF3F1F0F},
    {"alpha_tint_on_white_xrgb", X, 26, 0x80FF8040, 0, Tint(128, 255, 255, 255), 0xFFFFFFFF, 0xFFFDDDCD},
    {"alpha_tint_red_565", R6, 26, 0xFFFFFFFF, 0, Tint(255, 255, 0, 0), 0x1234, 0xF800},
    {"alpha_tint_red_555", R5, 26, 0xFFFFFFFF, 0, Tint(255, 255, 0, 0), 0x1234, 0x7C00},
    {"alpha_tint_red_xrgb", X, 26, 0xFFFFFFFF, 0, Tint(255, 255, 0, 0), 0x1234, 0xFFFE0000},
    {"alpha_tint_texel_240_blends_565", R6, 26, 0xF0FFFFFF, 0, kWhite, 0, 0xEF7D},
    {"alpha_tint_texel_241_opaque_565", R6, 26, 0xF1FFFFFF, 0, kWhite, 0, 0xFFFF},
    {"filter_tint_red_on_black_565", R6, 27, 0xFFFF0000, 0, Tint(128, 255, 255, 255), 0, 0x7800},
    {"filter_tint_red_on_white_565", R6, 27, 0xFFFF0000, 0, Tint(128, 255, 255, 255), 0xFFFF, 0xF3EF},
    {"filter_tint_red_on_white_xrgb", X, 27, 0xFFFF0000, 0, Tint(128, 255, 255, 255), 0xFFFFFFFF, 0xFFFD7F7F},
    {"filter_tint_red_opaque_xrgb", X, 27, 0xFFFF0000, 0, Tint(255, 255, 255, 254), 0, 0xFFFB0000},
    {"alpha_tint_sample_8_leaves_565", R6, 26, 0x08FFFFFF, 0, Tint(0, 255, 255, 255), 0x1234, 0x1234},
    {"alpha_tint_outside_leaves_565", R6, 26, 0xFFFFFFFF, 0, Tint(0, 255, 255, 255), 0x1234, 0x1234, Where::Outside},
    {"alpha_tint_alpha_0_555", R5, 26, 0xFFFFFFFF, 0, Tint(0, 255, 255, 255), 0xFFFF, 0x7BDE},
    {"alpha_tint_on_black_555", R5, 26, 0x80FF8040, 0, Tint(128, 255, 255, 255), 0, 0x1C61},
    {"alpha_tint_on_white_555", R5, 26, 0x80FF8040, 0, Tint(128, 255, 255, 255), 0x7FFF, 0x7737},
    {"filter_tint_red_on_black_555", R5, 27, 0xFFFF0000, 0, Tint(128, 255, 255, 255), 0, 0x3C00},
    {"filter_tint_red_on_white_555_clears_bit15", R5, 27, 0xFFFF0000, 0, Tint(128, 255, 255, 255), 0xFFFF, 0x79EF},
    {"filter_tint_alpha_0_565", R6, 27, 0xFFFFFFFF, 0, Tint(0, 255, 255, 255), 0xFFFF, 0xF7BE},

    // Texture alpha with vertex colours.
    {"alpha_colour_alpha_0_565", R6, 28, 0xFFFFFFFF, 0x00FFFFFF, kWhite, 0xFFFF, 0xF7BE},
    {"alpha_colour_alpha_0_555", R5, 28, 0xFFFFFFFF, 0x00FFFFFF, kWhite, 0x7FFF, 0x7BDE},
    {"alpha_colour_alpha_0_xrgb", X, 28, 0xFFFFFFFF, 0x00FFFFFF, kWhite, 0xFFFFFFFF, 0xFFFEFEFE},
    {"alpha_colour_241_opaque_xrgb", X, 28, 0xFF123456, 0xF1FFFFFF, kWhite, 0, 0xFF113355},
    {"alpha_colour_240_blends_xrgb", X, 28, 0xFF123456, 0xF0FFFFFF, kWhite, 0, 0xFF0F2F4F},
    {"alpha_colour_white_xrgb", X, 28, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0, 0xFFFEFEFE},
    {"alpha_colour_texel_240_blends_565", R6, 28, 0xF0FFFFFF, 0xFFFFFFFF, kWhite, 0, 0xEF7D},
    {"alpha_colour_outside_leaves_565", R6, 28, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0x1234, 0x1234, Where::Outside},
    {"filter_colour_centre_xrgb", X, 29, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0, 0xFFFBFBFB},
    {"filter_colour_midway_xrgb", X, 29, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0, 0xFFF9F9F9, Where::Midway},
    {"alpha_colour_241_opaque_565", R6, 28, 0xFF123456, 0xF1FFFFFF, kWhite, 0, 0x118A},
    {"alpha_colour_sample_8_leaves_565", R6, 28, 0x08FFFFFF, 0x00FFFFFF, kWhite, 0x1234, 0x1234},
    {"alpha_colour_alpha_0_555_clears_bit15", R5, 28, 0xFFFFFFFF, 0x00FFFFFF, kWhite, 0xFFFF, 0x7BDE},
    {"filter_colour_centre_565", R6, 29, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0, 0xFFDF},
    {"filter_colour_centre_555", R5, 29, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0, 0x7FFF},
    {"filter_colour_fading_edge_565_on_white", R6, 29, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0xFFFF, 0xF7BE,
     Where::Midway, Pattern::UpperHalf},
    {"filter_colour_outside_leaves_565", R6, 29, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0x1234, 0x1234, Where::Outside},

    // Texture alpha with vertex colours and tint.
    {"all_point_on_black_565", R6, 30, 0x80FF8040, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0, 0x38E1},
    {"all_point_on_white_565", R6, 30, 0x80FF8040, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0xFFFF, 0xF6D8},
    {"all_point_on_black_555", R5, 30, 0x80FF8040, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0, 0x1C61},
    {"all_point_on_white_555", R5, 30, 0x80FF8040, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0x7FFF, 0x7B58},
    {"all_point_on_black_xrgb", X, 30, 0x80FF8040, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0, 0xFF3E1F0F},
    {"all_point_on_white_xrgb", X, 30, 0x80FF8040, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0xFFFFFFFF, 0xFFFDDECE},
    {"all_filter_red_on_black_565", R6, 31, 0xFFFF0000, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0, 0x7800},
    {"all_filter_red_on_white_565", R6, 31, 0xFFFF0000, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0xFFFF, 0xF3EF},
    {"all_filter_red_on_black_555", R5, 31, 0xFFFF0000, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0, 0x3C00},
    {"all_filter_red_on_white_555", R5, 31, 0xFFFF0000, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0x7FFF, 0x79EF},
    {"all_filter_red_on_black_xrgb", X, 31, 0xFFFF0000, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0, 0xFF7C0000},
    {"all_filter_red_on_white_xrgb", X, 31, 0xFFFF0000, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0xFFFFFFFF,
     0xFFFC8080},
    {"all_opaque_mix_565", R6, 30, 0xFFFFFFFF, 0xFF80FF00, Tint(255, 255, 128, 255), 0, 0x7BE0},
    {"all_opaque_mix_xrgb", X, 30, 0xFFFFFFFF, 0xFF80FF00, Tint(255, 255, 128, 255), 0, 0xFF7E7E00},
    {"all_tint_242_opaque_565", R6, 30, 0xFFFFFFFF, 0xFFFFFFFF, Tint(242, 255, 255, 255), 0, 0xFFFF},
    {"all_tint_241_blends_565", R6, 30, 0xFFFFFFFF, 0xFFFFFFFF, Tint(241, 255, 255, 255), 0, 0xEF7D},
    {"all_tint_colours_565", R6, 30, 0xFF808080, 0xFFFFFFFF, Tint(255, 128, 255, 0), 0, 0x3BE0},
    {"all_tint_colours_555", R5, 30, 0xFF808080, 0xFFFFFFFF, Tint(255, 128, 255, 0), 0, 0x1DE0},
    {"all_tint_colours_xrgb", X, 30, 0xFF808080, 0xFFFFFFFF, Tint(255, 128, 255, 0), 0, 0xFF3F7F00},
    {"all_half_tint_on_black_565", R6, 30, 0xFFFFFFFF, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0, 0x7BEF},
    {"all_half_tint_on_white_565", R6, 30, 0xFFFFFFFF, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0xFFFF, 0xF7DE},
    {"all_half_tint_on_white_xrgb", X, 30, 0xFFFFFFFF, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0xFFFFFFFF,
     0xFFFCFCFC},
    {"colour_tint_outside_black_xrgb", X, 22, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0x12345678, 0xFF000000,
     Where::Outside},
    {"all_outside_leaves_xrgb", X, 30, 0xFFFFFFFF, 0xFFFFFFFF, Tint(255, 255, 255, 255), 0x12345678,
     0x12345678, Where::Outside},
    {"all_point_argb_alpha_200", A, 30, 0xC8FFFFFF, 0xFFFFFFFF, Tint(128, 255, 255, 255), 0xFF000000, 0xFF616161},
    // No low-alpha test on the combined alpha: a vertex or tint alpha of 0
    // still scales the destination.
    {"all_vertex_alpha_0_565", R6, 30, 0xFFFFFFFF, 0x00FFFFFF, Tint(128, 255, 255, 255), 0xFFFF, 0xF7BE},
    {"all_tint_alpha_0_555", R5, 30, 0xFFFFFFFF, 0xFFFFFFFF, Tint(0, 255, 255, 255), 0x7FFF, 0x7BDE},
    {"all_vertex_alpha_0_xrgb", X, 30, 0xFFFFFFFF, 0x00FFFFFF, Tint(200, 255, 255, 255), 0xFFFFFFFF, 0xFFFEFEFE},
    {"all_sample_8_leaves_565", R6, 30, 0x08FFFFFF, 0xFFFFFFFF, Tint(255, 255, 255, 254), 0x1234, 0x1234},
    // The tint enters through the vertex factors: white vertices under a
    // tint channel of 200 give the factor 199, not 200.
    {"all_white_vertex_tint_200_xrgb", X, 30, 0xFFFFFFFF, 0xFFFFFFFF, Tint(255, 200, 200, 200), 0, 0xFFC6C6C6},
};

class FillerPixel : public ::testing::TestWithParam<PixelCase> {
protected:
    // Fills the table before each case, so that any single row can be run by a filter or in
    // shuffled order without relying on an earlier test having done it.
    void SetUp() override { Kivo::TriangleRasteriser::FillTable(); }
};

TEST_P(FillerPixel, MatchesWorkedValue)
{
    const PixelCase& c = GetParam();
    // EXPECT_EQ reports unsigned numbers in decimal, so the message repeats both in hex, the form
    // used in the table. The streamed part is evaluated only on failure, so the second Draw costs
    // nothing when the case passes.
    EXPECT_EQ(Draw(c), c.expected) << std::hex << "got 0x" << Draw(c) << " want 0x" << c.expected;
}

INSTANTIATE_TEST_SUITE_P(Worked, FillerPixel, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

using namespace raster_test;

// Where the walk steps the attributes across a 16-bit triangle, each pixel
// gets the value of its own column: vertex colours and texture coordinates
// that change by a whole number of units a pixel, with the long edge on
// either side (on the right the span starts from the long edge's values
// carried back across the span).
struct GradientCase {
    const char* name;
    // Split the same way as in Draw: index / 32 is the format block and index % 32 the flags. The
    // format of the canvas is derived from it, so the two cannot disagree.
    int index;           // filler-table index
    bool longEdgeLeft;   // the triangle's shape, see Corners
    // Gives the packed pixel for a column, without the row, since no attribute changes with y. It
    // is a plain function pointer, so the lambdas in the table must not capture anything. It is
    // called for covered pixels only, with x from 0 to 15.
    uint32_t (*expected)(int x);
};

// Long edge on the left: the right triangle (0, 0), (16, 0), (0, 16), which
// covers the columns x < 16 - y of each row y. Long edge on the right: the
// right triangle (16, 0), (0, 0), (16, 16), which covers the columns x >= y.
// Red runs 8 a pixel and u one texel a pixel from 0 at column 0 (texel
// centres), v lies on the centre of row 0.
void Corners(bool longEdgeLeft, Kivo::FixedVertex* v)
{
    // A vertex at x has u = x + 0.5, and the pixel of column x is expected to read texel x exactly
    // at its centre, so the value belonging to a pixel is the one at its left edge x. The largest
    // red is 16 * 8 = 128, which still fits its byte.
    auto vertex = [](double x, double y) {
        return Vertex(x, y, 0xFF000000u | static_cast<uint32_t>(x * 8) << 16, Fx(x + 0.5), Fx(0.5));
    };
    // In both shapes the first two vertices share the top edge y = 0 and the third lies at y = 16,
    // so the vertical edge spans the full height and is the long one. The two shapes wind in
    // opposite directions, and both are expected to be drawn.
    if (longEdgeLeft) {
        v[0] = vertex(0, 0);
        v[1] = vertex(16, 0);
        v[2] = vertex(0, 16);
    } else {
        v[0] = vertex(16, 0);
        v[1] = vertex(0, 0);
        v[2] = vertex(16, 16);
    }
}

// Indices from 64 are the 565 block and from 96 the 555 block, hence red shifted by 11 or by 10.
// The filtered rows lose one step from column 1 on: at x = 15, (120 * 254) >> 8 = 119, and 119 >>
// 3 = 14 rather than 15. In the modulated row x = 15 gives (120 * 120) >> 8 = 56 and a red field
// of 7.
const GradientCase kGradients[] = {
    // Gouraud: red 8x, packed by truncation.
    {"gouraud_565_long_left", 64 + 4, true, [](int x) { return static_cast<uint32_t>(x) << 11; }},
    {"gouraud_565_long_right", 64 + 4, false, [](int x) { return static_cast<uint32_t>(x) << 11; }},
    {"gouraud_555_long_right", 96 + 4, false, [](int x) { return static_cast<uint32_t>(x) << 10; }},
    // Texture copy of texel x, whose red is 8x.
    {"tex_565_long_left", 64 + 16, true, [](int x) { return static_cast<uint32_t>(x) << 11; }},
    {"tex_555_long_right", 96 + 16, false, [](int x) { return static_cast<uint32_t>(x) << 10; }},
    // Filtered on texel centres: texel x alone, weighed 0xFFFE, so alpha
    // 254 (opaque) and red (8x * 254) >> 8.
    {"filter_565_long_left", 64 + 25, true,
     [](int x) { return static_cast<uint32_t>(((8 * x * 254) >> 8) >> 3) << 11; }},
    {"filter_555_long_right", 96 + 25, false,
     [](int x) { return static_cast<uint32_t>(((8 * x * 254) >> 8) >> 3) << 10; }},
    // The texel modulated by the vertex red (8x) and a vertex alpha of 255:
    // red ((8x * 8x) >> 8), opaque (255 * 255 >> 8 = 254).
    {"tex_colour_565_long_right", 64 + 20, false,
     [](int x) { return static_cast<uint32_t>(((8 * x * 8 * x) >> 8) >> 3) << 11; }},
};

class FillerGradient : public ::testing::TestWithParam<GradientCase> {
protected:
    void SetUp() override { Kivo::TriangleRasteriser::FillTable(); }
};

TEST_P(FillerGradient, EachPixelTakesItsColumnsValue)
{
    const GradientCase& c = GetParam();
    // One row of 32 texels, each with a red of 8 times its index, so a pixel's red field tells
    // which texel it read. Only texels 0 to 15 are expected to be read; the rest have higher reds,
    // so reading too far to the right shows up as a wrong value instead of black.
    std::vector<uint32_t> texels(32);
    for (uint32_t k = 0; k < 32; ++k)
        texels[k] = 0xFF000000u | ((8 * k) & 0xFF) << 16;
    Kivo::TextureInfo texture;
    texture.bits = texels.data();
    texture.width = 32;
    texture.height = 1;
    texture.texelCount = 32;
    Kivo::FixedVertex v[3];
    Corners(c.longEdgeLeft, v);
    // Has green bits set in both 16-bit formats, while the vertices and texels contain only red.
    // No expected pixel can equal it, so a skipped pixel is noticed even in column 0, where the
    // expected value is 0.
    const uint32_t background = 0x07E0;
    // Two columns and two rows larger than the triangle, so that a span or row running too far
    // lands on pixels the loop below compares with the background.
    Canvas canvas(18, 18, FormatOfBlock(c.index / 32), background);
    DispatchIndex(c.index, v, canvas, texture, Tint(255, 255, 255, 255));
    // Ends the test here if anything was written outside the canvas, before the comparison of its
    // 324 pixels.
    ASSERT_TRUE(canvas.GuardIntact());
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x) {
            // The coverage rule for each shape, written independently of the rasteriser. In row 3,
            // for instance, the left shape covers columns 0 to 12 and the right shape columns 3 to
            // 15.
            const bool covered = y < 16 && x < 16 && (c.longEdgeLeft ? x < 16 - y : x >= y);
            const uint32_t want = covered ? c.expected(x) : background;
            EXPECT_EQ(canvas.At(x, y), want) << std::hex << "at " << std::dec << x << "," << y;
        }
}

// Names need to be unique only within this suite, so they may repeat those used for FillerPixel.
INSTANTIATE_TEST_SUITE_P(Worked, FillerGradient, ::testing::ValuesIn(kGradients),
                         [](const ::testing::TestParamInfo<GradientCase>& info) {
                             return std::string(info.param.name);
                         });

// Point sampling addresses texel width * row + column, u and v taken as
// unsigned, and reads 0 at or beyond the texel count: the texture copy onto
// R5G6B5 shows white where the marked texel is read and black elsewhere.
TEST(FillerPointSample, AddressesTheTexelRowMajorWithoutClamping)
{
    // This test has no fixture, so it must fill the table itself before the first dispatch.
    Kivo::TriangleRasteriser::FillTable();
    struct Case {
        const char* name;
        uint32_t width, height;
        int32_t u, v;
        // With a marked texel the others are opaque black, so white proves that exactly this index
        // was read. With -1 every texel is white, so black can only come from an index out of
        // range.
        int marked; // the white texel, or -1 for a texture all white
        uint32_t expected;
    };
    // The index is (v >> 16) * width + (u >> 16). In the first case that is 1 * 8 + 3 = 11: the
    // fraction .99 is dropped, not rounded. A u of -1 seen as unsigned has the whole part 65535,
    // which is the last texel of a 256 by 256 texture but lies beyond the 256 texels of a 16 by 16
    // one.
    const Case cases[] = {
        {"u 3.99 v 1.0 reads texel 11", 8, 2, Fx(3.99), 1 << 16, 11, 0xFFFF},
        {"column equal to the width reads the next row", 4, 4, 4 << 16, 0x8000, 4, 0xFFFF},
        {"u of -1/65536 in row 0 reads the last of 65536", 256, 256, -1, 0x8000, 65535, 0xFFFF},
        {"u of -1/65536 beyond a small texture is black", 16, 16, -1, 0x8000, -1, 0x0000},
        {"an index equal to the texel count is black", 4, 4, 0x8000, 4 << 16, -1, 0x0000},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> texels(static_cast<size_t>(c.width) * c.height, c.marked < 0 ? 0xFFFFFFFFu : 0xFF000000u);
        if (c.marked >= 0)
            texels[static_cast<size_t>(c.marked)] = 0xFFFFFFFFu;
        Kivo::TextureInfo texture;
        texture.bits = texels.data();
        texture.width = c.width;
        texture.height = c.height;
        texture.texelCount = c.width * c.height;
        const Kivo::FixedVertex v[3] = {Vertex(0, 0, 0, c.u, c.v), Vertex(3, 0, 0, c.u, c.v),
                                        Vertex(0, 3, 0, c.u, c.v)};
        // The background is neither white nor black, so a black result shows that the pixel was
        // drawn and not skipped.
        Canvas canvas(3, 3, Kivo::kRasterRgb565, 0x1234);
        DispatchIndex(64 + 16, v, canvas, texture, Tint(255, 255, 255, 255));
        // The triangle covers the pixels with x < 3 - y. (0, 0) starts the first span and (1, 1)
        // lies inside a later one, both with the same constant coordinates; (2, 2) is outside and
        // must keep the background.
        EXPECT_EQ(canvas.At(0, 0), c.expected) << c.name;
        EXPECT_EQ(canvas.At(1, 1), c.expected) << c.name;
        EXPECT_EQ(canvas.At(2, 2), 0x1234u) << c.name;
    }
}


// The bilinear alpha sample's footprint is addressed as row * width +
// column, never clamped to its row: a column past either end of a row
// reaches into the neighbouring row, and only indices below 0 or at the
// texel count read nothing. Each sample here lies midway between its four
// texels (fu = fv = 0x8001), so each opaque white texel read adds the
// alpha weight 63 and the filtered texture onto the R5G6B5 pixel 0x1234
// (fields 2, 17, 20) shows how many were read: one gives 0x4376 (the source
// fields 7, 15, 7 over the pixel weighed 24/32), two 0x84F9 (15, 31, 15 over
// 16/32), three 0xBE7C (23, 47, 23 over 8/32), none leaves 0x1234.
TEST(FillerBilinearSample, FootprintReachesIntoTheNeighbouringRows)
{
    Kivo::TriangleRasteriser::FillTable();
    struct Case {
        const char* name;
        // Whole numbers are corners between texels: u = 4.0 takes columns 3 and 4, and v = 2.0
        // takes rows 1 and 2.
        double u, v;  // in texels, on a 4 x 4 texture
        int marked;   // the one opaque white texel, or -1 for all of them
        uint32_t expected;
    };
    // With four texels to a row, the first case's upper right is 1 * 4 + 4 = 8, the first texel of
    // row 2. At (4, 4) the indices are 15, 16, 19 and 20, of which only 15 exists; at (0, 1) they
    // are -1, 0, 3 and 4, which leaves three; at (2, 5) they start at 17, so none is read.
    const Case cases[] = {
        {"right of a row's last texel is the next row's first", 4.0, 2.0, 8, 0x4376},
        {"at the last row's end only the upper left is read", 4.0, 4.0, -1, 0x4376},
        {"left of a row's first texel is the row before's last", 0.0, 2.0, 3, 0x4376},
        {"left of the first texel of the first row reads three", 0.0, 1.0, -1, 0xBE7C},
        {"above the first row only the lower two are read", 2.0, 0.0, -1, 0x84F9},
        {"above the first row's last texel the upper right is texel 0", 4.0, 0.0, 0, 0x4376},
        {"below the last row nothing is read", 2.0, 5.0, -1, 0x1234},
    };
    for (const Case& c : cases) {
        // Unmarked texels are white with alpha 0, not black. The expected source fields 7, 15, 7
        // hold only if a texel's colour is weighed by its own alpha; otherwise the white of the
        // other three would brighten the result.
        std::vector<uint32_t> texels(16, c.marked < 0 ? 0xFFFFFFFFu : 0x00FFFFFFu);
        if (c.marked >= 0)
            texels[static_cast<size_t>(c.marked)] = 0xFFFFFFFFu;
        Kivo::TextureInfo texture;
        texture.bits = texels.data();
        texture.width = 4;
        texture.height = 4;
        texture.texelCount = 16;
        const int32_t u = Fx(c.u), v = Fx(c.v);
        const Kivo::FixedVertex vertices[3] = {Vertex(0, 0, 0, u, v), Vertex(3, 0, 0, u, v), Vertex(0, 3, 0, u, v)};
        Canvas canvas(3, 3, Kivo::kRasterRgb565, 0x1234);
        // Entry 25 = 16 + 8 + 1 of the 565 block: texture with its alpha, bilinear, without tint
        // or vertex colours. That is why the vertices can carry a colour of 0.
        DispatchIndex(64 + 25, vertices, canvas, texture, Tint(255, 255, 255, 255));
        EXPECT_EQ(canvas.At(0, 0), c.expected) << c.name;
        EXPECT_EQ(canvas.At(1, 1), c.expected) << c.name;
    }
}

} // namespace
