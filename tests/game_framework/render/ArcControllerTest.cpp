// The arc controller, the preparation of the curve keys it moves along, and
// the split of a play time into its parts.
#include "game_framework/render/ArcController.h"
#include "game_framework/render/TimeParts.h"

#include "quobel/animation/AnimationTestSupport.h"
#include "quobel/animation/CubicInterpolator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace vanto::quobel_game;
using vanto::math::Vector2;
using Points = std::vector<Vector2<float>>;

// Runs the controller in equal steps until it finishes (at most 100 steps).
Points run(ArcController& arc, float dt, int* steps = nullptr)
{
    // Collects what the setter receives, in order. An update that finishes the controller may
    // deliver nothing, so there can be fewer points than steps.
    Points delivered;
    arc.set_setter([&](const Vector2<float>& p) { delivered.push_back(p); });
    int n = 0;
    // The limit keeps a controller that never finishes from hanging the test; the step count is
    // then 100.
    while (!arc.is_finished() && n < 100) {
        arc.update(dt);
        ++n;
    }
    if (steps)
        *steps = n;
    return delivered;
}

TEST(ArcController, QuarterStepsDeliverThreePointsOnTheLineAndFinishOnTheFourth)
{
    ArcController arc({0, 0}, {100, 40}, 1);
    int steps = 0;
    const Points points = run(arc, 0.25f, &steps);
    EXPECT_EQ(steps, 4);
    // The fourth update reaches the full time and only finishes: the end point (100, 40) is not
    // delivered. Stopping here on a wrong count also guards the indexing below.
    ASSERT_EQ(points.size(), 3u);
    const Points line = {{25, 10}, {50, 20}, {75, 30}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(points[i].x, line[i].x, 1e-4);
        EXPECT_NEAR(points[i].y, line[i].y, 1e-4);
    }
}

TEST(ArcController, EndTangentsBendThePath)
{
    // y at the middle: 20 + (ra - rb) / 8 for the two keys 0 and 40.
    ArcController arc({0, 0}, {100, 40}, 1);
    // With these tangents the middle is 20 + (-80 - 80) / 8 = 0. The x tangents are left alone, so
    // x stays on the straight line at 50. Half steps deliver just this one point, as the second
    // update finishes.
    arc.set_y_ra(-80);
    arc.set_y_rb(80);
    const Points points = run(arc, 0.5f);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].x, 50, 1e-4);
    EXPECT_NEAR(points[0].y, 0, 1e-4);

    ArcController eased({0, 0}, {100, 0}, 1);
    // Flat tangents at both ends give the curve 3t² - 2t³: at a quarter of the time x is about
    // 15.6 instead of 25, while the middle stays at 50 by symmetry.
    eased.set_x_ra(0);
    eased.set_x_rb(0);
    const Points slow = run(eased, 0.25f);
    ASSERT_EQ(slow.size(), 3u);
    EXPECT_LT(slow[0].x, 25) << "starts slower than the line";
    EXPECT_NEAR(slow[1].x, 50, 1e-4);
}

TEST(ArcController, WithoutASetterOrTimeItOnlyFinishes)
{
    // Progress must not depend on the setter: two half steps finish the arc with nobody listening.
    ArcController silent({0, 0}, {1, 1}, 1);
    silent.update(0.5f);
    EXPECT_FALSE(silent.is_finished());
    silent.update(0.5f);
    EXPECT_TRUE(silent.is_finished());

    // A duration of zero delivers no point, not even the start.
    ArcController instant({0, 0}, {1, 1}, 0);
    EXPECT_TRUE(run(instant, 0.1f).empty());
    EXPECT_TRUE(instant.is_finished());

    // In a list it is dropped at the update after the one that finished it.
    ControllerList list;
    // The test shares ownership with the list. One update of 0.2 is longer than the whole duration
    // of 0.1, yet the finished arc stays in the list until the next update.
    auto arc = std::make_shared<ArcController>(Vector2<float>{0, 0}, Vector2<float>{1, 1}, 0.1f);
    list.add(arc);
    list.update(0.2f);
    EXPECT_TRUE(arc->is_finished());
    EXPECT_EQ(list.controllers().size(), 1u);
    list.update(0.2f);
    EXPECT_TRUE(list.controllers().empty());
}

// --- Curve keys -----------------------------------------------------------------

using Curve = vanto::g::CubicInterpolator<float>;

// A curve record with the given shape parameters and keys (value, time),
// tangents not yet computed.
std::string curve_record(float bias, float tension, float continuity, const std::vector<std::pair<float, float>>& keys,
                         bool counted_with_marker = false)
{
    // The bytes are written in the order the curve reads them, so the sequence and the widths have
    // to match its read. Both tangents of each key are written as zero, so any other value seen
    // later was computed.
    anim_test::Bytes b;
    b.i32(1).f32(bias).f32(tension).f32(continuity);
    // The marker stands in front of the real count and does not replace it.
    if (counted_with_marker)
        b.u32(0xFFFFFFFEu);
    b.u32(static_cast<std::uint32_t>(keys.size()));
    for (const auto& [value, time] : keys)
        b.f32(value).f32(time).f32(0).f32(0);
    b.u8(0).u8(0).u8(0).f32(0).f32(0);
    return b.data;
}

