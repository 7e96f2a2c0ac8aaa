#pragma once

// The skin module's settings, stored at start-up and read when the
// instances are created.

#include "vanto/math/Dimensions2.h"

#include <mutex>
#include <string>

namespace vanto::quobel {

struct SkinSettings {
    std::string language_properties_path;
    std::string common_properties_path;
    std::string language_id;
    std::string language_document_path;
    std::string resources_file = "properties/resources.xml";
    std::string language_resources_file;
    std::string data_folder = "data/";
    math::Dimensions2<int> layout_size{0, 0};
    bool resource_delay_load = false;
};

SkinSettings& skin_settings();

} // namespace vanto::quobel
