#include "quobel/psd/PsdExport.h"

#include "framework/display/MemoryImage.h"
#include "platform/ScratchFolder.h"
#include "support/PsdReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vanto::quobel {
namespace {

using psd_test::read_psd;
using psd_test::ReadFile;

std::shared_ptr<Kivo::MemoryImage> image_of(int width, int height, std::initializer_list<std::uint32_t> pixels)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(width, height);
    std::copy(pixels.begin(), pixels.end(), image->GetBits());
    return image;
}

std::shared_ptr<PSDLayer> layer_of(const std::string& name, std::shared_ptr<Kivo::MemoryImage> image,
                                   math::Point2<int> position = {0, 0}, bool visible = true)
{
    auto layer = std::make_shared<PSDLayer>();
    layer->set_name(name);
    layer->set_image(std::move(image));
    layer->set_position(position);
    layer->set_visible(visible);
    return layer;
}

std::vector<std::uint8_t> from_hex(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    std::istringstream in(hex);
    std::string token;
    while (in >> token)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
    return bytes;
}

std::vector<PSDLayerRecord> records_of(std::initializer_list<PSDLayerPtr> layers)
{
    std::vector<PSDLayerRecord> records;
    for (const PSDLayerPtr& layer : layers)
        collect_psd_layers(layer, records);
    return records;
}

TEST(PsdExport, WritesOneLayerExactlyAndMergesItOverWhite)
{
    // An opaque red 2 x 1 layer at (1, 0) on a 2 x 1 canvas: only canvas
    // pixel (1, 0) turns red, the layer's second pixel lies outside.
    const auto records = records_of({layer_of("abc", image_of(2, 1, {0xFFFF0000, 0xFFFF0000}), {1, 0})});
    const std::vector<std::uint8_t> expected = from_hex(
        // header
        "38 42 50 53  00 01  00 00 00 00 00 00  00 04  00 00 00 01  00 00 00 02  00 08  00 03"
        // colour mode data
        " 00 00 00 00"
        // resolution resource
        " 00 00 00 1C  38 42 49 4D  03 ED  00 00  00 00 00 10"
        " 00 48 00 00  00 01  00 02  00 48 00 00  00 01  00 02"
        // layer and mask information, layer info, count -1
        " 00 00 00 88  00 00 00 80  FF FF"
        // the record: rectangle, channels
        " 00 00 00 00  00 00 00 01  00 00 00 01  00 00 00 03  00 04"
        " FF FF 00 00 00 04  00 00 00 00 00 04  00 01 00 00 00 04  00 02 00 00 00 04"
        // blending, opacity, clipping, flags, filler, extra data
        " 38 42 49 4D  6E 6F 72 6D  FF 00 08 00  00 00 00 34  00 00 00 00  00 00 00 28"
        " 00 00 FF FF  00 00 FF FF  00 00 FF FF  00 00 FF FF  00 00 FF FF"
        " 00 00 FF FF  00 00 FF FF  00 00 FF FF  00 00 FF FF  00 00 FF FF"
        " 03 61 62 63"
        // channel image data: alpha, red, green, blue
        " 00 00 FF FF  00 00 FF FF  00 00 00 00  00 00 00 00"
        // global layer mask info
        " 00 00 00 00"
        // merged picture: red, green, blue, alpha planes
        " 00 00  FF FF  FF 00  FF 00  FF FF");
    EXPECT_EQ(psd_file_bytes(2, 1, records), expected);
}

TEST(PsdExport, WritesAGroupAsDividerContentsAndFolder)
{
    auto group = std::make_shared<PSDLayersGroup>("arms");
    group->add_layer(layer_of("left", image_of(1, 1, {0xFF00FF00})));
    auto empty_named = std::make_shared<PSDLayersGroup>("");
    const ReadFile file = read_psd(psd_file_bytes(1, 1, records_of({group, empty_named})));

    ASSERT_EQ(file.layers.size(), 5u);
    const std::pair<std::string, int> expected[] = {
        {"__layer_group_", 3}, {"left", 0}, {"arms", 2}, {"__layer_group_", 3}, {"Unnamed", 2}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.layers[i].name, expected[i].first);
        EXPECT_EQ(file.layers[i].section, expected[i].second);
    }
    // Group records carry no pixels.
    EXPECT_EQ(file.layers[0].right - file.layers[0].left, 0);
    EXPECT_EQ(file.layers[1].green, std::vector<std::uint8_t>{0xFF});
}

