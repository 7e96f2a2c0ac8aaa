// Part choices of a character picture, its links, the try-on mode and its
// stream form.

#include "game/subject/ByteFixtures.h"
#include "game/subject/FakeSubjectData.h"
#include "game/subject/SubjectImage.h"

#include "support/PiecesBuf.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vanto::quobel_game::vor_lane;
using subject_test::preset_color;
using subject_test::ProviderScope;

namespace {

// The buffer sizes a part list is read through: a memory stream (0), and a
// file-like buffer handing its bytes out in pieces that hold the whole list
// or split its words and colours anywhere.
constexpr std::size_t read_pieces[] = {0, 4096 * 8, 5, 7, 23};

// The parts read from the bytes through `piece`, and whether the stream
// stayed good.  A whole list is followed by a word in the file-like buffer,
// which a good read leaves next.
bool read_parts_through(const std::string& bytes, std::size_t piece, PartChoices& read, bool whole = true)
{
    // The word follows only a whole list. After a cut one it would stand in for missing bytes:
    // "second part cut short" lacks just its colour count, and this word would be read as that
    // count.
    const std::string after = whole ? u32_bytes(0x5EA1u) : std::string();
    if (piece == 0) {
        vanto::io::IMemoryStream in(bytes, false, 0);
        read_subject_parts(in, read);
        return in.good();
    }
    test_support::PiecesBuf pieces(bytes + after, piece);
    vanto::io::IStream in;
    // With the exception mask at 0, a failed read is left for good() to report. The cut lists need
    // this, since their callers expect a false return.
    in.attach(&pieces);
    in.exceptions(0);
    read_subject_parts(in, read);
    // A failed list returns before the check of the next word, because a cut list has no word
    // after it.
    if (!in.good())
        return false;
    // Starting at 0 keeps a failed read of the word from passing as a match.
    std::uint32_t next = 0;
    in >> next;
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
    // A wrong word fails the test although the function still returns true.
    EXPECT_EQ(next, 0x5EA1u) << "the list read " << piece << " bytes at a time ends where it should";
    return true;
}

// The order of the members matters: the image is declared after the provider's scope, so it is
// destroyed first, while the provider is still in place.
struct SubjectImageTest : ::testing::Test {
    ProviderScope scope;
    SubjectImage image;

    void SetUp() override
    {
        // The number of variants is the length of each list, and each number is how many colour
        // layers that variant has. Variants are indexed from 0, so "shirt" accepts 0 to 2 and its
        // index 2 has two layers.
        auto& data = *scope.provider->data;
        data.add_part("head", {1, 1});          // two variants
        data.add_part("shirt", {1, 3, 2});      // variant 1 has three layers
        data.add_part("pantaloons", {2, 2});
        data.add_link("clothes", {"shirt", "pantaloons"});
        // A link to a link: "outfit" reaches "shirt" and "pantaloons" only through "clothes", so
        // the tests also cover nested expansion.
        data.add_link("outfit", {"clothes"});
        ASSERT_TRUE(image.create("boy_set", "hero", "data/gui/character/hero", nullptr));
    }

    // Preset 0 of a variant, the colours a part is expected to hold right after set_part_set
    // selects that variant.
    PartColors first_presets(const std::string& part, std::uint32_t variant)
    {
        return scope.provider->data->default_colors(part, variant, 0);
    }
};

using namespace byte_fixtures;

} // namespace

TEST_F(SubjectImageTest, SelectingAVariantTakesItsFirstPresetsAndAnIndexPastTheEndRemovesTheChoice)
{
    image.set_part_set("shirt", 1);
    EXPECT_EQ(image.get_part_set("shirt"), 1);
    PartColors colors;
    ASSERT_TRUE(image.get_part_colors("shirt", colors));
    EXPECT_EQ(colors.size(), 3u);
    EXPECT_EQ(colors, first_presets("shirt", 1));

    image.set_part_set("head", 0);
    // "head" has two variants, so index 2 is the first one past the end. It drops the choice made
    // just above instead of being clamped to 1, and a part without a choice reports -1.
    image.set_part_set("head", 2);
    EXPECT_EQ(image.get_part_set("head"), -1);
    EXPECT_EQ(image.choices().count("head"), 0u);

    // A part the subject data lacks gets no choice that could be written.
    image.set_part_set("hat", 0);
    EXPECT_EQ(image.choices().count("hat"), 0u);
    EXPECT_EQ(image.part_set_count("hat"), 0u);
    EXPECT_FALSE(image.is_valid_part_set("shirt", 3));
    EXPECT_TRUE(image.is_valid_part_set("shirt", 2));
}

