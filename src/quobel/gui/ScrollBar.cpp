/*
 * Scrolls content through a callback that holds the scroll position, using two arrow buttons, a
 * draggable thumb and the mouse wheel. The position is the content's offset in the view: 0 at the
 * start and negative further on, down to the view length minus the content length. Arrows, wheel
 * and scroll_to change the position first and then derive the thumb from it, while a drag places
 * the thumb first and derives the position. The first update lays the buttons out unless a change
 * of the enabled state did so earlier; after that, a change of size places them again. Updates
 * also drive the repeat of a held arrow and pull the position back when the content has shrunk.
 */
#include "quobel/gui/ScrollBar.h"

#include "quobel/gui/Events.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <utility>

namespace vanto::quobel {

namespace {

// The frame and arrow coordinates below are written for this size and do not follow a change of
// it.
constexpr int default_image_size = 16;
constexpr int wheel_notch = 120;

// The two coordinates of a point, or the two lengths of a size, by axis.
int& along(math::Point2<int>& p, int axis) { return axis == 0 ? p.x : p.y; }
// Any axis other than 0 reads as y, so callers must turn away the -1 of axis() first.
int along(const math::Point2<int>& p, int axis) { return axis == 0 ? p.x : p.y; }
int along(const math::Dimensions2<int>& d, int axis) { return axis == 0 ? d.width : d.height; }

std::shared_ptr<Kivo::MemoryImage> plain_image()
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(default_image_size, default_image_size);
    image->Clear();
    Kivo::Graphics g(image.get());
    g.SetColor(Kivo::Color(212, 208, 200));
    g.FillRect(0, 0, default_image_size, default_image_size);
    return image;
}

void raised_frame(Kivo::Graphics& g)
{
    g.SetColor(Kivo::Color(255, 255, 255));
    g.DrawLine(1, 1, 14, 1);
    g.DrawLine(1, 1, 1, 14);
    // The grey lines share the corners (14, 1) and (1, 14) with the white ones. Drawn second, they
    // settle the colour there.
    g.SetColor(Kivo::Color(128, 128, 128));
    g.DrawLine(14, 14, 1, 14);
    g.DrawLine(14, 14, 14, 1);
    g.SetColor(Kivo::Color(64, 64, 64));
    g.DrawLine(15, 15, 0, 15);
    g.DrawLine(15, 15, 15, 0);
}

struct Line {
    int x1, y1, x2, y2;
};

// The arrow glyphs, by [horizontal bar][arrow].
constexpr Line arrow_lines[2][2][4] = {
    {
        {{4, 9, 10, 9}, {5, 8, 9, 8}, {6, 7, 8, 7}, {7, 6, 7, 6}}, // up
        {{4, 6, 10, 6}, {5, 7, 9, 7}, {6, 8, 8, 8}, {7, 9, 7, 9}}, // down
    },
    {
        {{8, 4, 8, 10}, {7, 5, 7, 9}, {6, 6, 6, 8}, {5, 7, 5, 7}}, // left
        {{6, 4, 6, 10}, {7, 5, 7, 9}, {8, 6, 8, 8}, {9, 7, 9, 7}}, // right
    },
};

std::shared_ptr<Kivo::MemoryImage> arrow_image(bool horizontal_bar, int arrow, int look)
{
    auto image = plain_image();
    Kivo::Graphics g(image.get());
    int d = 0;
    if (look == ScrollBarControl::look_normal || look == ScrollBarControl::look_active) {
        raised_frame(g);
    } else if (look == ScrollBarControl::look_selected) {
        g.SetColor(Kivo::Color(128, 128, 128));
        g.DrawRect(0, 0, default_image_size - 1, default_image_size - 1);
        // A selected arrow moves one pixel right and down inside its flat frame: the line from (4,
        // 9) to (10, 9) is drawn from (5, 10) to (11, 10). A disabled arrow gets neither frame nor
        // shift.
        d = 1;
    }
    g.SetColor(Kivo::Color(0, 0, 0));
    // The arrow number indexes the table unchecked, so it must be 0 or 1.
    for (const Line& l : arrow_lines[horizontal_bar ? 1 : 0][arrow])
        g.DrawLine(l.x1 + d, l.y1 + d, l.x2 + d, l.y2 + d);
    return image;
}

std::shared_ptr<Kivo::MemoryImage> thumb_image()
{
    auto image = plain_image();
    Kivo::Graphics g(image.get());
    raised_frame(g);
    return image;
}

} // namespace

