// Generated characters: distinct parts while variants remain, pillows, names
// that run out, preset part sets, and the saved form.

#include "game/scene/CharacterTable.h"

#include "framework/pak/PakInterface.h"
#include "framework/util/MTRand.h"
#include "game/subject/ByteFixtures.h"
#include "game/subject/FakeSubjectData.h"
#include "platform/ScratchFolder.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

using namespace vanto::quobel_game::vor_lane;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;
using subject_test::ProviderScope;

namespace {

// Tests how the table invents characters and keeps them. Asking for an unknown key draws a part
// set, parts, colours and a name, and marks the variants as used so that later characters differ;
// asking again returns the stored record. Fake subject data says how many variants each part has,
// and a seeded generator makes the draws repeatable. The later tests go through the binary form,
// both round trips and hand-built bytes, including cut and overlong input. The subject data has to
// be in place before a character is requested.
struct CharacterTableTest : ::testing::Test {
    ProviderScope scope;
    CharacterTable table;

    // The generator is global, so it is seeded for each test and the draws do not depend on which
    // tests ran before.
    void SetUp() override
    {
        Kivo::SRand(1234);
        subject_data({{"head", 4}, {"rod", 2}, {"shoe", 2}, {"pantaloons", 2}, {"skirt", 2}, {"shirt", 2},
                      {"pillow", 3}});
    }

    // A fresh subject data with the given variant counts; every variant has
    // two fill-white layers, and the body one variant.
    void subject_data(std::initializer_list<std::pair<const char*, int>> parts)
    {
        // A new object replaces the old data, so parts from an earlier call are gone: a test that
        // lists only "head" has no shirts or pillows.
        scope.provider->data = std::make_shared<subject_test::FakeSubjectData>();
        scope.provider->data->add_part("body", {1});
        // The list has one entry per variant, holding its number of layers: {"head", 4} becomes
        // {2, 2, 2, 2}. The body's {1} is one variant with a single layer.
        for (const auto& [name, count] : parts)
            scope.provider->data->add_part(name, std::vector<std::uint32_t>(static_cast<std::size_t>(count), 2));
    }

