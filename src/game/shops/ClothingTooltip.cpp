/*
 * Turns a clothing record into lines of text on a panel and has a tooltip made from that panel.
 * create_tooltip_info keeps the panel just for the call; fill_clothing_tooltip writes the title,
 * then the skills, then the defences, taking texts from the skin and positions from the layout.
 */
#include "game/shops/ClothingTooltip.h"

#include "game/base/CommonManager.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/ClothingsSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/interface/PanelTooltip.h"
#include "game/interface/RequirementTexts.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/interface/ShopSupport.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game_framework/screens/SpotsPanel.h"

#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

std::u16string clothing_tooltip_decimal(int value)
{
    // An int's digits and minus sign are plain ASCII, so each char widens to one UTF-16 unit
    // unchanged.
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

void fill_clothing_tooltip(gui::SpotsPanel& panel, Scene& scene, const ClothingDataProp& item)
{
    // Without a common layout the panel stays empty, and create_tooltip_info still makes a tooltip
    // from it.
    if (!has_common_layout())
        return;
    const std::string path = game_screen_layout_path("clothing") + "/tooltip";
    const std::shared_ptr<BaseFontLoader> fonts = gui::make_font_loader(get_game_resources(scene));
    quobel::Skin* skin = quobel::Skin::instance();
    // The sub-group's name is the fallback for an item that has no name of its own in the skin.
    std::u16string title = skin_text("root/clothing_group_names/@" + item.sub_group);
    if (skin != nullptr && skin->text_exists("root/clothing_names/@" + item.name))
        title = skin->text("root/clothing_names/@" + item.name);
    panel.add_spot(gui::make_text_spot_with_text(title, path + "/title", manager, fonts));

    int y = 0;
    const auto line = [&](const std::u16string& text, const std::string& node) {
        auto spot = gui::make_text_spot_with_text(text, path + node, manager, fonts);
        spot->set_offset({0, y});
        panel.add_spot(spot);
        y += spot->dimensions().height;
    };
    for (const auto& [skill, value] : item.skills) {
        TextParams params;
        set_text_param_wstring(params, u"%skill_name%", skin_text("root/skill_names/@" + skill));
        // Skills are shown rounded to whole numbers; the defences below are passed on as floats.
        set_text_param_wstring(params, u"%value%", clothing_tooltip_decimal(round_to_int(value)));
        line(skin_format("root/clothings/info/@improve_skill", params), "/improve_skill");
    }
    for (const auto& [element, value] : item.defence) {
        TextParams params;
        set_text_param_wstring(params, u"%type%", skin_text("root/duel_element_names/@" + element));
        set_text_param_float(u"%value%", params, value);
        line(skin_format("root/common/@goods_tooltip_defence", params), "/defence");
    }
}

std::shared_ptr<quobel::Tooltip> create_tooltip_info(Scene& scene, const ClothingDataProp& item)
{
    vanto::ScopeProfiler scope("create_tooltip_info(const Scene&, const ClothingsSceneObject::ClothingData& cd)");
    gui::SpotsPanel panel;
    fill_clothing_tooltip(panel, scene, item);
    return make_panel_tooltip(scene, panel);
}

} // namespace vanto::quobel_game::vor_lane
