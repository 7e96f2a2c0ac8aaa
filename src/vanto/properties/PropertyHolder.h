#pragma once

// Binds one object to one node of a property manager.  Typed getters read
// a property, creating it with the default's text when the node lacks it,
// and register an updater that receives later changes.

#include "vanto/properties/PropertyValueUpdaterBase.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vanto::properties {

class Properties;
class Property;
class PropertyManager;

class PropertyHolder {
public:
    // Binds to the manager's node of that name, creating it when missing.
    PropertyHolder(PropertyManager& manager, const std::string& node_name);
    // A holder for a node linked from the owner's node; its updaters are
    // registered with the owner.
    PropertyHolder(PropertyManager& manager, PropertyHolder* owner, Properties* node);
    virtual ~PropertyHolder();
    PropertyHolder(const PropertyHolder&) = delete;
    PropertyHolder& operator=(const PropertyHolder&) = delete;

    // The property's shown value, created with the default when missing;
    // the default itself when the holder is unbound.
    virtual std::string text(const std::string& name, const std::string& default_text, UpdaterPtr updater = {});

    bool get_bool(const std::string& name, bool default_value, UpdaterPtr updater = {});
    int get_int(const std::string& name, int default_value, UpdaterPtr updater = {});
    float get_float(const std::string& name, float default_value, UpdaterPtr updater = {});

    // The bound node's name; empty when unbound.
    std::string name() const;
    Properties* properties() const { return node_; }
    PropertyManager& manager() const { return *manager_; }
    PropertyHolder* owner() const { return owner_; }
    const std::shared_ptr<PropertyHolder>& base() const { return base_; }
    void set_base(std::shared_ptr<PropertyHolder> base);

    // The node that the property names (created when missing); the
    // holder's node links to it.  The holder must be bound.
    Properties* linked_node(const std::string& name, const std::string& default_text);

protected:
    Property* find_or_create(const std::string& name, const std::string& default_text, const UpdaterPtr& updater);
    // Registers a view of the type for the property, when views are kept.
    void register_view(const std::string& property_name, const std::string& type) const;

private:
    friend class PropertyManager;

    Properties* linked_pass(const std::string& name, const std::string& default_text);

    PropertyManager* manager_;
    std::shared_ptr<PropertyHolder> base_;
    Properties* node_ = nullptr;
    PropertyHolder* owner_ = nullptr;
    // Updaters this holder (or a holder it owns) left with linked
    // properties; dropped when it goes, so that a base's later change never
    // reaches a destroyed object.
    std::vector<std::pair<std::weak_ptr<Property>, UpdaterPtr>> derived_registrations_;
};

} // namespace vanto::properties
