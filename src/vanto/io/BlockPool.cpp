#include "vanto/io/BlockPool.h"

#include "vanto/io/Poison.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <mutex>

namespace vanto::io::stream {

namespace {

// A kept block holds the link to the next kept block of its size; the rest
// of it is not to be touched until it is taken again.
struct Link {
    Link* next;
};

// The tables take blocks of a few dozen sizes; a size met when every bin
// is in use is neither kept nor looked for.
constexpr std::size_t bin_count = 64;

struct Bin {
    std::size_t bytes = 0;  // 0: a free bin
    Link* first = nullptr;  // the blocks kept
    std::size_t kept = 0;
    std::size_t held = 0;
    std::size_t peak = 0;       // the most held at once since the pool was last idle
    std::size_t last_peak = 0;  // the same for the time before that

    // Takes a kept block off the list.
    Link* pop()
    {
        Link* block = first;
        show(block, bytes);
        first = block->next;
        --kept;
        return block;
    }
};

struct Pool {
    std::mutex lock;
    Bin bins[bin_count];
    std::size_t kept = 0;  // bytes
    std::size_t held = 0;  // bytes

    Bin* bin(std::size_t bytes)
    {
        for (Bin& b : bins) {
            if (b.bytes == bytes)
                return &b;
            if (b.bytes == 0) {
                b.bytes = bytes;
                return &b;
            }
        }
        return nullptr;
    }

    void drop(Bin& b, Link*& out)
    {
        Link* block = b.pop();
        kept -= b.bytes;
        block->next = out;
        out = block;
    }

    // Once no block is held: each size keeps no more blocks than were held
    // at once in either of the last two busy times (a save and a load take
    // blocks of other sizes), onto the list `out` (freed outside the lock).
    void settle(Link*& out)
    {
        for (Bin& b : bins) {
            while (b.kept > std::max(b.peak, b.last_peak))
                drop(b, out);
            b.last_peak = b.peak;
            b.peak = 0;
        }
    }

    // Lets kept blocks go, the largest first, until no more than `most_kept`
    // bytes are kept.
    void trim(Link*& out)
    {
        while (kept > BlockPool::most_kept) {
            Bin* largest = nullptr;
            for (Bin& b : bins)
                if (b.first != nullptr && (largest == nullptr || b.bytes > largest->bytes))
                    largest = &b;
            if (largest == nullptr)
                break;
            drop(*largest, out);
        }
    }
};

Pool& pool()
{
    // Never destroyed: tables held by static objects may let go after it.
    static Pool* const shared = new Pool;
    return *shared;
}

// Blocks are kept by size class: each power of two and the size halfway to
// the next (a block is at most a third larger than asked; the part never
// written is never touched either), so that lists of different lengths
// share blocks.
std::size_t rounded(std::size_t bytes) noexcept
{
    constexpr std::size_t least = 16;
    if (bytes <= least)
        return least;
    const std::size_t power = std::bit_ceil(bytes);
    const std::size_t between = power / 2 + power / 4;
    return bytes <= between ? between : power;
}

} // namespace

void* BlockPool::take(std::size_t bytes)
{
    if (bytes > (std::numeric_limits<std::size_t>::max() >> 1))
        throw std::bad_alloc();
    bytes = rounded(bytes);
    Pool& p = pool();
    Bin* b = nullptr;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        p.held += bytes;
        b = p.bin(bytes);
        if (b != nullptr) {
            b->peak = std::max(b->peak, ++b->held);
            if (b->first != nullptr) {
                p.kept -= bytes;
                return b->pop();
            }
        }
    }
    try {
        return ::operator new(bytes);
    } catch (...) {
        std::lock_guard<std::mutex> guard(p.lock);
        p.held -= bytes;
        if (b != nullptr)
            --b->held;
        throw;
    }
}

void BlockPool::give(void* block, std::size_t bytes) noexcept
{
    if (block == nullptr)
        return;
    bytes = rounded(bytes);
    Pool& p = pool();
    Link* freed = static_cast<Link*>(block);
    freed->next = nullptr;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        p.held -= bytes;
        if (Bin* b = p.bin(bytes)) {
            --b->held;
            if (bytes <= most_kept) {
                freed->next = b->first;
                hide(reinterpret_cast<char*>(block) + sizeof(Link), bytes - sizeof(Link));
                b->first = freed;
                ++b->kept;
                p.kept += bytes;
                freed = nullptr;
            }
        }
        if (p.held == 0)
            p.settle(freed);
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
    std::lock_guard<std::mutex> guard(p.lock);
    return Figures{p.kept, p.held};
}

} // namespace vanto::io::stream
