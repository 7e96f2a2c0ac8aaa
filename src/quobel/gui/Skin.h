#pragma once

// The skin: the process-wide store from which controls and screens read
// their layout values (positions, sizes, colours, flags, numbers, image
// paths, font ids) by a skin path, through which screens load and release
// resource groups, which looks images and fonts up with caches, and which
// holds the language documents of the game's texts.
//
// Two instances live for the whole run: the language skin (instance(),
// over the language property manager, holding the language documents) and
// the common skin (common_instance(), over the common property manager).
// A value N of the element at path P has the key P + "/@" + N.  Every
// reader asks the property system first and falls back to the raw values
// read from the skin's XML file; a raw value is then registered as a
// property, so the layout editor sees every value that was read.
//
// Locks, always taken in this order: animation data, image cache.

#include "framework/display/SharedImageRef.h"
#include "quobel/animation/ParticleEmitter.h"
#include "framework/graphics/Color.h"
#include "quobel/xml/Document.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"
#include "vanto/math/Vector2.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace Kivo {
class Font;
class ImageFont;
class MemoryImage;
class ResourceManager;
} // namespace Kivo

namespace vanto::quobel {

namespace a3d {
class Animation;
class AnimationRender;
} // namespace a3d
class AnimationData;

template <typename T>
class ConfigValueReadOnly;
class QuobelPropertyHolder;

// "debug/@create_path_in_language_xml": missing texts are created in the
// language document as they are looked up.
extern ConfigValueReadOnly<bool> create_path_in_language_xml;

class Skin {
public:
    using RawValues = std::map<std::string, std::u16string>;
    using Replacements = std::map<std::u16string, std::u16string>;

    // Language skin only (a language document path given): the resource
    // manager parses the resources file and the language resources file.
    // The raw values are read from the properties file, the document from
    // its path; missing files leave them empty.
    Skin(Kivo::ResourceManager* resources, const std::string& properties_path, const std::string& language_id,
         const std::string& language_document_path, bool common_manager);
    ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // --- Instances and settings ---------------------------------------------
    // Each replaces an earlier instance of its kind.
    static void create_instance(Kivo::ResourceManager* resources);
    static void create_common_instance(Kivo::ResourceManager* resources);
    static Skin* instance();
    static Skin* common_instance();
    // Deletes both instances.
    static void destroy_instances();

    static void set_language_properties_path(const std::string& path);
    static void set_common_properties_path(const std::string& path);
    static void set_language_id(const std::string& id);
    static const std::string& language_id();
    static void set_language_document_path(const std::string& path);
    static void set_resources_file(const std::string& path);
    static void set_language_resources_file(const std::string& path);
    // "/" is appended unless the folder ends in "/" or "\".
    static void set_data_folder(const std::string& folder);
    static const std::string& data_folder();
    static void set_layout_size(int width, int height);
    static math::Dimensions2<int> layout_size();

    // "lang_property_manager_id" or "common_property_manager_id".
    const char* manager_id() const;
    bool common_manager() const { return common_manager_; }
    Kivo::ResourceManager* resource_manager() const { return resources_; }

    // --- Raw values -----------------------------------------------------------
    // Adds the values of an XML file: a start tag's attribute b of element e
    // in section s gets the key s + "/" + e + "/@" + b, a text the key of its
    // section; later records replace earlier ones.
    void read_raw_values(const std::string& path);
    // The text under P + "/@" + N, or the default.
    std::string raw_value(const std::string& path, const std::string& name, const std::string& default_value = {}) const;
    const RawValues& raw_values() const { return raw_values_; }

    // --- Layout values ----------------------------------------------------------
    math::Point2<int> position(const std::string& path);
    math::Dimensions2<int> dimensions(const std::string& path);
    math::Vector2<int> offset(const std::string& path);
    Kivo::Color color(const std::string& path);
    // True for the word true in any letter case.
    bool bool_value(const std::string& path, const std::string& name, bool default_value);
    std::string string_value(const std::string& path, const std::string& name, const std::string& default_value = {});
    // Raises "Attempt to read incorrect value of parameter ..." for a value
    // that is not a number, or a missing one without a default.
    float float_variator_(const std::string& path, const std::string& name, bool has_default, float default_value);
    float float_value(const std::string& path, const std::string& name);
    float float_value(const std::string& path, const std::string& name, float default_value);
    // The float value truncated toward zero.
    int int_value(const std::string& path, const std::string& name);
    int int_value(const std::string& path, const std::string& name, int default_value);
    // Takes a whole key; raises for a key without "@".
    bool value_exist(const std::string& key);
    bool value_exists(const std::string& path, const std::string& name);
    bool string_value_if_exists(const std::string& path, const std::string& name, std::string& out);

