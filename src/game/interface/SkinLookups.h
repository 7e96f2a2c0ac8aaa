#pragma once

// The lookups every screen of the game makes in the skin and the layouts:
// whether the common layout manager is installed, the skin's texts, and
// the scene's pictures as an image loader for spots.

#include "game/interface/RequirementTexts.h"

#include <memory>
#include <string>

namespace vanto::quobel_game {
class BaseImageLoader;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

// The common layout manager exists (without it nothing is laid out).
bool has_common_layout();
// The skin's text of the key; the key itself without a skin.
std::u16string skin_text(const std::string& key);
// The same with its "%name%" parameters filled.
std::u16string skin_format(const std::string& key, const TextParams& params);
// The scene's pictures by resource name; the scene outlives the loader.
std::shared_ptr<BaseImageLoader> make_scene_image_loader(const Scene& scene);

} // namespace vanto::quobel_game::vor_lane
