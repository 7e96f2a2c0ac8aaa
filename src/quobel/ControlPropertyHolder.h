#pragma once

// Rectangle holders bound to a control: the control follows the node's
// "position" and "dimensions" at once and whenever they change, and the
// layout editor asks the control where it is and whether it may be picked.

#include "quobel/RectanglePropertyHolder.h"

#include <string>

namespace vanto::quobel {

class Control;

// Created with the control's current rectangle as the defaults.
class PropertyControlHolder : public RectanglePropertyHolder {
public:
    PropertyControlHolder(Control* control, const std::string& node_name, bool common);
    PropertyControlHolder(Control* control, const std::string& node_name, const std::string& manager_id);
    PropertyControlHolder(Control* control, const std::string& node_name, const char* manager_id)
        : PropertyControlHolder(control, node_name, std::string(manager_id))
    {
    }
    PropertyControlHolder(Control* control, const std::string& node_name, bool common,
                          const math::Point2<int>& position, const math::Dimensions2<int>& dimensions);
    PropertyControlHolder(Control* control, const std::string& node_name, const std::string& manager_id,
                          const math::Point2<int>& position, const math::Dimensions2<int>& dimensions);

    // The control's screen position.
    math::Point2<int> origin() override;
    // Visible and on the top screen.
    bool editable() override;

    Control* control() const { return control_; }

private:
    Control* control_;
};

// Created with position (0, 0) and size 50 x 50 as the defaults; the size
// it reports is the control's own.
class ControlPropertyHolder : public RectanglePropertyHolder {
public:
    // On the language manager.
    ControlPropertyHolder(Control* control, const std::string& node_name);
    ControlPropertyHolder(Control* control, const std::string& node_name, const std::string& manager_id);
    ControlPropertyHolder(Control* control, const std::string& node_name, const char* manager_id)
        : ControlPropertyHolder(control, node_name, std::string(manager_id))
    {
    }

    math::Dimensions2<int> dimensions() override;
    math::Point2<int> origin() override;
    // Visually editable, visible and on the top screen.
    bool editable() override;

    Control* control() const { return control_; }

private:
    Control* control_;
};

} // namespace vanto::quobel
