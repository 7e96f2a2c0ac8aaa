#pragma once

// A spots panel drawn once into a picture, and the info tooltip that shows
// such a picture: the shops', the lists' and the duel's item tooltips are
// made this way.

#include "vanto/math/Point2.h"

#include <memory>

namespace Kivo {
class MemoryImage;
}

namespace vanto::quobel {
class Tooltip;
}

namespace vanto::quobel_game::gui {
class SpotsPanel;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

// The largest side of a panel's picture; a panel laid out beyond it is cut.
constexpr int panel_picture_limit = 4096;

// The panel drawn into a clear picture of that extent (the panel's own
// when none is given), at least 1 x 1 (an empty panel's extent is
// negative) and at most the limit a side.
std::shared_ptr<Kivo::MemoryImage> draw_panel_picture(gui::SpotsPanel& panel, const math::Point2<int>& extent);
std::shared_ptr<Kivo::MemoryImage> draw_panel_picture(gui::SpotsPanel& panel);

// A tooltip of the layout "root/common/tooltips/info", framed by its
// "frame_image" from the scene's pictures, whose content is the panel's
// picture; not placed, not attached.
std::shared_ptr<quobel::Tooltip> make_panel_tooltip(const Scene& scene, gui::SpotsPanel& panel);

} // namespace vanto::quobel_game::vor_lane
