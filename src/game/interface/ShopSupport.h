#pragma once

// Small services the clothing, pet and furniture shops share: the price
// line, actions sent through the scene's session, the scene's animations
// and an icon's three looks (the skin's texts and the scene's pictures
// come with the skin lookups).

#include "game/interface/SkinLookups.h"
#include "game_framework/logic/BaseAction.h"

#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game {
class BaseAnimationLoader;
class BaseImageLoader;
class BaseFontLoader;
} // namespace vanto::quobel_game

namespace vanto::quobel_game::gui {
class SpotsPanelTextSpot;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

// "root/common/@price" with "%price%" the whole number.
std::u16string price_text(int price);
// The same with the price written as a float ("12.5", "40").
std::u16string float_price_text(float price);
// Dispatched only while the scene's game has a session.
void dispatch_action(Scene& scene, const logic::BaseAction& action);
// The scene's animations by resource name; the scene outlives the loader.
std::shared_ptr<BaseAnimationLoader> make_scene_animations(Scene& scene);
// The pictures of a button's three looks: a missing active one is the
// normal one, a missing selected one the active one.
void state_icon_images(Scene& scene, const std::string& normal_name, const std::string& active_name,
                       const std::string& selected_name, std::shared_ptr<Kivo::Image>& normal,
                       std::shared_ptr<Kivo::Image>& active, std::shared_ptr<Kivo::Image>& selected);
// A title line on the node in the common title style.
std::shared_ptr<gui::SpotsPanelTextSpot> make_title_spot(const std::u16string& text, const std::string& path,
                                                         std::shared_ptr<BaseFontLoader> fonts);

} // namespace vanto::quobel_game::vor_lane
