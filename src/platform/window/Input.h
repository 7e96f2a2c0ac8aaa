#pragma once

// Mouse capture, the cursor position and the state of keys, for the main
// window.  Positions are screen pixels unless said otherwise.

#include "platform/window/Events.h"
#include "platform/window/Geometry.h"
#include "platform/window/VirtualKeys.h"

namespace platform {

enum class MouseButton { Left, Right, Middle };

// Mouse capture: while set, mouse messages keep coming to the window when
// the pointer leaves it (with client positions outside the client area,
// negative ones included).
void SetCapture(WindowId window);
void ReleaseCapture();
WindowId CaptureWindow();

// The pointer position on the screen.
Point GetCursorScreenPos();
void SetCursorScreenPos(Point position);

// The layer's window under the pointer, or 0.
WindowId WindowUnderCursor();

// Whether a key is held now, as the key messages delivered so far tell.
bool IsKeyDown(VirtualKey key);

// The host's screen saver: whether it is switched on, its timeout and
// whether it runs now.  The SDL backend asks the X server (where there is
// none to ask, the saver counts as off); the headless one answers what
// tests set.
struct HostScreenSaver
{
    bool enabled = false;
    int timeoutSeconds = 0;
    bool running = false;
};
HostScreenSaver GetHostScreenSaver();

// Milliseconds since the host last saw input from the user in any program;
// false where the host does not tell (then GetLastInputTick is all there is).
bool GetHostIdleMs(std::uint32_t& ms);

// The tick count (Clock.h) at which the last keyboard or mouse message was
// queued; false before the first.
bool GetLastInputTick(std::uint32_t& tick);

} // namespace platform
