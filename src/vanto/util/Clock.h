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

// Measures time in clock ticks; it can be paused, resumed and set.
class Stopwatch {
public:
    Stopwatch() : start_(now()) {}

    void start() { restart(0); }
    void stop() { pause(); }
    bool is_stopped() const { return paused_; }

    // Freezes the elapsed time while running.
    void pause()
    {
        if (!paused_) {
            frozen_ = now() - start_;
            paused_ = true;
        }
    }
    // Goes on from the frozen time while paused.
    void resume()
    {
        if (paused_) {
            paused_ = false;
            start_ = now() - frozen_;
        }
    }
    bool is_paused() const { return paused_; }
    // Runs from now + offset ticks (a positive offset starts in the future).
    void restart(std::int64_t offset_ticks)
    {
        start_ = now() + offset_ticks;
        paused_ = false;
    }
    // Reads `ticks` from now on; the pause state is kept.
    void set_elapsed(std::int64_t ticks)
    {
        const std::int64_t t = now();
        start_ = t > ticks ? t - ticks : 0;
        frozen_ = ticks;
    }

    // The frozen time when paused, otherwise the time since the start.
    std::uint64_t elapsed_ticks() const
    {
        return static_cast<std::uint64_t>(paused_ ? frozen_ : now() - start_);
    }
    std::uint64_t elapsed_ms() const { return elapsed_ticks() * 1000 / clock_ticks_per_second(); }

private:
    static std::int64_t now() { return static_cast<std::int64_t>(clock_ticks()); }

    std::int64_t start_;
    std::int64_t frozen_ = 0;
    bool paused_ = false;
};

} // namespace vanto
