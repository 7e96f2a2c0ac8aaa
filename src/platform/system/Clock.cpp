/*
 * Readings come from one nanosecond count, which Nanos takes from the monotonic clock or, in
 * manual mode, from an atomic counter. HostPerformanceCounter skips that choice and reads the real
 * clock. The mode and the manual count are the only shared state.
 */
#include "platform/system/Clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <sched.h>

namespace platform {

namespace {

constexpr std::uint64_t kNanosPerSecond = 1'000'000'000ULL;
constexpr std::uint64_t kNanosPerMilli = 1'000'000ULL;

std::atomic<bool> gManual{false};
std::atomic<std::uint64_t> gManualNanos{0};

std::uint64_t RealNanos()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * kNanosPerSecond + static_cast<std::uint64_t>(ts.tv_nsec);
}

std::uint64_t Nanos()
{
    return gManual.load() ? gManualNanos.load() : RealNanos();
}

} // namespace

std::uint32_t TickCount()
{
    // The cast keeps the low 32 bits: 4,294,967,296 ms reads as 0 again.
    return static_cast<std::uint32_t>(Nanos() / kNanosPerMilli);
}

std::uint64_t PerformanceCounter()
{
    return Nanos();
}

std::uint64_t HostPerformanceCounter()
{
    return RealNanos();
}

std::uint64_t PerformanceFrequency()
{
    return kNanosPerSecond;
}

void Sleep(std::uint32_t ms)
{
    if (gManual.load()) {
        AdvanceManualClock(ms);
        sched_yield(); // a thread that sleeps in a loop still lets the others run
        return;
    }
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    // A signal ends nanosleep early and leaves the unslept time in `left`, so the loop waits only
    // for the rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void SetManualClock(bool on)
{
    // The start reading is stored before the mode turns on, so readers never meet manual mode
    // without it.
    if (on && !gManual.load())
        gManualNanos.store(RealNanos());
    gManual.store(on);
}

bool IsManualClock()
{
    return gManual.load();
}

void SetManualClockReading(std::uint64_t ms)
{
    if (gManual.load())
        gManualNanos.store(ms * kNanosPerMilli);
}

void AdvanceManualClock(std::uint32_t ms)
{
    if (gManual.load())
        gManualNanos.fetch_add(static_cast<std::uint64_t>(ms) * kNanosPerMilli);
}

} // namespace platform
