#include "game/menu/GameMenu.h"

#include "game/hud/LoadingProgressRenderable.h"
#include "game/menu/MenuButtons.h"
#include "game/menu/OptionsPanel.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "quobel/gui/ScreenControl.h"

#include <string>

namespace vanto::quobel_game::vor_lane {

namespace {
constexpr const char* menu_path = "root/gui/game_menu";
// The panel's size when the layout gives none.
constexpr math::Dimensions2<int> menu_size{320, 240};

} // namespace

GameMenu::GameMenu(math::Dimensions2<int> screen, const std::shared_ptr<GameResources>& resources)
    : back_(load_back_image(menu_path, resources))
{
    centre_panel(*this, screen, panel_dimensions(menu_path, menu_size));
    const std::string path = menu_path;
    const std::string style = path + "/button_style";
    continue_ = make_menu_button(*this, backs_, path + "/continue", style, u"Continue", resources);
    options_ = make_menu_button(*this, backs_, path + "/options", style, u"Options", resources);
    save_and_exit_ = make_menu_button(*this, backs_, path + "/save_and_exit", style, u"Save and exit", resources);
    continue_->set_on_click([this] { choose(continue_game); });
    options_->set_on_click([this] { choose(open_options); });
    save_and_exit_->set_on_click([this] { choose(save_and_exit); });
}

GameMenu::~GameMenu() = default;

void GameMenu::on_draw(Kivo::Graphics& graphics) { draw_back_image(graphics, back_.get(), dimensions()); }

void GameMenu::choose(int choice)
{
    if (!closed())
        close(choice);
}

std::shared_ptr<GameMenuControl> GameScreenWithMenus::create_game_menu()
{
    return std::make_shared<GameMenu>(control().dimensions(), game_screen_system().session()->resources());
}

std::shared_ptr<OptionsControl> GameScreenWithMenus::create_options()
{
    return std::make_shared<OptionsPanel>(control().dimensions(), game_screen_system().session()->resources());
}

std::shared_ptr<BaseProgressRenderable> GameScreenWithMenus::create_loading_progress_renderable()
{
    return vor_lane::create_loading_progress_renderable();
}

} // namespace vanto::quobel_game::vor_lane
