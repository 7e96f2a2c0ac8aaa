/*
 * Gathers host input, posted events, due timers and end-of-session signals into one queue and
 * hands them out in order. PollEvent pumps the driver and the pump sources first, and turns to
 * timers and hover only when the queue is empty, so waiting input goes ahead of them. WaitEvent
 * repeats PollEvent with short waits between. A mutex guards the queue because other threads may
 * post; the timer and source lists have none.
 */
#include "platform/BackendDriver.h"
#include "platform/system/Clock.h"
#include "platform/window/Events.h"
#include "platform/window/InputTranslator.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include <signal.h>

namespace platform {
namespace {

struct Queue
{
    std::mutex mutex;
    std::deque<Event> events;
};

Queue& TheQueue()
{
    static Queue queue;
    return queue;
}

struct TimerEntry
{
    WindowId window;
    std::uint32_t id;
    std::uint32_t period;
    // Tick at which the timer last fired or was last set.
    std::uint32_t last;
};

// Timers and pump sources are touched by the main thread only.
std::vector<TimerEntry>& Timers()
{
    static std::vector<TimerEntry> timers;
    return timers;
}

struct PumpSource
{
    int token;
    std::function<void()> run;
};

std::vector<PumpSource>& PumpSources()
{
    static std::vector<PumpSource> sources;
    return sources;
}

std::atomic<WindowId> gMainWindow{0};
std::atomic<std::uint32_t> gLastInputTick{0};
std::atomic<bool> gHadInput{false};
// The handler only sets this flag: taking the queue's mutex there could deadlock if the signal
// interrupted its holder.
volatile std::sig_atomic_t gEndSessionSignal = 0;

std::uint32_t NowMs()
{
    return TickCount();
}

bool PopEvent(Event& event)
{
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    if (queue.events.empty())
        return false;
    event = queue.events.front();
    queue.events.pop_front();
    return true;
}

void PostDueTimers()
{
    const std::uint32_t now = NowMs();
    for (TimerEntry& timer : Timers()) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        if (now - timer.last >= timer.period) {
            // Counts on from now, so a timer of 100 ms that is 350 ms late posts one event, not
            // several.
            timer.last = now;
            detail::PushEvent(Event{timer.window, msg::Timer, timer.id, 0});
        }
    }
}

// Milliseconds until the next timer is due, at most `limit`.
std::uint32_t UntilNextTimer(std::uint32_t limit)
{
    const std::uint32_t now = NowMs();
    for (const TimerEntry& timer : Timers()) {
        const std::uint32_t elapsed = now - timer.last;
        // An overdue timer gives 0, as the plain difference would wrap to a huge wait.
        const std::uint32_t left = elapsed >= timer.period ? 0 : timer.period - elapsed;
        limit = std::min(limit, left);
    }
    return limit;
}

void Pump()
{
    if (detail::BackendDriver* driver = detail::CurrentDriver())
        driver->PumpEvents();
    // Sources may remove themselves while running: they run from a copy,
    // whose room is kept for the next pump (a pump from inside a source
    // makes its own).
    static thread_local std::vector<std::function<void()>> spare;
    std::vector<std::function<void()>> sources = std::move(spare);
    sources.clear();
    for (const PumpSource& source : PumpSources())
        sources.push_back(source.run);
    for (auto& run : sources)
        run();
    // Releases what the copied functions capture now, not at the next pump; the vector keeps its
    // room.
    sources.clear();
    spare = std::move(sources);
    if (gEndSessionSignal != 0) {
        // Cleared before the push, so a signal arriving later sets it again and is not lost.
        gEndSessionSignal = 0;
        detail::PushEvent(Event{gMainWindow.load(), msg::EndSession, 1, 0});
    }
}

void OnEndOfSessionSignal(int)
{
    gEndSessionSignal = 1;
}

} // namespace

