#include "game/menu/OptionsPanel.h"

#include "game/menu/MenuButtons.h"
#include "game_framework/gui/StringPushButtonProp.h"

namespace vanto::quobel_game::vor_lane {

namespace {
constexpr math::Dimensions2<int> panel_size{320, 160};
} // namespace

OptionsPanel::OptionsPanel(math::Dimensions2<int> screen, const std::shared_ptr<GameResources>& resources)
{
    centre_panel(*this, screen, panel_size);
    close_ = make_menu_button(*this, "root/gui/options/close", "root/gui/options/button_style", u"Close",
                              resources);
    close_->set_on_click([this] { close(); });
}

OptionsPanel::~OptionsPanel() = default;

} // namespace vanto::quobel_game::vor_lane
