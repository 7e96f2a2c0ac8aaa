/*
 * Ties a control's rectangle to a node's properties, in two stages. The base class is constructed
 * with the node and its defaults, then bind reads position and dimensions with updaters that write
 * to the control. From then on changes flow from the properties to the control, while the
 * overrides answer questions about screen position and editability from the control itself.
 */
#include "quobel/ControlPropertyHolder.h"

#include "quobel/PropertyManagers.h"
#include "quobel/PropertyNames.h"
#include "quobel/gui/Control.h"
#include "vanto/properties/ValueUpdater.h"

namespace vanto::quobel {

namespace {

// Reads the two properties again, now with updaters that move and resize
// the control at once and on every later change.
void bind(QuobelPropertyHolder& holder, Control* control)
{
    // The updaters capture the bare control pointer, so the control must live as long as they can
    // be called. Position is bound before dimensions, so the control is moved first and resized
    // second.
    holder.get_point(position_property, control->position(),
                     properties::make_property_value_updater<const math::Point2<int>&>(
                         [control](const math::Point2<int>& p) { control->set_position(p); }));
    holder.get_dimensions(dimensions_property, control->dimensions(),
                          properties::make_property_value_updater<const math::Dimensions2<int>&>(
                              [control](const math::Dimensions2<int>& d) { control->set_dimensions(d); }));
}

} // namespace

// The base is initialised before control_, so its arguments must use the parameter; reading the
// member there would give an indeterminate pointer.
PropertyControlHolder::PropertyControlHolder(Control* control, const std::string& node_name, bool common)
    : RectanglePropertyHolder(node_name, common, control->position(), control->dimensions()), control_(control)
{
    bind(*this, control_);
}

// A string literal as manager id goes through the header's const char* overload. Without that, the
// literal would convert to bool and select the constructor above.
PropertyControlHolder::PropertyControlHolder(Control* control, const std::string& node_name,
                                             const std::string& manager_id)
    : RectanglePropertyHolder(node_name, manager_id, control->position(), control->dimensions()), control_(control)
{
    bind(*this, control_);
}

// The caller's rectangle goes to the base as its defaults, whereas bind passes the control's
// current one.
PropertyControlHolder::PropertyControlHolder(Control* control, const std::string& node_name, bool common,
                                             const math::Point2<int>& position,
                                             const math::Dimensions2<int>& dimensions)
    : RectanglePropertyHolder(node_name, common, position, dimensions), control_(control)
{
    bind(*this, control_);
}

PropertyControlHolder::PropertyControlHolder(Control* control, const std::string& node_name,
                                             const std::string& manager_id, const math::Point2<int>& position,
                                             const math::Dimensions2<int>& dimensions)
    : RectanglePropertyHolder(node_name, manager_id, position, dimensions), control_(control)
{
    bind(*this, control_);
}

math::Point2<int> PropertyControlHolder::origin() { return control_->absolute_position(); }

bool PropertyControlHolder::editable() { return control_->visible() && control_->on_top_screen(); }

// Delegates, so that bind runs once, in the constructor below.
ControlPropertyHolder::ControlPropertyHolder(Control* control, const std::string& node_name)
    : ControlPropertyHolder(control, node_name, std::string(lang_property_manager_id))
{
}

ControlPropertyHolder::ControlPropertyHolder(Control* control, const std::string& node_name,
                                             const std::string& manager_id)
    : RectanglePropertyHolder(node_name, manager_id), control_(control)
{
    bind(*this, control_);
}

// PropertyControlHolder has no such override and keeps the base's answer.
math::Dimensions2<int> ControlPropertyHolder::dimensions() { return control_->dimensions(); }

math::Point2<int> ControlPropertyHolder::origin() { return control_->absolute_position(); }

bool ControlPropertyHolder::editable()
{
    // Unlike PropertyControlHolder, this also needs the control's own visual_editable flag.
    return control_->visual_editable() && control_->visible() && control_->on_top_screen();
}

} // namespace vanto::quobel
