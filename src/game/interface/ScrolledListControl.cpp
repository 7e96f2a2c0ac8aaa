/*
 * Keeps a scrolling grid of buttons inside a clipped panel, with a tooltip and one message box
 * that can send the hero walking. A change marks the list dirty, and the next update rebuilds it:
 * the grid hands out places, the derived class adds its buttons, and plates near the view are made
 * and shown. Cursor events go through one handler that works out the hovered and the pressed
 * button. Both are kept as shared records and found again by name after a rebuild. Tooltips and
 * boxes are attached through the scene's dispatcher, so they reach the screen while a session
 * runs.
 */
#include "game/interface/ScrolledListControl.h"

#include "framework/display/Image.h"
#include "game/base/CommonManager.h"
#include "game/base/Options.h"
#include "framework/graphics/IntConvert.h"
#include "game/base/GamePaths.h"
#include "game/scene/Helpers.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game/base/ActionRecords.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/gui/ResourceLoaders.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/Tooltip.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

// The place asked for, moved left and up as far as a tooltip of that size
// needs to stand whole inside the window.
math::Point2<int> inside_window(math::Point2<int> at, const math::Dimensions2<int>& size)
{
    // The inner min runs first and the outer max last, so a tooltip larger than the window keeps
    // its left and top edges in view. In a window 800 wide, a tooltip 200 wide asked for at 700
    // moves to 600; one 900 wide gives -100 and ends at 0.
    const math::Dimensions2<int> window = quobel::Skin::layout_size();
    at.x = std::max(0, std::min(at.x, window.width - size.width));
    at.y = std::max(0, std::min(at.y, window.height - size.height));
    return at;
}

} // namespace

std::shared_ptr<BaseImageLoader> ScrolledListControl::scene_pictures() const
{
    return make_scene_image_loader(scene_);
}

std::shared_ptr<BaseFontLoader> ScrolledListControl::game_fonts() const
{
    return gui::make_font_loader(get_game_resources(scene_));
}

int ScrolledListControl::clamp_layout(long long value)
{
    // Clamping happens in 64 bits before the cast, so the narrowing to int cannot lose anything.
    return static_cast<int>(std::clamp<long long>(value, -layout_limit, layout_limit));
}

// --- The grid ------------------------------------------------------------------------

ScrolledListControl::Grid::Grid(const math::Vector2<int>& offset, int cols, const math::Point2<int>& first,
                                Columns rule)
    : offset_(offset),
      cols_(cols == 0 || (cols < 0 && rule == Columns::AtLeastOne) ? 1u : static_cast<unsigned>(cols)),
      first_(first)
{
}

// Fills row by row from the running count. With 3 columns, step 100x50, offset (10, 5) and first
// position (20, 30), the fifth button has count 4, so column 1 and row 1, and lands at (130, 85).
// The constructor turns 0 columns into 1, which keeps the division valid.
math::Point2<int> ScrolledListControl::Grid::place(const math::Dimensions2<int>& step,
                                                   const math::Dimensions2<int>& size)
{
    const unsigned col = placed_ % cols_;
    const unsigned row = placed_ / cols_;
    ++placed_;
    // In 64 bits: a row or column of layout-sized steps cannot overflow it.
    const long long x = static_cast<long long>(col) * (static_cast<long long>(step.width) + offset_.x) + first_.x;
    const long long y = static_cast<long long>(row) * (static_cast<long long>(step.height) + offset_.y) + first_.y;
    const math::Point2<int> at{clamp_layout(x), clamp_layout(y)};
    // The edges grow by the button's own size, not by the step, so the gap after the last column
    // or row is not counted.
    right_ = std::max(right_, static_cast<long long>(at.x) + size.width);
    bottom_ = std::max(bottom_, static_cast<long long>(at.y) + size.height);
    return at;
}

ScrolledListControl::Grid ScrolledListControl::Grid::read(const std::string& path,
                                                          const std::string& first_position_path, Columns rule)
{
    math::Vector2<int> offset{0, 0};
    int cols = 3;
    math::Point2<int> first{0, 0};
    if (has_common_layout()) {
        quobel::QuobelPropertyHolder layout(path, manager);
        offset = layout.get_vector("button_offset", offset);
        cols = layout.get_int("cols", cols);
        quobel::QuobelPropertyHolder first_node(first_position_path, manager);
        first = first_node.get_point("first_position", first);
    }
    return Grid(offset, cols, first, rule);
}

math::Dimensions2<int> ScrolledListControl::Grid::content_size() const
{
    // The first position is already part of the edges; adding it again leaves a margin on the
    // right and bottom equal to the one on the left and top. A right edge of 320 with a first x of
    // 20 gives a width of 340. A negative sum becomes 0.
    return {std::max(clamp_layout(right_ + first_.x), 0), std::max(clamp_layout(bottom_ + first_.y), 0)};
}

