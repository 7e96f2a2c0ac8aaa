// Arbitrary bytes read as a configuration file and as the raw values of a
// skin.  Every setting is read with its fallback, the store is written and
// read back (it must come back with the same values), and every raw key is
// read through the skin's value readers.
#include "quobel/ConfigStore.h"
#include "quobel/gui/Skin.h"

#include <cctype>
#include <cstdint>
#include <exception>
#include <map>
#include <string>

#include "FuzzScratch.h"

namespace {

bool plain_path(const std::string& n)
{
    if (n.empty() || n.front() == '/' || n.back() == '/' || n.find("//") != std::string::npos)
        return false;
    for (unsigned char c : n)
        if (!(std::isalnum(c) || c == '_' || c == '/'))
            return false;
    return true;
}

bool plain_name(const std::string& n) { return !n.empty() && n.find('/') == std::string::npos && plain_path(n); }

bool plain_value(const std::string& v)
{
    for (unsigned char c : v)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

void check_config(const std::string& path, const std::string& out)
{
    vanto::quobel::ConfigStore store;
    if (!store.load(path))
        return;
    for (const auto& [element, entries] : store.elements()) {
        for (const auto& [name, value] : entries) {
            const std::string setting = element + "/@" + name;
            (void)vanto::quobel::read_setting(store, setting, 0);
            (void)vanto::quobel::read_setting(store, setting, 0u);
            (void)vanto::quobel::read_setting(store, setting, 0.0f);
            (void)vanto::quobel::read_setting(store, setting, false);
        }
    }
    // What the writer is meant to carry through unchanged: plain names,
    // values without control characters, each name once per element.
    std::map<std::string, std::map<std::string, std::string>> expected;
    for (const auto& [element, entries] : store.elements()) {
        if (!plain_path(element))
            return;
        auto& values = expected[element];
        for (const auto& [name, value] : entries) {
            if (!plain_name(name) || !plain_value(value.text()) || values.count(name))
                return;
            values[name] = value.text();
        }
    }
    if (!store.save(out))
        return;
    vanto::quobel::ConfigStore back;
    if (!back.load(out))
        __builtin_trap();
    std::map<std::string, std::map<std::string, std::string>> got;
    for (const auto& [element, entries] : back.elements())
        for (const auto& [name, value] : entries)
            got[element][name] = value.text();
    if (got != expected)
        __builtin_trap();
}

void check_skin(const std::string& path)
{
    vanto::quobel::Skin skin(nullptr, path, "en", "", true);
    for (const auto& [key, value] : skin.raw_values()) {
        const std::size_t at = key.rfind("/@");
        const std::string element = at == std::string::npos ? key : key.substr(0, at);
        const std::string name = at == std::string::npos ? std::string("x") : key.substr(at + 2);
        (void)skin.position(element);
        (void)skin.dimensions(element);
        (void)skin.offset(element);
        (void)skin.color(element);
        (void)skin.bool_value(element, name, false);
        (void)skin.string_value(element, name);
        (void)skin.float_value(element, name, 1.0f);
        (void)skin.int_value(element, name, 1);
        try {
            (void)skin.value_exist(key);
        } catch (const std::exception&) {
            if (key.find('@') != std::string::npos)
                __builtin_trap(); // only a key without "@" is refused
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzScratch scratch("vorlane-fuzz-config-");
    const std::string path = scratch.Write("in.cfg.xml", data, size);
    if (path.empty())
        return 0;
    check_config(path, scratch.PathOf("out.cfg.xml"));
    check_skin(path);
    return 0;
}
