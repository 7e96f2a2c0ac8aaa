/*
 * Owns the nodes by name, tells listeners about changes, and reads and writes the whole store as
 * one stream file. Nodes are held by shared pointer, while holders and links refer to them by raw
 * pointer, so a node has to leave through remove_node(), which unties both. Changes raise the
 * modified flag; load_file() and a successful save_if_modified() clear it. Saving writes a
 * temporary file and exchanges it for the old one at the end, so a failed write leaves the old
 * file in place.
 */
#include "vanto/properties/PropertyManager.h"

#include "vanto/Exception.h"
#include "vanto/io/FileStream.h"
#include "vanto/log/Channels.h"
#include "vanto/properties/PropertyHolder.h"
#include "vanto/util/Paths.h"

#include "platform/files/FileSystem.h"

#include <cstdint>
#include <exception>

namespace vanto::properties {

PropertyManager::PropertyManager() = default;

PropertyManager::~PropertyManager()
{
    // A derived manager is already partly destroyed here, so its own save() can't be reached and
    // the stream form is written. One that keeps another form must have the flag cleared or saving
    // disabled by now.
    if (!saving_disabled_ && modified_ && !path_.empty()) {
        // save() opens its file outside its own try block and may throw; an exception leaving a
        // destructor would end the program.
        try {
            PropertyManager::save(path_);
        } catch (const std::exception& e) {
            io_error_log().line() << "properties '" << path_ << "' not saved: " << e.what() << std::endl;
        }
    }
    clear_nodes();
}

Properties* PropertyManager::find(const std::string& name) const
{
    const auto it = nodes_.find(name);
    return it == nodes_.end() ? nullptr : it->second.get();
}

void PropertyManager::add_node(const std::shared_ptr<Properties>& node)
{
    // The argument may refer to the very map slot that remove_node() erases, so a separate
    // reference keeps the node alive.
    const std::shared_ptr<Properties> keep = node;
    // This also applies to a node already in this store: it is taken out and put back, which
    // unbinds its holders and cuts its links.
    if (node->manager_)
        node->manager_->remove_node(node->name());
    // A node of that name already here leaves as a removed one does: its
    // holders and links let go of it before it goes.
    if (const auto found = nodes_.find(node->name()); found != nodes_.end() && found->second != node)
        remove_node(node->name());
    auto& slot = nodes_[node->name()];
    slot = node;
    node->manager_ = this;
    modified_ = true;
    // Iterates over a copy, so a listener may add or remove listeners from within its call.
    const std::set<PropertyManagerEvents*> listeners = listeners_;
    for (PropertyManagerEvents* listener : listeners)
        listener->node_added(node.get());
}

Properties* PropertyManager::create_node(const std::string& name)
{
    auto node = std::make_shared<Properties>(name);
    add_node(node);
    return node.get();
}

Properties* PropertyManager::add_loaded_node(const std::string& name)
{
    auto node = std::make_shared<Properties>(name);
    node->manager_ = this;
    if (nodes_.count(name) != 0) {
        // The node read again replaces the one held, which lets go of its
        // holders and links; reading changes nothing to be saved.
        const bool modified = modified_;
        remove_node(name);
        modified_ = modified;
    }
    auto& slot = nodes_[name];
    slot = node;
    return node.get();
}

void PropertyManager::remove_node(const std::string& name)
{
    const auto it = nodes_.find(name);
    if (it == nodes_.end())
        return;
    // Keeps the node alive to the end, also because name may refer to the node's own name, which
    // is still needed for the erase.
    const std::shared_ptr<Properties> node = it->second;
    for (PropertyHolder* holder : holders_)
        if (holder->node_ == node.get())
            holder->node_ = nullptr;
    // Relies on unlink_node() to shrink linked_from_. A node listed there without a link back is
    // erased directly, so the loop still ends. The names are collected first because unlinking
    // changes the map they come from.
    while (!node->linked_from_.empty()) {
        Properties* from = *node->linked_from_.begin();
        // Every name under which that node links to this one.
        std::vector<std::string> names;
        for (const auto& link : from->links_)
            if (link.second == node.get())
                names.push_back(link.first);
        for (const std::string& link_name : names)
            from->unlink_node(link_name);
        if (names.empty())
            node->linked_from_.erase(from);
    }
    while (!node->links_.empty())
        node->unlink_node(node->links_.begin()->first);
    // A node still referenced elsewhere must not point back to a store it has left.
    node->manager_ = nullptr;
    nodes_.erase(name);
    modified_ = true;
}

void PropertyManager::add_holder(PropertyHolder* holder)
{
    holders_.insert(holder);
    const std::set<PropertyManagerEvents*> listeners = listeners_;
    for (PropertyManagerEvents* listener : listeners)
        listener->holder_added(holder);
}

void PropertyManager::remove_holder(PropertyHolder* holder)
{
    holders_.erase(holder);
    const std::set<PropertyManagerEvents*> listeners = listeners_;
    for (PropertyManagerEvents* listener : listeners)
        listener->holder_removed(holder);
}

void PropertyManager::add_listener(PropertyManagerEvents* listener) { listeners_.insert(listener); }
void PropertyManager::remove_listener(PropertyManagerEvents* listener) { listeners_.erase(listener); }

void PropertyManager::notify_property_changed(Property* property)
{
    const std::set<PropertyManagerEvents*> listeners = listeners_;
    for (PropertyManagerEvents* listener : listeners)
        listener->property_changed(property);
    modified_ = true;
}

void PropertyManager::clear_nodes()
{
    // Holders are not unbound here, unlike in remove_node(); one bound earlier would be left with
    // a pointer to a destroyed node.
    for (auto& entry : nodes_)
        entry.second->manager_ = nullptr;
    nodes_.clear();
}

void PropertyManager::load_file(const std::string& path)
{
    path_ = path;
    clear_nodes();
    load(path);
    // Also cleared after a damaged file, so the empty store does not overwrite that file unless
    // something changes later.
    modified_ = false;
}

bool PropertyManager::save_if_modified()
{
    if (saving_disabled_ || !modified_ || path_.empty())
        return true;
    if (!save(path_))
        return false;
    modified_ = false;
    return true;
}

void PropertyManager::load(const std::string& path)
{
    // Opened outside the try block, so a failure to open reaches the caller, while errors during
    // reading end in the handler below.
    io::IFStream in(path, 0, io::Stream::default_exceptions);
    try {
        // The layout is version, node count, then for each node its name, a property count and
        // that many name and value pairs. The version is read but selects nothing.
        std::uint32_t version = 0;
        std::uint32_t node_count = 0;
        in >> version >> node_count;
        for (std::uint32_t n = 0; n < node_count; ++n) {
            std::string name;
            in >> name;
            Properties* node = add_loaded_node(name);
            std::uint32_t count = 0;
            in >> count;
            for (std::uint32_t i = 0; i < count; ++i) {
                std::string key;
                std::string value;
                in >> key >> value;
                if (node->find_own(key))
                    continue; // a damaged file may repeat a name
                node->add_property(std::make_shared<Property>(key, value));
            }
        }
    } catch (const std::exception& e) {
        // The file stays for inspection; the store starts empty.
        try {
            // Closing may throw as well; that is swallowed so that the store is still emptied and
            // the first error logged.
            in.close();
        } catch (...) {
        }
        clear_nodes();
        io_error_log().line() << "properties '" << path << "' not loaded: " << e.what() << std::endl;
    }
}

bool PropertyManager::save(const std::string& path)
{
    create_directories(path);
    const std::string tmp = path + ".tmp";
    // Always a new file: a link standing under the temporary name is
    // removed, never written through.
    platform::MakeRoomForNewFile(tmp);
    io::OFStream out(tmp, FileMode::trunc | FileMode::noreplace, io::Stream::default_exceptions);
    try {
        out << std::uint32_t{0} << static_cast<std::uint32_t>(nodes_.size());
        for (const auto& [name, node] : nodes_) {
            out << name;
            // The reader depends on this count, so it is taken with the same is_written() test as
            // the loop below. Of three properties with one marked not saved, 2 is written,
            // followed by two pairs.
            std::uint32_t written = 0;
            for (const Property* p : node->values())
                written += p->is_written() ? 1 : 0;
            out << written;
            for (const Property* p : node->values())
                if (p->is_written())
                    out << p->name() << p->value();
        }
        // Closed before the exchange, so the old file only gives way to one that was written
        // completely.
        out.close();
        if (!platform::ReplaceFile(tmp, path))
            throw io::Failure("the new file could not replace the old one");
        return true;
    } catch (const std::exception& e) {
        try {
            out.close();
        } catch (...) {
        }
        // The temporary file is dropped on every failure caught here, a refused exchange included.
        delete_file(tmp);
        io_error_log().line() << "properties '" << path << "' not saved: " << e.what() << std::endl;
        return false;
    }
}

} // namespace vanto::properties
