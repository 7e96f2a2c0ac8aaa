// The scene's own sounds over the headless mixer: dialog lines from the
// scene's group or the level's sound folder, and the money-spent sound.

#include "game/scene/SceneActions.h"

#include "game/scene/SceneSoundFixture.h"

#include "game/scene/SceneResources.h"
#include "game_framework/resources/ResourcesLoader.h"
#include "quobel/Sound.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vanto::quobel_game::vor_lane;

namespace {

struct SceneSounds : scene_test::SceneSoundFixture {
    // The uses of the file's sound id beyond the one this call adds.
    static int file_uses(const std::string& path)
    {
        const int id = vanto::quobel::load_sound(path);
        const int uses = vanto::quobel::sound_use_count(id);
        vanto::quobel::release_sound(id);
        return uses - 1;
    }
};

} // namespace

TEST_F(SceneSounds, ADialogLineComesFromTheScenesGroupOrElseTheLevelsSoundFolder)
{
    const std::string hello = write_level_sound("hello");
    EXPECT_NE(scene->play_dialog_sound("hello"), vanto::quobel::invalid_play_id) << "no group: the level's file";
    EXPECT_EQ(scene->play_dialog_sound("nothing"), vanto::quobel::invalid_play_id);

    auto resources = std::make_shared<SceneResourcesObject>();
    scene->add_object(resources);
    resources->ensure_loader();
    while (resources->loader()->load_next()) {
    }
    const int id = resources->loader()->get_sound_id("sounds/hello");
    ASSERT_NE(id, vanto::quobel::invalid_sound_id);
    const int uses = vanto::quobel::sound_use_count(id);
    EXPECT_NE(scene->play_dialog_sound("hello"), vanto::quobel::invalid_play_id);
    EXPECT_EQ(vanto::quobel::sound_use_count(id), uses) << "played from the group, not loaded again by name";
}

TEST_F(SceneSounds, SpentMoneyIsHeardEvenWithoutEffects)
{
    const std::string coins = write_level_sound("money_spent");
    const int before = file_uses(coins);
    scene->on_action(MoneySpentAction("shop", 4.0f));
    EXPECT_EQ(file_uses(coins), before + 1);
}
