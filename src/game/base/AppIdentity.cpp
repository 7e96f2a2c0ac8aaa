#include "game/base/AppIdentity.h"

#include "game/base/GamePaths.h"
#include "platform/files/FileSystem.h"
#include "platform/text/CodePage.h"
#include "quobel/xml/Document.h"

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string& kept_value(std::string& kept, const char* name, const char* default_value)
{
    if (kept.empty())
        kept = read_app_value(name, default_value, xml_folder() + "/app.xml", "root/app");
    return kept;
}

} // namespace

std::string read_app_value(const std::string& name, const std::string& default_value, const std::string& file,
                           const std::string& element_path)
{
    vanto::quobel::xml::Document document;
    std::u16string value;
    const bool loaded = document.load(file);
    if (loaded && vanto::quobel::xml::get_attribute(document, element_path, name, value))
        return platform::WideToCp1251(value);
    // The default goes into the file, so that it shows what the game took.
    // A file that is there but cannot be read is left as it is.
    if (loaded || !platform::FileExists(file)) {
        vanto::quobel::xml::set_attribute_path(document, element_path, name, platform::Cp1251ToWide(default_value));
        document.save(file); // not written: the default holds all the same
    }
    return default_value;
}

const std::string& app_publisher()
{
    static std::string kept;
    return kept_value(kept, "publisher", "tansyworks");
}

const std::string& app_product()
{
    static std::string kept;
    return kept_value(kept, "product", "UnnamedProduct");
}

const std::string& app_version()
{
    static std::string kept;
    return kept_value(kept, "version", "1.000");
}

std::string user_path_postfix(const std::string& company)
{
    return company + "/" + app_product() + "/" + app_publisher();
}

} // namespace vanto::quobel_game::vor_lane
