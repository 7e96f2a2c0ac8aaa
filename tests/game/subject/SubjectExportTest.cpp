// The design exports of a character picture: the layered PSD file read back
// layer by layer, and the PNG pictures of links and lone parts.

#include "game/subject/LayerFixtures.h"
#include "game/subject/SubjectCreater.h"
#include "game/subject/SubjectImage.h"
#include "platform/ScratchFolder.h"
#include "support/PsdReader.h"

#include "framework/imagelib/ImageLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using subject_test::FakeImageLoader;
using subject_test::layer_document;
using subject_test::SubjectProperties;

namespace {

namespace fs = std::filesystem;

struct SubjectExportTest : ::testing::Test {
    SubjectProperties properties;
    std::shared_ptr<vanto::quobel::xml::Document> document;
    std::shared_ptr<SubjectCreater> creater = std::make_shared<SubjectCreater>(
        [this](const std::string&) -> std::shared_ptr<const vanto::quobel::xml::Document> { return document; });
    std::shared_ptr<FakeImageLoader> loader = std::make_shared<FakeImageLoader>();
    SubjectImage image;
    // Its own folder: the suite's tests may run at the same time.
    platform_test::ScratchFolder scratch;
    fs::path folder = fs::path(scratch.path()) / "subject_export";

    void SetUp() override
    {
        set_subject_data_provider(creater);
    }
    void TearDown() override
    {
        image.release();
        set_subject_data_provider(nullptr);
    }

