// The colour of a tintable layer: its conversion to RGB, its text and
// stream forms and the preset holder.

#include "game/subject/ByteFixtures.h"
#include "game/subject/LayerFixtures.h"
#include "game/subject/PartColor.h"
#include "support/PiecesBuf.h"

#include "vanto/io/InputStream.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using namespace vanto::quobel_game::vor_lane;
using namespace byte_fixtures;

namespace {

// std::to_string writes each channel as decimal digits, so a failed comparison shows readable
// numbers. The order red, green, blue, alpha must match the expected strings in the table.
std::string rgb(const Kivo::Color& c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha);
}

} // namespace

TEST(PartColor, ConvertsHueLighterAndDarkerToRgb)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One sixth of the hue circle, the edge between the first two sectors, where red and green are
    // both full.
    const float t1 = 1.0f / 6.0f;
    const struct {
        PartColor color;
        // These switch the second and third components on. The same {0, 0.5, 0.5} gives 128,64,64
        // with both set and plain red with neither.
        bool lighter, darker;
        const char* expected;
    } rows[] = {
        {{0.1f, 0, 0}, false, false, "255,152,0,255"}, // 152.99... truncated
        {{t1, 0, 0}, false, false, "255,255,0,255"},   // a bound belongs to the upper sector
        {{0.25f, 0, 0}, false, false, "128,255,0,255"},
        {{0.5f, 0, 0}, false, false, "0,255,255,255"},
        {{0.75f, 0, 0}, false, false, "127,0,255,255"},
        {{1.0f, 0, 0}, false, false, "255,0,0,255"},
        {{0.0f, 0, 0}, false, false, "255,0,0,255"},
        {{0.0f, 0.5f, 0}, true, false, "255,128,128,255"},
        {{0.0f, 0.5f, 0.5f}, true, true, "128,64,64,255"},
        {{0.0f, 0.5f, 0.5f}, false, false, "255,0,0,255"}, // the bare hue
        {preset_part_color, true, true, "255,255,255,255"},
        // Colours read from a save are not clamped: the conversion clamps
        // them, a NaN counting as 0.
        {{1.7f, 2.0f, -3.0f}, true, true, "255,255,255,255"},
        {{nan, nan, nan}, true, true, "255,0,0,255"},
        {{-0.5f, 0.0f, 4.0f}, true, true, "0,0,0,255"},
    };
    // Half a sector is 127.5: red, falling at hue 0.25, gives 128, while red, rising at hue 0.75,
    // gives 127. Lighter is applied before darker: at hue 0 a lighter of 0.5 lifts green and blue
    // to 128, then a darker of 0.5 brings 255,128,128 down to 128,64,64. Clamping turns {1.7, 2,
    // -3} into {1, 1, 0}, which is white, and {-0.5, 0, 4} into {0, 0, 1}, which is black.
    for (const auto& row : rows) {
        SCOPED_TRACE(format_part_color(row.color));
        EXPECT_EQ(rgb(color_to_rgb(row.color, row.lighter, row.darker)), row.expected);
    }
}

TEST(PartColor, ParsesAndFormatsTheTextForm)
{
    const struct {
        const char* text;
        std::vector<float> numbers;
    } lists[] = {
        {"0.5; 1; 0", {0.5f, 1.0f, 0.0f}},
        {"0.5;1;0;", {0.5f, 1.0f, 0.0f}},
        {"0.5 1 0", {0.5f, 0.0f}}, // any one character separates, here the 1
        {"  +0.25 ,-2", {0.25f, -2.0f}},
        {"", {}},
        {"x; 1", {}},
        {"nan; 0; 0", {}},
        {"0.5; -inf; 1", {0.5f}},
        {"-.5;-0", {-0.5f, -0.0f}},
    };
    // Parsing stops at the first thing that is no finite number and keeps what came before, so
    // "0.5; -inf; 1" yields just 0.5. Since -0.0f equals 0.0f, the last row does not check the
    // sign of its zero.
    for (const auto& row : lists) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parse_float_list(row.text), row.numbers);
    }

    const struct {
        const char* text;
        PartColor color;
    } colours[] = {
        {"1.5; -2; 0.25", {1.0f, 0.0f, 0.25f}},
        {"0.5; 1", {0.0f, 0.0f, 0.0f}}, // a wrong count is black, not the caller's default
        {"0.5; 1; 0; 0.3", {0.0f, 0.0f, 0.0f}},
        {"0.1; 0.2; 0.3", {0.1f, 0.2f, 0.3f}},
        {"inf; 0; 0.5", {0.0f, 0.0f, 0.0f}}, // no number a stream reads
    };
    // A colour needs exactly three numbers, each clamped to 0..1: "1.5; -2; 0.25" becomes 1, 0,
    // 0.25. Two or four numbers give black.
    for (const auto& row : colours) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parse_part_color(row.text), row.color);
    }

    EXPECT_EQ(format_part_color(preset_part_color), "0.00; 1.00; 0.00");
    // The text keeps two rounded decimals, so 0.126 comes back from it as 0.13 and a colour can
    // change slightly on its way through text.
    EXPECT_EQ(format_part_color({0.126f, 0.5f, 1.0f}), "0.13; 0.50; 1.00");
}

