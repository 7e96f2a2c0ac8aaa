/*
 * Stores and returns the values of one process-wide settings object that all skins share. The
 * setters take no lock, so they belong before other threads start to read. The data folder and the
 * delay switch are read at each use, so a later change also affects skins that already exist.
 */
#include "quobel/gui/SkinSettings.h"

#include "quobel/gui/Skin.h"

namespace vanto::quobel {

SkinSettings& skin_settings()
{
    static SkinSettings settings;
    return settings;
}

void Skin::set_language_properties_path(const std::string& path) { skin_settings().language_properties_path = path; }
void Skin::set_common_properties_path(const std::string& path) { skin_settings().common_properties_path = path; }
void Skin::set_language_id(const std::string& id) { skin_settings().language_id = id; }
const std::string& Skin::language_id() { return skin_settings().language_id; }
void Skin::set_language_document_path(const std::string& path) { skin_settings().language_document_path = path; }
void Skin::set_resources_file(const std::string& path) { skin_settings().resources_file = path; }
void Skin::set_language_resources_file(const std::string& path) { skin_settings().language_resources_file = path; }

void Skin::set_data_folder(const std::string& folder)
{
    // Callers append file names directly, so the folder must end in a separator: "data" becomes
    // "data/". An empty folder stays empty, because a lone "/" would point at the root.
    std::string value = folder;
    if (!value.empty() && (value.back() != '/' && value.back() != '\\'))
        value += '/';
    skin_settings().data_folder = value;
}

const std::string& Skin::data_folder() { return skin_settings().data_folder; }
void Skin::set_layout_size(int width, int height) { skin_settings().layout_size = {width, height}; }
math::Dimensions2<int> Skin::layout_size() { return skin_settings().layout_size; }

void set_resource_delay_load(bool delay) { skin_settings().resource_delay_load = delay; }
bool resource_delay_load() { return skin_settings().resource_delay_load; }

} // namespace vanto::quobel
