#pragma once

// The screen system of every game built on the game framework: the layer's
// screen system plus the game session.  It owns the session, listens on its
// dispatcher for "attach_game", "detach_game", "pause", "resume" and
// "set_cursor", turns an attached game into a pushed game screen, counts
// pauses, selects the mouse cursor and updates the session once per step.
//
// A game derives from it to supply its own session (create_session) and
// game screen (create_game_screen).

#include "quobel/gui/BasicScreen.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kivo {
class BaseCursorDrawer;
}

namespace vanto::quobel_game::logic {
struct BaseAction;
class BaseGameSession;
class PacketActionRegistrator;
} // namespace vanto::quobel_game::logic

namespace vanto::quobel_game::gui {

class App;
class BaseGameScreen;

// The application's cursor numbers the game names.
inline constexpr int normal_cursor_id = 0;
inline constexpr int hand_cursor_id = 1;
inline constexpr int no_cursor_id = 11;
inline constexpr int custom_cursor_id = 12;

// 0 for "normal", 11 for "none", 12 (a custom cursor) for any other name;
// exact, case-sensitive comparisons.
int cursor_id_for_name(const std::string& name);

class GameScreenSystem : public quobel::ScreenSystem {
public:
    // Over the application's widget manager and resource manager; makes no
    // session yet.
    explicit GameScreenSystem(App& app);
    // The handlers go first, then the game screen, then the session.
    ~GameScreenSystem() override;

    // Makes the session and registers the five handlers; once, right after
    // construction.
    void init();

    void on_action(const logic::BaseAction& action);
    // Queues the push of a game screen whose push was deferred.
    void push_pending_game_screen();

    App& app() const { return app_; }
    std::shared_ptr<logic::BaseGameSession> session() const { return session_; }
    const std::shared_ptr<BaseGameScreen>& game_screen() const { return game_screen_; }
    // The current step's length in seconds.
    float frame_time() const;
    bool is_paused() const { return pause_count_ > 0; }
    // A game is attached and its screen was pushed (or its push queued).
    bool game_screen_shown() const { return attached_ && !push_pending_; }
    int pause_count() const { return pause_count_; }

    // Maps a cursor number before it is selected; unchanged here.
    virtual int cursor_id(int id) { return id; }
    // The drawer of a custom cursor: the image "cursors/<name>" of the
    // session's resources, else the a3d animation of that name, else none.
    virtual std::shared_ptr<Kivo::BaseCursorDrawer> make_cursor_drawer(const std::string& name);
    virtual std::shared_ptr<logic::BaseGameSession> create_session();
    virtual std::shared_ptr<BaseGameScreen> create_game_screen();

protected:
    // Updates the session unless paused and lets go of a detached game's
    // screen.  Replaces the layer's hook.
    void on_calculate() override;

private:
    void set_cursor(const std::string& name);

    App& app_;
    std::shared_ptr<logic::BaseGameSession> session_;
    std::shared_ptr<BaseGameScreen> game_screen_;
    bool attached_ = false;
    bool push_pending_ = false;
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
    std::int32_t pause_count_ = 0;
};

} // namespace vanto::quobel_game::gui
