/*
 * Gives an object typed access to the properties of one node and keeps its updaters registered
 * while it lives. Each typed getter turns its default into text, goes through text() and
 * find_or_create(), and converts the shown text back. A property created while a base is set is
 * linked to the base's property of that name, and its updater is then also kept with the node
 * owning that property. The destructor undoes these registrations, so the node pointer and the
 * updater maps have to stay consistent with each other.
 */
#include "vanto/properties/PropertyHolder.h"

#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyView.h"
#include "vanto/properties/ValueText.h"

namespace vanto::properties {

PropertyHolder::PropertyHolder(PropertyManager& manager, const std::string& node_name) : manager_(&manager)
{
    node_ = manager.find(node_name);
    if (!node_)
        node_ = manager.create_node(node_name);
    manager.add_holder(this);
}

PropertyHolder::PropertyHolder(PropertyManager& manager, PropertyHolder* owner, Properties* node)
    : manager_(&manager), node_(node), owner_(owner)
{
    manager.add_holder(this);
}

PropertyHolder::~PropertyHolder()
{
    // A holder with an owner registers its updaters under the owner's key, so only one without an
    // owner has entries of its own to erase here.
    if (node_ && !owner_) {
        for (auto it = node_->holder_updaters_.begin(); it != node_->holder_updaters_.end();) {
            it->second.erase(this);
            if (it->second.empty())
                it = node_->holder_updaters_.erase(it);
            else
                ++it;
        }
    }
    if (node_) {
        // Properties still showing this holder's values leave their nodes.
        std::vector<std::shared_ptr<Property>> derived;
        for (auto& by_name : node_->derived_updaters_) {
            const auto entry = by_name.second.find(this);
            if (entry == by_name.second.end())
                continue;
            // A property that was given its own text meanwhile has no link holder any more and
            // stays in its node.
            for (auto& [raw, item] : entry->second)
                if (auto p = item.property.lock(); p && p->link_holder_ == this)
                    derived.push_back(p);
        }
        for (const auto& p : derived)
            if (Properties* owner = p->owner())
                owner->remove_property(p->name());
        for (auto it = node_->derived_updaters_.begin(); it != node_->derived_updaters_.end();) {
            it->second.erase(this);
            if (it->second.empty())
                it = node_->derived_updaters_.erase(it);
            else
                ++it;
        }
    }
    // Follows each surviving property to its present target and takes out just this updater. The
    // entry itself stays, because the base's destructor needs it to find the property. Properties
    // that are gone or no longer linked are skipped.
    for (const auto& [weak, updater] : derived_registrations_) {
        const std::shared_ptr<Property> p = weak.lock();
        const std::shared_ptr<Property> target = p ? p->link() : nullptr;
        if (!target || !target->owner())
            continue;
        Properties* at = target->owner();
        const auto by_name = at->derived_updaters_.find(p->name());
        if (by_name == at->derived_updaters_.end())
            continue;
        const auto by_base = by_name->second.find(p->link_holder_);
        if (by_base == by_name->second.end())
            continue;
        const auto entry = by_base->second.find(p.get());
        if (entry != by_base->second.end())
            std::erase(entry->second.updaters, updater);
    }
    // Comes after the updaters are withdrawn: if this is the last reference, the base is destroyed
    // here and removes the properties still showing its values.
    base_.reset();
    manager_->remove_holder(this);
}

std::string PropertyHolder::name() const { return node_ ? node_->name() : std::string(); }

void PropertyHolder::set_base(std::shared_ptr<PropertyHolder> base) { base_ = std::move(base); }

void PropertyHolder::register_view(const std::string& property_name, const std::string& type) const
{
    if (PropertyViewHolder* views = property_view_holder())
        views->add(name(), property_name, make_property_view(type));
}

Property* PropertyHolder::find_or_create(const std::string& name, const std::string& default_text,
                                         const UpdaterPtr& updater)
{
    // The search includes linked nodes, so a property found there is used as it is and nothing is
    // created in this node.
    Property* p = node_->find(name);
    if (!p) {
        auto created = std::make_shared<Property>(name, default_text);
        if (base_ && base_->node_) {
            if (Property* bp = base_->node_->find(name); bp && bp->owner()) {
                // The default stays in the new property as its own text, hidden for as long as the
                // link lives.
                created->set_link(bp->shared_from_this(), base_.get());
                // Kept in the node that holds the linked property, where a
                // change of that property is broadcast.
                auto& entry = bp->owner()->derived_updaters_[name][base_.get()][created.get()];
                entry.property = created;
                if (updater) {
                    entry.updaters.push_back(updater);
                    // The owner keeps the record for a holder it owns, so the updater outlives the
                    // owned holder and goes with the owner.
                    PropertyHolder* registrar = owner_ ? owner_ : this;
                    registrar->derived_registrations_.emplace_back(created, updater);
                }
            }
        }
        node_->add_property(created);
        p = created.get();
    }
    if (owner_) {
        if (owner_->node_) {
            // The owner's node gets the property too, with the plain default and no link, unless
            // it or a node it links to has one.
            if (!owner_->node_->find(name))
                owner_->node_->add_property(std::make_shared<Property>(name, default_text));
            if (updater)
                owner_->node_->holder_updaters_[name][owner_].push_back(updater);
        }
    } else if (updater) {
        node_->holder_updaters_[name][this].push_back(updater);
    }
    return p;
}

std::string PropertyHolder::text(const std::string& name, const std::string& default_text, UpdaterPtr updater)
{
    if (!node_)
        return default_text;
    Property* p = find_or_create(name, default_text, updater);
    // The updater runs code of the receiver, which could remove the property; this reference keeps
    // p valid for the reads that follow.
    const std::shared_ptr<Property> keep = p->shared_from_this();
    if (updater)
        updater->update(p->value());
    register_view(name, "string");
    // Read again rather than reused, so a change made by the updater shows in the result.
    return p->value();
}

bool PropertyHolder::get_bool(const std::string& name, bool default_value, UpdaterPtr updater)
{
    if (!node_)
        return default_value;
    const std::string value = text(name, bool_text(default_value), std::move(updater));
    register_view(name, "bool");
    // The comparison is exact: "true" gives true, while "True", "1" or an empty text gives false.
    return value == "true";
}

int PropertyHolder::get_int(const std::string& name, int default_value, UpdaterPtr updater)
{
    if (!node_)
        return default_value;
    const std::string value = text(name, int_text(default_value), std::move(updater));
    register_view(name, "integer");
    return text_to_int(value);
}

float PropertyHolder::get_float(const std::string& name, float default_value, UpdaterPtr updater)
{
    if (!node_)
        return default_value;
    const std::string value = text(name, float_text(default_value), std::move(updater));
    register_view(name, "float");
    return text_to_float(value);
}

Properties* PropertyHolder::linked_pass(const std::string& name, const std::string& default_text)
{
    const std::string value = text(name, default_text, {});
    if (!node_)
        return nullptr;
    // Marks the property only when it is this node's own; one answered by a linked node is left
    // unmarked.
    if (Property* own = node_->find_own(name))
        own->set_names_node(true);
    return node_->link_node(value);
}

Properties* PropertyHolder::linked_node(const std::string& name, const std::string& default_text)
{
    // The first pass is enough when the named node exists. Otherwise the node is created and a
    // second pass links it: with the value "a/b" and no such node, "a/b" is created and then
    // linked.
    if (Properties* node = linked_pass(name, default_text))
        return node;
    if (!node_)
        return nullptr;
    Property* p = node_->find(name);
    const std::string value = p ? p->value() : default_text;
    // create_node() replaces a node of the same name, so without this test the holder's own node
    // would be removed and the holder unbound.
    if (value == node_->name())
        return nullptr; // a node never links to itself
    manager_->create_node(value);
    return linked_pass(name, value);
}

} // namespace vanto::properties