    // The part set is fixed before the first request, because the table draws one itself for a key
    // without an entry. For a key that already has a record, the stored character comes back.
    SubjectImage& character(const std::string& key, const std::string& set)
    {
        table.part_sets()[key] = set;
        return table.get_character(key);
    }
};

using namespace byte_fixtures;

std::string wstr_bytes(const std::u16string& s)
{
    // The count is in 16-bit units, not bytes, and each unit follows low byte first. "Anna"
    // therefore takes 4 + 4 * 2 = 12 bytes, and an empty string just the 4 of the count.
    std::string out = u32_bytes(static_cast<std::uint32_t>(s.size()));
    for (const char16_t c : s) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

} // namespace

TEST_F(CharacterTableTest, HeadsDifferUntilTheVariantsRunOut)
{
    for (const std::uint32_t seed : {1u, 7u, 99u, 4242u}) {
        Kivo::SRand(seed);
        // Used variants are kept per table, so each seed needs a new one to start with all four
        // heads free.
        CharacterTable fresh;
        std::set<int> heads;
        for (int i = 0; i < 4; ++i) {
            fresh.part_sets()["c" + std::to_string(i)] = "boy_set";
            heads.insert(fresh.get_character("c" + std::to_string(i)).get_part_set("head"));
        }
        EXPECT_EQ(heads, (std::set<int>{0, 1, 2, 3})) << "seed " << seed;
        // With four heads taken, the fifth character has to repeat one. Any index from 0 to 3 will
        // do, and the used list stays at four entries.
        fresh.part_sets()["c4"] = "boy_set";
        const int fifth = fresh.get_character("c4").get_part_set("head");
        EXPECT_TRUE(fifth >= 0 && fifth < 4) << fifth;
        EXPECT_EQ(fresh.used_part_sets().at("boy_set").at("head"), (CharacterTable::UsedIndices{0, 1, 2, 3}));
    }
}

TEST_F(CharacterTableTest, UsedVariantsStayInOrderAndDistinctHoweverTheyCome)
{
    using Reference = std::map<std::string, std::map<std::string, std::set<int>>>;
    // Copying into std::set drops order and repeats, so this form compares contents only. The
    // check on the stored order is left to `ascending`.
    const auto entries_of = [](const CharacterTable::UsedPartSets& used) {
        Reference flat;
        for (const auto& [set, parts] : used)
            for (const auto& [part, indices] : parts)
                flat[set][part] = std::set<int>(indices.begin(), indices.end());
        return flat;
    };
    const auto ascending = [](const CharacterTable::UsedPartSets& used) {
        for (const auto& [set, parts] : used)
            for (const auto& [part, indices] : parts)
                for (std::size_t i = 1; i < indices.size(); ++i)
                    if (indices[i - 1] >= indices[i])
                        return false;
        return true;
    };
    struct Mark {
        const char* set;
        const char* part;
        int index;
    };
    // The marks arrive unsorted and two of them come twice, so both sorting and dropping repeats
    // are put to the test.
    const Mark marks[] = {{"girl_set", "head", 3}, {"boy_set", "shirt", 1}, {"girl_set", "head", 0},
                          {"girl_set", "head", 3}, {"boy_set", "head", 2},  {"girl_set", "head", 1},
                          {"boy_set", "shirt", 0}, {"a_set", "rod", 5},     {"boy_set", "head", 2}};
    Reference reference;
    for (const Mark& mark : marks) {
        table.insert_used_part_set(mark.set, mark.part, mark.index);
        reference[mark.set][mark.part].insert(mark.index);
        EXPECT_EQ(entries_of(table.used_part_sets()), reference) << mark.set << " " << mark.part << " " << mark.index;
        EXPECT_TRUE(ascending(table.used_part_sets()));
    }
    std::vector<std::string> sets;
    for (const auto& entry : table.used_part_sets())
        sets.push_back(entry.first);
    EXPECT_EQ(sets, (std::vector<std::string>{"a_set", "boy_set", "girl_set"}));

    // Read from a save that lists them out of order and twice (and more
    // than a list holds inline), they come back as the rules would have
    // made them and are written in order.
    const std::string listed = u32_bytes(1) +
                               u32_bytes(2) + str_bytes("girl_set") + u32_bytes(2) + str_bytes("rod") + u32_bytes(6) +
                               u32_bytes(5) + u32_bytes(4) + u32_bytes(3) + u32_bytes(2) + u32_bytes(1) + u32_bytes(0) +
                               str_bytes("head") + u32_bytes(4) +
                               u32_bytes(3) + u32_bytes(0) + u32_bytes(3) + u32_bytes(1) +
                               str_bytes("boy_set") + u32_bytes(2) + str_bytes("shirt") + u32_bytes(1) + u32_bytes(1) +
                               str_bytes("head") + u32_bytes(1) + u32_bytes(2) +
                               u32_bytes(0) + u32_bytes(0);
    CharacterTable read;
    vanto::io::IMemoryStream in(listed, false);
    read.read(in);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(entries_of(read.used_part_sets()),
              (Reference{{"boy_set", {{"head", {2}}, {"shirt", {1}}}},
                         {"girl_set", {{"head", {0, 1, 3}}, {"rod", {0, 1, 2, 3, 4, 5}}}}}));
    EXPECT_TRUE(ascending(read.used_part_sets()));
    vanto::io::OMemoryStream out(false);
    read.write(out);
    // Sets, parts and indices are all written in ascending order, and counts follow the cleaned
    // lists: the girl_set heads are now 3 instead of 4.
    const std::string sorted = u32_bytes(1) +
                               u32_bytes(2) + str_bytes("boy_set") + u32_bytes(2) + str_bytes("head") + u32_bytes(1) +
                               u32_bytes(2) + str_bytes("shirt") + u32_bytes(1) + u32_bytes(1) +
                               str_bytes("girl_set") + u32_bytes(2) + str_bytes("head") + u32_bytes(3) +
                               u32_bytes(0) + u32_bytes(1) + u32_bytes(3) +
                               str_bytes("rod") + u32_bytes(6) + u32_bytes(0) + u32_bytes(1) + u32_bytes(2) +
                               u32_bytes(3) + u32_bytes(4) + u32_bytes(5) +
                               u32_bytes(0) + u32_bytes(0);
    EXPECT_EQ(out.data(), sorted);

    // Variants marked used are no longer drawn while one remains.
    subject_data({{"head", 4}});
    CharacterTable fresh;
    fresh.part_sets()["x"] = "boy_set";
    SubjectImage& image = fresh.get_character("x");
    // Picks a head other than the one just drawn: 3 gives (3 + 1) % 4 = 0. The loop then marks all
    // the others, leaving a single free variant.
    const int free = (image.get_part_set("head") + 1) % 4;
    for (int i = 3; i >= 0; --i)
        if (i != free)
            fresh.insert_used_part_set("boy_set", "head", i);
    // Twenty equal results also require that a draw by itself does not mark the index as used;
    // otherwise the variants would run out after the first.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(fresh.rand_part_set_index(image, "head"), free);
}

TEST_F(CharacterTableTest, TheBodyTakesTheColoursOfTheHeadsFirstVariantInTheSameSlot)
{
    SubjectImage& image = character("a", "girl_set");
    const int head = image.get_part_set("head");
    // Has to hold before the index is converted to unsigned below, where -1 would turn into a huge
    // variant number.
    ASSERT_GE(head, 0);
    PartColors head_colors;
    PartColors body_colors;
    ASSERT_TRUE(image.get_part_colors("head", head_colors));
    ASSERT_TRUE(image.get_part_colors("body", body_colors));
    EXPECT_EQ(image.get_part_set("body"), 0);
    // Finds which preset the head was coloured with by comparing against the presets of the drawn
    // variant. The body is then checked against the same preset of variant 0, so a head of variant
    // 2 in slot 1 gives the body the first colour of variant 0, slot 1.
    int slot = -1;
    for (std::uint32_t k = 0; k < 3; ++k) {
        if (image.get_default_colors("head", static_cast<std::uint32_t>(head), k) == head_colors)
            slot = static_cast<int>(k);
    }
    ASSERT_GE(slot, 0) << "the head's colours are none of its first three presets";
    // The body has one layer, so it keeps the first colour of the head's list.
    EXPECT_EQ(body_colors, (PartColors{image.get_default_colors("head", 0, static_cast<std::uint32_t>(slot))[0]}));
}

TEST_F(CharacterTableTest, PillowsNeverTakeTheLastVariant)
{
    struct Row {
        int variants;
        std::set<int> allowed;
    };
    // The last index is held back: three variants allow 0 and 1, and a single variant leaves
    // nothing to choose, so no character gets a pillow.
    const Row rows[] = {{3, {0, 1}}, {1, {}}};
    for (const Row& row : rows) {
        subject_data({{"head", 4}, {"pillow", row.variants}});
        CharacterTable fresh;
        std::set<int> seen;
        // Sixty characters far outnumber the variants, so both allowed pillows turn up and a
        // forbidden one would very likely show.
        for (int i = 0; i < 60; ++i) {
            fresh.part_sets()["k" + std::to_string(i)] = "boy_set";
            const int pillow = fresh.get_character("k" + std::to_string(i)).get_part_set("pillow");
            // A negative index means that the character has no pillow, which is a valid outcome
            // and not a variant to collect.
            if (pillow >= 0)
                seen.insert(pillow);
        }
        EXPECT_EQ(seen, row.allowed) << row.variants << " pillow variants";
    }
}

TEST_F(CharacterTableTest, PresetPartSetsDecideTheClothesAndOthersGetNoParts)
{
    struct Row {
        const char* set;
        const char* worn;
        const char* never;
    };
    for (const Row& row : {Row{"boy_set", "pantaloons", "skirt"}, Row{"girl_set", "skirt", "pantaloons"}}) {
        for (int i = 0; i < 5; ++i) {
            const std::string key = std::string(row.set) + std::to_string(i);
            SubjectImage& image = character(key, row.set);
            EXPECT_EQ(image.set_name(), row.set);
            EXPECT_GE(image.get_part_set(row.worn), 0) << key;
            EXPECT_EQ(image.get_part_set(row.never), -1) << key;
        }
    }
    // A set other than the boys' and girls' is accepted: the image is still created, as the
    // provider's last entry shows, but it has no parts and its name is empty.
    SubjectImage& other = character("pet", "cat_set");
    EXPECT_TRUE(other.choices().empty());
    EXPECT_EQ(table.get_character_name("pet"), u"");
    EXPECT_EQ(scope.provider->created.back(), "data/gui/character/hero|hero|cat_set");
}

TEST_F(CharacterTableTest, AskingAgainGivesTheSameCharacterAndDrawsNothing)
{
    // First run for reference: one request, then the next random number. The second run starts
    // from the same seed and asks several times, so any extra draw would shift the number compared
    // at the end.
    Kivo::SRand(77);
    CharacterTable once;
    once.get_character("rival");
    const int after_once = Kivo::Rand();

    Kivo::SRand(77);
    SubjectImage& first = table.get_character("rival");
    const std::u16string name = table.get_character_name("rival");
    SubjectImage& second = table.get_character("rival");
    // The addresses are compared, so the second request has to return the stored image itself and
    // not an equal copy.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(table.get_character_name("rival"), name);
    EXPECT_EQ(Kivo::Rand(), after_once);
    const std::string set = table.records().at("rival").part_set;
    EXPECT_TRUE(set == "boy_set" || set == "girl_set") << set;
}

TEST_F(CharacterTableTest, NamesComeFromTheLanguageListOnceEachThenRunOut)
{
    ScratchFolder scratch;
    const std::string before = platform::CurrentDirectory();
    auto pak = std::make_unique<Kivo::PakInterface>();
    // The <skip/> element between the names has to be passed over, leaving exactly two names.
    ASSERT_TRUE(WriteFileBytes(scratch / "xml_en/boy_set_names.xml",
                               "<root><n name=\"Ivan\"/><skip/><n name=\"Petr\"/></root>"));
    // The names file is found relative to the current directory, so the switch has to come before
    // activate(). The old directory is restored straight afterwards, before the checks.
    ASSERT_TRUE(platform::SetCurrentDirectory(scratch.path()));
    table.activate({});
    platform::SetCurrentDirectory(before);

    std::set<std::u16string> names;
    for (int i = 0; i < 2; ++i) {
        character("b" + std::to_string(i), "boy_set");
        names.insert(table.get_character_name("b" + std::to_string(i)));
    }
    // Which boy gets which name is up to the draw, so the names are compared as a set. Two
    // distinct entries show that a name is removed once it is given out.
    EXPECT_EQ(names, (std::set<std::u16string>{u"Ivan", u"Petr"}));
    character("b2", "boy_set");
    character("b3", "boy_set");
    // With the list used up, further characters share this fallback name. A missing names file
    // leads to the same result and is not an error.
    EXPECT_EQ(table.get_character_name("b2"), u"subject_name");
    EXPECT_EQ(table.get_character_name("b3"), u"subject_name");
    // The girls' file is missing.
    character("g", "girl_set");
    EXPECT_EQ(table.get_character_name("g"), u"subject_name");

    // Lists already held are not read again.
    table.deactivate();
    table.activate({});
    EXPECT_TRUE(table.name_tables().at("boy_set").empty());
}

TEST_F(CharacterTableTest, ASavedTableReadsBackWholeAndGetsItsSubjectDataOnActivation)
{
    // The lists are filled by hand, so names are drawn without reading files and the save contains
    // both given and remaining names.
    table.name_tables()["boy_set"] = {u"Oleg", u"Ivan", u"Petr"};
    table.name_tables()["girl_set"] = {u"Anna"};
    character("a", "boy_set");
    character("b", "girl_set");
    table.get_character("c");
    vanto::io::OMemoryStream out(false);
    table.write(out);

    CharacterTable read;
    // This entry is not in the save, so it has to be gone after the read; the comparison of the
    // name tables would fail if reading merged them.
    read.name_tables()["stale"] = {u"x"};
    vanto::io::IMemoryStream in(out.data(), false);
    read.read(in);
    EXPECT_EQ(in.bytes_left(), 0);
    EXPECT_EQ(read.used_part_sets(), table.used_part_sets());
    EXPECT_EQ(read.name_tables(), table.name_tables());
    ASSERT_EQ(read.records().size(), 3u);
    for (const auto& [key, record] : table.records()) {
        const CharacterRecord& copy = read.records().at(key);
        EXPECT_EQ(copy.part_set, record.part_set) << key;
        EXPECT_EQ(copy.display_name, record.display_name) << key;
        EXPECT_EQ(copy.image.choices(), record.image.choices()) << key;
        // Reading restores only the choices. The image gets its subject data when the table is
        // activated.
        EXPECT_FALSE(copy.image.created()) << key;
    }
    // The original table holds subject data as well, so the count is compared with its value at
    // this point: activation adds one holder for each of the three records, and deactivation gives
    // them back.
    const int holders = scope.provider->holders;
    read.activate({});
    EXPECT_EQ(scope.provider->holders, holders + 3);
    EXPECT_EQ(read.records().at("a").image.set_name(), "boy_set");
    read.deactivate();
    EXPECT_EQ(scope.provider->holders, holders);
}

TEST_F(CharacterTableTest, AVersionZeroTableHasNoNamesAndItsRecordsNoDisplayName)
{
    const std::string bytes = u32_bytes(0) +
                              // used variants: boy_set / head -> {0, 2}
                              u32_bytes(1) + str_bytes("boy_set") + u32_bytes(1) + str_bytes("head") + u32_bytes(2) +
                              u32_bytes(0) + u32_bytes(2) +
                              // one record of version 0
                              u32_bytes(1) + str_bytes("opp1") + u32_bytes(0) + str_bytes("boy_set") + u32_bytes(0) +
                              u32_bytes(1) + str_bytes("head") + u32_bytes(0) + u32_bytes(2) + u32_bytes(1) +
                              u32_bytes(0) + f32_bytes(0.5f) + f32_bytes(1.0f) + f32_bytes(0.0f);
    // A version 0 table ends after its records. If the reader went looking for name lists it would
    // eat into these four bytes, so they must all be left.
    const std::string after = "tail";
    // Names held before the read have to be dropped even though this version has none to replace
    // them.
    table.name_tables()["boy_set"] = {u"Held before"};
    vanto::io::IMemoryStream in(bytes + after, false);
    table.read(in);
    EXPECT_EQ(in.bytes_left(), static_cast<std::int64_t>(after.size()));
    EXPECT_EQ(table.used_part_sets(), (CharacterTable::UsedPartSets{{"boy_set", {{"head", {0, 2}}}}}));
    ASSERT_EQ(table.records().size(), 1u);
    const CharacterRecord& record = table.records().at("opp1");
    EXPECT_EQ(record.part_set, "boy_set");
    EXPECT_EQ(record.display_name, u"");
    EXPECT_EQ(record.image.choices(),
              (PartChoices{{"head", PartChoice{2, {PartColor{0.5f, 1.0f, 0.0f}}}}}));
    EXPECT_TRUE(table.name_tables().empty());
    // The record is kept: asking for it draws no new look.
    EXPECT_EQ(table.get_character("opp1").get_part_set("head"), 2);
}

TEST_F(CharacterTableTest, CountsBeyondTheBytesLeftFailTheRead)
{
    const std::string huge = u32_bytes(0x7FFFFFFF);
    // Each row is well formed up to the count it is named after, and that count promises far more
    // than the bytes that follow. The names row puts its huge count after the 0xFFFFFFFE marker,
    // so the long form is checked too.
    const std::pair<const char*, std::string> rows[] = {
        {"used sets", u32_bytes(1) + huge + std::string(32, '\0')},
        {"used parts", u32_bytes(1) + u32_bytes(1) + str_bytes("boy_set") + huge + std::string(16, '\0')},
        {"used indices", u32_bytes(1) + u32_bytes(1) + str_bytes("boy_set") + u32_bytes(1) + str_bytes("head") + huge},
        {"records", u32_bytes(1) + u32_bytes(0) + huge + std::string(40, '\0')},
        {"names",
         u32_bytes(1) + u32_bytes(0) + u32_bytes(0) + u32_bytes(1) + str_bytes("boy_set") + u32_bytes(0xFFFFFFFE) + huge},
    };
    for (const auto& [what, bytes] : rows) {
        CharacterTable fresh;
        vanto::io::IMemoryStream in(bytes, false, 0);
        // The call has to return normally; failure is reported only through the state of the
        // stream.
        fresh.read(in);
        EXPECT_FALSE(in.good()) << what;
    }
}

// A name list cut anywhere keeps the names read whole before the cut, each
// as written (short ones, one longer than a short text holds, an empty one),
// and nothing of the cut one, once its count passed the check of the bytes
// left; the list whole reads every name.
TEST_F(CharacterTableTest, ANameListCutAnywhereKeepsTheNamesBeforeTheCut)
{
    const std::vector<std::u16string> names = {u"Anna", u"", u"Konstantina Olegovna", u"Olga"};
    const std::string head = u32_bytes(1) + u32_bytes(0) + u32_bytes(0) + u32_bytes(1) + str_bytes("girl_set") +
                             u32_bytes(static_cast<std::uint32_t>(names.size()));
    std::string list;
    // Holds the offset just past each name: 12, 16, 60 and 72, since the third name has 20 units
    // and takes 4 + 40 bytes.
    std::vector<std::size_t> ends;
    for (const std::u16string& name : names) {
        list += wstr_bytes(name);
        ends.push_back(list.size());
    }
    // The upper bound is included, so the last round reads the uncut list and is the one where the
    // stream stays good.
    for (std::size_t cut = 0; cut <= list.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes of the list");
        CharacterTable fresh;
        vanto::io::IMemoryStream in(head + list.substr(0, cut), false, 0);
        fresh.read(in);
        // A list whose bytes could not hold a count word for each name is
        // not read at all.
        std::size_t whole = 0;
        // Four names need at least 16 bytes for their counts. A cut at 12 leaves "Anna" whole but
        // still yields nothing, while a cut at 16 yields two names at once, "Anna" and the empty
        // one. A cut at 59 still gives two, and 60 gives three.
        while (cut >= 4 * names.size() && whole < ends.size() && ends[whole] <= cut)
            ++whole;
        const std::vector<std::u16string> kept(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(whole));
        // The key has to exist even when no name was read, because it comes before the list in the
        // bytes.
        ASSERT_EQ(fresh.name_tables().count("girl_set"), 1u);
        EXPECT_EQ(fresh.name_tables().at("girl_set"), kept);
        EXPECT_EQ(in.good(), whole == names.size());
    }
}

TEST_F(CharacterTableTest, ANameCountInTheLongVectorFormIsRead)
{
    // 0xFFFFFFFE in place of the count says that the real one, here 2, follows in the next word.
    // Taken as a count itself, it would fail the check against the bytes left.
    const std::string bytes = u32_bytes(1) + u32_bytes(0) + u32_bytes(0) + u32_bytes(1) + str_bytes("girl_set") +
                              u32_bytes(0xFFFFFFFE) + u32_bytes(2) + wstr_bytes(u"Anna") + wstr_bytes(u"Olga");
    vanto::io::IMemoryStream in(bytes, false);
    table.read(in);
    EXPECT_EQ(table.name_tables().at("girl_set"), (std::vector<std::u16string>{u"Anna", u"Olga"}));
}
