#pragma once

// vorlane's command line: its own "--" options, the framework's one-line
// command line built from the rest, and the input script of --input.

#include "game/app/InputScript.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vanto::quobel_game::vor_lane {

struct CommandLineOptions
{
    long frames = 0;  // 0: until closed
    std::string screenshot;
    std::string input;  // --input: scripted input of a headless run
    // --step-clock MS: every pass of a headless run's loop moves its clock
    // MS ms (0: to the next step only when the pass had nothing to do).
    long stepClock = 0;
    std::string frameHashes;  // --frame-hashes FILE: a hash of every presented frame
    // --frame-png UPDATE FILE: the frame presented at update UPDATE (the
    // first one after it when none was) as a PNG; -1: none.
    long framePngUpdate = -1;
    std::string framePng;
    bool threeD = false;  // --3d: the 3D road
    bool logos = true;  // --no-logos: straight to the game or the sample screen
    bool sampleScreens = false;  // --sample-screens: the earlier sample screens, no game
    bool sampleGame = false;  // --sample-game: the sample game instead of the game
    bool help = false;  // --help: the options are printed and nothing runs
    // Why the command line cannot run; empty when it can.
    std::string error;
};

// The largest --step-clock: the main loop draws after ten updates at most.
constexpr long max_step_clock = 100;

// An unknown "--" option, or one without its value, is refused (`error`).
CommandLineOptions parse_command_line(int argc, char** argv);

// What --help prints.
const char* command_line_help();

// The framework's one-line command line: the program and every argument
// but vorlane's own "--" options (-record, -play, -demofile=... and the
// framework's other options stay).
std::string framework_command_line(int argc, char** argv);

// The longest input script read: a longer one is refused before it is read
// whole.
constexpr std::uint64_t max_input_script_bytes = 4 * 1024 * 1024;

// The input script of --input, or nothing (with the reason logged);
// `expectations` are the names the run answers.
std::optional<std::vector<InputCommand>> read_input_script(const std::string& path,
                                                           const std::vector<std::string_view>& expectations);

// Where the frame goes when a script fails: beside the screenshot, else
// beside the frame hashes, else beside the script, named after the script.
std::string failure_snapshot_path(const CommandLineOptions& options);

} // namespace vanto::quobel_game::vor_lane
