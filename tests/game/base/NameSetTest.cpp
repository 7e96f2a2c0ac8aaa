// The sorted set of names: the same names, order and saved bytes as the
// streams' set of strings, however the names come and wherever the bytes
// end, and the same answers as std::set while names come and go.

#include "game/base/NameSet.h"

#include "vanto/io/InputStream.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/OutputStream.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using vanto::quobel_game::vor_lane::NameSet;
using vanto::quobel_game::vor_lane::read_name_set;
using vanto::quobel_game::vor_lane::write_name_set;

// Copies the names out in iteration order, so that comparing two lists checks the order as well as
// the contents. The overload below does the same for a std::set.
std::vector<std::string> listed(const NameSet& names) { return {names.begin(), names.end()}; }
std::vector<std::string> listed(const std::set<std::string>& names) { return {names.begin(), names.end()}; }

// A count, then the names as the stream writes strings.
std::string saved_names(const std::vector<std::string>& names)
{
    vanto::io::OMemoryStream out(false);
    // The count is the length of the list as given, repeats included. The "repeated" case writes 5
    // names although a set keeps only 2 of them.
    out.write_u32(static_cast<std::uint32_t>(names.size()));
    for (const std::string& name : names)
        out.write_string(name);
    return out.take();
}

// Counting from 1000 keeps all the numbers at four digits, so the order of the bytes is also the
// order of the numbers: 300 names run from building_number_1000 to building_number_1299.
std::vector<std::string> many_names(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("building_number_" + std::to_string(1000 + i));
    return names;
}

} // namespace

// Feeds the same bytes to the stream's own set reader and to read_name_set, compares what they
// read, then compares the bytes that both write back.
TEST(NameSet, ReadsAndWritesAsTheStreamsSetOfStringsWhereverTheBytesEnd)
{
    const struct {
        const char* what;
        std::vector<std::string> names; // in the order of the bytes
    } cases[] = {
        {"none", {}},
        {"one", {"dom"}},
        {"a save's, in order", {"colledge", "dom", "ratusha", "taverna"}},
        {"out of order", {"taverna", "dom", "ratusha", "colledge"}},
        {"repeated", {"dom", "dom", "ratusha", "dom", "ratusha"}},
        {"an empty name among others", {"", "dom", ""}},
        {"alike in their first units, apart past 0x7f", {"arts", "art", "arts\xe9", "arts_x", "art", "arts\xe9"}},
        {"names past the short-string room", {"a_building_name_of_forty_characters_long", "short", "x"}},
        {"more than the room made at once", many_names(300)},
    };
    for (const auto& c : cases) {
        const std::string bytes = saved_names(c.names);
        std::set<std::string> expected;
        vanto::io::IMemoryStream oracle(bytes, false, 0);
        oracle.read_string_set(expected);
        ASSERT_TRUE(oracle.good()) << c.what;

        // The set starts with names in it, so the checks on the list and on "left" show that a
        // read replaces the old contents instead of adding to them.
        NameSet names{"left", "from", "before"};
        vanto::io::IMemoryStream in(bytes, false, 0);
        read_name_set(in, names);
        EXPECT_TRUE(in.good()) << c.what;
        // The reader has to stop exactly at the end of the block. Stopping short or running over
        // would misplace whatever a save holds after it.
        EXPECT_EQ(in.tellg(), static_cast<std::int64_t>(bytes.size())) << c.what;
        EXPECT_EQ(listed(names), listed(expected)) << c.what;
        EXPECT_EQ(names.size(), expected.size()) << c.what;
        for (const std::string& name : c.names)
            EXPECT_TRUE(names.contains(name)) << c.what << ": " << name;
        EXPECT_FALSE(names.contains("left")) << c.what;

        vanto::io::OMemoryStream ours(false);
        write_name_set(ours, names);
        vanto::io::OMemoryStream streams(false);
        streams.write_string_set(expected);
        EXPECT_EQ(ours.take(), streams.take()) << c.what;

        // Cut anywhere (every byte of a short block, every 37th of a long
        // one): the same names read before the cut, and a failed stream, as
        // the streams' own set gives.
        const std::size_t step = bytes.size() < 256 ? 1 : 37;
        // The full size is left out, since that read succeeds. Even the "none" case is cut, inside
        // its four count bytes, at sizes 0 to 3.
        for (std::size_t size = 0; size < bytes.size(); size += step) {
            std::set<std::string> cut_expected;
            vanto::io::IMemoryStream cut_oracle(bytes.substr(0, size), false, 0);
            cut_oracle.read_string_set(cut_expected);
            NameSet cut;
            vanto::io::IMemoryStream cut_in(bytes.substr(0, size), false, 0);
            read_name_set(cut_in, cut);
            EXPECT_FALSE(cut_in.good()) << c.what << ", cut at " << size;
            EXPECT_EQ(listed(cut), listed(cut_expected)) << c.what << ", cut at " << size;
        }
    }
}

TEST(NameSet, ACountLargerThanTheBytesLeftMakesNoRoomAndFails)
{
    // Puts a huge count over the first four bytes and leaves the one name behind it as it was.
    const std::string bytes = saved_names({"dom"}).replace(0, 4, std::string("\xFF\xFF\xFF\x0F", 4));
    // A name is there beforehand, so the empty set at the end shows that the old contents go even
    // when the read fails.
    NameSet names{"kept"};
    vanto::io::IMemoryStream in(bytes, false, 0);
    read_name_set(in, names);
    EXPECT_FALSE(in.good());
    EXPECT_TRUE(names.empty());
}

// Runs each step on both sets and compares the returned values as well as the contents: the second
// "m" has to report that nothing was inserted, and erasing "q", which was never there, has to
// report 0.
TEST(NameSet, AnswersAsAStdSetWhileNamesComeAndGo)
{
    const struct {
        bool insert; // or erase
        const char* name;
    } steps[] = {
        {true, "m"},  {true, "z"},  {true, "a"},  {true, "m"},  {false, "q"}, {true, "n"},  {false, "a"},
        {false, "a"}, {true, "a"},  {false, "z"}, {true, ""},   {false, ""},  {false, "m"}, {false, "n"},
        {false, "a"}, {true, "zz"}, {true, "y"},
    };
    NameSet names;
    std::set<std::string> expected;
    for (const auto& step : steps) {
        if (step.insert) {
            EXPECT_EQ(names.insert(std::string(step.name)), expected.insert(step.name).second) << step.name;
        } else {
            EXPECT_EQ(names.erase(step.name), expected.erase(step.name)) << step.name;
        }
        EXPECT_EQ(listed(names), listed(expected)) << step.name;
        EXPECT_EQ(names.empty(), expected.empty());
        // The probes include "q", which no step inserts, and both "z" and "zz", so that a match on
        // a prefix alone would show up.
        for (const char* probe : {"", "a", "m", "n", "q", "y", "z", "zz"})
            EXPECT_EQ(names.count(probe), expected.count(probe)) << probe;
    }
    // The parentheses around each set keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((NameSet{"b", "a", "b"}), (NameSet{"a", "b"})) << "a list's repeats are kept once";
    EXPECT_FALSE((NameSet{"a"}) == (NameSet{"a", "b"}));
}
