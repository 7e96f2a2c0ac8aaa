/*
 * Connects the program's property managers to an editor window that lives in a separately loaded
 * module. PropertyWnd is the lazily built singleton that loads the module once, hands it the
 * callback and forwards the static calls to its interface object. Changes flow both ways through
 * PropertyWndCallback: the window reads and edits nodes through it, and the managers report
 * additions and changes to it, which it records and passes on to the window. Its node list and
 * holder counts start empty and are filled by rebuild, which runs when the window is brought up.
 */
#include "quobel/PropertyWnd.h"

#include "quobel/ConfigStore.h"
#include "quobel/PropertyManagers.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyHolder.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/PropertyView.h"

#include "platform/system/Module.h"

#include <algorithm>

namespace vanto::quobel {

using properties::Properties;
using properties::Property;
using properties::PropertyHolder;
using properties::PropertyManager;

namespace {

const char kModuleName[] = "property_wnd";
const char kInterfaceExport[] = "property_wnd_interface";

// Every registered manager, in the registry's id order.
std::vector<PropertyManager*> registered_managers()
{
    std::vector<PropertyManager*> managers;
    // Without a published map the list stays empty, so the loops over the managers do nothing.
    if (PropertyManagers* all = property_managers())
        for (const auto& [id, manager] : all->managers())
            if (manager)
                managers.push_back(manager.get());
    return managers;
}

bool starts_with(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal, and an empty prefix matches every text.
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::unique_ptr<PropertyWnd>& the_instance()
{
    // The pointer stays empty until instance() fills it, which lets visible() ask about the window
    // without creating anything.
    static std::unique_ptr<PropertyWnd> instance;
    return instance;
}

PropertyWnd::ModuleLoader& module_loader()
{
    // Kept outside PropertyWnd so that a loader can be set before the handle exists and outlives
    // destroy_instance.
    static PropertyWnd::ModuleLoader loader;
    return loader;
}

} // namespace

// --- Callback ---------------------------------------------------------------

PropertyWndCallback::~PropertyWndCallback()
{
    // The managers were given this object as a listener, so it has to leave them before it is
    // gone.
    for (PropertyManager* manager : registered_managers())
        manager->remove_listener(this);
}

int PropertyWndCallback::node_count() { return static_cast<int>(nodes_.size()); }

// at() throws for an index outside the list; a negative one turns into a huge size_t and throws
// too.
Properties* PropertyWndCallback::node_at(int index) { return nodes_.at(static_cast<std::size_t>(index)); }

bool PropertyWndCallback::node_has_holders(Properties* node) { return node_holders_.count(node) != 0; }

bool PropertyWndCallback::window_pos_saved() { return save_window_pos.value(); }

properties::PropertyValueSelecter* PropertyWndCallback::value_selecter(const std::string& node_name,
                                                                      const std::string& property_name)
{
    properties::PropertyValueSelecters* selecters = properties::property_value_selecters();
    return selecters ? selecters->find(node_name, property_name).get() : nullptr;
}

properties::PropertyView* PropertyWndCallback::property_view(const std::string& node_name,
                                                            const std::string& property_name)
{
    return properties::find_property_view(node_name, property_name).get();
}

const char* PropertyWndCallback::holder_description(const std::string&) { return nullptr; }

const char* PropertyWndCallback::property_description(const std::string&, const std::string&) { return nullptr; }

void PropertyWndCallback::set_property_value(Property* property, const std::string& text)
{
    if (property)
        property->set_value(text);
}

// Copies the source node and everything below it to the destination name, working from the nodes_
// list. The matches are collected before any copy is made, because a node created on the way can
// come back through node_added and grow nodes_ during the loop.
void PropertyWndCallback::copy_nodes(const std::string& source, const std::string& destination)
{
    PropertyManager* language = PropertyManagers::language();
    std::vector<Properties*> collected;
    PropertyManager* target = nullptr;
    for (Properties* node : nodes_) {
        const std::string& name = node->name();
        // The character after the prefix must end a path step: for source "a/b" this takes "a/b"
        // and "a/b/c" but not "a/bc". The size test comes first so that the index stays within the
        // name.
        if (starts_with(name, source) && (name.size() == source.size() || name[source.size()] == '/'))
            collected.push_back(node);
        // The first node matching the destination outside the language manager decides which
        // manager receives the copies; if there is none, nothing is copied, not even language
        // nodes.
        if (!target && starts_with(name, destination) && node->manager() && node->manager() != language)
            target = node->manager();
    }
    if (!target)
        return;
    for (Properties* node : collected) {
        // The part after the source is kept: copying "a/b" to "x" turns "a/b/c" into "x/c".
        const std::string new_name = destination + node->name().substr(source.size());
        // Language nodes stay in the language manager; nodes of any other manager go to the
        // target.
        PropertyManager* into = (language && node->manager() == language) ? language : target;
        // Read the values first: the copy may land on the node itself.
        std::vector<std::pair<std::string, std::string>> values;
        for (Property* property : node->values())
            values.emplace_back(property->name(), property->value());
        PropertyHolder holder(*into, new_name);
        Properties* copy = holder.properties();
        if (!copy)
            continue;
        for (const auto& [name, value] : values) {
            // Values the copy already has are overwritten, and missing ones are created by passing
            // the value as the default text. Properties found only in the copy are left alone.
            if (Property* existing = copy->find_own(name))
                existing->set_value(value);
            else
                holder.text(name, value);
        }
    }
}

void PropertyWndCallback::remove_nodes(const std::string& name)
{
    // Only the exact name matches here, so nodes below it stay listed. The list is cleaned before
    // the managers drop the node, since the comparison reads the name through the raw pointer.
    for (auto it = nodes_.begin(); it != nodes_.end();) {
        if ((*it)->name() == name) {
            node_holders_.erase(*it);
            it = nodes_.erase(it);
        } else {
            ++it;
        }
    }
    for (PropertyManager* manager : registered_managers())
        manager->remove_node(name);
}

const std::vector<std::string>& PropertyWndCallback::custom_values(const std::string& argument)
{
    // The same vector is reused for each call, so the returned reference shows the latest result
    // only; without a hook it is empty.
    values_.clear();
    if (values_hook_)
        values_hook_(argument, values_);
    return values_;
}

int PropertyWndCallback::custom_action(const std::string& argument, int value)
{
    return action_hook_ ? action_hook_(argument, value) : 0;
}

void PropertyWndCallback::save_all()
{
    for (PropertyManager* manager : registered_managers())
        manager->save_if_modified();
}

void PropertyWndCallback::node_added(Properties* node)
{
    nodes_.push_back(node);
    if (window_)
        window_->node_added(node);
}

void PropertyWndCallback::property_changed(Property* property)
{
    if (window_)
        window_->property_changed(property);
}

void PropertyWndCallback::holder_added(PropertyHolder* holder)
{
    // Several holders can sit on one node, so they are counted rather than flagged.
    if (holder && holder->properties())
        ++node_holders_[holder->properties()];
    if (window_)
        window_->holder_added(holder);
}

void PropertyWndCallback::holder_removed(PropertyHolder* holder)
{
    if (holder && holder->properties()) {
        const auto it = node_holders_.find(holder->properties());
        // The entry goes with its last holder, because node_has_holders tests only whether an
        // entry exists: a count of 2 drops to 1 and stays, then reaches 0 and is erased.
        if (it != node_holders_.end() && --it->second <= 0)
            node_holders_.erase(it);
    }
    if (window_)
        window_->holder_removed(holder);
}

void PropertyWndCallback::rebuild()
{
    // Starting from empty keeps a second rebuild from listing nodes or counting holders twice.
    nodes_.clear();
    node_holders_.clear();
    for (PropertyManager* manager : registered_managers()) {
        for (const auto& [name, node] : manager->nodes())
            nodes_.push_back(node.get());
        for (PropertyHolder* holder : manager->holders())
            if (holder->properties())
                ++node_holders_[holder->properties()];
        manager->add_listener(this);
    }
}

// --- Handle -----------------------------------------------------------------

PropertyWnd& PropertyWnd::instance()
{
    std::unique_ptr<PropertyWnd>& instance = the_instance();
    if (!instance)
        instance.reset(new PropertyWnd());
    return *instance;
}

PropertyWnd::~PropertyWnd()
{
    // The callback forgets the window first, so no later manager event is forwarded to it. The
    // module is then told to drop the callback, which has to happen before FreeModule because that
    // call runs the module's own code.
    callback_.set_window(nullptr);
    if (interface_function_)
        if (prop_wnd::PropertyWndInterface* window = interface_function_())
            window->set_callback(nullptr);
    platform::FreeModule(module_);
}

// A later instance() builds a fresh handle, which tries to load the module again.
void PropertyWnd::destroy_instance() { the_instance().reset(); }

void PropertyWnd::set_module_loader(ModuleLoader loader) { module_loader() = std::move(loader); }

void PropertyWnd::load()
{
    if (load_tried_)
        return;
    // Set before the attempt, so a failed load is not repeated on every call.
    load_tried_ = true;
    // A custom loader supplies the function directly and module_ stays null; the named module is
    // loaded only when no loader is set.
    if (module_loader()) {
        interface_function_ = module_loader()();
    } else {
        module_ = platform::LoadModule(kModuleName);
        if (!module_)
            return;
        interface_function_ = reinterpret_cast<prop_wnd::InterfaceFunction>(
            platform::ModuleSymbol(module_, kInterfaceExport));
    }
    if (!interface_function_)
        return;
    if (prop_wnd::PropertyWndInterface* window = interface_function_()) {
        // The callback is connected in both directions here, once per handle; the interface object
        // fetched later by window() is not connected again.
        window->set_callback(&callback_);
        callback_.set_window(window);
    }
}

prop_wnd::PropertyWndInterface* PropertyWnd::window()
{
    load();
    return interface_function_ ? interface_function_() : nullptr;
}

bool PropertyWnd::selected_nodes(std::vector<Properties*>& out)
{
    prop_wnd::PropertyWndInterface* window = instance().window();
    if (!window)
        return false;
    const prop_wnd::NodeList* selected = window->selected_nodes();
    if (!selected)
        return false;
    // Nodes are appended and earlier contents of out are kept, so the result speaks of the
    // window's selection and not of out.
    out.insert(out.end(), selected->begin(), selected->end());
    return !selected->empty();
}

void PropertyWnd::show()
{
    // Without the module nothing happens, not even the flag.
    PropertyWnd& self = instance();
    prop_wnd::PropertyWndInterface* window = self.window();
    if (!window)
        return;
    self.visible_ = true;
    // The list is rebuilt before the window appears, so that it has the current nodes to read when
    // it is shown.
    self.callback_.rebuild();
    window->show();
}

void PropertyWnd::hide()
{
    PropertyWnd& self = instance();
    prop_wnd::PropertyWndInterface* window = self.window();
    if (!window)
        return;
    self.visible_ = false;
    window->hide();
}

// Asking this neither creates the handle nor loads the module, unlike available().
bool PropertyWnd::visible() { return the_instance() && the_instance()->visible_; }

bool PropertyWnd::available() { return instance().window() != nullptr; }

void PropertyWnd::show_nodes_at(Properties* node, int x, int y)
{
    PropertyWnd& self = instance();
    prop_wnd::PropertyWndInterface* window = self.window();
    if (!window)
        return;
    // The window comes up on the holder: it is shown as F9 shows it, so that
    // the next F9 hides it and its node list holds every node.
    if (!self.visible_) {
        self.visible_ = true;
        self.callback_.rebuild();
    }
    window->show_nodes(property_wnd_pair(node), x, y);
}

void PropertyWnd::select(Properties* node)
{
    if (prop_wnd::PropertyWndInterface* window = instance().window())
        window->select(property_wnd_pair(node));
}

void PropertyWnd::add_to_selection(Properties* node)
{
    if (prop_wnd::PropertyWndInterface* window = instance().window())
        window->add_to_selection(property_wnd_pair(node));
}

void PropertyWnd::clear_selection()
{
    if (prop_wnd::PropertyWndInterface* window = instance().window())
        window->clear_selection();
}

void PropertyWnd::notify(int value)
{
    if (prop_wnd::PropertyWndInterface* window = instance().window())
        window->notify(value);
}

prop_wnd::NodeList property_wnd_pair(Properties* node)
{
    prop_wnd::NodeList pair;
    if (!node)
        return pair;
    pair.push_back(node);
    PropertyManager* common = PropertyManagers::common();
    // A common node is paired with the language store, and a node of any other manager with the
    // common one. The node itself comes first, and a null node gives an empty list.
    PropertyManager* other = node->manager() == common ? PropertyManagers::language() : common;
    if (other && other != node->manager())
        if (Properties* counterpart = other->find(node->name()))
            pair.push_back(counterpart);
    return pair;
}

} // namespace vanto::quobel
