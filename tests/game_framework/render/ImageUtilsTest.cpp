// Pixel work on images: grey, channel shifts, masks, overlap, gradients,
// outlines, controls drawn into images and PNG files.
#include "support/TestPaths.h"
#include "game_framework/render/ImageUtils.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/support/FakeApp.h"
#include "quobel/gui/Control.h"
#include "vanto/util/Paths.h"

#include <gtest/gtest.h>

#include <cmath>

#include <climits>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace vanto::quobel_game;
using vanto::math::Point2;
using Pixels = std::vector<std::uint32_t>;

// Images are built from and read back as row-major ARGB words, so a test states input and result
// as plain hex lists. The helpers take non-const images and check no bounds; callers pass sizes
// and coordinates that fit.
class ImageUtilsTest : public ::testing::Test {
protected:
    // The vector must hold at least w * h values, because SetBits gets a bare pointer and has no
    // length to check. Pixel (x, y) comes from index y * w + x.
    static std::shared_ptr<Kivo::MemoryImage> image(int w, int h, const Pixels& pixels)
    {
        auto m = std::make_shared<Kivo::MemoryImage>();
        m->SetBits(pixels.data(), w, h, true);
        return m;
    }
    static std::shared_ptr<Kivo::MemoryImage> filled(int w, int h, std::uint32_t argb)
    {
        return image(w, h, Pixels(static_cast<std::size_t>(w * h), argb));
    }
    // Returns a copy, so the result can be compared after the image has changed or gone.
    static Pixels pixels(Kivo::MemoryImage& m)
    {
        const std::uint32_t* bits = m.GetBits();
        return Pixels(bits, bits + static_cast<std::size_t>(m.GetWidth() * m.GetHeight()));
    }
    // Alpha is the top byte of an unsigned word, so the shift alone leaves 0 to 255 and no mask is
    // needed.
    static std::uint32_t alpha_at(Kivo::MemoryImage& m, int x, int y)
    {
        return m.GetBits()[y * m.GetWidth() + x] >> 24;
    }

    // As a fixture member it is built before the test body and destroyed after it, so it outlives
    // the images a test holds in local variables.
    Kivo::testing::ScopedFakeApp app;
};

// The grey is the plain mean of the three channels, and the amount says how far to move towards
// it. Pure red has grey 255 / 3 = 85 = 0x55. Half way, red goes to (255 + 85) / 2 = 170 = 0xAA,
// and green and blue go to 42.5, which rounds to 43 = 0x2B.
TEST_F(ImageUtilsTest, GrayscaleMovesTheChannelsTowardsTheirGreyAndKeepsAlpha)
{
    const struct {
        const char* name;
        std::uint32_t pixel;
        float amount;
        std::uint32_t expected;
    } cases[] = {
        {"pure red, all the way", 0xFFFF0000, 1, 0xFF555555},
        {"pure red, half way: 42.5 rounds up", 0xFFFF0000, 0.5f, 0xFFAA2B2B},
        {"amount 0 leaves the picture", 0xFF123456, 0, 0xFF123456},
        {"alpha is kept", 0x40FF0000, 1, 0x40555555},
        {"the grey is rounded: 257 / 3 = 85.7 gives 86", 0xFFFF0200, 1, 0xFF565656},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = image(1, 1, {c.pixel});
        auto grey = make_grayscale(*source, c.amount);
        EXPECT_EQ(pixels(*grey), Pixels{c.expected});
        EXPECT_EQ(pixels(*source), Pixels{c.pixel}) << "the source is not touched";
    }
}

