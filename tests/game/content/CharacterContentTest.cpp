// The hero's figure in the packed sample content: both character sets
// build through the game's builder from the hero's folder, with the parts
// the new hero chooses, the "clothes" link, and tinted layers that take the
// presets of the subjects file.

#include "game/app/GamePaths.h"
#include "game/app/HeroImageSet.h"
#include "game/subject/SubjectCreater.h"
#include "game/subject/SubjectImage.h"

#include "game/samples/PackedSampleScreens.h"

#include "LoadedGameResources.h"
#include "framework/display/MemoryImage.h"
#include "game_framework/screens/GameResourceLoaders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vanto::quobel_game;
using namespace vanto::quobel_game::vor_lane;

namespace {

struct CharacterContent : sample_fixture::PackedSampleScreens {
    std::shared_ptr<SubjectCreater> creater = std::make_shared<SubjectCreater>();
    std::shared_ptr<GameResources> game;

    void SetUp() override
    {
        PackedSampleScreens::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        game = game_content_test::loaded_game_resources();
        set_subject_data_provider(creater);
    }
    void TearDown() override
    {
        set_subject_data_provider(nullptr);
        game.reset(); // its pictures before the application
        PackedSampleScreens::TearDown();
    }
};

Kivo::Color pixel_at(Kivo::Image& image, int x, int y)
{
    auto& memory = dynamic_cast<Kivo::MemoryImage&>(image);
    return Kivo::Color(static_cast<int>(memory.GetBits()[y * memory.GetWidth() + x]));
}

} // namespace

TEST_F(CharacterContent, TheBoyAndTheGirlBuildTheirFiguresWithTintedLayers)
{
    const auto loader = std::make_shared<gui::GameResourcesImageLoader>(game);
    for (const char* set : {"boy_set", "girl_set"}) {
        SCOPED_TRACE(set);
        SubjectImage image;
        build_hero_image_set(set, loader, image);
        ASSERT_TRUE(image.created());
        for (const char* part : {"body", "head", "shirt", "shoe"})
            EXPECT_GE(image.get_part_set(part), 0) << part;
        EXPECT_GE(image.get_part_set(std::string(set) == "boy_set" ? "pantaloons" : "skirt"), 0);
        EXPECT_EQ(image.get_part_set("clothes"), image.get_part_set("shirt"));

        const std::shared_ptr<Kivo::Image> figure = image.create_image();
        ASSERT_NE(figure, nullptr);
        // The right edge of the widest layer: the body, or the girl's long hair.
        EXPECT_EQ(figure->GetWidth(), std::string(set) == "boy_set" ? 52 : 54);
        EXPECT_EQ(figure->GetHeight(), 120);

        // The head tints two masks, the face's skin first and then the hair;
        // the top of the hair is white in its mask: it shows the preset.
        PartColors head;
        ASSERT_TRUE(image.get_part_colors("head", head));
        ASSERT_EQ(head.size(), 2u);
        EXPECT_NE(head[1], preset_part_color);
        const Kivo::Color expected = color_to_rgb(head[1], true, true);
        const Kivo::Color drawn = pixel_at(*figure, 32, 4);
        EXPECT_NEAR(drawn.red, expected.red, 4);
        EXPECT_NEAR(drawn.green, expected.green, 4);
        EXPECT_NEAR(drawn.blue, expected.blue, 4);
        EXPECT_EQ(drawn.alpha, 255);
    }
    // The boy's trousers have two tinted layers, the belt's one nested below the variant.
    SubjectImage boy;
    build_hero_image_set("boy_set", loader, boy);
    PartColors trousers;
    ASSERT_TRUE(boy.get_part_colors("pantaloons", trousers));
    EXPECT_EQ(trousers.size(), 2u);
}
