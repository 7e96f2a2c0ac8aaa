#pragma once

// The tooltip of the building under the pointer, as the town's buildings
// drive it: on entering (no dialog shown) the building asks for it to be
// shown, on leaving for it to go, and it keeps the picture, which it kills
// while something else has the player's attention and hides and shows to
// blink it.  The start installs the tooltip that composes the picture;
// without one a building shows none.

#include "game/town/SceneObjectRenderable.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <string>

namespace vanto::quobel_game::vor_lane {

class Scene;

// What the tooltip reads of the building.
struct TooltipBuilding {
    std::string name;
    bool enabled = true;
    std::u16string disabled_reason;
    // The way point at its door.
    std::string subject_point;
    // A click filter is set: a click may do nothing, so no walk is
    // previewed.
    bool click_filtered = false;
    math::Point2<int> position{0, 0};
    // The building's picture; null when it has none (hovered through its
    // input area alone).
    const SceneObjectRenderableInterface* renderable = nullptr;
};

struct BuildingTooltipHooks {
    // Puts up the building's tooltip in place of the one shown before and
    // gives it back.
    std::shared_ptr<ImageSceneObjectRenderable> (*show)(Scene& scene, const TooltipBuilding& building,
                                                        const std::shared_ptr<ImageSceneObjectRenderable>& shown) =
        nullptr;
    // Takes the tooltip down and drops it.
    void (*leave)(Scene& scene, std::shared_ptr<ImageSceneObjectRenderable>& tooltip) = nullptr;
};

// Replaces the hooks installed before; empty hooks remove them.
void install_building_tooltip(BuildingTooltipHooks hooks);
const BuildingTooltipHooks& building_tooltip();

} // namespace vanto::quobel_game::vor_lane
