/*
 * Connects the framework's widgets to the controls they belong to. Updates, drawing and mouse
 * notifications arrive at Control_Impl_, run the framework's own handling where it is called, and
 * go on to the owner's virtual hooks. In the other direction Control's setters change the widget,
 * which holds the position, size, visibility and enabled state, and then call the matching hook.
 * The tree is recorded twice, in the widgets' child lists and in impl_->parent, and add_child and
 * detach keep the two in step.
 */
#include "quobel/gui/Control.h"

#include "framework/app/KivoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "vanto/ScopeProfiler.h"

#include <vector>

namespace vanto::quobel {

namespace {

// Shared by every control in the process. While it is null, on_top_screen and roots_screen both
// answer false.
Control::ScreenRootQuery screen_root_query = nullptr;

// The length of one framework update, from the application of the widget's
// manager (or the process's application).
float update_seconds(const Kivo::Widget& widget)
{
    Kivo::KivoAppBase* app = nullptr;
    if (widget.mWidgetManager)
        app = dynamic_cast<Kivo::KivoAppBase*>(widget.mWidgetManager->mApp);
    // Also reached when the manager has an application that is not a KivoAppBase, because the cast
    // then gives null.
    if (!app)
        app = Kivo::gApp;
    // Milliseconds to seconds: a frameTime of 10 gives 0.01. Without an application the step is 0.
    return app ? static_cast<float>(app->frameTime) / 1000.0f : 0.0f;
}

} // namespace

// --- Control_Impl_ -----------------------------------------------------------

Control_Impl_::Control_Impl_(Control* owner_control, std::string control_name, Control* parent_control,
                             std::string id)
    : owner(owner_control), name(std::move(control_name)), parent(parent_control), manager_id(std::move(id))
{
}

// Defined here, where ControlPropertyHolder is a complete type; the header only declares it, and
// the unique_ptr needs the full type to delete it.
Control_Impl_::~Control_Impl_() = default;

void Control_Impl_::Update()
{
    ScopeProfiler profile("Control_Impl_::Update()");
    Kivo::Widget::Update();
    // A disabled control gets no on_update, but the widget's own update above has still run.
    if (owner->enabled())
        owner->on_update(update_seconds(*this));
}

void Control_Impl_::Draw(Kivo::Graphics* g)
{
    ScopeProfiler profile("Control_Impl_::Draw()");
    owner->on_draw(*g);
}

bool Control_Impl_::DrawsOpaque(Kivo::Rect& area)
{
    math::Point2<int> origin{0, 0};
    math::Dimensions2<int> size{0, 0};
    // When the owner answers false, area is left as the caller passed it.
    if (!owner->draws_opaque(origin, size))
        return false;
    area = Kivo::Rect(origin.x, origin.y, size.width, size.height);
    return true;
}

void Control_Impl_::OnMouseEnter()
{
    Kivo::Widget::OnMouseEnter();
    owner->on_cursor_entered();
}

void Control_Impl_::OnMouseLeave()
{
    Kivo::Widget::OnMouseLeave();
    owner->on_cursor_left();
}

void Control_Impl_::OnMouseMove(int x, int y)
{
    Kivo::Widget::OnMouseMove(x, y);
    owner->on_cursor_moved(x, y);
}

void Control_Impl_::OnMouseDown(int x, int y, int button, int click_count)
{
    Kivo::Widget::OnMouseDown(x, y, button, click_count);
    // The second press of a double click calls the double-press hook instead of the press hook,
    // not in addition to it. Other buttons, and click counts above 2, reach only the base widget.
    if (button == 0 && click_count == 1)
        owner->on_select_press(x, y);
    else if (button == 0 && click_count == 2)
        owner->on_select_double_press(x, y);
    else if (button == 1 && click_count == 1)
        owner->on_context_press(x, y);
    else if (button == 1 && click_count == 2)
        owner->on_context_double_press(x, y);
}

void Control_Impl_::OnMouseUp(int x, int y, int button, int click_count)
{
    Kivo::Widget::OnMouseUp(x, y, button, click_count);
    // A release reported with a click count of 2 calls no hook, so code that pairs presses with
    // releases must not wait for one after a double press.
    if (click_count != 1)
        return;
    if (button == 0)
        owner->on_select_release(x, y);
    else if (button == 1)
        owner->on_context_release(x, y);
}

// --- Control: construction and the tree ----------------------------------------

Control::Control() : impl_(std::make_unique<Control_Impl_>(this, std::string(), nullptr, lang_property_manager_id)) {}

Control::Control(const std::string& name, const std::string& manager_id)
    : impl_(std::make_unique<Control_Impl_>(this, name, nullptr, manager_id))
{
    // The derived part does not exist yet, so hooks called on this control during binding run
    // Control's own versions, not a subclass's overrides.
    bind_layout();
}

Control::Control(Control* parent, const std::string& name, const std::string& manager_id)
    : impl_(std::make_unique<Control_Impl_>(this, name, parent, manager_id))
{
    bind_layout();
    if (parent) {
        impl_->parent = nullptr; // add_child detaches from the recorded parent first
        // The parent's on_child_attached may be an override, but this control's on_attached is
        // still the empty base version. A subclass has to do its attachment work in its own
        // constructor when it passes a parent.
        parent->add_child(this);
    }
}

Control::~Control()
{
    detach();
    // Children stay with their owners, parentless.
    std::vector<Control*> children;
    // Collected first, because detach changes mWidgets and would disturb a loop running over it.
    for (Kivo::Widget* widget : impl_->mWidgets)
        if (auto* child = dynamic_cast<Control_Impl_*>(widget))
            children.push_back(child->owner);
    for (Control* child : children)
        child->detach();
    // Whatever else still holds the widget (the widget manager, a framework
    // widget) lets it go before it is destroyed.
    if (impl_->mParent)
        impl_->mParent->RemoveWidget(impl_.get());
    impl_->RemoveAllWidgets(false, false);
    impl_.reset();
}

// Ends in one of three ways. An unnamed control is not bound. A single-instance control gets a
// ControlPropertyHolder. A multi-instance control has its position and size set once, here, and
// layout_holder stays null.
void Control::bind_layout()
{
    const std::string& name = impl_->name;
    if (name.empty())
        return;
    const bool language = impl_->manager_id == lang_property_manager_id;
    {
        // For a language-managed control the flag is looked up under the common manager, while its
        // layout is still read under the language manager.
        QuobelPropertyHolder flags(name, language ? std::string(common_property_manager_id) : impl_->manager_id);
        impl_->multi_instances = flags.get_bool("multi_instances", false);
    }
    if (!impl_->multi_instances) {
        impl_->holder = std::make_unique<ControlPropertyHolder>(this, name, impl_->manager_id);
        return;
    }
    if (language) {
        // Without a skin the control keeps the position and size it already has.
        if (Skin* skin = Skin::instance()) {
            set_position(skin->position(name));
            set_dimensions(skin->dimensions(name));
        }
        return;
    }
    QuobelPropertyHolder layout(name, impl_->manager_id);
    set_position(layout.get_point("position", {0, 0}));
    set_dimensions(layout.get_dimensions("dimensions", {0, 0}));
}

void Control::add_child(Control* child)
{
    if (!child)
        return;
    // Leaves the old parent first, so that the widget never sits in two child lists. The new
    // parent is recorded before the hooks run, so both can rely on parent().
    child->detach();
    impl_->AddWidget(child->impl_.get());
    child->impl_->parent = this;
    on_child_attached();
    child->on_attached();
}

// Does nothing for a control without a parent, so it can be called repeatedly. No hook is called.
void Control::detach()
{
    Control* parent = impl_->parent;
    if (!parent)
        return;
    parent->impl_->RemoveWidget(impl_.get());
    impl_->parent = nullptr;
}

// --- Virtual operations: the base behaviour ------------------------------------

bool Control::inside(const math::Point2<int>& point)
{
    const math::Point2<int> at = absolute_position();
    const math::Dimensions2<int> size = dimensions();
    // Right and bottom edges are excluded: at x 10 with width 5, the columns 10 to 14 are inside.
    if (point.x < at.x || point.y < at.y || point.x >= at.x + size.width || point.y >= at.y + size.height)
        return false;
    // The test climbs through the parents, so a part that sticks out of its parent is not hit. The
    // call is virtual, and a parent with its own shape applies it to its children too.
    return !impl_->parent || impl_->parent->inside(point);
}

std::shared_ptr<Control> Control::tooltip() { return impl_->tooltip; }
bool Control::visual_editable() { return impl_->visual_editable; }
// The base accepts nothing, so the router delivers no events to a control until a subclass
// overrides this.
AcceptResult Control::accepts(const events::Event&) { return {}; }
HandleResult Control::handle(const events::Event&) { return {}; }
void Control::on_update(float) {}
void Control::on_draw(Kivo::Graphics&) {}
bool Control::draws_opaque(math::Point2<int>&, math::Dimensions2<int>&) { return false; }
void Control::on_child_attached() {}
void Control::on_attached() {}
void Control::correct_position(math::Point2<int>&) {}
void Control::on_position_changed() {}
void Control::correct_dimensions(math::Dimensions2<int>&) {}
void Control::on_dimensions_changed() {}
void Control::on_visibility_changed() {}
void Control::on_enabled_changed() {}
void Control::on_cursor_moved(int, int) {}
void Control::on_cursor_entered() {}
void Control::on_cursor_left() {}
void Control::on_select_press(int, int) {}
void Control::on_select_release(int, int) {}
void Control::on_select_double_press(int, int) {}
void Control::on_context_press(int, int) {}
void Control::on_context_release(int, int) {}
void Control::on_context_double_press(int, int) {}

// --- Geometry and state -----------------------------------------------------------

math::Point2<int> Control::position() const { return {impl_->mX, impl_->mY}; }

math::Point2<int> Control::absolute_position() const
{
    const Kivo::IntPoint at = impl_->GetAbsPos();
    return {at.x, at.y};
}

math::Dimensions2<int> Control::dimensions() const { return {impl_->mWidth, impl_->mHeight}; }

void Control::set_position(const math::Point2<int>& requested)
{
    if (requested == position())
        return;
    math::Point2<int> corrected = requested;
    correct_position(corrected);
    // Compared again because the correction may lead back to the current value. If an override
    // clamps x to 0 and the control is at (0, 0), a request for (-5, 0) becomes (0, 0) and no hook
    // is called.
    if (corrected == position())
        return;
    impl_->Move(corrected.x, corrected.y);
    on_position_changed();
}

void Control::set_dimensions(const math::Dimensions2<int>& requested)
{
    if (requested == dimensions())
        return;
    math::Dimensions2<int> corrected = requested;
    correct_dimensions(corrected);
    if (corrected == dimensions())
        return;
    // Resize takes the whole rectangle, so the current position is passed along unchanged.
    impl_->Resize(impl_->mX, impl_->mY, corrected.width, corrected.height);
    on_dimensions_changed();
}

void Control::set_visible(bool visible)
{
    if (visible == impl_->mVisible)
        return;
    impl_->SetVisible(visible);
    // Called after the change, so the hook sees the new state through visible().
    on_visibility_changed();
}

bool Control::visible() const { return impl_->mVisible; }

void Control::set_enabled(bool enabled)
{
    if (enabled == this->enabled())
        return;
    impl_->SetDisabled(!enabled);
    on_enabled_changed();
}

bool Control::enabled() const { return !impl_->mDisabled; }

void Control::set_tooltip(std::shared_ptr<Control> tooltip) { impl_->tooltip = std::move(tooltip); }

void Control::set_hand_cursor(bool on) { impl_->mDoFinger = on; }

void Control::mark_dirty() { impl_->MarkDirty_Child(impl_.get()); }

void Control::draw_to(Kivo::Graphics& g, int x, int y)
{
    if (!visible())
        return;
    const Kivo::FlagMasks saved_masks = impl_->mWidgetFlagsMod;
    const float saved_x = g.transX;
    const float saved_y = g.transY;
    const bool saved_fast_stretch = g.GetFastStretch();
    // The draw flag is added and also taken out of the removal mask, so this widget's own mask
    // cannot suppress the drawing.
    impl_->mWidgetFlagsMod.addFlags |= Kivo::WIDGETFLAGS_DRAW;
    impl_->mWidgetFlagsMod.removeFlags &= ~static_cast<uint32_t>(Kivo::WIDGETFLAGS_DRAW);
    // Replaces the translation instead of adding to it, so x and y do not depend on what g was
    // translated by before.
    g.transX = static_cast<float>(x);
    g.transY = static_cast<float>(y);
    Kivo::WidgetFlagsState state;
    Kivo::WidgetManager* manager = impl_->mWidgetManager;
    // A control outside any manager can be drawn too; it then starts from the base flags.
    state.flags = manager ? manager->GetWidgetFlags() : Kivo::WidgetManager::kBaseFlags;
    state.belowModalFlags = state.flags;
    state.isAboveModal = true;
    // Puts the graphics state and the flag masks back when the function is left, even if drawing
    // throws.
    struct Restore {
        Control_Impl_& impl;
        Kivo::Graphics& g;
        Kivo::FlagMasks masks;
        float x, y;
        bool fast_stretch;
        ~Restore()
        {
            g.transX = x;
            g.transY = y;
            g.SetFastStretch(fast_stretch);
            impl.mWidgetFlagsMod = masks;
        }
    } restore{*impl_, g, saved_masks, saved_x, saved_y, saved_fast_stretch};
    impl_->DrawAll(state, &g);
}

bool Control::on_top_screen() const
{
    if (!screen_root_query)
        return false;
    // Climbs from this control itself up through the widgets, passing over those that are not
    // controls. The nearest screen root decides: nullopt continues the climb, while an answer of
    // false ends it with false.
    for (Kivo::WidgetContainer* at = impl_.get(); at; at = at->mParent) {
        auto* widget = dynamic_cast<Control_Impl_*>(at);
        if (!widget)
            continue;
        if (const std::optional<bool> top = screen_root_query(*widget->owner))
            return *top;
    }
    return false;
}

void Control::set_screen_root_query(ScreenRootQuery query) { screen_root_query = query; }

bool Control::roots_screen(const Control& control)
{
    // Tests only whether there is an answer; a root whose screen is not on top still counts.
    return screen_root_query && screen_root_query(control).has_value();
}

} // namespace vanto::quobel
