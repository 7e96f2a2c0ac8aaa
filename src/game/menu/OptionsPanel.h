#pragma once

// The options panel until the full one comes: a Close button that closes
// it.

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
    // Centred in a screen of the given size; the button is laid out at
    // "root/gui/options/close".
    OptionsPanel(math::Dimensions2<int> screen, const std::shared_ptr<GameResources>& resources);
    ~OptionsPanel() override;

    gui::StringPushButtonProp& close_button() const { return *close_; }

private:
    std::unique_ptr<gui::StringPushButtonProp> close_;
};

} // namespace vanto::quobel_game::vor_lane
