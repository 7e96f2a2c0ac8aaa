// The game's entry.  By default it runs the game: the start-up logos, the
// main menu, the town; the window's close saves a running game, and the
// next start offers to continue it.  --frames N asks the window to close
// after N presented frames past the logos, as a player would.
//
// --sample-game runs the sample game of the framework's checks instead (its
// game screen with the sample dialog, until Close or the window's close is
// answered "yes"), and --sample-screens the earlier sample screens (their
// Close ends the run); both log in the start user themselves.
//
// --screenshot FILE leaves the last frame as a PNG, --no-logos starts
// without the logos, --input FILE plays scripted input into a headless run;
// -record and -play record a run into a demo file and show it again
// (-demofile=PATH names it).  A headless run keeps its own clock: every
// wait moves it on at once, so a run is the same every time and takes no
// longer than its work.
#include "game/app/CommandLine.h"
#include "game/app/RunGame.h"
#include "game/samples/RunSamples.h"
#include "platform/Backend.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/system/Clock.h"
#include "vanto/log/LogChannel.h"

#include <optional>
#include <utility>
#include <vector>

namespace vor_lane = vanto::quobel_game::vor_lane;

int main(int argc, char** argv)
{
    const vor_lane::CommandLineOptions options = vor_lane::parse_command_line(argc, argv);
    // The log is there from the start, so a crash before its first line is
    // reported in it.
    vanto::default_log_stream()->buffer().open_now();
    if (!platform::StartBackend(argc, argv))
        return 1;
    if (platform::headless::IsRunning())
        platform::SetManualClock(true);
    int result = 0;
    std::optional<std::vector<vor_lane::InputCommand>> script;
    if (!options.input.empty()) {
        script = vor_lane::read_input_script(options.input);
        if (!script) {
            platform::StopBackend();
            return 1;
        }
    }
    if (options.sampleScreens || options.sampleGame) {
        result = vor_lane::run_samples(options, argc, argv, std::move(script));
    } else {
        vor_lane::RunOptions run;
        run.frames = options.frames;
        run.screenshot = options.screenshot;
        run.script = std::move(script);
        run.logos = options.logos;
        run.force_3d = options.threeD;
        run.command_line = vor_lane::framework_command_line(argc, argv);
        result = vor_lane::run_game(run);
    }
    platform::StopBackend();
    return result;
}
