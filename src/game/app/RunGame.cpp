#include "game/app/RunGame.h"

#include "game/base/AppIdentity.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/app/SurveyScreen.h"
#include "game/app/HeroImageSet.h"
#include "game/app/TownScreenMakers.h"
#include "game/app/RegisteredScreens.h"
#include "game/subject/SubjectCreater.h"
#include "game/app/RunSupport.h"
#include "game/app/ScriptExpectations.h"
#include "game/app/ScreenMode.h"
#include "game/app/StartOutcome.h"
#include "game/app/VorlaneApp.h"
#include "game/app/VorlaneScreenSystem.h"
#include "game/app/WindowIcon.h"
#include "game/design/ValueSelecters.h"
#include "game/hero/FacultyParams.h"
#include "game/interface/BuildingContentControls.h"
#include "game/interface/MainBuildingScreenControl.h"
#include "game/app/GameScreenWithMenus.h"
#include "game/menu/GameMenu.h"
#include "game/menu/MainMenuScreen.h"
#include "game/scene/MapInput.h"
#include "game/scene/Scene.h"
#include "game/screens/GameScreen.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/session/SavedClasses.h"
#include "game/town/MapObjects.h"
#include "game/town/RenderableSceneObject.h"
#include "game/town/SceneObjectRenderable.h"
#include "game_framework/LanguageId.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/LogoFader.h"
#include "game_framework/screens/MainThreadLoads.h"

#include "framework/pak/PakInterface.h"
#include "framework/raster/TriangleRasteriser.h"
#include "framework/xml/XMLParser.h"
#include "framework/widgets/Widget.h"
#include "platform/files/Folders.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/system/Clock.h"
#include "platform/system/HostLog.h"
#include "platform/text/CodePage.h"
#include "platform/window/Events.h"
#include "platform/window/MessageBox.h"
#include "quobel/AppPaths.h"
#include "quobel/ConfigStore.h"
#include "quobel/PropertyManagers.h"
#include "quobel/PropertyWnd.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/PropertyView.h"
#include "quobel/QuobelVisualHoldersManager.h"
#include "quobel/RectanglePropertyHolder.h"
#include "quobel/Sound.h"
#include "quobel/gui/BasicScreen.h"
#include "quobel/gui/Skin.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogLevels.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

using quobel::ConfigStore;
using quobel::Skin;

constexpr int layout_width = 1024;
constexpr int layout_height = 768;

} // namespace

std::vector<std::string> add_packages(Kivo::PakInterface& paks)
{
    const std::string folder = platform::ExecutableFolder() + "packages/";
    std::vector<std::string> unreadable;
    auto add = [&](const std::string& name) {
        const std::string file = folder + name + ".pak";
        if (paks.LoadPakFile(file))
            return;
        platform::LogHostMessage("Could not add the archive " + file);
        if (platform::FileExists(file) || !platform::IsFolder(platform::ExecutableFolder() + name))
            unreadable.push_back(name + ".pak");
    };
    add("xml");
    const std::string& lang = get_language_id();
    add("xml_" + lang);
    add("data");
    add("data_" + lang);
    add("data_logo");
    return unreadable;
}

namespace {

// The application of one run: the game's application with the frame count,
// the frame limit's close request, the headless clock, the frame hashes and
// what the scripted input reaches of the game.
class RunApp : public VorlaneApp, private InputScriptHost {
public:
    explicit RunApp(const RunOptions& options) : options_(options), run_(*this)
    {
        run_.set_frame_limit(options.frames);
        run_.set_step_clock(options.step_clock);
    }

    void set_menu(MainMenuScreen* menu) { menu_ = menu; }
    MainMenuScreen* menu() const { return menu_; }
    RunSupport& run() { return run_; }

    void set_script(std::vector<InputCommand> commands)
    {
        script_ = std::make_unique<InputScriptRunner>(std::move(commands), static_cast<InputScriptHost&>(*this),
                                                      options_.failure_snapshot);
    }
    const InputScriptRunner* script() const { return script_.get(); }

