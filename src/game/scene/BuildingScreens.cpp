/*
 * Bundles the kind, building name and flag into one value and passes it with the scene to the
 * maker named by building_screen_maker, so this unit depends on no concrete screen class.
 */
#include "game/scene/BuildingScreens.h"

#include "game/session/ScreenMakers.h"
#include "quobel/gui/Control.h"

namespace vanto::quobel_game::vor_lane {

std::shared_ptr<quobel::Control> VNBuildingScreensFactory::create_screen(const std::string& kind,
                                                                         const std::string& building_name,
                                                                         Scene& scene, bool flag)
{
    return make_screen(building_screen_maker, &scene, BuildingScreenValues{kind, building_name, flag});
}

} // namespace vanto::quobel_game::vor_lane
