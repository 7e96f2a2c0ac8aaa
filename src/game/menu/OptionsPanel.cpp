/*
 * Shows a centred panel with a single button that closes it, over whatever pictures the layout
 * names for the two.
 */
#include "game/menu/OptionsPanel.h"

#include "game_framework/gui/StringPushButtonProp.h"

namespace vanto::quobel_game::vor_lane {

namespace {
constexpr const char* panel_path = "root/gui/options";
// The panel's size when the layout gives none.
constexpr math::Dimensions2<int> panel_size{320, 160};
} // namespace

OptionsPanel::OptionsPanel(math::Dimensions2<int> screen, const std::shared_ptr<GameResources>& resources)
    : back_(load_back_image(panel_path, resources))
{
    // Without "dimensions" in the layout the panel is 320 x 160, which puts it at (240, 220) on an
    // 800 x 600 screen.
    centre_panel(*this, screen, panel_dimensions(panel_path, panel_size));
    const std::string path = panel_path;
    close_ = make_menu_button(*this, backs_, path + "/close", path + "/button_style", u"Close", resources);
    close_->set_on_click([this] { close(); });
}

OptionsPanel::~OptionsPanel() = default;

void OptionsPanel::on_draw(Kivo::Graphics& graphics) { draw_back_image(graphics, back_.get(), dimensions()); }

} // namespace vanto::quobel_game::vor_lane
