#pragma once

// A property manager whose store lives in an XML file: every element with
// attributes is a node named by the chain of element names, its attributes
// the node's properties.

#include "vanto/properties/PropertyManager.h"

#include <string>

namespace vanto::quobel {

class QuobelPropertyManager : public properties::PropertyManager {
public:
    QuobelPropertyManager() = default;
    // Saves first when modified and saving is enabled.
    ~QuobelPropertyManager() override;

    // A missing file leaves the store empty and reports nothing.
    void load(const std::string& path) override;
    // Writes path + ".tmp", keeps the previous file as path + ".bak" and
    // puts the new file in its place; false (with a message box) when the
    // file could not be written, the old file untouched.
    bool save(const std::string& path) override;

    // The file's bytes for the store, as save writes them.
    std::string xml_text() const;
};

} // namespace vanto::quobel
