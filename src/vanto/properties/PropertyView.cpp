/*
 * Keeps one process-wide registry that maps a holder name and a property name to a shared view.
 * Until make_property_view_holder runs, and again after clear_property_view_holder, the registry
 * pointer is null and find_property_view answers null. The raw pointer from property_view_holder
 * lasts until the next make or clear, while a view already found lives on through its shared_ptr.
 */
#include "vanto/properties/PropertyView.h"

namespace vanto::properties {

namespace {
std::unique_ptr<PropertyViewHolder>& view_holder_instance()
{
    static std::unique_ptr<PropertyViewHolder> instance;
    return instance;
}
} // namespace

void PropertyViewHolder::add(const std::string& holder_name, const std::string& property_name,
                             std::shared_ptr<PropertyView> view)
{
    // Creates the holder's inner map on first use; a second view under the same two names replaces
    // the first.
    views_[holder_name][property_name] = std::move(view);
}

std::shared_ptr<PropertyView> PropertyViewHolder::find(const std::string& holder_name,
                                                       const std::string& property_name) const
{
    // Looks up with find rather than operator[], so asking for unknown names adds no entries.
    const auto holder = views_.find(holder_name);
    if (holder == views_.end())
        return {};
    const auto view = holder->second.find(property_name);
    return view == holder->second.end() ? nullptr : view->second;
}

void make_property_view_holder() { view_holder_instance() = std::make_unique<PropertyViewHolder>(); }
void clear_property_view_holder() { view_holder_instance().reset(); }
PropertyViewHolder* property_view_holder() { return view_holder_instance().get(); }

std::shared_ptr<PropertyView> make_property_view(const std::string& type, const std::string& extra)
{
    return std::make_shared<PropertyView>(type, extra);
}

std::shared_ptr<PropertyView> find_property_view(const std::string& holder_name, const std::string& property_name)
{
    PropertyViewHolder* holder = property_view_holder();
    return holder ? holder->find(holder_name, property_name) : nullptr;
}

} // namespace vanto::properties