TEST(PsdExport, StoresNamesBehindOneLengthByte)
{
    struct Case {
        std::string name;
        std::string stored;
    };
    const Case cases[] = {
        {"", "Unnamed"},
        {"abc", "abc"},
        {"abcd", "abcd"},
        {std::string(300, 'n'), std::string(255, 'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        const ReadFile file = read_psd(psd_file_bytes(1, 1, records_of({layer_of(c.name, nullptr)})));
        ASSERT_EQ(file.layers.size(), 1u);
        EXPECT_EQ(file.layers[0].name, c.stored);
    }
    // "abc" takes four bytes, "abcd" eight: the record grows by four.
    const auto abc = psd_file_bytes(1, 1, records_of({layer_of("abc", nullptr)}));
    const auto abcd = psd_file_bytes(1, 1, records_of({layer_of("abcd", nullptr)}));
    EXPECT_EQ(abcd.size() - abc.size(), 4u);
}

TEST(PsdExport, MergesOnlyVisibleLayersByTheirPixelAlpha)
{
    // A hidden layer is flagged 10 and left out of the merged picture; a
    // half-transparent white pixel over white stays white (128 + 127); a
    // half-transparent black one darkens; the layer opacity does not count.
    auto hidden = layer_of("hidden", image_of(3, 1, {0xFF000000, 0xFF000000, 0xFF000000}), {0, 0}, false);
    auto half = layer_of("half", image_of(2, 1, {0x80FFFFFF, 0x80000000}), {0, 0});
    half->set_opacity(10);
    auto outside = layer_of("outside", image_of(1, 1, {0xFF0000FF}), {-1, 0});
    const ReadFile file = read_psd(psd_file_bytes(3, 1, records_of({hidden, half, outside})));

    ASSERT_EQ(file.layers.size(), 3u);
    EXPECT_EQ(file.layers[0].flags, 10);
    EXPECT_EQ(file.layers[1].flags, 8);
    EXPECT_EQ(file.layers[1].opacity, 10);
    EXPECT_EQ(file.layers[2].left, -1);
    const std::uint8_t dark = static_cast<std::uint8_t>(static_cast<int>(255.0f * (1.0f - 128.0f / 255.0f) + 0.5f));
    EXPECT_EQ(file.red, (std::vector<std::uint8_t>{255, dark, 255}));
    EXPECT_EQ(file.blue, (std::vector<std::uint8_t>{255, dark, 255}));
    EXPECT_EQ(file.alpha, (std::vector<std::uint8_t>{255, 255, 255}));
}

class PsdFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::path(scratch_.path()) / "psd_export";
        std::filesystem::create_directories(folder_);
    }

    // Its own folder: the suite's tests may run at the same time.
    platform_test::ScratchFolder scratch_;
    std::filesystem::path folder_;
};

TEST_F(PsdFiles, ExportWritesOrReplacesTheFileAndSkipsWhatCannotBeWritten)
{
    const std::filesystem::path path = folder_ / "parts.psd";
    {
        std::ofstream old(path, std::ios::binary);
        old << "old";
    }
    const std::vector<PSDLayerPtr> layers{layer_of("body", image_of(1, 1, {0xFF102030}))};
    export_psd(1, 1, layers, path.string());
    const auto written = psd_test::file_bytes(path.string());
    ASSERT_TRUE(written);
    const ReadFile file = read_psd(*written);
    EXPECT_EQ(file.layers.at(0).name, "body");
    EXPECT_EQ(file.red, std::vector<std::uint8_t>{0x10});

    // Nothing to write: no file.
    const std::filesystem::path none = folder_ / "none.psd";
    export_psd(1, 1, {}, none.string());
    export_psd(1, 1, {std::make_shared<BasePSDLayer>()}, none.string());
    EXPECT_FALSE(std::filesystem::exists(none));

    // A folder that does not exist: nothing is written, nothing thrown.
    const std::filesystem::path missing = folder_ / "missing" / "x.psd";
    EXPECT_FALSE(write_psd(1, 1, records_of({layers[0]}), missing.string()));
    EXPECT_NO_THROW(export_psd(1, 1, layers, missing.string()));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

} // namespace
} // namespace vanto::quobel
