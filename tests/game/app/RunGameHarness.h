#pragma once

// The whole game, started and ended by run_game inside the test's process:
// a scratch install folder holding copies of the packed content and the
// configuration files, a fresh per-user folder (XDG_DATA_HOME), the headless
// backend with its manual clock, and a hook that looks at every presented
// frame.  The environment, the install folder and the per-user folders are
// put back after each run.
//
// A run ends with the window's close, asked by the harness once the town has
// been running for a few frames (or by the test's own hook), or, as a
// guard, by the run's own frame limit.

#include "game/base/GamePaths.h"
#include "support/TestPaths.h"
#include "game/app/RunGame.h"
#include "game/app/VorlaneApp.h"
#include "game/app/VorlaneScreenSystem.h"
#include "game/base/ControlMovers.h"
#include "game/make_character/MakeCharacterScreenControl.h"
#include "game/menu/MainMenuScreen.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/gui/Events.h"
#include "game/scene/Scene.h"
#include "game/screens/GameScreen.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/session/SavedGames.h"
#include "game/town/RenderableSceneObject.h"
#include "game_framework/logic/BaseSceneObject.h"
#include "game_framework/logic/User.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/LogoFader.h"
#include "game_framework/screens/MenuIntroBackgoundControl.h"

#include "platform/Backend.h"
#include "platform/files/Folders.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/system/Clock.h"
#include "platform/system/Thread.h"
#include "quobel/AppPaths.h"

#include "game/app/WizardPlay.h"
#include "game/session/SessionTestSupport.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace run_game_test {

namespace fs = std::filesystem;
namespace vl = vanto::quobel_game::vor_lane;

// What a presented frame showed of the run.
struct FrameView {
    long frame = 0;
    // The logo sequence is on the screen; `logo_plate` is the colour channel
    // (0 red, 1 green, 2 blue) that lights the logo card's plate, -1 while no
    // card is lit enough to tell.
    bool logo = false;
    int logo_plate = -1;
    // The main menu: built, revealed, its loading bar's value (-1 without a
    // bar), whether its load steps on the main thread, and the resources'
    // loaded and total counts.
    bool menu = false;
    bool menu_built = false;
    bool menu_revealed = false;
    float menu_progress = -1;
    bool menu_main_thread_load = false;
    std::uint32_t resources_loaded = 0;
    std::uint32_t resources_total = 0;
    // The game screen: shown, loading (on the worker or the main thread)
    // under its progress renderable, the reveal fade, the game running.
    bool game_shown = false;
    bool scene_loading = false;
    bool scene_loading_on_main_thread = false;
    bool scene_progress = false;
    bool fade = false;
    bool running = false;
    bool windowed = true;
};

// The saved part of the town that a continued game must bring back.
struct TownState {
    std::string scene;
    std::uint32_t day = 0;
    std::set<std::string> marks;
    std::vector<std::string> objects; // the object classes, in order
    // The map objects: name, position, deep level and whether shown.
    std::vector<std::string> placements;
    std::int32_t score = 0;

