/*
 * Shares images between users through one locked map from folder plus extensionless name to an
 * image and its use count. Getting a texture loads it on the first request and raises the count
 * afterwards; releasing lowers the count and drops the entry at zero. The lookups leave the count
 * alone.
 */
#include "quobel/animation/TextureCache.h"

#include "platform/window/MessageBox.h"
#include "vanto/LogSink.h"
#include "vanto/log/Fallbacks.h"
#include "vanto/util/CodePages.h"

#include <map>
#include <mutex>
#include <utility>

namespace vanto::quobel::a3d {

namespace {

struct Cache {
    std::mutex lock;
    std::map<std::string, std::pair<ImageRef, int>> entries;
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

std::string base_name(const std::string& name)
{
    // Cuts at the last dot, so "wood.tga" and "wood.png" share the entry "wood".
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

ImageRef get_a3d_texture(const std::string& name, const std::string& folder, TextureImageSource* source, int mode)
{
    if (name.empty())
        return {};
    Cache& c = cache();
    // Held while the source loads, so the source must not call back into these functions: a
    // std::mutex cannot be locked twice by one thread.
    std::lock_guard<std::mutex> guard(c.lock);
    const std::string key = folder + base_name(name);
    auto it = c.entries.find(key);
    if (it != c.entries.end()) {
        // A cached empty image is a hit as well, so it is counted and not looked up again.
        ++it->second.second;
        return it->second.first;
    }
    ImageRef image = source != nullptr ? source->get_image(key, true) : ImageRef();
    if (!image) {
        // The mesh draws without its texture.
        note_fallback("image", key);
        const std::string text = "File :" + key + " not found!";
        // Both reporting modes return before the entry is made, so a later request asks the source
        // again. Other modes fall through and cache the empty image with a count of 1.
        if (mode == missing_log) {
            log_sink("animationA3d", LogSeverity::error, 0, text);
            return {};
        }
        if (mode == missing_message) {
            platform::MessageBoxRequest box;
            multibyte_to_wide(text.data(), static_cast<std::int32_t>(text.size()), box.text);
            box.caption = u"Error";
            platform::ShowMessageBox(box);
            return {};
        }
    }
    c.entries.emplace(key, std::make_pair(image, 1));
    return image;
}

void release_a3d_texture(const std::string& name, const std::string& folder)
{
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    auto it = c.entries.find(folder + base_name(name));
    if (it == c.entries.end())
        return;
    // Callers still holding the shared pointer keep the image alive after the entry goes.
    if (--it->second.second <= 0)
        c.entries.erase(it);
}

ImageRef find_a3d_texture(const std::string& name, const std::string& folder)
{
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    auto it = c.entries.find(folder + base_name(name));
    return it != c.entries.end() ? it->second.first : ImageRef();
}

int a3d_texture_count(const std::string& name, const std::string& folder)
{
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    auto it = c.entries.find(folder + base_name(name));
    return it != c.entries.end() ? it->second.second : 0;
}

} // namespace vanto::quobel::a3d
