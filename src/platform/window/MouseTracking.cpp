// Hover and leave tracking of the pointer over a window's client area.

#include "platform/system/Clock.h"
#include "platform/window/InputTranslator.h"

#include <algorithm>
#include <mutex>

namespace platform::detail {

namespace {

// State for one window at a time. Hover and leave are armed together but fire separately, each
// once per arming.
struct Tracking {
    WindowId window = 0;
    bool hoverArmed = false;
    bool leaveArmed = false;
    std::uint32_t hoverMs = 400;
    // Tick at which the pointer entered or last changed position, or at which tracking was armed
    // if that is later.
    std::uint32_t restingSince = 0;
    bool inside = false;
    Point last;
};

std::mutex& TrackingLock()
{
    static std::mutex lock;
    return lock;
}

Tracking& State()
{
    static Tracking state;
    return state;
}

} // namespace

void ArmMouseTracking(WindowId window, std::uint32_t hoverMs)
{
    std::lock_guard lock(TrackingLock());
    Tracking& t = State();
    // Another window starts afresh with inside false, so no hover can come due until a move is
    // reported for it.
    if (t.window != window) {
        t = Tracking{};
        t.window = window;
    }
    t.hoverArmed = true;
    t.leaveArmed = true;
    t.hoverMs = hoverMs;
    t.restingSince = TickCount();
}

void PointerMoved(WindowId window, Point client)
{
    std::lock_guard lock(TrackingLock());
    Tracking& t = State();
    if (t.window != window) {
        t = Tracking{};
        t.window = window;
    }
    // A repeated report of the same position does not restart the hover time.
    if (!t.inside || t.last.x != client.x || t.last.y != client.y)
        t.restingSince = TickCount();
    t.inside = true;
    t.last = client;
}

void PointerLeft(WindowId window, Point screen)
{
    {
        std::lock_guard lock(TrackingLock());
        Tracking& t = State();
        // Leaving counts once; further reports are ignored until a move sets inside again.
        if (window == 0 || t.window != window || !t.inside)
            return;
        t.inside = false;
        t.hoverArmed = false;
        if (!t.leaveArmed)
            return;
        t.leaveArmed = false;
    }
    // Queued after the lock is released, with the non-client move ahead of the leave message.
    PushEvent(Event{window, msg::NcMouseMove, 0, PackPoint(screen.x, screen.y)});
    PushEvent(Event{window, msg::MouseLeave, 0, 0});
}

void PostDueHover()
{
    Event hover;
    {
        std::lock_guard lock(TrackingLock());
        Tracking& t = State();
        if (!t.hoverArmed || !t.inside || t.window == 0 || TickCount() - t.restingSince < t.hoverMs)
            return;
        // One hover per arming: ArmMouseTracking must be called again for the next.
        t.hoverArmed = false;
        hover = Event{t.window, msg::MouseHover, Input().MouseFlags(), PackPoint(t.last.x, t.last.y)};
    }
    PushEvent(hover);
}

std::uint32_t UntilHover(std::uint32_t limit)
{
    std::lock_guard lock(TrackingLock());
    const Tracking& t = State();
    if (!t.hoverArmed || !t.inside)
        return limit;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const std::uint32_t rested = TickCount() - t.restingSince;
    // With hoverMs 400 and limit 50, 380 ms of rest leaves 20, while 100 ms leaves 300, cut to 50.
    return rested >= t.hoverMs ? 0 : std::min(limit, t.hoverMs - rested);
}

} // namespace platform::detail
