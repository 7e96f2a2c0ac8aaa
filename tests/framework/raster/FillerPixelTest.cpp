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

constexpr int A = kRasterArgb8888;
constexpr int X = kRasterXrgb888;
constexpr int R6 = kRasterRgb565;
constexpr int R5 = kRasterRgb555;

// Where the constant texture coordinate lies.
enum class Where {
    Centre,  // centre of texel (1, 1)
    Midway,  // between the centres of texels (1..2, 1..2)
    Outside, // an index beyond the texture
};

enum class Pattern {
    Solid,     // every texel the given one
    UpperHalf, // rows 0 and 1 the given texel, rows 2 and 3 transparent black
};

struct PixelCase {
    const char* name;
    int format;
    int flags;
    uint32_t texel;
    uint32_t vertexArgb;
    Kivo::RasterTint tint;
    uint32_t dest;
    uint32_t expected;
    Where where = Where::Centre;
    Pattern pattern = Pattern::Solid;
};

int BlockOf(int format)
{
    switch (format) {
    case X: return 1;
    case R6: return 2;
    case R5: return 3;
    default: return 0;
    }
}

uint32_t Draw(const PixelCase& c)
{
    std::vector<uint32_t> texels(16, c.texel);
    if (c.pattern == Pattern::UpperHalf)
        for (int i = 8; i < 16; ++i)
            texels[static_cast<size_t>(i)] = 0;
    Kivo::RasterTexture texture;
    texture.bits = texels.data();
    texture.width = 4;
    texture.height = 4;
    texture.texelCount = 16;

    int32_t uv = (1 << 16) + 0x8000;
    if (c.where == Where::Midway)
        uv = 2 << 16;
    if (c.where == Where::Outside)
        uv = 100 << 16;
    const Kivo::FixedVertex vertices[3] = {Vertex(0, 0, c.vertexArgb, uv, uv), Vertex(4, 0, c.vertexArgb, uv, uv),
                                           Vertex(0, 4, c.vertexArgb, uv, uv)};
    Canvas canvas(4, 4, c.format, c.dest);
    DispatchIndex(BlockOf(c.format) * 32 + c.flags, vertices, canvas, texture, c.tint);
    EXPECT_TRUE(canvas.GuardIntact());
    return canvas.At(1, 1);
}

const Kivo::RasterTint kWhite = Tint(255, 255, 255, 255);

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

    // Texture modulated by vertex colours.
    {"tex_colour_white_565", R6, 20, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0, 0xFFFF},
    {"tex_colour_white_555", R5, 20, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0, 0x7FFF},
    {"tex_colour_texel_565", R6, 20, 0xFF123456, 0xFFFFFFFF, kWhite, 0, 0x118A},
    {"tex_colour_texel_555", R5, 20, 0xFF123456, 0xFFFFFFFF, kWhite, 0, 0x08CA},
    {"tex_colour_ignores_texel_alpha_565", R6, 20, 0x80FF8040, 0xFF804020, kWhite, 0, 0x7901},
    {"tex_colour_ignores_texel_alpha_555", R5, 20, 0x80FF8040, 0xFF804020, kWhite, 0, 0x3C81},
    {"tex_colour_241_opaque_565", R6, 20, 0xFFFFFFFF, 0xF1FFFFFF, kWhite, 0x1234, 0xFFFF},
    {"tex_colour_240_on_black_565", R6, 20, 0xFFFFFFFF, 0xF0FFFFFF, kWhite, 0, 0xEF7D},
    {"tex_colour_240_on_white_565", R6, 20, 0xFFFFFFFF, 0xF0FFFFFF, kWhite, 0xFFFF, 0xF7DE},
    {"tex_colour_128_on_black_565", R6, 20, 0xFFFFFFFF, 0x80FFFFFF, kWhite, 0, 0x7BEF},
    {"tex_colour_alpha_0_darkens_565", R6, 20, 0xFFFFFFFF, 0x00FFFFFF, kWhite, 0xFFFF, 0xF7BE},
    {"tex_colour_alpha_0_darkens_555", R5, 20, 0xFFFFFFFF, 0x00FFFFFF, kWhite, 0xFFFF, 0x7BDE},
    {"tex_colour_outside_black_565", R6, 20, 0xFFFFFFFF, 0xF1FFFFFF, kWhite, 0xFFFF, 0x0000, Where::Outside},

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
};

class FillerPixel : public ::testing::TestWithParam<PixelCase> {
protected:
    void SetUp() override { Kivo::TriangleRasteriser::FillTable(); }
};

TEST_P(FillerPixel, MatchesWorkedValue)
{
    const PixelCase& c = GetParam();
    EXPECT_EQ(Draw(c), c.expected) << std::hex << "got 0x" << Draw(c) << " want 0x" << c.expected;
}

INSTANTIATE_TEST_SUITE_P(Worked, FillerPixel, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

} // namespace
