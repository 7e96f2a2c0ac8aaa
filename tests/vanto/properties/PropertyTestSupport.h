#pragma once

// Building property trees by hand in tests.

#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"

#include <memory>
#include <string>

namespace property_test {

// Adds a property of that name and value to the node; the node owns it.
inline vanto::properties::Property* add(vanto::properties::Properties* node, const std::string& name,
                                        const std::string& value)
{
    auto p = std::make_shared<vanto::properties::Property>(name, value);
    node->add_property(p);
    return p.get();
}

} // namespace property_test
