#include "game_framework/LanguageId.h"

#include "platform/files/FileSystem.h"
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
    const std::string file = "language_id.xml";
    vanto::quobel::xml::Document document;
    std::u16string lang;
    const bool loaded = document.load(file);
    if (loaded && vanto::quobel::xml::get_attribute(document, "root/language", "lang", lang)) {
        id = platform::WideToCp1251(lang);
        return id;
    }
    id = "en";
    // The file is made (or completed) with the language taken; one that is
    // there but cannot be read is left as it is.
    if (loaded || !platform::FileExists(file)) {
        document.set_encoding(vanto::quobel::xml::Document::windows_1251);
        vanto::quobel::xml::set_attribute_path(document, "root/language", "lang", u"en");
        document.save(file); // not written: English holds all the same
    }
    return id;
}

void reset_language_id()
{
    kept_id().clear();
}

} // namespace vanto::quobel_game