    bool operator==(const TownState&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TownState& state)
{
    out << "scene " << state.scene << ", day " << state.day << ", score " << state.score << ", marks {";
    for (const std::string& mark : state.marks)
        out << ' ' << mark;
    out << " }, " << state.objects.size() << " objects:";
    for (const std::string& placement : state.placements)
        out << ' ' << placement;
    return out;
}

inline vl::GameSession* session_of(const vl::GameRunView& view)
{
    vl::VorlaneScreenSystem* screens = view.app.vorlane_screen_system();
    return screens ? screens->game_session() : nullptr;
}

inline vl::Game* game_of(const vl::GameRunView& view)
{
    vl::GameSession* session = session_of(view);
    return session ? dynamic_cast<vl::Game*>(session->game().get()) : nullptr;
}

inline vl::GameScreen* shown_game_screen(const vl::GameRunView& view)
{
    vl::VorlaneScreenSystem* screens = view.app.vorlane_screen_system();
    if (screens == nullptr || !screens->game_screen_shown())
        return nullptr;
    return dynamic_cast<vl::GameScreen*>(screens->game_screen().get());
}

inline std::optional<TownState> town_state(const vl::GameRunView& view)
{
    vl::Game* game = game_of(view);
    if (game == nullptr || game->current_scene == nullptr)
        return std::nullopt;
    const vl::Scene& scene = *game->current_scene;
    TownState state;
    state.scene = scene.name();
    state.day = scene.day_number();
    state.marks = scene.marks();
    state.objects = session_test::types_of(scene);
    for (std::size_t i = 0; i < scene.object_count(); ++i) {
        const auto& object = scene.object_at(i);
        if (const auto* map_object = dynamic_cast<const vl::RenderableSceneObject*>(object.get())) {
            std::ostringstream placement;
            placement << map_object->name() << '@' << map_object->position().x << ',' << map_object->position().y
                      << '/' << map_object->deep_level() << (map_object->visible() ? "" : "(hidden)");
            state.placements.push_back(placement.str());
        }
    }
    state.score = game->score;
    return state;
}

// The channel that lights the logo card's plate in the presented frame, -1
// when none stands out (black, or a card still too dark).
inline int logo_plate_channel()
{
    const platform::headless::Frame frame = platform::headless::LastFrame();
    if (frame.width < 400 || frame.height < 400)
        return -1;
    const std::uint32_t pixel = frame.pixels[static_cast<std::size_t>(300) * frame.width + 300];
    const int rgb[3] = {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                        static_cast<int>(pixel & 0xFF)};
    int best = 0;
    for (int c = 1; c < 3; ++c)
        if (rgb[c] > rgb[best])
            best = c;
    for (int c = 0; c < 3; ++c)
        if (c != best && rgb[best] < rgb[c] + 40)
            return -1;
    return best;
}

inline FrameView look_at(const vl::GameRunView& view, long frame)
{
    FrameView seen;
    seen.frame = frame;
    seen.windowed = view.app.windowed;
    if (vl::MainMenuScreen* menu = view.menu) {
        seen.menu = true;
        seen.menu_built = menu->menu_built();
        seen.menu_revealed = menu->revealed();
        seen.menu_main_thread_load = menu->loads_on_main_thread();
        if (menu->logo() != nullptr && !menu->logo()->is_finished()) {
            seen.logo = true;
            seen.logo_plate = logo_plate_channel();
        }
        if (auto* background = dynamic_cast<vanto::quobel_game::gui::MenuIntroBackgoundControl*>(
                &menu->background_control()))
            if (background->progress_renderable())
                seen.menu_progress = background->progress_renderable()->progress();
    }
    if (vl::GameSession* session = session_of(view))
        if (session->resources()) {
            seen.resources_loaded = session->resources()->loaded_count();
            seen.resources_total = session->resources()->resource_count();
        }
    if (vl::GameScreen* screen = shown_game_screen(view)) {
        seen.game_shown = true;
        seen.scene_loading = screen->loading();
        seen.scene_loading_on_main_thread = screen->loading_on_main_thread();
        seen.scene_progress = screen->progress() != nullptr;
        seen.fade = screen->fade_overlay() != nullptr;
    }
    if (vl::Game* game = game_of(view))
        seen.running = game->running && seen.game_shown && !seen.scene_loading && !seen.fade;
    return seen;
}

// Every file under a folder with its size and time of last write.
inline std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> folder_snapshot(const fs::path& folder)
{
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).generic_string();
        if (entry.is_directory())
            files[name + "/"] = {0, {}};
        else
            files[name] = {entry.file_size(), entry.last_write_time()};
    }
    return files;
}

inline std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The files named `name` under a folder.
inline std::vector<fs::path> find_files(const fs::path& folder, const std::string& name)
{
    std::vector<fs::path> found;
    if (!fs::exists(folder))
        return found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() == name)
            found.push_back(entry.path());
    return found;
}

using wizard_play::play_wizard;

// How one run goes.
struct RunSettings {
    bool logos = false;
    // The window's close is asked once the town has been running (loaded,
    // faded in, the game running) for this many frames; 0 leaves the close
    // to the hook or the frame limit.
    int close_after_town_frames = 3;
    // The run's own frame limit, a guard against a run that never gets
    // anywhere (it asks for the same close).  The frames go on while the
    // town loads on its worker, so a busy machine needs many more of them
    // before the town runs.
    long frame_limit = 3000;
    // After the harness looked at the frame.
    std::function<void(const vl::GameRunView&, const FrameView&)> hook;
    std::optional<std::vector<vl::InputCommand>> script;
    // While nothing loads on a worker, each presented frame moves the
    // game's clock this many ms in all (the game's own 10 ms step and the
    // rest added after the frame), as the scripted runs' step clock does: a
    // fade, a walk or a dialog takes a fifth of the frames that the game's
    // own step would draw.  10 presents at the game's own step.
    int frame_ms = 50;
    // The new games of the run start the tutorial; off, the runs look at
    // the town without it.
    bool tutorial = false;
    // A new game's wizard is played through (play_wizard); off, a script
    // or the hook plays it.
    bool through_wizard = true;
};

// What a run left.
struct RunResult {
    int status = -1;
    std::vector<FrameView> frames;
    // The town as it was on the frame on which the close was asked.
    std::optional<TownState> town_at_close;
    // The user who played, and that user's saved-game files.
    std::u16string user;
    vl::SavedGameFiles saved;
    // The game's per-user folder.
    fs::path user_folder;
    bool close_asked = false;
    std::vector<platform::MessageBoxRequest> message_boxes;

    bool any(bool FrameView::*flag) const
    {
        for (const FrameView& frame : frames)
            if (frame.*flag)
                return true;
        return false;
    }
    // The first frame with the flag set, or -1.
    long first(bool FrameView::*flag) const
    {
        for (const FrameView& frame : frames)
            if (frame.*flag)
                return frame.frame;
        return -1;
    }
};

