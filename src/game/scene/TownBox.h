#pragma once

// The town's message boxes: a layout of "root/gui/message_box/" with the
// scene's pictures and fonts.

#include "game_framework/screens/MessageBoxControl.h"

#include <string>

namespace vanto::quobel_game::vor_lane {

class Scene;

// Loads the box of the layout "root/gui/message_box/<kind>" with the ";"
// list of buttons and the text in its "text" spot, its pictures and fonts
// from the scene's resources or else the skin's, and sizes it to its
// content.  Nothing is loaded without the common property manager.
void load_town_box(gui::MessageBoxControl& box, const std::string& kind, const std::string& buttons, Scene* scene,
                   const std::u16string& text);

} // namespace vanto::quobel_game::vor_lane
