#pragma once

// Turns window messages into typed input events and offers each event to
// the enabled, visible controls of the widget tree, children before their
// parents and the top-most first; shows the tooltip of the control under
// the resting cursor as the widget manager's popup.  Input that arrives
// while screen commands are queued is dropped.

#include "quobel/gui/Control.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Vitality.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kivo {
class KivoAppBase;
class WidgetManager;
} // namespace Kivo

namespace vanto::screens {
class ScreenSystem;
}

namespace vanto::quobel {

class InputRouter {
public:
    // The screen stack is asked whether commands wait; the application
    // gives the width that tooltips keep within.
    InputRouter(Kivo::WidgetManager& manager, Kivo::KivoAppBase& app, screens::ScreenSystem& screens);
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    // One window message (classic numbers; points as the signed 16-bit
    // halves of lParam).
    void on_input_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
    // Offers the event to every accepting control; the first that handles
    // it becomes its handler.
    void dispatch_event(events::Event& event);

    // The tooltip of the top screen's control under the point (screen
    // coordinates), or empty.
    std::shared_ptr<Control> find_tooltip(const math::Point2<int>& point);
    // The tooltip of the deepest control under the point in this subtree
    // that has one, or empty.
    std::shared_ptr<Control> control_tooltip(Control& control, const math::Point2<int>& point);
    // Moves the tooltip so that the point lies inside it, 2 pixels above its
    // bottom edge, kept on the screen.
    void place_tooltip(Control& tooltip, const math::Point2<int>& point);

    const Input& input() const { return input_; }
    // The event being dispatched, null outside a dispatch.
    const events::Event* current_event() const { return current_event_; }
    const std::shared_ptr<Control>& current_tooltip() const { return tooltip_; }

private:
    void collect(Control& control);
    void leave_check(const math::Point2<int>& point);
    void hover(const math::Point2<int>& point);
    void hide_tooltip();
    bool commands_queued() const;
    math::Point2<int> message_point(std::intptr_t lparam) const;

    Kivo::WidgetManager& manager_;
    Kivo::KivoAppBase& app_;
    screens::ScreenSystem& screens_;
    Input input_;
    events::Event* current_event_ = nullptr;
    std::vector<VitalityPtr<Control>> accepting_;
    std::shared_ptr<Control> tooltip_;
};

} // namespace vanto::quobel
