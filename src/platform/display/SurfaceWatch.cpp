/*
 * Runs a callback once, just before a surface's pixels change, or holds it back while a frame is
 * being written. Entries are found by the surface's address; a write takes the callback out, and
 * the entry goes once it has neither callback nor holds. One mutex guards the list, and callbacks
 * run after its release, so they may call back in here.
 */
#include "platform/display/SurfaceWatch.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The watches and held frames, kept beside the surfaces: a write to a
// surface that nobody views costs one atomic read.
struct Entry
{
    const Surface* surface = nullptr;
    std::function<void()> beforeWrite;
    int holds = 0;
    bool writtenWhileHeld = false;
};

std::mutex gMutex;
std::vector<Entry> gEntries;
// Stored only under gMutex, but read without it, so that a write can skip the lock while the list
// is empty.
std::atomic<int> gEntryCount{0};

// Call with gMutex held; the pointer is good only until the list next grows or shrinks.
Entry* Find(const Surface& surface)
{
    for (Entry& e : gEntries) {
        if (e.surface == &surface)
            return &e;
    }
    return nullptr;
}

Entry& FindOrAdd(const Surface& surface)
{
    if (Entry* e = Find(surface))
        return *e;
    gEntries.push_back(Entry{&surface, nullptr, 0, false});
    gEntryCount.store(static_cast<int>(gEntries.size()), std::memory_order_release);
    return gEntries.back();
}

void DropIfIdle(const Surface& surface)
{
    const auto it = std::find_if(gEntries.begin(), gEntries.end(), [&](const Entry& e) {
        return e.surface == &surface && !e.beforeWrite && e.holds == 0;
    });
    if (it != gEntries.end()) {
        gEntries.erase(it);
        gEntryCount.store(static_cast<int>(gEntries.size()), std::memory_order_release);
    }
}

} // namespace

void WatchNextWrite(const Surface& surface, std::function<void()> beforeWrite)
{
    // Outlives the lock below, so the old callback and its captures are destroyed with the mutex
    // free.
    std::function<void()> replaced;
    {
        std::lock_guard lock(gMutex);
        Entry& e = FindOrAdd(surface);
        replaced = std::exchange(e.beforeWrite, std::move(beforeWrite));
        // A write made before this watch was set must not run it when an open scope ends.
        e.writtenWhileHeld = false;
        DropIfIdle(surface);
    }
}

void ClearWriteWatch(const Surface& surface)
{
    std::function<void()> dropped;
    std::lock_guard lock(gMutex);
    if (Entry* e = Find(surface)) {
        dropped = std::move(e->beforeWrite);
        e->beforeWrite = nullptr;
        e->writtenWhileHeld = false;
        DropIfIdle(surface);
    }
}

FrameWriteScope::FrameWriteScope(SurfacePtr surface) : surface_(std::move(surface))
{
    if (!surface_)
        return;
    std::lock_guard lock(gMutex);
    Entry& e = FindOrAdd(*surface_);
    // Only the outermost scope resets the flag: with two nested, holds goes 0, 1, 2, 1, 0, and a
    // write in either still counts at the end.
    if (e.holds++ == 0)
        e.writtenWhileHeld = false;
}

FrameWriteScope::~FrameWriteScope()
{
    if (!surface_)
        return;
    std::function<void()> watch;
    {
        std::lock_guard lock(gMutex);
        Entry* e = Find(*surface_);
        if (e == nullptr)
            return;
        if (--e->holds == 0 && e->writtenWhileHeld) {
            e->writtenWhileHeld = false;
            watch = std::move(e->beforeWrite);
            e->beforeWrite = nullptr;
        }
        DropIfIdle(*surface_);
    }
    if (watch)
        watch();
}

namespace detail {

void BeforeSurfaceWrite(const Surface& surface)
{
    if (gEntryCount.load(std::memory_order_acquire) == 0)
        return;
    std::function<void()> watch;
    {
        std::lock_guard lock(gMutex);
        Entry* e = Find(surface);
        if (e == nullptr || !e->beforeWrite)
            return;
        if (e->holds > 0) {
            // The callback stays set for the last scope's end, unless it is replaced or cleared
            // first.
            e->writtenWhileHeld = true;
            return;
        }
        // Taken out first: the watch may set a new one.
        watch = std::move(e->beforeWrite);
        e->beforeWrite = nullptr;
        DropIfIdle(surface);
    }
    watch();
}

} // namespace detail

} // namespace platform
