#pragma once

// Memory for the blocks of the streams' tables, kept from one stream to the
// next.  A stream's tables take blocks of a few sizes again and again, and
// the next stream's tables find them with their pages mapped and, for a
// small stream, still in the cache; a large stream does not ask the system
// for (and fault in) tens of megabytes afresh each time.  Blocks come
// uninitialised: whoever takes one writes before reading.
//
// What is kept is bounded: never more than `most_kept` bytes, and each time
// no table holds a block any more, of each size no more blocks than were
// held at once in any of the last three times some were held (a save
// writes two files between two loads, and their streams take blocks of
// other sizes), so that a huge stream's memory goes as soon as three
// smaller ones have come and gone.  Every size has a bin of its own.

#include "vanto/io/StaticAllocator.h"

#include <cstddef>

namespace vanto::io::stream {

class BlockPool {
public:
    static constexpr std::size_t most_kept = std::size_t{256} << 20;
    // Blocks are aligned as operator new aligns.
    static constexpr std::size_t alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

    // A block of `bytes` (aligned as operator new aligns); throws
    // std::bad_alloc when there is no memory.
    static void* take(std::size_t bytes);
    // Gives back a block taken with the same `bytes`.
    static void give(void* block, std::size_t bytes) noexcept;

    // What the pool keeps and what the tables hold, in bytes.
    struct Figures {
        std::size_t kept = 0;
        std::size_t held = 0;
    };
    static Figures figures();
};

// Takes a block of `bytes` onto the end of `blocks` (a vector of block
// pointers) and returns it; when either the list or the block cannot be
// had, nothing changes.
template <class Blocks>
typename Blocks::value_type take_onto(Blocks& blocks, std::size_t bytes)
{
    if (blocks.size() == blocks.capacity())
        blocks.reserve(blocks.capacity() < 8 ? 16 : 2 * blocks.capacity());
    auto* block = static_cast<typename Blocks::value_type>(BlockPool::take(bytes));
    blocks.push_back(block);  // within the room reserved: cannot throw
    return block;
}

// An allocator over the pool, for the standard containers of the tables.
template <class T>
using BlockAllocator = StaticAllocator<T, BlockPool>;

} // namespace vanto::io::stream
