/*
 * Plugs the game's own session and game screen into the framework's screen system through two
 * factory overrides, the screen replaceable by a maker set beforehand.
 */
#include "game/app/VorlaneScreenSystem.h"

#include "game/session/GameSession.h"
#include "game/screens/GameScreen.h"

namespace vanto::quobel_game::vor_lane {

VorlaneScreenSystem::VorlaneScreenSystem(gui::App& app) : gui::GameScreenSystem(app) {}

VorlaneScreenSystem::~VorlaneScreenSystem() = default;

GameSession* VorlaneScreenSystem::game_session() const
{
    // A session of another type also gives null here, not just a missing one.
    return dynamic_cast<GameSession*>(session().get());
}

std::shared_ptr<logic::BaseGameSession> VorlaneScreenSystem::create_session()
{
    return std::make_shared<GameSession>();
}

std::shared_ptr<gui::BaseGameScreen> VorlaneScreenSystem::create_game_screen()
{
    if (game_screen_maker_)
        return game_screen_maker_(*this);
    return std::make_shared<GameScreen>(*this);
}

} // namespace vanto::quobel_game::vor_lane
