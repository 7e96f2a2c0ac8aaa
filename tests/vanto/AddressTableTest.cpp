#include "vanto/io/BlockPool.h"
#include "vanto/io/BoostRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using vanto::io::stream::AddressTable;
using vanto::io::stream::BlockPool;

namespace {

const void* address(std::uintptr_t at) { return reinterpret_cast<const void*>(at); }

} // namespace

// Keys packed closer than 16 bytes share a place of the index, keys far
// apart each have a page of their own, and keys a page apart or a few pages
// apart fall in between: every key finds its own value, a value stays where
// it was put while the table grows, and an address never added finds none.
TEST(AddressTable, EveryKeyFindsItsOwnValueHoweverCloseOrFarApart)
{
    const struct {
        std::uintptr_t step;
        std::uintptr_t first;
    } cases[] = {{1, 0x10000}, {4, 0x10003}, {16, 0x20000}, {56, 0x30008}, {1024, 0x40000}, {4096 + 8, 0x50004},
                 {std::uintptr_t{1} << 20, 0x1000000}, {std::uintptr_t{3} << 33, 0x7000}};
    for (const auto& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step));
        AddressTable<std::uint32_t> table;
        constexpr std::uint32_t count = 3000;
        std::vector<std::uint32_t*> values;
        for (std::uint32_t i = 0; i < count; ++i) {
            const void* key = address(c.first + i * c.step);
            ASSERT_EQ(table.find(key), nullptr);
            std::uint32_t& value = table.at(key);
            EXPECT_EQ(value, 0u);
            value = i + 1;
            values.push_back(&value);
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const void* key = address(c.first + i * c.step);
            ASSERT_EQ(table.find(key), values[i]);
            EXPECT_EQ(*values[i], i + 1);
            EXPECT_EQ(&table.at(key), values[i]);
        }
        EXPECT_EQ(table.find(address(c.first - 1)), nullptr);
        EXPECT_EQ(table.find(address(c.first + count * c.step)), nullptr);
        if (c.step > 1) {
            EXPECT_EQ(table.find(address(c.first + c.step / 2)), nullptr);
        }

        std::uint32_t sum = 0;
        table.for_each([&](std::uint32_t& value) { sum += value; });
        EXPECT_EQ(sum, count * (count + 1) / 2);

        table.clear();
        EXPECT_EQ(table.find(address(c.first)), nullptr);
        table.at(address(c.first + c.step)) = 7;
        EXPECT_EQ(*table.find(address(c.first + c.step)), 7u);
        EXPECT_EQ(table.find(address(c.first)), nullptr);
    }
}

// A table of a few keys holds them in an index of its own until one key
// too many moves them all to the page index: whether the keys share 16
// bytes, lie side by side or a page apart, each finds the value it was given
// before the move and after it, at the same address, no address never added
// finds one, and an emptied table starts small again and moves again.
TEST(AddressTable, KeysFoundTheSameBeforeAndAfterTheTableOutgrowsItsFirstIndex)
{
    for (const std::uintptr_t step : {std::uintptr_t{4}, std::uintptr_t{16}, std::uintptr_t{48}, std::uintptr_t{1024}}) {
        SCOPED_TRACE("step " + std::to_string(step));
        AddressTable<std::uint32_t> table;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const std::uintptr_t first = 0x80000 + static_cast<std::uintptr_t>(round) * 8;
            std::vector<std::uint32_t*> values;
            for (std::uint32_t i = 0; i < 130; ++i) {
                const void* key = address(first + i * step);
                ASSERT_EQ(table.find(key), nullptr);
                values.push_back(&table.at(key));
                *values.back() = i + 1;
                // Every key so far, from the first on, after each one added.
                for (std::uint32_t j = 0; j <= i; ++j) {
                    ASSERT_EQ(table.find(address(first + j * step)), values[j]) << "key " << j << " of " << i + 1;
                    ASSERT_EQ(*values[j], j + 1);
                }
                ASSERT_EQ(&table.at(key), values.back());
                ASSERT_EQ(table.find(address(first + i * step + 1)), nullptr);
            }
            table.clear();
            EXPECT_EQ(table.find(address(first)), nullptr);
        }
    }
}

