#pragma once

// The sample screen of the start-up: the welcome screen (caption, house,
// about button with its tooltip and about box) with an a3d Close button, a
// greeting typed out letter by letter, a marked-up text (colours, a font
// and an image inside it, wrapped and centred) and the player's name.
//
// Everything is read under "root/screens/welcome": the layout from the
// common properties, the looks of the typed greeting from the language's,
// the texts from the language document.  The skins must exist.

#include "game/samples/SampleScreens.h"

#include <functional>
#include <memory>
#include <string>

namespace vanto::quobel {
class Animation3dButtonProp;
class TextMarkup;
class TextSpotProp;
} // namespace vanto::quobel

namespace vanto::quobel_game::vor_lane {

class SampleScreen : public quobel::WelcomeScreen {
public:
    // `step` gives the length of the game step being run, in seconds;
    // `on_close` runs when the Close button is clicked.
    SampleScreen(quobel::ScreenSystem& system, std::u16string player, std::function<float()> step,
                 std::function<void()> on_close);
    ~SampleScreen() override;

    quobel::Animation3dButtonProp& close_button() const;
    quobel::TextSpotProp& greeting() const;
    quobel::TextMarkup& markup() const;
    const std::u16string& player() const;

    // Moves the button's and the greeting's clocks by one step.
    void on_calculate() override;
    void on_draw(Kivo::Graphics& g) override;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace vanto::quobel_game::vor_lane
