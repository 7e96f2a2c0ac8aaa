#pragma once

// vorlane's command line: its own "--" options, the framework's one-line
// command line built from the rest, and the input script of --input.

#include "game/app/InputScript.h"

#include <optional>
#include <string>
#include <vector>

namespace vanto::quobel_game::vor_lane {

struct CommandLineOptions
{
    long frames = 0;  // 0: until closed
    std::string screenshot;
    std::string input;  // --input: scripted input of a headless run
    bool threeD = false;  // --3d: the 3D road
    bool logos = true;  // --no-logos: straight to the game or the sample screen
    bool sampleScreens = false;  // --sample-screens: the earlier sample screens, no game
    bool sampleGame = false;  // --sample-game: the sample game instead of the game
};

CommandLineOptions parse_command_line(int argc, char** argv);

// The framework's one-line command line: the program and every argument
// but vorlane's own "--" options (-record, -play, -demofile=... and the
// framework's other options stay).
std::string framework_command_line(int argc, char** argv);

// The input script of --input, or nothing (with the reason logged).
std::optional<std::vector<InputCommand>> read_input_script(const std::string& path);

} // namespace vanto::quobel_game::vor_lane
