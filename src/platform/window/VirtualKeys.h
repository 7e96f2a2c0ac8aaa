#pragma once

// Virtual-key numbers carried by key messages: the classic numbering (letters
// and digits are their upper-case ASCII codes), so key tables and stored
// key bindings keep their meaning.

#include <cstdint>

namespace platform {

using VirtualKey = std::uint32_t;

namespace vk {
inline constexpr VirtualKey None = 0x00;
inline constexpr VirtualKey Back = 0x08;
inline constexpr VirtualKey Tab = 0x09;
inline constexpr VirtualKey Clear = 0x0C;
inline constexpr VirtualKey Return = 0x0D;
inline constexpr VirtualKey Shift = 0x10;
inline constexpr VirtualKey Control = 0x11;
inline constexpr VirtualKey Menu = 0x12;  // Alt
inline constexpr VirtualKey Pause = 0x13;
inline constexpr VirtualKey Capital = 0x14;
inline constexpr VirtualKey Escape = 0x1B;
inline constexpr VirtualKey Space = 0x20;
inline constexpr VirtualKey Prior = 0x21;  // Page Up
inline constexpr VirtualKey Next = 0x22;   // Page Down
inline constexpr VirtualKey End = 0x23;
inline constexpr VirtualKey Home = 0x24;
inline constexpr VirtualKey Left = 0x25;
inline constexpr VirtualKey Up = 0x26;
inline constexpr VirtualKey Right = 0x27;
inline constexpr VirtualKey Down = 0x28;
inline constexpr VirtualKey Snapshot = 0x2C;  // Print Screen
inline constexpr VirtualKey Insert = 0x2D;
inline constexpr VirtualKey Delete = 0x2E;
inline constexpr VirtualKey Key0 = 0x30;  // '0'..'9' are 0x30..0x39
inline constexpr VirtualKey KeyA = 0x41;  // 'A'..'Z' are 0x41..0x5A
inline constexpr VirtualKey LWin = 0x5B;
inline constexpr VirtualKey RWin = 0x5C;
inline constexpr VirtualKey Apps = 0x5D;
inline constexpr VirtualKey Numpad0 = 0x60;  // ..Numpad9 = 0x69
inline constexpr VirtualKey Multiply = 0x6A;
inline constexpr VirtualKey Add = 0x6B;
inline constexpr VirtualKey Subtract = 0x6D;
inline constexpr VirtualKey Decimal = 0x6E;
inline constexpr VirtualKey Divide = 0x6F;
inline constexpr VirtualKey F1 = 0x70;  // ..F12 = 0x7B
inline constexpr VirtualKey F4 = 0x73;
inline constexpr VirtualKey F10 = 0x79;
inline constexpr VirtualKey F12 = 0x7B;
inline constexpr VirtualKey NumLock = 0x90;
inline constexpr VirtualKey Scroll = 0x91;
inline constexpr VirtualKey Oem1 = 0xBA;       // ;:
inline constexpr VirtualKey OemPlus = 0xBB;    // =+
inline constexpr VirtualKey OemComma = 0xBC;
inline constexpr VirtualKey OemMinus = 0xBD;
inline constexpr VirtualKey OemPeriod = 0xBE;
inline constexpr VirtualKey Oem2 = 0xBF;       // /?
inline constexpr VirtualKey Oem3 = 0xC0;       // `~
inline constexpr VirtualKey Oem4 = 0xDB;       // [{
inline constexpr VirtualKey Oem5 = 0xDC;       // \|
inline constexpr VirtualKey Oem6 = 0xDD;       // ]}
inline constexpr VirtualKey Oem7 = 0xDE;       // '"
} // namespace vk

// Number of entries of a key-state table indexed by virtual key.
inline constexpr int VirtualKeyCount = 256;

} // namespace platform
