// The walker's map figure: its draw level follows the way point, and its
// pulse runs while the character stands and restarts when it stops.

#include "game/town/SubjectRenderable.h"

#include "game/hero/SubjectSceneObject.h"
#include "game/ways/WayPointsFixture.h"

#include <gtest/gtest.h>

using namespace vanto::quobel_game::vor_lane;
using way_points_fixture::kNode;

namespace {

struct Figure : way_points_fixture::Level {
    SubjectSceneObject subject{"hero"};
    std::shared_ptr<SubjectPointsHolder> points;

    Figure()
    {
        count("2");
        point(1, 0, 0, "point_2");
        point(2, 100, 0);
        set(kNode + "/point_1", "deep_level", "40");
        set(kNode + "/point_2", "deep_level", "60");
        points = std::shared_ptr<SubjectPointsHolder>(holder().release());
        subject.walker.set_points(points);
        subject.walker.set_target("point_1", true);
    }
};

} // namespace

TEST_F(Figure, ThePulseRunsWhileStandingAndTheLevelFollowsThePoint)
{
    SubjectRenderable figure(subject);
    EXPECT_TRUE(figure.pulse_on());
    const float steps[][2] = {{0.5f, 0.5f}, {0.6f, 1.0f}, {0.25f, 0.75f}, {0.8f, 0.0f}, {0.3f, 0.3f}};
    for (const auto& [dt, phase] : steps) {
        figure.update(dt);
        EXPECT_FLOAT_EQ(figure.pulse_phase(), phase) << dt;
    }
    EXPECT_EQ(figure.level(), 40);

    subject.walker.set_target("point_2", false);
    figure.update(0.1f);
    EXPECT_FALSE(figure.pulse_on()) << "no pulse while walking";
    EXPECT_EQ(figure.pulse_phase(), 0.0f);

    for (int i = 0; i < 12; ++i)
        subject.walker.update(0.1f);
    figure.update(0.1f);
    EXPECT_TRUE(figure.pulse_on()) << "standing again";
    EXPECT_EQ(figure.pulse_phase(), 0.0f) << "the pulse restarts from 0";
    EXPECT_EQ(figure.level(), 60);

    figure.detach();
    figure.update(0.5f);
    EXPECT_EQ(figure.pulse_phase(), 0.0f) << "a figure its character let go of stays still";
}
