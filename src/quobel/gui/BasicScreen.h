#pragma once

// The screen of the controls layer and the layer's screen system.
//
// A BasicScreen owns a tree of controls with a ScreenControl at its root,
// keeps the skin resource group named by its skin path loaded while it
// exists, and darkens the screens below it when it is shown modally.  The
// layer's ScreenSystem is the screen stack bound to the framework's widget
// manager: a pushed screen's dimming rectangle and root control enter the
// widget tree above those of the screens below, and leave it when the screen
// is popped.  The system also owns the input router.

#include "quobel/gui/Control.h"
#include "quobel/gui/Statics.h"
#include "quobel/screens/ScreenSystem.h"
#include "vanto/math/Dimensions2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kivo {
class Graphics;
class WidgetManager;
} // namespace Kivo

namespace vanto::quobel {

namespace events {
class Event;
}

class Control;
class Input;
class InputRouter;
class ResourceManager;
class ScreenControl;
class ScreenEffect;
class ScreenSystem;
struct BasicScreen_Impl_;

class BasicScreen : public screens::Screen {
public:
    // Loads the skin resource group named by the path (none for an empty
    // path), makes the root control and the hidden dimming rectangle, whose
    // alpha is 128 / (modal screens in the system + 1).
    BasicScreen(ScreenSystem& system, const std::string& skin_path);
    ~BasicScreen() override;

    void on_activated() override;
    void on_deactivated() override;
    void on_focus_gained() override;

    // The dimming rectangle enters the widget manager (before the root
    // control, so that it lies under this screen's controls).
    virtual void attach_controls();
    // Plays the show effect, when there is one; after the root control came.
    virtual void start_show();
    // The dimming rectangle leaves the widget manager.
    virtual void detach_controls();
    // Last step of a pop.
    virtual void on_detached();
    // Unhandled Escape and Enter key presses and select presses that no
    // control handled, while the screen is on top.
    virtual void on_escape();
    virtual void on_enter();
    virtual void on_background_press();
    // Under the screen's controls, after the background.
    virtual void on_draw(Kivo::Graphics& g);
    virtual void on_cursor_moved(int x, int y);
    virtual std::shared_ptr<ScreenEffect> create_show_effect();
    virtual void on_show_effect_finished();
    virtual std::shared_ptr<ScreenEffect> create_close_effect();
    virtual void on_close_effect_finished();

    // Raises "There is no control installed." when the screen has none.
    ScreenControl& control() const;
    ScreenSystem& screen_system() const;
    const std::string& skin_path() const;
    // The root control's size.
    math::Dimensions2<int> dimensions() const;

    // Level in [0, 1]: alpha = level * 255 + 0.5, truncated.
    void set_dim_level(float level);
    void set_dim_alpha(int alpha);
    float dim_level() const;
    // Black with the dimming alpha, over the whole layout; shown only while
    // the screen is modal and active.
    StaticFillRect& dimming_rect() const;

private:
    std::unique_ptr<BasicScreen_Impl_> impl_;
};

class ScreenSystem : public screens::ScreenSystem {
public:
    // `resources` is kept for the screens and not used here.  The router
    // keeps tooltips within the width of the process's application, which
    // must exist.
    ScreenSystem(Kivo::WidgetManager& widgets, ResourceManager* resources);
    // Drops the router's state; screens and widgets are not touched.
    ~ScreenSystem() override;

    Kivo::WidgetManager& widget_manager() const;
    ResourceManager* resource_manager() const;
    // Modally pushed screens in the stack (a screen whose pop is finishing
    // no longer counts).
    int modal_count() const;

    // The application's cursor; the setter does nothing when it is current.
    int cursor_number() const;
    void set_cursor_number(int number);

    // One window message (classic numbers; points as the signed 16-bit
    // halves of lParam), turned into events for the controls.
    void on_input_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
    // Offers the event to every accepting control; the first that handles
    // it becomes its handler.
    void dispatch_event(events::Event& event);
    // The tooltip of the top screen's control under the point, or empty.
    std::shared_ptr<Control> find_tooltip(const math::Point2<int>& point);
    // The tooltip of the deepest control under the point in this subtree
    // that has one, or empty.
    std::shared_ptr<Control> control_tooltip(Control& control, const math::Point2<int>& point);
    // Moves the tooltip so that the point lies inside it, 2 pixels above its
    // bottom edge, kept on the screen.
    void place_tooltip(Control& tooltip, const math::Point2<int>& point);
    // The cursor position and key table.
    const Input& input() const;
    // The tooltip shown as the widget manager's popup, or empty.
    const std::shared_ptr<Control>& current_tooltip() const;

protected:
    void on_screen_pushed(screens::Screen& screen) override;
    void on_screen_pushed_modal(screens::Screen& screen) override;
    void on_screen_popping() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vanto::quobel
