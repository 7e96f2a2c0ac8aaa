// The walker on a hand-driven clock: frames of walking along a route,
// turning, placing, the speed rules, distances and the saved form.

#include "game/hero/WayWalkController.h"

#include "game/hero/SubjectSceneObject.h"

#include "game/subject/ByteFixtures.h"
#include "game/ways/WayPointsFixture.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vanto::quobel_game::vor_lane;
using namespace byte_fixtures;
using vanto::math::Point2;
using way_points_fixture::kNode;

namespace {

// Fixture with a small net of points and one walker on it. The holder is shared, so a test can
// give the same points to further walkers of its own. The numbers below count on the default speed
// of 100 units a second: 0.01 s is one unit of way.
struct Walk : way_points_fixture::Level {
    std::shared_ptr<SubjectPointsHolder> points;
    WayWalkController walker;

    // point_1 (0, 0) - point_2 (100, 0) - point_3 (200, 0) in a row;
    // point_4 (50, 100) linked to both ends of the first segment;
    // point_5 (100, 20) beyond point_2, and the diagonal point_6 (3, 4).
    Walk()
    {
        count("6");
        // Links are named at one end alone, yet they are walked in both directions: a later test
        // turns round on the way to point_2 and comes back to point_1.
        point(1, 0, 0, "point_2; point_4; point_6");
        point(2, 100, 0, "point_3; point_4; point_5");
        point(3, 200, 0);
        point(4, 50, 100);
        point(5, 100, 20);
        // This point lies 5 units from point_1 on the negative side, so half the way gives x =
        // -1.5 and shows how a negative half is rounded.
        point(6, -3, -4);
        points = std::shared_ptr<SubjectPointsHolder>(holder().release());
        walker.set_points(points);
    }

    // Makes n separate updates and not one of n * dt, because the listener's count depends on the
    // number of updates and not on the time passed.
    void frames(int n, float dt)
    {
        for (int i = 0; i < n; ++i)
            walker.update(dt);
    }
};

struct Counter : WayWalkController::WalkListener {
    int frames = 0;
    void on_walked(float) override { ++frames; }
};

} // namespace

TEST_F(Walk, OneUnitAFrameAtSpeedOneHundredRoundedEachFrame)
{
    Counter listener;
    walker.set_listener(&listener);
    // With true the walker is put on the point at once; with false the point becomes the goal that
    // later updates walk to.
    walker.set_target("point_1", true);
    EXPECT_EQ(walker.position(), Point2<int>(0, 0));
    walker.set_target("point_2", false);
    walker.update(0.01f);
    EXPECT_EQ(walker.to(), "point_2");
    EXPECT_EQ(walker.position(), Point2<int>(1, 0));
    frames(98, 0.01f);
    EXPECT_EQ(walker.position(), Point2<int>(99, 0));
    EXPECT_EQ(walker.from(), "point_1");
    // The hundredth unit ends the segment: the point reached becomes from(), and to() and the
    // target are emptied in the same update, while the way stays for one more.
    walker.update(0.01f);
    EXPECT_EQ(walker.position(), Point2<int>(100, 0));
    EXPECT_EQ(walker.from(), "point_2");
    EXPECT_TRUE(walker.to().empty());
    EXPECT_TRUE(walker.target().empty());
    // 1 + 98 + 1 updates walked. The one after the arrival does not walk, so it must not add to
    // the count.
    EXPECT_EQ(listener.frames, 100);
    walker.update(0.01f);
    EXPECT_FALSE(walker.way().has_value()) << "the way goes the frame after the arrival";
    EXPECT_EQ(listener.frames, 100);

    // Halves round away from zero: 2.5 of 5 toward (-3, -4) is (-1.5, -2).
    walker.set_target("point_1", true);
    walker.set_target("point_6", false);
    walker.update(0.025f);
    EXPECT_EQ(walker.position(), Point2<int>(-2, -2));
}

