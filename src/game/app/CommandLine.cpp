#include "game/app/CommandLine.h"

#include "framework/app/KivoAppBase.h"
#include "platform/files/FileSystem.h"
#include "platform/system/HostLog.h"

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
        if (i > 0 && (arg == "--frames" || arg == "--screenshot" || arg == "--input" || arg == "--backend")) {
            ++i;
            continue;
        }
        if (i > 0 && arg.substr(0, 2) == "--")
            continue;
        kept.push_back(argv[i]);
    }
    return Kivo::KivoAppBase::BuildCommandLine(static_cast<int>(kept.size()), kept.data());
}

std::optional<std::vector<InputCommand>> read_input_script(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        platform::LogHostMessage("Could not read the input script " + path);
        return std::nullopt;
    }
    std::string error;
    auto commands = parse_input_script(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    if (!commands)
        platform::LogHostMessage("The input script " + path + " is not valid: " + error);
    return commands;
}

} // namespace vanto::quobel_game::vor_lane
