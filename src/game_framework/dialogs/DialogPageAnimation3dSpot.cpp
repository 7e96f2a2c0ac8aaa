/*
 * Draws an a3d animation on a page and tests hits against its pixels. A new animation name empties
 * animation_ and sets time_ back to 0. on_draw and inside both call load while animation_ is
 * empty, so a fetch that gave nothing is tried again at the next call. Drawing and hit test use
 * the same time_, so a hit matches the frame on screen.
 */
#include "game_framework/dialogs/DialogPageAnimation3dSpot.h"

#include "game_framework/dialogs/DialogResources.h"
#include "quobel/animation/A3dModel.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueUpdater.h"

#include "framework/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vanto::quobel_game::gui {

using properties::make_property_value_updater;

namespace {

// To the nearest integer, halves away from zero, saturated; no number gives 0.
int nearest(float value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? 0 : (value > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min());
    const double r = std::round(static_cast<double>(value));
    // The clamp works in double, which holds both int limits exactly; in float the upper one would
    // round up to 2147483648 and overflow the cast.
    return static_cast<int>(std::clamp<double>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

DialogPageAnimation3dSpot::DialogPageAnimation3dSpot(DialogResources* resources, quobel::Control* control,
                                                     const std::string& node_name, const std::string& manager_id)
    : resources_(resources)
{
    holder_ = std::make_unique<quobel::PropertySpotHolder>(&rect_, control, node_name, manager_id);
    quobel::PropertySpotHolder& h = *holder_;
    bind_page_keys(h, die_on_page_value_, &common_resource_, false);
    h.text("animation", "", make_property_value_updater<const std::string&>([this](const std::string& v) {
               animation_name_ = v;
               animation_.reset();
               time_ = 0;
           }));
    h.get_point("position", {0, 0}, make_property_value_updater<const math::Point2<int>&>(
                                        [this](const math::Point2<int>& p) { set_position(p); }));
}

DialogPageAnimation3dSpot::~DialogPageAnimation3dSpot() = default;

void DialogPageAnimation3dSpot::load()
{
    animation_ = resources_ ? resources_->animation(animation_name_, common_resource_) : nullptr;
}

void DialogPageAnimation3dSpot::on_update(float dt)
{
    DialogPageSpot::on_update(dt);
    if (animation_)
        time_ += dt;
}

void DialogPageAnimation3dSpot::on_draw(Kivo::Graphics& g)
{
    ScopeProfiler scope("DialogPageAnimation3dSpot::on_draw");
    if (!animation_) {
        load();
        if (animation_) {
            // The node's dimensions follow the animation's box at the current time, and a negative
            // side becomes 0.
            const math::FloatRect box = animation_->dimensions(time_);
            holder_->set_dimensions({std::max(nearest(box.width()), 0), std::max(nearest(box.height()), 0)});
        }
    }
    // Written as a negation so that an alpha that is not a number draws nothing too. The load
    // comes before this test, so a call at alpha 0 still fetches the animation and lets its time
    // run.
    if (!animation_ || !(alpha() > 0))
        return;
    quobel::a3d::Animation::Rgba colour;
    // Adding 0.5 rounds to the nearest step: alpha 0.5 gives 127.5 + 0.5 = 128, and alpha 1 gives
    // 255.
    colour.a = static_cast<int>(std::clamp(alpha(), 0.0f, 1.0f) * 255.0f + 0.5f);
    animation_->render_at(g, static_cast<float>(position().x), static_cast<float>(position().y), time_, 1.0f, colour,
                          -1);
}

bool DialogPageAnimation3dSpot::inside(const math::Point2<int>& point)
{
    if (!animation_)
        load();
    if (!animation_)
        return false;
    // The animation is asked in its own coordinates: with the spot at (100, 50), the point (130,
    // 60) becomes (30, 10).
    const math::Point2<int> at = saturating_difference(point, position());
    const std::uint32_t pixel =
        animation_->get_pixel({static_cast<float>(at.x), static_cast<float>(at.y)}, time_, true, 1.0f);
    return (pixel >> 24) != 0;
}

} // namespace vanto::quobel_game::gui
