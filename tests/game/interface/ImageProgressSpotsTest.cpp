// Image progress spots: the share of the bar image that a progress draws,
// from the left or (laid out inverse_oriented) from the right, nothing above
// 1, and the share of a bar whose divisor is 0 or less.

#include "game/interface/ImageProgressSpots.h"
#include "game_framework/gui/SpotTestSupport.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using namespace vanto::quobel_game::vor_lane;
using spot_test::solid;

namespace {

// Draws progress bars into a clear image and counts the painted columns, then checks the
// arithmetic behind them. The fixture registers a solid bar image of 101 columns and its layout; a
// test creates a spot from that path, draws it and compares the columns that painted() finds. The
// odd width makes rounding visible. The layout is shared by the tests' spots and may be changed
// between draws.
constexpr const char* bar_path = "root/gui/bars/mana";

// The painted columns of row 0 of the destination: first, last (-1, -1
// when none) and their count.
struct Columns {
    int first = -1;
    int last = -1;
    int count = 0;
};

Columns painted(Kivo::MemoryImage& dest)
{
    Columns c;
    const std::uint32_t* bits = dest.GetBits();
    for (int x = 0; x < dest.GetWidth(); ++x) {
        // The top byte is alpha. A cleared pixel has 0 there, so any other value means the spot
        // painted it.
        if ((bits[x] >> 24) == 0)
            continue;
        if (c.first < 0)
            c.first = x;
        c.last = x;
        // Counted apart from first and last, so a gap shows: columns 15 to 65 without holes must
        // count 51.
        ++c.count;
    }
    return c;
}

struct ProgressSpots : spot_test::SpotFixture {
    std::shared_ptr<spot_test::MapImageLoader> loader = std::make_shared<spot_test::MapImageLoader>();

    void SetUp() override
    {
        SpotFixture::SetUp();
        loader->images["bars/mana"] = solid(101, 4);
        // The layout names the image by its key in loader->images, so the two strings must match.
        set_layout(bar_path, "image", "bars/mana");
        set_layout(bar_path, "position", "10; 0");
    }
    void TearDown() override
    {
        loader.reset();
        SpotFixture::TearDown();
    }

    // The bar drawn at the origin (5, 0) into a clear 300 x 4 image.
    Columns draw(SpotsPanelImageProgressSpot& spot)
    {
        Kivo::MemoryImage dest;
        dest.Create(300, 4);
        // painted() takes a zero alpha for untouched, so the image has to be cleared before the
        // spot draws.
        dest.Clear();
        Kivo::Graphics g(&dest);
        spot.draw(g, {5, 0});
        return painted(dest);
    }
};

} // namespace

TEST_F(ProgressSpots, PanelSpotDrawsTheFilledShareFromEitherEdge)
{
    struct Case {
        float progress;
        bool inverse;
        Columns expected;
    };
    // Comparisons with NaN are false, so a test for "above 1" or "below 0" alone would let it
    // through; the bar must draw nothing for it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The left edge is the origin 5 plus the layout's 10, so the full bar covers 15 to 115. Half
    // of it is 51 columns: 15 to 65 from the left, or 65 to 115 when inverse.
    const Case cases[] = {
        {0.0f, false, {-1, -1, 0}},
        {0.5f, false, {15, 65, 51}}, // 101 x 0.5 rounds to 51
        {1.0f, false, {15, 115, 101}},
        {1.01f, false, {-1, -1, 0}}, // above 1 the bar disappears
        {nan, false, {-1, -1, 0}},
        {-0.5f, false, {-1, -1, 0}},
        {0.5f, true, {65, 115, 51}}, // grows from the right edge
        {1.0f, true, {15, 115, 101}},
        {2.0f, true, {-1, -1, 0}},
    };
    for (const Case& c : cases) {
        set_layout(bar_path, "inverse_oriented", c.inverse ? "true" : "false");
        auto spot = create_image_progress_spot(bar_path, loader, c.progress);
        const Columns got = draw(*spot);
        EXPECT_EQ(got.first, c.expected.first) << c.progress << " inverse " << c.inverse;
        EXPECT_EQ(got.last, c.expected.last) << c.progress << " inverse " << c.inverse;
        EXPECT_EQ(got.count, c.expected.count) << c.progress << " inverse " << c.inverse;
    }
}

