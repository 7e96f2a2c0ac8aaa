// Character pictures drawn from real subject data: the box and the crop,
// tinted masks, the drawing order, what draws nothing, and presets shared
// by the pictures of one subject.

#include "game/subject/LayerFixtures.h"
#include "game/subject/SubjectCreater.h"
#include "game/subject/SubjectImage.h"

#include "framework/display/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

using namespace vanto::quobel_game::vor_lane;
using subject_test::FakeImageLoader;
using subject_test::layer_document;

namespace {

const std::string subject_render_folder = "hero";

struct SubjectRenderTest : ::testing::Test {
    std::shared_ptr<vanto::quobel::xml::Document> document = layer_document({
        {"boy_set/head/1/face", "100; 40", "5"},
        {"boy_set/head/1/hair_fill_white", "100; 40", "6"},
        {"boy_set/shirt/1/cloth", "0; 0", "0"},
        {"boy_set/shirt/2/nothing", "", ""},
        {"boy_set/shirt/3/cloth", "0; 0", "9"},
        {"boy_set/hat/1/hat", "100; 40", "6"},
    });
    std::shared_ptr<SubjectCreater> creater = std::make_shared<SubjectCreater>(
        [this](const std::string&) -> std::shared_ptr<const vanto::quobel::xml::Document> { return document; });
    std::shared_ptr<FakeImageLoader> loader = std::make_shared<FakeImageLoader>();
    SubjectImage image;

    void SetUp() override
    {
        set_subject_data_provider(creater);
        loader->pictures["character/hero/boy_set/head/1/face"] = {60, 50, 0xFF0000FFu}; // blue
        // The hair mask over the face's top left.
        loader->pictures["character/hero/boy_set/head/1/hair_fill_white"] = {30, 10, 0xFFFFFFFFu};
        loader->pictures["character/hero/boy_set/shirt/1/cloth"] = {8, 8, 0xFF00FF00u};
        loader->pictures["character/hero/boy_set/shirt/3/cloth"] = {8, 8, 0xFF00FF00u};
        loader->pictures["character/hero/boy_set/hat/1/hat"] = {60, 5, 0xFFFFFF00u};
        ASSERT_TRUE(image.create("boy_set", "hero", subject_render_folder, loader));
    }
    void TearDown() override
    {
        image.release();
        set_subject_data_provider(nullptr);
    }
};

std::uint32_t subject_render_pixel(const std::shared_ptr<Kivo::Image>& picture, int x, int y)
{
    auto* memory = dynamic_cast<Kivo::MemoryImage*>(picture.get());
    if (!memory)
        return 0xDEADBEEFu;
    return memory->GetBits()[y * memory->GetWidth() + x];
}

// The channels within the rounding of the framework's blend (a blit over
// transparent black loses a step or two).
::testing::AssertionResult looks_like(std::uint32_t actual, std::uint32_t expected)
{
    for (int shift : {24, 16, 8, 0}) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (a < e - 3 || a > e + 3)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(SubjectRenderTest, ACroppedPortraitFitsItsBoxAndAWholeOneKeepsTheOrigin)
{
    image.set_part_set("head", 0);
    const std::shared_ptr<Kivo::Image> cropped = image.render_parts({"head"}, true);
    ASSERT_NE(cropped, nullptr);
    EXPECT_EQ(cropped->GetWidth(), 60);
    EXPECT_EQ(cropped->GetHeight(), 50);
    EXPECT_TRUE(looks_like(subject_render_pixel(cropped, 0, 49), 0xFF0000FFu));

    const std::shared_ptr<Kivo::Image> whole = image.render_parts({"head"}, false);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetWidth(), 160);
    EXPECT_EQ(whole->GetHeight(), 90);
    EXPECT_EQ(subject_render_pixel(whole, 99, 40), 0u); // transparent outside the layers
    EXPECT_TRUE(looks_like(subject_render_pixel(whole, 100, 89), 0xFF0000FFu));
}

TEST_F(SubjectRenderTest, AMaskTakesItsChannelsColourAndAMissingColourItsFirstPreset)
{
    image.set_part_set("head", 0);
    image.set_part_colors("head", {PartColor{0.0f, 0.0f, 0.0f}}); // pure red
    std::shared_ptr<Kivo::Image> picture = image.render_parts({"head"}, true);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(looks_like(subject_render_pixel(picture, 10, 5), 0xFFFF0000u));  // the mask over the face
    EXPECT_TRUE(looks_like(subject_render_pixel(picture, 10, 20), 0xFF0000FFu)); // the face below it

    image.set_part_colors("head", {PartColor{0.0f, 0.0f, 0.5f}}); // half dark
    picture = image.render_parts({"head"}, true);
    const Kivo::Color dark(static_cast<int>(subject_render_pixel(picture, 10, 5)));
    EXPECT_NEAR(dark.red, 128, 1);
    EXPECT_EQ(dark.green, 0);

    image.set_part_colors("head", {}); // a short list, as a save may hold
    picture = image.render_parts({"head"}, true);
    EXPECT_TRUE(looks_like(subject_render_pixel(picture, 10, 5), 0xFFFFFFFFu)) << "the preset left white";

    // A mask without a colour of its own is not left white when its
    // variant's first preset is a colour (the eyes of a body that took a
    // head's shorter list).
    subject_test::SubjectProperties properties;
    image.release();
    ASSERT_TRUE(image.create("boy_set", "hero", subject_render_folder, loader));
    image.set_default_colors("head", 0, 0, {PartColor{0.33333334f, 0.0f, 0.0f}}); // green
    picture = image.render_parts({"head"}, true);
    EXPECT_TRUE(looks_like(subject_render_pixel(picture, 10, 5), 0xFF00FF00u));
    image.release(); // while the property set is there
}

TEST_F(SubjectRenderTest, LevelsDrawInAscendingOrderAndOneLevelInListOrder)
{
    image.set_part_set("head", 0);
    image.set_part_set("hat", 0);
    image.set_part_colors("head", {PartColor{0.0f, 0.0f, 0.0f}});
    // The hair (level 6) and the hat (level 6) share a level: the later
    // name in the list draws over the earlier.
    EXPECT_TRUE(looks_like(subject_render_pixel(image.render_parts({"head", "hat"}, true), 10, 2), 0xFFFFFF00u));
    EXPECT_TRUE(looks_like(subject_render_pixel(image.render_parts({"hat", "head"}, true), 10, 2), 0xFFFF0000u));
    // The face (level 5) stays under the hat (level 6) whatever the order.
    EXPECT_TRUE(looks_like(subject_render_pixel(image.render_parts({"hat", "head"}, true), 40, 2), 0xFFFFFF00u));
    EXPECT_TRUE(looks_like(subject_render_pixel(image.render_parts({"head", "hat"}, true), 40, 2), 0xFFFFFF00u));
}

TEST_F(SubjectRenderTest, NothingToDrawGivesNoPicture)
{
    EXPECT_EQ(image.create_image(), nullptr); // no choices
    EXPECT_EQ(image.render_parts({"head", "nose"}, false), nullptr);

    // An index from a save at or beyond the count, and an empty slot.
    image.choices()["head"] = PartChoice{7, {}};
    EXPECT_EQ(image.render_parts({"head"}, false), nullptr);
    image.set_part_set("shirt", 1);
    EXPECT_EQ(image.get_part_set("shirt"), 1);
    EXPECT_EQ(image.render_parts({"shirt"}, false), nullptr);

    SubjectImage uncreated;
    uncreated.choices()["head"] = PartChoice{0, {}};
    EXPECT_EQ(uncreated.create_image(), nullptr);
}

TEST_F(SubjectRenderTest, TheWholePictureIsCachedUntilTheLookChanges)
{
    image.set_part_set("shirt", 0);
    const std::shared_ptr<Kivo::Image> first = image.create_image();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(image.create_image(), first);
    image.set_part_set("shirt", 2);
    const std::shared_ptr<Kivo::Image> second = image.create_image();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->GetWidth(), 8);
}

