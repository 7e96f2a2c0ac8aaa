#pragma once

// A standard allocator over a source of memory with static `take(bytes)`
// and `give(memory, bytes)` (the stream's block pool, its object arena),
// for the standard containers and std::allocate_shared.

#include <cstddef>
#include <limits>
#include <new>

namespace vanto::io::stream {

template <class T, class Source>
struct StaticAllocator {
    static_assert(alignof(T) <= Source::alignment);
    using value_type = T;
    StaticAllocator() = default;
    template <class U>
    StaticAllocator(const StaticAllocator<U, Source>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(Source::take(n * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t n) noexcept { Source::give(memory, n * sizeof(T)); }
    template <class U>
    bool operator==(const StaticAllocator<U, Source>&) const noexcept
    {
        return true;
    }
};

} // namespace vanto::io::stream
