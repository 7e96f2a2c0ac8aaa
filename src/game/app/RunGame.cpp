#include "game/app/RunGame.h"

#include "game/app/AppIdentity.h"
#include "game/app/GamePaths.h"
#include "game/app/Options.h"
#include "game/app/SurveyScreen.h"
#include "game/app/HeroImageSet.h"
#include "game/app/RunSupport.h"
#include "game/app/ScreenMode.h"
#include "game/app/StartOutcome.h"
#include "game/app/VorlaneApp.h"
#include "game/app/VorlaneScreenSystem.h"
#include "game/app/WindowIcon.h"
#include "game/hero/FacultyParams.h"
#include "game/menu/GameMenu.h"
#include "game/menu/MainMenuScreen.h"
#include "game/scene/Scene.h"
#include "game/screens/GameScreen.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/session/SavedClasses.h"
#include "game_framework/LanguageId.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/LogoFader.h"

#include "framework/pak/PakInterface.h"
#include "framework/raster/TriangleRasteriser.h"
#include "framework/widgets/Widget.h"
#include "platform/files/Folders.h"
#include "platform/system/HostLog.h"
#include "platform/text/CodePage.h"
#include "platform/window/Events.h"
#include "platform/window/MessageBox.h"
#include "quobel/AppPaths.h"
#include "quobel/ConfigStore.h"
#include "quobel/PropertyManagers.h"
#include "quobel/Sound.h"
#include "quobel/gui/BasicScreen.h"
#include "quobel/gui/Skin.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogLevels.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

using quobel::ConfigStore;
using quobel::Skin;

constexpr int layout_width = 1024;
constexpr int layout_height = 768;

} // namespace

void add_packages(Kivo::PakInterface& paks)
{
    const std::string folder = platform::ExecutableFolder() + "packages/";
    auto add = [&](const std::string& name) {
        if (!paks.LoadPakFile(folder + name + ".pak"))
            platform::LogHostMessage("Could not add the archive " + folder + name + ".pak");
    };
    add("xml");
    const std::string& lang = get_language_id();
    add("xml_" + lang);
    add("data");
    add("data_" + lang);
    add("data_logo");
}

namespace {

// The application of one run: the game's application with the frame count,
// the frame limit's close request, the headless clock and the scripted
// input's expectations.
class RunApp : public VorlaneApp {
public:
    explicit RunApp(const RunOptions& options) : options_(options), run_(*this)
    {
        run_.set_frame_limit(options.frames);
    }

    void set_menu(MainMenuScreen* menu) { menu_ = menu; }
    MainMenuScreen* menu() const { return menu_; }
    RunSupport& run() { return run_; }

    void set_script(std::vector<InputCommand> commands)
    {
        script_ = std::make_unique<InputScriptRunner>(
            std::move(commands), [this](InputCommand::Kind kind) { return check_expectation(kind); });
    }
    const InputScriptRunner* script() const { return script_.get(); }

    bool DrawDirtyStuff() override
    {
        if (!VorlaneApp::DrawDirtyStuff())
            return false;
        const bool limit = run_.frame_presented(logos_over());
        if (script_)
            script_->on_frame(run_.frames_presented());
        if (options_.on_frame)
            options_.on_frame(GameRunView{*this, menu_}, run_.frames_presented());
        if (limit && !shutdown)
            ask_to_close();
        return true;
    }

    using quobel::App::UpdateAppStep;
    bool UpdateAppStep(bool* updated) override
    {
        bool stepped = false;
        const bool result = VorlaneApp::UpdateAppStep(&stepped);
        if (updated != nullptr)
            *updated = stepped;
        run_.after_update_step(result, stepped);
        return result;
    }

    void PreShutdownHook() override
    {
        VorlaneApp::PreShutdownHook();
        run_.keep_last_frame();
    }

private:
    bool logos_over() const
    {
        return menu_ == nullptr || menu_->logo() == nullptr || menu_->logo()->is_finished();
    }

    // The window's close, as the player's: the close request decides.
    void ask_to_close()
    {
        platform::Event close;
        close.window = mainWindow.Id();
        close.message = platform::msg::Close;
        WndProc(close);
    }

    GameScreen* shown_game_screen() const
    {
        VorlaneScreenSystem* screens = vorlane_screen_system();
        if (screens == nullptr || !screens->game_screen_shown())
            return nullptr;
        return dynamic_cast<GameScreen*>(screens->game_screen().get());
    }

    Game* current_game() const
    {
        VorlaneScreenSystem* screens = vorlane_screen_system();
        GameSession* session = screens ? screens->game_session() : nullptr;
        return session ? dynamic_cast<Game*>(session->game().get()) : nullptr;
    }

