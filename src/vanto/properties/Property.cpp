/*
 * Resolves a shown value on demand by following weak links to the last live property, so a linked
 * property needs no copy of its target's text. Setting a different text cuts the link first, then
 * stores the text and has the owning node broadcast it; without an owner the change stays silent.
 */
#include "vanto/properties/Property.h"

#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyManager.h"

namespace vanto::properties {

Property::Property(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}

std::string Property::value() const
{
    const Property* p = this;
    std::shared_ptr<Property> next = p->link_.lock();
    // Holds the property p points to, as the links themselves own nothing.
    std::shared_ptr<Property> keep;
    while (next) {
        keep = next;
        p = keep.get();
        next = p->link_.lock();
    }
    return p->value_;
}

void Property::set_value(const std::string& text)
{
    // Taken before the link is cut; afterwards value() would give the hidden own text.
    const std::string old = value();
    if (text == old)
        return;
    cut_link();
    value_ = text;
    if (owner_)
        owner_->property_changed(this, old);
}

void Property::set_not_saved(bool not_saved)
{
    not_saved_ = not_saved;
    if (owner_)
        owner_->mark_modified();
}

bool Property::is_written() const
{
    if (not_saved_ || (owner_ && owner_->not_saved()))
        return false;
    const std::shared_ptr<Property> target = link_.lock();
    if (!target)
        return true;
    // Looks at the direct target only, not further along the chain.
    const bool target_written = !target->not_saved_ && !(target->owner_ && target->owner_->not_saved());
    return !target_written;
}

void Property::set_link(const std::shared_ptr<Property>& target, PropertyHolder* holder)
{
    link_ = target;
    link_holder_ = holder;
}

void Property::cut_link()
{
    const std::shared_ptr<Property> target = link_.lock();
    // The entry is keyed by link_holder_, so it goes before the fields are reset.
    if (target && target->owner_)
        target->owner_->erase_derived(name_, link_holder_, this);
    link_.reset();
    link_holder_ = nullptr;
}

} // namespace vanto::properties