// The shifts come in the order alpha, red, green, blue. For 0x80FA0305 with 10, 10, -10, 0, alpha
// becomes 0x8A, red 250 + 10 stops at 255, green 3 - 10 stops at 0 and blue stays 5.
TEST_F(ImageUtilsTest, ShiftedChannelsSaturateInsteadOfWrapping)
{
    auto source = image(2, 1, {0x80FA0305, 0x00000000});
    auto shifted = shift_channels(*source, 10, 10, -10, 0);
    EXPECT_EQ(pixels(*shifted), (Pixels{0x8AFF0005, 0x0A0A0000}));
    // With INT_MAX, a plain int sum of channel and shift would overflow before it could be
    // clamped. The extremes must still end at 255 and 0.
    auto extreme = shift_channels(*source, INT_MAX, INT_MIN, INT_MAX, INT_MIN);
    EXPECT_EQ(pixels(*extreme), (Pixels{0xFF00FF00, 0xFF00FF00}));
}

// The result is alpha times mask alpha over 255: 0xFF with 0x80 gives 0x80, and 0x80 with 0xFF
// stays 0x80. The last mask pixel is black and the others white, which shows that the mask's
// colour has no influence.
TEST_F(ImageUtilsTest, AlphaMaskScalesTheDestinationsAlphaOnly)
{
    auto destination = image(3, 1, {0xFF112233, 0xFF112233, 0x80112233});
    auto mask = image(3, 1, {0x80FFFFFF, 0x00FFFFFF, 0xFF000000});
    apply_alpha_mask(*destination, *mask);
    EXPECT_EQ(pixels(*destination), (Pixels{0x80112233, 0x00112233, 0x80112233}));

    // This mask is fully transparent, so applying even a part of it would show as alpha 0 in the
    // first pixel.
    auto other_size = filled(2, 1, 0x00000000);
    apply_alpha_mask(*destination, *other_size);
    EXPECT_EQ(pixels(*destination), (Pixels{0x80112233, 0x00112233, 0x80112233})) << "sizes differ: untouched";
}

// One 256 x 256 image holds all 65536 pairs, so a rounding shortcut that is off by one for a few
// pairs is still caught.
TEST_F(ImageUtilsTest, AlphaMaskGivesTheNearestAlphaForEveryPairOfAlphas)
{
    // Row m, column a: the destination's alpha a scaled by the mask's m.
    Pixels dest(256 * 256), mask(256 * 256);
    for (std::uint32_t m = 0; m < 256; ++m)
        for (std::uint32_t a = 0; a < 256; ++a) {
            dest[m * 256 + a] = (a << 24) | 0x00123456u;
            mask[m * 256 + a] = (m << 24) | 0x00FFFFFFu;
        }
    auto destination = image(256, 256, dest);
    apply_alpha_mask(*destination, *image(256, 256, mask));
    const Pixels out = pixels(*destination);
    for (std::uint32_t m = 0; m < 256; ++m)
        for (std::uint32_t a = 0; a < 256; ++a) {
            // No pair lands exactly on a half, because 255 is odd, so the nearest value is
            // unambiguous and the rounding mode does not matter.
            const auto nearest = static_cast<std::uint32_t>(std::lround(a * m / 255.0));
            ASSERT_EQ(out[m * 256 + a], (nearest << 24) | 0x00123456u) << "alpha " << a << " mask " << m;
        }
}

