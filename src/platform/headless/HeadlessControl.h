#pragma once

// Driving the headless backend from tests: inject input and window changes
// (they arrive as the events the SDL backend would deliver, through the same
// translation), script message-box answers, read back what the program did.
// Every function does nothing (or returns empty) unless the headless backend
// runs; input needs an open window.

#include "platform/window/Cursor.h"
#include "platform/window/Geometry.h"
#include "platform/window/Input.h"
#include "platform/window/KeyCodes.h"
#include "platform/window/MessageBox.h"
#include "platform/window/VirtualKeys.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::headless {

bool IsRunning();

// Whether the headless backend offers an audio device (it does until told
// otherwise), to show a machine without one.
void SetAudioAvailable(bool available);
bool AudioAvailable();

// Mouse, positions in client pixels (outside the client area, negative ones
// included, for a captured mouse).
void InjectMouseMove(Point client);
void InjectMouseButton(MouseButton button, bool down, Point client, int clicks = 1);
// Press and release; a double click is two clicks, the second with clicks 2.
void InjectClick(MouseButton button, Point client);
void InjectDoubleClick(MouseButton button, Point client);
void InjectWheel(int steps);
// The pointer leaves the window (WindowUnderCursor becomes 0).
void InjectMouseLeave();

// Keys by virtual key, or by host key code through the SDL backend's table.
void InjectKey(VirtualKey key, bool down, bool repeat = false);
void InjectKeyCode(KeyCode code, bool down, bool repeat = false);
// Press and release.
void InjectKeyPress(VirtualKey key);
// Typed text, UTF-8, as the host's text input.
void InjectText(std::string_view utf8);

// Window and session changes.
void InjectActivate(bool active);
void InjectClose();
void InjectEndSession();
void InjectPaint();
void InjectMinimize();
void InjectMaximize();
void InjectRestore();
void InjectMove(Point outerTopLeft);
void InjectResize(Size client);

// The screen.
void SetDesktop(Size desktop, Rect workArea);
void SetFrameExtents(Rect frame);

// The last frame presented, packed (pitch = width * 4), and how many were.
struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
Frame LastFrame();
int FramesPresented();
// A 64-bit hash of the last frame presented (its size and pixels, as the
// pixels' low 24 bits: the unused byte of the format does not count); 0
// before the first.  Equal frames hash equal in every run.
std::uint64_t LastFrameHash();
// The icon last set, packed.
Frame Icon();

// Mouse and cursor as the program left them.
bool IsMouseCaptured();
bool IsCursorShown();
Cursor ShownCursor();

// Message boxes: answers given in turn; when none is queued, the default.
void QueueMessageBoxAnswer(int answer);
std::vector<MessageBoxRequest> ShownMessageBoxes();
// Called while a box is shown, before its answer is taken (a box that opens
// another, or that fails); empty for none.
void SetMessageBoxShownHook(std::function<void()> hook);

// The clipboard: whether it can be opened, and what another program put on it.
void SetClipboardAvailable(bool available);
void SetClipboardFromOtherProgram(std::string_view utf8);

// Addresses OpenUrl passed on for launching; launches fail while set.
std::vector<std::string> OpenedUrls();
void SetUrlLaunchFails(bool fails);

// What the host's screen saver is said to be (off until set).
void SetHostScreenSaver(const HostScreenSaver& state);
// The user's idle time the host reports (input to any program); negative:
// the host does not tell, as at start.
void SetHostIdleMs(std::int64_t ms);

// Forgets the script, the records and the injected screen settings.
void ResetRecords();

} // namespace platform::headless
