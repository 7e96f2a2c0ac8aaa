/*
 * Registers the hero's saved class through a namespace-scope constant, and offers a function whose
 * call links that constant in.
 */
#include "game/hero/HeroClasses.h"

#include "game/hero/HeroSceneObject.h"
#include "game/tasks/SavedParts.h"

namespace vanto::quobel_game::vor_lane {

namespace {
const SavedClass<HeroSceneObject> hero_scene_object("HeroSceneObject");
} // namespace

bool hero_classes_linked()
{
    return true;
}

} // namespace vanto::quobel_game::vor_lane
