#pragma once

// What the scene's controls share: an image loader over the scene's own
// pictures, the skin's texts and the scene's action dispatch.

#include "game/base/SkinText.h"
#include "game_framework/gui/ResourceLoaders.h"

#include <memory>
#include <string>

namespace vanto::quobel {
class Tooltip;
}

namespace vanto::quobel_game::gui {
class SpotsPanel;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

// Loads the scene's pictures by resource name (Scene::scene_image); the
// scene must outlive the loader.
std::shared_ptr<BaseImageLoader> scene_picture_loader(const Scene& scene);

} // namespace vanto::quobel_game::vor_lane

namespace vanto::quobel_game::logic {
struct BaseAction;
}

namespace vanto::quobel_game::vor_lane {

// Dispatches through the scene's session; nothing while the scene is in no
// game attached to one.
void dispatch_scene_action(const Scene& scene, const logic::BaseAction& action);

} // namespace vanto::quobel_game::vor_lane
