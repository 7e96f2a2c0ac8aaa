#pragma once

// Reads of the high-resolution clock, in ticks.

#include <cstdint>

namespace vanto {

std::uint64_t clock_ticks();
// The clock's rate, read once and kept.
std::uint64_t clock_ticks_per_second();
inline std::uint64_t ticks_since(std::uint64_t start)
{
    return clock_ticks() - start;
}

class Stopwatch {
public:
    Stopwatch() : start_(clock_ticks()) {}

    void start()
    {
        start_ = clock_ticks();
        stopped_ = false;
    }
    void stop()
    {
        if (!stopped_) {
            elapsed_ = clock_ticks() - start_;
            stopped_ = true;
        }
    }
    bool is_stopped() const { return stopped_; }

    // The stored time when stopped, otherwise the time since the start.
    std::uint64_t elapsed_ticks() const { return stopped_ ? elapsed_ : clock_ticks() - start_; }
    std::uint64_t elapsed_ms() const { return elapsed_ticks() * 1000 / clock_ticks_per_second(); }

private:
    std::uint64_t start_;
    std::uint64_t elapsed_ = 0;
    bool stopped_ = false;
};

} // namespace vanto