TEST_F(SubjectImageTest, ALinkChangesEveryMemberAndQueriesFollowItsFirstMember)
{
    image.set_part_set("outfit", 1);
    EXPECT_EQ(image.get_part_set("shirt"), 1);
    EXPECT_EQ(image.get_part_set("pantaloons"), 1);
    // Changing one member directly leaves the other alone, so the members now disagree (shirt 1,
    // pantaloons 0) and the next query shows which of them a link answers for.
    image.set_part_set("pantaloons", 0);
    EXPECT_EQ(image.get_part_set("clothes"), 1); // the shirt's index
    // The count is the shirt's 3, not the 2 of "pantaloons": a link may offer an index that one of
    // its later members lacks.
    EXPECT_EQ(image.part_set_count("outfit"), 3u);
    EXPECT_EQ(image.get_default_colors("clothes", 1, 2), scope.provider->data->default_colors("shirt", 1, 2));
    // A link is expanded when it is set and is not itself stored as a choice, so it cannot end up
    // in the written part list.
    EXPECT_EQ(image.choices().count("clothes"), 0u);

    // "pantaloons" is at variant 0 with two layers, yet it keeps the single colour given: a short
    // list is not padded from the presets.
    image.set_part_colors("clothes", {preset_color(9, 9, 9, 9)});
    PartColors colors;
    ASSERT_TRUE(image.get_part_colors("pantaloons", colors));
    EXPECT_EQ(colors, (PartColors{preset_color(9, 9, 9, 9)}));
}

TEST_F(SubjectImageTest, ColoursAreCutToTheChoicesLayersButAShorterListIsTakenWhole)
{
    image.set_part_set("shirt", 1);
    PartColors five(5, PartColor{0.5f, 0.5f, 0.5f});
    image.set_part_colors("shirt", five);
    PartColors colors;
    image.get_part_colors("shirt", colors);
    EXPECT_EQ(colors, PartColors(3, PartColor{0.5f, 0.5f, 0.5f}));

    image.set_part_colors("shirt", PartColors(2, PartColor{0.1f, 0.2f, 0.3f}));
    image.get_part_colors("shirt", colors);
    EXPECT_EQ(colors.size(), 2u);
    // The list never grows back.
    image.set_part_colors("shirt", five);
    image.get_part_colors("shirt", colors);
    EXPECT_EQ(colors.size(), 2u);

    // Colours alone make no choice: "head" has no variant selected, so the call leaves nothing to
    // query.
    image.set_part_colors("head", five);
    EXPECT_FALSE(image.get_part_colors("head", colors));
    PartColors presets{clamp_part_color(0.5f, 0.5f, 0.5f)};
    image.get_default_colors(presets, "shirt", 1, 2);
    EXPECT_EQ(presets, image.get_default_colors("shirt", 1, 2)) << "the out list is replaced, not added to";
    // Presets are indexed 0 to 3, so 4 is the first beyond them. Like a variant past the end, it
    // gives an empty list.
    EXPECT_TRUE(image.get_default_colors("shirt", 1, 4).empty());
    EXPECT_TRUE(image.get_default_colors("shirt", 3, 0).empty());
}

TEST_F(SubjectImageTest, PreviewWritesAndRestoresTheLookFromBeforeIt)
{
    image.set_part_set("shirt", 0);
    image.set_part_set("head", 1);
    const PartChoices before = image.choices();
    image.set_preview(true);
    // Two changes to one part during the preview: it must be listed as changed once, and its saved
    // index must stay the 0 from before the preview, not the 1 in between.
    image.set_part_set("shirt", 1);
    image.set_part_set("shirt", 2);
    std::vector<std::string> changed{"stale"};
    image.changed_parts(changed);
    EXPECT_EQ(changed, std::vector<std::string>{"shirt"});
    EXPECT_EQ(image.saved_part_set("shirt"), 0);

    vanto::io::OMemoryStream out(false);
    // Writing during a preview must give the saved look, so that trying on a part cannot leak into
    // a save. The preview itself goes on until restore_parts.
    image.write(out);
    vanto::io::IMemoryStream in(out.data(), false);
    // Starts at 1 so that the 0 expected below can only come from the stream. This word precedes
    // the part list and must be read first.
    std::uint32_t version = 1;
    in >> version;
    PartChoices written;
    read_subject_parts(in, written);
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(written, before);

    image.restore_parts();
    EXPECT_FALSE(image.preview());
    image.changed_parts(changed);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(image.choices(), before);
}