// Keys added unfiled are filed at the next look-up, as at() would have
// filed each: however many there are (within the first index, one past it,
// far past it), however close together, and whether keys were looked up
// before them or not, every key finds the value it was given at its
// address, an address never added finds none, keys added by at() afterwards
// find theirs, and an emptied table has been searched no more.
TEST(AddressTable, KeysAddedUnfiledAreFoundAsKeysAddedByLookUp)
{
    for (const std::uintptr_t step : {std::uintptr_t{4}, std::uintptr_t{16}, std::uintptr_t{1024}}) {
        for (const std::uint32_t count : {3u, 64u, 65u, 130u, 3000u}) {
            for (const std::uint32_t looked_up_first : {0u, 2u, 70u}) {
                SCOPED_TRACE("step " + std::to_string(step) + ", " + std::to_string(count) + " unfiled after " +
                             std::to_string(looked_up_first));
                AddressTable<std::uint32_t> table;
                EXPECT_FALSE(table.searched());
                const std::uintptr_t first = 0x900000;
                std::vector<std::uint32_t*> values;
                auto key = [&](std::uint32_t i) { return address(first + i * step); };
                for (std::uint32_t i = 0; i < looked_up_first; ++i) {
                    values.push_back(&table.at(key(i)));
                    *values.back() = i + 1;
                }
                EXPECT_EQ(table.searched(), looked_up_first != 0);
                for (std::uint32_t i = looked_up_first; i < looked_up_first + count; ++i) {
                    values.push_back(&table.add_unfiled(key(i)));
                    EXPECT_EQ(*values.back(), 0u);
                    *values.back() = i + 1;
                }
                EXPECT_EQ(table.searched(), looked_up_first != 0);
                const std::uint32_t end = looked_up_first + count;
                // The last key first: the look-up files them all.
                ASSERT_EQ(table.find(key(end - 1)), values[end - 1]);
                EXPECT_TRUE(table.searched());
                for (std::uint32_t i = 0; i < end; ++i) {
                    ASSERT_EQ(table.find(key(i)), values[i]) << "key " << i;
                    ASSERT_EQ(&table.at(key(i)), values[i]) << "key " << i;
                    ASSERT_EQ(*values[i], i + 1);
                }
                EXPECT_EQ(table.find(address(first + end * step)), nullptr);
                EXPECT_EQ(table.find(address(first + 1)), nullptr);
                // Keys after them are found as well, and so are the first.
                for (std::uint32_t i = end; i < end + 10; ++i)
                    table.at(key(i)) = i + 1;
                for (std::uint32_t i = 0; i < end + 10; ++i)
                    ASSERT_EQ(*table.find(key(i)), i + 1) << "key " << i;
                std::uint32_t seen = 0;
                table.drain([&](std::uint32_t& value) { EXPECT_EQ(value, ++seen); }, [](const std::uint32_t&) {});
                EXPECT_EQ(seen, end + 10);
                EXPECT_FALSE(table.searched());
                EXPECT_EQ(table.find(key(0)), nullptr);
            }
        }
    }
}

// Pages met in turn from far apart (more than the pages kept at hand, with
// the same low bits) still find their slabs.
TEST(AddressTable, PagesWithTheSameLowBitsKeepTheirOwnSlabs)
{
    AddressTable<int> table;
    constexpr int pages = 1000;
    const std::uintptr_t stride = std::uintptr_t{256} << 10;  // 256 pages of 1 KiB apart
    for (int round = 0; round < 2; ++round)
        for (int p = 0; p < pages; ++p)
            for (int k = 0; k < 3; ++k) {
                const void* key = address(0x100000 + p * stride + k * 16);
                if (round == 0)
                    table.at(key) = p * 3 + k + 1;
                else
                    ASSERT_EQ(*table.find(key), p * 3 + k + 1);
            }
}

