#pragma once

// The base of every control: a handle that owns one framework widget
// (Control_Impl_) and receives through it the framework's per-frame update,
// drawing and mouse notifications.  Controls nest through their widgets; a
// named control binds its position and size to the layout files.  Typed
// input events come from the input router through accepts and handle.

#include "framework/widgets/Widget.h"
#include "quobel/gui/Vitality.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <optional>
#include <string>

namespace Kivo {
class Graphics;
}

namespace vanto::quobel {

namespace events {
class Event;
}

class Control;
class ControlPropertyHolder;

// The one-byte answers of Control::accepts and Control::handle: false
// unless set, assignable from a bool.
template <class Tag>
class BoolResult {
public:
    BoolResult() = default;
    BoolResult(bool value) : value_(value) {} // NOLINT: assignable from a bool
    BoolResult& operator=(bool value)
    {
        value_ = value;
        return *this;
    }
    bool value() const { return value_; }
    explicit operator bool() const { return value_; }

private:
    bool value_ = false;
};

using AcceptResult = BoolResult<struct AcceptTag>;
using HandleResult = BoolResult<struct HandleTag>;

// The widget of a control: forwards the framework's notifications to it.
class Control_Impl_ : public Kivo::Widget {
public:
    Control_Impl_(Control* owner, std::string name, Control* parent, std::string manager_id);
    ~Control_Impl_() override;

    void Update() override;
    void Draw(Kivo::Graphics* g) override;
    bool DrawsOpaque(Kivo::Rect& area) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnMouseDown(int x, int y, int button, int click_count) override;
    void OnMouseUp(int x, int y, int button, int click_count) override;

    Control* owner;
    std::string name;
    Control* parent;
    bool visual_editable = false;
    std::shared_ptr<Control> tooltip;
    std::string manager_id;
    std::unique_ptr<ControlPropertyHolder> holder; // single-instance named controls only
    bool multi_instances = false;
};

class Control : public VitalityInformer {
public:
    // Unnamed, at top level, on the language manager; no layout binding.
    Control();
    // At top level; binds the layout of the node `name`.
    Control(const std::string& name, const std::string& manager_id);
    // Binds the layout, then becomes a child of `parent` (which may be null).
    Control(Control* parent, const std::string& name, const std::string& manager_id);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Detaches from the parent, detaches (never destroys) the children,
    // destroys the widget, and marks the vitality record dead.
    virtual ~Control();

    // In the absolute rectangle (right and bottom edges outside) and inside
    // the parent.
    virtual bool inside(const math::Point2<int>& point);
    virtual std::shared_ptr<Control> tooltip();
    // Whether the layout editor may pick the control.
    virtual bool visual_editable();
    virtual AcceptResult accepts(const events::Event& event);
    virtual HandleResult handle(const events::Event& event);
    virtual void on_update(float dt);
    // In the control's coordinates.
    virtual void on_draw(Kivo::Graphics& g);
    // True when on_draw covers the rectangle at origin of size (in the
    // control's own coordinates) with opaque pixels whatever lay there: the
    // controls drawn before it need not draw what it covers.
    virtual bool draws_opaque(math::Point2<int>& origin, math::Dimensions2<int>& size);
    virtual void on_child_attached();
    virtual void on_attached();
    virtual void correct_position(math::Point2<int>& position);
    virtual void on_position_changed();
    virtual void correct_dimensions(math::Dimensions2<int>& dimensions);
    virtual void on_dimensions_changed();
    virtual void on_visibility_changed();
    virtual void on_enabled_changed();
    virtual void on_cursor_moved(int x, int y);
    virtual void on_cursor_entered();
    virtual void on_cursor_left();
    virtual void on_select_press(int x, int y);
    virtual void on_select_release(int x, int y);
    virtual void on_select_double_press(int x, int y);
    virtual void on_context_press(int x, int y);
    virtual void on_context_release(int x, int y);
    virtual void on_context_double_press(int x, int y);

    // --- Tree ------------------------------------------------------------
    // Detaches the child from its parent, adds its widget to this one's and
    // tells this control, then the child.
    void add_child(Control* child);
    void detach();
    Control* parent() const { return impl_->parent; }
    Control_Impl_* impl() const { return impl_.get(); }
    const std::string& name() const { return impl_->name; }
    const std::string& manager_id() const { return impl_->manager_id; }
    // The layout holder (null unless a single-instance named control).
    ControlPropertyHolder* layout_holder() const { return impl_->holder.get(); }
    bool multi_instances() const { return impl_->multi_instances; }

    // --- Geometry (in the parent's coordinates) ----------------------------
    math::Point2<int> position() const;
    math::Point2<int> absolute_position() const;
    math::Dimensions2<int> dimensions() const;
    // Nothing when the (corrected) request equals the current value.
    void set_position(const math::Point2<int>& position);
    void set_dimensions(const math::Dimensions2<int>& dimensions);

    // --- State -------------------------------------------------------------
    void set_visible(bool visible);
    void hide() { set_visible(false); }
    bool visible() const;
    void set_enabled(bool enabled);
    void disable() { set_enabled(false); }
    bool enabled() const;
    void set_tooltip(std::shared_ptr<Control> tooltip);
    void set_hand_cursor(bool on);
    void clear_hand_cursor() { set_hand_cursor(false); }
    void mark_dirty();

    // Draws the subtree into `g` at (x, y), outside the frame's drawing.
    void draw_to(Kivo::Graphics& g, int x, int y);

    // Whether the screen this control lies in is the top screen; false
    // outside every screen.
    bool on_top_screen() const;

    // The screen root controls answer, for a control, whether it roots a
    // screen (nullopt when not) and whether that screen is the top one.
    using ScreenRootQuery = std::optional<bool> (*)(const Control& control);
    static void set_screen_root_query(ScreenRootQuery query);
    // Whether the control roots a screen.
    static bool roots_screen(const Control& control);

protected:
    void set_visual_editable(bool editable) { impl_->visual_editable = editable; }

private:
    void bind_layout();

    std::unique_ptr<Control_Impl_> impl_;
};

} // namespace vanto::quobel
