#pragma once
// The two duties towards the host's screen saver.
//
// Run as a screen saver ("-screensaver"), the program passes every window
// message to the input filter first: the first three small mouse movements
// are swallowed; a key, a click, a further movement, a close or a loss of
// activation ends the program (a close is posted to the window).  Right
// after the monitor was powered off, activation changes, closes and mouse
// movements do not count.
//
// Run normally in a window, the idle watch stops updates and drawing once
// the user has been idle almost as long as the host's screen-saver timeout,
// so the host's saver can take over, and resumes at the next input.

#include "platform/window/Events.h"

#include <cstdint>

namespace Kivo {

class KivoAppBase;

// True when the message is handled, with its result in `result`.
bool ScreenSaverFilter(KivoAppBase* app, const platform::Event& event, intptr_t& result);

// Called by the drawing pass at most once a second with the tick count.
void ScreenSaverIdleWatch(KivoAppBase& app, std::uint32_t now);

// The idle watch when more than 1000 ms have passed since its last call.
void RunIdleWatchIfDue(KivoAppBase& app, std::uint32_t now);

// While set, no update runs and nothing is drawn.
bool IsIdleBlanked();

// Back to the state at start (tests).
void ResetScreenSaverState();

} // namespace Kivo
