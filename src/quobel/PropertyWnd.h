#pragma once

// The property window: an optional editor of the property tree living in a
// plug-in module ("property_wnd" beside the executable).  The program talks
// to the module through the interface object it hands out and gives it a
// callback through which the window reads the nodes of every property
// manager, changes values, copies and removes nodes and asks for saving.
// Without the module every operation silently does nothing.

#include "vanto/properties/PropertyManagerEvents.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vanto::properties {
class PropertyValueSelecter;
class PropertyView;
} // namespace vanto::properties

namespace vanto::prop_wnd {

using NodeList = std::vector<properties::Properties*>;

// What the module calls.
class PropertyWndCallback {
public:
    virtual ~PropertyWndCallback() = default;
    virtual int node_count() = 0;
    virtual properties::Properties* node_at(int index) = 0;
    virtual bool node_has_holders(properties::Properties* node) = 0;
    virtual bool window_pos_saved() = 0;
    virtual properties::PropertyValueSelecter* value_selecter(const std::string& node_name,
                                                              const std::string& property_name) = 0;
    virtual properties::PropertyView* property_view(const std::string& node_name,
                                                    const std::string& property_name) = 0;
    virtual const char* holder_description(const std::string& node_name) = 0;
    virtual const char* property_description(const std::string& node_name, const std::string& property_name) = 0;
    virtual void set_property_value(properties::Property* property, const std::string& text) = 0;
    virtual void copy_nodes(const std::string& source, const std::string& destination) = 0;
    virtual void remove_nodes(const std::string& name) = 0;
    virtual const std::vector<std::string>& custom_values(const std::string& argument) = 0;
    virtual int custom_action(const std::string& argument, int value) = 0;
    virtual void save_all() = 0;
};

// The module's interface object, in the order of its operations.
class PropertyWndInterface {
public:
    virtual ~PropertyWndInterface() = default;
    virtual void set_callback(PropertyWndCallback* callback) = 0;
    virtual void show_nodes(const NodeList& nodes, int x, int y) = 0;
    virtual const NodeList* selected_nodes() = 0;
    virtual void select(const NodeList& nodes) = 0;
    virtual void add_to_selection(const NodeList& nodes) = 0;
    virtual void clear_selection() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void property_changed(properties::Property* property) = 0;
    virtual void node_added(properties::Properties* node) = 0;
    virtual void holder_added(properties::PropertyHolder* holder) = 0;
    virtual void holder_removed(properties::PropertyHolder* holder) = 0;
    virtual void notify(int value) = 0;
};

// The z-order of the window's panel in the game window: above every other
// widget.  Input that lands on the panel (or reaches it as the focused
// widget) is the window's alone.
constexpr int window_z_order = 1 << 24;

// The module's export "property_wnd_interface".
using InterfaceFunction = PropertyWndInterface* (*)();

} // namespace vanto::prop_wnd

namespace vanto::quobel {

class PropertyWndCallback : public prop_wnd::PropertyWndCallback, public properties::PropertyManagerEvents {
public:
    using ValuesHook = std::function<void(const std::string& argument, std::vector<std::string>& out)>;
    using ActionHook = std::function<int(const std::string& argument, int value)>;

    PropertyWndCallback() = default;
    // Leaves every registered manager's listeners.
    ~PropertyWndCallback() override;

    // The module's side.
    int node_count() override;
    properties::Properties* node_at(int index) override;
    bool node_has_holders(properties::Properties* node) override;
    bool window_pos_saved() override;
    properties::PropertyValueSelecter* value_selecter(const std::string& node_name,
                                                      const std::string& property_name) override;
    properties::PropertyView* property_view(const std::string& node_name, const std::string& property_name) override;
    const char* holder_description(const std::string& node_name) override;
    const char* property_description(const std::string& node_name, const std::string& property_name) override;
    void set_property_value(properties::Property* property, const std::string& text) override;
    void copy_nodes(const std::string& source, const std::string& destination) override;
    void remove_nodes(const std::string& name) override;
    const std::vector<std::string>& custom_values(const std::string& argument) override;
    int custom_action(const std::string& argument, int value) override;
    void save_all() override;

    // The managers' side.
    void node_added(properties::Properties* node) override;
    void property_changed(properties::Property* property) override;
    void holder_added(properties::PropertyHolder* holder) override;
    void holder_removed(properties::PropertyHolder* holder) override;

    // Lists the top-level nodes and counts the holders of every registered
    // manager, and listens to each.
    void rebuild();

    void set_window(prop_wnd::PropertyWndInterface* window) { window_ = window; }
    prop_wnd::PropertyWndInterface* window() const { return window_; }
    void set_values_hook(ValuesHook hook) { values_hook_ = std::move(hook); }
    void set_action_hook(ActionHook hook) { action_hook_ = std::move(hook); }
    const std::vector<properties::Properties*>& nodes() const { return nodes_; }

private:
    prop_wnd::PropertyWndInterface* window_ = nullptr;
    std::vector<properties::Properties*> nodes_;
    std::map<properties::Properties*, int> node_holders_;
    ValuesHook values_hook_;
    ActionHook action_hook_;
    std::vector<std::string> values_;
};

// The program's handle on the window; one per process.
class PropertyWnd {
public:
    // Finds the module's interface function; the default loads the module
    // "property_wnd" and looks up "property_wnd_interface".
    using ModuleLoader = std::function<prop_wnd::InterfaceFunction()>;

    static PropertyWnd& instance();
    // Gives the module its callback back and unloads it.
    static void destroy_instance();
    // Replaces how the module is found (before its first use); an empty
    // loader restores the default.
    static void set_module_loader(ModuleLoader loader);

    static bool selected_nodes(std::vector<properties::Properties*>& out);
    static void show();
    static void hide();
    static bool visible();
    static bool available();
    static void show_nodes_at(properties::Properties* node, int x, int y);
    static void select(properties::Properties* node);
    static void add_to_selection(properties::Properties* node);
    static void clear_selection();
    static void notify(int value);

    PropertyWndCallback& callback() { return callback_; }

    PropertyWnd(const PropertyWnd&) = delete;
    PropertyWnd& operator=(const PropertyWnd&) = delete;
    ~PropertyWnd();

private:
    PropertyWnd() = default;

    void load();
    // The interface object asked for again; null without the module.
    prop_wnd::PropertyWndInterface* window();

    PropertyWndCallback callback_;
    void* module_ = nullptr;
    prop_wnd::InterfaceFunction interface_function_ = nullptr;
    bool visible_ = false;
    bool load_tried_ = false;
};

// The node and its counterpart of the same name in the other standard
// manager, when that exists.
prop_wnd::NodeList property_wnd_pair(properties::Properties* node);

} // namespace vanto::quobel
