/*
 * Holds settings in memory as a map from element path to a list of attribute entries, and moves
 * them between XML files and typed setting objects. The expected order is load, then
 * fill_defaults, then save: load replaces the map, fill_defaults has the registered objects add
 * what is absent and refresh their cached values, and save writes the result. The getters convert
 * text at each call and may raise; the read_setting functions wrap them and fall back to the
 * default, which is what the setting objects rely on when they sync.
 */
#include "quobel/ConfigStore.h"

#include "framework/xml/XMLParser.h"
#include "platform/text/CodePage.h"
#include "quobel/xml/Document.h"
#include "vanto/log/Channels.h"
#include "vanto/util/Paths.h"

#include <algorithm>
#include <exception>

namespace vanto::quobel {

// These objects register themselves in their constructors, so the order here is also the order in
// which fill_defaults syncs them and appends absent entries to "app". A cached value changes only
// in sync, so a later change to the store is not seen until the next one.
ConfigValueReadOnly<float> app_dt("app/@dt", 0.032f);
ConfigValueReadOnly<bool> app_dt_fixed("app/@dt_fixed", true);
ConfigValueReadOnly<bool> use_visual_property_holders("app/@use_visual_property_holders", false);
ConfigValueReadOnly<int> mouse_hover_time("app/@mouse_hover_time", -1);
ConfigValueReadOnly<bool> save_window_pos("app/@save_window_pos", false);

// Only the default changes. app_dt still returns 0.032 until the next sync, and a "dt" already in
// the store wins over the new default.
void set_app_dt(float seconds) { app_dt.set_default(seconds); }

namespace {

// Values are written as they are, except the three characters that would
// end the value or start markup when read back.
std::string escape_config_text(const std::string& text)
{
    // A single quote or ">" needs no escape, because write_node puts values between double quotes.
    // The ampersand must be escaped too, or a value that already holds the text of an entity would
    // read back as the character it stands for.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// The elements of the map as a tree, so that a path "a/b" is written as an
// element b inside an element a and reads back as the same path.
struct WriteNode {
    // Borrowed from the store's map, so the tree must not outlive it or a change to it. Null for
    // an element that exists only as the parent of others.
    const std::vector<ConfigStore::Entry>* entries = nullptr;
    std::map<std::string, WriteNode> children;
};

// Calls itself for the children, indenting by two spaces per level, with attributes on lines of
// their own two spaces further in. An element without children is closed at once. Children come
// out in name order, since the map sorts them, not in the order of the file that was loaded.
void write_node(std::string& out, const std::string& name, const WriteNode& node, int depth)
{
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out += indent + "<" + name;
    const bool has_entries = node.entries && !node.entries->empty();
    if (has_entries) {
        for (const auto& [attribute, value] : *node.entries)
            out += "\r\n" + indent + "  " + attribute + "=\"" + escape_config_text(value.text()) + "\"";
    }
    if (node.children.empty()) {
        out += "/>\r\n";
        return;
    }
    out += ">\r\n";
    for (const auto& [child_name, child] : node.children)
        write_node(out, child_name, child, depth + 1);
    out += indent + "</" + name + ">\r\n";
}

// T selects the getter at compile time. A missing path gives the default without a log line; only
// a conversion that raises reaches the handler.
template <typename T>
T read_or_default(const ConfigStore& store, const std::string& path, T default_value)
{
    try {
        if constexpr (std::is_same_v<T, bool>)
            return store.get_config_bool(path, default_value);
        else if constexpr (std::is_same_v<T, float>)
            return store.get_float(path, default_value);
        else if constexpr (std::is_same_v<T, int>)
            return store.get_int(path, default_value);
        else
            return store.get_uint(path, default_value);
    } catch (const std::exception&) {
        // The exception does not carry the stored text here, so the entry is looked up again for
        // the message.
        const ConfigAttribute* found = store.find(path);
        warning_log().line() << "configuration value '" << path << "' is not valid: '"
                             << (found ? found->text() : std::string()) << "'; the default is used"
                             << std::endl;
        return default_value;
    }
}

} // namespace

// For "app/@dt" the "@" is at index 4, so the element is the first 3 characters, "app", and the
// attribute is "dt". "@dt" gives an empty element, and a path without "@" is all element with an
// empty attribute name.
std::pair<std::string, std::string> split_config_path(const std::string& path)
{
    const std::size_t at = path.rfind('@');
    if (at == std::string::npos)
        return {path, std::string()};
    return {path.substr(0, at == 0 ? 0 : at - 1), path.substr(at + 1)};
}

// A local static is built on first use, so setting objects can register during static
// initialisation whatever the order of source files. The store is also complete before the first
// such object is, and is therefore destroyed after it, which keeps the unregister call in its
// destructor valid.
ConfigStore& ConfigStore::application()
{
    static ConfigStore store;
    return store;
}

ConfigStore& ConfigStore::user()
{
    static ConfigStore store;
    return store;
}

bool ConfigStore::load(const std::string& path)
{
    // Cleared before the file is opened, so a failed load leaves the store empty rather than with
    // its former settings.
    elements_.clear();
    Kivo::XMLParser parser;
    if (!parser.OpenFile(path))
        return false;
    Kivo::XMLElement e;
    std::size_t depth = 0;
    while (parser.NextElement(&e)) {
        // The check for zero keeps the unsigned depth from wrapping round on an unmatched end.
        if (e.type == Kivo::XMLElement::TYPE_END && depth > 0)
            --depth;
        if (e.type != Kivo::XMLElement::TYPE_START)
            continue;
        // Deeper elements are no setting's; like a syntax error they end
        // the reading, and what was read stays.
        if (++depth > xml::Document::max_depth) {
            warning_log().line() << "configuration file '" << path << "': elements nested deeper than "
                                 << xml::Document::max_depth << " levels; the rest is not read" << std::endl;
            break;
        }
        // Skipped only after the depth was counted, as its end will lower the depth again. Such an
        // element gets no entry in the map and appears in a saved file only as the parent of
        // others.
        if (e.attributes.empty())
            continue;
        // The text up to the first slash is cut off, so setting paths do not name the root: a
        // section "root" with the value "app" gives "root/app" and is stored as "app". xml_text
        // puts a root element back.
        std::string element = platform::WideToCp1251(e.section) + "/" + platform::WideToCp1251(e.value);
        const std::size_t slash = element.find('/');
        element.erase(0, slash + 1);
        // Elements that repeat a path share one list, in reading order, and find returns the first
        // match.
        auto& entries = elements_[element];
        for (const auto& [name, value] : e.attributes)
            entries.emplace_back(platform::WideToCp1251(name), ConfigAttribute(platform::WideToCp1251(value)));
    }
    return true;
}

std::string ConfigStore::xml_text() const
{
    WriteNode root;
    for (const auto& [element, entries] : elements_) {
        WriteNode* node = &root;
        std::size_t start = 0;
        // Walks the path one name at a time, creating nodes as needed: "a/b" gives "a" from index
        // 0, then "b" from index 2. Empty names make no node. The node pointer stays valid while
        // children are added, because a std::map does not move its elements.
        while (true) {
            const std::size_t slash = element.find('/', start);
            const std::string name = element.substr(start, slash == std::string::npos ? slash : slash - start);
            if (!name.empty())
                node = &node->children[name];
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        node->entries = &entries;
    }
    // The declared encoding must agree with load, which keeps names and values as code page 1251
    // text; they are written here without conversion.
    std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n";
    for (const auto& [name, node] : root.children)
        write_node(out, name, node, 1);
    out += "</root>\r\n";
    return out;
}

bool ConfigStore::save(const std::string& path) const
{
    // The write is not tried when the folders cannot be made; either failure ends in the same log
    // line.
    if (create_directories(path) && xml::write_file_replacing(path, xml_text()))
        return true;
    error_log().line() << "configuration file '" << path << "' could not be written" << std::endl;
    return false;
}

void ConfigStore::register_value(BasicConfigValue* value) { values_.push_back(value); }

void ConfigStore::unregister_value(BasicConfigValue* value)
{
    // The store does not own the objects, so only the pointer goes. The others keep their order,
    // and an unknown pointer changes nothing.
    values_.erase(std::remove(values_.begin(), values_.end(), value), values_.end());
}

bool ConfigStore::fill_defaults()
{
    bool any = false;
    // sync stands on the left of the "or" on purpose: the other way round, the first default
    // written would stop the remaining values from being synced.
    for (BasicConfigValue* value : values_)
        any = value->sync() || any;
    return any;
}

bool ConfigStore::exists(const std::string& path) const { return find(path) != nullptr; }

// The returned pointer is good until an entry is added to the same element, which may move the
// vector's contents, or until the next load.
const ConfigAttribute* ConfigStore::find(const std::string& path) const
{
    const auto [element, attribute] = split_config_path(path);
    const auto it = elements_.find(element);
    if (it == elements_.end())
        return nullptr;
    for (const Entry& entry : it->second)
        if (entry.first == attribute)
            return &entry.second;
    return nullptr;
}

ConfigAttribute* ConfigStore::find(const std::string& path)
{
    return const_cast<ConfigAttribute*>(static_cast<const ConfigStore*>(this)->find(path));
}

void ConfigStore::set(const std::string& path, const ConfigAttribute& value)
{
    // Since find stops at the first match, a second entry for the same path would stay hidden
    // behind the old one. The typed setters therefore look for an entry first and come here only
    // when there is none.
    const auto [element, attribute] = split_config_path(path);
    elements_[element].emplace_back(attribute, value);
}

template <typename T>
void ConfigStore::set_typed(const std::string& path, T value)
{
    if (ConfigAttribute* found = find(path))
        *found = value;
    else
        set(path, ConfigAttribute(value));
}

// The conversion happens in the cast and can raise; the default is returned as it is, without
// passing through text.
template <typename T>
T ConfigStore::get_typed(const std::string& path, T default_value) const
{
    const ConfigAttribute* found = find(path);
    return found ? static_cast<T>(*found) : default_value;
}

void ConfigStore::set_float(const std::string& path, float value) { set_typed(path, value); }
float ConfigStore::get_float(const std::string& path, float default_value) const { return get_typed(path, default_value); }
void ConfigStore::set_int(const std::string& path, int value) { set_typed(path, value); }
int ConfigStore::get_int(const std::string& path, int default_value) const { return get_typed(path, default_value); }
void ConfigStore::set_uint(const std::string& path, unsigned int value) { set_typed(path, value); }
unsigned int ConfigStore::get_uint(const std::string& path, unsigned int default_value) const
{
    return get_typed(path, default_value);
}
// An entry that exists becomes "1" or "0"; a new one "true" or "false".
void ConfigStore::set_config_bool(const std::string& path, bool value)
{
    // set_typed cannot serve here, because the two branches store different texts for the same
    // value.
    if (ConfigAttribute* found = find(path))
        *found = std::string(value ? "1" : "0");
    else
        set(path, ConfigAttribute(value));
}
bool ConfigStore::get_config_bool(const std::string& path, bool default_value) const
{
    return get_typed(path, default_value);
}

void set_config_bool(ConfigStore& store, const std::string& path, const bool& value)
{
    store.set_config_bool(path, value);
}
bool get_config_bool(const ConfigStore& store, const std::string& path, const bool& default_value)
{
    return store.get_config_bool(path, default_value);
}

// These overloads fix T for read_or_default, and a setting's sync picks one by the type of its
// default.
int read_setting(const ConfigStore& store, const std::string& path, int default_value)
{
    return read_or_default(store, path, default_value);
}
unsigned int read_setting(const ConfigStore& store, const std::string& path, unsigned int default_value)
{
    return read_or_default(store, path, default_value);
}
float read_setting(const ConfigStore& store, const std::string& path, float default_value)
{
    return read_or_default(store, path, default_value);
}
bool read_setting(const ConfigStore& store, const std::string& path, bool default_value)
{
    return read_or_default(store, path, default_value);
}

} // namespace vanto::quobel
