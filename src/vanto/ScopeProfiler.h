#pragma once

// Profiling scopes.  A ScopeProfiler on the stack measures the time until it
// is destroyed under its name; scopes entered inside it become its children.
// Each thread keeps its own tree.  The report "profile.log" lists the trees
// with percentages, times, counts and averages, the profiler's own cost taken
// out of the enclosing scopes.
//
//     void GameScreen::on_calculate()
//     {
//         vanto::ScopeProfiler scope("GameScreen::on_calculate()");
//         ...
//     }
//
// Names must be static texts: a scope's node is found by the address of its
// name, not by its characters.
//
// Scopes measure only while the report is on (enable_profile_report); off,
// the default, a scope costs one test and reads no clock.

#include <atomic>
#include <cstdint>
#include <iosfwd>

namespace vanto {

struct ProfileNode;
struct ProfileThread;

namespace detail {
inline std::atomic<bool> profile_report_on{false};
}

// Switches the measuring on or off; scopes entered while it is off are not
// counted.  Off at the start.
void enable_profile_report(bool on);
inline bool profile_report_enabled()
{
    return detail::profile_report_on.load(std::memory_order_relaxed);
}

// A start in profiler ticks (profile_ticks) and the ticks since.
struct ProfileTimer {
    std::uint64_t start_ticks = 0;

    void start();
    void restart() { start(); }
    std::uint64_t elapsed() const;
};

class ScopeProfiler {
public:
    // `keep`: always reported (and the enclosing scopes with it);
    // `top_level`: listed directly under "all" wherever it is entered.
    explicit ScopeProfiler(const char* name, bool keep = false, bool top_level = false)
    {
        if (profile_report_enabled()) [[unlikely]]
            enter(name, keep, top_level);
    }
    ~ScopeProfiler()
    {
        if (entered_) [[unlikely]]
            leave();
    }
    ScopeProfiler(const ScopeProfiler&) = delete;
    ScopeProfiler& operator=(const ScopeProfiler&) = delete;

private:
    friend struct ProfileAccess;

    void enter(const char* name, bool keep, bool top_level);
    void leave();

    // The rest is set by enter(): a scope that does not measure stores
    // only this.
    bool entered_ = false;
    ProfileNode* node_;
    ScopeProfiler* outer_;
    ProfileTimer timer_;
    ProfileThread* thread_;
};

// Writes "profile.log" in the current folder (CR LF line ends); nodes below
// `threshold` percent are left out unless kept.
void write_profile_report(float threshold);
void write_profile_report(float threshold, std::ostream& out);

// Clears the numbers of every thread's tree; running scopes count once from
// now on.
void reset_profile();

std::uint64_t profile_ticks();
std::uint64_t profile_ticks_per_second();

// Replaces the time source (tests); a null `now` restores the real one.
void set_profile_clock(std::uint64_t (*now)(), std::uint64_t ticks_per_second);

// Forgets every tree and the calibration (tests; no scope may be running).
void discard_profile();

} // namespace vanto
