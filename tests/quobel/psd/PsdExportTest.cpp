#include "quobel/psd/PsdExport.h"

#include "framework/display/MemoryImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace vanto::quobel {
namespace {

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

// A reader of its own for the files the exporter writes: it walks every
// section by its stored lengths and fails on anything that does not add up.
struct ReadLayer {
    int top, left, bottom, right;
    int opacity;
    int flags;
    std::string name;
    int section = 0; // 0 none, 2 folder, 3 divider
    std::vector<std::uint8_t> alpha, red, green, blue;
};

struct ReadFile {
    int width = 0, height = 0;
    std::vector<ReadLayer> layers;
    std::vector<std::uint8_t> red, green, blue, alpha;
};

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : b_(bytes) {}

    std::uint32_t u(int size)
    {
        if (at_ + size > b_.size())
            throw std::runtime_error("past the end");
        std::uint32_t v = 0;
        for (int i = 0; i < size; ++i)
            v = v << 8 | b_[at_++];
        return v;
    }
    std::int32_t s32() { return static_cast<std::int32_t>(u(4)); }
    std::int16_t s16() { return static_cast<std::int16_t>(u(2)); }
    std::string text(std::size_t n)
    {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s.push_back(static_cast<char>(u(1)));
        return s;
    }
    std::vector<std::uint8_t> bytes(std::size_t n)
    {
        std::vector<std::uint8_t> v;
        for (std::size_t i = 0; i < n; ++i)
            v.push_back(static_cast<std::uint8_t>(u(1)));
        return v;
    }
    std::size_t at() const { return at_; }
    bool done() const { return at_ == b_.size(); }

private:
    const std::vector<std::uint8_t>& b_;
    std::size_t at_ = 0;
};

void expect(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(what);
}

ReadFile read_psd(const std::vector<std::uint8_t>& bytes)
{
    Reader r(bytes);
    ReadFile file;
    expect(r.text(4) == "8BPS", "signature");
    expect(r.u(2) == 1, "version");
    r.bytes(6);
    expect(r.u(2) == 4, "channels");
    file.height = static_cast<int>(r.u(4));
    file.width = static_cast<int>(r.u(4));
    expect(r.u(2) == 8 && r.u(2) == 3, "depth and mode");
    expect(r.u(4) == 0, "colour mode data");
    const std::uint32_t resources = r.u(4);
    r.bytes(resources);

    const std::uint32_t section = r.u(4);
    const std::size_t section_start = r.at();
    const std::uint32_t info = r.u(4);
    const std::size_t info_start = r.at();
    const int count = -r.s16();
    expect(count >= 0, "count sign");
    std::vector<std::array<std::uint32_t, 4>> lengths;
    for (int i = 0; i < count; ++i) {
        ReadLayer layer;
        layer.top = r.s32();
        layer.left = r.s32();
        layer.bottom = r.s32();
        layer.right = r.s32();
        expect(r.u(2) == 4, "channel count");
        std::array<std::uint32_t, 4> channel{};
        for (int c = 0; c < 4; ++c) {
            expect(r.s16() == c - 1, "channel id");
            channel[c] = r.u(4);
        }
        lengths.push_back(channel);
        expect(r.text(4) == "8BIM" && r.text(4) == "norm", "blend");
        layer.opacity = static_cast<int>(r.u(1));
        expect(r.u(1) == 0, "clipping");
        layer.flags = static_cast<int>(r.u(1));
        r.u(1);
        const std::uint32_t extra = r.u(4);
        const std::size_t extra_start = r.at();
        expect(r.u(4) == 0, "mask data");
        const std::uint32_t ranges = r.u(4);
        r.bytes(ranges);
        const std::size_t name_start = r.at();
        const std::uint32_t length = r.u(1);
        layer.name = r.text(length);
        const std::size_t name_size = (length + 4) / 4 * 4;
        while (r.at() < name_start + name_size)
            expect(r.u(1) == 0, "name padding");
        if (r.at() < extra_start + extra) {
            expect(r.text(4) == "8BIM" && r.text(4) == "lsct" && r.u(4) == 4, "section divider");
            layer.section = static_cast<int>(r.u(4));
        }
        expect(r.at() == extra_start + extra, "extra data length");
        file.layers.push_back(layer);
    }
    for (int i = 0; i < count; ++i) {
        ReadLayer& layer = file.layers[i];
        const std::size_t pixels =
            static_cast<std::size_t>(layer.bottom - layer.top) * static_cast<std::size_t>(layer.right - layer.left);
        std::vector<std::uint8_t>* planes[] = {&layer.alpha, &layer.red, &layer.green, &layer.blue};
        for (int c = 0; c < 4; ++c) {
            expect(lengths[i][c] == pixels + 2, "channel length");
            expect(r.u(2) == 0, "channel compression");
            *planes[c] = r.bytes(pixels);
        }
    }
    expect(r.at() == info_start + info, "layer info length");
    expect(r.u(4) == 0, "global mask");
    expect(r.at() == section_start + section, "layer and mask length");
    expect(r.u(2) == 0, "image compression");
    const std::size_t plane = static_cast<std::size_t>(file.width) * file.height;
    file.red = r.bytes(plane);
    file.green = r.bytes(plane);
    file.blue = r.bytes(plane);
    file.alpha = r.bytes(plane);
    expect(r.done(), "trailing bytes");
    return file;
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
        folder_ = std::filesystem::path(VORLANE_TEST_OUTPUT_DIR) / "psd_export";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }

    std::optional<std::vector<std::uint8_t>> file_bytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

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
    const auto written = file_bytes(path);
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
