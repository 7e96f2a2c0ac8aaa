/*
 * Records calls on the module side of the property window, so a test can compare the whole
 * conversation as one ordered list of texts. The installer hands the window out through a static
 * pointer, since the loader returns a plain function that carries no state of its own. PropertyWnd
 * is destroyed at both ends of the installer's life, and the window must outlive the installer to
 * receive the last call.
 */
#pragma once

// A property window module for tests: it records what the program sends and
// answers a selection the test sets.  Installing it replaces the module
// lookup until the installer goes.

#include "quobel/PropertyWnd.h"
#include "vanto/properties/Properties.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quobel_test {

class FakePropertyWindow : public vanto::prop_wnd::PropertyWndInterface {
public:
    using NodeList = vanto::prop_wnd::NodeList;

    void set_callback(vanto::prop_wnd::PropertyWndCallback* c) override
    {
        callback = c;
        calls.push_back(c ? "set_callback" : "set_callback(null)");
    }
    void show_nodes(const NodeList& nodes, int x, int y) override
    {
        last = nodes;
        at = {x, y};
        calls.push_back("show_nodes");
    }
    // An unset selection answers null, which differs from an empty list. The pointer leads into
    // the optional, so it holds only until the test changes selection. This query is not recorded.
    const NodeList* selected_nodes() override { return selection ? &*selection : nullptr; }
    void select(const NodeList& nodes) override
    {
        last = nodes;
        calls.push_back("select");
    }
    void add_to_selection(const NodeList& nodes) override
    {
        last = nodes;
        calls.push_back("add_to_selection");
    }
    void clear_selection() override { calls.push_back("clear_selection"); }
    void show() override { calls.push_back("show"); }
    void hide() override { calls.push_back("hide"); }
    void property_changed(vanto::properties::Property*) override { calls.push_back("property_changed"); }
    void node_added(vanto::properties::Properties* node) override { calls.push_back("node_added " + node->name()); }
    void holder_added(vanto::properties::PropertyHolder*) override { calls.push_back("holder_added"); }
    void holder_removed(vanto::properties::PropertyHolder*) override { calls.push_back("holder_removed"); }
    void notify(int value) override { calls.push_back("notify " + std::to_string(value)); }

    vanto::prop_wnd::PropertyWndCallback* callback = nullptr;
    std::vector<std::string> calls;
    // Overwritten by show_nodes, select and add_to_selection alike; clear_selection leaves it
    // untouched.
    NodeList last;
    std::pair<int, int> at{};
    std::optional<NodeList> selection;
};

// Serves the window as the module's interface object while it lives; the
// window handle starts and ends fresh.
class InstalledPropertyWindow {
public:
    explicit InstalledPropertyWindow(FakePropertyWindow& window)
    {
        current() = &window;
        // The counters are statics shared by all installers in the process, so each one restarts
        // them.
        lookups() = 0;
        loads() = 0;
        vanto::quobel::PropertyWnd::destroy_instance();
        vanto::quobel::PropertyWnd::set_module_loader([] {
            ++loads();
            return &interface;
        });
    }
    ~InstalledPropertyWindow()
    {
        // Must come before current() is cleared: destroying PropertyWnd sends set_callback(null),
        // and the window has to be reachable for that.
        vanto::quobel::PropertyWnd::destroy_instance();
        vanto::quobel::PropertyWnd::set_module_loader({});
        current() = nullptr;
    }
    InstalledPropertyWindow(const InstalledPropertyWindow&) = delete;
    InstalledPropertyWindow& operator=(const InstalledPropertyWindow&) = delete;

    static int& lookups()
    {
        static int count = 0;
        return count;
    }
    static int& loads()
    {
        static int count = 0;
        return count;
    }

private:
    static FakePropertyWindow*& current()
    {
        static FakePropertyWindow* window = nullptr;
        return window;
    }
    static vanto::prop_wnd::PropertyWndInterface* interface()
    {
        // Counts each fetch of the interface object, while loads() counts runs of the loader
        // itself.
        ++lookups();
        return current();
    }
};

} // namespace quobel_test
