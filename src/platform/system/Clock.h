#pragma once

// The process's clocks: a millisecond tick, a high-resolution counter and
// sleeping.
//
// In manual mode (tests, the headless backend) time stands still until
// AdvanceManualClock moves it: the tick and the counter follow the manual
// clock, and Sleep advances it by the time asked instead of blocking.  All
// functions may be called from any thread.

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start (the host's boot), wrapping at 2^32
// like the system's tick count: compare ticks by unsigned difference.
std::uint32_t TickCount();

// The high-resolution counter and its steps per second (fixed for the life
// of the process).  The counter never goes backwards while the mode stays.
std::uint64_t PerformanceCounter();
std::uint64_t PerformanceFrequency();

// The host's own high-resolution counter in the same steps, in manual mode
// too: what measurements of a run on the manual clock read.
std::uint64_t HostPerformanceCounter();

// Waits `ms` milliseconds (0 yields the processor); in manual mode advances
// the manual clock by `ms` and returns at once.
void Sleep(std::uint32_t ms);

// Switches manual mode on or off.  Switching it on starts the manual clock at
// the real clock's current reading, so readings continue smoothly; switching
// it off returns to the real clock.
void SetManualClock(bool on);
bool IsManualClock();

// Moves the manual clock forward; does nothing outside manual mode.
void AdvanceManualClock(std::uint32_t ms);

// Sets the manual clock's reading, so that a run that starts from it reads
// the same ticks every time; does nothing outside manual mode.
void SetManualClockReading(std::uint64_t ms);

} // namespace platform
