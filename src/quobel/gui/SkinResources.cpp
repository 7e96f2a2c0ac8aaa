/*
 * Looks up a skin's images and fonts in two places: the resource manager, by id, and files, by
 * path. The find_ methods report a miss with an empty result, while image() and font() throw. File
 * images go through get_image, which caches them under a lock; the by-key methods read an id or
 * file name from the layout and then use these same routes or, for image_path, just build the
 * path. resource_delay_load() decides which manager calls are used and whether load_resources
 * loads at all.
 */
#include "quobel/gui/Skin.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/fonts/FontHost.h"
#include "framework/fonts/ImageFont.h"
#include "framework/resources/ResourceManager.h"
#include "quobel/AppPaths.h"
#include "quobel/PakFiles.h"
#include "vanto/Exception.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Channels.h"
#include "vanto/log/Fallbacks.h"

namespace vanto::quobel {

namespace {

std::mutex& resource_group_lock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<Kivo::MemoryImage> load_app_image(const std::string& path)
{
    if (!Kivo::gApp)
        return {};
    // The shared_ptr takes ownership of the pointer and deletes the image when its last holder
    // lets go.
    return std::shared_ptr<Kivo::MemoryImage>(Kivo::gApp->GetImage(path, true));
}

} // namespace

std::mutex& Skin::animation_data_lock()
{
    static std::mutex lock;
    return lock;
}

std::mutex& Skin::image_cache_lock()
{
    static std::mutex lock;
    return lock;
}

void Skin::load_resources(const std::string& group)
{
    std::lock_guard guard(resource_group_lock());
    // In delay mode the group is left unloaded, and find_image and find_font use different manager
    // calls to match.
    if (resource_delay_load() || !resources_)
        return;
    if (resources_->LoadResources(group))
        return;
    // The text is fetched while the lock is held, so another load_resources call cannot replace
    // it. It is logged first, so it is on record even if a caller swallows the exception.
    const std::string error = resources_->GetErrorText();
    error_log().line() << error << std::endl;
    throw_runtime_error(SourceLocation{"Skin", __LINE__, "vanto::quobel::Skin::load_resources"}, error);
}

void Skin::unload_resources(const std::string& group)
{
    if (resources_)
        resources_->DeleteResources(group);
}

Kivo::SharedImageRef Skin::find_image(const std::string& id)
{
    if (!resources_)
        return {};
    return resource_delay_load() ? resources_->GetImageRef(id) : resources_->FindImageRef(id);
}

Kivo::SharedImageRef Skin::image(const std::string& id)
{
    Kivo::SharedImageRef found = find_image(id);
    if (!found.GetImage())
        throw_runtime_error(SourceLocation{"Skin", __LINE__, "vanto::quobel::Skin::image"},
                            "Image resource not found: " + id);
    return found;
}

Kivo::Font* Skin::find_font(const std::string& id)
{
    if (!resources_)
        return nullptr;
    return resource_delay_load() ? resources_->FindFont(id) : resources_->FindLoadedFont(id);
}

Kivo::Font* Skin::font(const std::string& id)
{
    Kivo::Font* found = find_font(id);
    if (!found)
        throw_runtime_error(SourceLocation{"Skin", __LINE__, "vanto::quobel::Skin::font"},
                            "Font resource not found: " + id);
    return found;
}

std::shared_ptr<Kivo::MemoryImage> Skin::get_image(const std::string& path, bool no_cache)
{
    ScopeProfiler scope("Skin::get_image");
    std::lock_guard guard(image_cache_lock());
    // A stored null is a hit, so a missing picture is searched for once and stays missing until
    // the cache is cleared, even if the file appears later. The key is the path as requested, not
    // the localized one.
    if (const auto it = image_cache_.find(path); it != image_cache_.end()) {
        ScopeProfiler cached("exists in cache");
        return it->second;
    }
    std::shared_ptr<Kivo::MemoryImage> image;
    const std::string local = localized_data_path(path);
    {
        ScopeProfiler local_scope("load by resource_local_path");
        image = load_app_image(local);
    }
    if (!image && local != path) {
        ScopeProfiler original_scope("load by orig path");
        image = load_app_image(path);
    }
    if (!no_cache)
        image_cache_[path] = image;
    return image;
}

std::shared_ptr<Kivo::ImageFont> Skin::load_image_font(const std::string& path)
{
    if (path.empty())
        return {};
    Kivo::FontHost* host = Kivo::gApp ? static_cast<Kivo::FontHost*>(Kivo::gApp) : Kivo::GetFontHost();
    // Descriptors may lie in the archives as well as on disk.
    const std::string local = localized_data_path(path);
    // Existence is tested before construction, so a missing descriptor gives a null pointer and
    // not a font without a file. The localized file wins over the original. Nothing is cached:
    // each successful call builds a new font.
    if (file_exists(local))
        return std::make_shared<Kivo::ImageFont>(host, local);
    if (file_exists(path))
        return std::make_shared<Kivo::ImageFont>(host, path);
    return {};
}

void Skin::clear_image_cache()
{
    std::lock_guard guard(image_cache_lock());
    image_cache_.clear();
}

std::string Skin::image_path(const std::string& path, std::set<std::string>* paths)
{
    const std::string value = string_value(path, "path");
    std::set<std::string> unused;
    (paths ? *paths : unused).insert(value);
    // With the folder "data/" and the value "ui/a.png" this gives "data/ui/a.png"; an empty value
    // gives just "data/".
    return data_folder() + value;
}

std::shared_ptr<Kivo::MemoryImage> Skin::image_by_key(const std::string& path, bool no_cache,
                                                      std::set<std::string>* paths)
{
    const std::string value = string_value(path, "path");
    std::set<std::string> unused;
    (paths ? *paths : unused).insert(value);
    // An empty name means that no picture is wanted, so no fallback is noted, unlike for a named
    // file that cannot be loaded.
    if (value.empty())
        return {};
    std::shared_ptr<Kivo::MemoryImage> image = get_image(data_folder() + value, no_cache);
    // The layout names a picture that is not there: nothing is drawn.
    if (!image)
        note_fallback("image", data_folder() + value);
    return image;
}

Kivo::Font* Skin::font_by_key(const std::string& path)
{
    const std::string id = string_value(path, "id");
    // An empty id means no font and gives null, but an id the manager does not know throws in
    // font().
    return id.empty() ? nullptr : font(id);
}

} // namespace vanto::quobel
