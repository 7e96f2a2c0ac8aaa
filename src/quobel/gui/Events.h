#pragma once

// The input state of a screen system and the typed input events that the
// input router hands to controls.  Events live on the router's stack for
// one dispatch; controls tell them apart by their dynamic type and read the
// cursor and the keys through them.

#include "vanto/math/Point2.h"

#include <array>
#include <cstdint>

namespace vanto::quobel {

class Control;

// The cursor position (screen coordinates, after the widget manager's
// remapping) and the state of every virtual key.
class Input {
public:
    static constexpr int key_count = 256;

    math::Point2<int> position() const { return position_; }
    void set_position(const math::Point2<int>& position) { position_ = position; }
    // Codes outside the table read as up.
    bool key_down(int key) const { return key >= 0 && key < key_count && keys_[key] == 1; }
    // Codes outside the table are ignored.
    void set_key(int key, bool down)
    {
        if (key >= 0 && key < key_count)
            keys_[key] = down ? 1 : 0;
    }

private:
    math::Point2<int> position_{0, 0};
    std::array<std::uint8_t, key_count> keys_{};
};

namespace events {

class Event {
public:
    virtual ~Event() = default;
    // The first control that handled the event; null until then.
    Control* handler() const { return handler_; }
    void set_handler(Control* handler) { handler_ = handler; }

private:
    Control* handler_ = nullptr;
};

class CursorEvent : public Event {
public:
    ~CursorEvent() override = default;
};

class KeyboardEvent : public Event {
public:
    ~KeyboardEvent() override = default;
};

} // namespace events

// The input state an event came from.
class BasicEvent {
public:
    explicit BasicEvent(const Input& input) : input_(&input) {}
    virtual ~BasicEvent() = default;
    bool key_down(int key) const { return input_->key_down(key); }
    const Input& input() const { return *input_; }

private:
    const Input* input_;
};

class KeyboardEvent : public events::KeyboardEvent, public BasicEvent {
public:
    explicit KeyboardEvent(const Input& input) : BasicEvent(input) {}
};

class KeyEvent : public KeyboardEvent {
public:
    KeyEvent(const Input& input, std::int32_t key, bool repeat) : KeyboardEvent(input), key_(key), repeat_(repeat) {}
    std::int32_t key() const { return key_; }
    bool repeat() const { return repeat_; }

private:
    std::int32_t key_;
    bool repeat_;
};

class KeyPressEvent : public KeyEvent {
public:
    // repeat: the key was already down before this message.
    KeyPressEvent(const Input& input, std::int32_t key, bool repeat) : KeyEvent(input, key, repeat) {}
};

class KeyReleaseEvent : public KeyEvent {
public:
    KeyReleaseEvent(const Input& input, std::int32_t key) : KeyEvent(input, key, false) {}
};

// A typed character: one whole UTF-16 unit.
class CharEvent : public KeyboardEvent {
public:
    CharEvent(const Input& input, char16_t code, bool repeat) : KeyboardEvent(input), code_(code), repeat_(repeat) {}
    char16_t code() const { return code_; }
    bool repeat() const { return repeat_; }

private:
    char16_t code_;
    bool repeat_;
};

class CursorEvent : public events::CursorEvent, public BasicEvent {
public:
    explicit CursorEvent(const Input& input) : BasicEvent(input) {}
    // The cursor position now.
    math::Point2<int> position() const { return input().position(); }
};

class PositionEvent : public CursorEvent {
public:
    PositionEvent(const Input& input, const math::Point2<int>& delta) : CursorEvent(input), delta_(delta) {}
    // New position minus the previous one.
    math::Point2<int> delta() const { return delta_; }

private:
    math::Point2<int> delta_;
};

// Left button.
class SelectPressEvent : public CursorEvent {
public:
    using CursorEvent::CursorEvent;
};
class SelectReleaseEvent : public CursorEvent {
public:
    using CursorEvent::CursorEvent;
};
// Right button.
class ContextPressEvent : public CursorEvent {
public:
    using CursorEvent::CursorEvent;
};
class ContextReleaseEvent : public CursorEvent {
public:
    using CursorEvent::CursorEvent;
};
// Middle button.
class MiddlePressEvent : public CursorEvent {
public:
    using CursorEvent::CursorEvent;
};
class MiddleReleaseEvent : public CursorEvent {
public:
    using CursorEvent::CursorEvent;
};
// Double click of the left button.
class OpenEvent_ : public CursorEvent {
public:
    using CursorEvent::CursorEvent;
};
// Double click of the right button.
class ContextOpenEvent : public CursorEvent {
public:
    using CursorEvent::CursorEvent;
};

class WheelEvent : public CursorEvent {
public:
    WheelEvent(const Input& input, int delta) : CursorEvent(input), delta_(delta) {}
    // Signed distance, 120 per notch.
    int delta() const { return delta_; }

private:
    int delta_;
};

} // namespace vanto::quobel
