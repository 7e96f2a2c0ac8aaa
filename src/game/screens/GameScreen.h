#pragma once

// The screen a game is played on.  Over the framework's game screen it
// loads each attached scene's resource group on a worker thread behind a
// progress renderable, reveals the scene with a one-second fade from a
// snapshot of the screen, plays the intro of a new game in front of it,
// opens the in-game menu and the options sliding in from above the top
// edge, keeps the game's running flag, hides or freezes its layers on the
// modal and city actions, switches the music between the intro and the
// in-game playlist, and offers the developer keys.
//
// The parts that other units draw (the intro, the menu, the options, the
// progress renderable, the slide motion) are made by the virtual makers
// below; the defaults make no intro, no menu and no options, a loading bar
// and an instant slide.
//
// When the worker thread cannot start, the group loads on the main thread,
// one entry per frame, with the same progress.

#include "game/base/ActionRecords.h"
#include "game/base/ControlMovers.h"
#include "game/interface/GameMenuControls.h"
#include "game/base/MenuIds.h"
#include "game/session/SavedGames.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/screens/BaseIntro.h"
#include "game_framework/screens/BaseGameScreen.h"
#include "platform/system/Thread.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace Kivo {
class MemoryImage;
}

namespace vanto::quobel {
class BasicScreen;
}

namespace vanto::quobel_game {
class BaseProgressRenderable;
class ResourcesLoader;
} // namespace vanto::quobel_game

namespace vanto::quobel_game::logic {
class BaseScene;
}

namespace vanto::quobel_game::vor_lane {

class Game;
class GameSession;


class GameScreen : public gui::BaseGameScreen {
public:
    // Swallows every event while an intro plays; a click asks the intro to
    // end.
    class IntroControl : public quobel::Control {
    public:
        ~IntroControl() override;
        quobel::AcceptResult accepts(const quobel::events::Event& event) override;
        quobel::HandleResult handle(const quobel::events::Event& event) override;

        std::shared_ptr<gui::BaseIntro> intro;
        bool skip_requested = false;
    };

    // The snapshot of the screen fading out over one second of frame time;
    // swallows every event meanwhile.
    class GameShowingControl : public quobel::Control {
    public:
        explicit GameShowingControl(quobel::Control& root);
        ~GameShowingControl() override;
        quobel::AcceptResult accepts(const quobel::events::Event& event) override;
        quobel::HandleResult handle(const quobel::events::Event& event) override;
        void on_update(float dt) override;
        void on_draw(Kivo::Graphics& g) override;

        float alpha() const { return alpha_; }
        const std::shared_ptr<Kivo::MemoryImage>& snapshot() const { return snapshot_; }

    private:
        std::shared_ptr<Kivo::MemoryImage> snapshot_;
        float alpha_ = 1.0f;
    };

    // The developer keys; every other key, Escape too, does nothing here (a
    // teleport picker waits for its building: the spell is paid for).  It
    // never handles an event.
    class InputHandler : public quobel::Control {
    public:
        explicit InputHandler(GameScreen& screen) : screen_(screen) {}
        ~InputHandler() override;
        quobel::AcceptResult accepts(const quobel::events::Event& event) override;
        quobel::HandleResult handle(const quobel::events::Event& event) override;

    private:
        GameScreen& screen_;
    };

    // Key codes the input handler reads.
    static constexpr int control_key = 17;

    explicit GameScreen(gui::GameScreenSystem& system);
    // Removes the handlers, then stops and joins a worker that still runs.
    ~GameScreen() override;
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    void on_action(const logic::BaseAction& action);
    // The main window's title with the scene's name after it (none: the title alone).
    void show_scene_in_title(const std::string& scene_name);
    void on_focus_gained() override;
    void on_calculate() override;

    void start_loading_thread(logic::BaseScene& scene);
    void stop_loading_thread();