struct ScrollBarControl::Impl {
    explicit Impl(int orientation) : orientation(orientation) {}

    int orientation;
    Kivo::Image* background = nullptr;
    ScrollCallback* callback = nullptr;
    bool laid_out = false;
    // Both times are in seconds: the wait after the first step of a held arrow, then the wait
    // between later repeats.
    float first_repeat_delay = 0.5f;
    float repeat_interval = 0.1f;
    // Pixels scrolled for one unit, which is one arrow step or one wheel notch.
    int step = 20;
    // Above zero while a repeat is being waited for. It is set to exactly 0 when the wait ends,
    // which on_update tests for.
    float repeat_timer = 0;
    math::Point2<int> repeat_direction{0, 0};
    bool dragging = false;
    // Where the thumb was gripped, measured from its own corner, so that it does not jump to the
    // cursor when a drag begins.
    math::Point2<int> drag_offset{0, 0};
    ImagePushButton decrease_arrow;
    ImagePushButton increase_arrow;
    ImagePushButton thumb;
    // Shared owners of images whose raw pointers the buttons and the background use. The list only
    // grows: a replaced image stays alive as long as the bar.
    std::vector<std::shared_ptr<Kivo::Image>> kept_images;
};

ScrollBarControl::ScrollBarControl(int orientation) : impl_(std::make_unique<Impl>(orientation))
{
    // The buttons are members of Impl and are handed over by address, so they must stay where they
    // are while they are children.
    add_child(&impl_->decrease_arrow);
    add_child(&impl_->increase_arrow);
    add_child(&impl_->thumb);
}

ScrollBarControl::~ScrollBarControl() = default;

// The callback is not owned. Without one, scrolling and event handling do nothing and the thumb is
// placed at its start. The thumb is not moved by this call.
void ScrollBarControl::set_callback(ScrollCallback* callback) { impl_->callback = callback; }
ScrollBarControl::ScrollCallback* ScrollBarControl::callback() const { return impl_->callback; }

void ScrollBarControl::set_background(Kivo::Image* image)
{
    impl_->background = image;
    mark_dirty();
}

void ScrollBarControl::set_background(std::shared_ptr<Kivo::Image> image)
{
    // The raw pointer is passed on before the shared one is moved into the list. A null image
    // clears the background and adds nothing.
    set_background(image.get());
    if (image)
        impl_->kept_images.push_back(std::move(image));
}

// The button takes the size of the last non-null image it was given, whichever look that was for.
// An unknown look changes nothing, and the buttons are not placed anew.
void ScrollBarControl::set_button_image(ImagePushButton& button, Kivo::Image* image, int look)
{
    switch (look) {
    case look_normal: button.set_normal_image(image); break;
    case look_active: button.set_active_image(image); break;
    case look_selected: button.set_selected_image(image); break;
    case look_disabled: button.set_disabled_image(image); break;
    default: return;
    }
    if (image)
        button.set_dimensions({image->GetWidth(), image->GetHeight()});
}

void ScrollBarControl::set_arrow_image(Kivo::Image* image, int arrow, int look)
{
    if (arrow == decrease)
        set_button_image(impl_->decrease_arrow, image, look);
    else if (arrow == increase)
        set_button_image(impl_->increase_arrow, image, look);
}

void ScrollBarControl::set_arrow_image(std::shared_ptr<Kivo::Image> image, int arrow, int look)
{
    set_arrow_image(image.get(), arrow, look);
    if (image)
        impl_->kept_images.push_back(std::move(image));
}

void ScrollBarControl::set_thumb_image(Kivo::Image* image, int look) { set_button_image(impl_->thumb, image, look); }

void ScrollBarControl::set_thumb_image(std::shared_ptr<Kivo::Image> image, int look)
{
    set_thumb_image(image.get(), look);
    if (image)
        impl_->kept_images.push_back(std::move(image));
}

void ScrollBarControl::use_default_images()
{
    const bool horizontal_bar = impl_->orientation == horizontal;
    // Counts through the looks, which relies on their constants being consecutive from normal to
    // disabled.
    for (int look = look_normal; look <= look_disabled; ++look) {
        for (int arrow : {decrease, increase})
            set_arrow_image(std::shared_ptr<Kivo::Image>(arrow_image(horizontal_bar, arrow, look)), arrow, look);
        set_thumb_image(std::shared_ptr<Kivo::Image>(thumb_image()), look);
    }
}

