#pragma once

// Host key codes as the SDL backend receives them (printable keys are their
// unshifted character, the others a scan code with bit 30 set), and the one
// table that turns them into virtual-key numbers.  The headless backend
// injects keys through the same table.

#include "platform/window/VirtualKeys.h"

#include <cstdint>

namespace platform {

using KeyCode = std::int32_t;

namespace keycode {
constexpr KeyCode FromScanCode(int scanCode) { return scanCode | (1 << 30); }

inline constexpr KeyCode Backspace = '\b';
inline constexpr KeyCode Tab = '\t';
inline constexpr KeyCode Return = '\r';
inline constexpr KeyCode Escape = '\x1B';
inline constexpr KeyCode Space = ' ';
inline constexpr KeyCode Quote = '\'';
inline constexpr KeyCode Comma = ',';
inline constexpr KeyCode Minus = '-';
inline constexpr KeyCode Period = '.';
inline constexpr KeyCode Slash = '/';
inline constexpr KeyCode Num0 = '0';  // '0'..'9'
inline constexpr KeyCode Semicolon = ';';
inline constexpr KeyCode Equals = '=';
inline constexpr KeyCode LeftBracket = '[';
inline constexpr KeyCode Backslash = '\\';
inline constexpr KeyCode RightBracket = ']';
inline constexpr KeyCode Backquote = '`';
inline constexpr KeyCode A = 'a';  // 'a'..'z'
inline constexpr KeyCode Delete = '\x7F';
inline constexpr KeyCode CapsLock = FromScanCode(57);
inline constexpr KeyCode F1 = FromScanCode(58);  // ..F12 = FromScanCode(69)
inline constexpr KeyCode F12 = FromScanCode(69);
inline constexpr KeyCode PrintScreen = FromScanCode(70);
inline constexpr KeyCode ScrollLock = FromScanCode(71);
inline constexpr KeyCode Pause = FromScanCode(72);
inline constexpr KeyCode Insert = FromScanCode(73);
inline constexpr KeyCode Home = FromScanCode(74);
inline constexpr KeyCode PageUp = FromScanCode(75);
inline constexpr KeyCode End = FromScanCode(77);
inline constexpr KeyCode PageDown = FromScanCode(78);
inline constexpr KeyCode Right = FromScanCode(79);
inline constexpr KeyCode Left = FromScanCode(80);
inline constexpr KeyCode Down = FromScanCode(81);
inline constexpr KeyCode Up = FromScanCode(82);
inline constexpr KeyCode NumLock = FromScanCode(83);
inline constexpr KeyCode KpDivide = FromScanCode(84);
inline constexpr KeyCode KpMultiply = FromScanCode(85);
inline constexpr KeyCode KpMinus = FromScanCode(86);
inline constexpr KeyCode KpPlus = FromScanCode(87);
inline constexpr KeyCode KpEnter = FromScanCode(88);
inline constexpr KeyCode Kp1 = FromScanCode(89);  // ..Kp9 = FromScanCode(97)
inline constexpr KeyCode Kp0 = FromScanCode(98);
inline constexpr KeyCode KpPeriod = FromScanCode(99);
inline constexpr KeyCode Application = FromScanCode(101);
inline constexpr KeyCode LCtrl = FromScanCode(224);
inline constexpr KeyCode LShift = FromScanCode(225);
inline constexpr KeyCode LAlt = FromScanCode(226);
inline constexpr KeyCode LGui = FromScanCode(227);
inline constexpr KeyCode RCtrl = FromScanCode(228);
inline constexpr KeyCode RShift = FromScanCode(229);
inline constexpr KeyCode RAlt = FromScanCode(230);
inline constexpr KeyCode RGui = FromScanCode(231);
} // namespace keycode

// The virtual key of a host key code; vk::None for keys without one.  Left
// and right modifiers both give the plain vk::Shift, vk::Control, vk::Menu.
VirtualKey VirtualKeyFromKeyCode(KeyCode code);

} // namespace platform