// --- The list ------------------------------------------------------------------------

ScrolledListControl::ScrolledListControl(Scene& scene, const std::string& layout_key, std::string first_position_node)
    : scene_(scene), path_(game_screen_layout_path(layout_key)), first_position_node_(std::move(first_position_node)),
      scroll_bar_(1)
{
    layout_.read(layout_key);
    // The holders stay null without a common layout, so code using them has to test them first.
    if (has_common_layout()) {
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager);
        panel_holder_ = std::make_unique<quobel::PropertyControlHolder>(&panel_, path_ + "/panel", manager);
        scroll_holder_ = std::make_unique<quobel::PropertyControlHolder>(&scroll_bar_, path_ + "/scroll", manager);
    }
    init_scroll_bar(scroll_bar_, get_game_resources(scene_).get());
    scroll_bar_.set_callback(this);
    // Just the content is attached here. The panel and the scroll bar join the screen at the end
    // of the first recreate_buttons.
    panel_.add_child(&content_);
}

ScrolledListControl::~ScrolledListControl()
{
    // Inside a destructor the virtual on_tooltip_changed resolves to this class's empty version. A
    // derived list that must undo what its hover showed has to do so in its own destructor.
    hide_tooltip();
    release_boxes();
    scroll_bar_.set_callback(nullptr);
    // Buttons are shared and may have other owners, so they are taken out of the content before
    // the content itself goes. The detaching runs from the inside out: buttons, content, panel.
    for (const std::shared_ptr<ButtonData>& entry : buttons_)
        if (entry->button)
            entry->button->detach();
    content_.detach();
    panel_.detach();
    scroll_bar_.detach();
}

void ScrolledListControl::fit_layout_to_pictures(const Kivo::Image* back)
{
    if (!design_mode_value.value())
        return;
    if (scroll_holder_) {
        const math::Dimensions2<int> least = scroll_bar_.min_dimensions();
        const math::Dimensions2<int> now = scroll_holder_->dimensions();
        // The width is forced to the minimum while the height can only grow: a stored 30x100 with
        // a minimum of 16x120 becomes 16x120, and a stored height of 300 stays.
        scroll_holder_->set_dimensions({least.width, std::max(now.height, least.height)});
    }
    if (back != nullptr && holder_)
        holder_->set_dimensions({back->GetWidth(), back->GetHeight()});
}

void ScrolledListControl::recreate_buttons()
{
    // The names are copied because the records holding them are dropped below. An empty name
    // counts as no button, so an unnamed button is not found again.
    std::string hovered;
    std::string pressed;
    if (tooltip_button_)
        hovered = tooltip_button_->name;
    if (pressed_button_)
        pressed = pressed_button_->name;
    tooltip_button_.reset();
    pressed_button_.reset();

    for (const std::shared_ptr<ButtonData>& entry : buttons_)
        if (entry->button)
            entry->button->detach();
    buttons_.clear();
    // The grid exists just for the length of this rebuild. add_button, add_lazy_button and grid()
    // dereference it, so they may be called only from within add_buttons.
    grid_ = std::make_unique<Grid>(Grid::read(path_, path_ + first_position_node_, columns_rule()));
    add_buttons();
    for (const std::shared_ptr<ButtonData>& entry : buttons_) {
        if (!hovered.empty() && entry->name == hovered)
            tooltip_button_ = entry;
        if (!pressed.empty() && entry->name == pressed)
            pressed_button_ = entry;
    }
    // The tooltip of a button that is gone goes with it.
    if (!tooltip_button_ && !hovered.empty())
        hide_tooltip();
    // Must come before the grid is released, since the extent was gathered while the buttons were
    // placed.
    content_.set_dimensions(grid_->content_size());
    grid_.reset();
    // The new buttons can match the old ones in count, scroll position and view size. Without this
    // reset show_buttons_near_view would return early and leave lazy plates unmade.
    shown_for_.reset();
    show_buttons_near_view();
    if (panel_.parent() != this)
        add_child(&panel_);
    if (scroll_bar_.parent() != this)
        add_child(&scroll_bar_);
}

void ScrolledListControl::add_button(std::shared_ptr<ButtonData> button, const math::Dimensions2<int>& step)
{
    // The button must exist already, as its measured size feeds the grid. The record is moved into
    // the list last because the lines before it still use it.
    const math::Dimensions2<int> size = button->button->dimensions();
    button->place = grid_->place(step, size);
    button->size = size;
    button->button->set_position(button->place);
    content_.add_child(button->button.get());
    buttons_.push_back(std::move(button));
}

