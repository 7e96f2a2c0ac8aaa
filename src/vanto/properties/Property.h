#pragma once

// One named text value of a property node.  A property may be linked to
// another property (of a base holder's node) whose value it shows until it is
// given a text of its own.

#include <memory>
#include <string>

namespace vanto::properties {

class Properties;
class PropertyHolder;

class Property : public std::enable_shared_from_this<Property> {
public:
    Property(std::string name, std::string value);
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    const std::string& name() const { return name_; }
    // The own value of the last property reached through the links.
    std::string value() const;
    // The own text, whatever the link shows.
    const std::string& own_value() const { return value_; }

    // Nothing happens when the text equals the shown value; otherwise the
    // link is cut, the text stored and the change broadcast.
    void set_value(const std::string& text);

    bool not_saved() const { return not_saved_; }
    void set_not_saved(bool not_saved);
    bool names_node() const { return names_node_; }
    void set_names_node(bool names_node) { names_node_ = names_node; }

    Properties* owner() const { return owner_; }
    // The property whose value this one shows, or null.
    std::shared_ptr<Property> link() const { return link_.lock(); }
    PropertyHolder* link_holder() const { return link_.expired() ? nullptr : link_holder_; }

    // Writes to a file: neither it nor its node is marked not saved, and it
    // does not show the value of a property that is written itself.
    bool is_written() const;

private:
    friend class Properties;
    friend class PropertyHolder;

    void set_link(const std::shared_ptr<Property>& target, PropertyHolder* holder);
    // Drops the link and the updaters registered through it.
    void cut_link();

    std::string name_;
    std::string value_;
    Properties* owner_ = nullptr;
    std::weak_ptr<Property> link_;
    PropertyHolder* link_holder_ = nullptr;
    bool not_saved_ = false;
    bool names_node_ = false;
};

} // namespace vanto::properties
