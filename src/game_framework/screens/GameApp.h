#pragma once

// The application of games built on the game framework: the layer's
// application driving a GameScreenSystem.  It ends when the screen stack is
// empty and tells the game through "app_got_focus" and "app_lost_focus"
// when the window gains or loses the focus.

#include "quobel/App.h"

#include <memory>

namespace vanto::quobel_game::gui {

class GameScreenSystem;

class App : public quobel::App {
public:
    App();
    ~App() override;

    // Null before create_screen_system.
    GameScreenSystem* game_screen_system() const { return screen_system_.get(); }

    // Makes the system (a game returns its own class), initialised by
    // create_screen_system.
    virtual GameScreenSystem* make_game_screen_system();

    quobel::ScreenSystem* create_screen_system() override;
    // True once the screen stack is empty (or there is no system).
    bool can_close() override;
    // "app_got_focus" and "app_lost_focus" to the session, when there is one.
    void on_got_focus();
    void on_lost_focus();
    void GotFocus() override { on_got_focus(); }
    void LostFocus() override { on_lost_focus(); }

private:
    std::unique_ptr<GameScreenSystem> screen_system_;
};

} // namespace vanto::quobel_game::gui
