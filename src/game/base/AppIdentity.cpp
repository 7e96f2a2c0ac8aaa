#include "game/base/AppIdentity.h"

#include "game/base/GamePaths.h"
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
    if (document.load(file) && vanto::quobel::xml::get_attribute(document, element_path, name, value))
        return platform::WideToCp1251(value);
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