TEST(PartColor, DiffersOnAnyComponentAndOnNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(part_colors_differ({0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}));
    EXPECT_TRUE(part_colors_differ({0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.31f}));
    EXPECT_TRUE(part_colors_differ({0.1f, 0.2f, 0.3f}, {0.11f, 0.2f, 0.3f}));
    // NaN is unequal to itself, so a colour holding one counts as changed even against an
    // identical copy.
    EXPECT_TRUE(part_colors_differ({nan, 0.2f, 0.3f}, {nan, 0.2f, 0.3f}));
}

TEST(PartColor, ReadsAnyVersionWordAndTheEscapedListCount)
{
    // One saved colour is 16 bytes: a version word and three floats. The version 7 here, and the 0
    // and 1 further down, must make no difference to the reading.
    const std::string colour = u32_bytes(7) + f32_bytes(0.25f) + f32_bytes(0.5f) + f32_bytes(2.0f);
    {
        vanto::io::IMemoryStream in(colour, false);
        PartColor read;
        read_part_color(in, read);
        EXPECT_TRUE(in.good());
        EXPECT_EQ(read, (PartColor{0.25f, 0.5f, 2.0f})); // stored as read, not clamped
    }
    {
        // Cut after the hue: the hue is taken, the rest keep their values.
        vanto::io::IMemoryStream in(colour.substr(0, 10), false, 0);
        // The 10 bytes cover the version, the hue and half of the next float. The starting values
        // are unlike those in the stream, so it shows which components were overwritten.
        PartColor read{0.9f, 0.8f, 0.7f};
        read_part_color(in, read);
        EXPECT_FALSE(in.good());
        EXPECT_EQ(read, (PartColor{0.25f, 0.8f, 0.7f}));
    }

    const std::string second = u32_bytes(0) + f32_bytes(0.75f) + f32_bytes(0.0f) + f32_bytes(0.0f);
    const std::string third = u32_bytes(1) + f32_bytes(-1.0f) + f32_bytes(0.125f) + f32_bytes(1.0f);
    const PartColor c1{0.25f, 0.5f, 2.0f}, c2{0.75f, 0.0f, 0.0f}, c3{-1.0f, 0.125f, 1.0f};
    std::string many;
    for (int i = 0; i < 1025; ++i)
        many += second;
    const struct {
        const char* name;
        std::string bytes;
        bool good;
        // What the reader must leave behind. A list that fails anywhere ends up empty, even if its
        // first colours were complete.
        PartColors colors;
    } lists[] = {
        {"plain count", u32_bytes(2) + colour + second, true, {c1, c2}},
        {"one", u32_bytes(1) + third, true, {c3}},
        {"three, one of them twice", u32_bytes(4) + third + colour + third + second, true, {c3, c1, c3, c2}},
        {"escaped count", u32_bytes(0xFFFFFFFEu) + u32_bytes(2) + colour + second, true, {c1, c2}},
        {"escape without its count", u32_bytes(0xFFFFFFFEu), false, {}},
        {"count beyond the bytes", u32_bytes(3) + colour + second, false, {}},
        {"the last colour cut short", u32_bytes(2) + colour + second.substr(0, 15), false, {}},
        {"empty", u32_bytes(0), true, {}},
        {"more than are taken at once", u32_bytes(1025) + many, true, PartColors(1025, c2)},
        {"cut short after more than are taken at once", u32_bytes(1025) + many.substr(0, many.size() - 1), false, {}},
    };
    for (const auto& row : lists) {
        SCOPED_TRACE(row.name);
        {
            // From a buffer that holds the whole list.
            vanto::io::IMemoryStream in(row.bytes, false, 0);
            // Starts with one colour in it, so the test also notices a reader that appends instead
            // of replacing.
            PartColors read{preset_part_color};
            read_part_colors(in, read);
            EXPECT_EQ(in.good(), row.good);
            EXPECT_EQ(read, row.colors);
        }
        // As a file hands it out: the whole list in its buffer, or its
        // count and colours split across the buffer's refills anywhere.
        // What follows the list is read where it starts.
        const std::string after = u32_bytes(0x5EA1u);
        // The largest input is 4 + 1025 * 16 + 4 = 16408 bytes, so the first size holds any row in
        // one piece. 5, 7 and 23 are no multiples of 4, which puts the breaks inside words and
        // floats as well as between them.
        for (const std::size_t piece : {std::size_t{4096 * 8}, std::size_t{5}, std::size_t{7}, std::size_t{23}}) {
            SCOPED_TRACE(piece);
            // The marker is added to good rows alone. Behind a truncated list its bytes would fill
            // the gap, and the read would no longer fail.
            test_support::PiecesBuf pieces(row.bytes + (row.good ? after : std::string()), piece);
            vanto::io::IStream in;
            in.attach(&pieces);
            in.exceptions(0);
            PartColors read{preset_part_color};
            read_part_colors(in, read);
            EXPECT_EQ(in.good(), row.good);
            if (!row.good)
                continue;
            EXPECT_EQ(read, row.colors);
            std::uint32_t next = 0;
            in >> next;
            // Getting the marker back proves that the reader took the list's bytes and none beyond
            // them, even when it reads in bulk.
            EXPECT_EQ(next, 0x5EA1u);
        }
        {
            // A colour at a time, from a plain buffer the stream cannot look into.
            std::stringbuf plain(row.bytes);
            vanto::io::IStream in(&plain);
            in.exceptions(0);
            PartColors read{preset_part_color};
            read_part_colors(in, read);
            EXPECT_EQ(in.good(), row.good);
            // After a failure the contents are compared in the whole-buffer case above, not here.
            if (row.good)
                EXPECT_EQ(read, row.colors);
        }
    }

    vanto::io::OMemoryStream out(false);
    write_part_colors(out, {PartColor{0.25f, 0.5f, 2.0f}});
    // Writing uses the plain count and version 0, and stores the 2.0 unclamped.
    EXPECT_EQ(out.data(), u32_bytes(1) + u32_bytes(0) + f32_bytes(0.25f) + f32_bytes(0.5f) + f32_bytes(2.0f));
}

