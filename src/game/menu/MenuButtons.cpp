#include "game/menu/MenuButtons.h"

#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Control.h"

namespace vanto::quobel_game::vor_lane {

std::unique_ptr<gui::StringPushButtonProp> make_menu_button(quobel::Control& parent, const std::string& path,
                                                            const std::string& style_path,
                                                            const std::u16string& fallback_label,
                                                            const std::shared_ptr<GameResources>& resources)
{
    auto button =
        std::make_unique<gui::StringPushButtonProp>(&parent, path, style_path, quobel::common_property_manager_id);
    if (resources)
        button->set_font_loader(std::make_shared<gui::GameResourcesButtonFontLoader>(resources));
    if (button->label().empty()) {
        button->set_label(fallback_label);
        button->center_in_area();
    }
    return button;
}

void centre_panel(quobel::Control& panel, math::Dimensions2<int> screen, math::Dimensions2<int> size)
{
    panel.set_dimensions(size);
    panel.set_position({(screen.width - size.width) / 2, (screen.height - size.height) / 2});
}

} // namespace vanto::quobel_game::vor_lane
