#include "vanto/io/ObjectArena.h"

#include "vanto/io/Poison.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace vanto::io::stream {

namespace {

// The start of every slab, which lies on a multiple of its size.  Its
// pieces are poisoned for AddressSanitizer while no one holds them; the
// start never is, so that the leak checker follows the kept slabs' links.  While a
// thread cuts pieces from it, `live` holds `cutting` less the pieces given
// back; once it is let go, the pieces still out.  Whoever brings it to 0
// lets the slab go.
struct alignas(64) Slab {
    std::atomic<std::int64_t> live{0};
    Slab* next = nullptr;  // the next kept slab
};
static_assert(sizeof(Slab) % ObjectArena::grain == 0);

constexpr std::int64_t cutting = std::int64_t{1} << 62;
constexpr std::size_t kept_slabs = ObjectArena::most_kept / ObjectArena::slab_size;
constexpr std::align_val_t slab_alignment{ObjectArena::slab_size};

struct Slabs {
    std::mutex lock;
    Slab* kept = nullptr;
    std::size_t kept_count = 0;
    std::size_t in_use = 0;

    Slab* take()
    {
        Slab* slab = nullptr;
        {
            std::lock_guard<std::mutex> guard(lock);
            ++in_use;
            if (kept != nullptr) {
                slab = kept;
                kept = slab->next;
                --kept_count;
            }
        }
        if (slab == nullptr) {
            try {
                void* memory = ::operator new(ObjectArena::slab_size, slab_alignment);
                slab = ::new (memory) Slab;
                hide(reinterpret_cast<char*>(slab) + sizeof(Slab), ObjectArena::slab_size - sizeof(Slab));
            } catch (...) {
                std::lock_guard<std::mutex> guard(lock);
                --in_use;
                throw;
            }
        }
        slab->live.store(cutting, std::memory_order_relaxed);
        slab->next = nullptr;
        return slab;
    }

    void give(Slab* slab) noexcept
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            --in_use;
            if (kept_count < kept_slabs) {
                slab->next = kept;
                kept = slab;
                ++kept_count;
                return;
            }
        }
        slab->~Slab();
        ::operator delete(slab, slab_alignment);
    }
};

Slabs& slabs()
{
    // Never destroyed: objects held by static objects may go after it.
    static Slabs* const shared = new Slabs;
    return *shared;
}

// The slab the thread cuts from, and where.
struct Current {
    Slab* slab = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    std::int64_t cut = 0;

    void retire() noexcept
    {
        Slab* slab_done = slab;
        if (slab_done == nullptr)
            return;
        slab = nullptr;
        next = end = nullptr;
        const std::int64_t unused = cutting - cut;
        if (slab_done->live.fetch_sub(unused, std::memory_order_acq_rel) == unused)
            slabs().give(slab_done);
    }
    ~Current() { retire(); }
};

thread_local Current current;

std::size_t whole_grains(std::size_t bytes)
{
    return (bytes + ObjectArena::grain - 1) & ~(ObjectArena::grain - 1);
}

} // namespace

void* ObjectArena::take(std::size_t bytes)
{
    if (bytes > largest)
        return ::operator new(bytes);
    bytes = whole_grains(bytes == 0 ? 1 : bytes);
    Current& c = current;
    if (static_cast<std::size_t>(c.end - c.next) < bytes) {
        c.retire();
        Slab* slab = slabs().take();
        c.slab = slab;
        c.next = reinterpret_cast<char*>(slab) + sizeof(Slab);
        c.end = reinterpret_cast<char*>(slab) + slab_size;
        c.cut = 0;
    }
    char* piece = c.next;
    c.next += bytes;
    ++c.cut;
    show(piece, bytes);
    return piece;
}

void ObjectArena::give(void* piece, std::size_t bytes) noexcept
{
    if (piece == nullptr)
        return;
    if (bytes > largest) {
        ::operator delete(piece);
        return;
    }
    hide(piece, whole_grains(bytes == 0 ? 1 : bytes));
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(piece) & ~(std::uintptr_t{slab_size} - 1));
    if (slab->live.fetch_sub(1, std::memory_order_acq_rel) == 1)
        slabs().give(slab);
}

ObjectArena::Figures ObjectArena::figures()
{
    Slabs& s = slabs();
    std::lock_guard<std::mutex> guard(s.lock);
    return Figures{s.kept_count, s.in_use};
}

void ObjectArena::retire_current() noexcept
{
    current.retire();
}

} // namespace vanto::io::stream
