#pragma once

// The process-wide map from manager id to property manager.  The
// application builds it, publishes it with set_instance and clears it when
// it is destroyed.

#include "vanto/properties/PropertyManager.h"

#include <map>
#include <memory>
#include <string>

namespace vanto::quobel {

inline constexpr const char* common_property_manager_id = "common_property_manager_id";
inline constexpr const char* lang_property_manager_id = "lang_property_manager_id";

class PropertyManagers {
public:
    using ManagerPtr = std::shared_ptr<properties::PropertyManager>;

    // Makes a QuobelPropertyManager, loads path into it, disables its
    // saving when the map's flag is set and stores it under id (replacing
    // an earlier one).
    properties::PropertyManager* add(const std::string& id, const std::string& path);
    // Drops the entry; the manager saves when it is destroyed (when
    // modified and saving is enabled).
    void remove(const std::string& id);
    properties::PropertyManager* find(const std::string& id) const;
    // Sets the flag for good and disables saving of every manager, those
    // added later included: none of them is ever written back.
    void set_read_only();
    // The same, by the name the core library's callers use.
    void disable_saving() { set_read_only(); }
    bool saving_disabled() const { return saving_disabled_; }
    const std::map<std::string, ManagerPtr>& managers() const { return managers_; }

    // The published map, or null.
    static void set_instance(PropertyManagers* instance);
    static PropertyManagers* instance();

    // The standard managers; null without a map or an entry.
    static properties::PropertyManager* common();
    static properties::PropertyManager* language();
    // These need the map; null when the id is absent.
    static properties::PropertyManager* of_kind(bool common);
    static properties::PropertyManager* find_by_id(const std::string& id);

    // Moves a property of a node from the other standard store into the
    // common one (into_common) or the language one; see QuobelPropertyHolder.
    static void move_property(const std::string& node_name, const std::string& property_name, bool into_common);

private:
    std::map<std::string, ManagerPtr> managers_;
    bool saving_disabled_ = false;
};

inline PropertyManagers* property_managers() { return PropertyManagers::instance(); }

} // namespace vanto::quobel