    void picture(const std::string& layer, int w, int h, std::uint32_t colour)
    {
        loader->pictures["character/hero/boy_set/" + layer] = {w, h, colour};
    }
    void create() { ASSERT_TRUE(image.create("boy_set", "hero", "hero", loader)); }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        if (fs::exists(folder / "boy_set"))
            for (const auto& entry : fs::directory_iterator(folder / "boy_set"))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Four parts: "body" (level -1); "aura", whose only variant has a tinted
// layer but no main layer; "cape", whose first slot is empty and whose
// second is at level -3; and "head" (level 5) with two variants, the second
// with three tinted layers.
TEST_F(SubjectExportTest, PsdHoldsEveryPartAndVariantInTheirOrderWithOnlyTheChosenVisible)
{
    document = layer_document({
        {"boy_set/head/1/face", "10; 20", "5"},
        {"boy_set/head/1/hair_fill_white", "10; 20", "6"},
        {"boy_set/head/2/face", "12; 20", "5"},
        {"boy_set/head/2/hair_fill_white", "12; 20", "6"},
        {"boy_set/head/2/eyes_fill_white_2", "14; 24", "6"},
        {"boy_set/head/2/brow_fill_white_3", "14; 22", "6"},
        {"boy_set/body/1/torso", "0; 30", "-1"},
        {"boy_set/aura/1/glow_fill_white", "4; 4", "9"},
        {"boy_set/cape/1/nothing", "", ""},
        {"boy_set/cape/2/cloak", "2; 28", "-3"},
    });
    picture("head/1/face", 20, 20, 0xFF0000FFu);
    picture("head/1/hair_fill_white", 20, 5, 0xFFFFFFFFu);
    picture("head/2/face", 20, 20, 0xFFFF0000u);
    picture("head/2/hair_fill_white", 20, 5, 0xFFFFFFFFu);
    picture("head/2/eyes_fill_white_2", 6, 2, 0xFFFFFFFFu);
    picture("head/2/brow_fill_white_3", 6, 1, 0xFFFFFFFFu);
    picture("body/1/torso", 30, 40, 0xFF00FF00u);
    picture("aura/1/glow_fill_white", 8, 8, 0xFFFFFFFFu);
    picture("cape/2/cloak", 26, 44, 0xFF808080u);
    create();
    image.set_part_set("head", 1);
    image.set_part_set("body", 0);
    image.set_part_set("cape", 1);
    // "aura" has no choice: none of its layers is visible.

    const fs::path path = folder / "deep" / "boy_set.psd";
    image.export_psd(path.string());
    const auto bytes = psd_test::file_bytes(path.string());
    ASSERT_TRUE(bytes) << "the folders of the path are created";
    const psd_test::ReadFile file = psd_test::read_psd(*bytes);
    const std::vector<std::string> paths = psd_test::layer_paths(file);

    struct Expected {
        std::string path;
        bool visible;
        int left, top, width, height;
    };
    // Bottom first, as stored: parts by level (a missing first variant or
    // main layer counts 0, equal levels in name order), variants and
    // tinted layers last first, "contour" over them.
    const Expected expected[] = {
        {"boy_set/body/1/contour", true, 0, 30, 30, 40},
        {"boy_set/aura/1/fill_white", false, 4, 4, 8, 8},
        {"boy_set/aura/1/contour", false, 0, 0, 0, 0},
        {"boy_set/cape/2/contour", true, 2, 28, 26, 44},
        {"boy_set/head/2/fill_white_3", true, 14, 22, 6, 1},
        {"boy_set/head/2/fill_white_2", true, 14, 24, 6, 2},
        {"boy_set/head/2/fill_white", true, 12, 20, 20, 5},
        {"boy_set/head/2/contour", true, 12, 20, 20, 20},
        {"boy_set/head/1/fill_white", false, 10, 20, 20, 5},
        {"boy_set/head/1/contour", false, 10, 20, 20, 20},
    };
    std::vector<std::size_t> pixel_layers;
    for (std::size_t i = 0; i < file.layers.size(); ++i)
        if (file.layers[i].section == 0)
            pixel_layers.push_back(i);
    ASSERT_EQ(pixel_layers.size(), std::size(expected));
    for (std::size_t k = 0; k < pixel_layers.size(); ++k) {
        const psd_test::ReadLayer& layer = file.layers[pixel_layers[k]];
        SCOPED_TRACE(expected[k].path);
        EXPECT_EQ(paths[pixel_layers[k]], expected[k].path);
        EXPECT_EQ(layer.flags, expected[k].visible ? 8 : 10);
        EXPECT_EQ(layer.left, expected[k].left);
        EXPECT_EQ(layer.top, expected[k].top);
        EXPECT_EQ(layer.right - layer.left, expected[k].width);
        EXPECT_EQ(layer.bottom - layer.top, expected[k].height);
    }
    // The groups: the set, four parts and six variants; no group for the
    // empty slot of "cape".
    EXPECT_EQ(file.layers.size(), pixel_layers.size() + 2 * 10);
    // The layer carries its picture: the chosen head is red.
    const psd_test::ReadLayer& red_face = file.layers[pixel_layers[7]];
    EXPECT_EQ(red_face.red.front(), 0xFF);
    EXPECT_EQ(red_face.blue.front(), 0x00);
    // The canvas reaches the farthest right and bottom edges of all layers.
    EXPECT_EQ(file.width, 32);
    EXPECT_EQ(file.height, 72);
}

TEST_F(SubjectExportTest, PsdOfLayersBeyondWhatTheFormatHoldsIsNotWritten)
{
    document = layer_document({{"boy_set/body/1/torso", "40000; 0", "0"}});
    picture("body/1/torso", 2, 2, 0xFF00FF00u);
    create();
    const fs::path path = folder / "far.psd";
    image.export_psd(path.string());
    EXPECT_FALSE(fs::exists(path));

    // Nor anything for an image that was never created.
    SubjectImage blank;
    blank.export_psd((folder / "blank.psd").string());
    EXPECT_FALSE(fs::exists(folder / "blank.psd"));
}

std::uint32_t subject_export_pixel(const Kivo::ImageLib::Image& png, int x, int y)
{
    return png.GetBits()[y * png.GetWidth() + x];
}

// The channels within the rounding of the framework's blend over a clear
// picture.
::testing::AssertionResult looks_like(std::uint32_t actual, std::uint32_t expected)
{
    for (int shift : {24, 16, 8, 0}) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (a < e - 3 || a > e + 3)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

// The link "clothes" lists a missing part, "pants" (3 variants, the first
// with a mask tinted red by its first preset), "shirt" (2 variants) and
// "hat" (3 variants); "head" is in no link.
TEST_F(SubjectExportTest, PngPicturesPerLinkVariantStopAtTheShortMember)
{
    const std::string node = "root/subjects/hero/boy_set";
    properties.set(node, "links", "clothes");
    properties.set(node + "/links/clothes", "links", "ghost; pants; shirt; hat");
    properties.set(node + "/pants/set_1/default_color_1", "default_color_1", "0; 0; 0");
    document = layer_document({
        {"boy_set/pants/1/pants", "0; 0", "1"},
        {"boy_set/pants/1/stripe_fill_white", "0; 4", "2"},
        {"boy_set/pants/2/pants", "0; 0", "1"},
        {"boy_set/pants/3/pants", "0; 0", "1"},
        {"boy_set/shirt/1/shirt", "0; -2", "3"},
        {"boy_set/shirt/2/shirt", "0; -2", "3"},
        {"boy_set/hat/1/hat", "10; 0", "4"},
        {"boy_set/hat/2/hat", "10; 0", "4"},
        {"boy_set/hat/3/hat", "10; 0", "4"},
        {"boy_set/head/1/face", "5; 5", "0"},
        {"boy_set/head/2/nothing", "", ""},
    });
    for (int v = 1; v <= 3; ++v) {
        picture("pants/" + std::to_string(v) + "/pants", 4, 4, 0xFF00FF00u);
        picture("hat/" + std::to_string(v) + "/hat", 2, 2, 0xFFFFFF00u);
    }
    picture("pants/1/stripe_fill_white", 2, 2, 0xFFFFFFFFu);
    picture("shirt/1/shirt", 4, 2, 0xFF0000FFu);
    picture("shirt/2/shirt", 4, 2, 0xFF0000FFu);
    picture("head/1/face", 3, 3, 0xFF808080u);
    create();

    image.export_png(folder.string());
    // The link's three variants and the lone head's first; its second slot
    // draws nothing and writes nothing.
    EXPECT_EQ(files(), (std::vector<std::string>{"clothes_1.png", "clothes_2.png", "clothes_3.png", "head_1.png"}));

    struct Expected {
        std::string file;
        int width, height;
    };
    const Expected sizes[] = {
        {"clothes_1.png", 12, 8}, // from the shirt's top at -2 to the mask's bottom, out to the hat
        {"clothes_2.png", 12, 6},
        {"clothes_3.png", 4, 4}, // the shirt has no third variant: neither it nor the hat is drawn
        {"head_1.png", 3, 3},
    };
    for (const Expected& e : sizes) {
        SCOPED_TRACE(e.file);
        std::unique_ptr<Kivo::ImageLib::Image> png(
            Kivo::ImageLib::ReadPNGImage((folder / "boy_set" / e.file).string()));
        ASSERT_NE(png, nullptr);
        EXPECT_EQ(png->GetWidth(), e.width);
        EXPECT_EQ(png->GetHeight(), e.height);
    }
    std::unique_ptr<Kivo::ImageLib::Image> first(
        Kivo::ImageLib::ReadPNGImage((folder / "boy_set" / "clothes_1.png").string()));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(looks_like(subject_export_pixel(*first, 0, 0), 0xFF0000FFu));  // the shirt, moved by the box's top
    EXPECT_TRUE(looks_like(subject_export_pixel(*first, 1, 3), 0xFF00FF00u));  // the pants
    EXPECT_TRUE(looks_like(subject_export_pixel(*first, 0, 6), 0xFFFF0000u));  // the mask in its preset's red
    EXPECT_TRUE(looks_like(subject_export_pixel(*first, 11, 3), 0xFFFFFF00u)); // the hat
    EXPECT_EQ(subject_export_pixel(*first, 6, 3) >> 24, 0u);     // nothing between them

    // The exports changed nothing in the picture's choices.
    EXPECT_TRUE(image.choices().empty());
}

} // namespace
