#pragma once

// Plain screens that show their values as text in a box with one close
// button, until the game's own screens take their place.  Each keeps the
// flag its owner polls.

#include "game_framework/screens/MessageBoxControl.h"

#include <string>

namespace vanto::quobel_game::vor_lane {

class Scene;

// Loads the box of the layout "root/gui/message_box/<kind>" with the ";"
// list of buttons and the text in its "text" spot, its pictures and fonts
// from the scene's resources or else the skin's, and sizes it to its
// content.  Nothing is loaded without the common property manager.
void load_town_box(gui::MessageBoxControl& box, const std::string& kind, const std::string& buttons, Scene* scene,
                   const std::u16string& text);

class StandinScreen : public gui::MessageBoxControl {
public:
    // The layout of the box "stand_in" under "root/gui/message_box/", with
    // the button "ok"; sized to its content.
    StandinScreen(Scene* scene, const std::u16string& text);

    const std::u16string& text() const { return text_; }
    // As if the player pressed the close button.
    void close() { on_button("ok"); }

private:
    std::u16string text_;
};


} // namespace vanto::quobel_game::vor_lane
