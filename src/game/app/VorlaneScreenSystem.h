#pragma once

// The game's screen system: the framework's game screen system with the
// game's own session and game screen.

#include "game_framework/screens/GameScreenSystem.h"

#include <functional>
#include <memory>

namespace vanto::quobel_game::vor_lane {

class GameSession;

class VorlaneScreenSystem : public gui::GameScreenSystem {
public:
    using GameScreenMaker = std::function<std::shared_ptr<gui::BaseGameScreen>(VorlaneScreenSystem&)>;

    explicit VorlaneScreenSystem(gui::App& app);
    ~VorlaneScreenSystem() override;

    // The game screen a newly attached game gets; without a maker the
    // game's own GameScreen.
    void set_game_screen_maker(GameScreenMaker maker) { game_screen_maker_ = std::move(maker); }

    // The session as the game's; null before init.
    GameSession* game_session() const;

    // A new GameSession over the profiles folder.
    std::shared_ptr<logic::BaseGameSession> create_session() override;
    std::shared_ptr<gui::BaseGameScreen> create_game_screen() override;

private:
    GameScreenMaker game_screen_maker_;
};

} // namespace vanto::quobel_game::vor_lane
