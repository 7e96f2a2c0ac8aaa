/*
 * Fills one rectangle with a colour whose opacity follows the spot's fade. The constructor binds
 * the node's placement to the rectangle and its other keys to members, and later property changes
 * arrive through the same updaters. Drawing and hit testing both read the bound rectangle, so they
 * agree on the area.
 */
#include "game_framework/dialogs/DialogPageColorSpot.h"

#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueUpdater.h"

#include "framework/graphics/Graphics.h"

#include <algorithm>

namespace vanto::quobel_game::gui {

using properties::make_property_value_updater;

DialogPageColorSpot::DialogPageColorSpot(DialogResources* resources, quobel::Control* control,
                                         const std::string& node_name, const std::string& manager_id)
    : resources_(resources)
{
    holder_ = std::make_unique<quobel::PropertySpotHolder>(&rect_, control, node_name, manager_id);
    quobel::PropertySpotHolder& h = *holder_;
    bind_page_keys(h, die_on_page_value_);
    h.get_color("color", Kivo::Color(0, 0, 0, 150),
                make_property_value_updater<const Kivo::Color&>([this](const Kivo::Color& c) { color_ = c; }));
    h.get_point("position", {0, 0}, make_property_value_updater<const math::Point2<int>&>(
                                        [this](const math::Point2<int>& p) { set_position(p); }));
}

DialogPageColorSpot::~DialogPageColorSpot() = default;

bool DialogPageColorSpot::inside(const math::Point2<int>& point)
{
    const math::Point2<int> at = rect_.position();
    const math::Dimensions2<int> size = rect_.dimensions();
    // Widened to 64 bits because the difference of two ints can overflow. The right and bottom
    // edges are outside: with x 10 and width 5, points 10 to 14 hit and 15 misses.
    const long long x = static_cast<long long>(point.x) - at.x;
    const long long y = static_cast<long long>(point.y) - at.y;
    return x >= 0 && y >= 0 && x < size.width && y < size.height;
}

void DialogPageColorSpot::on_draw(Kivo::Graphics& g)
{
    ScopeProfiler scope("DialogPageColorSpot::on_draw");
    const float a = alpha();
    if (a == 0)
        return;
    Kivo::Color fill = color_;
    // A fade below 0 fills with nothing rather than wrapping to a solid
    // colour.
    if (a < 1)
        fill.alpha = static_cast<int>(std::max(a, 0.0f) * static_cast<float>(color_.alpha) + 0.5f);
    const Kivo::Color saved = g.GetColor();
    g.SetColor(fill);
    g.FillRect(rect_.rect());
    g.SetColor(saved);
}

} // namespace vanto::quobel_game::gui
