#pragma once

// The tooltip that describes one goods item: its name, the skills it
// improves, the defence it gives in duels and, when asked, the skill
// courses and spells that need it.  The lines are drawn once into a
// picture that the tooltip frames; the caller places it and puts it on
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
struct GoodsDataProp;

// The lines of the tooltip, each at its layout place moved down by the steps
// of the lines before it, under "root/gui/game_screens/goods/tooltip"
// whichever screen asks; nothing without the common property manager.
void fill_goods_tooltip(gui::SpotsPanel& panel, Scene& scene, const GoodsDataProp& goods, bool show_needing_for);
// The requirement lines name only needs of the market's goods group.
std::shared_ptr<quobel::Tooltip> create_tooltip_info(Scene& scene, const GoodsDataProp& goods,
                                                     bool show_needing_for);

} // namespace vanto::quobel_game::vor_lane
