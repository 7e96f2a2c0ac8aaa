/*
 * Decides when the program ends as a screen saver and when it goes blank as a normal window. The
 * filter looks at one message at a time and either swallows it, lets it pass or posts a close,
 * remembering the cursor and its move count in one shared state. The idle watch keeps a second
 * state: it polls the host's saver settings and idle time and sets the paused flag that drawing
 * code can ask for. The two states do not affect each other, and one reset clears both.
 */
#include "framework/app/ScreenSaver.h"

#include "framework/app/KivoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/window/Input.h"

#include <algorithm>

namespace Kivo {

namespace {

// Window messages and system commands the filter knows by their classic
// numbers.
constexpr std::uint32_t kMsgCreate = 0x0001;
constexpr std::uint32_t kMsgActivate = 0x0006;
constexpr std::uint32_t kMsgNcActivate = 0x0086;
constexpr uintptr_t kScNextWindow = 0xF040;
constexpr uintptr_t kScPrevWindow = 0xF050;
constexpr uintptr_t kScClose = 0xF060;

// Mouse movements swallowed before one ends the screen saver.
constexpr int kSwallowedMoves = 3;
// After the monitor was powered off, this long of quiet is kept.
constexpr std::uint32_t kPowerOffGraceMs = 1000;

// Once closing is set the filter lets everything through. The count goes up only when the position
// really changes.
struct FilterState {
    bool closing = false;
    bool created = false;
    int x = 0;
    int y = 0;
    int moves = 0;
};

struct IdleState {
    // Forces the first query, because the tick count alone may still be under the refresh
    // interval.
    bool queried = false;
    std::uint32_t lastQuery = 0;
    std::uint32_t timeoutMs = 0;
    bool active = false;
    bool paused = false;
    std::uint32_t lastWatch = 0;
};

FilterState g_filter;
IdleState g_idle;

// Ends the program unless the message may not end it; never handled.
bool CloseCheck(KivoAppBase* app, const platform::Event& event)
{
    namespace msg = platform::msg;
    // Messages for other windows never end the program. Without an app, both this check and the
    // power-off check are skipped.
    if (app && event.window != app->mainWindow.Id())
        return false;
    const std::uint32_t m = event.message;
    const bool quietAfterPowerOff = m == msg::ActivateApp || m == kMsgActivate || m == msg::Close ||
                                    m == kMsgNcActivate || m == msg::MouseMove;
    // A tick of 0 means no power-off was recorded. With one at 5000, a mouse move at 5600 is
    // ignored, being 600 ms later; keys and clicks are not in the list and end the program even
    // then.
    if (app && quietAfterPowerOff && app->lastMonitorPowerOffTick != 0 &&
        platform::TickCount() - app->lastMonitorPowerOffTick < kPowerOffGraceMs)
        return false;
    // The host asks for no password before a screen saver ends.
    g_filter.closing = true;
    // The closing flag must be set before this: the posted close comes through the filter again
    // and would otherwise be answered with yet another close.
    platform::PostEvent(platform::Event{event.window, msg::Close, 0, 0});
    return false;
}

void RememberCursor()
{
    platform::Point at = platform::GetCursorScreenPos();
    g_filter.x = at.x;
    g_filter.y = at.y;
}

} // namespace

bool ScreenSaverFilter(KivoAppBase* app, const platform::Event& event, intptr_t& result)
{
    namespace msg = platform::msg;
    if (g_filter.closing)
        return false;
    // The host sends no creation message: the first message stands for it.
    if (!g_filter.created) {
        g_filter.created = true;
        // Gives the first mouse move a real position to be compared with.
        RememberCursor();
    }
    switch (event.message) {
        case kMsgCreate:
            return false;
        case KivoAppBase::kMsgSysCommand: {
            // The low four bits are not part of a system command, so 0xF063 is read as 0xF060.
            const uintptr_t command = event.wParam & 0xFFF0;
            // Reporting these as handled keeps them from having any effect, such as switching to
            // another window.
            if (command == KivoAppBase::kScScreenSave || command == kScClose || command == kScNextWindow ||
                command == kScPrevWindow) {
                result = 0;
                return true;
            }
            return false;
        }
        case msg::MouseMove: {
            // The position is packed with x in the low 16 bits and y in the next 16: 0x00640032 is
            // x 50, y 100.
            const int x = static_cast<int>(event.lParam & 0xFFFF);
            const int y = static_cast<int>((event.lParam >> 16) & 0xFFFF);
            if (x != g_filter.x || y != g_filter.y) {
                g_filter.x = x;
                g_filter.y = y;
                ++g_filter.moves;
            }
            // The first three changes of position are swallowed; the fourth raises the count to 4
            // and goes on to the close check.
            if (g_filter.moves <= kSwallowedMoves) {
                result = 0;
                return true;
            }
            return CloseCheck(app, event);
        }
        case msg::LButtonDown:
        case msg::RButtonDown:
        case msg::MButtonDown:
        case msg::KeyDown:
        case msg::SysKeyDown:
        case msg::Close:
            return CloseCheck(app, event);
        case kMsgActivate:
        case msg::ActivateApp:
        case kMsgNcActivate:
            // Nonzero means activation is gained; only its loss may end the program.
            if (event.wParam != 0)
                return false;
            return CloseCheck(app, event);
        default:
            return false;
    }
}

void ScreenSaverIdleWatch(KivoAppBase& app, std::uint32_t now)
{
    if (app.screensaverMode || !app.windowed)
        return;
    // The host's settings are asked for again after more than ten seconds, so a change by the user
    // is noticed while running.
    if (!g_idle.queried || now - g_idle.lastQuery > 10000) {
        g_idle.queried = true;
        g_idle.lastQuery = now;
        const platform::HostScreenSaver saver = platform::GetHostScreenSaver();
        // Blanks two seconds ahead of the host, but never below one second: a timeout of 600 gives
        // 598000 ms.
        g_idle.timeoutMs = static_cast<std::uint32_t>(std::max(1, saver.timeoutSeconds - 2)) * 1000;
        g_idle.active = saver.enabled;
        if (!g_idle.active)
            g_idle.paused = false;
    }
    // The host's idle time counts input to every program; where it does
    // not tell, the input this program was given.
    std::uint32_t lastInput = 0;
    std::uint32_t hostIdle = 0;
    // The clamps keep the input tick between 0 and now; otherwise the unsigned subtraction for the
    // idle time could wrap to a huge value.
    if (platform::GetHostIdleMs(hostIdle))
        app.lastInputTick = now - std::min(now, hostIdle);
    else if (platform::GetLastInputTick(lastInput))
        app.lastInputTick = std::min(now, lastInput);
    if (!g_idle.active)
        return;
    const std::uint32_t idle = now - app.lastInputTick;
    if (g_idle.paused) {
        // Stays blank while the host's saver runs or no fresh input has brought the idle time
        // below the limit.
        if (platform::GetHostScreenSaver().running || idle >= g_idle.timeoutMs)
            return;
        g_idle.paused = false;
        // Nothing was drawn while paused, so every widget needs drawing again.
        if (app.widgetManager)
            app.widgetManager->MarkAllDirty();
    } else if (idle > g_idle.timeoutMs) {
        g_idle.paused = true;
    }
}

void RunIdleWatchIfDue(KivoAppBase& app, std::uint32_t now)
{
    // Unsigned subtraction keeps the interval right when the tick count wraps to 0.
    if (now - g_idle.lastWatch <= 1000)
        return;
    g_idle.lastWatch = now;
    ScreenSaverIdleWatch(app, now);
}

bool IsIdleBlanked()
{
    return g_idle.paused;
}

void ResetScreenSaverState()
{
    // Also clears the closing flag, without which the filter would stay switched off.
    g_filter = FilterState{};
    g_idle = IdleState{};
}

} // namespace Kivo
