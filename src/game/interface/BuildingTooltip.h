#pragma once

// The tooltip of the building under the pointer: the building's name and
// description, whether the hero works there, the current task that leads
// there and a course or spell still being learned there; for a locked
// building, why it cannot be entered.  It is composed once, when the
// pointer enters the building, into one picture drawn over the map, and the
// HUD previews what walking there would cost.  The start installs
// show_building_tooltip and leave_building_tooltip as the town's building
// tooltip.

#include "game/town/BuildingTooltipHooks.h"
#include "game/town/SceneObjectRenderable.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class MemoryImage;
}

namespace vanto::quobel_game::vor_lane {

class BaseTaskSceneObject;
class Scene;
class SkillCoursesSceneObject;
class SpellsSceneObject;

// One spot of the tooltip's text panel: the suffix of its layout node, its
// text (empty for a spot whose node holds its content) and its offset.
struct TooltipLine {
    std::string suffix;
    std::u16string text;
    math::Point2<int> offset{0, 0};
};

// "root/gui/game_screens/game/building_info": the tooltip's spots are laid
// out under it, each at this path followed by its suffix.
std::string building_info_layout_path();

// What the tooltip's lines tell of the hero.
struct TooltipFacts {
    // The building of the hero's job; empty without one.
    std::string job_building;
    // The current tasks in their order.
    std::vector<std::shared_ptr<BaseTaskSceneObject>> tasks;
    const SkillCoursesSceneObject* courses = nullptr;
    const SpellsSceneObject* spells = nullptr;
};
TooltipFacts tooltip_facts(const Scene& scene);

// The text panel's spots in drawing order.
std::vector<TooltipLine> building_tooltip_lines(const TooltipFacts& facts, const TooltipBuilding& building);

// The finished picture: the framed text panel and, for an open building,
// its job icon, with the scene's pictures and the game's fonts.  Its size
// is the panel's, from its top-left spot.
std::shared_ptr<Kivo::MemoryImage> compose_building_tooltip(Scene& scene, const TooltipFacts& facts,
                                                            const TooltipBuilding& building);

// Where a tooltip of that size goes: centred on the building's picture (on
// its position without one), moved by the building's "offset" and kept in
// the window.
math::Point2<int> place_building_tooltip(const TooltipBuilding& building, const math::Dimensions2<int>& size,
                                         const math::Dimensions2<int>& window);

// The application window's size; 1024 x 768 without an application.
math::Dimensions2<int> tooltip_window_size();

// Kills the tooltip shown before, composes, places and posts the new one
// (render layer 0, level 2) and gives it back; then previews the walk to an
// open building on the HUD: what would be left of the hero's time units and
// where his morale would stand.  No preview while the hero walks, when he
// stands at the door, when a click filter is set or when no route leads
// there.
std::shared_ptr<ImageSceneObjectRenderable> show_building_tooltip(
    Scene& scene, const TooltipBuilding& building, const std::shared_ptr<ImageSceneObjectRenderable>& shown);
// Kills and drops the tooltip and clears the HUD's previews.
void leave_building_tooltip(Scene& scene, std::shared_ptr<ImageSceneObjectRenderable>& tooltip);

} // namespace vanto::quobel_game::vor_lane
