#pragma once

// The options panel until the full one comes: a Close button that closes
// it, on the panel picture its layout names.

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

class OptionsPanel : public OptionsControl {
public:
    // Centred in a screen of the given size, as large as "dimensions" at
    // "root/gui/options" says; the button is laid out at
    // "root/gui/options/close", relative to the panel.
    OptionsPanel(math::Dimensions2<int> screen, const std::shared_ptr<GameResources>& resources);
    ~OptionsPanel() override;

    // Null when the layout names no panel picture.
    Kivo::Image* back_image() const { return back_.get(); }
    const MenuButtonBacks& button_backs() const { return backs_; }
    void on_draw(Kivo::Graphics& graphics) override;

    gui::StringPushButtonProp& close_button() const { return *close_; }

private:
    std::shared_ptr<Kivo::Image> back_;
    MenuButtonBacks backs_;
    std::unique_ptr<gui::StringPushButtonProp> close_;
};

} // namespace vanto::quobel_game::vor_lane
