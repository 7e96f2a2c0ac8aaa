/*
 * Passes clock reads on to the platform's performance counter.
 */
#include "vanto/util/Clock.h"

#include "platform/system/Clock.h"

namespace vanto {

std::uint64_t clock_ticks()
{
    return platform::PerformanceCounter();
}

std::uint64_t clock_ticks_per_second()
{
    // A reported frequency of 0 becomes 1000, so Stopwatch::elapsed_ms can divide by the rate.
    static const std::uint64_t rate = [] {
        const std::uint64_t f = platform::PerformanceFrequency();
        return f != 0 ? f : std::uint64_t{1000};
    }();
    return rate;
}

} // namespace vanto
