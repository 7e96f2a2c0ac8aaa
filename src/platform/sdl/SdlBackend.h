#pragma once

// The SDL backend: a real window on the desktop, keyboard, mouse, clipboard
// and message boxes through SDL2.

#include "platform/BackendDriver.h"

#include <memory>

namespace platform::sdl {

bool Available();
// No driver when SDL cannot open a display.
std::unique_ptr<detail::BackendDriver> Create();

} // namespace platform::sdl
