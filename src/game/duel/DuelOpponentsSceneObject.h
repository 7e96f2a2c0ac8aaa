#pragma once

// The town's duel opponents and the duel in progress.

#include "game_framework/logic/BaseSceneObject.h"

#include <cstdint>

namespace vanto::quobel_game::vor_lane {

class DuelOpponentsSceneObject : public logic::BaseSceneObject {
public:
    static constexpr std::uint32_t version = 0;

    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
};

} // namespace vanto::quobel_game::vor_lane
