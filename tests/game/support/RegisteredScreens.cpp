// Every game test runs with the screens the start registers, as the game
// does: the rules that open a building, the night report or the duel get
// the real screens.

#include "game/app/RegisteredScreens.h"

#include <gtest/gtest.h>

namespace {

struct RegisteredScreens : ::testing::Environment {
    void SetUp() override { vanto::quobel_game::vor_lane::register_screen_makers(); }
};

[[maybe_unused]] ::testing::Environment* const registered_screens =
    ::testing::AddGlobalTestEnvironment(new RegisteredScreens);

} // namespace
