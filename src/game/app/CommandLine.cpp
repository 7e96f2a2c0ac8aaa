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
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--frames" && i + 1 < argc)
            options.frames = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--screenshot" && i + 1 < argc)
            options.screenshot = argv[++i];
        else if (arg == "--input" && i + 1 < argc)
            options.input = argv[++i];
        else if (arg == "--frame-hashes" && i + 1 < argc)
            options.frameHashes = argv[++i];
        else if (arg == "--frame-png" && i + 2 < argc) {
            const std::string_view value = argv[++i];
            long update = 0;
            const auto read = std::from_chars(value.data(), value.data() + value.size(), update);
            if (read.ec != std::errc() || read.ptr != value.data() + value.size() || update < 0)
                options.error = "--frame-png takes an update number from 0 and a file, not \"" +
                                std::string(value) + "\"";
            else
                options.framePngUpdate = update;
            options.framePng = argv[++i];
        }
        else if (arg == "--frame-png")
            options.error = "--frame-png takes an update number and a file";
        else if (arg == "--step-clock" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            long ms = 0;
            const auto read = std::from_chars(value.data(), value.data() + value.size(), ms);
            if (read.ec != std::errc() || read.ptr != value.data() + value.size() || ms < 10 ||
                ms > max_step_clock || ms % 10 != 0)
                options.error = "--step-clock takes a multiple of 10 ms from 10 to " +
                                std::to_string(max_step_clock) + ", not \"" + std::string(value) + "\"";
            else
                options.stepClock = ms;
        }
        else if (arg == "--3d")
            options.threeD = true;
        else if (arg == "--no-logos")
            options.logos = false;
        else if (arg == "--sample-screens")
            options.sampleScreens = true;
        else if (arg == "--sample-game")
            options.sampleGame = true;
    }
    if (options.frames < 0)
        options.frames = 0;
    return options;
}

std::string framework_command_line(int argc, char** argv)
{
    std::vector<const char*> kept;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i > 0 && (arg == "--frames" || arg == "--screenshot" || arg == "--input" || arg == "--backend" ||
                      arg == "--step-clock" || arg == "--frame-hashes")) {
            ++i;
            continue;
        }
        if (i > 0 && arg == "--frame-png") {
            i += 2;
            continue;
        }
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
        if (platform::LastSystemError() == EFBIG)
            platform::LogHostMessage("The input script " + path + " is longer than " +
                                     std::to_string(max_input_script_bytes / (1024 * 1024)) +
                                     " MB; it is not read");
        else
            platform::LogHostMessage("Could not read the input script " + path);
        return std::nullopt;
    }
    std::string error;
    auto commands = parse_input_script(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error, expectations);
    if (!commands)
        platform::LogHostMessage("The input script " + path + " is not valid: " + error);
    return commands;
}

std::string failure_snapshot_path(const CommandLineOptions& options)
{
    if (options.input.empty())
        return {};
    const auto folder_of = [](const std::string& path) {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    };
    std::string name = options.input.substr(folder_of(options.input).size());
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    const std::string& beside = !options.screenshot.empty()  ? options.screenshot
                                : !options.frameHashes.empty() ? options.frameHashes
                                                               : options.input;
    return folder_of(beside) + name + ".failed.png";
}

} // namespace vanto::quobel_game::vor_lane
