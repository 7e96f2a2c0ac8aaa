#pragma once

// The steps the shop screens share: texts from the skin, the scene's
// pictures and the game's fonts for spots, a grid of item buttons, a
// tooltip made of a drawn spots panel, a centred message box, the screen's
// title, and the actions they send through the scene.

#include "game/interface/RequirementTexts.h"
#include "game_framework/logic/BaseAction.h"
#include "game_framework/screens/SpotsPanel.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"
#include "vanto/math/Vector2.h"

#include <memory>
#include <string>

namespace vanto::quobel {
class Control;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game {
class BaseFontLoader;
class BaseImageLoader;
namespace gui {
class MessageBoxControl;
}
} // namespace vanto::quobel_game

namespace vanto::quobel_game::vor_lane {

class Scene;

namespace shop_parts {

// The common layout manager exists (without it nothing is laid out).
bool has_common_layout();
// The skin's text of the key (the key itself without a skin), and with its
// "%name%" parameters filled.
std::u16string text(const std::string& key);
std::u16string format(const std::string& key, const TextParams& params);
// The integer as decimal text.
std::u16string decimal(long long value);

// Sent through the scene's dispatcher; nothing outside a session.
void dispatch(Scene& scene, const logic::BaseAction& action);

// Pictures of the scene by resource name, fonts of the game's resources.
std::shared_ptr<BaseImageLoader> image_loader(Scene& scene);
std::shared_ptr<BaseFontLoader> font_loader(Scene& scene);

// A grid of item buttons read from the screen's node ("button_offset",
// "cols") and its panel's ("first_position"), placed by the shops'
// grid_cell_position: button i of a cell's size stands at
// first + (i mod cols, i div cols) x (cell + offset).  A "cols" of 0 counts
// as 1 and a negative one as a very large number (one row).
struct ButtonGrid {
    math::Vector2<int> offset{0, 0};
    unsigned cols = 3;
    math::Point2<int> first{0, 0};
    // The largest right and bottom edges of the buttons placed so far.
    math::Point2<int> extent{0, 0};

    static ButtonGrid read(const std::string& screen_path, const std::string& panel_path);
    // The place of the next button, counted by `index`; grows `extent`.
    math::Point2<int> place(unsigned index, const math::Dimensions2<int>& cell);
    // The container's size: the extent plus the first position.
    math::Dimensions2<int> container() const { return {extent.x + first.x, extent.y + first.y}; }
};

// A tooltip framed by "root/common/tooltips/info" whose content is the
// panel drawn into a picture of its extent; not placed, not attached.
std::shared_ptr<quobel::Tooltip> make_panel_tooltip(Scene& scene, gui::SpotsPanel& panel);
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
