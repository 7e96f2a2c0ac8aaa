/*
 * Null-tolerant lookups for the HUD's controls: a missing scene, picture name, application or
 * manager registry yields a null picture, a default size or false, so callers can build their
 * controls without checking for each of these themselves.
 */
#include "game/hud/HudSupport.h"

#include "game/scene/Scene.h"

#include "framework/app/KivoAppBase.h"
#include "quobel/PropertyManagers.h"

namespace vanto::quobel_game::vor_lane {

std::shared_ptr<Kivo::Image> hud_image(const Scene* scene, const std::string& name)
{
    if (scene == nullptr || name.empty())
        return nullptr;
    return scene->scene_image(name);
}

math::Dimensions2<int> hud_application_size()
{
    if (Kivo::gApp != nullptr)
        return {Kivo::gApp->width, Kivo::gApp->height};
    return {1024, 768};
}

bool has_property_manager(const std::string& id)
{
    const quobel::PropertyManagers* managers = quobel::PropertyManagers::instance();
    return managers != nullptr && managers->find(id) != nullptr;
}

} // namespace vanto::quobel_game::vor_lane