    // The framework's "FATAL ERROR" boxes, counted.
    void PopupW(const std::u16string& text) override
    {
        ++popups_;
        VorlaneApp::PopupW(text);
    }
    int popups() const { return popups_; }
    // False (logged) when the file cannot be made.
    bool open_frame_hashes(const std::string& path)
    {
        hashes_.open(path, std::ios::binary | std::ios::trunc);
        if (!hashes_) {
            platform::LogHostMessage("Could not write the frame hashes " + path);
            return false;
        }
        return true;
    }
    // False (logged) when not every line reached the file.
    bool close_frame_hashes()
    {
        if (!hashes_.is_open())
            return true;
        hashes_.close();
        if (hashes_.fail()) {
            platform::LogHostMessage("Could not write the frame hashes " + options_.frame_hashes);
            return false;
        }
        return true;
    }

    // True when no frame was asked for, or it was written.
    bool frame_png_written() const
    {
        if (options_.frame_png.empty() || frame_png_written_)
            return true;
        if (!frame_png_done_)
            platform::LogHostMessage("No frame was presented at update " + std::to_string(options_.frame_png_update) +
                                     " or later for " + options_.frame_png);
        return false;
    }

    bool DoUpdateFrames() override
    {
        if (!options_.on_update_time)
            return VorlaneApp::DoUpdateFrames();
        const std::uint64_t start = platform::HostPerformanceCounter();
        const bool updated = VorlaneApp::DoUpdateFrames();
        if (updated)
            options_.on_update_time(seconds_since(start));
        return updated;
    }