class RunGameHarness : public ::testing::Test {
protected:
    platform_test::ScratchFolder scratch;
    fs::path root = scratch.path();
    fs::path install;   // the game's own folder: packages/, config/
    fs::path user_home; // XDG_DATA_HOME
    fs::path config_home;
    fs::path runtime;

    void SetUp() override
    {
        install = root / "install";
        user_home = root / "share";
        config_home = root / "config";
        runtime = root / "runtime";
        for (const fs::path& folder : {install, user_home, config_home, runtime})
            fs::create_directories(folder);
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const char* value = std::getenv(name);
            saved_env_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        old_folder_ = fs::current_path();
    }

    void TearDown() override
    {
        platform::RefuseThreadStarts(false);
        platform::SetInstallFolder("");
        fs::current_path(old_folder_);
        for (const auto& [name, value] : saved_env_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        vanto::quobel::reset_paths();
        vl::reset_user_folders();
    }

    // The packed archives and the configuration files of the build, copied
    // into the install folder.
    void install_game()
    {
        // The harness's programs are built with the game, which packs the
        // content; without it there is nothing to install.
        ASSERT_NE(test_paths::packages_dir, nullptr) << "the harness needs the packed sample content";
        const fs::path packages = test_paths::packages_dir;
        fs::create_directories(install / "packages");
        for (const auto& entry : fs::directory_iterator(packages))
            fs::copy_file(entry.path(), install / "packages" / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        fs::copy(packages.parent_path() / "config", install / "config",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The JPEG 2000 codec module lies beside the game: this tree's own,
        // which the build put beside the test programs.
        const fs::path codec = fs::path(test_paths::output_dir) / "j2k-codec.so";
        if (fs::exists(codec))
            fs::copy_file(codec, install / codec.filename(), fs::copy_options::overwrite_existing);
    }

    // One run of the game from the install folder, as a player starts it.
    RunResult run(const RunSettings& settings)
    {
        RunResult result;
        setenv("XDG_DATA_HOME", user_home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        vanto::quobel::reset_paths();
        vl::reset_user_folders();
        platform::SetInstallFolder(install.string() + "/");
        fs::current_path(install);
        if (!platform::StartBackend("headless")) {
            ADD_FAILURE() << "the headless backend does not start";
            return result;
        }
        platform::SetManualClock(true);
        platform::headless::ResetRecords();
        struct TutorialChoice {
            explicit TutorialChoice(bool on) { vl::set_tutorial_in_new_games(on); }
            ~TutorialChoice() { vl::set_tutorial_in_new_games(true); }
        } tutorial_choice(settings.tutorial);

        int town_frames = 0;
        vl::RunOptions options;
        options.logos = settings.logos;
        options.frames = settings.frame_limit;
        options.script = settings.script;
        options.on_frame = [&](const vl::GameRunView& view, long frame) {
            const FrameView seen = look_at(view, frame);
            result.frames.push_back(seen);
            result.user_folder = vanto::quobel::product_path();
            if (vl::GameSession* session = session_of(view))
                if (const auto user = session->user()) {
                    result.user = user->name();
                    result.saved = vl::saved_game_files(*user);
                }
            if (settings.hook)
                settings.hook(view, seen);
            if (settings.through_wizard)
                play_wizard(view);
            town_frames = seen.running ? town_frames + 1 : 0;
            if (settings.close_after_town_frames > 0 && town_frames == settings.close_after_town_frames &&
                !result.close_asked) {
                result.close_asked = true;
                result.town_at_close = town_state(view);
                platform::headless::InjectClose();
            }
            pace(settings, seen);
        };
        result.status = vl::run_game(options);
        result.message_boxes = platform::headless::ShownMessageBoxes();

        platform::SetManualClock(false);
        platform::StopBackend();
        fs::current_path(old_folder_);
        platform::SetInstallFolder("");
        return result;
    }

private:
    // A load on a worker takes the time it takes whatever the frames do:
    // the clock keeps the game's own step then (a script's waits and the
    // game's draw pacing count that time), and the main thread gives the
    // worker the processor for a while after each frame instead of drawing
    // frames that only show the load going on.  Otherwise the clock moves
    // on to the settings' frame step.
    static void pace(const RunSettings& settings, const FrameView& seen)
    {
        const bool menu_load = seen.menu && !seen.menu_main_thread_load && seen.resources_total > 0 &&
                               seen.resources_loaded < seen.resources_total;
        const bool scene_load = seen.scene_loading && !seen.scene_loading_on_main_thread;
        if (menu_load || scene_load)
            std::this_thread::sleep_for(std::chrono::milliseconds(worker_pause_ms));
        else if (settings.frame_ms > game_step_ms)
            platform::AdvanceManualClock(static_cast<std::uint32_t>(settings.frame_ms - game_step_ms));
    }
    static constexpr int game_step_ms = 10;
    static constexpr int worker_pause_ms = 10;

    std::map<std::string, std::optional<std::string>> saved_env_;
    fs::path old_folder_;
};

} // namespace run_game_test
