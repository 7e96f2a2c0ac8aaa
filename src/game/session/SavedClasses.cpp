#include "game/session/SavedClasses.h"

#include "game/duel/DuelSpells.h"
#include "game/hero/HeroClasses.h"
#include "game/minigames/GatherGold.h"
#include "game/minigames/Teleport.h"
#include "game/scene/DialogBridge.h"
#include "game/scene/SceneObject.h"
#include "game/session/Game.h"
#include "game/tasks/SavedParts.h"
#include "game/tasks/TaskClasses.h"
#include "game/town/TownFactories.h"
#include "game/tutorial/TutorialSceneObject.h"

namespace vanto::quobel_game::vor_lane {

namespace {

// The plain scene object has no unit of saved classes of its own.
const SavedClass<SceneObject> scene_object_factory("SceneObject");

} // namespace

bool saved_game_classes_linked()
{
    // The game's unit makes scenes, so the scene's unit (the factories of the
    // scene, its input handler and its resources object) comes with it, and
    // the scene's unit files the interface object (whose unit has its own).
    return game_classes_linked() && task_classes_linked() && hero_classes_linked() &&
           tutorial_classes_linked() && duel_classes_linked() && town_factories_linked() &&
           dialog_bridge_classes_linked() && gather_gold_classes_linked() && teleport_classes_linked();
}

} // namespace vanto::quobel_game::vor_lane