void ScrolledListControl::add_lazy_button(std::shared_ptr<ButtonData> button, const math::Dimensions2<int>& step,
                                          const math::Dimensions2<int>& size,
                                          std::function<std::shared_ptr<gui::ButtonWithSpots>()> make)
{
    button->place = grid_->place(step, size);
    button->size = size;
    // The function runs later, from show_buttons_near_view, after add_buttons has returned. It
    // must not hold references to that method's local variables.
    button->make = std::move(make);
    buttons_.push_back(std::move(button));
}

std::shared_ptr<ScrolledListControl::ButtonData> ScrolledListControl::button_at(const math::Point2<int>& point) const
{
    // Lazy plates not made yet are skipped. Going backwards lets the button added later win where
    // two overlap.
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it)
        if ((*it)->button && (*it)->button->inside(point))
            return *it;
    return nullptr;
}

bool ScrolledListControl::is_own_button(const quobel::Control* control) const
{
    // A null control would match a plate not made yet, so ask only with a real control, as handle
    // does.
    return std::any_of(buttons_.begin(), buttons_.end(),
                       [control](const std::shared_ptr<ButtonData>& e) { return e->button.get() == control; });
}

void ScrolledListControl::hide_tooltip()
{
    tooltip_.reset();
    tooltip_button_.reset();
    // Called even when no tooltip was showing, so overrides must cope with repeated calls.
    on_tooltip_changed(nullptr);
}

bool ScrolledListControl::update_tooltip(const math::Point2<int>& point)
{
    if (!inside(point)) {
        hide_tooltip();
        return false;
    }
    std::shared_ptr<ButtonData> found = button_at(point);
    // Also true when both are empty, which is the cursor moving over bare space; the answer is
    // then left to claims_empty_space.
    if (found == tooltip_button_)
        return found != nullptr || claims_empty_space();
    hide_tooltip();
    // Remembered before the tooltip is built, so a button without one is not asked again on each
    // move of the cursor over it.
    tooltip_button_ = found;
    if (!found)
        return claims_empty_space();
    tooltip_ = make_button_tooltip(*found);
    if (!tooltip_)
        return true;
    tooltip_->set_position(inside_window(tooltip_position(*tooltip_), tooltip_->dimensions()));
    dispatch(make_attach_control_action(tooltip_.get(), 2, 0));
    on_tooltip_changed(found.get());
    return true;
}

std::shared_ptr<gui::MessageBoxControl> ScrolledListControl::show_centred_box(const std::string& kind,
                                                                             const std::string& buttons,
                                                                             const std::u16string& text)
{
    std::shared_ptr<gui::MessageBoxControl> box = make_message_box(kind, buttons, scene_, text, nullptr);
    if (!box)
        return box;
    const math::Dimensions2<int> size = box->box_dimensions();
    const math::Dimensions2<int> window = quobel::Skin::layout_size();
    box->set_dimensions(size);
    // In a window of 800x600 a box of 300x200 stands at (250, 200).
    box->set_position({(window.width - size.width) / 2, (window.height - size.height) / 2});
    dispatch(make_attach_control_action(box.get(), 2, 0));
    return box;
}

void ScrolledListControl::show_requirement_box(const std::string& kind, const std::string& buttons,
                                               const std::u16string& text, const std::string& walk_target)
{
    // The target is stored even if no box could be made, but on_update reads it only when a box
    // exists.
    requirement_dialog_ = show_centred_box(kind, buttons, text);
    walk_target_ = walk_target;
    requirement_text_ = text;
}

void ScrolledListControl::release_boxes()
{
    // The requirement text is kept on purpose of its getter, which still answers after the box has
    // gone.
    requirement_dialog_.reset();
    walk_target_.clear();
}

void ScrolledListControl::dispatch(const logic::BaseAction& action) const
{
    // Without a game or a session the action is dropped and the caller is not told.
    if (scene_.game() == nullptr || scene_.game()->session() == nullptr)
        return;
    scene_.dispatcher().dispatch(action);
}

NamedProperties ScrolledListControl::close_screen_action()
{
    NamedProperties record("close_screen");
    record.set_float("action_delay", -1.0f);
    return record;
}

NamedProperties ScrolledListControl::walk_action(const std::string& building)
{
    NamedProperties record("move_hero_to_building");
    record.set_float("action_delay", -1.0f);
    record.set_string("building_name", building);
    record.set_bool("instantly", false);
    record.set_bool("call_on_arrive", true);
    return record;
}

quobel::AcceptResult ScrolledListControl::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::events::CursorEvent*>(&event) != nullptr;
}