TEST(CurveKeys, InnerTangentsFollowBiasTensionAndContinuity)
{
    // Keys 0, 10, 30: the inner key sees 10 behind and 20 ahead.
    const struct {
        const char* name;
        // The inner key has the differences 10 and 20. Plain gives (10 + 20) / 2 = 15; a bias of
        // 0.5 weighs them 0.75 and 0.25, so 7.5 + 5 = 12.5; a tension of 1 scales both to zero; a
        // continuity of 1 leaves 20 for the way out and 10 for the way in.
        float bias, tension, continuity;
        float out_tangent, in_tangent;
    } cases[] = {
        {"plain: the mean of both sides", 0, 0, 0, 15, 15},
        {"full tension: flat", 0, 1, 0, 0, 0},
        {"bias towards the past", 0.5f, 0, 0, 12.5f, 12.5f},
        {"full continuity: each side its own", 0, 0, 1, 20, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Curve curve;
        auto in = anim_test::reader(curve_record(c.bias, c.tension, c.continuity, {{0, 0}, {10, 1}, {30, 2}}));
        curve.read(in);
        ASSERT_TRUE(in.good());
        // Called for its effect: the tangents are computed when a value is asked for, and the
        // result itself is not needed.
        curve.value_at(0.5f);
        ASSERT_EQ(curve.keys().size(), 3u);
        EXPECT_FLOAT_EQ(curve.keys()[1].out_tangent, c.out_tangent);
        EXPECT_FLOAT_EQ(curve.keys()[1].in_tangent, c.in_tangent);
        // The end keys have one neighbour each and take the plain difference in every row, even at
        // full tension.
        EXPECT_FLOAT_EQ(curve.keys()[0].out_tangent, 10) << "the first key leaves towards the second";
        EXPECT_FLOAT_EQ(curve.keys()[2].in_tangent, 20) << "the last key arrives from the one before";
    }
}

TEST(CurveKeys, TheCountMarkerIsSkippedAndOneKeyReadsNoSecond)
{
    Curve marked;
    auto in = anim_test::reader(curve_record(0, 0, 0, {{4, 0}, {8, 2}}, true));
    marked.read(in);
    // Taken as a count, the marker would ask for far more keys than the record holds, and the read
    // would run out of data.
    ASSERT_TRUE(in.good());
    EXPECT_EQ(marked.keys().size(), 2u);
    EXPECT_FLOAT_EQ(marked.value_at(1), 6);

    // A single key holds its value before and after its own time of 1. A start tangent that was
    // set is kept in the key but does not tilt the curve; without one it is zero.
    for (bool with_start_tangent : {true, false}) {
        SCOPED_TRACE(with_start_tangent);
        Curve single;
        single.add_key(7, 1);
        if (with_start_tangent)
            single.set_start_tangent(3);
        EXPECT_FLOAT_EQ(single.value_at(0), 7);
        EXPECT_FLOAT_EQ(single.value_at(5), 7);
        EXPECT_FLOAT_EQ(single.keys()[0].out_tangent, with_start_tangent ? 3.0f : 0.0f);
    }
}

// --- Time parts -----------------------------------------------------------------

TEST(TimeParts, SplitsSecondsAndSaturatesDamagedValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        float seconds;
        // The milliseconds are rounded without a carry: 59.9996 leaves 999.6, which becomes 1000
        // while the seconds stay 59. The long game is 2777 * 3600 = 9997200, and the remaining
        // 2800 seconds are 46 minutes and 40 seconds.
        int hours, minutes, secs, milliseconds;
    } cases[] = {
        {"an hour, two minutes, five and a half seconds", 3725.5f, 1, 2, 5, 500},
        {"rounded milliseconds can reach 1000", 59.9996f, 0, 0, 59, 1000},
        {"zero", 0, 0, 0, 0, 0},
        {"a long game", 1e7f, 2777, 46, 40, 0},
        {"negative", -12.5f, 0, 0, 0, 0},
        {"NaN", nan, 0, 0, 0, 0},
        {"infinite", inf, INT_MAX, 59, 59, 999},
        {"beyond the hour count", 1e30f, INT_MAX, 59, 59, 999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Converting NaN or a float too large for int is undefined in C++, so those rows expect
        // fixed results: all zero for NaN, and the highest value of each part once the hours
        // exceed INT_MAX.
        const TimeParts t(c.seconds);
        EXPECT_EQ(t.hours(), c.hours);
        EXPECT_EQ(t.minutes(), c.minutes);
        EXPECT_EQ(t.seconds(), c.secs);
        EXPECT_EQ(t.milliseconds(), c.milliseconds);
    }
}

} // namespace
