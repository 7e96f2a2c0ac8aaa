/*
 * Reads argv twice, once for the game's own options and once for the line handed to the framework,
 * and loads and names the files that go with an input script. Both walks must agree on which
 * options take the following words, or a value of one would be left over in the other. Nothing
 * here throws on bad input: a wrong option ends up as text in `error`, and a script that cannot be
 * used is logged and comes back as nullopt. The path for the picture of a failed script is worked
 * out from the same options.
 */
#include "game/app/CommandLine.h"

#include "framework/app/KivoAppBase.h"
#include "platform/files/FileSystem.h"
#include "platform/system/HostLog.h"
#include "platform/system/SystemError.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace vanto::quobel_game::vor_lane {

CommandLineOptions parse_command_line(int argc, char** argv)
{
    CommandLineOptions options;
    // The first fault is the one told.
    const auto refuse = [&options](std::string why) {
        if (options.error.empty())
            options.error = std::move(why) + " (vorlane --help lists the options)";
    };
    // Words without a leading "--" match no branch and pass silently, as they belong to the
    // framework's line.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Tells only that another word follows, not what it looks like. When it is false, the
        // option matches none of the branches that need a value and reaches the later one that
        // refuses it.
        const bool has_value = i + 1 < argc;
        if (arg == "--help")
            options.help = true;
        else if (arg == "--frames" && has_value) {
            const std::string_view value = argv[++i];
            long frames = 0;
            const auto read = std::from_chars(value.data(), value.data() + value.size(), frames);
            // Both tests are needed: `ec` catches a word without digits or a number too large for
            // long, while `ptr` catches leftovers, so "12x" is refused although 12 was read from
            // it.
            if (read.ec != std::errc() || read.ptr != value.data() + value.size())
                refuse("--frames takes a number of frames, not \"" + std::string(value) + "\"");
            else
                options.frames = frames;
        }
        else if (arg == "--screenshot" && has_value)
            options.screenshot = argv[++i];
        else if (arg == "--input" && has_value)
            options.input = argv[++i];
        else if (arg == "--frame-hashes" && has_value)
            options.frameHashes = argv[++i];
        else if (arg == "--frame-png" && i + 2 < argc) {
            const std::string_view value = argv[++i];
            long update = 0;
            const auto read = std::from_chars(value.data(), value.data() + value.size(), update);
            // Zero is a valid update here because -1 is the mark for no picture.
            if (read.ec != std::errc() || read.ptr != value.data() + value.size() || update < 0)
                refuse("--frame-png takes an update number from 0 and a file, not \"" + std::string(value) + "\"");
            else
                options.framePngUpdate = update;
            // Taken even after a refused number, so that the file name is not looked at as an
            // option of its own.
            options.framePng = argv[++i];
        }
        else if (arg == "--frame-png")
            refuse("--frame-png takes an update number and a file");
        else if (arg == "--step-clock" && has_value) {
            const std::string_view value = argv[++i];
            long ms = 0;
            const auto read = std::from_chars(value.data(), value.data() + value.size(), ms);
            // With the limit at 100 this lets through 10, 20 and so on up to 100: 15 fails the
            // remainder test, 110 the upper limit.
            if (read.ec != std::errc() || read.ptr != value.data() + value.size() || ms < 10 ||
                ms > max_step_clock || ms % 10 != 0)
                refuse("--step-clock takes a multiple of 10 ms from 10 to " + std::to_string(max_step_clock) +
                       ", not \"" + std::string(value) + "\"");
            else
                options.stepClock = ms;
        }
        else if (arg == "--backend" && has_value)
            ++i;  // the platform layer's: it starts the backend
        else if (arg == "--headless" || arg.starts_with("--backend="))
            continue;
        else if (arg == "--3d")
            options.threeD = true;
        else if (arg == "--no-logos")
            options.logos = false;
        else if (arg == "--sample-screens")
            options.sampleScreens = true;
        else if (arg == "--sample-game")
            options.sampleGame = true;
        else if (arg == "--frames" || arg == "--screenshot" || arg == "--input" || arg == "--frame-hashes" ||
                 arg == "--step-clock" || arg == "--backend")
            refuse(std::string(arg) + " takes a value");
        else if (arg.starts_with("--"))
            refuse("unknown option " + std::string(arg));
    }
    // A minus sign gets through the number test above, so "--frames -5" arrives here as -5 and
    // becomes 0, which means no limit.
    if (options.frames < 0)
        options.frames = 0;
    // Reading goes on after a fault, so the other fields may be filled in although `error` is set;
    // `help` can be true together with an error.
    return options;
}