TEST_F(Walk, AStepAcrossAPointCarriesIntoTheNextSegment)
{
    walker.set_target("point_1", true);
    walker.set_target("point_5", false);
    walker.update(1.1f); // 110: 100 to point_2 and 10 of the 20 to point_5
    EXPECT_EQ(walker.from(), "point_2");
    EXPECT_EQ(walker.to(), "point_5");
    EXPECT_FLOAT_EQ(walker.progress(), 10.0f);
    EXPECT_EQ(walker.position(), Point2<int>(100, 10));
    // This asks for 500 units where 10 are left; the surplus is dropped at the last point.
    walker.update(5.0f);
    EXPECT_EQ(walker.position(), Point2<int>(100, 20)) << "the end of the route stops the walk";
    EXPECT_EQ(walker.from(), "point_5");
}

TEST_F(Walk, TurningAroundAndKeepingOn)
{
    walker.set_target("point_1", true);
    walker.set_target("point_3", false);
    walker.update(0.3f);
    ASSERT_FLOAT_EQ(walker.progress(), 30.0f);

    // Equal lengths from both ends of the segment: keep heading to point_2.
    walker.set_target("point_4", false);
    // Both ends are about 111.8 from point_4 (50 across, 100 along y). The 30 back to point_1 and
    // the 70 on to point_2 do not enter this choice; with them, turning back would win.
    EXPECT_EQ(walker.from(), "point_1");
    EXPECT_EQ(walker.to(), "point_2");
    EXPECT_FLOAT_EQ(walker.progress(), 30.0f);

    // Back to point_1 is shorter from point_1: turn, 70 of 100 walked.
    walker.set_target("point_1", false);
    EXPECT_EQ(walker.from(), "point_2");
    EXPECT_EQ(walker.to(), "point_1");
    // Progress is measured from from(), so swapping the ends turns 30 into 100 - 30 = 70 and the
    // walker does not jump.
    EXPECT_FLOAT_EQ(walker.progress(), 70.0f);
    walker.update(0.1f);
    EXPECT_EQ(walker.position(), Point2<int>(20, 0));
    walker.update(0.3f);
    EXPECT_EQ(walker.position(), Point2<int>(0, 0));
    EXPECT_EQ(walker.from(), "point_1");
    EXPECT_TRUE(walker.target().empty());
}

TEST_F(Walk, ATargetAtTheStandingPointEndsAtOnce)
{
    walker.set_target("point_2", true);
    walker.set_target("point_2", false);
    // Setting the goal does not compare it with the point stood at. The goal stays set until the
    // next update finds nothing to walk.
    EXPECT_EQ(walker.target(), "point_2");
    walker.update(0.01f);
    EXPECT_TRUE(walker.target().empty());
    EXPECT_FALSE(walker.way().has_value());
    EXPECT_EQ(walker.position(), Point2<int>(100, 0));
}

TEST_F(Walk, NoRouteAndUnplacedWalkersStandStill)
{
    // Before a placement from() is empty, so a route has no start and a whole second moves
    // nothing.
    walker.set_target("point_3", false);
    walker.update(1.0f);
    EXPECT_EQ(walker.position(), Point2<int>(0, 0)) << "never placed";
    walker.set_target("point_9", true);
    EXPECT_TRUE(walker.from().empty()) << "an unknown point places nothing";

    walker.set_target("point_3", true);
    walker.set_target("point_9", false); // no such point
    walker.update(0.01f);
    EXPECT_TRUE(walker.target().empty());
    EXPECT_EQ(walker.position(), Point2<int>(200, 0));
}

TEST_F(Walk, SpeedIsCappedAndBadSpeedsKeepTheOneBefore)
{
    EXPECT_EQ(walker.speed(), 100.0f);
    // The rows run in order on one walker, so the kept value depends on the rows before: 0, -5 and
    // NaN all leave the 180 of the third row. The last row is the cap itself, which is accepted.
    const float cases[][2] = {
        {4000.0f, 2500.0f}, {3000.0f, 2500.0f}, {180.0f, 180.0f}, {0.0f, 180.0f}, {-5.0f, 180.0f},
        {std::numeric_limits<float>::quiet_NaN(), 180.0f}, {2500.0f, 2500.0f},
    };
    for (const auto& [asked, kept] : cases) {
        walker.set_speed(asked);
        EXPECT_EQ(walker.speed(), kept) << asked;
    }
}

