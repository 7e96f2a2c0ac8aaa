#pragma once

// What an input script may expect or wait for in a run of the game, each
// a row of one table: a new expectation is a new row.

#include <string>
#include <string_view>
#include <vector>

namespace vanto::quobel {
class ScreenSystem;
}

namespace vanto::quobel_game::vor_lane {

class Game;
class GameScreen;
class MainMenuScreen;
class Scene;

// What the expectations look at; null where the run has none of it.
struct ScriptView {
    const quobel::ScreenSystem* screens = nullptr;
    const MainMenuScreen* menu = nullptr;
    // The logos are over (or were never shown).
    bool logos_over = true;
    // The shown game screen.
    const GameScreen* game_screen = nullptr;
    const Game* game = nullptr;
    const Scene* scene = nullptr;
    int cursor = 0;
};

// The names the table holds, for the script reader.
const std::vector<std::string_view>& game_expectation_names();

// Empty when the named expectation holds, else what is wrong.
std::string check_game_expectation(std::string_view name, const ScriptView& view);

} // namespace vanto::quobel_game::vor_lane