    // --- Language texts -------------------------------------------------------
    // The text at an element path or an attribute path (one holding "/@");
    // a missing text gives the path itself. A text found is remembered by
    // its path until the document changes; the document changes only
    // through these methods, each of which forgets what was remembered.
    std::u16string text(const std::string& path);
    std::u16string format_text(const std::string& path, const Replacements& replacements);
    // Every occurrence of each key, in the map's order, replaced by its
    // value, the search going on after each inserted value.
    static void replace_placeholders(std::u16string& text, const Replacements& replacements);
    void set_text(const std::string& path, const std::u16string& text);
    bool text_exists(const std::string& path) const;
    bool attribute_text_exists(const std::string& path, const std::string& name) const;
    // Loads the fallback document (refused for the current document's own file).
    void load_language(const std::string& path);
    bool save_language();
    static std::string element_part(const std::string& path);
    static std::string attribute_part(const std::string& path);
    const xml::Document& language_document() const { return document_; }
    const std::string& language_document_path() const { return document_path_; }
    const xml::Document* fallback_document() const { return fallback_.get(); }

    // --- Resources ------------------------------------------------------------
    // Raises with the manager's error text when the group does not load;
    // does nothing while resources load on demand.
    void load_resources(const std::string& group);
    void unload_resources(const std::string& group);
    // Group-loaded images and fonts; image and font raise "Image resource
    // not found: %s" and "Font resource not found: %s", the find forms give
    // empty or null.
    Kivo::SharedImageRef image(const std::string& id);
    Kivo::SharedImageRef find_image(const std::string& id);
    Kivo::Font* font(const std::string& id);
    Kivo::Font* find_font(const std::string& id);
    // An image file, the localized copy first, remembered in the cache (a
    // failure too, unless no_cache is set).
    std::shared_ptr<Kivo::MemoryImage> get_image(const std::string& path, bool no_cache = false);
    // An image font from a descriptor file, the localized copy first; empty
    // when neither exists.
    std::shared_ptr<Kivo::ImageFont> load_image_font(const std::string& path);
    void clear_image_cache();

    // Resources named by skin keys; the "path" value goes into `paths`.
    std::string image_path(const std::string& path, std::set<std::string>* paths = nullptr);
    std::shared_ptr<Kivo::MemoryImage> image_by_key(const std::string& path, bool no_cache = false,
                                                    std::set<std::string>* paths = nullptr);
    // Null for an empty "id"; raises for an id that names no font.
    Kivo::Font* font_by_key(const std::string& path);

    // --- Animations --------------------------------------------------------------
    // A whole a3d animation, the localized file first, loaded with silent
    // missing textures and remembered (a failure too, unless no_cache is set).
    std::shared_ptr<a3d::Animation> get_a3d_animation(const std::string& path, bool no_cache = false);
    void clear_a3d_cache();
    // The frames of an image: "_anim.dat" beside its file, else its grid.
    std::shared_ptr<AnimationData> animation_data(Kivo::Image* image, bool no_cache = false);
    // The same from a path: the cache, the "_anim.dat" file, else the image's.
    std::shared_ptr<AnimationData> animation_data(const std::string& path, bool no_cache = false);
    // The "_anim.dat" file of a path when there is one, else a grid of that
    // size; never cached.
    std::shared_ptr<AnimationData> animation_data(const std::string& path, math::Dimensions2<int> size,
                                                      math::Dimensions2<int> grid);
    // A new player of the animation named by the "path" value (no cache).
    std::shared_ptr<a3d::AnimationRender> animation_by_key(const std::string& path,
                                                           std::set<std::string>* paths = nullptr);
    // The particle record named by the "psi" value, from the data folder.
    ParticleParams particle_parameters(const std::string& path);

    // The process-wide cache locks.
    static std::mutex& animation_data_lock();
    static std::mutex& image_cache_lock();
    static std::mutex& a3d_cache_lock();

private:
    // The holder of P in this skin's manager; null while that manager is not
    // registered (the raw values are then used alone).
    std::unique_ptr<QuobelPropertyHolder> holder(const std::string& path) const;
    template <typename T, typename Parse, typename Register>
    T layout_value(const std::string& path, const char* name, const T& default_value, Parse parse, Register reg);
    void adopt_fallback_text(const std::string& path);
    // The remembered text of a path into `out`; false when none is.
    bool remembered_text(const std::string& path, std::u16string& out) const;
    void remember_text(const std::string& path, const std::u16string& text);
    void forget_texts();

    bool common_manager_;
    std::string document_path_;
    RawValues raw_values_;
    xml::Document document_;
    std::unique_ptr<xml::Document> fallback_;
    // The texts found in the document by path, before any replacement.
    mutable std::mutex texts_lock_;
    std::unordered_map<std::string, std::u16string> texts_;
    std::string language_id_;
    Kivo::ResourceManager* resources_;
    std::map<std::string, std::shared_ptr<Kivo::MemoryImage>> image_cache_;
    std::map<std::string, std::shared_ptr<a3d::Animation>> a3d_cache_;
    std::map<std::string, std::shared_ptr<AnimationData>> animation_data_cache_;
};

// On-demand resource lookups (set at start-up).
void set_resource_delay_load(bool delay);
bool resource_delay_load();

} // namespace vanto::quobel
