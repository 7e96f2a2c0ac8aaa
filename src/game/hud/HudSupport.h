#pragma once

// What the HUD's controls share: the layout root, the pictures of the scene,
// the size of the application and the test for a property manager.

#include "vanto/math/Dimensions2.h"

#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

inline const std::string interface_layout_root = "root/gui/interface";

// The scene's picture of that name; empty without a scene or a name.
std::shared_ptr<Kivo::Image> hud_image(const Scene* scene, const std::string& name);
// The running application's width and height; 1024 x 768 without one.
math::Dimensions2<int> hud_application_size();
// Layout holders need their manager: without it the HUD keeps its defaults.
bool has_property_manager(const std::string& id);

} // namespace vanto::quobel_game::vor_lane
