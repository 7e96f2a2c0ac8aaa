#pragma once

// Hints for the property window: the type of text a property holds, by
// holder name and property name.  The registry exists only in design mode.

#include <map>
#include <memory>
#include <string>

namespace vanto::properties {

class PropertyView {
public:
    PropertyView(std::string type, std::string extra) : type_(std::move(type)), extra_(std::move(extra)) {}
    virtual ~PropertyView() = default;

    const std::string& type() const { return type_; }
    const std::string& extra() const { return extra_; }

private:
    std::string type_;
    std::string extra_;
};

class PropertyViewHolder {
public:
    virtual ~PropertyViewHolder() = default;

    void add(const std::string& holder_name, const std::string& property_name, std::shared_ptr<PropertyView> view);
    std::shared_ptr<PropertyView> find(const std::string& holder_name, const std::string& property_name) const;

private:
    std::map<std::string, std::map<std::string, std::shared_ptr<PropertyView>>> views_;
};

// Creates the process-wide registry, replacing an earlier one.
void make_property_view_holder();
// Drops the registry (views are no longer kept).
void clear_property_view_holder();
PropertyViewHolder* property_view_holder();
std::shared_ptr<PropertyView> make_property_view(const std::string& type, const std::string& extra = {});
// None without a registry.
std::shared_ptr<PropertyView> find_property_view(const std::string& holder_name, const std::string& property_name);

} // namespace vanto::properties