    bool DrawDirtyStuff() override
    {
        const std::uint64_t start = options_.on_draw_time ? platform::HostPerformanceCounter() : 0;
        if (!VorlaneApp::DrawDirtyStuff())
            return false;
        if (options_.on_draw_time)
            options_.on_draw_time(seconds_since(start));
        const bool limit = run_.frame_presented(logos_over());
        if (hashes_.is_open()) {
            char line[40];
            std::snprintf(line, sizeof line, "%d %016llx\n", updateCount,
                          static_cast<unsigned long long>(platform::headless::LastFrameHash()));
            hashes_ << line;
        }
        if (!options_.frame_png.empty() && !frame_png_done_ && updateCount >= options_.frame_png_update) {
            frame_png_done_ = true;
            frame_png_written_ = run_.write_frame(options_.frame_png);
            const std::string update = std::to_string(updateCount);
            platform::LogHostMessage(frame_png_written_
                                         ? "The frame of update " + update + " written to " + options_.frame_png
                                         : "Could not write the frame of update " + update + " to " + options_.frame_png);
        }
        if (script_) {
            script_->on_frame(run_.frames_presented());
            // A failure that ends the script ends the run, with nothing saved.
            if (script_->stopped() && !shutdown) {
                Shutdown();
                return true;
            }
        }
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
    static double seconds_since(std::uint64_t start)
    {
        return static_cast<double>(platform::HostPerformanceCounter() - start) /
               static_cast<double>(platform::PerformanceFrequency());
    }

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

    // --- What the script reaches ---

    std::string check(const std::string& expectation) override
    {
        ScriptView view;
        view.screens = screen_system();
        view.menu = menu_;
        view.logos_over = logos_over();
        view.game_screen = shown_game_screen();
        view.game = current_game();
        view.scene = current_scene();
        view.cursor = GetCursor();
        return check_game_expectation(expectation, view);
    }

    long long game_ms() const override
    {
        const double step = updateSpeed > 0 ? frameTime / updateSpeed : frameTime;
        return static_cast<long long>(static_cast<double>(updateCount) * step);
    }

    std::optional<Point> node_centre(const std::string& node, std::string& why) override
    {
        quobel::QuobelVisualHoldersManager* holders = quobel::QuobelVisualHoldersManager::instance();
        if (holders == nullptr) {
            why = "no registry of layout nodes in this run";
            return std::nullopt;
        }
        bool bound = false;
        for (quobel::RectanglePropertyHolderBase* holder : holders->holders()) {
            if (holder->name() != node)
                continue;
            bound = true;
            if (!holder->editable())
                continue;
            const math::Point2<int> origin = holder->origin();
            const math::Dimensions2<int> size = holder->dimensions();
            return Point{origin.x + size.width / 2, origin.y + size.height / 2};
        }
        why = bound ? "the control of the layout node " + node + " is hidden"
                    : "no control is bound to the layout node " + node;
        return std::nullopt;
    }

    std::optional<Point> object_point(const std::string& name, std::string& why) override
    {
        const Scene* scene = current_scene();
        if (scene == nullptr) {
            why = "no town is loaded to find the object " + name + " in";
            return std::nullopt;
        }
        for (const std::shared_ptr<MaterialSceneObject>& object : scene->depth_list()) {
            if (object == nullptr || object->name() != name)
                continue;
            const auto& picture = object->renderable();
            if (!object->visible() || picture == nullptr) {
                why = "the map object " + name + " is hidden";
                return std::nullopt;
            }
            // The centre of the picture when the object is on top there,
            // else the point of the picture nearest to it that is.
            const math::Point2<int> at = picture->position();
            const math::Dimensions2<int> size = picture->dimensions();
            const math::Point2<int> centre{at.x + size.width / 2, at.y + size.height / 2};
            std::optional<math::Point2<int>> best;
            long long best_distance = 0;
            const auto consider = [&](math::Point2<int> point) {
                if (InputHandler::hit_test_topmost(*scene, point) != object)
                    return;
                const long long dx = point.x - centre.x;
                const long long dy = point.y - centre.y;
                const long long distance = dx * dx + dy * dy;
                if (!best || distance < best_distance) {
                    best = point;
                    best_distance = distance;
                }
            };
            consider(centre);
            for (int y = at.y; !best && y < at.y + size.height; y += 4)
                for (int x = at.x; x < at.x + size.width; x += 4)
                    consider({x, y});
            if (!best) {
                why = "the map object " + name + " is covered by others";
                return std::nullopt;
            }
            return Point{best->x, best->y};
        }
        why = "the town has no map object " + name;
        return std::nullopt;
    }

    std::optional<Point> item_centre(const std::string& name, std::string& why) override
    {
        const Scene* scene = current_scene();
        const BuildingSceneObject* building =
            scene != nullptr && !scene->visited_building().empty() ? scene->find_building(scene->visited_building())
                                                                   : nullptr;
        const auto* main =
            building != nullptr ? dynamic_cast<const MainBuildingScreenControl*>(building->open_screen().get()) : nullptr;
        if (main == nullptr || main->content() == nullptr) {
            why = "no building screen is open to find the item " + name + " in";
            return std::nullopt;
        }
        const quobel::Control* button = main->content()->item_button(name);
        if (button == nullptr || !button->visible()) {
            why = button == nullptr ? "the open building screen offers no item " + name
                                    : "the button of the item " + name + " is hidden";
            return std::nullopt;
        }
        const math::Point2<int> at = button->absolute_position();
        const math::Dimensions2<int> size = button->dimensions();
        return Point{at.x + size.width / 2, at.y + size.height / 2};
    }

    bool snapshot(const std::string& path) override { return run_.write_frame(path); }

    const RunOptions& options_;
    RunSupport run_;
    MainMenuScreen* menu_ = nullptr;
    int popups_ = 0;
    std::unique_ptr<InputScriptRunner> script_;
    std::ofstream hashes_;
    bool frame_png_done_ = false;
    bool frame_png_written_ = false;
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

// A start whose content cannot be read: logged, and the player told once.
void content_unreadable(const std::u16string& what, bool tell = true)
{
    platform::LogHostMessage("The game cannot start: " + platform::WideToCp1251(what));
    if (!tell)
        return;
    platform::MessageBoxRequest box;
    box.caption = platform::Cp1251ToWide(app_product());
    box.text = u"The game cannot start: " + what + u". Please install the game again.";
    box.icon = platform::MessageBoxIcon::Error;
    platform::ShowMessageBox(box);
}

// The "Common" group through the language skin, the English texts in design
// mode, then the base skin.  False when the group does not load: the start
// cannot go on without it.
bool load_common(RunApp& app, bool design_mode)
{
    try {
        Skin::instance()->load_resources("Common");
    } catch (const std::exception& e) {
        platform::LogHostMessage(std::string("Could not load the resource group Common: ") + e.what());
        // A loader that failed has told the player already.
        content_unreadable(u"its common resources cannot be read (" + platform::Cp1251ToWide(e.what()) + u")",
                           app.popups() == 0);
        return false;
    }
    if (design_mode)
        Skin::instance()->load_language("xml_en/en.xml");
    Skin::set_common_properties_path(properties_file_path());
    Skin::create_common_instance(app.resourceManager.get());
    return true;
}

// Whether the level file reads whole as XML, every element it opens closed
// (through the archives, or as a loose file): a missing, empty, cut or
// foreign file, or anything but a file in its place, does not.
bool level_file_readable(const std::string& path)
{
    std::string name = path;
    std::replace(name.begin(), name.end(), '/', '\\');
    Kivo::XMLParser parser;
    try {
        if (!parser.OpenFile(name))
            return false;
        Kivo::XMLElement element;
        bool root = false;
        long open = 0;
        while (parser.NextElement(&element)) {
            root = root || element.type == Kivo::XMLElement::TYPE_START;
            open += element.type == Kivo::XMLElement::TYPE_START ? 1 : element.type == Kivo::XMLElement::TYPE_END ? -1 : 0;
        }
        // A file cut short leaves elements open.
        return root && open == 0 && !parser.HasFailed();
    } catch (...) {
        return false;
    }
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
    const std::vector<std::string> unreadable = add_packages(paks);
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
    if (!unreadable.empty()) {
        std::string files;
        for (const std::string& file : unreadable)
            files += (files.empty() ? "" : ", ") + file;
        content_unreadable(u"its data cannot be read (" + platform::Cp1251ToWide(files) + u")");
        return 1;
    }
    // Without its level the town would start with nothing in it.
    if (const std::string level = level_file_path(start_level_name); !level_file_readable(level)) {
        content_unreadable(u"its level cannot be read (" + platform::Cp1251ToWide(level) + u")");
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
        app.lockstep = options.step_clock > 0;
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
        // Where the cheat keys work, the profiler measures from here on, so
        // that "P" writes the run's report; off otherwise, where a scope
        // costs nothing.
        struct ProfilerOn {
            explicit ProfilerOn(bool on) { vanto::enable_profile_report(on); }
            ~ProfilerOn() { vanto::enable_profile_report(false); }
        } profiler_on(cheat_enabled_value.value());
        app.windowedRequested = !option_full_screen();
        app.processUnfixed = !quobel::app_dt_fixed;
        // A script's "tutorial off" holds for the games of this run only.
        struct TutorialChoice {
            bool before = tutorial_in_new_games_on();
            ~TutorialChoice() { set_tutorial_in_new_games(before); }
        } tutorial_choice;
        if (options.script && script_turns_tutorial_off(*options.script))
            set_tutorial_in_new_games(false);
        if (options.script)
            app.set_script(*options.script);
        bool hashes_written = options.frame_hashes.empty() || app.open_frame_hashes(options.frame_hashes);

        app.Init();
        const bool started = !app.shutdown && app.vorlane_screen_system() != nullptr;
        // A script finds controls by their layout nodes through the registry
        // of rectangle holders, there for scripted runs with editing off; it
        // only watches, so a scripted run and its replay without a script
        // present the same frames and save the same bytes.
        quobel::QuobelVisualHoldersManager script_holders;
        const bool own_holders = options.script && quobel::QuobelVisualHoldersManager::instance() == nullptr;
        if (own_holders)
            quobel::QuobelVisualHoldersManager::set_instance(&script_holders);
        // Loads end on the same update in every run of a step clock and of a
        // demo, recorded or played.
        gui::set_loads_on_main_thread(app.InLockstep());
        const bool design_mode = design_mode_value.value();
        // The property window is a design tool: outside design mode the
        // module beside the program is not loaded, so a player's F9 opens no
        // editor over the game (it only switches a full screen to a window).
        if (!design_mode)
            quobel::PropertyWnd::set_module_loader([] { return prop_wnd::InterfaceFunction{}; });
        std::shared_ptr<GameResources> resources;
        std::unique_ptr<MainMenuScreen> menu;
        std::unique_ptr<ExitSurveyRun> survey;
        bool content_read = false;
        if (started) {
            if (!app.Is3DAccelerationSupported())
                ConfigStore::user().set_config_bool("options/@acceleration_3d", false);
            quobel::set_sfx_volume(static_cast<int>(option_sfx_volume()));
            quobel::set_music_volume(static_cast<int>(option_music_volume()));
            quobel::set_resource_delay_load(resource_delay_load_value.value());
            configure_skin(app);
            content_read = load_common(app, design_mode);
        }
        if (started && content_read) {
            Kivo::TriangleRasteriser::FillTable();

            set_window_icon(app.mainWindow);
            app.windowTitle = Skin::instance()->text("root/app/@title");
            app.mainWindow.SetTitle(app.windowTitle);
            platform::LogHostMessage("Window title: " + platform::WideToCp1251(app.windowTitle));

            // Outside design mode the property files are never written back;
            // in it the town's objects offer their pick lists to the property
            // window, and the holders tell it what kind of value each
            // property holds.  The design tools' pickers are the lists'
            // makers.
            install_design_pickers();
            if (!design_mode) {
                if (quobel::PropertyManagers* managers = quobel::PropertyManagers::instance())
                    managers->set_read_only();
            } else {
                vanto::properties::make_property_value_selecters();
                vanto::properties::make_property_view_holder();
            }

            VorlaneScreenSystem& screens = *app.vorlane_screen_system();
            screens.set_game_screen_maker([](VorlaneScreenSystem& system) -> std::shared_ptr<gui::BaseGameScreen> {
                return std::make_shared<GameScreenWithMenus>(system);
            });
            resources = std::make_shared<GameResources>(data_folder(), data_language_folder(), "fonts", "gui",
                                                        "sounds");
            resources->load();
            screens.session()->set_resources(resources);
            gui::set_default_button_sound(default_button_sound_path());
            install_subject_creater();
            install_hero_image_set_builder();
            install_town_screen_makers();
            register_screen_makers();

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

        gui::set_loads_on_main_thread(false);
        if (own_holders)
            quobel::QuobelVisualHoldersManager::set_instance(nullptr);
        if (!design_mode)
            quobel::PropertyWnd::set_module_loader({});
        hashes_written = app.close_frame_hashes() && hashes_written;

        result = exit_status(app.start_outcome());
        if (started && !content_read)
            result = 1;
        // A replay that left the recorded run, or ended before the recorded
        // close, did not show it.  A recording that the game ended itself
        // (the main menu's Exit) holds no close: its replay ends where the
        // recording did.
        const bool replayed_to_end = app.demoCloseReplayed || app.updateCount >= app.demoEndCount;
        if (app.playingDemo && (!app.demoPlaybackError.empty() || !replayed_to_end)) {
            platform::LogHostMessage("The demo was not played to its end: " +
                                     (app.demoPlaybackError.empty()
                                          ? "the run ended at update " + std::to_string(app.updateCount) +
                                                " before the recorded close"
                                          : app.demoPlaybackError));
            result = result == 0 ? 1 : result;
        }
        if (!hashes_written || !app.frame_png_written())
            result = result == 0 ? 1 : result;
        if (const InputScriptRunner* script = app.script(); script != nullptr && !script->report())
            result = result == 0 ? 1 : result;
        if (!options.screenshot.empty() && !app.run().write_last_frame(options.screenshot))
            result = result == 0 ? 1 : result;
        Skin::destroy_instances(); // they hold images of the application
    }
    return result;
}

} // namespace vanto::quobel_game::vor_lane
