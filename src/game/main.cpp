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
#include "framework/app/KivoAppBase.h"
#include "framework/pak/PakInterface.h"
#include "game/AppIdentity.h"
#include "game/GamePaths.h"
#include "game/InputScript.h"
#include "game/StartUser.h"
#include "game/VorlaneLayerApp.h"
#include "game/app/RunGame.h"
#include "game_framework/LanguageId.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/User.h"
#include "game_framework/logic/UserManager.h"
#include "platform/Backend.h"
#include "platform/files/FileSystem.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/system/Clock.h"
#include "platform/system/HostLog.h"
#include "platform/text/CodePage.h"
#include "quobel/AppPaths.h"
#include "quobel/ConfigStore.h"
#include "quobel/gui/Skin.h"
#include "vanto/log/LogChannel.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Options
{
    long frames = 0;  // 0: until closed
    std::string screenshot;
    std::string input;  // --input: scripted input of a headless run
    bool threeD = false;  // --3d: the 3D road
    bool logos = true;  // --no-logos: straight to the game or the sample screen
    bool sampleScreens = false;  // --sample-screens: the earlier sample screens, no game
    bool sampleGame = false;  // --sample-game: the sample game instead of the game
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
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

// The framework's one-line command line: the program and every argument
// but vorlane's own "--" options (-record, -play, -demofile=... and the
// framework's other options stay).
std::string FrameworkCommandLine(int argc, char** argv)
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

std::string LanguagePropertiesPath(const std::string& lang)
{
    return "xml_" + lang + "/properties_" + lang + ".xml";
}

// The layouts and texts the skins read, as the start-up sets them.
void SetUpSkins(const std::string& lang)
{
    using vanto::quobel::Skin;
    Skin::set_language_properties_path(LanguagePropertiesPath(lang));
    Skin::set_common_properties_path("xml/properties.xml");
    Skin::set_language_id(lang);
    Skin::set_language_document_path("xml_" + lang + "/" + lang + ".xml");
    Skin::set_resources_file("xml/resources.xml");
    Skin::set_layout_size(kWidth, kHeight);
}

// The input script of --input, or nothing (with the reason logged).
std::optional<std::vector<vanto::quobel_game::vor_lane::InputCommand>> ReadInputScript(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        platform::LogHostMessage("Could not read the input script " + path);
        return std::nullopt;
    }
    std::string error;
    auto commands = vanto::quobel_game::vor_lane::parse_input_script(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    if (!commands)
        platform::LogHostMessage("The input script " + path + " is not valid: " + error);
    return commands;
}

// The sample runs: the start user logged in, the layer's application with
// the sample game or the sample screens.
int RunSamples(const Options& options, int argc, char** argv,
               std::optional<std::vector<vanto::quobel_game::vor_lane::InputCommand>> script)
{
    int result = 0;
    namespace game = vanto::quobel_game;
    using game::vor_lane::VorlaneLayerApp;
    Kivo::PakInterface paks; // outlives the application and everything it loaded
    game::vor_lane::add_packages(paks);
    // The user folder follows the identity; until the start-up sequence
    // takes this over, the run logs in the last user or a new default one.
    vanto::quobel::set_path_postfix(game::vor_lane::user_path_postfix(game::vor_lane::company_name));
    game::logic::BaseGameSession session;
    game::logic::UserManager users(game::vor_lane::profiles_folder());
    const auto user = game::vor_lane::log_in_start_user(users, session);
    platform::LogHostMessage("Logged in as " + platform::WideToCp1251(user->name()));
    const std::string lang = game::get_language_id();
    SetUpSkins(lang);
    {
        VorlaneLayerApp app(user->name());
        app.set_language_properties_path(LanguagePropertiesPath(lang));
        vanto::quobel::Skin::create_instance(app.resourceManager.get());
        app.companyName = game::vor_lane::company_name;
        app.productName = "Vorlane";
        app.windowTitle = vanto::quobel::Skin::instance()->text("root/app/@title");
        platform::LogHostMessage("Window title: " + platform::WideToCp1251(app.windowTitle));
        app.registryKey = game::vor_lane::company_name + "\\Vorlane";
        app.width = kWidth;
        app.height = kHeight;
        app.cursorImageMaxWidth = 128;
        app.cursorImageMaxHeight = 128;
        app.prefer3D = false;  // the 2D road
        app.force3D = options.threeD;
        app.commandLine = FrameworkCommandLine(argc, argv);
        app.set_frame_limit(options.frames);
        app.set_logos_shown(options.logos);
        app.set_sample_screens(options.sampleScreens);
        app.load_configuration();
        platform::LogHostMessage("User configuration: " + app.user_config_path());
        // Variable steps exactly when the configuration asks for them.
        app.processUnfixed = !vanto::quobel::app_dt_fixed;
        std::unique_ptr<game::vor_lane::InputScriptRunner> runner;
        if (script) {
            runner = std::make_unique<game::vor_lane::InputScriptRunner>(
                std::move(*script), [&app](game::vor_lane::InputCommand::Kind kind) { return app.check_expectation(kind); });
            app.set_frame_hook([&runner](long frame) { runner->on_frame(frame); });
        }
        app.Init();
        app.Start();
        if (runner && !runner->report())
            result = 1;
        if (!options.screenshot.empty() && !app.write_last_frame(options.screenshot))
            result = 1;
        users.save_user(*user);
        session.set_user(nullptr);
        app.release_screens(); // they use the skins
        vanto::quobel::Skin::destroy_instances(); // they hold images of the application
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    // The log is there from the start, so a crash before its first line is
    // reported in it.
    vanto::default_log_stream()->buffer().open_now();
    if (!platform::StartBackend(argc, argv))
        return 1;
    if (platform::headless::IsRunning())
        platform::SetManualClock(true);
    int result = 0;
    std::optional<std::vector<vanto::quobel_game::vor_lane::InputCommand>> script;
    if (!options.input.empty()) {
        script = ReadInputScript(options.input);
        if (!script) {
            platform::StopBackend();
            return 1;
        }
    }
    if (options.sampleScreens || options.sampleGame) {
        result = RunSamples(options, argc, argv, std::move(script));
    } else {
        vanto::quobel_game::vor_lane::RunOptions run;
        run.frames = options.frames;
        run.screenshot = options.screenshot;
        run.script = std::move(script);
        run.logos = options.logos;
        run.force_3d = options.threeD;
        run.command_line = FrameworkCommandLine(argc, argv);
        result = vanto::quobel_game::vor_lane::run_game(run);
    }
    platform::StopBackend();
    return result;
}
