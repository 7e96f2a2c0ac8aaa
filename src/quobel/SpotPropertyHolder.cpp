/*
 * Ties a spot to the rectangle properties of a layout node. Each constructor lets the base class
 * set up the node and its properties, stores the spot and its control, and then calls bind, which
 * attaches updaters that pass property changes on to the spot. For the layout editor, the spot
 * supplies its relative position and the control supplies the screen offset and the screen state.
 */
#include "quobel/SpotPropertyHolder.h"

#include "quobel/PropertyNames.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/Spots.h"
#include "vanto/properties/ValueUpdater.h"

namespace vanto::quobel {

PropertySpotHolder::PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& node_name, bool common,
                                       bool skip_dimensions)
    : RectanglePropertyHolder(node_name, common), spot_(spot), control_(control)
{
    bind(skip_dimensions);
}

PropertySpotHolder::PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& node_name,
                                       const std::string& manager_id, bool skip_dimensions)
    : RectanglePropertyHolder(node_name, manager_id), spot_(spot), control_(control)
{
    bind(skip_dimensions);
}

PropertySpotHolder::PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& node_name,
                                       const std::string& manager_id, const math::Point2<int>& position,
                                       const math::Dimensions2<int>& dimensions, bool skip_dimensions)
    : RectanglePropertyHolder(node_name, manager_id, position, dimensions), spot_(spot), control_(control)
{
    bind(skip_dimensions);
}

void PropertySpotHolder::bind(bool skip_dimensions)
{
    // The updaters capture this raw pointer instead of the holder, so the spot must live for as
    // long as they can be called.
    BasicSpot* spot = spot_;
    get_point(position_property, spot->position(),
              properties::make_property_value_updater<const math::Point2<int>&>(
                  [spot](const math::Point2<int>& p) { spot->set_position(p); }));
    if (!skip_dimensions)
        get_dimensions(dimensions_property, spot->dimensions(),
                       properties::make_property_value_updater<const math::Dimensions2<int>&>(
                           [spot](const math::Dimensions2<int>& d) { spot->set_dimensions(d); }));
}

math::Point2<int> PropertySpotHolder::origin()
{
    // A spot at (12, 8) in a control at (100, 40) has its origin at (112, 48).
    return control_->absolute_position() + spot_->position();
}

bool PropertySpotHolder::editable()
{
    return control_->on_top_screen();
}

} // namespace vanto::quobel
