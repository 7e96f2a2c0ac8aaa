#pragma once

// The town map of a new game: the scene with its standard objects, one map
// object per entry of the scene's resource list laid out from the level's
// layer positions, and the tutorial last.

#include "game_framework/NamedProperties.h"

#include <functional>
#include <memory>
#include <string>

namespace vanto::quobel_game::vor_lane {

class Scene;
class SceneObject;

using SceneFactory = std::function<std::shared_ptr<Scene>(const std::string&)>;

// Sets `out` to the map object that the "object_type" of the object's
// property node (default: the layout record's, else "image") makes, laid
// out from `layout`; empty for a type that makes none.
void create_scene_object(const NamedProperties& layout, const std::string& scene_name,
                         std::shared_ptr<SceneObject>& out, const std::string& object_name);

// Fills `out` with the scene `name` made by `factory` and returns it.
std::shared_ptr<Scene>& create_main_scene(const std::string& name, const SceneFactory& factory,
                                          std::shared_ptr<Scene>& out);

} // namespace vanto::quobel_game::vor_lane
