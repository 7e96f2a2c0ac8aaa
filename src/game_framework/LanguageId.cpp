#include "game_framework/LanguageId.h"

#include "platform/text/CodePage.h"
#include "quobel/xml/Document.h"

namespace vanto::quobel_game {

namespace {

std::string& kept_id()
{
    static std::string id;
    return id;
}

} // namespace

const std::string& get_language_id()
{
    std::string& id = kept_id();
    if (!id.empty())
        return id;
    vanto::quobel::xml::Document document;
    std::u16string lang;
    if (document.load("language_id.xml") &&
        vanto::quobel::xml::get_attribute(document, "root/language", "lang", lang))
        id = platform::WideToCp1251(lang);
    else
        id = "en";
    return id;
}

void reset_language_id()
{
    kept_id().clear();
}

} // namespace vanto::quobel_game