TEST_F(SubjectImageTest, ReleaseKeepsTheLookAndAFailedCreateLeavesEmptySubjectData)
{
    image.set_part_set("head", 1);
    EXPECT_EQ(scope.provider->holders, 1);
    // Releasing gives up the subject data but not the choices, so a later create can show the same
    // look, even under another set name.
    image.release();
    EXPECT_EQ(scope.provider->holders, 0);
    EXPECT_FALSE(image.created());
    EXPECT_TRUE(image.set_name().empty());
    EXPECT_EQ(image.get_part_set("head"), 1);

    {
        SubjectImage copy;
        ASSERT_TRUE(image.create("girl_set", "hero", "f", nullptr));
        // Assignment gives the copy its own hold on the subject data, hence two holders. The end
        // of the block destroys the copy and must return exactly that one.
        copy = image;
        EXPECT_EQ(scope.provider->holders, 2);
        EXPECT_EQ(copy.set_name(), "girl_set");
        EXPECT_EQ(copy.get_part_set("head"), 1);
    }
    EXPECT_EQ(scope.provider->holders, 1);

    // The image still holds "girl_set" here. A failed create gives up that hold too, leaving no
    // variants to count while the chosen index for "head" survives.
    scope.provider->fail = true;
    EXPECT_FALSE(image.create("boy_set", "hero", "f", nullptr));
    EXPECT_EQ(scope.provider->holders, 0);
    EXPECT_EQ(image.part_set_count("head"), 0u);
    EXPECT_EQ(image.get_part_set("head"), 1);
    EXPECT_EQ(image.create_image(), nullptr);
}

TEST(SubjectImageStream, WritesTheStreamFormByteForByte)
{
    PartChoices choices;
    // "shirt" is added before "head" to show that the written order comes from the names, not from
    // insertion.
    choices["shirt"] = PartChoice{2, {PartColor{0.25f, 1.0f, 0.5f}}};
    choices["head"] = PartChoice{1, {}};
    vanto::io::OMemoryStream out(false);
    write_subject_parts(out, choices);
    // The form is a part count, then per part its name, a zero word, the variant index and a
    // colour count. Each colour is a zero word and three floats: hue, lighter, darker.
    const std::string expected = u32_bytes(2) + str_bytes("head") + u32_bytes(0) + u32_bytes(1) + u32_bytes(0) +
                                 str_bytes("shirt") + u32_bytes(0) + u32_bytes(2) + u32_bytes(1) + u32_bytes(0) +
                                 f32_bytes(0.25f) + f32_bytes(1.0f) + f32_bytes(0.5f);
    EXPECT_EQ(out.data(), expected);

    PartChoices read{{"stale", PartChoice{}}};
    vanto::io::IMemoryStream in(out.data(), false);
    read_subject_parts(in, read);
    EXPECT_EQ(read, choices);
}

TEST(SubjectImageStream, PartsOutOfOrderOrRepeatedReadIntoNameOrderTheLastOneWinning)
{
    // Builds a part without colours: the last word is its colour count of 0.
    const auto part = [](const char* name, std::uint32_t index) {
        return str_bytes(name) + u32_bytes(0) + u32_bytes(index) + u32_bytes(0);
    };
    struct Row {
        const char* what;
        std::string bytes;
        std::vector<std::pair<std::string, std::int32_t>> read;
    };
    // The expected lists are in name order whatever the order of the bytes. "rod" arrives last but
    // belongs between "body" and "skirt", and a repeated name leaves one entry with the later
    // index, so three parts read as two.
    const Row rows[] = {
        {"in order", u32_bytes(3) + part("hat", 1) + part("head", 2) + part("shirt", 3),
         {{"hat", 1}, {"head", 2}, {"shirt", 3}}},
        {"backwards", u32_bytes(3) + part("shirt", 3) + part("head", 2) + part("hat", 1),
         {{"hat", 1}, {"head", 2}, {"shirt", 3}}},
        {"one in the middle late", u32_bytes(3) + part("body", 0) + part("skirt", 4) + part("rod", 5),
         {{"body", 0}, {"rod", 5}, {"skirt", 4}}},
        {"repeated at the end", u32_bytes(3) + part("head", 1) + part("shirt", 2) + part("shirt", 7),
         {{"head", 1}, {"shirt", 7}}},
        {"repeated earlier", u32_bytes(3) + part("head", 1) + part("shirt", 2) + part("head", 6),
         {{"head", 6}, {"shirt", 2}}},
        {"an empty name and one longer than a short string holds",
         u32_bytes(2) + part("", 8) + part("pantaloons_with_a_long_name", 9),
         {{"", 8}, {"pantaloons_with_a_long_name", 9}}},
        {"a name written as the empty string's escape reads as empty",
         u32_bytes(2) + u32_bytes(0xFFFFFFFFu) + u32_bytes(0) + u32_bytes(4) + u32_bytes(0) + part("head", 5),
         {{"", 4}, {"head", 5}}},
    };
    for (const Row& row : rows)
        for (const std::size_t piece : read_pieces) {
            SCOPED_TRACE(piece);
            PartChoices read;
            EXPECT_TRUE(read_parts_through(row.bytes, piece, read)) << row.what;
            std::vector<std::pair<std::string, std::int32_t>> got;
            for (const auto& [name, choice] : read)
                got.emplace_back(name, choice.set_index);
            EXPECT_EQ(got, row.read) << row.what;
            // Written back in name order, as a save lists them.
            vanto::io::OMemoryStream out(false);
            // The count written is that of the distinct names, so a list with a repeated part
            // comes back shorter than it was read.
            write_subject_parts(out, read);
            std::string expected = u32_bytes(static_cast<std::uint32_t>(row.read.size()));
            for (const auto& [name, index] : row.read)
                expected += part(name.c_str(), static_cast<std::uint32_t>(index));
            EXPECT_EQ(out.data(), expected) << row.what;
        }
}

