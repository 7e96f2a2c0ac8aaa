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
