#pragma once
// The X server's screen saver, asked over a connection of its own (the
// window layer may talk to the server through another library): its
// timeout (XGetScreenSaver), whether it is on now and how long the user has
// been idle (the MIT-SCREEN-SAVER extension, XScreenSaverQueryInfo).

#include "platform/window/Input.h"

#include <cstdint>

namespace platform::x11 {

// False when no X server can be reached ($DISPLAY) or it lacks the
// extension; `out` is then left alone.
bool QueryScreenSaver(HostScreenSaver& out);

// Milliseconds since the last input the server saw, from any program.
bool QueryIdleMs(std::uint32_t& ms);

// Closes the connection (at the end of the backend; opened again on use).
void CloseScreenSaverConnection();

} // namespace platform::x11
