#pragma once

// The in-game pause menu: a framed window laid out at "root/gui/game_menu"
// with its title, the "pause" caption and three text buttons, Continue,
// Options and "Save and exit".  It only records the choice (closed() and
// choice()); the game screen slides it in, pauses the game and carries the
// choice out.  It takes every input event while it is open: a press outside
// it counts as Continue, a press inside it off the buttons does nothing.

#include "game/interface/GameMenuControls.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/ControlPropertyHolder.h"

#include <memory>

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

class GameMenuScreenControl : public GameMenuControl {
public:
    explicit GameMenuScreenControl(const std::shared_ptr<GameResources>& resources);
    ~GameMenuScreenControl() override;

    // Null when the resources hold no "game_menu/background".
    Kivo::Image* background() const { return background_.get(); }
    gui::StringPushButtonProp& continue_button() const { return *continue_; }
    gui::StringPushButtonProp& options_button() const { return *options_; }
    gui::StringPushButtonProp& save_and_exit_button() const { return *save_and_exit_; }

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_draw(Kivo::Graphics& graphics) override;

private:
    // Only the first choice counts.
    void choose(int choice);

    quobel::PropertyControlHolder holder_;
    std::shared_ptr<Kivo::Image> background_;
    std::unique_ptr<gui::StringPushButtonProp> continue_;
    std::unique_ptr<gui::StringPushButtonProp> options_;
    std::unique_ptr<gui::StringPushButtonProp> save_and_exit_;
    gui::SpotsPanel title_;
    gui::SpotsPanel caption_;
};

} // namespace vanto::quobel_game::vor_lane
