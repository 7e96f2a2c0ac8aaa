#pragma once

// Failures that tests inject into a display device and its surfaces.

#include "platform/display/DisplayResult.h"

#include <array>
#include <mutex>

namespace platform {

enum class DisplayOp {
    CreateDevice,
    SetCooperativeLevel,
    SetDisplayMode,
    CreatePrimary,
    GetBackBuffer,
    CreateSurface,        // off-screen surfaces
    CreateVideoSurface,   // off-screen surfaces in video memory
    CreateClipper,
    MonitorFrequency,
    Lock,
    Blt,
    Fill,
    Flip,
    Count
};

// For each operation: how many calls to let through, then how many to fail
// and with which result. Shared by a device and all its surfaces.
class DisplayFaults
{
public:
    void Inject(DisplayOp op, DisplayResult result, int failCount = 1, int skip = 0)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        Entry& e = entries_[static_cast<int>(op)];
        e.result = result;
        e.failCount = failCount;
        e.skip = skip;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        entries_ = {};
    }
    // The injected failure for this call, or Ok.
    DisplayResult Take(DisplayOp op)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        Entry& e = entries_[static_cast<int>(op)];
        if (e.failCount <= 0)
            return DisplayResult::Ok;
        if (e.skip > 0) {
            --e.skip;
            return DisplayResult::Ok;
        }
        --e.failCount;
        return e.result;
    }

private:
    struct Entry {
        DisplayResult result = DisplayResult::Ok;
        int failCount = 0;
        int skip = 0;
    };
    std::mutex mutex_;
    std::array<Entry, static_cast<int>(DisplayOp::Count)> entries_{};
};

} // namespace platform
