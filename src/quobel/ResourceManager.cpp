/*
 * Swaps the path in an image, font or sound record for its localized copy, then hands the record
 * to the framework's own loader. A group is loaded step by step: start_load resets the counters,
 * and load_next is then called until it answers false. The counters describe the group started
 * last.
 */
#include "quobel/ResourceManager.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/DDImage.h"
#include "quobel/AppPaths.h"
#include "quobel/PakFiles.h"
#include "quobel/gui/Skin.h"
#include "vanto/Exception.h"
#include "vanto/ScopeProfiler.h"

namespace vanto::quobel {

void ResourceManager::prefer_localized(Kivo::BaseRes* res)
{
    // The record is left untouched when the mapped path is the same or neither lookup finds a file
    // there.
    const std::string mapped = localized_data_path(res->path);
    if (mapped != res->path && (disk_file_matches(mapped) || file_exists(mapped)))
        res->path = mapped;
}

bool ResourceManager::DoLoadImage(Kivo::ImageRes* res)
{
    prefer_localized(res);
    return Kivo::ResourceManager::DoLoadImage(res);
}

bool ResourceManager::DoLoadFont(Kivo::FontRes* res)
{
    // System fonts name a face, not a file.
    if (!res->sysFont)
        prefer_localized(res);
    return Kivo::ResourceManager::DoLoadFont(res);
}

bool ResourceManager::DoLoadSound(Kivo::SoundRes* res)
{
    prefer_localized(res);
    return Kivo::ResourceManager::DoLoadSound(res);
}

void ResourceManager::start_load(const std::string& group)
{
    StartLoadResources(group);
    loaded_ = 0;
    total_ = GetNumResources(group);
    delayed_reported_ = false;
}

bool ResourceManager::load_next()
{
    ScopeProfiler scope("ResourceManager::load_next()");
    // Nothing is loaded here in this mode; a loop on load_next runs once, and a count of 0 of 12
    // jumps to 12 of 12.
    if (resource_delay_load()) {
        if (delayed_reported_)
            return false;
        delayed_reported_ = true;
        loaded_ = total_;
        return true;
    }
    if (LoadNextResource()) {
        ++loaded_;
        return true;
    }
    // A false from LoadNextResource can mean a failure as well as the end, so the error is tested
    // before the group is marked loaded.
    if (HadError())
        throw_runtime_error(SourceLocation{"ResourceManager", __LINE__, "vanto::quobel::ResourceManager::load_next"},
                            "Can't load resources" + GetErrorText());
    MarkGroupLoaded(GetCurrentGroup());
    return false;
}

Kivo::MemoryImage* ResourceManager::image_by_path(const std::string& path)
{
    Kivo::KivoAppBase* app = GetApp();
    if (!app)
        return nullptr;
    Kivo::MemoryImage* image = app->GetImage(localized_data_path(path), true);
    return image ? image : app->GetImage(path, true);
}

} // namespace vanto::quobel
