/*
 * Fills the creation hooks of the base game screen with this game's intro, in-game menu, options
 * screen and loading animation.
 */
#include "game/app/GameScreenWithMenus.h"

#include "game/hud/LoadingProgressRenderable.h"
#include "game/menu/GameMenu.h"
#include "game/menu/IntroScreen.h"
#include "game/menu/OptionsScreen.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/GameScreenSystem.h"

namespace vanto::quobel_game::vor_lane {

std::shared_ptr<gui::BaseIntro> GameScreenWithMenus::create_intro(IntroControl& control)
{
    return std::make_shared<VorlaneIntro>(control);
}

std::shared_ptr<GameMenuControl> GameScreenWithMenus::create_game_menu()
{
    // Goes through the current session for its resources, so a session has to exist before the
    // menu is made.
    return std::make_shared<GameMenuScreenControl>(game_screen_system().session()->resources());
}

std::shared_ptr<OptionsControl> GameScreenWithMenus::create_options()
{
    return make_options_screen(game_screen_system());
}

std::shared_ptr<BaseProgressRenderable> GameScreenWithMenus::create_loading_progress_renderable()
{
    // The namespace is needed: the bare name would find this method and call itself without end.
    return vor_lane::create_loading_progress_renderable();
}

} // namespace vanto::quobel_game::vor_lane