    Scene* current_scene() const
    {
        Game* game = current_game();
        return game ? game->current_scene.get() : nullptr;
    }

    bool town_running() const
    {
        const GameScreen* screen = shown_game_screen();
        const Game* game = current_game();
        return screen != nullptr && !screen->loading() && screen->fade_overlay() == nullptr && game != nullptr &&
               game->running && game->current_scene != nullptr;
    }

    std::string check_expectation(InputCommand::Kind kind) const
    {
        using Kind = InputCommand::Kind;
        auto expect = [](bool held, const char* what) { return held ? std::string() : std::string(what); };
        quobel::ScreenSystem* screens = screen_system();
        const GameScreen* game_screen = shown_game_screen();
        const Scene* scene = current_scene();
        const bool dialog = scene != nullptr && scene->dialog_manager().control() != nullptr;
        switch (kind) {
        case Kind::ExpectMenu:
            return expect(menu_ != nullptr && screens != nullptr && screens->top_screen() == menu_ &&
                              menu_->menu_built() && logos_over(),
                          "the main menu is not shown");
        case Kind::ExpectContinue:
            return expect(menu_ != nullptr && menu_->continue_button() != nullptr &&
                              menu_->continue_button()->visible(),
                          "the main menu offers no Continue");
        case Kind::ExpectNoContinue:
            return expect(menu_ == nullptr || menu_->continue_button() == nullptr ||
                              !menu_->continue_button()->visible(),
                          "the main menu offers Continue");
        case Kind::ExpectGame:
            return expect(game_screen != nullptr, "the game screen is not shown");
        case Kind::ExpectTown:
            return expect(town_running(), "the town is not loaded, shown and running");
        case Kind::ExpectGameMenu:
            return expect(game_screen != nullptr && game_screen->game_menu() != nullptr &&
                              !game_screen->game_menu()->closed(),
                          "the in-game menu is not open");
        case Kind::ExpectDialog:
            return expect(dialog, "the town shows no dialog");
        case Kind::ExpectNoDialog:
            return expect(!dialog, "the town shows a dialog");
        case Kind::ExpectTooltip:
            return expect(screens != nullptr && screens->current_tooltip() != nullptr, "no tooltip is shown");
        case Kind::ExpectHand:
            return expect(GetCursor() == Kivo::CURSOR_HAND, "the hand cursor is not chosen");
        case Kind::ExpectNormal:
            return expect(GetCursor() == Kivo::CURSOR_POINTER, "the normal cursor is not chosen");
        default:
            return "the game has no sample screen, quit box or layout editor";
        }
    }

    const RunOptions& options_;
    RunSupport run_;
    MainMenuScreen* menu_ = nullptr;
    std::unique_ptr<InputScriptRunner> script_;
};

// The skins' files and the language skin over the application's resources.
void configure_skin(RunApp& app)
{
    Skin::set_language_properties_path(language_properties_file_path());
    Skin::set_language_id(get_language_id());
    Skin::set_language_document_path(language_text_file_path());
    Skin::set_resources_file(resources_file_path());
    Skin::set_layout_size(layout_width, layout_height);
    Skin::create_instance(app.resourceManager.get());
}

// The "Common" group through the language skin, the English texts in design
// mode, then the base skin.  A group that does not load is logged; the run
// goes on with what there is.
void load_common(RunApp& app, bool design_mode)
{
    try {
        Skin::instance()->load_resources("Common");
    } catch (const std::exception& e) {
        platform::LogHostMessage(std::string("Could not load the resource group Common: ") + e.what());
    }
    if (design_mode)
        Skin::instance()->load_language("xml_en/en.xml");
    Skin::set_common_properties_path(properties_file_path());
    Skin::create_common_instance(app.resourceManager.get());
}

} // namespace

