#pragma once

// The base of a game's main menu screen.  Before the menu shows, the game's
// resources load on a worker thread under a progress renderable (the main
// thread reads the counts each frame), an optional logo sequence plays in
// front of everything, and an optional intro plays on the menu background.
// Then the derived class builds its menu (create_menu) and reveals it
// (reveal_menu, once).  While logos play the progress is not followed;
// after them it jumps to the current fraction.

#include "game_framework/screens/LogoFader.h"
#include "game_framework/screens/MainIntroLoader.h"
#include "game_framework/screens/MenuIntroBackgoundControl.h"
#include "quobel/gui/BasicScreen.h"
#include "quobel/gui/Control.h"

#include "platform/system/Thread.h"

#include <atomic>
#include <memory>
#include <string>

namespace vanto::quobel_game {
class BaseProgressRenderable;
class BaseRenderable;
class GameResources;
} // namespace vanto::quobel_game

namespace vanto::quobel_game::gui {

class GameScreenSystem;

class BaseMainMenuScreen : public quobel::BasicScreen {
public:
    explicit BaseMainMenuScreen(GameScreenSystem& system);
    // Stops the load first (joining the worker).
    ~BaseMainMenuScreen() override;

    // The logos of the folder play when the screen first gains the focus.
    void show_logo(const std::string& folder);
    void set_intro_loader(std::shared_ptr<MainIntroLoader> loader);
    void set_intro_file(const std::string& path);
    // reveal_menu, the first time only.
    void reveal_menu_once();

    GameScreenSystem& game_screen_system() const { return system_; }
    quobel::Control& menu_control() { return menu_control_; }
    MenuIntroBackgoundControl& background_control() const { return *background_control_; }
    LogoFader* logo() const { return logo_.get(); }
    bool menu_built() const { return menu_built_; }
    bool is_loading() const { return loading_resources_ != nullptr; }
    // The load steps on the main thread, one a frame (no worker could start).
    bool loads_on_main_thread() const { return main_thread_load_; }

    void on_focus_gained() override;
    void on_calculate() override;

protected:
    virtual void create_menu(quobel::Control& menu_control) = 0;
    virtual void on_intro_started() {}
    virtual void reveal_menu() {}
    virtual void on_background_shown() {}
    virtual std::shared_ptr<BaseProgressRenderable> create_progress_renderable();
    // A picture of the root control's size in red 32, green 117, blue 182.
    virtual std::shared_ptr<BaseRenderable> create_background_renderable();
    // Starts the loading worker over the task; false when it cannot start,
    // and the load then goes on the main thread.
    virtual bool start_loader_worker();

    struct LoaderTask {
        GameResources* resources = nullptr;
        std::atomic<bool> stop{false};
    };
    LoaderTask& loader_task() { return loader_task_; }

private:
    static void loading_proc(void* task);
    void start_loading();
    void stop_loading();
    void build_menu();
    bool load_complete() const;

    GameScreenSystem& system_;
    quobel::Control menu_control_;
    std::unique_ptr<LogoFader> logo_;
    bool menu_built_ = false;
    bool started_ = false;
    bool menu_revealed_ = false;
    bool background_shown_ = false;
    std::shared_ptr<GameResources> loading_resources_;
    std::shared_ptr<MenuIntroBackgoundControl> background_control_;
    platform::Thread loader_thread_;
    bool worker_running_ = false;
    bool main_thread_load_ = false;
    LoaderTask loader_task_;
    std::shared_ptr<MainIntroLoader> intro_loader_;
    std::shared_ptr<BaseIntro> loaded_intro_;
};

} // namespace vanto::quobel_game::gui
