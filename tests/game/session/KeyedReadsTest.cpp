// The saved classes' keyed tables read each entry where it goes: through
// buffers cut anywhere and handed out in pieces of any size, a read keeps
// exactly the entries whose bytes it had whole, in name order, and nothing
// of the entry it was cut in.

#include "game/catalogues/OpponentsSceneObject.h"
#include "game/duel/DuelParticipant.h"
#include "game/hero/HeroSceneObject.h"
#include "game/base/NameSet.h"
#include "game/hero/SkillSet.h"
#include "game/scene/CharacterTable.h"
#include "game/subject/ByteFixtures.h"
#include "game/subject/SubjectImage.h"
#include "support/PiecesBuf.h"

#include "vanto/io/InputStream.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using namespace byte_fixtures;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

template <class T>
std::string written(const T& object)
{
    vanto::io::OMemoryStream out(false);
    object.write(out);
    return out.data();
}

// One table: the bytes of an object holding it, and how a fresh object
// reads bytes and lists its entries (in the order the table keeps them).
struct Table {
    const char* what;
    std::string bytes;
    std::function<Entries(vanto::io::IStream&)> read;
    Entries whole;
};

// Names in order, with a long one, names alike in their first units (some
// told apart by a unit past 0x7f), and ones that end where another goes on.
const char* const names[] = {"",      "art",   "artist", "arts", "arts_x", "arts\xe9",
                             "charm", "charm_of_a_name_past_fifteen_units", "magic"};

Table skills_table()
{
    SkillSet skills;
    Entries whole;
    float value = 1;
    for (const char* name : names) {
        skills.set_max_value(name, value + 10);
        skills.set_value(name, value);
        whole.emplace_back(name, std::to_string(value) + "/" + std::to_string(value + 10));
        ++value;
    }
    return {"skills", written(skills),
            [](vanto::io::IStream& in) {
                SkillSet read;
                read.read(in);
                Entries entries;
                for (const char* name : names)
                    if (read.has(name))
                        entries.emplace_back(name, std::to_string(read.value(name)) + "/" +
                                                       std::to_string(read.max_value(name)));
                return entries;
            },
            whole};
}

Table stats_table()
{
    DuelParticipant side("Vel");
    Entries whole;
    float value = 2;
    for (const char* name : names) {
        side.set_stat(name, value);
        whole.emplace_back(name, std::to_string(value));
        value *= 3;
    }
    // And its items, a list after them.
    for (const char* name : names) {
        side.add_item(std::string("group of ") + name, name);
        whole.emplace_back(std::string("i:group of ") + name, name);
    }
    return {"duel stats and items", written(side),
            [](vanto::io::IStream& in) {
                DuelParticipant read;
                read.read(in);
                Entries entries;
                for (const auto& [name, stat] : read.stats())
                    entries.emplace_back(name, std::to_string(stat));
                for (const auto& [group, name] : read.items())
                    entries.emplace_back("i:" + group, name);
                return entries;
            },
            whole};
}

Table atelier_table()
{
    HeroSceneObject hero;
    Entries whole;
    std::int32_t index = 5;
    for (const char* name : names) {
        hero.atelie_part_sets[name] = index;
        whole.emplace_back(name, std::to_string(index));
        index += 7;
    }
    return {"atelier part sets", written(hero),
            [](vanto::io::IStream& in) {
                HeroSceneObject read;
                read.read(in);
                Entries entries;
                for (const auto& [part, set] : read.atelie_part_sets)
                    entries.emplace_back(part, std::to_string(set));
                return entries;
            },
            whole};
}

// The opponents' three tables, one after the other, as one list: faculties
// ("f:"), finishing orders ("o:") and scores ("s:").
Table opponents_table()
{
    std::string empty = written(OpponentsSceneObject());
    // An object without entries ends in the three tables' counts.
    std::string bytes = empty.substr(0, empty.size() - 12);
    Entries whole;
    bytes += u32_bytes(static_cast<std::uint32_t>(std::size(names)));
    for (const char* name : names) {
        bytes += str_bytes(name) + u32_bytes(1) + str_bytes(std::string("faculty of ") + name);
        whole.emplace_back(std::string("f:") + name, std::string("faculty of ") + name);
    }
    bytes += u32_bytes(static_cast<std::uint32_t>(std::size(names)));
    for (const char* name : names) {
        bytes += str_bytes(name) + u32_bytes(2) + str_bytes("Ada") + str_bytes(name);
        whole.emplace_back(std::string("o:") + name, std::string("Ada,") + name);
    }
    bytes += u32_bytes(static_cast<std::uint32_t>(std::size(names)));
    std::uint32_t score = 3;
    for (const char* name : names) {
        bytes += str_bytes(name) + u32_bytes(score);
        whole.emplace_back(std::string("s:") + name, std::to_string(score));
        score += 11;
    }
    return {"opponents", bytes,
            [](vanto::io::IStream& in) {
                OpponentsSceneObject read;
                read.read(in);
                Entries entries;
                for (const auto& [name, faculty] : read.faculties())
                    entries.emplace_back("f:" + name, faculty);
                for (const auto& [set, order] : read.finishing_orders()) {
                    std::string listed;
                    for (const std::string& name : order)
                        listed += (listed.empty() ? "" : ",") + name;
                    entries.emplace_back("o:" + set, listed);
                }
                for (const auto& [name, points] : read.scores())
                    entries.emplace_back("s:" + name, std::to_string(points));
                return entries;
            },
            whole};
}

