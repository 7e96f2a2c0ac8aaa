#pragma once

// The small window the main menu slides in when the player presses Start
// and the profile has a saved game: New, Continue and Cancel.  It only
// records the choice; the main menu reads it every frame and acts.  While
// it is there it takes every input event, so nothing behind it is clicked.

#include "game_framework/screens/SpotsPanel.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Control.h"

#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::gui {
class StringPushButtonProp;
}

namespace vanto::quobel_game::vor_lane {

class NewOrContinueGameScreen : public quobel::Control {
public:
    enum Result { no_choice = 0, new_game = 1, continue_game = 2, cancel = 3 };

    // Laid out at "root/gui/new_or_continue_game": "dimensions" (640 x 480
    // by default), a "background" picture that gives the window its size,
    // the buttons "/new", "/continue" and "/cancel" and the title spot
    // "/title/text".
    explicit NewOrContinueGameScreen(const std::shared_ptr<GameResources>& resources);
    ~NewOrContinueGameScreen() override;

    int result() const { return result_; }
    // A later click overwrites an earlier one.
    void set_result(int value) { result_ = value; }
    // Null without a picture.
    Kivo::Image* background() const { return background_.get(); }
    gui::StringPushButtonProp& new_button() const { return *new_; }
    gui::StringPushButtonProp& continue_button() const { return *continue_; }
    gui::StringPushButtonProp& cancel_button() const { return *cancel_; }

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_draw(Kivo::Graphics& graphics) override;

private:
    void set_background(const std::string& name);

    std::shared_ptr<GameResources> resources_;
    quobel::QuobelPropertyHolder holder_;
    std::unique_ptr<gui::StringPushButtonProp> new_;
    std::unique_ptr<gui::StringPushButtonProp> continue_;
    std::unique_ptr<gui::StringPushButtonProp> cancel_;
    int result_ = no_choice;
    std::shared_ptr<Kivo::Image> background_;
    gui::SpotsPanel title_;
};

} // namespace vanto::quobel_game::vor_lane
