#pragma once

// Helpers of the layer's tests: the lines of the default log, collected
// while a capture lives, and empty property stores published for a test.

#include "quobel/PropertyManagers.h"
#include "vanto/log/LogChannel.h"
#include "vanto/log/LogFileBuf.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"

#include <initializer_list>

#include <memory>
#include <sstream>
#include <string>

namespace quobel_test {

class LogCapture {
public:
    LogCapture()
    {
        std::istringstream settings("[!] +* [*] +*");
        vanto::LogLevelTable::global().apply_settings(settings);
        vanto::default_log_stream()->buffer().set_debugger_output(
            [text = text_](std::string_view line) { *text += line; });
    }
    ~LogCapture()
    {
        vanto::default_log_stream()->flush();
        vanto::default_log_stream()->buffer().set_debugger_output([](std::string_view) {});
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const
    {
        vanto::default_log_stream()->flush();
        return *text_;
    }

private:
    std::shared_ptr<std::string> text_ = std::make_shared<std::string>();
};

// Empty, unsaved common and language managers (and any further ids),
// published while the stores live.
class PublishedStores {
public:
    explicit PublishedStores(std::initializer_list<const char*> more_ids = {})
    {
        vanto::quobel::PropertyManagers::set_instance(&map);
        map.disable_saving();
        map.add(vanto::quobel::common_property_manager_id, "");
        map.add(vanto::quobel::lang_property_manager_id, "");
        for (const char* id : more_ids)
            map.add(id, "");
    }
    ~PublishedStores() { vanto::quobel::PropertyManagers::set_instance(nullptr); }
    PublishedStores(const PublishedStores&) = delete;
    PublishedStores& operator=(const PublishedStores&) = delete;

    // Sets the property, creating the node and the property when missing.
    void set(const std::string& manager, const std::string& node, const std::string& name, const std::string& value)
    {
        vanto::properties::PropertyManager* m = map.find(manager);
        vanto::properties::Properties* n = m->find(node) ? m->find(node) : m->create_node(node);
        if (vanto::properties::Property* p = n->find_own(name))
            p->set_value(value);
        else
            n->add_property(std::make_shared<vanto::properties::Property>(name, value));
    }
    // The node's own value, or "<none>".
    std::string value(const std::string& manager, const std::string& node, const std::string& name)
    {
        vanto::properties::Properties* n = map.find(manager)->find(node);
        vanto::properties::Property* p = n ? n->find_own(name) : nullptr;
        return p ? p->value() : "<none>";
    }

    vanto::quobel::PropertyManagers map;
};

} // namespace quobel_test
