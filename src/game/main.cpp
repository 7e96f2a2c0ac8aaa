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
// without the logos, --input FILE plays scripted input into a headless run
// (InputScript.h), --frame-hashes FILE writes a hash of every presented
// frame, --frame-png UPDATE FILE the frame presented at that update (or
// the first after it) as a PNG; -record and -play record a run into a demo file and show it again
// (-demofile=PATH names it).  A headless run keeps its own clock: a pass of
// the loop with nothing to do moves it to the next update, so a run is the
// same every time and takes no longer than its work; --step-clock MS moves
// it MS ms such a pass instead (up to ten updates before a draw), starts it
// at the same reading every time and keeps every load on the main thread,
// so a long run draws a fraction of its updates, the same way every time.
// --help prints the options and ends; an option it does not know ends the
// run with status 1 before anything starts.
#include "game/app/CommandLine.h"
#include "game/app/RunGame.h"
#include "game/app/ScriptExpectations.h"
#include "game/samples/RunSamples.h"
#include "platform/Backend.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/system/Clock.h"
#include "platform/system/HostLog.h"
#include "vanto/CallStack.h"
#include "vanto/log/LogChannel.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace vor_lane = vanto::quobel_game::vor_lane;

namespace {
// Where a step-clock run's clock starts: an hour after the host's boot.
constexpr std::uint64_t step_clock_start_ms = 3'600'000;
} // namespace

int main(int argc, char** argv)
{
    const vor_lane::CommandLineOptions options = vor_lane::parse_command_line(argc, argv);
    if (options.help && options.error.empty()) {
        std::fputs(vor_lane::command_line_help(), stdout);
        return 0;
    }
    // The log opens at its first line, so a run that logs nothing leaves the
    // previous run's log in place; a crash before that line opens it itself.
    vanto::default_log_stream();
    // A crash's call stack in the log shows every frame's parameters.
    vanto::start_call_stack_walker();
    if (!options.error.empty()) {
        platform::LogHostMessage(options.error);
        return 1;
    }
    if (!platform::StartBackend(argc, argv))
        return 1;
    const bool headless = platform::headless::IsRunning();
    if (headless)
        platform::SetManualClock(true);
    if (options.stepClock > 0) {
        if (!headless) {
            platform::LogHostMessage("--step-clock needs the headless backend (--headless)");
            platform::StopBackend();
            return 1;
        }
        // The same start every time: the random seed follows the clock.
        platform::SetManualClockReading(step_clock_start_ms);
    }
    int result = 0;
    const bool samples = options.sampleScreens || options.sampleGame;
    std::optional<std::vector<vor_lane::InputCommand>> script;
    if (!options.input.empty()) {
        script = vor_lane::read_input_script(options.input, samples ? vor_lane::sample_expectation_names()
                                                                    : vor_lane::game_expectation_names());
        if (!script) {
            platform::StopBackend();
            return 1;
        }
    }
    if (samples) {
        result = vor_lane::run_samples(options, argc, argv, std::move(script));
    } else {
        vor_lane::RunOptions run;
        run.frames = options.frames;
        run.screenshot = options.screenshot;
        run.script = std::move(script);
        run.failure_snapshot = vor_lane::failure_snapshot_path(options);
        run.step_clock = options.stepClock;
        run.frame_hashes = options.frameHashes;
        if (options.framePngUpdate >= 0) {
            run.frame_png = options.framePng;
            run.frame_png_update = options.framePngUpdate;
        }
        run.logos = options.logos;
        run.force_3d = options.threeD;
        run.command_line = vor_lane::framework_command_line(argc, argv);
        result = vor_lane::run_game(run);
    }
    platform::StopBackend();
    return result;
}