int ScrollBarControl::orientation() const { return impl_->orientation; }

// The orientation constants double as axis numbers for along(). Any other orientation gives -1,
// which the thumb placement and the single-axis scrolling treat as nothing to do.
int ScrollBarControl::axis() const
{
    return impl_->orientation == horizontal || impl_->orientation == vertical ? impl_->orientation : -1;
}

// Lengths add up along the bar and the widest part counts across it. Three 16 x 16 buttons need 16
// x 48 when vertical, which leaves the thumb no room to travel.
math::Dimensions2<int> ScrollBarControl::min_dimensions() const
{
    const math::Dimensions2<int> d = impl_->decrease_arrow.dimensions();
    const math::Dimensions2<int> i = impl_->increase_arrow.dimensions();
    const math::Dimensions2<int> t = impl_->thumb.dimensions();
    if (impl_->orientation == horizontal)
        return {d.width + i.width + t.width, std::max({d.height, i.height, t.height})};
    return {std::max({d.width, i.width, t.width}), d.height + i.height + t.height};
}

void ScrollBarControl::set_first_repeat_delay(float seconds) { impl_->first_repeat_delay = seconds; }
void ScrollBarControl::set_repeat_interval(float seconds) { impl_->repeat_interval = seconds; }
void ScrollBarControl::set_step(int pixels) { impl_->step = pixels; }
int ScrollBarControl::step() const { return impl_->step; }
ImagePushButton& ScrollBarControl::decrease_arrow() { return impl_->decrease_arrow; }
ImagePushButton& ScrollBarControl::increase_arrow() { return impl_->increase_arrow; }
ImagePushButton& ScrollBarControl::thumb() { return impl_->thumb; }
bool ScrollBarControl::dragging() const { return impl_->dragging; }

// --- Geometry -----------------------------------------------------------------

void ScrollBarControl::lay_out()
{
    // The arrows go first, because the thumb's track is measured between them.
    place_buttons();
    place_thumb();
    impl_->laid_out = true;
}

void ScrollBarControl::place_buttons()
{
    const math::Dimensions2<int> bar = dimensions();
    const math::Dimensions2<int> inc = impl_->increase_arrow.dimensions();
    impl_->decrease_arrow.set_position({0, 0});
    if (impl_->orientation == horizontal)
        impl_->increase_arrow.set_position({bar.width - inc.width, 0});
    else
        impl_->increase_arrow.set_position({0, bar.height - inc.height});
}

// Turns the scroll position into a place on the track. With a vertical bar of 200, buttons of 16,
// content 500, view 200 and position -150, the range is 300 and the ratio 0.5; the track starts at
// 16, the travel is 184 - 16 - 16 = 152, and the thumb lands at 16 + 76 = 92.
void ScrollBarControl::place_thumb()
{
    const int a = axis();
    if (a < 0)
        return;
    float ratio = 0;
    if (impl_->callback) {
        const int range = along(impl_->callback->content_dimensions(), a) - along(impl_->callback->view_dimensions(), a);
        // Content that fits the view leaves the ratio at 0, which also avoids dividing by zero.
        if (range > 0)
            ratio = static_cast<float>(-along(impl_->callback->scroll_position(), a)) / static_cast<float>(range);
    }
    const math::Point2<int> dec = impl_->decrease_arrow.position();
    const int start = along(dec, a) + along(impl_->decrease_arrow.dimensions(), a);
    const int travel = along(impl_->increase_arrow.position(), a) - start - along(impl_->thumb.dimensions(), a);
    math::Point2<int> at = dec;
    // Adding 0.5 before the cast rounds to the nearest pixel instead of cutting off.
    along(at, a) = start + static_cast<int>(static_cast<float>(travel) * ratio + 0.5f);
    impl_->thumb.set_position(at);
}

// --- Scrolling ----------------------------------------------------------------

void ScrollBarControl::scroll_by_units(int dx, int dy, bool update_thumb)
{
    ScrollCallback* cb = impl_->callback;
    if (!cb)
        return;
    // A positive unit raises the offset towards 0, which moves back to the start of the content; a
    // negative one moves on.
    math::Point2<int> offset = cb->scroll_position();
    offset.x += dx * impl_->step;
    offset.y += dy * impl_->step;
    const math::Dimensions2<int> content = cb->content_dimensions();
    const math::Dimensions2<int> view = cb->view_dimensions();
    // Both axes are limited, whatever the bar's orientation. With content 500, view 200 and step
    // 20, one unit on from -290 gives -310; since 190 is less than 200, it becomes -300. Content
    // shorter than the view goes to 0.
    for (int a : {0, 1}) {
        int& value = along(offset, a);
        const int content_length = along(content, a);
        const int view_length = along(view, a);
        if (value > 0)
            value = 0;
        else if (value + content_length < view_length)
            value = content_length > view_length ? view_length - content_length : 0;
    }
    cb->set_scroll_position(offset);
    // Has to follow set_scroll_position, as place_thumb reads the position back from the callback.
    if (update_thumb && (dx != 0 || dy != 0))
        place_thumb();
}

