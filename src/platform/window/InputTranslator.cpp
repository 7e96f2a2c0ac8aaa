/*
 * Turns host input into window messages while keeping the key, button and pointer state they
 * depend on. Each input method updates that state first and then posts, so a message carries the
 * state after its own event. Key posts the key message and any control character; Text posts
 * printable units and relies on the key remembered by the preceding Key call. Messages go through
 * Post to the event queue, addressed to the window given to SetWindow.
 */
#include "platform/window/InputTranslator.h"

#include <algorithm>

namespace platform::detail {

InputTranslator& Input()
{
    static InputTranslator input;
    return input;
}

void InputTranslator::SetWindow(WindowId window)
{
    window_ = window;
}

// Posts no release messages, and leaves the window, the last key and the last mouse position as
// they were.
void InputTranslator::Reset()
{
    keys_.fill(false);
    left_ = right_ = middle_ = false;
}

void InputTranslator::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Only the message is dropped without a window; the callers have already updated their state.
    if (window_ != 0)
        PushEvent(Event{window_, message, wParam, lParam});
}

bool InputTranslator::IsKeyDown(VirtualKey key) const
{
    // VirtualKey is unsigned, so this one comparison covers the whole range.
    return key < keys_.size() && keys_[key];
}

std::uintptr_t InputTranslator::MouseFlags() const
{
    std::uintptr_t flags = 0;
    if (left_)
        flags |= MouseFlagLeft;
    if (right_)
        flags |= MouseFlagRight;
    if (middle_)
        flags |= MouseFlagMiddle;
    if (keys_[vk::Shift])
        flags |= MouseFlagShift;
    if (keys_[vk::Control])
        flags |= MouseFlagControl;
    return flags;
}

// The move is queued before the hover and leave tracking learns of it, and tracking is told even
// when no message could be posted.
void InputTranslator::MouseMove(Point client)
{
    lastMouse_ = client;
    Post(msg::MouseMove, MouseFlags(), PackPoint(client.x, client.y));
    PointerMoved(window_, client);
}

void InputTranslator::MouseButton(platform::MouseButton button, bool down, int clicks, Point client)
{
    lastMouse_ = client;
    std::uint32_t downMessage = msg::LButtonDown;
    bool* held = &left_;
    switch (button) {
    case MouseButton::Left:
        break;
    case MouseButton::Right:
        downMessage = msg::RButtonDown;
        held = &right_;
        break;
    case MouseButton::Middle:
        downMessage = msg::MButtonDown;
        held = &middle_;
        break;
    }
    *held = down;
    // Relies on each button's messages being numbered down, up, double click in a row. A press
    // with clicks 2 gives the double click (down + 2), one with clicks 3 a plain press again.
    std::uint32_t message = downMessage + 1;  // the button's up message
    if (down)
        message = (clicks > 0 && clicks % 2 == 0) ? downMessage + 2 : downMessage;
    Post(message, MouseFlags(), PackPoint(client.x, client.y));
}

void InputTranslator::Wheel(int steps, Point screen)
{
    if (steps == 0)
        return;
    // The delta is a signed 16-bit word.
    steps = std::clamp(steps, -(32767 / WheelStep), 32767 / WheelStep);
    // The high word holds the delta in two's complement: one step towards the user is stored as
    // 65536 - WheelStep. The clamp above keeps the product within 16 bits.
    const auto delta = static_cast<std::uint16_t>(static_cast<std::int16_t>(steps * WheelStep));
    const std::uintptr_t wParam = (static_cast<std::uintptr_t>(delta) << 16) | (MouseFlags() & 0xFFFF);
    Post(msg::MouseWheel, wParam, PackPoint(screen.x, screen.y));
}

