#pragma once

// The game's main menu until the full menu comes: the menu background, the
// cursors and three text buttons on the pictures their layout names.  "New game" starts a new game and pushes
// its screen at once, "Continue" (shown only while the current user has a
// saved game) asks the session to load it, and "Exit" takes the menu off
// the screen stack, which ends the application.  When the menu is built
// the start user is chosen; with no profile at all a new game starts at
// once for the new default profile.

#include "game/menu/MenuButtons.h"
#include "game_framework/screens/BaseMainMenuScreen.h"

#include <memory>
#include <string>

namespace vanto::quobel_game::gui {
class StringPushButtonProp;
}

namespace vanto::quobel_game::vor_lane {

class Game;
class GameSession;

class MainMenuScreen : public gui::BaseMainMenuScreen {
public:
    explicit MainMenuScreen(gui::GameScreenSystem& system);
    ~MainMenuScreen() override;

    // The button actions.
    void on_new_game();
    void on_continue();
    void on_exit();

    // Null before the menu is built.
    const MenuButtonBacks& button_backs() const { return backs_; }
    gui::StringPushButtonProp* new_game_button() const { return new_game_.get(); }
    gui::StringPushButtonProp* continue_button() const { return continue_.get(); }
    gui::StringPushButtonProp* exit_button() const { return exit_.get(); }
    bool revealed() const { return revealed_; }

    // The base's step, then Continue follows whether a saved game exists.
    void on_calculate() override;

protected:
    void create_menu(quobel::Control& menu_control) override;
    void reveal_menu() override;
    // The game's menu picture "menu/background"; the plain colour without it.
    std::shared_ptr<BaseRenderable> create_background_renderable() override;
    // The game's own loading bar, the one the town loads behind.
    std::shared_ptr<BaseProgressRenderable> create_progress_renderable() override;
    // The game a new game plays.
    virtual std::shared_ptr<Game> create_game();
    // The new hero's name: the login name.
    virtual std::u16string hero_name();

private:
    GameSession& session() const;
    void new_game();
    void install_cursors();
    void update_continue();

    MenuButtonBacks backs_;
    std::unique_ptr<gui::StringPushButtonProp> new_game_;
    std::unique_ptr<gui::StringPushButtonProp> continue_;
    std::unique_ptr<gui::StringPushButtonProp> exit_;
    bool revealed_ = false;
};

} // namespace vanto::quobel_game::vor_lane