// Returns a string literal, so the caller frees nothing. The step range in the text is typed by
// hand and has to be changed together with max_step_clock.
const char* command_line_help()
{
    return "Usage: vorlane [OPTION]... [-FRAMEWORK_OPTION]...\n"
           "Starts the game: the logos, the main menu, the town.\n"
           "\n"
           "  --frames N            ask the window to close after N frames past the logos\n"
           "                        (a running game is saved first)\n"
           "  --screenshot FILE     write the last frame as a PNG when the run ends\n"
           "  --no-logos            start without the logos\n"
           "  --headless            draw in memory on a clock of its own (the same as\n"
           "                        --backend headless; --backend sdl is the default)\n"
           "  --3d                  draw on the 3D road\n"
           "  --input FILE          play the input script FILE\n"
           "  --step-clock MS       headless: each idle pass moves the clock MS ms\n"
           "                        (10 to 100, a multiple of 10)\n"
           "  --frame-hashes FILE   write the update count and a hash of every presented frame\n"
           "  --frame-png UPDATE FILE\n"
           "                        write the frame presented at UPDATE as a PNG\n"
           "  --sample-game         the framework's sample game instead of the game\n"
           "  --sample-screens      the earlier sample screens instead of the game\n"
           "  --help                print this and end\n"
           "\n"
           "The framework's own options take one dash:\n"
           "  -record               record the run into a demo file\n"
           "  -play                 show a demo again, update for update\n"
           "  -demofile=PATH        the demo file (default kivoapp.dmo in the data folder)\n"
           "  -recnum=N             record into numbered demos, keeping N\n"
           "  -playnum=N            play the N-th newest numbered demo\n"
           "  -screensaver          run as a screen saver (a key, a click or a move ends it)\n"
           "  -changedir=PATH       the start folder\n"
           "  -crash                end the run with a fatal signal\n"
           "\n"
           "README.md tells more: the playback keys, the debug keys (Control+Alt+D),\n"
           "the log's settings, the input scripts.\n";
}

std::string framework_command_line(int argc, char** argv)
{
    // Holds pointers into argv, not copies, so argv has to stay unchanged until the line is built.
    std::vector<const char*> kept;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Must name each option that parse_command_line reads with one separate value. From
        // "--frames 300 -record" only "-record" stays; were "--frames" missing here, the "--" test
        // below would still drop it but "300" would slip into the framework's line. The test on i
        // keeps the program's name whatever it is.
        if (i > 0 && (arg == "--frames" || arg == "--screenshot" || arg == "--input" || arg == "--backend" ||
                      arg == "--step-clock" || arg == "--frame-hashes")) {
            // May step past the end when the value is missing; the loop's own test then ends the
            // walk.
            ++i;
            continue;
        }
        if (i > 0 && arg == "--frame-png") {
            // Skips the update number and the file; the loop's ++i then moves on to the next
            // option.
            i += 2;
            continue;
        }
        // Drops the options that stand alone, such as "--3d" or "--backend=sdl", and unknown ones
        // too.
        if (i > 0 && arg.substr(0, 2) == "--")
            continue;
        kept.push_back(argv[i]);
    }
    return Kivo::KivoAppBase::BuildCommandLine(static_cast<int>(kept.size()), kept.data());
}

std::optional<std::vector<InputCommand>> read_input_script(const std::string& path,
                                                           const std::vector<std::string_view>& expectations)
{
    std::vector<std::uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes, max_input_script_bytes)) {
        // EFBIG is taken as the sign that the file passed the limit, which gets a message of its
        // own; 4 * 1024 * 1024 bytes are told as 4 MB.
        if (platform::LastSystemError() == EFBIG)
            platform::LogHostMessage("The input script " + path + " is longer than " +
                                     std::to_string(max_input_script_bytes / (1024 * 1024)) +
                                     " MB; it is not read");
        else
            platform::LogHostMessage("Could not read the input script " + path);
        return std::nullopt;
    }
    std::string error;
    // The view points into `bytes`, which lives until the parser has returned. A script of blank
    // lines and comments gives an empty list, which is not the same as nullopt.
    auto commands = parse_input_script(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error, expectations);
    if (!commands)
        platform::LogHostMessage("The input script " + path + " is not valid: " + error);
    return commands;
}

std::string failure_snapshot_path(const CommandLineOptions& options)
{
    // An empty path tells the script runner to write no picture when it stops.
    if (options.input.empty())
        return {};
    // The slash stays on the folder, so "out/a.png" gives "out/" and "a.png" gives an empty
    // string, and a name can be appended to either.
    const auto folder_of = [](const std::string& path) {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    };
    std::string name = options.input.substr(folder_of(options.input).size());
    // Only the last ending goes: "walk.v2.txt" becomes "walk.v2". A name whose only dot comes
    // first, such as ".walk", stays whole.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    // With the input "scripts/walk.txt" and the screenshot "out/end.png" the result is
    // "out/walk.failed.png"; with neither screenshot nor hashes it is "scripts/walk.failed.png".
    const std::string& beside = !options.screenshot.empty()  ? options.screenshot
                                : !options.frameHashes.empty() ? options.frameHashes
                                                               : options.input;
    return folder_of(beside) + name + ".failed.png";
}

} // namespace vanto::quobel_game::vor_lane