namespace detail {

void PushEvent(const Event& event)
{
    // Key and mouse messages, posted ones included, count as user input; timers, hover and leave
    // fall outside both ranges.
    if ((event.message >= msg::KeyDown && event.message <= msg::SysChar) ||
        (event.message >= msg::MouseMove && event.message <= msg::MouseWheel)) {
        gLastInputTick = TickCount();
        gHadInput = true;
    }
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    queue.events.push_back(event);
}

void SetMainWindow(WindowId window)
{
    gMainWindow = window;
}

WindowId MainWindow()
{
    return gMainWindow.load();
}

int AddPumpSource(std::function<void()> source)
{
    static int nextToken = 1;
    // Tokens are not reused when a source is removed, so an old token cannot remove a newer
    // source.
    const int token = nextToken++;
    PumpSources().push_back(PumpSource{token, std::move(source)});
    return token;
}

void RemovePumpSource(int token)
{
    std::erase_if(PumpSources(), [token](const PumpSource& s) { return s.token == token; });
}

void AddTimer(WindowId window, std::uint32_t id, std::uint32_t periodMs)
{
    for (TimerEntry& timer : Timers()) {
        // Setting a timer that exists changes its period and restarts it, so each window and id
        // pair has one entry.
        if (timer.window == window && timer.id == id) {
            timer.period = periodMs;
            timer.last = NowMs();
            return;
        }
    }
    Timers().push_back(TimerEntry{window, id, periodMs, NowMs()});
}

void RemoveTimer(WindowId window, std::uint32_t id)
{
    std::erase_if(Timers(), [&](const TimerEntry& t) { return t.window == window && t.id == id; });
}

void RemoveTimers(WindowId window)
{
    std::erase_if(Timers(), [&](const TimerEntry& t) { return t.window == window; });
}

} // namespace detail

bool PollEvent(Event& event)
{
    Pump();
    if (PopEvent(event))
        return true;
    PostDueTimers();
    detail::PostDueHover();
    return PopEvent(event);
}

bool WaitEvent(Event& event, std::uint32_t timeoutMs)
{
    const std::uint32_t start = NowMs();
    for (;;) {
        // Polled before the time is checked, so a timeout of 0 still makes one full poll.
        if (PollEvent(event))
            return true;
        const std::uint32_t elapsed = NowMs() - start;
        // Returning here also keeps `timeoutMs - elapsed` below from wrapping.
        if (elapsed >= timeoutMs)
            return false;
        // Short slices, so events posted by other threads are seen soon.
        const std::uint32_t slice =
            detail::UntilHover(UntilNextTimer(std::min<std::uint32_t>(timeoutMs - elapsed, 10)));
        // With 30 ms left and a timer due in 4, UntilNextTimer has cut the 10 ms slice to 4.
        if (detail::BackendDriver* driver = detail::CurrentDriver())
            driver->WaitForInput(slice);
        else
            Sleep(slice);
    }
}

bool GetLastInputTick(std::uint32_t& tick)
{
    // The tick means nothing until the function returns true.
    tick = gLastInputTick.load();
    return gHadInput.load();
}

void PostEvent(const Event& event)
{
    detail::PushEvent(event);
}

void ClearEvents()
{
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    queue.events.clear();
}

std::uint32_t RegisterMessage(std::u16string_view name)
{
    static std::mutex mutex;
    static std::map<std::u16string, std::uint32_t, std::less<>> names;
    std::lock_guard lock(mutex);
    if (auto it = names.find(name); it != names.end())
        return it->second;
    // Names are never removed, so the map's size gives an unused number: 0xC000 first, with room
    // for 16384 names.
    const std::uint32_t number = msg::FirstRegistered + static_cast<std::uint32_t>(names.size());
    if (number > msg::LastRegistered)
        return 0;
    names.emplace(std::u16string(name), number);
    return number;
}

void CatchEndOfSessionSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = OnEndOfSessionSignal;
        sigemptyset(&action.sa_mask);
        // System calls interrupted by these signals are restarted where possible instead of
        // failing with EINTR.
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);
    });
}

} // namespace platform
