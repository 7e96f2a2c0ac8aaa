/*
 * Finds the animations a skin shows and keeps two caches of them, one of a3d animations and one of
 * AnimationData, both keyed by path. Each cache has its own mutex, shared by all skins and held
 * while an animation file is read, so a second thread waits and can then use the stored result.
 * The by-key methods first turn a layout key into a file name with string_value and put
 * data_folder() in front of it.
 */
#include "quobel/gui/Skin.h"

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "quobel/AppPaths.h"
#include "quobel/animation/A3dLoader.h"
#include "quobel/animation/AnimationData.h"
#include "quobel/animation/AnimationRender.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Fallbacks.h"

namespace vanto::quobel {

std::mutex& Skin::a3d_cache_lock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<a3d::Animation> Skin::get_a3d_animation(const std::string& path, bool no_cache)
{
    ScopeProfiler scope("Skin::get_a3d_animation");
    std::lock_guard guard(a3d_cache_lock());
    // A null entry is a hit too: a file that was missing once is not looked for again while the
    // entry stays. no_cache does not bypass this lookup, it only keeps a new result from being
    // stored.
    if (const auto it = a3d_cache_.find(path); it != a3d_cache_.end()) {
        ScopeProfiler cached("exists in cache");
        return it->second;
    }
    std::shared_ptr<a3d::Animation> animation;
    const std::string local = localized_data_path(path);
    {
        ScopeProfiler local_scope("load by resource_local_path");
        animation = a3d::load_a3d_animation(local, a3d::missing_silent);
    }
    // The original path is tried only when it differs, as a second attempt at the same file would
    // gain nothing.
    if (!animation && local != path) {
        ScopeProfiler original_scope("load by orig path");
        animation = a3d::load_a3d_animation(path, a3d::missing_silent);
    }
    if (!no_cache)
        a3d_cache_[path] = animation;
    return animation;
}

void Skin::clear_a3d_cache()
{
    std::lock_guard guard(a3d_cache_lock());
    // Animations already handed out live on through their shared_ptr.
    a3d_cache_.clear();
}

namespace {

std::shared_ptr<AnimationData> data_file_of(const std::string& image_path, const math::Dimensions2<int>* size)
{
    auto data = std::make_shared<AnimationOptimizedData>();
    if (!data->load(animation_data_path(image_path), size))
        return {};
    return data;
}

} // namespace

std::shared_ptr<AnimationData> Skin::animation_data(Kivo::Image* image, bool no_cache)
{
    if (image == nullptr)
        return {};
    std::lock_guard guard(animation_data_lock());
    // An image without a file has no key, so its data is built anew on each call and not cached.
    if (image->filePath.empty())
        return std::make_shared<AnimationRegularData>(*image);
    // Unlike in the a3d cache, a null entry is a miss here and the load is tried again.
    if (const auto it = animation_data_cache_.find(image->filePath); it != animation_data_cache_.end() && it->second)
        return it->second;
    const math::Dimensions2<int> size{image->GetWidth(), image->GetHeight()};
    std::shared_ptr<AnimationData> data = data_file_of(image->filePath, &size);
    if (!data)
        data = std::make_shared<AnimationRegularData>(*image);
    if (!no_cache)
        animation_data_cache_[image->filePath] = data;
    return data;
}

std::shared_ptr<AnimationData> Skin::animation_data(const std::string& path, bool no_cache)
{
    {
        // The lock must end with this block: the image overload called below takes the same
        // non-recursive mutex and would deadlock.
        std::lock_guard guard(animation_data_lock());
        if (const auto it = animation_data_cache_.find(path); it != animation_data_cache_.end() && it->second)
            return it->second;
        if (std::shared_ptr<AnimationData> data = data_file_of(path, nullptr)) {
            if (!no_cache)
                animation_data_cache_[path] = data;
            return data;
        }
    }
    std::shared_ptr<Kivo::MemoryImage> image = get_image(path, true);
    if (!image)
        return {};
    return animation_data(image.get(), no_cache);
}

std::shared_ptr<a3d::AnimationRender> Skin::animation_by_key(const std::string& path, std::set<std::string>* paths)
{
    const std::string value = string_value(path, "path");
    // Takes the value when the caller passes no set. The value is recorded before it is checked,
    // so an empty one enters the set too.
    std::set<std::string> unused;
    (paths ? *paths : unused).insert(value);
    auto player = std::make_shared<a3d::AnimationRender>();
    if (value.empty())
        return player;
    // The layout names an animation that is not there: the player is empty.
    if (a3d::AnimationRef animation = a3d::load_a3d_animation(data_folder() + value, a3d::missing_message))
        player->set_animation(animation);
    else
        note_fallback("animation", data_folder() + value);
    return player;
}

// Reads the data file afresh, without the cache or its lock, and falls back to regular data made
// from size and grid, so the result is never null.
std::shared_ptr<AnimationData> Skin::animation_data(const std::string& path, math::Dimensions2<int> size,
                                                       math::Dimensions2<int> grid)
{
    if (!path.empty())
        if (std::shared_ptr<AnimationData> data = data_file_of(path, nullptr))
            return data;
    return std::make_shared<AnimationRegularData>(size, grid);
}

ParticleParams Skin::particle_parameters(const std::string& path)
{
    return load_particle_params(data_folder() + string_value(path, "psi"));
}

} // namespace vanto::quobel