quobel::HandleResult ScrolledListControl::handle(const quobel::events::Event& event)
{
    if (quiet_while_dirty() && buttons_dirty_)
        return false;
    // An event already taken by a foreign control means the cursor is busy elsewhere, so the
    // tooltip goes. Events taken by the list's own buttons or its scroll bar carry on, as hovering
    // still has to follow them.
    if (const quobel::Control* by = event.handler(); by != nullptr && by != this) {
        if (!is_own_button(by) && by != &scroll_bar_) {
            hide_tooltip();
            return false;
        }
    }
    if (const auto* moved = dynamic_cast<const quobel::PositionEvent*>(&event)) {
        // While a button is pressed the tooltip is left alone. Leaving the button ends the press,
        // and the tooltip is looked up again from the next move on.
        if (pressed_button_) {
            if (!pressed_button_->button || !pressed_button_->button->inside(moved->position()))
                pressed_button_.reset();
            return false;
        }
        return update_tooltip(moved->position());
    }
    if (const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event)) {
        if (!tracks_press())
            return false;
        pressed_button_ = button_at(press->position());
        // Dropping the tooltip but keeping tooltip_button_ makes update_tooltip see an unchanged
        // button, so nothing is shown again until the cursor goes elsewhere.
        if (pressed_button_ && keeps_hover_on_press())
            tooltip_.reset();
        else if (pressed_button_)
            hide_tooltip();
        return false;
    }
    if (const auto* wheel = dynamic_cast<const quobel::WheelEvent*>(&event)) {
        // Scrolling can slide another button under a still cursor, so the press is forgotten and
        // the hover is looked up anew.
        pressed_button_.reset();
        return update_tooltip(wheel->position());
    }
    return false;
}

void ScrolledListControl::on_update(float dt)
{
    if (requirement_dialog_ && requirement_dialog_->is_closed()) {
        // The walk target has to be read before release_boxes clears it. The screen closing is
        // listed ahead of the walk.
        if (requirement_dialog_->result() == "yes" && !walk_target_.empty())
            scene_.run_actions({close_screen_action(), walk_action(walk_target_)});
        release_boxes();
    }
    on_list_update(dt);
    if (buttons_dirty_) {
        // Cleared before the rebuild, so a call to set_buttons_dirty made during it survives and
        // causes another rebuild on the next update.
        buttons_dirty_ = false;
        recreate_buttons();
        on_buttons_rebuilt();
    }
    // Catches a panel resized or content moved without set_scroll_position; when nothing changed
    // it returns at once.
    show_buttons_near_view();
}

math::Point2<int> ScrolledListControl::scroll_position() { return content_.position(); }

math::Dimensions2<int> ScrolledListControl::content_dimensions() { return content_.dimensions(); }

math::Dimensions2<int> ScrolledListControl::view_dimensions() { return panel_.dimensions(); }

void ScrolledListControl::set_scroll_position(const math::Point2<int>& position)
{
    content_.set_position(position);
    show_buttons_near_view();
}

void ScrolledListControl::show_buttons_near_view()
{
    const math::Point2<int> at = content_.position();
    const math::Dimensions2<int> view = panel_.dimensions();
    if (shown_for_ && shown_for_->at == at && shown_for_->view == view && shown_for_->count == buttons_.size())
        return;
    shown_for_ = ShownFor{at, view, buttons_.size()};
    // A panel without an area clips nothing away that could be measured.
    const bool every = view.width <= 0 || view.height <= 0;
    for (const std::shared_ptr<ButtonData>& entry : buttons_) {
        const math::Point2<int> p = entry->button ? entry->button->position() : entry->place;
        const math::Dimensions2<int> size = entry->button ? entry->button->dimensions() : entry->size;
        const long long left = static_cast<long long>(p.x) + at.x;
        const long long top = static_cast<long long>(p.y) + at.y;
        // The band reaches one view size beyond the panel on each side. With a view 300 high and
        // the content at y -500, a plate 80 high at y 100 ends at -320 and is hidden, while one at
        // y 150 ends at -270 and is near.
        const bool near = every || (left + size.width > -static_cast<long long>(view.width) &&
                                    left < 2LL * view.width && top + size.height > -static_cast<long long>(view.height) &&
                                    top < 2LL * view.height);
        if (!entry->button) {
            if (!near || !entry->make)
                continue;
            // The result is used straight away, so the function must return a button. Clearing it
            // afterwards frees what it captured and marks the plate as made.
            entry->button = entry->make();
            entry->make = nullptr;
            entry->button->set_position(entry->place);
            content_.add_child(entry->button.get());
        }
        // A plate that leaves the band is hidden, not destroyed, so scrolling back does not make
        // it again.
        entry->button->set_visible(near);
    }
}

bool ScrolledListControl::is_over_content(const math::Point2<int>& point) { return content_.inside(point); }

} // namespace vanto::quobel_game::vor_lane
