/*
 * Gives the task winner's window a way to build the hall of fame without knowing the menu's screen
 * class. The installed maker returns the screen together with a test the window can ask whether it
 * is done.
 */
#include "game/app/TownScreenMakers.h"

#include "game/menu/HighScoresScreen.h"
#include "game/scene/Scene.h"
#include "game/session/GameSession.h"
#include "game/windows/TaskWinnerScreenControl.h"
#include "game_framework/logic/BaseGame.h"

#include <memory>

namespace vanto::quobel_game::vor_lane {

void install_town_screen_makers()
{
    TaskWinnerScreenControl::set_high_score_table_maker(
        [](Scene& scene, int from_place, int to_place) -> TaskWinnerScreenControl::HighScoreTable {
            logic::BaseGame* game = scene.game();
            auto* session = game != nullptr ? dynamic_cast<GameSession*>(game->session()) : nullptr;
            // Without a game, or with a session of another type, the table returned is empty.
            if (session == nullptr)
                return {};
            auto screen = std::make_shared<HighScoresScreenControl>(*session);
            screen->show_place_change(from_place, to_place);
            std::weak_ptr<HighScoresScreenControl> weak = screen;
            // The weak pointer keeps the test from prolonging the screen's life; a screen already
            // destroyed counts as closed.
            return {screen, [weak] {
                        const std::shared_ptr<HighScoresScreenControl> shown = weak.lock();
                        return shown == nullptr || shown->back_pressed;
                    }};
        });
}

} // namespace vanto::quobel_game::vor_lane
