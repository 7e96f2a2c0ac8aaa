#pragma once

// The process-wide a3d texture cache: textures shared by folder and base
// name, counted per map that holds them.

#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel::a3d {

using ImageRef = std::shared_ptr<Kivo::Image>;

// Where textures come from (the skin's image lookup).
class TextureImageSource {
public:
    virtual ~TextureImageSource() = default;
    virtual ImageRef get_image(const std::string& path_without_extension, bool no_cache) = 0;
};

// Missing-texture modes: a log line, a message box, or cached empty silently.
enum MissingTexture { missing_log = 0, missing_message = 1, missing_silent = 2 };

ImageRef get_a3d_texture(const std::string& name, const std::string& folder, TextureImageSource* source, int mode);
void release_a3d_texture(const std::string& name, const std::string& folder);
ImageRef find_a3d_texture(const std::string& name, const std::string& folder);
// The count the cache holds for a texture (0 when absent).
int a3d_texture_count(const std::string& name, const std::string& folder);

} // namespace vanto::quobel::a3d
