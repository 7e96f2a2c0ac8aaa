// The game's three resource groups walked from the data folders.

#include "game_framework/resources/GameResources.h"

#include "game_framework/resources/FakeResourceLoaders.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

using resources_test::FakeLoaders;
using vanto::quobel_game::GameResources;
using vanto::quobel_game::ResourceInfo;

// Builds a small tree in a scratch folder, makes that the working folder, and follows one
// GameResources from the walk through stepping to lookups, unloading and reloading. The
// constructor's relative paths resolve against the working folder, so the previous one is saved
// first and put back last.
TEST(GameResources, WalksOnceStepsFontsGuiSoundsAndServesEachFromItsGroup)
{
    platform_test::ScratchFolder scratch;
    const std::string before = platform::CurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory(scratch.path()));
    for (const char* file : {"data/fonts/main.txt", "data/gui/a.png", "data/gui/b.png", "data_de/gui/b.png",
                             "data/sounds/click.wav"})
        ASSERT_TRUE(platform_test::WriteFileBytes(scratch / file, ""));

    auto fake = std::make_shared<FakeLoaders>();
    // No .png here: the walk passes images on without their extension.
    fake->missing = {"data/gui/a"};
    GameResources resources("data", "data_de", "fonts", "gui", "sounds", fake);
    resources.load();
    // Five files but four entries, because the b of data_de takes the place of the b of data.
    EXPECT_EQ(resources.resource_count(), 4u);

    // Walked once: a file added later is not seen by a second load.
    ASSERT_TRUE(platform_test::WriteFileBytes(scratch / "data/gui/c.png", ""));
    resources.load();
    EXPECT_EQ(resources.resource_count(), 4u);

    std::vector<ResourceInfo> list;
    resources.get_list(list);
    // The list runs gui, fonts, sounds, although stepping starts with the fonts.
    const std::vector<ResourceInfo> expected = {{1, "a", "data/gui/a", false},
                                                {1, "b", "data_de/gui/b", false},
                                                {3, "main", "data/fonts/main.txt", false},
                                                {4, "click", "data/sounds/click.wav", false}};
    EXPECT_EQ(list, expected);

    // One entry per group and call at the boundaries: fonts' last entry and
    // gui's first go in one call.
    std::vector<std::pair<bool, std::uint32_t>> steps;
    bool more = true;
    while (more) {
        more = resources.load_step();
        steps.emplace_back(more, resources.loaded_count());
    }
    // The first call loads main and fails on a, so one is loaded; the second loads b and click,
    // which makes three and leaves nothing to do.
    EXPECT_EQ(steps, (std::vector<std::pair<bool, std::uint32_t>>{{true, 1}, {false, 3}}));
    EXPECT_EQ(resources.resource_count(), 3u); // a failed
    EXPECT_EQ(resources.loaded_count(), resources.resource_count());

    EXPECT_NE(resources.get_font("main"), nullptr);
    // Each name exists, but in another group: main is a font, and b below is an image and no
    // sound.
    EXPECT_EQ(resources.get_image("main"), nullptr);
    EXPECT_NE(resources.get_image("b"), nullptr);
    EXPECT_EQ(resources.get_image("a"), nullptr);
    EXPECT_NE(resources.get_sound_id("click"), -1);
    EXPECT_EQ(resources.get_sound_id("b"), -1);
    EXPECT_EQ(resources.get_music_id("click"), -1);

    resources.unload("b");
    ResourceInfo info;
    ASSERT_TRUE(resources.gui().get_info("b", info));
    EXPECT_TRUE(info.delay_load);
    resources.load_now("b");
    // One load came from stepping and one from load_now(); unloading asks the loader for nothing.
    EXPECT_EQ(fake->calls_of("data_de/gui/b"), 2);

    platform::SetCurrentDirectory(before);
}
