/*
 * Turns window messages into typed events and offers them to the tree of controls, and also
 * decides which tooltip is shown. A dispatch has two passes: collect gathers the enabled, visible
 * controls that accept the event, children before parents and front before back, and then each
 * survivor handles it. Input holds the cursor and key state that events read through a reference,
 * so the moment it is updated decides what handlers see. While the screen system has commands
 * queued, events are not dispatched.
 */
#include "quobel/gui/InputRouter.h"

#include "framework/app/KivoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Events.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/screens/ScreenSystem.h"

namespace vanto::quobel {

namespace {

namespace msg = platform::msg;

// Messages the platform's queue does not name.
constexpr std::uint32_t nc_mouse_move_message = 0x00A0;
constexpr std::uint32_t mouse_hover_message = 0x02A1;

// The controls among a container's child widgets, top-most first.
std::vector<Control*> child_controls(const Kivo::WidgetContainer& container)
{
    std::vector<Control*> controls;
    const auto& widgets = container.GetChildren();
    // Walks backwards because later children lie on top. A widget that is not a control is skipped
    // together with everything below it.
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
        if (auto* widget = dynamic_cast<Control_Impl_*>(*it))
            controls.push_back(widget->owner);
    return controls;
}

// Bit 30 tells that the key was already down before the message: 0x40000001 gives true, 0x00000001
// false.
bool repeat_bit(std::intptr_t lparam) { return ((static_cast<std::uintptr_t>(lparam) >> 30) & 1) != 0; }

} // namespace

// Keeps references only; the manager, the application and the screen system must outlive the
// router.
InputRouter::InputRouter(Kivo::WidgetManager& manager, Kivo::KivoAppBase& app, screens::ScreenSystem& screens)
    : manager_(manager), app_(app), screens_(screens)
{
}

bool InputRouter::commands_queued() const { return screens_.has_queued_commands(); }

math::Point2<int> InputRouter::message_point(std::intptr_t lparam) const
{
    const auto bits = static_cast<std::uintptr_t>(lparam);
    // The halves are signed, as a point can lie left of or above the window: a low word of 0xFFFF
    // means x = -1, not 65535.
    int x = static_cast<std::int16_t>(bits & 0xFFFF);
    int y = static_cast<std::int16_t>((bits >> 16) & 0xFFFF);
    manager_.RemapMouse(x, y);
    return {x, y};
}

void InputRouter::on_input_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    if (commands_queued()) {
        // The event is dropped, but the key table still follows the keys,
        // so that no key stays down for good.
        const bool down = message == msg::KeyDown || message == msg::SysKeyDown;
        const bool up = message == msg::KeyUp || message == msg::SysKeyUp;
        if ((down || up) && wparam < Input::key_count)
            input_.set_key(static_cast<int>(wparam), down);
        return;
    }
    const int key = static_cast<int>(static_cast<std::int32_t>(wparam));
    switch (message) {
    case msg::MouseMove: {
        const math::Point2<int> point = message_point(lparam);
        leave_check(point);
        // Read before the new position is stored, as the event needs the difference. A move from
        // (10, 10) to (13, 8) gives a delta of (3, -2), while position() already answers (13, 8).
        const math::Point2<int> previous = input_.position();
        input_.set_position(point);
        PositionEvent event(input_, point - previous);
        dispatch_event(event);
        break;
    }
    // Only checks the tooltip; the stored cursor position does not change and no event is sent.
    case nc_mouse_move_message:
        leave_check(message_point(lparam));
        break;
    case msg::LButtonDown: {
        // Button events carry no point of their own. Their position() is the one stored by the
        // last mouse move.
        SelectPressEvent event(input_);
        dispatch_event(event);
        break;
    }
    case msg::LButtonUp: {
        SelectReleaseEvent event(input_);
        dispatch_event(event);
        break;
    }
    case msg::LButtonDblClk: {
        // The platform sends this message in place of the second button-down, so a press goes out
        // first and controls that only know presses still count both clicks. If that press queues
        // a command, the open event is dropped by dispatch_event.
        SelectPressEvent press(input_);
        dispatch_event(press);
        OpenEvent_ open(input_);
        dispatch_event(open);
        break;
    }
    case msg::RButtonDown: {
        ContextPressEvent event(input_);
        dispatch_event(event);
        break;
    }
    case msg::RButtonUp: {
        ContextReleaseEvent event(input_);
        dispatch_event(event);
        break;
    }
    case msg::RButtonDblClk: {
        ContextPressEvent press(input_);
        dispatch_event(press);
        ContextOpenEvent open(input_);
        dispatch_event(open);
        break;
    }
    case msg::MButtonDown: {
        MiddlePressEvent event(input_);
        dispatch_event(event);
        break;
    }
    case msg::MButtonUp: {
        MiddleReleaseEvent event(input_);
        dispatch_event(event);
        break;
    }
    case msg::MouseWheel: {
        // The high word is signed: 0xFF88 gives -120, one notch in the negative direction.
        WheelEvent event(input_, static_cast<std::int16_t>((wparam >> 16) & 0xFFFF));
        dispatch_event(event);
        break;
    }
    case msg::KeyDown:
    case msg::SysKeyDown: {
        KeyPressEvent event(input_, key, repeat_bit(lparam));
        dispatch_event(event);
        // Set after the dispatch, so during the event key_down still tells the earlier state: up
        // on a first press, and down while a release is handled. The bound is tested on the
        // unsigned wparam, which also rules out negative codes.
        if (wparam < Input::key_count)
            input_.set_key(key, true);
        break;
    }
    case msg::KeyUp:
    case msg::SysKeyUp: {
        KeyReleaseEvent event(input_, key);
        dispatch_event(event);
        if (wparam < Input::key_count)
            input_.set_key(key, false);
        break;
    }
    case msg::Char:
    case msg::SysChar: {
        CharEvent event(input_, static_cast<char16_t>(wparam & 0xFFFF), repeat_bit(lparam));
        dispatch_event(event);
        break;
    }
    case mouse_hover_message:
        hover(message_point(lparam));
        break;
    default:
        break;
    }
}

