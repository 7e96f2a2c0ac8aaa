#pragma once

// The event queue of the main window.  Each event is a window message as the
// framework's window procedure receives it: the window, the message number
// and two parameters whose meaning follows the message (mouse positions as
// signed 16-bit halves, wheel steps of 120, virtual-key numbers, UTF-16 units,
// size kinds).  The message numbers are the classic window-message numbers,
// kept so that code written against them (ranges, demo streams) works as is.

#include <cstdint>
#include <string_view>

namespace platform {

// Identifies a window made by the layer; 0 is "no window".  Every window made
// gets a fresh id, so messages of a destroyed window never match a new one.
using WindowId = std::uint32_t;

struct Event
{
    WindowId window = 0;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    friend bool operator==(const Event&, const Event&) = default;
};

namespace msg {
inline constexpr std::uint32_t Null = 0x0000;
inline constexpr std::uint32_t Move = 0x0003;          // lParam: client origin on screen
inline constexpr std::uint32_t Size = 0x0005;          // wParam: SizeRestored/Minimized/Maximized; lParam: client w, h
inline constexpr std::uint32_t Enable = 0x000A;        // wParam: non-zero enabled
inline constexpr std::uint32_t Paint = 0x000F;
inline constexpr std::uint32_t Close = 0x0010;         // wParam 0: may be vetoed; 1: never
inline constexpr std::uint32_t EndSession = 0x0016;    // wParam: non-zero the session ends
inline constexpr std::uint32_t ActivateApp = 0x001C;   // wParam: non-zero active
inline constexpr std::uint32_t DisplayChange = 0x007E;
inline constexpr std::uint32_t KeyDown = 0x0100;       // wParam: virtual key; lParam: key flags
inline constexpr std::uint32_t KeyUp = 0x0101;
inline constexpr std::uint32_t Char = 0x0102;          // wParam: one UTF-16 unit
inline constexpr std::uint32_t SysKeyDown = 0x0104;    // keys while Alt is held
inline constexpr std::uint32_t SysKeyUp = 0x0105;
inline constexpr std::uint32_t SysChar = 0x0106;       // characters while Alt is held
inline constexpr std::uint32_t Timer = 0x0113;         // wParam: timer id
inline constexpr std::uint32_t MouseMove = 0x0200;     // wParam: button flags; lParam: client x, y
inline constexpr std::uint32_t LButtonDown = 0x0201;
inline constexpr std::uint32_t LButtonUp = 0x0202;
inline constexpr std::uint32_t LButtonDblClk = 0x0203;
inline constexpr std::uint32_t RButtonDown = 0x0204;
inline constexpr std::uint32_t RButtonUp = 0x0205;
inline constexpr std::uint32_t RButtonDblClk = 0x0206;
inline constexpr std::uint32_t MButtonDown = 0x0207;
inline constexpr std::uint32_t MButtonUp = 0x0208;
inline constexpr std::uint32_t MButtonDblClk = 0x0209;
inline constexpr std::uint32_t MouseWheel = 0x020A;    // wParam: high word signed delta, low word flags; lParam: screen x, y
inline constexpr std::uint32_t MouseHover = 0x02A1;    // wParam: button flags; lParam: client x, y
inline constexpr std::uint32_t MouseLeave = 0x02A3;
inline constexpr std::uint32_t NcMouseMove = 0x00A0;   // the pointer left the client area
inline constexpr std::uint32_t User = 0x0400;
inline constexpr std::uint32_t App = 0x8000;
// Messages made by RegisterMessage lie in this range.
inline constexpr std::uint32_t FirstRegistered = 0xC000;
inline constexpr std::uint32_t LastRegistered = 0xFFFF;
} // namespace msg

// First parameter of msg::Size.
inline constexpr std::uintptr_t SizeRestored = 0;
inline constexpr std::uintptr_t SizeMinimized = 1;
inline constexpr std::uintptr_t SizeMaximized = 2;

// Button and modifier flags in the first parameter of mouse messages.
inline constexpr std::uintptr_t MouseFlagLeft = 0x0001;
inline constexpr std::uintptr_t MouseFlagRight = 0x0002;
inline constexpr std::uintptr_t MouseFlagShift = 0x0004;
inline constexpr std::uintptr_t MouseFlagControl = 0x0008;
inline constexpr std::uintptr_t MouseFlagMiddle = 0x0010;

// One notch of the wheel.
inline constexpr int WheelStep = 120;

// Bits of the second parameter of key messages.
inline constexpr std::intptr_t KeyFlagAltHeld = std::intptr_t{1} << 29;
inline constexpr std::intptr_t KeyFlagWasDown = std::intptr_t{1} << 30;  // repeat, and every key up
inline constexpr std::intptr_t KeyFlagReleased = std::intptr_t{1} << 31;

// Two signed 16-bit halves, low = x, high = y, as an unsigned 32-bit pattern.
constexpr std::intptr_t PackPoint(int x, int y)
{
    return static_cast<std::intptr_t>(
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(x))) |
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}
constexpr int PointX(std::intptr_t lParam)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lParam & 0xFFFF));
}
constexpr int PointY(std::intptr_t lParam)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((lParam >> 16) & 0xFFFF));
}
// Signed wheel delta in the high word of a wheel message's first parameter.
constexpr int WheelDelta(std::uintptr_t wParam)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((wParam >> 16) & 0xFFFF));
}

// Takes the next event, if any, after gathering what the host has pending
// (input, window changes, due timers, notifications).  Main thread only.
bool PollEvent(Event& event);

// As PollEvent, but waits up to timeoutMs for an event to arrive.
bool WaitEvent(Event& event, std::uint32_t timeoutMs);

// Appends an event to the queue; callable from any thread.
void PostEvent(const Event& event);

// Drops every queued event.
void ClearEvents();

// The message number registered under a name: the same name gives the same
// number for the life of the process, numbers lie in msg::FirstRegistered..
// msg::LastRegistered.  Returns 0 once the range is used up.
std::uint32_t RegisterMessage(std::u16string_view name);

// Ends the session on SIGTERM and SIGHUP: after either arrives, the next poll
// delivers msg::EndSession (wParam 1) to the main window.  Made once by the
// first window; calling it again does nothing.
void CatchEndOfSessionSignals();

} // namespace platform
