/*
 * Reads typed layout values from a property node and writes their defaults as text in the same
 * form. Each constructor resolves its manager by id and throws when there is none. The typed
 * getters all go through text(), which first pulls the property into this holder's standard store,
 * then parse the integers and register a view kind for the property. A holder without a node
 * returns the caller's default and touches nothing.
 */
#include "quobel/QuobelPropertyHolder.h"

#include "vanto/properties/ValueText.h"
#include "quobel/ContentNumbers.h"
#include "quobel/PropertyManagers.h"

#include <stdexcept>

namespace vanto::quobel {

using properties::parse_int_list;
using properties::PropertyManager;

namespace {

// The base class needs a reference, so a missing manager has to be caught here, while the
// constructor's arguments are evaluated; the holder is then never built.
PropertyManager& existing(PropertyManager* manager, const std::string& id)
{
    if (!manager)
        throw std::logic_error("no property manager '" + id + "'");
    return *manager;
}

const char* standard_id(bool common) { return common ? common_property_manager_id : lang_property_manager_id; }

} // namespace

std::string color_text(const Kivo::Color& c)
{
    using properties::int_text;
    // get_color reads the parts back in this order, so the two must change together.
    return int_text(c.red) + "; " + int_text(c.green) + "; " + int_text(c.blue) + "; " + int_text(c.alpha);
}

QuobelPropertyHolder::QuobelPropertyHolder(const std::string& node_name, bool common)
    : PropertyHolder(existing(PropertyManagers::of_kind(common), standard_id(common)), node_name),
      manager_id_(standard_id(common))
{
}

QuobelPropertyHolder::QuobelPropertyHolder(const std::string& node_name, const std::string& manager_id)
    : PropertyHolder(existing(PropertyManagers::find_by_id(manager_id), manager_id), node_name),
      manager_id_(manager_id)
{
}

QuobelPropertyHolder::QuobelPropertyHolder(QuobelPropertyHolder* owner, properties::Properties* node,
                                           const std::string& manager_id)
    : PropertyHolder(existing(PropertyManagers::find_by_id(manager_id), manager_id), owner, node),
      manager_id_(manager_id)
{
}

std::string QuobelPropertyHolder::text(const std::string& name, const std::string& default_text,
                                       properties::UpdaterPtr updater)
{
    // The move comes before the lookup so that a value kept in the other standard store is found
    // instead of the default. Holders on other managers skip it. this-> is needed because the
    // parameter hides the name() method.
    if (properties() && (manager_id_ == common_property_manager_id || manager_id_ == lang_property_manager_id))
        PropertyManagers::move_property(this->name(), name, manager_id_ == common_property_manager_id);
    return PropertyHolder::text(name, default_text, std::move(updater));
}

math::Point2<int> QuobelPropertyHolder::get_point(const std::string& name, const math::Point2<int>& default_value,
                                                  properties::UpdaterPtr updater)
{
    if (!properties())
        return default_value;
    const auto v = parse_int_list(text(name, properties::pair_text(default_value.x, default_value.y), std::move(updater)));
    register_view(name, "position");
    // One stored integer falls back to the default for both coordinates; integers after the second
    // are ignored. The view is registered in either case.
    if (v.size() < 2)
        return default_value;
    return math::Point2<int>(content_position(v[0], PropertyHolder::name(), name),
               content_position(v[1], PropertyHolder::name(), name));
}

math::Vector2<int> QuobelPropertyHolder::get_vector(const std::string& name, const math::Vector2<int>& default_value,
                                                    properties::UpdaterPtr updater)
{
    if (!properties())
        return default_value;
    const auto v = parse_int_list(text(name, properties::pair_text(default_value.x, default_value.y), std::move(updater)));
    // Apart from the result type, the view kind is what sets this apart from get_point.
    register_view(name, "offset");
    if (v.size() < 2)
        return default_value;
    return math::Vector2<int>(content_position(v[0], PropertyHolder::name(), name),
               content_position(v[1], PropertyHolder::name(), name));
}

math::Dimensions2<int> QuobelPropertyHolder::get_dimensions(const std::string& name,
                                                            const math::Dimensions2<int>& default_value,
                                                            properties::UpdaterPtr updater)
{
    if (!properties())
        return default_value;
    // The width is stored first and the height second, and both pass through content_position as
    // positions do.
    const auto v = parse_int_list(
        text(name, properties::pair_text(default_value.width, default_value.height), std::move(updater)));
    register_view(name, "dimensions");
    if (v.size() < 2)
        return default_value;
    return math::Dimensions2<int>(content_position(v[0], PropertyHolder::name(), name),
               content_position(v[1], PropertyHolder::name(), name));
}

Kivo::Color QuobelPropertyHolder::get_color(const std::string& name, const Kivo::Color& default_value,
                                            properties::UpdaterPtr updater)
{
    if (!properties())
        return default_value;
    const auto v = parse_int_list(text(name, color_text(default_value), std::move(updater)));
    register_view(name, "color");
    // Unlike the other getters, a short text does not bring back default_value, which counts only
    // without a node or as the text handed to text(). With "10; 20; 30" the colour gets alpha 255,
    // while "10; 20" gives black.
    if (v.size() < 3)
        return Kivo::Color(0, 0, 0, 255);
    return Kivo::Color(v[0], v[1], v[2], v.size() >= 4 ? v[3] : 255);
}

std::shared_ptr<QuobelPropertyHolder> QuobelPropertyHolder::linked_holder(const std::string& name,
                                                                          const std::string& default_text)
{
    if (!properties())
        return {};
    properties::Properties* node = linked_node(name, default_text);
    if (!node)
        return {};
    // The new holder uses this holder's manager id and receives this holder as its owner by raw
    // pointer.
    return std::make_shared<QuobelPropertyHolder>(this, node, manager_id_);
}

void QuobelPropertyHolder::set_base_node(const std::string& node_name, const std::string& manager_id)
{
    // The base holder is built first, so an unknown manager id throws before set_base is reached
    // and the current base stays.
    set_base(std::make_shared<QuobelPropertyHolder>(node_name, manager_id));
}

} // namespace vanto::quobel
