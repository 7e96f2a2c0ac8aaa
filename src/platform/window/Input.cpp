/*
 * Passes capture, cursor, screen saver and idle requests to the backend driver, and key state
 * queries to the input translator. Only the capture owner is kept here, and it is checked against
 * the current main window whenever it is read.
 */
#include "platform/window/Input.h"

#include "platform/BackendDriver.h"
#include "platform/window/InputTranslator.h"

namespace platform {
namespace {

WindowId gCapture = 0;

} // namespace

void SetCapture(WindowId window)
{
    // The test for 0 is separate because MainWindow() can itself be 0, which would otherwise
    // match.
    if (window == 0 || window != detail::MainWindow())
        return;
    gCapture = window;
    detail::Driver().SetCapture(true);
}

void ReleaseCapture()
{
    // Without a capture the driver is not called, so releasing twice is harmless.
    if (gCapture == 0)
        return;
    gCapture = 0;
    if (detail::BackendDriver* driver = detail::CurrentDriver())
        driver->SetCapture(false);
}

WindowId CaptureWindow()
{
    // A destroyed window holds no capture.
    if (gCapture != 0 && gCapture != detail::MainWindow())
        gCapture = 0;
    return gCapture;
}

HostScreenSaver GetHostScreenSaver()
{
    // With no driver running, the answer is a default one: saver off, timeout 0.
    detail::BackendDriver* driver = detail::CurrentDriver();
    return driver ? driver->ScreenSaver() : HostScreenSaver{};
}

bool GetHostIdleMs(std::uint32_t& ms)
{
    detail::BackendDriver* driver = detail::CurrentDriver();
    return driver && driver->HostIdleMs(ms);
}

Point GetCursorScreenPos()
{
    return detail::Driver().CursorScreenPos();
}

void SetCursorScreenPos(Point position)
{
    detail::Driver().SetCursorScreenPos(position);
}

WindowId WindowUnderCursor()
{
    const WindowId main = detail::MainWindow();
    if (main == 0)
        return 0;
    return detail::Driver().PointerInWindow() ? main : 0;
}

bool IsKeyDown(VirtualKey key)
{
    return detail::Input().IsKeyDown(key);
}

} // namespace platform
