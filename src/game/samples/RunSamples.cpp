#include "game/samples/RunSamples.h"

#include "framework/app/KivoAppBase.h"
#include "framework/pak/PakInterface.h"
#include "game/base/AppIdentity.h"
#include "game/base/GamePaths.h"
#include "game/app/RunGame.h"
#include "game/session/StartUser.h"
#include "game/samples/VorlaneLayerApp.h"
#include "game_framework/LanguageId.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/User.h"
#include "game_framework/logic/UserManager.h"
#include "platform/display/PngWriter.h"
#include "platform/system/HostLog.h"
#include "platform/text/CodePage.h"
#include "quobel/AppPaths.h"
#include "quobel/ConfigStore.h"
#include "quobel/gui/Skin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel_game::vor_lane {

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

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

// What a script reaches of a sample run: its expectations and its frame.
class SampleScriptHost : public InputScriptHost {
public:
    explicit SampleScriptHost(VorlaneLayerApp& app) : app_(app) {}

    std::string check(const std::string& expectation) override { return app_.check_expectation(expectation); }
    long long game_ms() const override { return static_cast<long long>(app_.updateCount) * 10; }
    bool snapshot(const std::string& path) override
    {
        std::vector<std::uint32_t> frame;
        return app_.ReadLastFrame(frame) &&
               frame.size() == static_cast<std::size_t>(app_.width) * static_cast<std::size_t>(app_.height) &&
               platform::WritePng(path, frame.data(), app_.width, app_.height, app_.width * 4);
    }

private:
    VorlaneLayerApp& app_;
};

} // namespace

int run_samples(const CommandLineOptions& options, int argc, char** argv,
                std::optional<std::vector<InputCommand>> script)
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
        app.commandLine = framework_command_line(argc, argv);
        app.set_frame_limit(options.frames);
        // A step-clock run loads on the main thread and moves the clock by
        // fixed steps, so what a frame shows does not hang on how fast the
        // machine is.
        app.set_step_clock(options.stepClock);
        app.lockstep = options.stepClock > 0;
        app.set_logos_shown(options.logos);
        app.set_sample_screens(options.sampleScreens);
        app.load_configuration();
        platform::LogHostMessage("User configuration: " + app.user_config_path());
        // Variable steps exactly when the configuration asks for them.
        app.processUnfixed = !vanto::quobel::app_dt_fixed;
        SampleScriptHost host(app);
        std::unique_ptr<InputScriptRunner> runner;
        if (script) {
            runner = std::make_unique<InputScriptRunner>(std::move(*script), host, failure_snapshot_path(options));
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


} // namespace vanto::quobel_game::vor_lane