void ScrollBarControl::scroll_to(int offset)
{
    const int a = axis();
    ScrollCallback* cb = impl_->callback;
    if (a < 0 || !cb)
        return;
    math::Point2<int> position = cb->scroll_position();
    const int content_length = along(cb->content_dimensions(), a);
    const int view_length = along(cb->view_dimensions(), a);
    // The argument is a distance from the content's start and is stored negated. With content 500
    // and view 200, 350 becomes -350 and is then limited to -300; a negative argument means the
    // start.
    int value = offset < 0 ? 0 : -offset;
    if (view_length < content_length) {
        if (value + content_length < view_length)
            value = view_length - content_length;
    } else {
        value = 0;
    }
    along(position, a) = value;
    cb->set_scroll_position(position);
    place_thumb();
}

bool ScrollBarControl::is_in_view(int coordinate)
{
    const int a = axis();
    if (a < 0 || !impl_->callback)
        return false;
    // Moves a content coordinate into the view: 250 at position -200 is seen at 50. The view's far
    // edge is already outside.
    const int at = coordinate + along(impl_->callback->scroll_position(), a);
    return at >= 0 && at < along(impl_->callback->view_dimensions(), a);
}

void ScrollBarControl::drag_thumb_to(const math::Point2<int>& cursor)
{
    const int a = axis();
    if (a < 0)
        return;
    ImagePushButton& thumb = impl_->thumb;
    const int thumb_length = along(thumb.dimensions(), a);
    const int start = along(impl_->decrease_arrow.position(), a) + along(impl_->decrease_arrow.dimensions(), a);
    const int end = along(impl_->increase_arrow.position(), a);
    // Takes the grip and the bar's own place off the cursor. With the bar at 100, the cursor at
    // 200 and a grip of 8, the thumb goes to 92.
    int wanted = along(cursor, a) - along(impl_->drag_offset, a) - along(absolute_position(), a);
    if (wanted < start)
        wanted = start;
    // Tested after the start, so the far arrow wins when the track is shorter than the thumb. The
    // travel is then negative and the ratio below becomes 0.
    if (wanted + thumb_length > end)
        wanted = end - thumb_length;
    math::Point2<int> at = thumb.position();
    along(at, a) = wanted;
    thumb.set_position(at);

    // Used without a null test: handle, which starts and feeds the drag, returns early when there
    // is no callback.
    ScrollCallback* cb = impl_->callback;
    const int travel = end - start - thumb_length;
    const float ratio =
        travel > 0 ? static_cast<float>(along(thumb.position(), a) - start) / static_cast<float>(travel) : 0.0f;
    const int range = along(cb->content_dimensions(), a) - along(cb->view_dimensions(), a);
    math::Point2<int> offset = cb->scroll_position();
    // The reverse of place_thumb: the thumb at 92 on a travel of 152 gives ratio 0.5, and a range
    // of 300 gives -150.
    if (range > 0)
        along(offset, a) = -static_cast<int>(static_cast<float>(range) * ratio + 0.5f);
    // The thumb is not placed again from this rounded offset, since that could pull it away from
    // the cursor.
    cb->set_scroll_position(offset);
}

// Corrects the position after content or view changed size. If content shrinks from 500 to 350
// under a view of 200, position -300 becomes -150. When no correction is needed it returns before
// calling the callback's setter.
void ScrollBarControl::hold_in_range()
{
    const int a = axis();
    ScrollCallback* cb = impl_->callback;
    if (a < 0 || !cb)
        return;
    math::Point2<int> offset = cb->scroll_position();
    const int content_length = along(cb->content_dimensions(), a);
    const int view_length = along(cb->view_dimensions(), a);
    int& value = along(offset, a);
    if (content_length < view_length) {
        if (value == 0)
            return;
        value = 0;
    } else if (value + content_length < view_length) {
        value = view_length - content_length;
    } else {
        return;
    }
    cb->set_scroll_position(offset);
    place_thumb();
}

