// The core library's small services for images, vectors and localised
// texts: hit tests at a point, the arrow, the vector's length and angle, the
// unsigned text parameter.

#include "vanto/math/Vector2.h"
#include "vanto/util/Arrow.h"
#include "vanto/util/ImageTests.h"
#include "vanto/util/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Pixel {
    int alpha;
};

// A 3 x 2 picture: alpha 0, 1, 254 in the first row, 255 in the second.
struct Picture {
    int GetWidth() const { return 3; }
    int GetHeight() const { return 2; }
    // The second row is 255 whatever x is, and other values of y share the first row's pattern.
    // Points outside still get an answer: (-1, 1) gives 255 and (3, 0) gives 254, so a hit test
    // without a range check fails the cases below.
    Pixel get_pixel(int x, int y) const { return {y == 1 ? 255 : (x == 0 ? 0 : x == 1 ? 1 : 254)}; }
};

struct Colour {
    int value;
};

// Records the lines drawn and the colour they were drawn with.
struct Canvas {
    Colour colour{7};
    std::vector<std::vector<int>> lines;
    std::vector<int> line_colours;
    const Colour& GetColor() const { return colour; }
    void SetColor(const Colour& c) { colour = c; }
    void DrawLine(int x1, int y1, int x2, int y2)
    {
        lines.push_back({x1, y1, x2, y2});
        // Stores the colour as it is at this call, because the canvas colour may be put back
        // before the test looks.
        line_colours.push_back(colour.value);
    }
};

} // namespace

TEST(ImageHitTests, AlphaOpaqueTransparentAndSolidByPoint)
{
    Picture picture;
    struct Case {
        int x, y;
        bool inside;
        int alpha;
        bool opaque, transparent, not_solid;
    };
    // Opaque means alpha above 0 and not solid means alpha below 255, so 1 and 254 are both at
    // once. Points outside count as transparent and not solid, and their alpha column is not
    // compared.
    const Case cases[] = {
        {0, 0, true, 0, false, true, true},     {1, 0, true, 1, true, false, true},
        {2, 0, true, 254, true, false, true},   {2, 1, true, 255, true, false, false},
        {3, 0, false, 0, false, true, true},    {0, 2, false, 0, false, true, true},
        {-1, 1, false, 0, false, true, true},   {1, -1, false, 0, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const vanto::math::Point2<int> at{c.x, c.y};
        // No pixel has alpha 99, so finding it afterwards shows that nothing was written.
        std::uint8_t alpha = 99;
        EXPECT_EQ(vanto::image_point_alpha(picture, at, alpha), c.inside);
        EXPECT_EQ(alpha, c.inside ? c.alpha : 99) << "left alone outside";
        EXPECT_EQ(vanto::is_image_point_opaque(picture, at), c.opaque);
        EXPECT_EQ(vanto::is_image_point_transparent(picture, at), c.transparent);
        EXPECT_EQ(vanto::is_image_point_not_solid(picture, at), c.not_solid);
    }
}

TEST(VectorServices, LengthAndAngleFromUp)
{
    // The length is 5, so asking for 10 doubles both parts.
    vanto::math::Vector2<float> v(3, 4);
    v.set_length(10);
    EXPECT_FLOAT_EQ(v.x, 6);
    EXPECT_FLOAT_EQ(v.y, 8);
    // A zero vector has no direction to scale, so it must stay zero rather than become the NaN of
    // 0 / 0.
    vanto::math::Vector2<float> zero;
    zero.set_length(5);
    EXPECT_EQ(zero, (vanto::math::Vector2<float>{}));

    // y grows downwards, so (10, 0) lies above this point. Angles to the left are positive and
    // angles to the right negative.
    const vanto::math::Vector2<float> from(10, 10);
    const float pi = 3.14159265f;
    EXPECT_NEAR(vanto::math::angle_from_up(from, {10, 0}), 0, 1e-6);       // straight up
    EXPECT_NEAR(vanto::math::angle_from_up(from, {0, 10}), pi / 2, 1e-6);  // to the left
    EXPECT_NEAR(vanto::math::angle_from_up(from, {20, 10}), -pi / 2, 1e-6);
    // Straight down is half a turn either way, so both pi and -pi are accepted.
    EXPECT_NEAR(std::fabs(vanto::math::angle_from_up(from, {10, 20})), pi, 1e-6);
}

TEST(VectorServices, AnArrowIsItsLineAndTwoHeadStrokesInItsColour)
{
    Canvas canvas;
    vanto::draw_arrow({0, 50}, {100, 50}, canvas, Colour{3});
    ASSERT_EQ(canvas.lines.size(), 3u);
    // The second point given is the tip, and the shaft is drawn from the tip back to the tail.
    EXPECT_EQ(canvas.lines[0], (std::vector<int>{100, 50, 0, 50}));
    // Length 10 back along the line, 22.5 degrees to each side.
    const int dx = static_cast<int>(100 - 10 * std::cos(0.3926991f)) - 100;
    // dx is int(90.76) - 100 = -10 and the side offset is about 3.83, so the strokes end near (90,
    // 46) and (90, 54). The tolerance of 1 allows for rounding to whole pixels.
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(canvas.lines[i][0], 100);
        EXPECT_EQ(canvas.lines[i][1], 50);
        EXPECT_NEAR(canvas.lines[i][2] - 100, dx, 1);
        EXPECT_NEAR(std::abs(canvas.lines[i][3] - 50), 10 * std::sin(0.3926991f), 1);
    }
    EXPECT_NE(canvas.lines[1][3], canvas.lines[2][3]) << "one stroke to each side";
    EXPECT_EQ(canvas.line_colours, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(canvas.colour.value, 7) << "the colour before is back";
}

TEST(TextParams, UnsignedValuesArePlainDigits)
{
    vanto::TextParams params;
    struct Case {
        std::uint32_t value;
        const char16_t* text;
    };
    // 4294967295 has the bits of a signed -1, so a signed conversion on the way would show as a
    // wrong text.
    for (const Case& c : {Case{1000, u"1000"}, Case{0, u"0"}, Case{4294967295u, u"4294967295"}}) {
        vanto::set_text_param_uint(params, u"%count%", c.value);
        EXPECT_EQ(params.at(u"%count%"), c.text);
    }
    EXPECT_EQ(params.size(), 1u) << "the same key again replaces its text";
}
