/*
 * Builds the two process-wide skins and answers their layout readers. The constructor reads an XML
 * properties file into a map of UTF-16 texts keyed by path. A reader finds its text there, parses
 * it and passes the result through a property holder, whose answer is what the caller gets. While
 * the skin's property manager is not registered, the parsed value is returned directly. The
 * settings are read when a skin is created, so they must be in place before create_instance or
 * create_common_instance runs.
 */
#include "quobel/gui/Skin.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/IntConvert.h"
#include "framework/fonts/ImageFont.h"
#include "framework/resources/ResourceManager.h"
#include "framework/xml/XMLParser.h"
#include "platform/text/CodePage.h"
#include "quobel/AppPaths.h"
#include "quobel/NumberText.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/SkinSettings.h"
#include "quobel/xml/Document.h"
#include "vanto/Exception.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Channels.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"

#include <locale>
#include <sstream>
#include <vector>

namespace vanto::quobel {

namespace {

// A function-local static is built on first use, so the slot can be used whatever the
// initialization order of other globals. It is returned by reference so that the create and
// destroy functions can replace or empty it.
std::unique_ptr<Skin>& language_skin()
{
    static std::unique_ptr<Skin> skin;
    return skin;
}

std::unique_ptr<Skin>& common_skin()
{
    static std::unique_ptr<Skin> skin;
    return skin;
}

// Integers one after another, each followed by exactly one separator
// character (blanks before either are skipped); at most `max` of them.
std::vector<int> raw_int_list(const std::string& text, std::size_t max)
{
    std::istringstream in(text);
    // The classic locale has no digit grouping. Under a global locale that groups with commas,
    // "10,200" could be read as the single number 10200 instead of 10 and 200.
    in.imbue(std::locale::classic());
    std::vector<int> values;
    while (values.size() < max) {
        int value = 0;
        // Text that is no number, or a number too large for int, ends the list here, and the
        // values read before it are kept.
        if (!(in >> value))
            break;
        values.push_back(value);
        char separator = 0;
        if (!(in >> separator))
            break;
    }
    return values;
}

bool raw_pair(const std::string& text, int& first, int& second)
{
    // Room for a third value is what lets a longer list be told from a pair: "10,20" gives two
    // values and passes, "10,20,30" gives three and is refused. On refusal both outputs keep their
    // old values.
    const std::vector<int> v = raw_int_list(text, 3);
    if (v.size() != 2)
        return false;
    first = v[0];
    second = v[1];
    return true;
}

// Never returns, so float_variator_ can call it in the middle of a branch without setting a value
// afterwards.
[[noreturn]] void report_cast_error(const std::string& path, const std::string& name)
{
    throw_runtime_error(SourceLocation{"Skin", __LINE__, "vanto::quobel::Skin::float_variator_"},
                        "Attempt to read incorrect value of parameter '" + name + "' on a path '" + path + "'");
}

} // namespace

Skin::Skin(Kivo::ResourceManager* resources, const std::string& properties_path, const std::string& language_id,
           const std::string& language_document_path, bool common_manager)
    : common_manager_(common_manager), language_id_(language_id), resources_(resources)
{
    // The choice depends on the common_manager flag and not on the document path: a common skin
    // never parses resource files, even when it is given a resource manager.
    if (!common_manager_ && resources_) {
        const SkinSettings& s = skin_settings();
        resources_->ParseResourcesFile(s.resources_file);
        std::string language_file = s.language_resources_file;
        if (language_file.empty()) {
            language_file = s.resources_file;
            const std::size_t dot = language_file.rfind('.');
            const std::size_t slash = language_file.find_last_of("\\/");
            // The language id goes before the extension: "res/main.xml" with id "en" becomes
            // "res/main_en.xml". A dot that stands before the last slash belongs to a folder, so
            // "a.b/main" becomes "a.b/main_en".
            const std::size_t at =
                dot == std::string::npos || (slash != std::string::npos && dot < slash) ? language_file.size() : dot;
            language_file.insert(at, "_" + language_id);
        }
        resources_->ParseResourcesFile(language_file);
    }
    if (!properties_path.empty())
        read_raw_values(properties_path);
    if (!language_document_path.empty()) {
        document_path_ = language_document_path;
        document_.load(language_document_path);
    }
}

Skin::~Skin() = default;

void Skin::create_instance(Kivo::ResourceManager* resources)
{
    const SkinSettings& s = skin_settings();
    // The old skin is destroyed before the new one is built, so the two never exist together.
    // Pointers taken from instance() earlier are invalid from here on, and if the constructor
    // throws, instance() gives null.
    language_skin().reset();
    language_skin() = std::make_unique<Skin>(resources, s.language_properties_path, s.language_id,
                                             s.language_document_path, false);
}

void Skin::create_common_instance(Kivo::ResourceManager* resources)
{
    const SkinSettings& s = skin_settings();
    common_skin().reset();
    // The empty document path leaves the common skin without language texts, and the final true
    // selects the common property manager.
    common_skin() = std::make_unique<Skin>(resources, s.common_properties_path, s.language_id, std::string(), true);
}

Skin* Skin::instance() { return language_skin().get(); }
Skin* Skin::common_instance() { return common_skin().get(); }

void Skin::destroy_instances()
{
    common_skin().reset();
    language_skin().reset();
}

const char* Skin::manager_id() const
{
    return common_manager_ ? common_property_manager_id : lang_property_manager_id;
}

void Skin::read_raw_values(const std::string& path)
{
    Kivo::XMLParser parser;
    if (!parser.OpenFile(path))
        return;
    Kivo::XMLElement e;
    std::size_t depth = 0;
    while (parser.NextElement(&e)) {
        // The depth test keeps an unmatched end tag from wrapping the unsigned counter below zero,
        // which would trip the nesting limit at the next start tag.
        if (e.type == Kivo::XMLElement::TYPE_END && depth > 0)
            --depth;
        // Deeper elements hold no value of a skin; like a syntax error they
        // end the reading, and what was read stays.
        if (e.type == Kivo::XMLElement::TYPE_START && ++depth > xml::Document::max_depth) {
            warning_log().line() << "skin '" << path << "': elements nested deeper than " << xml::Document::max_depth
                                 << " levels; the rest is not read" << std::endl;
            break;
        }
        const std::string section = platform::WideToCp1251(e.section);
        if (e.type == Kivo::XMLElement::TYPE_START) {
            // For a start tag the section is the path of the enclosing elements, so the element's
            // own name is added: element "button" in section "menu" with attribute "x" gives
            // "menu/button/@x". Names are converted to code page 1251 to match the narrow paths
            // callers pass, while values stay UTF-16 until they are read.
            const std::string element = section + "/" + platform::WideToCp1251(e.value) + "/@";
            for (const auto& [name, value] : e.attributes)
                raw_values_[element + platform::WideToCp1251(name)] = value;
        } else if (e.type == Kivo::XMLElement::TYPE_ELEMENT) {
            raw_values_[section] = e.value;
        }
    }
}

// The default stands in only for a missing key; a value that is present but empty is returned
// empty.
std::string Skin::raw_value(const std::string& path, const std::string& name, const std::string& default_value) const
{
    const auto it = raw_values_.find(path + "/@" + name);
    return it == raw_values_.end() ? default_value : platform::WideToCp1251(it->second);
}

// The manager is looked up on every call, so a skin created before its manager is registered
// starts using properties as soon as it appears.
std::unique_ptr<QuobelPropertyHolder> Skin::holder(const std::string& path) const
{
    if (!PropertyManagers::find_by_id(manager_id()))
        return nullptr;
    return std::make_unique<QuobelPropertyHolder>(path, manager_id());
}

// Shared by the typed readers below: `parse` turns raw text into a value, and `reg` asks the
// holder for the property with that value as its default. An existing property wins and the raw
// text is not even parsed. Otherwise the parsed raw value, or the default when the raw text is
// missing or empty, goes through `reg`.
template <typename T, typename Parse, typename Register>
T Skin::layout_value(const std::string& path, const char* name, const T& default_value, Parse parse, Register reg)
{
    const std::unique_ptr<QuobelPropertyHolder> h = holder(path);
    if (h) {
        // This must come before the lookup, so that find sees the outcome of the move.
        PropertyManagers::move_property(path, name, common_manager_);
        if (h->properties() && h->properties()->find(name))
            return reg(*h, default_value);
    }
    T value = default_value;
    const std::string raw = raw_value(path, name);
    if (!raw.empty())
        parse(raw, value);
    return h ? reg(*h, value) : value;
}

math::Point2<int> Skin::position(const std::string& path)
{
    return layout_value(
        path, "position", math::Point2<int>(0, 0),
        [](const std::string& raw, math::Point2<int>& v) {
            if (!raw_pair(raw, v.x, v.y))
                v = {0, 0};
        },
        [](QuobelPropertyHolder& h, const math::Point2<int>& d) { return h.get_point("position", d); });
}

math::Dimensions2<int> Skin::dimensions(const std::string& path)
{
    return layout_value(
        path, "dimensions", math::Dimensions2<int>(0, 0),
        [](const std::string& raw, math::Dimensions2<int>& v) {
            if (!raw_pair(raw, v.width, v.height))
                v = {0, 0};
        },
        [](QuobelPropertyHolder& h, const math::Dimensions2<int>& d) { return h.get_dimensions("dimensions", d); });
}

math::Vector2<int> Skin::offset(const std::string& path)
{
    return layout_value(
        path, "offset", math::Vector2<int>(0, 0),
        [](const std::string& raw, math::Vector2<int>& v) {
            if (!raw_pair(raw, v.x, v.y))
                v = {0, 0};
        },
        [](QuobelPropertyHolder& h, const math::Vector2<int>& d) { return h.get_vector("offset", d); });
}

Kivo::Color Skin::color(const std::string& path)
{
    return layout_value(
        path, "color", Kivo::Color(0, 0, 0, 255),
        [](const std::string& raw, Kivo::Color& c) {
            // "255,0,0" has no fourth number and gets alpha 255, while "255,0,0,128" gets alpha
            // 128. Fewer than three numbers give opaque black, and a fifth is ignored.
            const std::vector<int> v = raw_int_list(raw, 5);
            if (v.size() < 3)
                c = Kivo::Color(0, 0, 0, 255);
            else
                c = Kivo::Color(v[0], v[1], v[2], v.size() >= 4 ? v[3] : 255);
        },
        [](QuobelPropertyHolder& h, const Kivo::Color& d) { return h.get_color("color", d); });
}

bool Skin::bool_value(const std::string& path, const std::string& name, bool default_value)
{
    std::string text = raw_value(path, name);
    // An empty raw value counts as missing here, unlike in string_value, which keeps it empty.
    if (text.empty())
        text = default_value ? "true" : "false";
    if (const std::unique_ptr<QuobelPropertyHolder> h = holder(path))
        text = h->text(name, text);
    // The holder's text, when there is a holder, decides the result; anything but the word itself,
    // "1" and "yes" included, is false.
    return ascii_lower(text) == "true";
}

std::string Skin::string_value(const std::string& path, const std::string& name, const std::string& default_value)
{
    const std::string text = raw_value(path, name, default_value);
    if (const std::unique_ptr<QuobelPropertyHolder> h = holder(path))
        return h->text(name, text);
    return text;
}

float Skin::float_variator_(const std::string& path, const std::string& name, bool has_default, float default_value)
{
    ScopeProfiler scope("Skin::float_variator_()");
    const std::unique_ptr<QuobelPropertyHolder> h = holder(path);
    float value = 0.0f;
    properties::Property* property = nullptr;
    if (h) {
        PropertyManagers::move_property(path, name, common_manager_);
        property = h->properties() ? h->properties()->find(name) : nullptr;
    }
    if (property) {
        // A property that does not parse raises even when the caller gave a default; the default
        // covers only the raw value below.
        if (!parse_whole_number(property->value(), value))
            report_cast_error(path, name);
    } else {
        const auto it = raw_values_.find(path + "/@" + name);
        // A missing raw value and an unreadable one are treated alike: the default if there is
        // one, otherwise the error.
        if (it == raw_values_.end() || !parse_whole_number(platform::WideToCp1251(it->second), value)) {
            if (!has_default)
                report_cast_error(path, name);
            value = default_value;
        }
    }
    return h ? h->get_float(name, value) : value;
}

float Skin::float_value(const std::string& path, const std::string& name)
{
    return float_variator_(path, name, false, 0.0f);
}

float Skin::float_value(const std::string& path, const std::string& name, float default_value)
{
    return float_variator_(path, name, true, default_value);
}

int Skin::int_value(const std::string& path, const std::string& name)
{
    return Kivo::TruncToInt(float_variator_(path, name, false, 0.0f));
}

int Skin::int_value(const std::string& path, const std::string& name, int default_value)
{
    // The default travels as a float, so whole numbers are certain to stay exact only up to
    // 16777216 in magnitude.
    return Kivo::TruncToInt(float_variator_(path, name, true, static_cast<float>(default_value)));
}

bool Skin::value_exist(const std::string& key)
{
    ScopeProfiler scope("Skin::value_exist()");
    const std::size_t at = key.rfind('@');
    if (at == std::string::npos)
        throw_runtime_error(SourceLocation{"Skin", __LINE__, "vanto::quobel::Skin::value_exist"},
                            "Invalid path at attempt to check up existence of attribute");
    // The slash before "@" is dropped too: "menu/button/@x" splits into "menu/button" and "x". A
    // key that starts with "@" gives an empty path.
    const std::string path = key.substr(0, at == 0 ? 0 : at - 1);
    const std::string name = key.substr(at + 1);
    PropertyManagers::move_property(path, name, common_manager_);
    if (properties::PropertyManager* manager = PropertyManagers::find_by_id(manager_id())) {
        properties::Properties* node = manager->find(path);
        if (node && node->find(name))
            return true;
    }
    const auto it = raw_values_.find(key);
    if (it == raw_values_.end())
        return false;
    // The check has a side effect: a value found only in the raw map is handed to the holder as
    // text, as if it had been read.
    if (const std::unique_ptr<QuobelPropertyHolder> h = holder(path))
        h->text(name, platform::WideToCp1251(it->second));
    return true;
}

bool Skin::value_exists(const std::string& path, const std::string& name) { return value_exist(path + "/@" + name); }

bool Skin::string_value_if_exists(const std::string& path, const std::string& name, std::string& out)
{
    // When the value is missing, `out` keeps what it held. A value that exists but is empty still
    // returns true.
    if (!value_exists(path, name))
        return false;
    out = string_value(path, name, std::string());
    return true;
}

} // namespace vanto::quobel
