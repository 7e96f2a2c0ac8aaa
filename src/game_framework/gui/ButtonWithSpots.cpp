/*
 * Runs a button's update, drawing and hit test through its list of spots, handing them the
 * button's current state. Adding a spot or changing its order just raises a flag; on_update does
 * the sorting, so a draw that comes before that update still uses the old order. Spots are shared
 * with the caller and point back at the button through a raw owner pointer, which the button sets
 * and clears.
 */
#include "game_framework/gui/ButtonWithSpots.h"

#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <climits>

namespace vanto::quobel_game::gui {

namespace {

// A static inside the function is built at its first use, so buttons created during static
// initialisation can read it too.
std::string& default_sound()
{
    static std::string sound;
    return sound;
}

} // namespace

void set_default_button_sound(const std::string& sound) { default_sound() = sound; }

const std::string& default_button_sound() { return default_sound(); }

void ButtonWithSpots::BaseSpot::set_order(int order)
{
    if (order == order_)
        return;
    order_ = order;
    // A spot without an owner just stores the number; add_spot raises the flag itself later.
    if (owner_)
        owner_->resort_needed_ = true;
}

ButtonWithSpots::ButtonWithSpots()
{
    if (!default_sound().empty())
        set_sound(default_sound());
    // Spots may draw outside the rectangle.
    impl()->mClip = false;
    use_own_cursor();
}

ButtonWithSpots::~ButtonWithSpots()
{
    // Other holders may keep a spot alive after the button; a stale owner would make set_order
    // write into a destroyed button.
    for (SpotEntry& entry : spots_)
        entry.spot->owner_ = nullptr;
}

void ButtonWithSpots::add_spot(std::shared_ptr<BaseSpot> spot, int mask)
{
    if (!spot)
        return;
    // Must come before the move below, which empties the pointer.
    spot->owner_ = this;
    spots_.push_back({std::move(spot), mask});
    resort_needed_ = true;
}

void ButtonWithSpots::remove_spots()
{
    for (SpotEntry& entry : spots_)
        entry.spot->owner_ = nullptr;
    spots_.clear();
}

bool ButtonWithSpots::takes_part(const SpotEntry& entry) const
{
    // The mode starts off, so a new button shows masks 0 and 2.
    return entry.mask == 0 || (entry.mask == 1 && mode_) || (entry.mask == 2 && !mode_);
}

math::Point2<int> ButtonWithSpots::top_left()
{
    // Starts at the largest int so that the first spot replaces it; without spots this value is
    // returned.
    math::Point2<int> corner(INT_MAX, INT_MAX);
    const State current = state();
    for (const SpotEntry& entry : spots_) {
        const math::Point2<int> p = entry.spot->position(current);
        corner.x = std::min(corner.x, p.x);
        corner.y = std::min(corner.y, p.y);
    }
    return corner;
}

math::Point2<int> ButtonWithSpots::extent()
{
    math::Point2<int> corner(INT_MIN, INT_MIN);
    const State current = state();
    for (const SpotEntry& entry : spots_) {
        const math::Point2<int> p = entry.spot->position(current);
        const math::Dimensions2<int> d = entry.spot->dimensions(current);
        corner.x = std::max(corner.x, p.x + d.width);
        corner.y = std::max(corner.y, p.y + d.height);
    }
    return corner;
}

bool ButtonWithSpots::inside(const math::Point2<int>& point)
{
    ScopeProfiler scope("ButtonWithSpots::inside");
    if (!BasicButton::inside(point))
        return false;
    if (whole_area_)
        return true;
    const State current = state();
    // Spots work in button coordinates: with the button at (100, 50), the point (130, 60) becomes
    // (30, 10).
    const math::Point2<int> relative = point - absolute_position();
    for (const SpotEntry& entry : spots_)
        if (takes_part(entry) && entry.spot->inside(relative, current))
            return true;
    return false;
}

void ButtonWithSpots::on_update(float dt)
{
    ScopeProfiler scope("ButtonWithSpots::on_update");
    BasicButton::on_update(dt);
    if (resort_needed_) {
        // std::list::sort is stable: equal orders keep the order of adding.
        spots_.sort([](const SpotEntry& a, const SpotEntry& b) { return a.spot->order() < b.spot->order(); });
        resort_needed_ = false;
    }
    for (const SpotEntry& entry : spots_)
        if (takes_part(entry))
            entry.spot->update(dt, state());
}

void ButtonWithSpots::on_draw(Kivo::Graphics& graphics)
{
    ScopeProfiler scope("ButtonWithSpots::on_draw");
    BasicButton::on_draw(graphics);
    for (const SpotEntry& entry : spots_)
        if (takes_part(entry))
            entry.spot->draw(graphics, state());
}

} // namespace vanto::quobel_game::gui
