#pragma once

// What the day-end and task windows share: the screen size they cover,
// the scene's pictures as a loader, their texts, the HUD's button row that
// their clicks must not swallow, and their close request.

#include "game/interface/RequirementTexts.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game {
class BaseImageLoader;
class BaseFontLoader;
} // namespace vanto::quobel_game

namespace vanto::quobel {
class Control;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

// Both layout managers (the common and the language one) exist, so the
// windows' spots can bind their nodes.
bool windows_laid_out();
// The layout size of the skin; 1024 x 768 while none is set.
math::Dimensions2<int> window_layout_size();
// The scene's pictures by name (Scene::scene_image).
std::shared_ptr<BaseImageLoader> make_scene_picture_loader(Scene& scene);
// The fonts of the game's resources.
std::shared_ptr<BaseFontLoader> make_game_font_loader(Scene& scene);
// The language text of the path, or the path itself without a skin.
std::u16string window_text(const std::string& path);
std::u16string window_format(const std::string& path, const TextParams& params);
// The int as signed decimal text under the placeholder ("%value%").
void put_int_param(TextParams& params, const std::u16string& key, int value);
// The point lies on one of the HUD's buttons; false without a HUD.
bool on_hud_button(Scene& scene, const math::Point2<int>& point);
// Dispatches "attach_control" for the control in the scene's session;
// nothing outside a session.
void post_attach(Scene& scene, quobel::Control* control, int layer, int level);
// Runs the scene action "close_screen" at once.
void run_close_screen(Scene& scene);
// The point lies outside the picture or on a pixel of alpha 0 (pictures
// not held in memory count as opaque inside).
bool is_image_point_transparent(Kivo::Image* image, const math::Point2<int>& point);
// x - width / 2 kept on the layout's width, y - height + 2 kept at or
// below 0: a tooltip centred above the point.
void place_tooltip_above(const math::Point2<int>& point, quobel::Control& control);
// "debug/@design_mode".
bool window_design_mode();
// The windows that cover the game take every event offered to them.
quobel::AcceptResult accept_all(const quobel::events::Event& event);

} // namespace vanto::quobel_game::vor_lane