    // What the tests and the neighbours look at.
    int modal_count() const { return modal_count_; }
    int hide_city_count() const { return hide_city_count_; }
    bool loading() const { return loading_ != nullptr; }
    // The load runs on the main thread: the worker could not start.
    bool loading_on_main_thread() const { return loading_ != nullptr && !worker_running_; }
    bool loader_stopping() const { return task_.stop.load(); }
    const std::shared_ptr<BaseProgressRenderable>& progress() const { return progress_; }
    // How long the bar stands full before the scene fades in.
    static constexpr float full_bar_time = 0.1f;
    const std::shared_ptr<IntroControl>& intro_control() const { return intro_control_; }
    const std::shared_ptr<gui::BaseIntro>& intro() const { return intro_; }
    bool intro_attached() const { return intro_attached_; }
    const std::shared_ptr<GameShowingControl>& fade_overlay() const { return fade_overlay_; }
    const std::shared_ptr<GameMenuControl>& game_menu() const { return game_menu_; }
    const std::shared_ptr<OptionsControl>& options_control() const { return options_control_; }
    const std::shared_ptr<quobel::BasicScreen>& options_screen() const { return options_screen_; }
    int menu_choice() const { return menu_choice_; }
    InputHandler& key_input() const { return *key_input_; }
    // Slides the in-game menu and the options in from above the screen and
    // back, over "root/common/arrive_controllers/interface_screens".
    MoveControlsController& arrive() const { return *arrive_; }
    void set_arrive(std::unique_ptr<MoveControlsController> arrive) { arrive_ = std::move(arrive); }

protected:
    // The intro of a new game over its control; empty: no intro.
    virtual std::shared_ptr<gui::BaseIntro> create_intro(IntroControl& control);
    // Empty: "want_game_menu" does nothing.
    virtual std::shared_ptr<GameMenuControl> create_game_menu();
    // Empty: the options choice only closes the menu.
    virtual std::shared_ptr<OptionsControl> create_options();
    virtual std::shared_ptr<BaseProgressRenderable> create_loading_progress_renderable();
    // The resource group of the scene; empty when it has none.
    virtual std::shared_ptr<ResourcesLoader> scene_loader(logic::BaseScene& scene);
    // Starts the worker over the task; false when the host refuses.
    virtual bool start_worker();

private:
    struct LoaderTask {
        ResourcesLoader* resources = nullptr;
        std::atomic<bool> stop{false};
        std::atomic<bool> finished{false};
    };

    static void loading_thread_proc(void* argument);
    GameSession* game_session() const;
    Game* game() const;
    // The fade from a snapshot unless one already runs, and the end of the
    // modal states the loads pushed.
    void reveal_scene();
    void open_options();
    void on_key(int key, bool control_down);
    void join_worker();

    int modal_count_ = 0;
    int hide_city_count_ = 0;
    std::shared_ptr<InputHandler> key_input_;
    std::shared_ptr<ResourcesLoader> loading_;
    std::shared_ptr<BaseProgressRenderable> progress_;
    // Seconds the full bar still stands once everything is loaded; below 0
    // while the load runs.
    float full_bar_left_ = -1;
    std::shared_ptr<IntroControl> intro_control_;
    std::shared_ptr<gui::BaseIntro> intro_;
    bool intro_attached_ = false;
    std::shared_ptr<GameShowingControl> fade_overlay_;
    int menu_choice_ = 0;
    std::shared_ptr<GameMenuControl> game_menu_;
    std::shared_ptr<OptionsControl> options_control_;
    std::shared_ptr<quobel::BasicScreen> options_screen_;
    platform::Thread loader_thread_;
    bool worker_running_ = false;
    // "push_modal_state" sent for loads whose reveal has not come yet.
    int load_modal_pushes_ = 0;
    LoaderTask task_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
    std::unique_ptr<MoveControlsController> arrive_;
};

} // namespace vanto::quobel_game::vor_lane