void InputTranslator::Key(VirtualKey key, bool down, bool repeat)
{
    if (key == vk::None || key >= keys_.size())
        return;
    // Read before the overwrite, so a second press without a release is marked as a repeat even if
    // the host did not say so.
    const bool wasDown = keys_[key];
    keys_[key] = down;

    // Alt counts as held for its own press and release.
    const bool alt = keys_[vk::Menu] || key == vk::Menu;
    // The table already holds this event: with Alt held, pressing Ctrl gives KeyDown, while
    // releasing it gives SysKeyUp.
    const bool ctrl = keys_[vk::Control];
    // Alt without Ctrl (Ctrl+Alt is AltGr), and F10, make system keys.
    const bool system = (alt && !ctrl) || (key == vk::F10 && !ctrl);

    std::intptr_t lParam = 1;  // repeat count
    if (alt)
        lParam |= KeyFlagAltHeld;
    if (!down)
        lParam |= KeyFlagWasDown | KeyFlagReleased;
    else if (repeat || wasDown)
        lParam |= KeyFlagWasDown;

    std::uint32_t message;
    if (down)
        message = system ? msg::SysKeyDown : msg::KeyDown;
    else
        message = system ? msg::SysKeyUp : msg::KeyUp;
    Post(message, key, lParam);

    if (!down)
        return;
    // Modifiers are left out so that ThirdLevel compares typed text with the key that produced it,
    // not with the Alt held beside it.
    if (key != vk::Shift && key != vk::Control && key != vk::Menu)
        lastKey_ = key;

    // The characters the host types no text for.
    char16_t unit = 0;
    // Ctrl+A gives 1 and Ctrl+Z gives 26. Ctrl and Alt together match none of the three branches
    // and post no control character.
    if (ctrl && !alt) {
        if (key >= 'A' && key <= 'Z')
            unit = static_cast<char16_t>(key - 'A' + 1);
        else if (key == vk::Return)
            unit = 0x0A;
        else if (key == vk::Back)
            unit = 0x7F;
    } else if (alt && !ctrl) {
        if (key == vk::Return)
            unit = 0x0D;
        else if (key == vk::Back)
            unit = 0x08;
    } else if (!ctrl) {
        switch (key) {
        case vk::Back: unit = 0x08; break;
        case vk::Tab: unit = 0x09; break;
        case vk::Return: unit = 0x0D; break;
        case vk::Escape: unit = 0x1B; break;
        default: break;
        }
    }
    if (unit != 0)
        PostChar(unit);
}

void InputTranslator::PostChar(char16_t unit)
{
    const bool alt = keys_[vk::Menu];
    const bool ctrl = keys_[vk::Control];
    // Ctrl+Alt counts as AltGr, so its characters are ordinary ones.
    Post(alt && !ctrl ? msg::SysChar : msg::Char, unit, 1);
}

void InputTranslator::Text(std::u16string_view units)
{
    // With Ctrl held (and no Alt, which would make AltGr) keys type no
    // printable characters; the host may still send some.
    if (keys_[vk::Control] && !keys_[vk::Menu])
        return;
    const bool alt = keys_[vk::Menu] && !keys_[vk::Control];
    for (char16_t unit : units) {
        if (unit < 0x20 || unit == 0x7F)
            continue;  // control codes come from the key presses
        // AltGr's letters (Polish, for one) are text, as Ctrl+Alt's are.
        if (alt && ThirdLevel(unit))
            Post(msg::Char, unit, 1);
        else
            PostChar(unit);
    }
}

bool InputTranslator::ThirdLevel(char16_t unit) const
{
    // With Alt and the A key, 'a' becomes 'A' and equals the key, so it is a system character;
    // U+0105 differs and is sent as text.
    if (lastKey_ >= 'A' && lastKey_ <= 'Z') {
        const char16_t upper = unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
        return upper != lastKey_;
    }
    // A digit with Shift types the key's own second level.
    if (lastKey_ >= '0' && lastKey_ <= '9' && !keys_[vk::Shift])
        return unit != lastKey_;
    return false;
}

} // namespace platform::detail
