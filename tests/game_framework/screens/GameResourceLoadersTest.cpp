// The loaders over the game resources find what the resources hold while
// they live, and nothing once they are gone.

#include "game_framework/screens/GameResourceLoaders.h"

#include "game_framework/resources/FakeResourceLoaders.h"
#include "game_framework/resources/GameResources.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

using namespace vanto::quobel_game::gui;
using vanto::quobel_game::GameResources;

// The loaders must hold the resources weakly: a strong reference in one of the four would keep the
// watch below from expiring.
TEST(GameResourceLoaders, FindTheResourcesNamesWhileTheyLiveAndNothingAfter)
{
    platform_test::ScratchFolder scratch;
    const std::string before = platform::CurrentDirectory();
    // The resource folders are given as relative names, so the scratch folder has to be the
    // current one before load() looks for them.
    ASSERT_TRUE(platform::SetCurrentDirectory(scratch.path()));
    for (const char* file : {"data/fonts/main.txt", "data/gui/plate.png"})
        ASSERT_TRUE(platform_test::WriteFileBytes(scratch / file, ""));
    // The fake loaders stand in for real decoding, which is why empty files are enough to give a
    // font and an image.
    auto resources = std::make_shared<GameResources>("data", "data_en", "fonts", "gui", "sounds",
                                                     std::make_shared<resources_test::FakeLoaders>());
    resources->load();
    resources->load_all();

    const auto images = make_image_loader(resources);
    const auto fonts = make_font_loader(resources);
    GameResourcesTextFontLoader text_fonts(resources);
    GameResourcesButtonFontLoader button_fonts(resources);

    EXPECT_EQ(images->load("plate"), resources->get_image("plate"));
    EXPECT_NE(images->load("plate"), nullptr);
    EXPECT_EQ(images->load("main"), nullptr) << "a font is no image";
    ASSERT_NE(fonts->load("main"), nullptr);
    // These two loaders hand out plain pointers, so they are compared with what the shared pointer
    // of the font loader holds.
    EXPECT_EQ(text_fonts.load("main"), fonts->load("main").get());
    EXPECT_EQ(button_fonts.load("main"), fonts->load("main").get());
    EXPECT_EQ(text_fonts.load("none"), nullptr);

    const std::weak_ptr<GameResources> watch = resources;
    resources.reset();
    EXPECT_TRUE(watch.expired()) << "the loaders do not keep the resources alive";
    EXPECT_EQ(images->load("plate"), nullptr);
    EXPECT_EQ(fonts->load("main"), nullptr);
    EXPECT_EQ(text_fonts.load("main"), nullptr);
    EXPECT_EQ(button_fonts.load("main"), nullptr);
    // Done before the end of the scope, where the scratch folder's destructor runs, so the process
    // has left that folder by then.
    platform::SetCurrentDirectory(before);
}