int run_game(const RunOptions& options)
{
    // Keeps every class a saved game holds in the program: without them
    // Continue could not read the save back.
    [[maybe_unused]] const bool classes_linked = saved_game_classes_linked();

    // Both log channels start with every threshold at its lowest; the log's
    // settings file raises them.
    LogLevelTable::global().lower_levels(log_all_bits, static_cast<std::int32_t>(0x80000001u));

    // The archives outlive the application and everything it loaded.
    Kivo::PakInterface paks;
    add_packages(paks);
    // Without its settings and resource lists nothing of the game can show:
    // the start fails before a window opens, and the player is told.
    for (const std::string* file : {&properties_file_path(), &resources_file_path()})
        if (!paks.FileExists(*file)) {
            platform::LogHostMessage("The game's data is missing: no " + *file + " in " +
                                     platform::ExecutableFolder() + "packages/ nor as a loose file");
            platform::MessageBoxRequest box;
            box.caption = platform::Cp1251ToWide(app_product());
            box.text = u"The game cannot start: its data is missing (" + platform::Cp1251ToWide(*file) +
                       u"). Please install the game again.";
            box.icon = platform::MessageBoxIcon::Error;
            platform::ShowMessageBox(box);
            return 1;
        }

    int result = 0;
    {
        RunApp app(options);
        app.companyName = company_name;
        app.productName = app_product();
        app.productVersion = app_version();
        app.windowTitle = platform::Cp1251ToWide(app.productName);
        app.registryKey = company_name + "\\" + app.productName;
        app.prefer3D = true;
        app.force3D = options.force_3d;
        app.commandLine = options.command_line;
        quobel::set_path_postfix(user_path_postfix(company_name));

        app.width = layout_width;
        app.height = layout_height;
        app.cursorImageMaxWidth = 128;
        app.cursorImageMaxHeight = 128;
        app.set_config_name("config");
        app.set_language_properties_path(language_properties_file_path());
        app.set_common_properties_path(properties_file_path());
        quobel::set_app_dt(0.01f);

        app.load_configuration();
        app.windowedRequested = !option_full_screen();
        app.processUnfixed = !quobel::app_dt_fixed;
        if (options.script)
            app.set_script(*options.script);

        app.Init();
        const bool started = !app.shutdown && app.vorlane_screen_system() != nullptr;
        const bool design_mode = design_mode_value.value();
        std::shared_ptr<GameResources> resources;
        std::unique_ptr<MainMenuScreen> menu;
        std::unique_ptr<ExitSurveyRun> survey;
        if (started) {
            if (!app.Is3DAccelerationSupported())
                ConfigStore::user().set_config_bool("options/@acceleration_3d", false);
            quobel::set_sfx_volume(static_cast<int>(option_sfx_volume()));
            quobel::set_music_volume(static_cast<int>(option_music_volume()));
            quobel::set_resource_delay_load(resource_delay_load_value.value());
            configure_skin(app);
            load_common(app, design_mode);
            Kivo::TriangleRasteriser::FillTable();

            set_window_icon(app.mainWindow);
            app.windowTitle = Skin::instance()->text("root/app/@title");
            app.mainWindow.SetTitle(app.windowTitle);
            platform::LogHostMessage("Window title: " + platform::WideToCp1251(app.windowTitle));

            // Outside design mode the property files are never written back.
            if (!design_mode)
                if (quobel::PropertyManagers* managers = quobel::PropertyManagers::instance())
                    managers->disable_saving();

            VorlaneScreenSystem& screens = *app.vorlane_screen_system();
            screens.set_game_screen_maker([](VorlaneScreenSystem& system) -> std::shared_ptr<gui::BaseGameScreen> {
                return std::make_shared<GameScreenWithMenus>(system);
            });
            resources = std::make_shared<GameResources>(data_folder(), data_language_folder(), "fonts", "gui",
                                                        "sounds");
            resources->load();
            screens.session()->set_resources(resources);
            gui::set_default_button_sound(default_button_sound_path());
            install_hero_image_set_builder();

            survey = std::make_unique<ExitSurveyRun>(screens, platform_url_opener());
            app.set_exit_survey(survey->hooks());
            menu = std::make_unique<MainMenuScreen>(screens);
            app.set_menu(menu.get());
            screens.push_screen(*menu);
            if (options.logos && show_logo_value.value())
                menu->show_logo(logo_folder());

            app.Start();

            // Shutdown: the game leaves the session (a close has saved it),
            // the screens leave the stack, then the rest goes in reverse.
            screens.session()->detach_game();
            screens.pop_all_screens();
            screens.calculate();
        }
        FacultyParams::destroy();
        // A start that failed or handed over to the running copy never ran
        // in a mode of its own: the player's choice stays as it was.
        if (started)
            keep_screen_mode(app.windowed);
        if (design_mode && Skin::instance() != nullptr && !Skin::instance()->save_language())
            platform::LogHostMessage("Could not save the language document");
        app.set_menu(nullptr);
        menu.reset();
        app.set_exit_survey({});
        survey.reset();
        if (VorlaneScreenSystem* screens = app.vorlane_screen_system())
            if (screens->session())
                screens->session()->set_resources(nullptr);
        resources.reset();

        result = exit_status(app.start_outcome());
        if (const InputScriptRunner* script = app.script(); script != nullptr && !script->report())
            result = result == 0 ? 1 : result;
        if (!options.screenshot.empty() && !app.run().write_last_frame(options.screenshot))
            result = result == 0 ? 1 : result;
        Skin::destroy_instances(); // they hold images of the application
    }
    return result;
}

} // namespace vanto::quobel_game::vor_lane
