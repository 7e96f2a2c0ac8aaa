#pragma once

// The game's start-up and shutdown: everything the game needs is built in a
// fixed order, the framework's main loop runs until the application shuts
// down, and everything is torn down again.  The main menu comes first (after
// the start-up logos, unless the settings or the caller leave them out); the
// window's close saves a running game.

#include "game/app/InputScript.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Kivo {
class PakInterface;
}

namespace vanto::quobel_game::vor_lane {

class MainMenuScreen;
class VorlaneApp;

// What a hook sees of the running game.
struct GameRunView {
    VorlaneApp& app;
    // Null before the menu is pushed and after it is gone.
    MainMenuScreen* menu = nullptr;
};

struct RunOptions {
    // After this many frames presented past the logos the window is asked
    // to close, as a player would (a shown game is saved first); asked
    // again every frame until the run ends.  0: until the player ends it.
    long frames = 0;
    // The last presented frame goes there as a PNG.
    std::string screenshot;
    // Input played into a headless run, a command after its frame.
    std::optional<std::vector<InputCommand>> script;
    // Where the frame goes when the script fails; empty: nowhere.
    std::string failure_snapshot;
    // A headless run's clock moves this many ms a pass with nothing to do,
    // and every load runs on the main thread; 0: the clock moves to the
    // next update step.
    long step_clock = 0;
    // One line per presented frame: the update count and a hash of the
    // presented pixels.  Empty: none.
    std::string frame_hashes;
    // The first frame presented at update frame_png_update or later goes
    // there as a PNG.  Empty: none.
    std::string frame_png;
    long frame_png_update = 0;
    // False leaves the logos out whatever "debug/@show_logo" says.
    bool logos = true;
    // Starts on the 3D road whatever the settings say.
    bool force_3d = false;
    // The framework's command line (its demo options).
    std::string command_line;
    // After every presented frame, with the frame's number from 1.
    std::function<void(const GameRunView&, long frame)> on_frame;
    // With the host time in seconds that each update step took (the
    // framework's update and the game's step) and that each drawn frame
    // took (drawing and presenting, the hooks above left out).
    std::function<void(double seconds)> on_update_time;
    std::function<void(double seconds)> on_draw_time;
};

// Runs the game once.  The backend is started by the caller.  0 after a
// run; non-zero when the start failed (the game's data missing too),
// another copy of the game was running and was told instead, a scripted
// expectation failed or not every command ran, or the screenshot, the
// frame hashes or the frame of frame_png could not be written (no frame
// was presented at its update or later).
int run_game(const RunOptions& options = {});

// Adds the archives of the "packages" folder of the installation, each
// whether or not it is there (a missing one is logged): xml, the language's
// xml (named by "language_id.xml", which may come from the first), data,
// the language's data, data_logo.  Returns the file names of those that
// cannot be read: present but empty, cut or damaged, or missing without a
// loose folder of their name beside the executable.
std::vector<std::string> add_packages(Kivo::PakInterface& paks);

} // namespace vanto::quobel_game::vor_lane