// --- Control ------------------------------------------------------------------

void ScrollBarControl::on_update(float dt)
{
    ScopeProfiler profile("ScrollBarControl::on_update");
    if (!impl_->laid_out)
        lay_out();

    // A held arrow: one step at once, one more when the wait runs out and
    // one for the new period that starts in the same update.
    const auto arrow_held = [this] {
        return impl_->decrease_arrow.state() == BasicButton::selected ||
               impl_->increase_arrow.state() == BasicButton::selected;
    };
    bool first = true;
    bool released = false;
    math::Point2<int>& direction = impl_->repeat_direction;
    if (impl_->repeat_timer > 0) {
        if (!arrow_held()) {
            released = true;
            impl_->repeat_timer = 0;
            direction = {0, 0};
        } else {
            impl_->repeat_timer -= dt;
            if (impl_->repeat_timer <= 0) {
                first = false;
                // Any overshoot is dropped; the exact 0 lets the block below start a new period in
                // this same update.
                impl_->repeat_timer = 0;
                scroll_by_units(direction.x, direction.y, true);
                // Set again below only if an arrow is still selected after the scroll, so a button
                // released meanwhile ends the repeat.
                direction = {0, 0};
            }
        }
    }
    if (impl_->repeat_timer == 0 && !released) {
        const int a = axis();
        if (a >= 0) {
            // The decrease arrow counts up because positions are negative and rise to 0 at the
            // start. It also wins if both arrows are selected.
            if (impl_->decrease_arrow.state() == BasicButton::selected)
                along(direction, a) = 1;
            else if (impl_->increase_arrow.state() == BasicButton::selected)
                along(direction, a) = -1;
        }
        if (direction != math::Point2<int>{0, 0}) {
            // With the default times a fresh press waits 0.5 seconds, and each period after that
            // 0.1.
            impl_->repeat_timer = first ? impl_->first_repeat_delay : impl_->repeat_interval;
            scroll_by_units(direction.x, direction.y, true);
        }
    }

    // Runs on every update, so a change in the callback's sizes is noticed without a notification.
    hold_in_range();
}

AcceptResult ScrollBarControl::accepts(const events::Event& event)
{
    return AcceptResult(dynamic_cast<const events::CursorEvent*>(&event) != nullptr);
}

// Only a wheel event over the content or the bar is reported as handled. Presses, moves and
// releases change the drag but leave the result at its default.
HandleResult ScrollBarControl::handle(const events::Event& event)
{
    HandleResult result;
    ScrollCallback* cb = impl_->callback;
    if (!cb)
        return result;
    if (auto* move = dynamic_cast<const PositionEvent*>(&event)) {
        if (impl_->dragging)
            drag_thumb_to(move->position());
    } else if (auto* press = dynamic_cast<const SelectPressEvent*>(&event)) {
        if (impl_->thumb.inside(press->position())) {
            impl_->dragging = true;
            impl_->drag_offset = press->position() - impl_->thumb.absolute_position();
        }
    } else if (dynamic_cast<const SelectReleaseEvent*>(&event)) {
        // Any release ends the drag, wherever the cursor is by then.
        impl_->dragging = false;
    } else if (auto* wheel = dynamic_cast<const WheelEvent*>(&event)) {
        if (cb->is_over_content(wheel->position()) || Control::inside(wheel->position())) {
            // Whole notches only: a delta of 240 gives 2 units, or 40 pixels at the default step,
            // while 60 divides to 0 and moves nothing, though the event still counts as handled.
            scroll_by_units(0, wheel->delta() / wheel_notch, true);
            result = true;
        }
    }
    return result;
}

void ScrollBarControl::on_draw(Kivo::Graphics& g)
{
    if (impl_->background)
        g.DrawImage(impl_->background, 0, 0);
}

void ScrollBarControl::on_dimensions_changed()
{
    Control::on_dimensions_changed();
    // Before the first layout there is nothing to correct, as lay_out will use the new size.
    if (impl_->laid_out) {
        place_buttons();
        place_thumb();
    }
}

void ScrollBarControl::on_enabled_changed()
{
    Control::on_enabled_changed();
    if (!impl_->laid_out)
        lay_out();
    const bool on = enabled();
    impl_->thumb.set_enabled(on);
    impl_->decrease_arrow.set_enabled(on);
    impl_->increase_arrow.set_enabled(on);
}

} // namespace vanto::quobel