TEST_F(Walk, DistancesFollowTheRouteFromThePosition)
{
    // A route's length is 0 or more, so -1 can mark "no distance" without being mistaken for one.
    EXPECT_EQ(walker.distance_to("point_3"), -1.0f) << "not placed";
    walker.set_target("point_1", true);
    EXPECT_FLOAT_EQ(walker.distance_to("point_3"), 200.0f);
    EXPECT_FLOAT_EQ(walker.distance_to("point_1"), 0.0f);
    EXPECT_EQ(walker.distance_to("point_9"), -1.0f);
    walker.set_target("point_3", false);
    walker.update(0.3f);
    EXPECT_FLOAT_EQ(walker.distance_to("point_3"), 170.0f) << "from point_2 on, plus the 70 to it";
    // Here the part of the segment does count: 30 back to point_1, against 70 on to point_2 and
    // 100 back again.
    EXPECT_FLOAT_EQ(walker.distance_to("point_1"), 30.0f) << "back through point_1 is shorter";
}

TEST_F(Walk, DeepLevelIsThePointStoodAtOrLastPassed)
{
    set(kNode + "/point_1", "deep_level", "5");
    set(kNode + "/point_2", "deep_level", "9");
    EXPECT_EQ(walker.current_deep_level(), 0);
    walker.set_target("point_1", true);
    EXPECT_EQ(walker.current_deep_level(), 5);
    walker.set_target("point_3", false);
    // 120 units lead 20 past point_2, so the level is taken from the point behind the walker and
    // not from point_3 ahead.
    walker.update(1.2f);
    EXPECT_EQ(walker.current_deep_level(), 9);
}

TEST_F(Walk, SavedFormRoundTripsAndAReadWalkerFinishesItsSegmentFirst)
{
    walker.set_speed(50.0f);
    walker.set_target("point_1", true);
    walker.set_target("point_3", false);
    walker.update(0.5f);
    vanto::io::OMemoryStream out(false);
    walker.write(out);
    // The order of the saved form: a zero word, speed, x, y, from, to, target and the progress on
    // the segment. Half a second at speed 50 gives 25 for both x and the progress.
    const std::string expected = u32_bytes(0) + f32_bytes(50.0f) + u32_bytes(25) + u32_bytes(0) +
                                 str_bytes("point_1") + str_bytes("point_2") + str_bytes("point_3") +
                                 f32_bytes(25.0f);
    EXPECT_EQ(out.data(), expected);

    WayWalkController back;
    back.set_points(points);
    vanto::io::IMemoryStream in(expected, false);
    back.read(in);
    // The route is not part of the saved form. It has to be found again from the saved names.
    EXPECT_FALSE(back.way().has_value());
    EXPECT_EQ(back.position(), Point2<int>(25, 0));
    // 1.6 s at the saved speed of 50 is 80 units: 75 finish the segment to point_2 and 5 go into
    // the next, hence x = 105.
    back.update(1.6f);
    EXPECT_EQ(back.from(), "point_2");
    EXPECT_EQ(back.to(), "point_3");
    EXPECT_EQ(back.position(), Point2<int>(105, 0));
}

TEST_F(Walk, ShortSavedFormsKeepWhatWasRead)
{
    WayWalkController back;
    back.set_points(points);
    // Placed elsewhere first, so that the values checked below can come from the stream alone.
    back.set_target("point_3", true);
    const std::string whole = u32_bytes(0) + f32_bytes(180.0f) + u32_bytes(7) + u32_bytes(8) + str_bytes("point_1") +
                              str_bytes("point_2") + str_bytes("") + f32_bytes(1.0f);
    // Keeps the zero word (4), the speed (4), x and y (8) and "point_1" with its four length bytes
    // (11), then cuts two bytes into the length of the next text.
    vanto::io::IMemoryStream in(whole.substr(0, 4 + 4 + 8 + 11 + 2), false, 0);
    back.read(in);
    EXPECT_EQ(back.speed(), 180.0f);
    EXPECT_EQ(back.position(), Point2<int>(7, 8));
    EXPECT_EQ(back.from(), "point_1");
    EXPECT_TRUE(back.to().empty()) << "the cut text is not taken";
}

