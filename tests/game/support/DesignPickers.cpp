// The game's start registers the design tools' pickers and the way-point
// editor under their kinds; every test of the game finds them registered
// the same way.

#include "game/design/ValueSelecters.h"

#include <gtest/gtest.h>

namespace {

class DesignPickersEnvironment : public ::testing::Environment {
public:
    void SetUp() override { vanto::quobel_game::vor_lane::install_design_pickers(); }
};

[[maybe_unused]] ::testing::Environment* const design_pickers_environment =
    ::testing::AddGlobalTestEnvironment(new DesignPickersEnvironment);

} // namespace
