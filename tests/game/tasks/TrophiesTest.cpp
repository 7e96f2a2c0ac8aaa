// The trophy list: its saved layout, the 0xFFFFFFFE count, the lookup by
// name and a cut block.

#include "game/tasks/Trophies.h"
#include "game/subject/ByteFixtures.h"

#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

using namespace vanto::quobel_game::vor_lane;
using namespace byte_fixtures;

namespace {

std::string trophies_written(const Trophies& list)
{
    vanto::io::OMemoryStream out(false);
    write_trophy_list(list, out);
    return out.data();
}

Trophies read_back(const std::string& bytes, bool* good = nullptr)
{
    Trophies list;
    list.trophies.push_back({"stale", 3, {}});
    vanto::io::IMemoryStream in(bytes, false, 0);
    read_trophy_list(list, in);
    if (good)
        *good = in.good();
    return list;
}

std::string wide_bytes(const std::u16string& s)
{
    std::string out = u32_bytes(static_cast<std::uint32_t>(s.size()));
    for (char16_t c : s)
        out += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return out;
}

TEST(Trophies, RecordsAreWrittenWordForWord)
{
    EXPECT_EQ(trophies_written(Trophies{}), u32_bytes(0) + u32_bytes(0)) << "the version and the count";
    Trophies one;
    one.trophies.push_back({"s1", 2, {}});
    EXPECT_EQ(trophies_written(one),
              u32_bytes(0) + u32_bytes(1) + u32_bytes(0) + str_bytes("s1") + u32_bytes(2) + u32_bytes(0));
    EXPECT_EQ(trophies_written(one).size(), 8u + 18u);

    Trophies two;
    two.trophies.push_back({"set_1", -1, {u"Найти работу", u"Earn 150"}});
    two.trophies.push_back({"set_2", 0, {u"x"}});
    // The owner reads the version word before the list.
    const std::string bytes = trophies_written(two).substr(4);
    EXPECT_EQ(bytes.substr(4, 4 + 9 + 4), u32_bytes(0) + str_bytes("set_1") + u32_bytes(0xFFFFFFFFu));
    bool good = false;
    const Trophies back = read_back(bytes, &good);
    EXPECT_TRUE(good);
    ASSERT_EQ(back.trophies.size(), 2u);
    EXPECT_EQ(back.trophies[0].name, "set_1");
    EXPECT_EQ(back.trophies[0].place, -1);
    EXPECT_EQ(back.trophies[0].tasks, (std::vector<std::u16string>{u"Найти работу", u"Earn 150"}));
    EXPECT_EQ(back.trophies[1].tasks, std::vector<std::u16string>{u"x"});
}

TEST(Trophies, EscapedCountsAndBrokenBlocks)
{
    const std::string record = u32_bytes(0) + str_bytes("set_1") + u32_bytes(1);
    // The escaped form of both counts reads like the plain one.
    bool good = false;
    Trophies back = read_back(u32_bytes(0xFFFFFFFEu) + u32_bytes(1) + record + u32_bytes(0xFFFFFFFEu) + u32_bytes(1) +
                                  wide_bytes(u"ab"),
                              &good);
    EXPECT_TRUE(good);
    ASSERT_EQ(back.trophies.size(), 1u);
    EXPECT_EQ(back.trophies[0].place, 1);
    EXPECT_EQ(back.trophies[0].tasks, std::vector<std::u16string>{u"ab"});

    // An empty block leaves the list empty; a count beyond the bytes fails
    // without making records.
    EXPECT_TRUE(read_back(u32_bytes(0)).trophies.empty());
    back = read_back(u32_bytes(1000000) + record + u32_bytes(0), &good);
    EXPECT_FALSE(good);
    EXPECT_TRUE(back.trophies.empty());
}

// A cut block on a stream that only marks its failure: every announced
// record is there, each as far as its fields could be read; one that
// throws keeps the records as far as they came.
TEST(Trophies, ACutBlockGivesTheAnnouncedRecordsAsFarAsTheyRead)
{
    const std::string whole = u32_bytes(0) + str_bytes("set_1") + u32_bytes(1) + u32_bytes(0);
    const std::string cut = u32_bytes(2) + whole + u32_bytes(0) + str_bytes("set_2");
    bool good = true;
    Trophies back = read_back(cut, &good);
    EXPECT_FALSE(good);
    ASSERT_EQ(back.trophies.size(), 2u);
    EXPECT_EQ(back.trophies[0].name, "set_1");
    EXPECT_EQ(back.trophies[0].place, 1);
    EXPECT_EQ(back.trophies[1].name, "set_2");
    EXPECT_EQ(back.trophies[1].place, 0) << "the place was never read";
    EXPECT_TRUE(back.trophies[1].tasks.empty());

    // Cut inside the second task text: the first stays.
    back = read_back(u32_bytes(1) + u32_bytes(0) + str_bytes("set_3") + u32_bytes(2) + u32_bytes(2) +
                         wide_bytes(u"ab") + u32_bytes(5) + "x",
                     &good);
    EXPECT_FALSE(good);
    ASSERT_EQ(back.trophies.size(), 1u);
    EXPECT_EQ(back.trophies[0].place, 2);
    EXPECT_EQ(back.trophies[0].tasks, std::vector<std::u16string>{u"ab"});

    // A name cut short is no name.
    back = read_back(u32_bytes(1) + u32_bytes(0) + u32_bytes(20) + "set_4abc", &good);
    EXPECT_FALSE(good);
    ASSERT_EQ(back.trophies.size(), 1u);
    EXPECT_TRUE(back.trophies[0].name.empty());

    Trophies list;
    vanto::io::IMemoryStream in(cut, false);
    EXPECT_ANY_THROW(read_trophy_list(list, in));
    ASSERT_EQ(list.trophies.size(), 2u);
    EXPECT_EQ(list.trophies[0].name, "set_1");
    EXPECT_EQ(list.trophies[1].name, "set_2");
}

TEST(Trophies, FindTakesTheFirstOfAName)
{
    Trophies list;
    list.trophies.push_back({"set_1", 2, {}});
    list.trophies.push_back({"set_2", 1, {}});
    list.trophies.push_back({"set_1", 0, {}});
    ASSERT_NE(find_trophy(list, "set_1"), nullptr);
    EXPECT_EQ(find_trophy(list, "set_1")->place, 2);
    EXPECT_EQ(find_trophy(list, "set_2")->place, 1);
    EXPECT_EQ(find_trophy(list, "set_3"), nullptr);
    EXPECT_EQ(find_trophy(list, "Set_1"), nullptr);
    destroy_trophies(list);
    EXPECT_TRUE(list.trophies.empty());
    EXPECT_EQ(find_trophy(list, "set_1"), nullptr);
}

} // namespace