void InputRouter::dispatch_event(events::Event& event)
{
    // Checked again here because an event dispatched earlier for the same message, or a handler
    // that starts a dispatch, may have queued a command.
    if (commands_queued())
        return;
    struct Clear {
        InputRouter& router;
        ~Clear()
        {
            // A nested dispatch clears this for the outer one as well. That does no harm, since
            // the outer one has finished collecting and delivers through its own reference.
            router.current_event_ = nullptr;
            router.accepting_.clear();
        }
    } clear{*this};
    current_event_ = &event;
    for (Control* control : child_controls(manager_))
        collect(*control);
    event.set_handler(nullptr);
    // Delivered from a list of its own, so that a dispatch started by a
    // handler finds the router's list empty.
    std::vector<VitalityPtr<Control>> accepting;
    accepting.swap(accepting_);
    for (const VitalityPtr<Control>& entry : accepting) {
        Control* control = entry.get();
        if (!control)
            continue; // destroyed by an earlier handler
        // Handling does not stop the delivery. The remaining controls still get the event and can
        // see from handler() who was first.
        if (control->handle(event) && !event.handler())
            event.set_handler(control);
    }
}

void InputRouter::collect(Control& control)
{
    // A disabled or hidden control takes its whole subtree out of the dispatch.
    if (!control.enabled() || !control.visible())
        return;
    // With children A and B, B on top, the order is B, A, then the parent, as far as each accepts.
    // The cursor position is not tested here; that is left to accepts.
    for (Control* child : child_controls(*control.impl()))
        collect(*child);
    if (control.accepts(*current_event_))
        accepting_.emplace_back(&control);
}

// --- Tooltips -----------------------------------------------------------------------

void InputRouter::hide_tooltip()
{
    // The local share keeps the tooltip alive until its popup is removed, and a call that comes
    // back here from on_hidden finds tooltip_ already empty.
    const std::shared_ptr<Control> tooltip = std::move(tooltip_);
    tooltip_.reset();
    if (auto* shown = dynamic_cast<Tooltip*>(tooltip.get()))
        shown->on_hidden();
    manager_.RemovePopup();
}

void InputRouter::leave_check(const math::Point2<int>& point)
{
    // Measured against the tooltip's own area, not that of the control it describes.
    if (tooltip_ && !tooltip_->inside(point))
        hide_tooltip();
}

void InputRouter::hover(const math::Point2<int>& point)
{
    if (tooltip_ && !manager_.mPopupWidget)
        tooltip_.reset(); // taken away by someone else
    // While the cursor rests on the shown tooltip it stays, and the controls under it are not
    // searched.
    if (tooltip_ && tooltip_->inside(point))
        return;
    std::shared_ptr<Control> found = find_tooltip(point);
    if (!found) {
        if (tooltip_)
            hide_tooltip();
        return;
    }
    // The router's share is taken before the manager gets the raw widget pointer, so the control
    // lives while it is shown.
    tooltip_ = found;
    manager_.RemovePopup();
    manager_.SetPopup(found->impl());
    place_tooltip(*found, point);
}

std::shared_ptr<Control> InputRouter::find_tooltip(const math::Point2<int>& point)
{
    for (Control* control : child_controls(manager_)) {
        if (std::shared_ptr<Control> tooltip = control_tooltip(*control, point))
            return tooltip;
        // Tested after the root's own subtree has been searched, so the front screen and whatever
        // lies before it can still answer.
        if (Control::roots_screen(*control))
            break; // screens below the top one give no tooltips
    }
    return {};
}

std::shared_ptr<Control> InputRouter::control_tooltip(Control& control, const math::Point2<int>& point)
{
    if (!control.enabled() || !control.visible() || !control.inside(point))
        return {};
    // The innermost control wins. A child without a tooltip lets the search go on to its siblings
    // and at last to this control's own.
    for (Control* child : child_controls(*control.impl()))
        if (std::shared_ptr<Control> tooltip = control_tooltip(*child, point))
            return tooltip;
    return control.tooltip();
}

void InputRouter::place_tooltip(Control& tooltip, const math::Point2<int>& point)
{
    const math::Dimensions2<int> size = tooltip.dimensions();
    int x = point.x - size.width / 2;
    if (x < 0)
        x = 0;
    // Applied after the left clamp, so the right edge wins: a tooltip 100 wide in an application
    // 80 wide ends at x = -20.
    if (x + size.width > app_.width)
        x = app_.width - size.width;
    // Leaves the cursor just inside the bottom edge, so that leave_check does not hide the tooltip
    // at once. For size 100 by 40 and a cursor at (200, 100) with room on both sides, the corner
    // is (150, 62) and the last row is 101.
    int y = point.y - (size.height - 2);
    if (y < 0)
        y = 0;
    math::Point2<int> offset(0, 0);
    if (const auto* framed = dynamic_cast<const Tooltip*>(&tooltip))
        offset = framed->offset();
    // Only a Tooltip has an offset to take off: (150, 62) with an offset of (4, 4) is placed at
    // (146, 58).
    tooltip.set_position(math::Point2<int>(x, y) - offset);
}

} // namespace vanto::quobel
