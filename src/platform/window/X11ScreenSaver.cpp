/*
 * Answers questions about the X server's screen saver over one private connection, shared by all
 * callers and guarded by a lock. The first query opens it, and later ones reuse it or the
 * remembered failure. Closing resets that state, so the next query tries afresh.
 */
#include "platform/window/X11ScreenSaver.h"

#include <cstdlib>
#include <mutex>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace platform::x11 {

namespace {

struct Connection {
    std::mutex lock;
    Display* display = nullptr;
    // Set before the first attempt, so a missing server is not tried again on every query.
    bool tried = false;
    bool extension = false;
};

Connection& TheConnection()
{
    static Connection connection;
    return connection;
}

// With the lock held: the open connection, or null.
Display* Open(Connection& c)
{
    if (c.display || c.tried)
        return c.display;
    c.tried = true;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    c.display = XOpenDisplay(name);
    if (c.display) {
        int event = 0, error = 0;
        c.extension = XScreenSaverQueryExtension(c.display, &event, &error) != 0;
    }
    return c.display;
}

bool QueryInfo(Display* display, XScreenSaverInfo& info)
{
    // Xlib allocates the structure, so it is copied out and released with XFree whether or not the
    // query worked.
    XScreenSaverInfo* got = XScreenSaverAllocInfo();
    if (!got)
        return false;
    const bool ok = XScreenSaverQueryInfo(display, DefaultRootWindow(display), got) != 0;
    if (ok)
        info = *got;
    XFree(got);
    return ok;
}

} // namespace

bool QueryScreenSaver(HostScreenSaver& out)
{
    Connection& c = TheConnection();
    std::lock_guard guard(c.lock);
    Display* display = Open(c);
    if (!display || !c.extension)
        return false;
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    XScreenSaverInfo info{};
    if (!QueryInfo(display, info))
        return false;
    // A timeout of 0 means the server's saver is turned off, whatever state the extension reports.
    out.enabled = timeout > 0 && info.state != ScreenSaverDisabled;
    out.timeoutSeconds = timeout > 0 ? timeout : 0;
    out.running = info.state == ScreenSaverOn;
    return true;
}

bool QueryIdleMs(std::uint32_t& ms)
{
    Connection& c = TheConnection();
    std::lock_guard guard(c.lock);
    Display* display = Open(c);
    if (!display || !c.extension)
        return false;
    XScreenSaverInfo info{};
    if (!QueryInfo(display, info))
        return false;
    ms = static_cast<std::uint32_t>(info.idle);
    return true;
}

void CloseScreenSaverConnection()
{
    Connection& c = TheConnection();
    // Waits for a query in progress, which would otherwise lose the display it is using.
    std::lock_guard guard(c.lock);
    if (c.display)
        XCloseDisplay(c.display);
    c.display = nullptr;
    c.tried = false;
    c.extension = false;
}

} // namespace platform::x11
