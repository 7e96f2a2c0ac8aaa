#pragma once

// The in-game menu until the full one comes: three text buttons, Continue,
// Options and "Save and exit", each closing the menu with its choice, on the
// panel picture its layout names, and the game screen that opens it and the
// options panel.

#include "game/menu/MenuButtons.h"
#include "game/screens/GameScreen.h"
#include "vanto/math/Dimensions2.h"

#include <memory>

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::gui {
class StringPushButtonProp;
}

namespace vanto::quobel_game::vor_lane {

class GameMenu : public GameMenuControl {
public:
    // Centred in a screen of the given size, as large as "dimensions" at
    // "root/gui/game_menu" says; the buttons are laid out under that path,
    // relative to the panel.
    GameMenu(math::Dimensions2<int> screen, const std::shared_ptr<GameResources>& resources);
    ~GameMenu() override;

    // Null when the layout names no panel picture.
    Kivo::Image* back_image() const { return back_.get(); }
    const MenuButtonBacks& button_backs() const { return backs_; }
    void on_draw(Kivo::Graphics& graphics) override;

    gui::StringPushButtonProp& continue_button() const { return *continue_; }
    gui::StringPushButtonProp& options_button() const { return *options_; }
    gui::StringPushButtonProp& save_and_exit_button() const { return *save_and_exit_; }

private:
    // Only the first choice counts.
    void choose(int choice);

    std::shared_ptr<Kivo::Image> back_;
    MenuButtonBacks backs_;
    std::unique_ptr<gui::StringPushButtonProp> continue_;
    std::unique_ptr<gui::StringPushButtonProp> options_;
    std::unique_ptr<gui::StringPushButtonProp> save_and_exit_;
};

// The game screen with the in-game menu and the options panel.
class GameScreenWithMenus : public GameScreen {
public:
    using GameScreen::GameScreen;

protected:
    std::shared_ptr<GameMenuControl> create_game_menu() override;
    std::shared_ptr<OptionsControl> create_options() override;
    // The loading animation instead of the plain bar.
    std::shared_ptr<BaseProgressRenderable> create_loading_progress_renderable() override;
};

} // namespace vanto::quobel_game::vor_lane
