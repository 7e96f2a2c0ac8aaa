/*
 * Keeps a node's named properties and its links to other nodes, and passes value changes on. Each
 * link is recorded at both ends: links_ and linked_nodes_ here, linked_from_ in the target.
 * Lookups follow links towards the targets, while change notices travel back to the nodes that
 * link here. A property whose value names a node creates and replaces such a link as it changes.
 */
#include "vanto/properties/Properties.h"

#include "vanto/properties/PropertyManager.h"

namespace vanto::properties {

Properties::Properties(std::string name) : name_(std::move(name)) {}

Properties::~Properties()
{
    // Nodes may outlive their manager through shared pointers: leave no
    // node pointing at this one.
    for (Properties* from : linked_from_) {
        from->linked_nodes_.erase(this);
        // Several names may lead to this node, so the whole map is searched.
        for (auto it = from->links_.begin(); it != from->links_.end();) {
            if (it->second == this)
                it = from->links_.erase(it);
            else
                ++it;
        }
    }
    for (Properties* to : linked_nodes_)
        to->linked_from_.erase(this);
    // Properties are shared and may outlive the node, so their owner pointer is cleared.
    for (auto& entry : by_name_) {
        entry.second->cut_link();
        entry.second->owner_ = nullptr;
    }
}

Property* Properties::find_own(const std::string& name) const
{
    const auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second.get();
}

Property* Properties::find(const std::string& name) const
{
    // An own property hides one of the same name in a linked node; linked nodes are searched depth
    // first.
    if (Property* own = find_own(name))
        return own;
    for (Properties* node : linked_nodes_)
        if (Property* found = node->find(name))
            return found;
    return nullptr;
}

void Properties::add_property(const std::shared_ptr<Property>& property)
{
    property->owner_ = this;
    auto& slot = by_name_[property->name()];
    // A different property under the same name is replaced: it leaves the order list and loses its
    // owner before the slot lets go of it.
    if (slot && slot != property) {
        std::erase(order_, slot.get());
        slot->owner_ = nullptr;
    }
    slot = property;
    order_.push_back(property.get());
    mark_modified();
}

void Properties::remove_property(const std::string& name)
{
    const auto it = by_name_.find(name);
    if (it == by_name_.end())
        return;
    // This copy keeps the property alive after the map entry is gone, for the steps below.
    const std::shared_ptr<Property> property = it->second;
    std::erase(order_, property.get());
    by_name_.erase(it);
    // A linked property leaves no updaters behind in the node it showed.
    property->cut_link();
    property->owner_ = nullptr;
    holder_updaters_.erase(name);
    mark_modified();
}

Properties* Properties::link_node(const std::string& name)
{
    const auto it = links_.find(name);
    if (it != links_.end())
        return it->second;
    if (!manager_)
        return nullptr;
    // Linking needs a manager to resolve the name. An unknown name or the node's own name gives
    // null and changes nothing.
    Properties* target = manager_->find(name);
    if (!target || target == this)
        return nullptr;
    linked_nodes_.insert(target);
    links_[name] = target;
    target->linked_from_.insert(this);
    return target;
}

Properties* Properties::unlink_node(const std::string& name)
{
    const auto it = links_.find(name);
    if (it == links_.end())
        return nullptr;
    Properties* target = it->second;
    links_.erase(it);
    // Another name may still lead to the same target, and then the connection between the two
    // nodes must stay.
    bool still_linked = false;
    for (const auto& link : links_)
        still_linked = still_linked || link.second == target;
    if (!still_linked) {
        linked_nodes_.erase(target);
        target->linked_from_.erase(this);
    }
    return target;
}

// Runs this node's updaters, renews a link the property names, repeats the notice in every node
// linking here, and finally tells the manager. If A links to B, a change in B reaches B's updaters
// first and then A's under the same property name.
void Properties::property_changed(Property* property, const std::string& old_value)
{
    const std::string& name = property->name();
    const std::string value = property->value();

    // Copies: an updater may change the tables it came from.
    std::vector<UpdaterPtr> calls;
    if (const auto it = holder_updaters_.find(name); it != holder_updaters_.end())
        for (const auto& holder : it->second)
            calls.insert(calls.end(), holder.second.begin(), holder.second.end());
    if (const auto it = derived_updaters_.find(name); it != derived_updaters_.end())
        for (const auto& base : it->second)
            for (const auto& derived : base.second)
                calls.insert(calls.end(), derived.second.updaters.begin(), derived.second.updaters.end());
    for (const UpdaterPtr& updater : calls)
        updater->update(value);

    // The owner test matters because this method also runs in linking nodes, which must not take
    // over the link. The old value is the name under which the previous link was stored.
    if (property->names_node() && property->owner() == this) {
        unlink_node(old_value);
        if (Properties* linked = link_node(value)) {
            // Each property of the newly linked node is announced as changed. The notices climb
            // back here through linked_from_, so updaters registered on this node receive the new
            // values. The list is copied because updaters may alter it.
            const std::vector<Property*> order = linked->order_;
            for (Property* q : order)
                linked->property_changed(q, q->value());
        }
    }

    // Copied as well, since a notice can add or remove links during the loop.
    const std::vector<Properties*> from(linked_from_.begin(), linked_from_.end());
    for (Properties* m : from)
        m->property_changed(property, old_value);

    if (manager_)
        manager_->notify_property_changed(property);
}

void Properties::set_not_saved(bool not_saved)
{
    not_saved_ = not_saved;
    mark_modified();
}

void Properties::mark_modified()
{
    if (manager_)
        manager_->set_modified();
}

// Removes one derived entry, then any base or name level left empty, so the table keeps no hollow
// entries. A missing name or base is ignored.
void Properties::erase_derived(const std::string& name, PropertyHolder* base, Property* derived)
{
    const auto by_name = derived_updaters_.find(name);
    if (by_name == derived_updaters_.end())
        return;
    const auto by_base = by_name->second.find(base);
    if (by_base == by_name->second.end())
        return;
    by_base->second.erase(derived);
    if (by_base->second.empty())
        by_name->second.erase(by_base);
    if (by_name->second.empty())
        derived_updaters_.erase(by_name);
}

} // namespace vanto::properties
