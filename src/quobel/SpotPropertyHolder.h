#pragma once

// The rectangle holder of a spot lying in a control: the spot follows the
// node's "position" and, unless told otherwise, its "dimensions", at once and
// whenever they change; the layout editor asks where the spot is on screen
// and whether its control is on the top screen.

#include "quobel/RectanglePropertyHolder.h"

#include <string>

namespace vanto::quobel {

class BasicSpot;
class Control;

class PropertySpotHolder : public RectanglePropertyHolder {
public:
    // Missing properties are created as (0, 0) and 50 x 50.  With
    // skip_dimensions the spot's size is not bound (the property is still
    // created).
    PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& node_name, bool common,
                       bool skip_dimensions = false);
    PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& node_name,
                       const std::string& manager_id, bool skip_dimensions = false);
    PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& node_name, const char* manager_id,
                       bool skip_dimensions = false)
        : PropertySpotHolder(spot, control, node_name, std::string(manager_id), skip_dimensions)
    {
    }
    // Missing properties are created from the given rectangle; a width or
    // height of 0 or less becomes 50.
    PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& node_name,
                       const std::string& manager_id, const math::Point2<int>& position,
                       const math::Dimensions2<int>& dimensions, bool skip_dimensions = false);

    // The control's screen position plus the spot's position.
    math::Point2<int> origin() override;
    // Whether the control is on the top screen, visible or not.
    bool editable() override;

    BasicSpot* spot() const { return spot_; }
    Control* control() const { return control_; }

private:
    void bind(bool skip_dimensions);

    BasicSpot* spot_;
    Control* control_;
};

} // namespace vanto::quobel