// Emptying a table shows each value once, in the order the values were
// added, whether the table ends inside its first block, on a block's edge
// or far into the blocks of the largest size; each value is seen ahead
// before it is handed over, every owner held is let go, and the table takes
// new keys afterwards.
TEST(AddressTable, DrainHandsOverEveryValueOnceInTheOrderAdded)
{
    for (const std::uint32_t count : {0u, 1u, 31u, 32u, 33u, 64u, 4095u, 4096u, 4097u, 12289u}) {
        SCOPED_TRACE("count " + std::to_string(count));
        const auto owned = std::make_shared<int>(0);
        AddressTable<std::shared_ptr<int>> table;
        // Keys in a scattered order: the values' order is that of adding.
        for (std::uint32_t i = 0; i < count; ++i)
            table.at(address(0x100000 + ((i * 7919u) % 20011u) * 48)) = std::make_shared<int>(static_cast<int>(i));
        for (std::uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(**table.find(address(0x100000 + ((i * 7919u) % 20011u) * 48)), static_cast<int>(i));
        table.at(address(0x10)) = owned;  // one owner shared with the test

        std::vector<int> seen, seen_ahead;
        table.drain(
            [&](std::shared_ptr<int>& value) {
                seen.push_back(value ? *value : -1);
                value.reset();
            },
            [&](const std::shared_ptr<int>& value) { seen_ahead.push_back(value ? *value : -1); });
        ASSERT_EQ(seen.size(), count + 1);
        for (std::uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(seen[i], static_cast<int>(i));
        EXPECT_EQ(seen.back(), 0);
        EXPECT_EQ(owned.use_count(), 1);
        // What was seen ahead is what came next, in the same order.
        ASSERT_LE(seen_ahead.size(), seen.size());
        EXPECT_TRUE(std::equal(seen_ahead.begin(), seen_ahead.end(), seen.end() - static_cast<std::ptrdiff_t>(seen_ahead.size())));

        EXPECT_EQ(table.find(address(0x10)), nullptr);
        table.at(address(0x100000)) = owned;
        EXPECT_EQ(table.find(address(0x100000))->get(), owned.get());
    }
}

// Every value a table holds is let go once: by clear, which leaves the
// table ready for new keys, and with the table itself.
TEST(AddressTable, ValuesAreLetGoByClearAndWithTheTable)
{
    const auto owner = std::make_shared<int>(1);
    {
        AddressTable<std::shared_ptr<int>> table;
        for (std::uintptr_t i = 0; i < 5000; ++i)
            table.at(address(0x200000 + i * 24)) = owner;
        EXPECT_EQ(owner.use_count(), 5001);
        table.clear();
        EXPECT_EQ(owner.use_count(), 1);
        for (std::uintptr_t i = 0; i < 100; ++i)
            EXPECT_EQ(table.at(address(0x200000 + i * 40)), nullptr);
        for (std::uintptr_t i = 0; i < 100; ++i)
            table.at(address(0x200000 + i * 40)) = owner;
        EXPECT_EQ(owner.use_count(), 101);
    }
    EXPECT_EQ(owner.use_count(), 1);
}

// The pool hands out distinct blocks, gives a large stream's blocks to the
// next large stream, lets them go once three smaller streams have come and
// gone (keeping of each size what the last three held at once), and never
// keeps a block larger than it may keep in all.
TEST(BlockPool, KeepsWhatTheLastStreamsHeldAndNoMore)
{
    ASSERT_EQ(BlockPool::figures().held, 0u);  // no table outlives its test
    constexpr std::size_t large = std::size_t{1} << 20;
    std::set<void*> first;
    for (int round = 0; round < 2; ++round) {
        std::vector<void*> blocks;
        for (int i = 0; i < 8; ++i) {
            blocks.push_back(BlockPool::take(large));
            std::memset(blocks.back(), 0xA5, large);
        }
        EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
        EXPECT_EQ(BlockPool::figures().held, 8 * large);
        if (round == 0) {
            first.insert(blocks.begin(), blocks.end());
        } else {
            for (void* block : blocks)
                EXPECT_EQ(first.count(block), 1u);  // the same blocks again
        }
        for (void* block : blocks)
            BlockPool::give(block, large);
        EXPECT_EQ(BlockPool::figures().held, 0u);
        EXPECT_GE(BlockPool::figures().kept, 8 * large);
    }

    // Small streams: the large blocks stay for two more; after a third,
    // only the small block does.
    for (int round = 0; round < 3; ++round) {
        void* small = BlockPool::take(1000);
        std::memset(small, 0x5A, 1000);
        BlockPool::give(small, 1000);
        if (round < 2)
            EXPECT_GE(BlockPool::figures().kept, 8 * large) << round;
    }
    EXPECT_EQ(BlockPool::figures().kept, std::size_t{1024});

    // The huge block never stays; the small one, which none of the last
    // three streams took, goes after the third.
    for (int round = 0; round < 3; ++round) {
        void* huge = BlockPool::take(BlockPool::most_kept + 1);
        BlockPool::give(huge, BlockPool::most_kept + 1);
        EXPECT_EQ(BlockPool::figures().kept, round < 2 ? std::size_t{1024} : 0u) << round;
    }
}

// Three streams of one 16-byte block each: the pool keeps that block alone.
namespace {

void keep_one_small_block()
{
    for (int round = 0; round < 3; ++round)
        BlockPool::give(BlockPool::take(16), 16);
    ASSERT_EQ(BlockPool::figures().kept, std::size_t{16});
}

} // namespace

// A load between two saves of two files each finds its blocks again: the
// two streams of a save take sizes of their own.
TEST(BlockPool, ALoadAfterASaveOfTwoFilesFindsItsBlocks)
{
    ASSERT_EQ(BlockPool::figures().held, 0u);
    keep_one_small_block();
    const std::vector<std::size_t> load_sizes = {12288, 512, 128, 1536};
    auto load = [&] {
        std::vector<void*> blocks;
        for (std::size_t bytes : load_sizes) {
            blocks.push_back(BlockPool::take(bytes));
            std::memset(blocks.back(), 0x3C, bytes);
        }
        for (std::size_t i = 0; i < blocks.size(); ++i)
            BlockPool::give(blocks[i], load_sizes[i]);
        return blocks;
    };
    auto save_file = [](std::size_t bytes) {
        void* block = BlockPool::take(bytes);
        std::memset(block, 0x4B, bytes);
        BlockPool::give(block, bytes);
    };
    const std::vector<void*> first = load();
    for (int round = 0; round < 3; ++round) {
        save_file(65536);
        save_file(4096);
        EXPECT_EQ(load(), first) << round;
    }
    // Three streams of other sizes: the load's blocks go.
    for (int round = 0; round < 3; ++round)
        save_file(64);
    EXPECT_EQ(BlockPool::figures().kept, std::size_t{64});
}

// Sizes share a block where they round to the same size: 16 and less,
// then each power of two and the size halfway below it (17 to 24, 25 to
// 32, 33 to 48, ...); each size of a class gets the block kept for
// another, and no other class does.  Every class up to 1 MiB keeps its
// block at once, more classes than a table of a few dozen would hold.
TEST(BlockPool, SizesOfOneClassShareTheirBlocks)
{
    ASSERT_EQ(BlockPool::figures().held, 0u);
    keep_one_small_block();
    struct Class {
        std::size_t least, most;
    };
    std::vector<Class> classes = {{1, 16}};
    for (std::size_t power = 32; power <= (std::size_t{1} << 20); power *= 2) {
        classes.push_back({power / 2 + 1, power / 2 + power / 4});
        classes.push_back({power / 2 + power / 4 + 1, power});
    }
    // All at once, so that each class holds one block.
    std::vector<void*> blocks;
    for (const Class& c : classes) {
        blocks.push_back(BlockPool::take(c.least));
        std::memset(blocks.back(), 0x11, c.most);  // the whole class is there
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back()) % BlockPool::alignment, 0u);
    }
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    std::size_t in_all = 0;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        BlockPool::give(blocks[i], classes[i].most);
        in_all += classes[i].most;
    }
    EXPECT_EQ(BlockPool::figures().kept, in_all);
    // Each class's largest size takes the block its least size left (all
    // in one busy time, as a stream takes them).
    std::vector<void*> again;
    for (const Class& c : classes)
        again.push_back(BlockPool::take(c.most));
    for (std::size_t i = 0; i < classes.size(); ++i)
        EXPECT_EQ(again[i], blocks[i]) << classes[i].least << ".." << classes[i].most;
    for (std::size_t i = 0; i < classes.size(); ++i)
        BlockPool::give(again[i], classes[i].least);
    keep_one_small_block();
}
