#pragma once

#include "game/screens/GameScreen.h"

namespace vanto::quobel_game::vor_lane {

// The game screen with the in-game menu and the options screen.
class GameScreenWithMenus : public GameScreen {
public:
    using GameScreen::GameScreen;

protected:
    // The story intro of a new game.
    std::shared_ptr<gui::BaseIntro> create_intro(IntroControl& control) override;
    std::shared_ptr<GameMenuControl> create_game_menu() override;
    std::shared_ptr<OptionsControl> create_options() override;
    // The loading animation instead of the plain bar.
    std::shared_ptr<BaseProgressRenderable> create_loading_progress_renderable() override;
};

} // namespace vanto::quobel_game::vor_lane