TEST(SubjectImageStream, CountsBeyondTheBytesLeftAndCutStreamsFailWithoutInventingParts)
{
    const std::string one_part = str_bytes("head") + u32_bytes(0) + u32_bytes(1) + u32_bytes(0);
    // Begins with its own colour count, so the word placed before it in the rows is the variant
    // index. It is 4 + 2 * 16 = 36 bytes long, and dropping 3 leaves the last float with a single
    // byte.
    const std::string two_colours = u32_bytes(2) + u32_bytes(0) + f32_bytes(0.25f) + f32_bytes(0.5f) +
                                    f32_bytes(0.75f) + u32_bytes(0) + f32_bytes(1.0f) + f32_bytes(0.0f) +
                                    f32_bytes(0.5f);
    const PartChoices head_only{{"head", PartChoice{1, {}}}};
    struct Row {
        const char* what;
        std::string bytes;
        PartChoices kept;
    };
    // A part is kept only once it has been read completely, and a repeat replaces the earlier one
    // only then. An impossible part count keeps nothing, even though a whole part follows it. At
    // 16 bytes a colour, 0x40000000 colours come to 2^34 bytes, which would wrap to 0 in 32 bits.
    const Row rows[] = {
        {"part count far beyond the bytes", u32_bytes(0x10000000) + one_part, {}},
        {"colour count far beyond the bytes",
         u32_bytes(1) + str_bytes("head") + u32_bytes(0) + u32_bytes(1) + u32_bytes(0x40000000), {}},
        {"second part cut short", u32_bytes(2) + one_part + str_bytes("shirt") + u32_bytes(0) + u32_bytes(1), head_only},
        {"second part cut in its index word",
         u32_bytes(2) + one_part + str_bytes("shirt") + u32_bytes(0) + std::string(2, '\0'), head_only},
        {"a new part cut in its colours",
         u32_bytes(2) + one_part + str_bytes("shirt") + u32_bytes(0) + u32_bytes(3) +
             two_colours.substr(0, two_colours.size() - 3),
         head_only},
        {"a repeated part cut in its colours keeps the first",
         u32_bytes(2) + one_part + str_bytes("head") + u32_bytes(0) + u32_bytes(3) +
             two_colours.substr(0, two_colours.size() - 3),
         head_only},
    };
    for (const Row& row : rows)
        for (const std::size_t piece : read_pieces) {
            SCOPED_TRACE(piece);
            PartChoices read;
            // The last argument is false so that no word follows the cut bytes and completes them.
            EXPECT_FALSE(read_parts_through(row.bytes, piece, read, false)) << row.what;
            EXPECT_EQ(read, row.kept) << row.what;
        }

    // Whole, the same lists read back with every colour: more than a part
    // holds inline too.
    std::string six_colours = u32_bytes(6);
    PartColors six;
    for (int i = 0; i < 6; ++i) {
        // Eighths are exact in a float, so the colours can be compared for equality after the
        // round trip. For i = 3 they are 0.375, 0.625 and 0.125.
        const PartColor colour{static_cast<float>(i) / 8.0f, 1.0f - static_cast<float>(i) / 8.0f, 0.125f};
        six.push_back(colour);
        six_colours += u32_bytes(0) + f32_bytes(colour.hue) + f32_bytes(colour.lighter) + f32_bytes(colour.darker);
    }
    // Three parts are announced but two remain: the second "head", with index 3 and two colours,
    // replaces the first, which had index 1 and none.
    const std::string whole = u32_bytes(3) + one_part + str_bytes("head") + u32_bytes(0) + u32_bytes(3) +
                              two_colours + str_bytes("shirt") + u32_bytes(0) + u32_bytes(4) + six_colours;
    const PartChoices expected{
        {"head", PartChoice{3, {PartColor{0.25f, 0.5f, 0.75f}, PartColor{1.0f, 0.0f, 0.5f}}}},
        {"shirt", PartChoice{4, six}}};
    for (const std::size_t piece : read_pieces) {
        SCOPED_TRACE(piece);
        PartChoices read{{"stale", PartChoice{}}};
        EXPECT_TRUE(read_parts_through(whole, piece, read));
        EXPECT_EQ(read, expected);
    }
}
