/*
 * Maps host key codes to virtual keys. Contiguous runs (letters, digits, F1 to F12, keypad 1 to 9)
 * are computed by offset, and the remaining keys go through a switch. The result depends on the
 * code alone, so the state of NumLock or Shift plays no part.
 */
#include "platform/window/KeyCodes.h"

namespace platform {

VirtualKey VirtualKeyFromKeyCode(KeyCode code)
{
    // Host letters are lower case, virtual keys upper case: 'a' (97) becomes 65. An upper-case
    // code matches no range or case and gives vk::None.
    if (code >= 'a' && code <= 'z')
        return static_cast<VirtualKey>(code - 'a' + 'A');
    if (code >= '0' && code <= '9')
        return static_cast<VirtualKey>(code);
    // Both numberings run without gaps here, so F5, four past F1, gives 0x70 + 4 = 0x74.
    if (code >= keycode::F1 && code <= keycode::F12)
        return vk::F1 + static_cast<VirtualKey>(code - keycode::F1);
    // Keypad 3 gives 0x60 + 1 + 2 = 0x63. The range stops before Kp0, which follows Kp9 in the
    // host codes but precedes Numpad1 in the virtual keys, and so needs its own case below.
    if (code >= keycode::Kp1 && code < keycode::Kp1 + 9)
        return vk::Numpad0 + 1 + static_cast<VirtualKey>(code - keycode::Kp1);

    switch (code) {
    case keycode::Backspace: return vk::Back;
    case keycode::Tab: return vk::Tab;
    case keycode::Return: return vk::Return;
    // Shares vk::Return with the main Enter key, so receivers cannot tell the two apart by virtual
    // key.
    case keycode::KpEnter: return vk::Return;
    case keycode::Escape: return vk::Escape;
    case keycode::Space: return vk::Space;
    case keycode::Quote: return vk::Oem7;
    case keycode::Comma: return vk::OemComma;
    case keycode::Minus: return vk::OemMinus;
    case keycode::Period: return vk::OemPeriod;
    case keycode::Slash: return vk::Oem2;
    case keycode::Semicolon: return vk::Oem1;
    case keycode::Equals: return vk::OemPlus;
    case keycode::LeftBracket: return vk::Oem4;
    case keycode::Backslash: return vk::Oem5;
    case keycode::RightBracket: return vk::Oem6;
    case keycode::Backquote: return vk::Oem3;
    case keycode::Delete: return vk::Delete;
    case keycode::CapsLock: return vk::Capital;
    case keycode::PrintScreen: return vk::Snapshot;
    case keycode::ScrollLock: return vk::Scroll;
    case keycode::Pause: return vk::Pause;
    case keycode::Insert: return vk::Insert;
    case keycode::Home: return vk::Home;
    case keycode::PageUp: return vk::Prior;
    case keycode::End: return vk::End;
    case keycode::PageDown: return vk::Next;
    case keycode::Right: return vk::Right;
    case keycode::Left: return vk::Left;
    case keycode::Down: return vk::Down;
    case keycode::Up: return vk::Up;
    case keycode::NumLock: return vk::NumLock;
    case keycode::KpDivide: return vk::Divide;
    case keycode::KpMultiply: return vk::Multiply;
    case keycode::KpMinus: return vk::Subtract;
    case keycode::KpPlus: return vk::Add;
    case keycode::Kp0: return vk::Numpad0;
    case keycode::KpPeriod: return vk::Decimal;
    case keycode::Application: return vk::Apps;
    case keycode::LCtrl: case keycode::RCtrl: return vk::Control;
    case keycode::LShift: case keycode::RShift: return vk::Shift;
    case keycode::LAlt: case keycode::RAlt: return vk::Menu;
    case keycode::LGui: return vk::LWin;
    case keycode::RGui: return vk::RWin;
    // InputTranslator::Key ignores vk::None, so an unmapped key posts no message there.
    default: return vk::None;
    }
}

} // namespace platform
