#pragma once

// Memory for the objects a reading stream makes for shared pointers (each
// with its counter, as std::allocate_shared lays them out).  A stream makes
// its objects one after another and they are let go about together, so
// they are cut in turn from slabs of `slab_size` bytes: objects read one
// after another lie side by side, and a slab whose objects are all gone is
// kept for the next stream, whose objects then find their pages mapped (a
// large load does not ask the system for, and fault in, its megabytes
// afresh each time).  Each thread cuts from a slab of its own; an object
// may be let go on any thread.  What is kept is bounded by `most_kept`
// bytes.

#include "vanto/io/StaticAllocator.h"

#include <cstddef>

namespace vanto::io::stream {

class ObjectArena {
public:
    static constexpr std::size_t slab_size = std::size_t{256} << 10;
    static constexpr std::size_t most_kept = std::size_t{128} << 20;
    // Pieces cut from slabs are multiples of this, and so aligned to it.
    static constexpr std::size_t grain = 16;
    static constexpr std::size_t alignment = grain;
    // A request larger than this goes to operator new instead.
    static constexpr std::size_t largest = std::size_t{4} << 10;

    // `bytes` of memory aligned to `grain`; throws std::bad_alloc when there
    // is none.
    static void* take(std::size_t bytes);
    // Gives back memory taken with the same `bytes`.
    static void give(void* piece, std::size_t bytes) noexcept;

    // Slabs kept for later and slabs in use (a thread's current one among
    // them).
    struct Figures {
        std::size_t kept = 0;
        std::size_t in_use = 0;
    };
    static Figures figures();
    // Lets the calling thread's current slab go once its pieces are given
    // back (as the thread's end does), so that the next piece starts a slab.
    static void retire_current() noexcept;
};

// An allocator over the arena, for std::allocate_shared.
template <class T>
using ArenaAllocator = StaticAllocator<T, ObjectArena>;

} // namespace vanto::io::stream