TEST_F(Walk, PointsLostUnderASaveLeaveTheWalkerStanding)
{
    struct Case { const char* what; std::string from, to, target; Point2<int> stands; const char* walks_to; };
    // An unknown to() puts the walker back on from(), at x 0 and not the saved 40, and keeps the
    // goal. An unknown from() leaves no place to start a route, so the saved position stays and
    // the goal is dropped.
    const Case cases[] = {
        {"unknown to: stands at from and walks on", "point_1", "point_12", "point_3", {0, 0}, "point_3"},
        {"unknown from: stays where it is", "point_12", "point_2", "point_3", {40, 0}, ""},
    };
    for (const Case& c : cases) {
        WayWalkController back;
        back.set_points(points);
        vanto::io::IMemoryStream in(u32_bytes(0) + f32_bytes(100.0f) + u32_bytes(40) + u32_bytes(0) + str_bytes(c.from) +
                                        str_bytes(c.to) + str_bytes(c.target) + f32_bytes(40.0f),
                                    false);
        back.read(in);
        // An update of no time settles the lost names without walking, so the standing place can
        // be checked apart from the movement.
        back.update(0.0f);
        EXPECT_EQ(back.position(), c.stands) << c.what;
        EXPECT_EQ(back.target(), c.walks_to) << c.what;
        back.update(0.5f);
        EXPECT_EQ(back.position().x, c.stands.x + (*c.walks_to ? 50 : 0)) << c.what;
    }
}

TEST_F(Walk, TheSubjectSavesItsKeyVehicleAndWalkerAndKeepsWhatWasReadWhenCut)
{
    SubjectSceneObject subject("hero");
    subject.walker.set_points(points);
    subject.walker.set_target("point_2", true);
    vanto::io::OMemoryStream out(false);
    subject.write(out);
    const std::string walker = u32_bytes(0) + f32_bytes(100.0f) + u32_bytes(100) + u32_bytes(0) +
                               str_bytes("point_2") + str_bytes("") + str_bytes("") + f32_bytes(0.0f);
    // Two zero words come before the key, the vehicle group and the vehicle; the walker's own form
    // follows last.
    const std::string expected = u32_bytes(0) + u32_bytes(0) + str_bytes("hero") + str_bytes("") + str_bytes("") + walker;
    EXPECT_EQ(out.data(), expected);

    const std::string other = u32_bytes(0) + u32_bytes(0) + str_bytes("rival") + str_bytes("vehicles") +
                              str_bytes("bicycle") + walker;
    // This subject is given no points, and the point's name is still read: reading does not need
    // the points to be there.
    SubjectSceneObject back;
    vanto::io::IMemoryStream in(other, false);
    back.read(in);
    EXPECT_EQ(back.subject_key(), "rival");
    EXPECT_EQ(back.vehicle(), "bicycle");
    EXPECT_EQ(back.walker.from(), "point_2");

    SubjectSceneObject cut;
    // Keeps both words (8), "rival" (9) and "vehicles" (12) with their length bytes, and cuts
    // three bytes into the vehicle's length. The walker behind it is then not read either.
    vanto::io::IMemoryStream short_in(other.substr(0, 8 + 9 + 12 + 3), false, 0);
    cut.read(short_in);
    EXPECT_EQ(cut.subject_key(), "rival");
    EXPECT_EQ(cut.vehicle_group(), "vehicles");
    EXPECT_TRUE(cut.vehicle().empty());
    EXPECT_TRUE(cut.walker.from().empty());
}
