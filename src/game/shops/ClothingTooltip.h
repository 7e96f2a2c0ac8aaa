#pragma once

// The tooltip of a clothing item: its name, a line for each skill it
// improves and a line for each defence it gives in duels, drawn once into
// a picture that the tooltip frames.  The caller places it and puts it on
// the game screen.

#include <memory>

namespace vanto::quobel {
class Tooltip;
}

namespace vanto::quobel_game::gui {
class SpotsPanel;
}

namespace vanto::quobel_game::vor_lane {

class Scene;
struct ClothingDataProp;

// The lines, under "root/gui/game_screens/clothing/tooltip"; skill and
// defence lines follow one another down one running offset.
void fill_clothing_tooltip(gui::SpotsPanel& panel, Scene& scene, const ClothingDataProp& item);
std::shared_ptr<quobel::Tooltip> create_tooltip_info(Scene& scene, const ClothingDataProp& item);

} // namespace vanto::quobel_game::vor_lane
