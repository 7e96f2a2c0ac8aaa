#pragma once

// The configuration stores: settings named by paths such as "app/@dt" (an
// element path, "/@" and an attribute name), read from and written to XML
// files.  The application store holds the read-only settings of
// config/<name>.cfg.xml beside the executable, the user store the user's
// settings of config/<name>_user.cfg.xml in the per-user folder.
//
// Setting objects register with a store when they are constructed (as
// static objects, before main); fill_defaults then writes every default the
// file lacks, so the saved file lists every setting.

#include "quobel/ConfigAttribute.h"

#include <map>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

namespace vanto::quobel {

class BasicConfigValue;

class ConfigStore {
public:
    using Entry = std::pair<std::string, ConfigAttribute>; // attribute name, value
    using Elements = std::map<std::string, std::vector<Entry>>;

    static ConfigStore& application();
    static ConfigStore& user();

    // Clears the elements (not the registered values) and reads the file
    // through the framework's XML reader (archives first).  False when it
    // cannot be opened; a syntax error keeps what was read before it.
    bool load(const std::string& path);
    // Writes the file through a temporary file that then replaces it; false
    // (and a log line) when that fails, the old file left as it was.
    bool save(const std::string& path) const;
    // The bytes save writes.
    std::string xml_text() const;

    void register_value(BasicConfigValue* value);
    void unregister_value(BasicConfigValue* value);
    // Syncs every registered value in registration order; true when any of
    // them had to write its default.
    bool fill_defaults();

    bool exists(const std::string& path) const;
    // True when the store holds no setting at all.
    bool empty() const { return elements_.empty(); }
    // The first entry of the path's element with the attribute's name.
    ConfigAttribute* find(const std::string& path);
    const ConfigAttribute* find(const std::string& path) const;
    // Appends an entry, without looking for an existing one.
    void set(const std::string& path, const ConfigAttribute& value);

    // Setters replace the found entry's text or add one; getters give the
    // default for a missing path and raise for a text that does not convert.
    void set_float(const std::string& path, float value);
    float get_float(const std::string& path, float default_value) const;
    void set_int(const std::string& path, int value);
    int get_int(const std::string& path, int default_value) const;
    void set_uint(const std::string& path, unsigned int value);
    unsigned int get_uint(const std::string& path, unsigned int default_value) const;
    void set_config_bool(const std::string& path, bool value);
    bool get_config_bool(const std::string& path, bool default_value) const;

    const Elements& elements() const { return elements_; }
    const std::vector<BasicConfigValue*>& values() const { return values_; }

private:
    template <typename T>
    void set_typed(const std::string& path, T value);
    template <typename T>
    T get_typed(const std::string& path, T default_value) const;

    std::vector<BasicConfigValue*> values_;
    Elements elements_;
};

// The element path and the attribute name of a setting path: the text
// before the character in front of the last "@", and the text after it.
std::pair<std::string, std::string> split_config_path(const std::string& path);

// A switch of either store: a missing entry is created as "true" or
// "false", one that is there becomes "1" or "0"; "true" and "1" read as
// true, any other text as false, a missing entry as the default.
void set_config_bool(ConfigStore& store, const std::string& path, const bool& value);
bool get_config_bool(const ConfigStore& store, const std::string& path, const bool& default_value);

// The setting's value, or the default (with a log line naming the path and
// the text) when the stored text does not convert.
int read_setting(const ConfigStore& store, const std::string& path, int default_value);
unsigned int read_setting(const ConfigStore& store, const std::string& path, unsigned int default_value);
float read_setting(const ConfigStore& store, const std::string& path, float default_value);
bool read_setting(const ConfigStore& store, const std::string& path, bool default_value);

class BasicConfigValue {
public:
    virtual ~BasicConfigValue() = default;
    // Makes sure the store has the path, then reads it; true when the
    // default had to be written.
    virtual bool sync() = 0;
};

// A setting of the application store.  Its value is the default until the
// configuration is loaded, except a switch's (bool), which reads false
// until then.
template <typename T>
class ConfigValueReadOnly : public BasicConfigValue {
public:
    ConfigValueReadOnly(std::string path, T default_value)
        : default_(default_value), value_(std::is_same_v<T, bool> ? T{} : default_value), path_(std::move(path))
    {
        ConfigStore::application().register_value(this);
    }
    ~ConfigValueReadOnly() override { ConfigStore::application().unregister_value(this); }
    ConfigValueReadOnly(const ConfigValueReadOnly&) = delete;
    ConfigValueReadOnly& operator=(const ConfigValueReadOnly&) = delete;

    bool sync() override
    {
        ConfigStore& store = ConfigStore::application();
        bool wrote = false;
        if (!store.exists(path_)) {
            write_default(store);
            wrote = true;
        }
        value_ = read_setting(store, path_, default_);
        return wrote;
    }

    T value() const { return value_; }
    operator T() const { return value_; }
    T default_value() const { return default_; }
    void set_default(T value) { default_ = value; }
    const std::string& path() const { return path_; }

private:
    void write_default(ConfigStore& store)
    {
        if constexpr (std::is_same_v<T, bool>)
            store.set_config_bool(path_, default_);
        else if constexpr (std::is_same_v<T, float>)
            store.set_float(path_, default_);
        else
            store.set_int(path_, default_);
    }

    T default_;
    T value_;
    std::string path_;
};

// The layer's settings.
extern ConfigValueReadOnly<float> app_dt;                     // "app/@dt", seconds
extern ConfigValueReadOnly<bool> app_dt_fixed;                // "app/@dt_fixed"
extern ConfigValueReadOnly<bool> use_visual_property_holders; // "app/@use_visual_property_holders"
extern ConfigValueReadOnly<int> mouse_hover_time;             // "app/@mouse_hover_time", ms, -1 host default
extern ConfigValueReadOnly<bool> save_window_pos;             // "app/@save_window_pos"

// Replaces the default of "app/@dt" (before the configuration is loaded).
void set_app_dt(float seconds);

} // namespace vanto::quobel
