#pragma once

// One node of a property store: named properties in the order they were
// added, links to other nodes of the same manager that answer for missing
// names, and the updaters that holders registered for its properties.

#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyValueUpdaterBase.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vanto::properties {

class PropertyManager;
class PropertyHolder;

class Properties {
public:
    explicit Properties(std::string name);
    ~Properties();
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    const std::string& name() const { return name_; }
    PropertyManager* manager() const { return manager_; }
    // The own properties in the order in which they were added.
    const std::vector<Property*>& values() const { return order_; }

    // Own properties first, then the linked nodes (and their links).
    Property* find(const std::string& name) const;
    // Only the node's own property.
    Property* find_own(const std::string& name) const;

    void add_property(const std::shared_ptr<Property>& property);
    void remove_property(const std::string& name);

    Properties* link_node(const std::string& name);
    Properties* unlink_node(const std::string& name);
    const std::map<std::string, Properties*>& links() const { return links_; }
    const std::set<Properties*>& linked_from() const { return linked_from_; }

    // Tells the node's updaters, the nodes linking to it and the listeners.
    void property_changed(Property* property, const std::string& old_value);

    bool not_saved() const { return not_saved_; }
    void set_not_saved(bool not_saved = true);

private:
    friend class PropertyManager;
    friend class PropertyHolder;
    friend class Property;

    struct DerivedEntry {
        std::weak_ptr<Property> property;
        std::vector<UpdaterPtr> updaters;
    };
    using HolderUpdaters = std::map<PropertyHolder*, std::vector<UpdaterPtr>>;
    using DerivedUpdaters = std::map<PropertyHolder*, std::map<Property*, DerivedEntry>>;

    void mark_modified();
    void erase_derived(const std::string& name, PropertyHolder* base, Property* derived);

    PropertyManager* manager_ = nullptr;
    std::string name_;
    bool not_saved_ = false;
    std::map<std::string, std::shared_ptr<Property>> by_name_;
    std::vector<Property*> order_;
    std::set<Properties*> linked_nodes_;
    std::map<std::string, Properties*> links_;
    std::set<Properties*> linked_from_;
    std::map<std::string, HolderUpdaters> holder_updaters_;
    std::map<std::string, DerivedUpdaters> derived_updaters_;
};

} // namespace vanto::properties
