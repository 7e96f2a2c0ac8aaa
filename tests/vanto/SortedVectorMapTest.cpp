// The sorted vector map against std::map: the same answers to every look-up,
// insertion and removal, and the same order of iteration.

#include "vanto/util/SortedVectorMap.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using vanto::SortedVectorMap;

namespace {

using Flat = SortedVectorMap<std::string, int>;
using Tree = std::map<std::string, int>;

std::vector<std::pair<std::string, int>> entries_of(const Flat& map) { return {map.begin(), map.end()}; }
std::vector<std::pair<std::string, int>> entries_of(const Tree& map) { return {map.begin(), map.end()}; }

} // namespace

TEST(SortedVectorMap, EveryOperationAnswersAsStdMapDoes)
{
    // try_view: try_emplace with a view of the key's bytes.
    enum class Op { index, try_emplace, try_view, emplace, assign, erase, find, at };
    struct Step {
        Op op;
        const char* key;
        int value;
    };
    // Keys in order, out of order, repeated, before the first and after the
    // last; removals of present, absent, first and last keys.
    const Step steps[] = {
        {Op::try_emplace, "m", 1},  {Op::try_emplace, "t", 2},  {Op::try_emplace, "t", 3},
        {Op::emplace, "c", 4},      {Op::emplace, "c", 5},      {Op::index, "a", 6},
        {Op::index, "m", 7},        {Op::assign, "z", 8},       {Op::assign, "c", 9},
        {Op::find, "b", 0},         {Op::find, "z", 0},         {Op::at, "m", 0},
        {Op::at, "q", 0},           {Op::erase, "q", 0},        {Op::erase, "a", 0},
        {Op::erase, "z", 0},        {Op::try_emplace, "", 10},  {Op::index, "mm", 11},
        {Op::erase, "m", 0},        {Op::try_emplace, "zz", 12}, {Op::erase, "", 0},
        {Op::emplace, "b", 13},     {Op::find, "mm", 0},        {Op::erase, "c", 0},
        {Op::try_view, "t", 14},    {Op::try_view, "d", 15},    {Op::try_view, "zzz", 16},
        {Op::try_view, "", 17},     {Op::try_view, "", 18},     {Op::try_view, "a_key_longer_than_fifteen", 19},
        {Op::try_view, "a", 20},    {Op::try_view, "zzz", 21},
    };
    Flat flat;
    Tree tree;
    int step_number = 0;
    for (const Step& step : steps) {
        const std::string key = step.key;
        SCOPED_TRACE(::testing::Message() << "step " << step_number++ << " on '" << key << "'");
        switch (step.op) {
        case Op::index:
            flat[key] = step.value;
            tree[key] = step.value;
            break;
        case Op::try_emplace:
        case Op::emplace: {
            const bool plain = step.op == Op::emplace;
            const auto a = plain ? flat.emplace(key, step.value) : flat.try_emplace(key, step.value);
            const auto b = plain ? tree.emplace(key, step.value) : tree.try_emplace(key, step.value);
            EXPECT_EQ(a.second, b.second);
            EXPECT_EQ(a.first->second, b.first->second);
            break;
        }
        case Op::try_view: {
            const std::string bytes = key + "|beyond the view";
            const auto a = flat.try_emplace(std::string_view(bytes).substr(0, key.size()), step.value);
            const auto b = tree.try_emplace(key, step.value);
            EXPECT_EQ(a.second, b.second);
            EXPECT_EQ(a.first->first, key);
            EXPECT_EQ(a.first->second, b.first->second);
            break;
        }
        case Op::assign: {
            const auto a = flat.insert_or_assign(key, step.value);
            const auto b = tree.insert_or_assign(key, step.value);
            EXPECT_EQ(a.second, b.second);
            break;
        }
        case Op::erase:
            EXPECT_EQ(flat.erase(key), tree.erase(key));
            break;
        case Op::find: {
            const auto a = flat.find(key);
            const auto b = tree.find(key);
            ASSERT_EQ(a == flat.end(), b == tree.end());
            if (b != tree.end())
                EXPECT_EQ(a->second, b->second);
            break;
        }
        case Op::at:
            if (tree.count(key) != 0)
                EXPECT_EQ(flat.at(key), tree.at(key));
            else
                EXPECT_THROW(flat.at(key), std::out_of_range);
            break;
        }
        EXPECT_EQ(entries_of(flat), entries_of(tree));
        EXPECT_EQ(flat.size(), tree.size());
        for (const char* probe : {"", "a", "b", "c", "d", "m", "mm", "q", "t", "z", "zz", "zzz"})
            EXPECT_EQ(flat.count(probe), tree.count(probe)) << probe;
    }
}

TEST(SortedVectorMap, ListsKeepTheFirstOfEqualKeysAndCompareByContent)
{
    const Flat flat{{"b", 1}, {"a", 2}, {"b", 3}, {"c", 4}};
    const Tree tree{{"b", 1}, {"a", 2}, {"b", 3}, {"c", 4}};
    EXPECT_EQ(entries_of(flat), entries_of(tree));
    EXPECT_EQ(flat, (Flat{{"a", 2}, {"c", 4}, {"b", 1}}));
    EXPECT_NE(flat, (Flat{{"a", 2}, {"b", 3}, {"c", 4}}));
    EXPECT_NE(flat, (Flat{{"a", 2}, {"b", 1}}));
    Flat copy = flat;
    copy.erase(copy.begin());
    EXPECT_EQ(entries_of(copy), (std::vector<std::pair<std::string, int>>{{"b", 1}, {"c", 4}}));
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.find("b"), copy.end());
}

