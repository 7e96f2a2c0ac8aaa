#include "game/scene/SceneAssembly.h"

#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"

namespace vanto::quobel_game::vor_lane {

void create_scene_object(const NamedProperties&, const std::string&, std::shared_ptr<SceneObject>& out,
                         const std::string&)
{
    out.reset();
}

std::shared_ptr<Scene>& create_main_scene(const std::string& name, const SceneFactory& factory,
                                          std::shared_ptr<Scene>& out)
{
    out = factory(name);
    return out;
}

} // namespace vanto::quobel_game::vor_lane