TEST_F(SubjectRenderTest, PresetsAreSharedByThePicturesOfOneSubjectAndKeptInTheProperties)
{
    subject_test::SubjectProperties properties;
    image.release();
    ASSERT_TRUE(image.create("boy_set", "hero", subject_render_folder, loader));
    SubjectImage other;
    ASSERT_TRUE(other.create("boy_set", "hero", subject_render_folder, loader));
    EXPECT_EQ(creater->use_count(subject_render_folder, "hero", "boy_set"), 2);

    const PartColor green{0.33f, 0.1f, 0.2f};
    image.set_default_colors("head", 0, 2, {green, green}); // one layer: the second colour is unused
    EXPECT_EQ(other.get_default_colors("head", 0, 2), (PartColors{green}));
    EXPECT_EQ(properties.get("root/subjects/hero/boy_set/head/set_1/default_color_1", "default_color_3"),
              "0.33; 0.10; 0.20");
    // The look stays; a preset beyond four and a variant beyond the count change nothing.
    EXPECT_EQ(image.get_part_set("head"), -1);
    image.set_default_colors("head", 0, 4, {PartColor{}});
    image.set_default_colors("head", 1, 0, {PartColor{}});
    EXPECT_EQ(other.get_default_colors("head", 0, 0), (PartColors{preset_part_color}));
    other.release();
    image.release(); // while the property set is there
    EXPECT_EQ(properties.managers.find(subjects_property_manager_id), nullptr);
}
