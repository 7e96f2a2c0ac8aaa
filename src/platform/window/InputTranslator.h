#pragma once

// Turns raw input (pointer positions, buttons with click counts, keys as
// virtual keys, typed text) into the window messages a window procedure
// expects, keeping the key and button state those messages carry.  Both
// backends feed it, so the headless backend's injected input goes through
// exactly what the SDL backend's real input does.

#include "platform/window/Events.h"
#include "platform/window/Geometry.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"

#include <array>
#include <functional>
#include <string_view>

namespace platform::detail {

class InputTranslator
{
public:
    // The window the messages are addressed to; 0 drops them.
    void SetWindow(WindowId window);
    WindowId Window() const { return window_; }

    void MouseMove(Point client);
    // clicks: the host's count of quick clicks at one place; an even count
    // on a press is a double click (down, up, double click, up).
    void MouseButton(platform::MouseButton button, bool down, int clicks, Point client);
    // steps: notches, positive away from the user.
    void Wheel(int steps, Point screen);

    // A key press or release.  repeat: the host's auto-repeat.  Presses of
    // keys that type control codes (Backspace, Tab, Enter, Escape, Ctrl with
    // a letter) are followed by the character, since the host types no text
    // for them.
    void Key(VirtualKey key, bool down, bool repeat);
    // Typed text: one character message per UTF-16 unit.
    void Text(std::u16string_view units);

    bool IsKeyDown(VirtualKey key) const;
    std::uintptr_t MouseFlags() const;
    Point LastMousePosition() const { return lastMouse_; }

    // Forgets held keys and buttons (a new backend or window).
    void Reset();

private:
    void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void PostChar(char16_t unit);
    // Whether a unit typed while Alt is held is another character than the
    // last key's own: the layout's third level, which the right Alt (AltGr)
    // reaches on the host without Ctrl.
    bool ThirdLevel(char16_t unit) const;

    WindowId window_ = 0;
    std::array<bool, VirtualKeyCount> keys_{};
    // The last key pressed that is no Shift, Ctrl or Alt.
    VirtualKey lastKey_ = vk::None;
    bool left_ = false;
    bool right_ = false;
    bool middle_ = false;
    Point lastMouse_;
};

InputTranslator& Input();

// Event queue internals shared by the backends.
void PushEvent(const Event& event);
void SetMainWindow(WindowId window);
WindowId MainWindow();
// A function PollEvent calls on every pass (sockets to read, for instance).
int AddPumpSource(std::function<void()> source);
void RemovePumpSource(int token);
void AddTimer(WindowId window, std::uint32_t id, std::uint32_t periodMs);
void RemoveTimer(WindowId window, std::uint32_t id);
void RemoveTimers(WindowId window);

// Hover and leave tracking (MouseTracking.cpp).  The translator reports
// every move; the backends report the pointer leaving the client area; the
// event queue asks for a due hover on every poll.
void ArmMouseTracking(WindowId window, std::uint32_t hoverMs);
void PointerMoved(WindowId window, Point client);
void PointerLeft(WindowId window, Point screen);
void PostDueHover();
// Milliseconds until an armed hover is due, at most `limit`.
std::uint32_t UntilHover(std::uint32_t limit);

} // namespace platform::detail
