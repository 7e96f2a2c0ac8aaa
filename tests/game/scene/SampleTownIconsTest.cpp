// The town map's signs and effects in the packed sample content: the icon
// and effect animations with the timings their renderables rely on, the town
// hall's animation and the town hall's job icon.

#include "game/scene/SceneAssembly.h"

#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/samples/PackedSampleScreens.h"
#include "game/town/SceneObjectRenderable.h"
#include "game_framework/resources/ResourcesLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vanto::quobel_game::vor_lane;

namespace {

struct SampleTownIcons : sample_fixture::PackedSampleScreens {
    void SetUp() override
    {
        PackedSampleScreens::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        create_main_scene("main", [](const std::string& name) { return std::make_shared<Scene>(name); }, scene);
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(scene->resources(), nullptr);
        ASSERT_NE(scene->resources()->loader(), nullptr);
        while (scene->resources()->loader()->load_next()) {
        }
    }
    // The media go before the application that made them.
    void TearDown() override
    {
        scene.reset();
        PackedSampleScreens::TearDown();
    }
    vanto::quobel::a3d::AnimationRef animation(const std::string& name)
    {
        return scene->resources()->get_animation_resource(name);
    }

    std::shared_ptr<Scene> scene;
};

} // namespace

TEST_F(SampleTownIcons, TheIconAndEffectAnimationsHaveTheTimingsTheirRenderablesUse)
{
    const struct {
        const char* name;
        float min_play, max_play; // 0: a looping icon, any length
    } rows[] = {
        {"icons/job", 0, 0},
        {"icons/home", 0, 0},
        // Longer than the moment the hero vanishes and appears.
        {"gui/common/teleport", 0.5f, 2.0f},
        // Longer than the held frame, so that a released alarm plays on.
        {"gui/common/not_eat_alarm", 1.5f, 4.0f},
        {"anims/ratusha", 0.5f, 4.0f},
        {"gui/common/current_task", 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto found = animation(row.name);
        ASSERT_NE(found, nullptr);
        EXPECT_GT(found->play_time(), row.min_play);
        if (row.max_play > 0) {
            EXPECT_LT(found->play_time(), row.max_play);
        }
    }

    // The town hall, drawn from its position, measures its picture.
    A3dSceneObjectRenderable hall(animation("anims/ratusha"));
    hall.set_position({700, 160});
    EXPECT_EQ(hall.dimensions(), vanto::math::Dimensions2<int>(200, 170));
    EXPECT_TRUE(hall.hit_test({800, 300})) << "the hall's front";
    EXPECT_FALSE(hall.hit_test({702, 162})) << "the sky beside the tower";
}

TEST_F(SampleTownIcons, TheTownHallHasItsJobIconAndTexturesAreNoResourcesOfTheirOwn)
{
    EXPECT_NE(scene->resources()->get_image_resource("gui/icons/job/ratusha_normal"), nullptr);
    EXPECT_EQ(scene->resources()->get_image_resource("gui/common/texture_1_teleport"), nullptr)
        << "an animation's texture is no resource of its own";
}
