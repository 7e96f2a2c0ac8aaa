/*
 * Places and sends the small pieces a shop screen puts on top of itself. Tooltips and message
 * boxes are measured first, positioned from that size, then attached through dispatch(), which
 * drops the action when the scene has no game or no session. Layout reads and the title go through
 * the common layout manager instead, so without it a point falls back to the caller's value and no
 * title is added.
 */
#include "game/interface/ShopScreenParts.h"

#include "game/base/CommonManager.h"
#include "game/base/GamePaths.h"
#include "game/scene/Helpers.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/base/ActionRecords.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane::shop_parts {

std::u16string decimal(long long value)
{
    // std::to_string gives only ASCII digits and a leading minus, so copying char by char into
    // UTF-16 is exact: -15 becomes u"-15".
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

void dispatch(Scene& scene, const logic::BaseAction& action)
{
    if (scene.game() == nullptr || scene.game()->session() == nullptr)
        return;
    scene.dispatcher().dispatch(action);
}

std::shared_ptr<BaseFontLoader> font_loader(Scene& scene)
{
    return gui::make_font_loader(get_game_resources(scene));
}

void show_tooltip_at(Scene& scene, quobel::Tooltip& tooltip, const math::Point2<int>& bottom_centre)
{
    const math::Dimensions2<int> size = tooltip.dimensions();
    // A 200 x 80 tooltip at (500, 300) lands at (400, 220). Nothing here keeps it inside the
    // window.
    tooltip.set_position({bottom_centre.x - size.width / 2, bottom_centre.y - size.height});
    dispatch(scene, make_attach_control_action(&tooltip, 2, 0));
}

math::Point2<int> layout_point(const std::string& node, const std::string& key, math::Point2<int> fallback)
{
    if (!has_common_layout())
        return fallback;
    // The fallback serves twice: above when there is no layout manager, and here as the default
    // handed to the lookup.
    quobel::QuobelPropertyHolder layout(node, manager);
    return layout.get_point(key, fallback);
}

std::shared_ptr<gui::MessageBoxControl> show_centred_box(const std::string& kind, const std::string& buttons,
                                                         Scene& scene, const std::u16string& text)
{
    std::shared_ptr<gui::MessageBoxControl> box = make_message_box(kind, buttons, scene, text, nullptr);
    const math::Dimensions2<int> window = quobel::Skin::layout_size();
    const math::Dimensions2<int> size = box->box_dimensions();
    box->set_dimensions(size);
    // A 400 x 200 box in a 1024 x 768 window goes to (312, 284); a box larger than the window gets
    // negative coordinates.
    box->set_position({(window.width - size.width) / 2, (window.height - size.height) / 2});
    // The action carries a raw pointer, and the shared pointer goes to the caller. Outside a
    // session the box is still returned, only not attached.
    dispatch(scene, make_attach_control_action(box.get(), 2, 0));
    return box;
}

void add_title(gui::SpotsPanel& panel, Scene& scene, const std::string& node, const std::string& text_key)
{
    if (!has_common_layout())
        return;
    auto title = std::make_shared<gui::SpotsPanelTextSpot>(node, manager, font_loader(scene));
    title->set_text(skin_text(text_key));
    title->set_style(title_text_style_path());
    title->load();
    panel.add_spot(title);
}

} // namespace vanto::quobel_game::vor_lane::shop_parts
