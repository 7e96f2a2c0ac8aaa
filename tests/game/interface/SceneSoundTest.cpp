// Scene sounds: the scene's own resource group first, the level's sound
// file when the scene has no resources object.

#include "game/scene/Helpers.h"

#include "game/scene/SceneSoundFixture.h"

#include "game/scene/SceneResources.h"
#include "game_framework/resources/ResourcesLoader.h"
#include "quobel/Sound.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vanto::quobel_game::vor_lane;

namespace {

struct SceneSound : scene_test::SceneSoundFixture {
    void write_click() { write_level_sound("click"); }
};

} // namespace

TEST_F(SceneSound, TheLevelFileServesASceneWithoutResources)
{
    write_click();
    EXPECT_NE(play_scene_sound("click", *scene), vanto::quobel::invalid_play_id);
    EXPECT_EQ(play_scene_sound("other", *scene), vanto::quobel::invalid_play_id) << "no file";
}

TEST_F(SceneSound, TheScenesGroupPlaysWhatItLoaded)
{
    write_click();
    auto resources = std::make_shared<SceneResourcesObject>();
    scene->add_object(resources);
    resources->ensure_loader();
    ASSERT_NE(resources->loader(), nullptr);
    while (resources->loader()->load_next()) {
    }
    const int id = resources->loader()->get_sound_id("sounds/click");
    ASSERT_NE(id, vanto::quobel::invalid_sound_id);
    // Played from the group: no new use of the file (loading the file by
    // name would add one).
    const int uses = vanto::quobel::sound_use_count(id);
    EXPECT_NE(play_scene_sound("click", *scene), vanto::quobel::invalid_play_id);
    EXPECT_EQ(vanto::quobel::sound_use_count(id), uses);
    EXPECT_EQ(play_scene_sound("other", *scene), vanto::quobel::invalid_play_id) << "unknown here and on disk";
}