TEST(PartColor, TheHolderCreatesAMissingPresetWithTheDefaultText)
{
    subject_test::SubjectProperties properties;
    const std::string node = "root/subjects/hero/boy_set/head/set_1/default_color_1";
    properties.set(node, "default_color_1", "0.5; 0.25; 0.125");
    SubjectColorPropertyHolder holder(subjects_property_manager_id, node);
    ASSERT_TRUE(holder.bound());
    EXPECT_EQ(holder.get_color("default_color_1", preset_part_color), (PartColor{0.5f, 0.25f, 0.125f}));
    // Asking for a missing key returns the default and also stores its text, which the next line
    // looks for in the property set.
    EXPECT_EQ(holder.get_color("default_color_3", preset_part_color), preset_part_color);
    EXPECT_EQ(properties.get(node, "default_color_3"), "0.00; 1.00; 0.00");

    holder.set_color("default_color_3", {0.2f, 0.4f, 0.6f});
    EXPECT_EQ(properties.get(node, "default_color_3"), "0.20; 0.40; 0.60");

    SubjectColorPropertyHolder unbound("no_such_manager", node);
    EXPECT_FALSE(unbound.bound());
    // Without a property manager the holder hands back the caller's default.
    EXPECT_EQ(unbound.get_color("default_color_1", {0.3f, 0.3f, 0.3f}), (PartColor{0.3f, 0.3f, 0.3f}));
}
