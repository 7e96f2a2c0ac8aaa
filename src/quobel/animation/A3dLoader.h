#pragma once

// Loading an a3d animation by file name: the ".a3d" file through the pak
// layer, its textures through the texture cache, the ".snd" sound list
// beside it and the sound variants of every cue.

#include "quobel/animation/A3dModel.h"

#include <string>

namespace vanto::quobel {
class Skin;
}

namespace vanto::quobel::a3d {

// A texture of the cache found through the skin's image lookup (the
// language skin for a null skin).
ImageRef get_a3d_texture(const std::string& name, const std::string& folder, Skin* skin, int mode);

// The process-wide source of a3d textures: the language skin unless another is set.
TextureImageSource* a3d_texture_source();
void set_a3d_texture_source(TextureImageSource* source);

// Empty when the file does not exist or cannot be read.
AnimationRef load_a3d_animation(const std::string& file, int missing_texture_mode);
AnimationRef load_a3d_animation(const std::string& file, int missing_texture_mode, TextureImageSource* source);

} // namespace vanto::quobel::a3d
