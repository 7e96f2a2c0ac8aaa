#pragma once

// Guides a first game: shows its help dialogs as the player meets each part
// of the town.

#include "game_framework/logic/BaseSceneObject.h"

#include <cstdint>

namespace vanto::quobel_game::vor_lane {

class TutorialSceneObject : public logic::BaseSceneObject {
public:
    static constexpr std::uint32_t version = 0;

    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
};

// Links the tutorial's factory into every program that calls it; always true.
bool tutorial_classes_linked();

} // namespace vanto::quobel_game::vor_lane
