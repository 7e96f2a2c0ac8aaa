#include "vanto/io/BlockPool.h"

#include "vanto/io/Poison.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <thread>

namespace vanto::io::stream {

namespace {

// A kept block holds the link to the next kept block of its size; the rest
// of it is not to be touched until it is taken again.
struct Link {
    Link* next;
};

// Blocks are kept by size class: 16 bytes, then each power of two and the
// size halfway to the next (a block is at most a third larger than asked;
// the part never written is never touched either), so that lists of
// different lengths share blocks.  Each class has its bin at a place of its
// own, found from the size without a search.
struct SizeClass {
    std::size_t bin;
    std::size_t bytes;
};

constexpr std::size_t least = 16;

constexpr SizeClass size_class(std::size_t bytes) noexcept
{
    if (bytes <= least)
        return {0, least};
    const std::size_t power = std::bit_ceil(bytes);
    const auto bits = static_cast<std::size_t>(std::countr_zero(power));  // 5 and up
    const std::size_t between = power / 2 + power / 4;
    return bytes <= between ? SizeClass{2 * (bits - 5) + 1, between} : SizeClass{2 * (bits - 5) + 2, power};
}

// The bytes of the blocks of a bin.
constexpr std::size_t bytes_of(std::size_t bin) noexcept
{
    if (bin == 0)
        return least;
    const std::size_t power = std::size_t{1} << ((bin + 1) / 2 + 4);
    return bin % 2 == 0 ? power : power / 2 + power / 4;
}

// Blocks up to half the address space: powers of two up to 2^63.
constexpr std::size_t bin_count = size_class(std::size_t{1} << 63).bin + 1;
static_assert(size_class(17).bytes == 24 && size_class(24).bin == 1 && size_class(25).bytes == 32 &&
              size_class(32).bin == 2 && size_class(33).bytes == 48 && size_class(1000).bytes == 1024);
static_assert(bytes_of(0) == 16 && bytes_of(1) == 24 && bytes_of(2) == 32 && bytes_of(3) == 48 &&
              bytes_of(size_class(1000).bin) == 1024 && bytes_of(size_class(1500).bin) == 1536 &&
              bytes_of(bin_count - 1) == std::size_t{1} << 63);

struct Bin {
    Link* first = nullptr;  // the blocks kept
    std::size_t kept = 0;
    std::size_t held = 0;
    std::size_t peak = 0;  // the most held at once since the pool was last idle
    // The same for the two busy times before that, the last first.
    std::size_t last_peaks[2] = {};

    // Takes a kept block off the list.
    Link* pop(std::size_t bytes)
    {
        Link* block = first;
        show(block, bytes);
        first = block->next;
        --kept;
        return block;
    }
};

// A lock held for a few dozen instructions at a time, never around a call
// to the system's allocator: taking it costs a few instructions where
// nobody else holds it.
class SpinLock {
public:
    void lock() noexcept
    {
        while (taken_.test_and_set(std::memory_order_acquire))
            while (taken_.test(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    void unlock() noexcept { taken_.clear(std::memory_order_release); }

private:
    std::atomic_flag taken_;
};

struct Pool {
    SpinLock lock;
    Bin bins[bin_count];
    // The bins that have held a block, a bit each, so that settling looks
    // at those alone.
    std::uint64_t used[(bin_count + 63) / 64] = {};
    std::size_t kept = 0;  // bytes
    std::size_t held = 0;  // bytes

    // Notes that the bin at `at` has held a block.
    void mark_used(std::size_t at) { used[at / 64] |= std::uint64_t{1} << (at % 64); }

    void drop(std::size_t at, Link*& out)
    {
        const std::size_t bytes = bytes_of(at);
        Link* block = bins[at].pop(bytes);
        kept -= bytes;
        block->next = out;
        out = block;
    }

    // Once no block is held: each size keeps no more blocks than were held
    // at once in any of the last three busy times (a save writes two files,
    // whose streams take blocks of other sizes than a load's, which then
    // finds its own again), onto the list `out` (freed outside the lock).
    void settle(Link*& out)
    {
        for (std::size_t word = 0; word < std::size(used); ++word)
            for (std::uint64_t bits = used[word]; bits != 0; bits &= bits - 1) {
                const std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                Bin& b = bins[at];
                while (b.kept > std::max({b.peak, b.last_peaks[0], b.last_peaks[1]}))
                    drop(at, out);
                b.last_peaks[1] = b.last_peaks[0];
                b.last_peaks[0] = b.peak;
                b.peak = 0;
            }
    }

    // Lets kept blocks go, the largest first, until no more than `most_kept`
    // bytes are kept.
    void trim(Link*& out)
    {
        for (std::size_t at = bin_count; at-- > 0 && kept > BlockPool::most_kept;)
            while (bins[at].first != nullptr && kept > BlockPool::most_kept)
                drop(at, out);
    }
};

Pool& pool()
{
    // Never destroyed: tables held by static objects may let go after it.
    static Pool* const shared = new Pool;
    return *shared;
}

} // namespace

void* BlockPool::take(std::size_t bytes)
{
    if (bytes > (std::numeric_limits<std::size_t>::max() >> 1))
        throw std::bad_alloc();
    const SizeClass size = size_class(bytes);
    Pool& p = pool();
    Bin& b = p.bins[size.bin];
    {
        std::lock_guard<SpinLock> guard(p.lock);
        p.held += size.bytes;
        p.mark_used(size.bin);
        b.peak = std::max(b.peak, ++b.held);
        if (b.first != nullptr) {
            p.kept -= size.bytes;
            return b.pop(size.bytes);
        }
    }
    try {
        return ::operator new(size.bytes);
    } catch (...) {
        std::lock_guard<SpinLock> guard(p.lock);
        p.held -= size.bytes;
        --b.held;
        throw;
    }
}

void BlockPool::give(void* block, std::size_t bytes) noexcept
{
    if (block == nullptr)
        return;
    const SizeClass size = size_class(bytes);
    Pool& p = pool();
    Bin& b = p.bins[size.bin];
    Link* freed = static_cast<Link*>(block);
    freed->next = nullptr;
    {
        std::lock_guard<SpinLock> guard(p.lock);
        p.held -= size.bytes;
        --b.held;
        if (size.bytes <= most_kept) {
            freed->next = b.first;
            hide(reinterpret_cast<char*>(block) + sizeof(Link), size.bytes - sizeof(Link));
            b.first = freed;
            ++b.kept;
            p.kept += size.bytes;
            freed = nullptr;
        }
        if (p.held == 0)
            p.settle(freed);
        if (p.kept > most_kept)
            p.trim(freed);
    }
    while (freed != nullptr) {
        Link* next = freed->next;
        ::operator delete(freed);
        freed = next;
    }
}

BlockPool::Figures BlockPool::figures()
{
    Pool& p = pool();
    std::lock_guard<SpinLock> guard(p.lock);
    return Figures{p.kept, p.held};
}

} // namespace vanto::io::stream