TEST_F(ProgressSpots, PanelSpotFollowsTheLayoutsOrientationAndDrawsNothingWithoutAnImage)
{
    auto spot = create_image_progress_spot(bar_path, loader, 0.25f);
    EXPECT_FALSE(spot->inverse_oriented());
    EXPECT_EQ(draw(*spot).first, 15);
    // The spot already exists here, so it has to read the orientation from the layout on use and
    // not keep what it found when created.
    set_layout(bar_path, "inverse_oriented", "true");
    EXPECT_TRUE(spot->inverse_oriented());
    // 101 * 0.25 = 25.25 rounds to 25 columns, and the first one is 116 - 25 = 91.
    EXPECT_EQ(draw(*spot).first, 15 + 101 - 25);

    // The loader has no image under this key; the spot is still created and simply paints nothing,
    // even at full progress.
    set_layout("root/gui/bars/none", "image", "bars/missing");
    auto empty = create_image_progress_spot("root/gui/bars/none", loader, 1.0f);
    EXPECT_EQ(draw(*empty).count, 0);
}

TEST_F(ProgressSpots, ButtonSpotDrawsItsStateImageFilledFromTheLeftUnscaled)
{
    const std::string path = "root/gui/course/progress";
    loader->images["bars/course"] = solid(101, 4);
    set_layout(path, "normal_image", "bars/course");
    set_layout(path, "normal_position", "7; 0");
    // A scale that was applied would widen the bar to 202 columns, but full progress still expects
    // 101.
    set_layout(path, "normal_scale", "2");
    struct Case {
        float progress;
        Columns expected;
    };
    const Case cases[] = {
        {0.5f, {7, 57, 51}},
        {1.0f, {7, 107, 101}},
        {0.0f, {-1, -1, 0}},
        {1.5f, {-1, -1, 0}},
    };
    auto spot = create_image_progress_button_spot(path, loader, 0.0f);
    for (const Case& c : cases) {
        // One spot serves all the cases, so its progress must be read at each draw. Going from 1
        // to 0 also shows that no earlier width is kept.
        spot->progress = c.progress;
        Kivo::MemoryImage dest;
        dest.Create(300, 4);
        dest.Clear();
        Kivo::Graphics g(&dest);
        spot->draw(g, vanto::quobel_game::gui::ButtonWithSpots::State::normal);
        const Columns got = painted(dest);
        EXPECT_EQ(got.first, c.expected.first) << c.progress;
        EXPECT_EQ(got.count, c.expected.count) << c.progress;
    }
}

TEST(ProgressShare, DivisorsOfZeroOrLessGiveZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value, divisor, share;
    };
    // A quotient that isn't finite counts as 0 too: infinity / 10 is infinite, and 1e30 / 1e-30 =
    // 1e60 is beyond the float range.
    const Case cases[] = {
        {50.0f, 100.0f, 0.5f}, {5.0f, 0.0f, 0.0f}, {5.0f, -1.0f, 0.0f},
        {0.0f, 0.0f, 0.0f},    {inf, 10.0f, 0.0f}, {1e30f, 1e-30f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progress_share(c.value, c.divisor), c.share) << c.value << " / " << c.divisor;
    EXPECT_EQ(progress_filled(101, 0.5f), 51);
    EXPECT_EQ(progress_filled(101, std::numeric_limits<float>::quiet_NaN()), 0);
    // Converting a float outside the int range is undefined in C++, so an infinite share has to be
    // capped at the largest int before the conversion.
    EXPECT_EQ(progress_filled(101, inf), std::numeric_limits<int>::max());
}
