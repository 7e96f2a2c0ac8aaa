#pragma once

// The steps the shop screens share: the game's fonts for spots, the
// tooltip's place, a centred message box, the screen's title, and the
// actions they send through the scene.

#include "game/interface/RequirementTexts.h"
#include "game_framework/logic/BaseAction.h"
#include "game_framework/screens/SpotsPanel.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <string>

namespace vanto::quobel {
class Control;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game {
class BaseFontLoader;
namespace gui {
class MessageBoxControl;
}
} // namespace vanto::quobel_game

namespace vanto::quobel_game::vor_lane {

class Scene;

namespace shop_parts {

// The integer as decimal text.
std::u16string decimal(long long value);

// Sent through the scene's dispatcher; nothing outside a session.
void dispatch(Scene& scene, const logic::BaseAction& action);

// The fonts of the game's resources.
std::shared_ptr<BaseFontLoader> font_loader(Scene& scene);

// Puts the tooltip's bottom centre at the point and attaches it on layer 2.
void show_tooltip_at(Scene& scene, quobel::Tooltip& tooltip, const math::Point2<int>& bottom_centre);
// The point of the key in the node, the default without a layout.
math::Point2<int> layout_point(const std::string& node, const std::string& key, math::Point2<int> fallback);

// A message box of the kind with the ";" buttons and the text, sized to
// itself, centred in the window and attached on layer 2.
std::shared_ptr<gui::MessageBoxControl> show_centred_box(const std::string& kind, const std::string& buttons,
                                                         Scene& scene, const std::u16string& text);

// The title: a text spot on the node in the common title style.
void add_title(gui::SpotsPanel& panel, Scene& scene, const std::string& node, const std::string& text_key);

} // namespace shop_parts

} // namespace vanto::quobel_game::vor_lane
