#pragma once

namespace vanto::properties {

class Properties;
class Property;
class PropertyHolder;

// Listener of a property manager (the property window).
class PropertyManagerEvents {
public:
    virtual ~PropertyManagerEvents() = default;
    virtual void node_added(Properties* /*node*/) {}
    virtual void property_changed(Property* /*property*/) {}
    virtual void holder_added(PropertyHolder* /*holder*/) {}
    virtual void holder_removed(PropertyHolder* /*holder*/) {}
};

} // namespace vanto::properties