// The threshold is inclusive. With b at (1, 1), its pixel (0, 0) of alpha 127 is the sole one over
// a, so 128 finds nothing and 127 finds an overlap. Threshold 0 accepts any alpha, so those cases
// depend on the rectangles alone.
TEST_F(ImageUtilsTest, OverlapNeedsACommonPixelWhereBothAlphasReachTheThreshold)
{
    auto a = filled(2, 2, 0xFF000000);
    // Opaque only at its bottom-right pixel; the others just below 128.
    auto b = image(2, 2, {0x7F000000, 0x7F000000, 0x7F000000, 0x80000000});
    const struct {
        const char* name;
        // Top-left corner of b; a stays at (0, 0) throughout the table. Adding b's width of 2 to
        // INT_MAX would overflow an int.
        Point2<int> where_b;
        std::uint8_t threshold;
        bool overlap;
    } cases[] = {
        {"b's opaque pixel over a", {0, 0}, 128, true},
        {"only b's faint pixels over a", {1, 1}, 128, false},
        {"a lower threshold counts them", {1, 1}, 127, true},
        {"touching edges have nothing in common", {2, 0}, 0, false},
        {"below a", {0, 2}, 0, false},
        {"far off does not overflow", {INT_MAX, INT_MIN}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(images_overlap(*a, {0, 0}, *b, c.where_b, c.threshold), c.overlap);
    }
    // With b at (-1, -1), its opaque pixel (1, 1) lies on a's (0, 0). At (1, 1) b meets a with its
    // faint (0, 0) instead, so mixing up the two images' coordinates would change the answers.
    EXPECT_TRUE(images_overlap(*b, {-1, -1}, *a, {0, 0}, 128)) << "each image read in its own coordinates";
    EXPECT_FALSE(images_overlap(*b, {1, 1}, *a, {0, 0}, 128));
}

// The picture is 2 * radius wide and high, with its centre on pixel (radius, radius) and not
// between pixels. For radius 1 the other three pixels are at distance 1 or more and are zero as
// whole words, colour included. The centre has alpha 255 although the colour was given 7.
TEST_F(ImageUtilsTest, RadialGradientFadesFromTheCentreAndIgnoresTheColoursAlpha)
{
    auto one = make_radial_gradient(Kivo::Color(10, 20, 30, 7), 1);
    ASSERT_EQ(one->GetWidth(), 2);
    ASSERT_EQ(one->GetHeight(), 2);
    EXPECT_EQ(pixels(*one), (Pixels{0, 0, 0, 0xFF0A141E}));

    // Alpha falls in a straight line, 255 * (1 - distance / radius). The corner (0, 0) is about
    // 2.83 from the centre, beyond the radius, and must stop at 0 and not go negative.
    auto two = make_radial_gradient(Kivo::Color(255, 0, 0), 2);
    EXPECT_EQ(alpha_at(*two, 2, 2), 255u);
    EXPECT_EQ(alpha_at(*two, 1, 2), 128u) << "distance 1 of 2: 127.5 + 0.5";
    EXPECT_EQ(alpha_at(*two, 0, 2), 0u) << "distance 2: the rim is transparent";
    EXPECT_EQ(alpha_at(*two, 0, 0), 0u);

    // A radius without any pixels still gives an image object, of size 0 x 0, so callers can use
    // the result without a null check.
    for (int radius : {0, -4}) {
        SCOPED_TRACE(radius);
        auto empty = make_radial_gradient(Kivo::Color(255, 0, 0), radius);
        EXPECT_EQ(empty->GetWidth(), 0);
        EXPECT_EQ(empty->GetHeight(), 0);
    }
}

// Outer and both add the radius on each side: 4 x 3 with radius 5 becomes 14 x 13, and the offset
// (-5, -5) says where the result lies relative to the source. Inner needs no margin.
TEST_F(ImageUtilsTest, OutlineSizeAndOffsetFollowTheType)
{
    auto source = filled(4, 3, 0xFF000000);
    const struct {
        const char* name;
        int type;
        int radius;
        std::uint8_t threshold;
        int width, height;
        Point2<int> offset;
    } cases[] = {
        {"outer grows by the radius on every side", OutlineOuter, 5, 128, 14, 13, {-5, -5}},
        {"both too", OutlineBoth, 2, 128, 8, 7, {-2, -2}},
        {"inner keeps the size and leaves the offset", OutlineInner, 5, 128, 4, 3, {99, 99}},
        {"a negative radius counts as 0", OutlineOuter, -3, 128, 4, 3, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The odd starting value tells an offset that was left alone from one that was set to
        // zero.
        Point2<int> offset{99, 99};
        auto result = make_outline(*source, Kivo::Color(0, 0, 255), c.type, c.threshold, c.radius, false, &offset);
        EXPECT_EQ(result->GetWidth(), c.width);
        EXPECT_EQ(result->GetHeight(), c.height);
        EXPECT_EQ(offset, c.offset);
    }
    // The source is fully opaque, so the 12 zero pixels show that its content is not copied into
    // the result. The offset argument may be left out.
    auto none = make_outline(*source, Kivo::Color(0, 0, 255), OutlineOuter, 128, 0, false);
    EXPECT_EQ(pixels(*none), Pixels(12, 0)) << "radius 0: cleared";
    // Radius 1 makes 4 x 3 into 6 x 5, hence 30 pixels, and the margin is filled as well.
    auto everything = make_outline(*source, Kivo::Color(1, 2, 3, 4), OutlineOuter, 0, 1, false);
    EXPECT_EQ(pixels(*everything), Pixels(30, 0x04010203)) << "threshold 0: all in the colour, its alpha too";
    // A 0 x 0 source still gets its margin: twice the radius of 2 makes 4 x 4 cleared pixels.
    Kivo::MemoryImage empty;
    auto from_empty = make_outline(empty, Kivo::Color(0, 0, 255), OutlineOuter, 128, 2, false);
    EXPECT_EQ(from_empty->GetWidth(), 4);
    EXPECT_EQ(pixels(*from_empty), Pixels(16, 0));
}

// With radius 1 the brush is a single opaque pixel, so the result shows the
// edge marks themselves: the first and the last pixel of every run along the
// rows and along the columns, also where a run meets the image's edge.
TEST_F(ImageUtilsTest, OutlineMarksTheEndsOfEveryRunAlongRowsAndColumns)
{
    // The short names let the array below read as a picture: an opaque block in columns 1 to 5 and
    // rows 0 to 3.
    constexpr std::uint32_t X = 0xFF000000, o = 0;
    auto source = image(6, 5,
                        {o, X, X, X, X, X, //
                         o, X, X, X, X, X, //
                         o, X, X, X, X, X, //
                         o, X, X, X, X, X, //
                         o, o, o, o, o, o});
    // Rows 0 and 3 are full because each column's run starts and ends there. Rows 1 and 2 keep
    // just columns 1 and 5, the ends of their own runs. Row 0 and column 5 lie on the image's
    // edge.
    const char* expected[5] = {".#####", ".#...#", ".#...#", ".#####", "......"};
    auto result = make_outline(*source, Kivo::Color(0, 0, 255), OutlineBoth, 128, 1, false);
    ASSERT_EQ(result->GetWidth(), 8);
    for (int y = 0; y < 5; ++y) {
        std::string row;
        // Radius 1 adds a margin of one pixel, so source pixel (x, y) is found at (x + 1, y + 1).
        for (int x = 0; x < 6; ++x)
            row += alpha_at(*result, x + 1, y + 1) == 255 ? '#' : '.';
        EXPECT_EQ(row, expected[y]) << "row " << y;
    }
    // Result pixel (2, 1) is source pixel (1, 0), the first mark of the top row.
    EXPECT_EQ(result->GetBits()[1 * 8 + 2], 0xFF0000FFu) << "the brush is in the colour";
}

// One opaque pixel at (2, 2) of 5 x 5, radius 2: the brush covers source
// pixels 0..3 in each direction, opaque at the mark and half at distance 1.
TEST_F(ImageUtilsTest, OutlineStampsTheBrushOnlyWhereTheTypeAllows)
{
    // A single opaque pixel is both the first and the last of its run in both directions, so there
    // is one mark and one brush to reason about.
    Pixels p(25, 0);
    p[2 * 5 + 2] = 0xFF000000;
    p[0] = 0x40000000; // a soft pixel in the corner, below the threshold
    auto source = image(5, 5, p);
    const struct {
        const char* name;
        int type;
        bool soft;
        std::uint32_t at_mark, beside, soft_corner;
    } cases[] = {
        {"inner: only on the opaque pixel", OutlineInner, false, 255, 0, 0},
        {"outer: around it, not on it", OutlineOuter, false, 0, 128, 0},
        {"both", OutlineBoth, false, 255, 128, 0},
        {"soft edges are copied with their own alpha", OutlineOuter, true, 0, 128, 0x40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Point2<int> offset;
        auto result = make_outline(*source, Kivo::Color(0, 0, 255), c.type, 128, 2, c.soft, &offset);
        // The margin of the result: 2 for outer and both. Inner does not write the offset, so
        // there m comes from the value a new Point2 starts with.
        const int m = -offset.x;
        EXPECT_EQ(alpha_at(*result, 2 + m, 2 + m), c.at_mark);
        EXPECT_EQ(alpha_at(*result, 1 + m, 2 + m), c.beside);
        // An even-sized brush of 4 pixels covers two to the left of the mark, itself, and one to
        // the right. Column 4 is therefore outside it.
        EXPECT_EQ(alpha_at(*result, 4 + m, 2 + m), 0u) << "the brush reaches one pixel less to the right";
        EXPECT_EQ(alpha_at(*result, 3 + m, 2 + m), c.beside);
        EXPECT_EQ(alpha_at(*result, 0 + m, 0 + m), c.soft_corner);
    }
}

// Fills its own rectangle with one colour.
class Patch : public vanto::quobel::Control {
public:
    // The position is relative to the parent. A null parent makes a root.
    Patch(vanto::quobel::Control* parent, int x, int y, int w, int h, Kivo::Color color)
        : Control(parent, "", "lang_property_manager_id"), color_(color)
    {
        set_position({x, y});
        set_dimensions({w, h});
    }
    // Fills from (0, 0), so it relies on the caller having moved the graphics' origin to this
    // control.
    void on_draw(Kivo::Graphics& g) override
    {
        g.SetColor(color_);
        g.FillRect(0, 0, dimensions().width, dimensions().height);
    }

private:
    Kivo::Color color_;
};

// The root's own position (40, 30) must not count, or its fill would miss the 3 x 2 picture. The
// child at (1, 1) is 5 x 5 but is cut to the picture, which leaves two red pixels at the end of
// the second row.
TEST_F(ImageUtilsTest, AControlIsDrawnWithItsChildrenAtItsOwnOrigin)
{
    constexpr std::uint32_t B = 0xFF0000FF, R = 0xFFFF0000;
    Patch root(nullptr, 40, 30, 3, 2, Kivo::Color(0, 0, 255));
    // Declared after its parent, so it is destroyed before it.
    Patch child(&root, 1, 1, 5, 5, Kivo::Color(255, 0, 0));
    for (bool render : {false, true}) {
        SCOPED_TRACE(render ? "render image" : "memory image");
        auto picture = render ? create_control_render_image(root) : create_control_image(root);
        ASSERT_EQ(picture->GetWidth(), 3);
        ASSERT_EQ(picture->GetHeight(), 2);
        EXPECT_EQ(pixels(*picture), (Pixels{B, B, B, B, R, R}));
    }
}

TEST_F(ImageUtilsTest, PngRoundTripCreatesTheFolders)
{
    const std::string folder = std::string(VORLANE_TEST_OUTPUT_DIR) + "/render_png";
    // Removes what an earlier run left, so that the save really has to create both the folder and
    // its subfolder.
    std::filesystem::remove_all(folder);
    const std::string path = folder + "/scores/portrait.png";
    // The nearly and fully transparent pixels matter: 0x01020304 would lose its colour if the
    // channels were multiplied by alpha on the way.
    const Pixels original = {0xFF102030, 0x80FFFFFF, 0x00000000, 0xC0405060, 0xFFFFFFFF, 0x01020304};
    auto picture = image(3, 2, original);
    ASSERT_TRUE(save_png(path, *picture));
    // The reader hands back a raw pointer, and the unique_ptr takes over deleting it.
    std::unique_ptr<Kivo::ImageLib::Image> back(Kivo::ImageLib::ReadPNGImage(path));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetWidth(), 3);
    ASSERT_EQ(back->GetHeight(), 2);
    EXPECT_EQ(Pixels(back->GetBits(), back->GetBits() + 6), original);

    Kivo::MemoryImage empty;
    EXPECT_FALSE(save_png(folder + "/empty.png", empty));
    // The first save created this folder, so the path exists but cannot be opened as a file.
    EXPECT_FALSE(save_png(folder + "/scores", *picture)) << "a folder stands in the way";
}

} // namespace