Table name_set_table()
{
    NameSet set;
    Entries whole;
    for (const char* name : names) {
        set.insert(std::string(name));
        whole.emplace_back(name, "");
    }
    vanto::io::OMemoryStream out(false);
    write_name_set(out, set);
    return {"name set", out.data(),
            [](vanto::io::IStream& in) {
                NameSet read{"stale"};
                read_name_set(in, read);
                Entries entries;
                for (const std::string& name : read)
                    entries.emplace_back(name, "");
                return entries;
            },
            whole};
}

// A part's index and colours, as text.
std::string listed_choice(const PartChoice& choice)
{
    std::string listed = std::to_string(choice.set_index);
    for (const PartColor& colour : choice.colors)
        listed += " " + std::to_string(colour.hue) + "/" + std::to_string(colour.lighter) + "/" +
                  std::to_string(colour.darker);
    return listed;
}

// A wide name's units, as text.
std::string units_text(const std::u16string& name)
{
    std::string text;
    for (const char16_t unit : name)
        text += std::to_string(static_cast<unsigned>(unit)) + ".";
    return text;
}

// A character's parts: names of every length, each with no colours up to
// more than a part holds inline.
Table subject_parts_table()
{
    PartChoices choices;
    Entries whole;
    std::int32_t index = 0;
    for (const char* name : names) {
        PartChoice choice;
        choice.set_index = index;
        for (std::int32_t c = 0; c < index % 7; ++c)
            choice.colors.push_back(
                PartColor{0.125f * static_cast<float>(c), 1.0f / static_cast<float>(index + 1), 0.5f});
        choices[name] = choice;
        whole.emplace_back(name, listed_choice(choice));
        index += 1;
    }
    vanto::io::OMemoryStream out(false);
    write_subject_parts(out, choices);
    return {"subject parts", out.data(),
            [](vanto::io::IStream& in) {
                PartChoices read{{"stale", PartChoice{}}};
                read_subject_parts(in, read);
                Entries entries;
                for (const auto& [name, choice] : read)
                    entries.emplace_back(name, listed_choice(choice));
                return entries;
            },
            whole};
}

// The character table's name lists, by set: each name a list keeps, as
// "set:name".  (No set is named "": a set name that a cut stream fails in
// reads as "", and the list of an earlier set of that name is then emptied,
// as it always was.)
Table character_names_table()
{
    CharacterTable table;
    Entries whole;
    for (const char* set : names) {
        if (*set == '\0')
            continue;
        std::vector<std::u16string>& listed = table.name_tables()[set];
        for (const char16_t* name : {u"Ana", u"Mila Vesna Rada", u"\u0416"}) {
            listed.emplace_back(name);
            whole.emplace_back(std::string(set) + ":" + units_text(name), "");
        }
    }
    return {"character name lists", written(table),
            [](vanto::io::IStream& in) {
                CharacterTable read;
                read.read(in);
                Entries entries;
                for (const auto& [set, listed] : read.name_tables())
                    for (const std::u16string& name : listed)
                        entries.emplace_back(set + ":" + units_text(name), "");
                return entries;
            },
            whole};
}

} // namespace

TEST(KeyedReads, EachTableKeepsTheWholeEntriesBeforeACutAndReadsWholeInPiecesOfAnySize)
{
    const Table tables[] = {skills_table(),    stats_table(),         atelier_table(),         opponents_table(),
                            name_set_table(), subject_parts_table(), character_names_table()};
    for (const Table& table : tables) {
        SCOPED_TRACE(table.what);
        {
            vanto::io::IMemoryStream in(table.bytes, false, 0);
            ASSERT_EQ(table.read(in), table.whole);
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.bytes_left(), 0);
        }
        for (const std::size_t piece : {1u, 3u, 4u, 5u, 7u, 19u, 20u, 21u, 24u, 32768u}) {
            test_support::PiecesBuf pieces(table.bytes, piece);
            vanto::io::IStream in;
            in.attach(&pieces);
            in.exceptions(0);
            EXPECT_EQ(table.read(in), table.whole) << "in pieces of " << piece;
            EXPECT_TRUE(in.good()) << "in pieces of " << piece;
        }
        // Cut anywhere: the entries read are the first ones whole, each
        // with its own value (a table whose count the bytes left cannot
        // hold is not read at all), and a cut inside the last entry keeps
        // all the others.
        std::size_t most_short_of_all = 0;
        for (std::size_t cut = 0; cut < table.bytes.size(); ++cut) {
            for (const std::size_t piece : {5u, 32768u}) {
                test_support::PiecesBuf pieces(table.bytes.substr(0, cut), piece);
                vanto::io::IStream in;
                in.attach(&pieces);
                in.exceptions(0);
                const Entries got = table.read(in);
                ASSERT_LE(got.size(), table.whole.size()) << "cut at " << cut;
                ASSERT_EQ(got, Entries(table.whole.begin(), table.whole.begin() + static_cast<long>(got.size())))
                    << "cut at " << cut << " in pieces of " << piece;
                EXPECT_FALSE(in.good()) << "cut at " << cut;
                if (got.size() < table.whole.size())
                    most_short_of_all = std::max(most_short_of_all, got.size());
            }
        }
        EXPECT_EQ(most_short_of_all + 1, table.whole.size());
    }
}
