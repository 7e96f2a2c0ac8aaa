#pragma once

// The text buttons of the stand-in menus: a StringPushButtonProp laid out at
// a path of the common layout, with the game resources' fonts, and a label
// of its own when the layout names no text.

#include "vanto/math/Dimensions2.h"

#include <memory>
#include <string>

namespace vanto::quobel {
class Control;
}

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::gui {
class StringPushButtonProp;
}

namespace vanto::quobel_game::vor_lane {

std::unique_ptr<gui::StringPushButtonProp> make_menu_button(quobel::Control& parent, const std::string& path,
                                                            const std::string& style_path,
                                                            const std::u16string& fallback_label,
                                                            const std::shared_ptr<GameResources>& resources);

// Gives the panel the size and centres it in the screen (halves truncated).
void centre_panel(quobel::Control& panel, math::Dimensions2<int> screen, math::Dimensions2<int> size);

} // namespace vanto::quobel_game::vor_lane
