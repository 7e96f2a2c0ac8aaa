#include "StreamFixtures.h"

#include "vanto/io/ObjectArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

using vanto::io::stream::ObjectArena;

namespace {

std::uintptr_t slab_of(const void* piece)
{
    return reinterpret_cast<std::uintptr_t>(piece) & ~(std::uintptr_t{ObjectArena::slab_size} - 1);
}

std::size_t whole_grains(std::size_t bytes)
{
    return (std::max<std::size_t>(bytes, 1) + ObjectArena::grain - 1) / ObjectArena::grain * ObjectArena::grain;
}

struct Piece {
    unsigned char* at;
    std::size_t bytes;
};

} // namespace

// Pieces of many sizes over several slabs: each is aligned, follows the one
// before it in its slab, overlaps none (each keeps the bytes written to it
// while all the others are written), and a slab goes back to be kept once
// its last piece does, in whatever order they come back; the next pieces
// are cut from a kept slab.
TEST(ObjectArena, PiecesFollowEachOtherAndASlabIsKeptOnceAllItsPiecesAreBack)
{
    ObjectArena::retire_current();
    const ObjectArena::Figures before = ObjectArena::figures();
    const std::size_t sizes[] = {1, 16, 17, 48, 100, 0, 4096, 33, 8};
    std::vector<Piece> pieces;
    std::size_t total = 0;
    for (std::size_t i = 0; total < 3 * ObjectArena::slab_size; ++i) {
        const std::size_t bytes = sizes[i % std::size(sizes)];
        auto* at = static_cast<unsigned char*>(ObjectArena::take(bytes));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % ObjectArena::grain, 0u);
        if (!pieces.empty() && slab_of(pieces.back().at) == slab_of(at)) {
            ASSERT_EQ(at, pieces.back().at + whole_grains(pieces.back().bytes));
        }
        pieces.push_back(Piece{at, bytes});
        std::memset(at, static_cast<int>(i & 0xFF), bytes);
        total += whole_grains(bytes);
    }
    std::set<std::uintptr_t> slabs;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        slabs.insert(slab_of(pieces[i].at));
        for (std::size_t b = 0; b < pieces[i].bytes; ++b)
            ASSERT_EQ(pieces[i].at[b], static_cast<unsigned char>(i & 0xFF)) << "piece " << i;
    }
    ASSERT_GE(slabs.size(), 4u);
    EXPECT_EQ(ObjectArena::figures().in_use, before.in_use + slabs.size());

    // The current slab stays while it is cut from, the others go with
    // their last piece and not before.
    const Piece first = pieces.front();
    std::shuffle(pieces.begin() + 1, pieces.end(), std::mt19937(7));
    for (std::size_t i = 1; i < pieces.size(); ++i)
        ObjectArena::give(pieces[i].at, pieces[i].bytes);
    EXPECT_EQ(ObjectArena::figures().in_use, before.in_use + 2);
    ObjectArena::give(first.at, first.bytes);
    EXPECT_EQ(ObjectArena::figures().in_use, before.in_use + 1);
    ObjectArena::retire_current();
    EXPECT_EQ(ObjectArena::figures().in_use, before.in_use);
    // Kept slabs are taken first: those kept before are among these.
    EXPECT_EQ(ObjectArena::figures().kept,
              std::min(std::max(before.kept, slabs.size()), ObjectArena::most_kept / ObjectArena::slab_size));

    void* again = ObjectArena::take(48);
    EXPECT_EQ(slabs.count(slab_of(again)), 1u);
    ObjectArena::give(again, 48);
    ObjectArena::retire_current();

    // A piece too large for a slab is memory of its own.
    void* large = ObjectArena::take(ObjectArena::largest + 1);
    std::memset(large, 1, ObjectArena::largest + 1);
    EXPECT_EQ(ObjectArena::figures().in_use, before.in_use);
    ObjectArena::give(large, ObjectArena::largest + 1);
}

// Pieces cut on threads that have ended, given back on other threads at
// once: every slab goes back exactly once.
TEST(ObjectArena, PiecesGivenBackOnOtherThreadsLetEachSlabGoOnce)
{
    ObjectArena::retire_current();
    const ObjectArena::Figures before = ObjectArena::figures();
    constexpr int threads = 4;
    constexpr std::size_t each = 20000;
    std::vector<std::vector<void*>> made(threads);
    {
        std::vector<std::thread> cutters;
        for (int t = 0; t < threads; ++t)
            cutters.emplace_back([&made, t] {
                for (std::size_t i = 0; i < each; ++i)
                    made[t].push_back(ObjectArena::take(48));
            });
        for (std::thread& cutter : cutters)
            cutter.join();
    }
    EXPECT_GT(ObjectArena::figures().in_use, before.in_use + threads);
    // Each thread gives back every fourth piece of every thread's.
    std::vector<std::thread> givers;
    for (int g = 0; g < threads; ++g)
        givers.emplace_back([&made, g] {
            for (const std::vector<void*>& pieces : made)
                for (std::size_t i = static_cast<std::size_t>(g); i < pieces.size(); i += threads)
                    ObjectArena::give(pieces[i], 48);
        });
    for (std::thread& giver : givers)
        giver.join();
    EXPECT_EQ(ObjectArena::figures().in_use, before.in_use);
}

// Objects read for shared pointers are cut from the arena; they outlive
// their stream, die once when their last pointer goes (on another thread
// here), and their slab goes with them.
TEST(ObjectArena, ObjectsReadForSharedPointersLiveInItUntilTheirLastPointerGoes)
{
    using namespace stream_fixtures;
    const std::string bytes = written([](OStream& os) {
        auto root = std::make_shared<Node>();
        root->name = "root";
        root->child = std::make_shared<Node>();
        root->child->name = "child";
        root->child->parent = root;
        root->peers.push_back(root->child);
        os << root << root->child;
    });
    ObjectArena::retire_current();
    const ObjectArena::Figures before = ObjectArena::figures();
    const int live = Counted::live();
    std::shared_ptr<Node> root, child;
    {
        IMemoryStream is(bytes);
        is >> root >> child;
        ASSERT_TRUE(is.good());
    }
    ObjectArena::retire_current();
    ASSERT_TRUE(root && child);
    EXPECT_EQ(root->child, child);
    EXPECT_EQ(child->parent.lock(), root);
    EXPECT_EQ(slab_of(root.get()), slab_of(child.get()));
    EXPECT_EQ(Counted::live(), live + 2);
    EXPECT_EQ(ObjectArena::figures().in_use, before.in_use + 1);

    std::weak_ptr<Node> watch = child;
    std::thread([&root, &child] {
        child.reset();
        root.reset();
    }).join();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(Counted::live(), live);
    // The weak pointer still holds its object's memory.
    EXPECT_EQ(ObjectArena::figures().in_use, before.in_use + 1);
    watch.reset();
    EXPECT_EQ(ObjectArena::figures().in_use, before.in_use);
}