TEST(SortedVectorMap, EntriesFilledWhereTheyGoSettleAsInsertOrAssignDoes)
{
    using namespace std::string_literals;
    // Each list is pushed entry by entry, its key and value filled at the
    // end and then settled (or dropped where its value is negative), against
    // std::map's insert_or_assign: keys in order, out of order, repeated,
    // alike in their first units and apart only past them, prefixes of each
    // other, with 0 units inside and units past 0x7f.
    const std::vector<std::vector<std::pair<std::string, int>>> lists = {
        {{"alpha", 1}, {"beta", 2}, {"gamma", 3}},
        {{"gamma", 1}, {"alpha", 2}, {"beta", 3}, {"alpha", 4}, {"omega", 5}},
        {{"part_b", 1}, {"part_a", 2}, {"part_a", 3}, {"part_c", 4}, {"part", 5}, {"par", 6}},
        {{"same_prefix_1", 1}, {"same_prefix_0", 2}, {"same_prefix_10", 3}, {"same_prefix_1", 4}},
        {{"", 1}, {"a", 2}, {"", 3}, {"\x7f", 4}, {"\x80", 5}, {"\xff", 6}, {"\x80\x01", 7}},
        {{"ab\0c"s, 1}, {"ab"s, 2}, {"ab\0"s, 3}, {"ab\0b"s, 4}, {"ab\0c"s, 5}, {"\0"s, 6}, {""s, 7}},
        {{"abcd", 1}, {"abc", -1}, {"abce", 2}, {"abcd", -2}, {"abcc", 3}, {"a_key_longer_than_fifteen_units", 4}},
        {{"z", -1}, {"y", 1}, {"z", 2}, {"x", -3}},
        {{"abcdefg\x01", 1}, {"abcdefg\xff", 2}, {"abcdefg\x7f", 3}, {"abcdefgh", 4}, {"abcdefgh\x80", 5},
         {"abcdefgh", 6}, {"abcdefghabcdefgh", 7}, {"abcdefghabcdefgg", 8}, {"\xff" "bcdefgh", 9}, {"\x01" "bcdefgh", 10}},
    };
    for (const auto& list : lists) {
        Flat flat;
        Tree tree;
        flat.reserve(2);  // and entries pushed past the room
        for (const auto& [key, value] : list) {
            SCOPED_TRACE(::testing::PrintToString(key));
            auto& [new_key, new_value] = flat.push_back_unsettled();
            EXPECT_TRUE(new_key.empty());
            EXPECT_EQ(new_value, 0);
            new_key = key;
            new_value = value;
            if (value < 0) {
                flat.drop_back();
            } else {
                const auto a = flat.settle_back();
                const auto b = tree.insert_or_assign(key, value);
                EXPECT_EQ(a.second, b.second);
                EXPECT_EQ(a.first->first, key);
                EXPECT_EQ(a.first->second, value);
            }
            ASSERT_EQ(entries_of(flat), entries_of(tree));
            for (const auto& [probe, unused] : list)
                EXPECT_EQ(flat.count(probe), tree.count(probe)) << ::testing::PrintToString(probe);
        }
    }

    // Wide keys take the same first-units comparison.
    SortedVectorMap<std::u16string, int> wide;
    std::map<std::u16string, int> wide_tree;
    for (const std::u16string& key : {u"b"s, u"\xff01"s, u"\x00ff"s, u"b\0a"s, u"b"s, u"ba"s, u""s}) {
        auto& entry = wide.push_back_unsettled();
        entry.first = key;
        entry.second = static_cast<int>(key.size());
        wide.settle_back();
        wide_tree.insert_or_assign(key, static_cast<int>(key.size()));
        ASSERT_EQ((std::vector<std::pair<std::u16string, int>>(wide.begin(), wide.end())),
                  (std::vector<std::pair<std::u16string, int>>(wide_tree.begin(), wide_tree.end())));
    }
}

// The order of texts kept in order answers as the string's own `<`, for
// every pair of short and long texts alike in their first units, with 0
// units and units past 0x7f, however each text keeps its units: made
// fresh, cut down from a longer text (whose units stay in its room past
// its end) or kept on the heap.
TEST(SortedVectorMap, TextsCompareInTheStringsOwnOrderWhateverTheirRoomHolds)
{
    using namespace std::string_literals;
    const std::string keys[] = {""s,          "a"s,         "ab"s,        "ab\0"s,     "ab\0c"s,    "abc"s,
                                "abd"s,       "abc\x80"s,   "abc\x7f"s,   "abcdefg"s,  "abcdefh"s,  "abcdefg\xff"s,
                                "abcdefgh"s,  "abcdefgha"s, "\x80"s,      "\xff\xff"s, "\0"s,       "zzzzzzz"s,
                                "abcdefghabcdefgh_and_more"s, "abcdefghabcdefgh"s};
    auto kept = [](const std::string& key, int how) {
        std::string text;
        if (how == 1) {
            text = key + "\xff\x80zzzzzzzz"s;
            text.resize(key.size());
        } else if (how == 2) {
            text.reserve(100);
            text.assign(40, '\xee');
            text = key;
        } else {
            text = key;
        }
        return text;
    };
    for (const std::string& a : keys)
        for (const std::string& b : keys)
            for (int how_a = 0; how_a < 3; ++how_a)
                for (int how_b = 0; how_b < 3; ++how_b) {
                    const std::string text_a = kept(a, how_a);
                    const std::string text_b = kept(b, how_b);
                    EXPECT_EQ(vanto::sorted_text_less(text_a, text_b), a < b)
                        << ::testing::PrintToString(a) << " " << how_a << " < " << ::testing::PrintToString(b) << " "
                        << how_b;
                }
}
