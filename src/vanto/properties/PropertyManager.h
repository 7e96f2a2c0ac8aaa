#pragma once

// A store of property nodes keyed by their path names.  This class keeps the
// store in an object stream file; derived managers use other forms.

#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyManagerEvents.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace vanto::properties {

class PropertyManager {
public:
    PropertyManager();
    virtual ~PropertyManager();
    PropertyManager(const PropertyManager&) = delete;
    PropertyManager& operator=(const PropertyManager&) = delete;

    // Reads the store from path.  An unreadable stream file raises
    // io::Failure; a damaged one leaves the store empty (and is kept).
    virtual void load(const std::string& path);
    // Writes the store to path; true when the file was replaced.
    virtual bool save(const std::string& path);

    Properties* find(const std::string& name) const;
    void add_node(const std::shared_ptr<Properties>& node);
    Properties* create_node(const std::string& name);
    void remove_node(const std::string& name);
    const std::map<std::string, std::shared_ptr<Properties>>& nodes() const { return nodes_; }

    void add_holder(PropertyHolder* holder);
    void remove_holder(PropertyHolder* holder);
    const std::set<PropertyHolder*>& holders() const { return holders_; }

    void add_listener(PropertyManagerEvents* listener);
    void remove_listener(PropertyManagerEvents* listener);
    void notify_property_changed(Property* property);

    // Empties the store, reads path and clears the modified flag.  Run it
    // before any holder is bound to the store.
    void load_file(const std::string& path);
    // Saves when saving is enabled, the store is modified and a path is
    // set; the flag is cleared only when the save succeeded.  True when
    // nothing needed saving or the save succeeded.
    bool save_if_modified();
    void disable_saving() { saving_disabled_ = true; }
    bool saving_disabled() const { return saving_disabled_; }

    bool modified() const { return modified_; }
    void set_modified() { modified_ = true; }
    const std::string& path() const { return path_; }

protected:
    // Adds a node while loading: the listeners are not told.
    Properties* add_loaded_node(const std::string& name);
    void clear_nodes();

private:
    std::map<std::string, std::shared_ptr<Properties>> nodes_;
    bool modified_ = false;
    bool saving_disabled_ = false;
    std::string path_;
    std::set<PropertyManagerEvents*> listeners_;
    std::set<PropertyHolder*> holders_;
};

} // namespace vanto::properties
