// The walker's map figure: its draw level follows the way point, its pulse
// runs while the character stands and restarts when it stops, and a rider
// under way is drawn as the picture of his vehicle.

#include "game/town/SubjectRenderable.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/catalogues/VehiclesSceneObject.h"
#include "game/hero/SubjectSceneObject.h"
#include "game/scene/Scene.h"
#include "game/ways/WayPointsFixture.h"
#include "quobel/animation/AnimationFixtures.h"

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

using namespace vanto::quobel_game::vor_lane;
using way_points_fixture::kNode;

namespace {

// A character on a way of two linked points, 100 apart, whose deep levels 40 and 60 differ so that
// the figure's level tells which point it follows.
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
        // The walker shares its points, so the holder's ownership is moved from the fixture's
        // unique pointer into a shared one.
        points = std::shared_ptr<SubjectPointsHolder>(holder().release());
        subject.walker.set_points(points);
        // With true the walker is put on the point and stands there; with false, as in the test
        // below, he sets out and walks.
        subject.walker.set_target("point_1", true);
    }
};

} // namespace

TEST_F(Figure, ThePulseRunsWhileStandingAndTheLevelFollowsThePoint)
{
    SubjectRenderable figure(subject);
    EXPECT_TRUE(figure.pulse_on());
    // The phase swings between 0 and 1, and what goes past an end is cut off, not reflected: 0.5 +
    // 0.6 gives 1.0 and not 0.9. It then falls to 0.75, stops at 0 after 0.8 more, and rises again
    // to 0.3.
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

    // Only the walker is updated here, for 1.2 s in all, which is enough to reach point_2. The
    // figure learns of the arrival in its next update.
    for (int i = 0; i < 12; ++i)
        subject.walker.update(0.1f);
    // The update that finds the character standing again sets the phase to 0 and does not add its
    // own 0.1.
    figure.update(0.1f);
    EXPECT_TRUE(figure.pulse_on()) << "standing again";
    EXPECT_EQ(figure.pulse_phase(), 0.0f) << "the pulse restarts from 0";
    EXPECT_EQ(figure.level(), 60);

    figure.detach();
    figure.update(0.5f);
    EXPECT_EQ(figure.pulse_phase(), 0.0f) << "a figure its character let go of stays still";
}

namespace {

// The town scene with its pictures from a table.
struct PictureTown : Scene {
    PictureTown() : Scene("main") {}
    std::shared_ptr<Kivo::Image> scene_image(const std::string& name) const override
    {
        auto it = images.find(name);
        return it != images.end() ? it->second : nullptr;
    }
    std::map<std::string, std::shared_ptr<Kivo::Image>> images;
};

// A rider between two points 100 apart, with a garage of two vehicles. Each vehicle has a picture
// in its own colour, so one pixel is enough to tell what was drawn.
struct Rider : way_points_fixture::Level {
    std::shared_ptr<PictureTown> town = std::make_shared<PictureTown>();
    std::shared_ptr<VehiclesSceneObject> vehicles = std::make_shared<VehiclesSceneObject>();
    std::shared_ptr<SubjectSceneObject> rider = std::make_shared<SubjectSceneObject>("hero");
    std::shared_ptr<SubjectPointsHolder> points;

    Rider()
    {
        count("2");
        point(1, 50, 50, "point_2");
        point(2, 150, 50);
        set("root/scenes/main/vehicles", "groups", "garage");
        set("root/scenes/main/vehicles/garage", "vehicles", "foot; bicycle");
        town->images["subjects/hero/bicycle_normal"] = anim_test::solid_image(8, 8, 0xFF0000FFu);
        // Walking on foot has a picture as well, so the test can show that the figure leaves it
        // unused and not merely that it was missing.
        town->images["subjects/hero/foot_normal"] = anim_test::solid_image(8, 8, 0xFF00FF00u);
        town->add_object(vehicles);
        town->add_object(rider);
        vehicles->activate();
        points = std::shared_ptr<SubjectPointsHolder>(holder().release());
        rider->walker.set_points(points);
        rider->walker.set_target("point_1", true);
    }
    // Ends the activation made in the constructor while the town and the rider still exist.
    ~Rider() override { vehicles->deactivate(); }

    // Which picture the figure puts on the rider's place over a black map:
    // the figure is red, the bicycle blue, a picture of walking green.
    std::string drawn_at_rider(SubjectRenderable& figure)
    {
        Kivo::MemoryImage map;
        map.Create(200, 100);
        for (int i = 0; i < 200 * 100; ++i)
            map.GetBits()[i] = 0xFF000000u;
        map.BitsChanged();
        {
            Kivo::Graphics g(&map);
            figure.draw(g);
        }
        // The pixel is read where the walker is, so the picture has to cover his own position, not
        // just appear somewhere on the map.
        const vanto::math::Point2<int> at = rider->walker.position();
        const std::uint32_t pixel = map.GetBits()[at.y * 200 + at.x];
        // A channel counts from above half, so a blend that shifts the value a little does not
        // change the answer.
        const auto lit = [pixel](int shift) { return ((pixel >> shift) & 0xFFu) > 0x80u; };
        return lit(16) ? "figure" : lit(0) ? "bicycle" : lit(8) ? "foot" : "nothing";
    }
};

} // namespace

TEST_F(Rider, AFigureUnderWayIsThePictureOfItsVehicleAndOnFootItsOwn)
{
    SubjectRenderable figure(*rider);
    figure.set_image(anim_test::solid_image(8, 8, 0xFFFF0000u));
    // Only the last row, riding and under way together, gives the vehicle's picture; each of the
    // other rows lacks one of the two conditions.
    const struct {
        const char* what;
        const char* vehicle;
        bool walking;
        const char* drawn;
    } rows[] = {
        {"on foot, standing", "foot", false, "figure"},
        {"on foot, under way", "foot", true, "figure"},
        {"riding, standing", "bicycle", false, "figure"},
        {"riding, under way: the vehicle's picture", "bicycle", true, "bicycle"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        rider->set_vehicle("garage", row.vehicle);
        ASSERT_EQ(rider->vehicle(), row.vehicle);
        // Puts the rider back on point_1, standing, because a row before may have left him under
        // way.
        rider->walker.set_target("point_1", true);
        if (row.walking)
            rider->walker.set_target("point_2", false);
        // No update of the figure comes between the change and the drawing, so the right picture
        // has to appear without one.
        EXPECT_EQ(drawn_at_rider(figure), row.drawn);
    }
}
