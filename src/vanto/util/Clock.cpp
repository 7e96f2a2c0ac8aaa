#include "vanto/util/Clock.h"

#include <chrono>

namespace vanto {

std::uint64_t clock_ticks()
{
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::uint64_t clock_ticks_per_second()
{
    using period = std::chrono::steady_clock::period;
    static const std::uint64_t rate = static_cast<std::uint64_t>(period::den / period::num);
    return rate;
}

} // namespace vanto
