/*
 * Keeps property managers under string ids and makes one such map reachable process-wide through a
 * published pointer. add, remove and find work on the map object itself, while the static lookups
 * go through the pointer and give null until set_instance has supplied a map. move_property uses
 * those lookups to bring a property into one of the two standard stores and take it out of the
 * other.
 */
#include "quobel/PropertyManagers.h"

#include "quobel/QuobelPropertyManager.h"

namespace vanto::quobel {

using properties::Properties;
using properties::Property;
using properties::PropertyManager;

namespace {
PropertyManagers*& published()
{
    static PropertyManagers* instance = nullptr;
    return instance;
}
} // namespace

PropertyManager* PropertyManagers::add(const std::string& id, const std::string& path)
{
    auto manager = std::make_shared<QuobelPropertyManager>();
    manager->load_file(path);
    if (saving_disabled_)
        manager->disable_saving();
    // The returned pointer does not own the manager: it is good only while something keeps the
    // manager alive, and replacing or removing this entry gives up the map's share.
    managers_[id] = manager;
    return manager.get();
}

void PropertyManagers::remove(const std::string& id) { managers_.erase(id); }

PropertyManager* PropertyManagers::find(const std::string& id) const
{
    const auto it = managers_.find(id);
    return it == managers_.end() ? nullptr : it->second.get();
}

void PropertyManagers::set_read_only()
{
    saving_disabled_ = true;
    for (auto& entry : managers_)
        entry.second->disable_saving();
}

void PropertyManagers::set_instance(PropertyManagers* instance) { published() = instance; }
PropertyManagers* PropertyManagers::instance() { return published(); }

PropertyManager* PropertyManagers::common()
{
    return published() ? published()->find(common_property_manager_id) : nullptr;
}

PropertyManager* PropertyManagers::language()
{
    return published() ? published()->find(lang_property_manager_id) : nullptr;
}

PropertyManager* PropertyManagers::of_kind(bool common_kind) { return common_kind ? common() : language(); }

PropertyManager* PropertyManagers::find_by_id(const std::string& id)
{
    return published() ? published()->find(id) : nullptr;
}

void PropertyManagers::move_property(const std::string& node_name, const std::string& property_name, bool into_common)
{
    PropertyManager* other = into_common ? language() : common();
    PropertyManager* own = into_common ? common() : language();
    // With a standard manager missing there is nowhere to move from or to, so both stores stay
    // untouched.
    if (!other || !own || other == own)
        return;
    Properties* other_node = other->find(node_name);
    if (!other_node)
        return;
    Property* found = other_node->find(property_name);
    if (!found)
        return;
    // The value is copied out first because remove_property may destroy the Property that found
    // points to.
    const std::string value = found->value();
    other_node->remove_property(property_name);
    if (other_node->values().empty())
        other->remove_node(node_name);
    Properties* own_node = own->find(node_name);
    if (!own_node)
        own_node = own->create_node(node_name);
    // A value already in the destination wins: with 5 in common and 7 in language, moving into
    // common keeps 5 and drops the 7.
    if (!own_node->find(property_name))
        own_node->add_property(std::make_shared<Property>(property_name, value));
}

} // namespace vanto::quobel
