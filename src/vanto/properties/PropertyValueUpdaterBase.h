#pragma once

#include <memory>
#include <string>

namespace vanto::properties {

// Receives a property's text whenever its value changes.
class PropertyValueUpdaterBase {
public:
    virtual ~PropertyValueUpdaterBase() = default;
    virtual void update(const std::string& text) = 0;
};

using UpdaterPtr = std::shared_ptr<PropertyValueUpdaterBase>;

} // namespace vanto::properties
