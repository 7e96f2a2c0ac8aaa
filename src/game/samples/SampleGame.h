#pragma once

// The small sample game that vorlane plays by default.  Its session attaches
// a game of one scene at once; the scene's map input handler turns the
// pointer into the hand cursor over the badge ("set_cursor" "hand" when it
// enters the badge's rectangle, "normal" when it leaves).  The game screen
// shows the sample picture with the badge in render layer 0, the sample
// dialog over it and a Close button.  Close, or closing the window, asks
// through the quit box; "yes" detaches the game, so the screen stack empties
// and the application ends; "no" closes the box and play goes on.
//
// The layout is read under "root/screens/sample" (the badge's place, the
// Close button's rectangle and its label); the pictures are the skin's
// resources of the group "Common".  The skins must exist.

#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/BaseInputHandler.h"
#include "game_framework/screens/BaseGameScreen.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "vanto/math/Rect.h"

#include <memory>
#include <string>

namespace vanto::quobel_game::gui {
class ButtonWithSpots;
class DialogManager;
class MessageBoxControl;
} // namespace vanto::quobel_game::gui

namespace vanto::quobel_game::vor_lane {

inline constexpr const char* sample_game_path = "root/screens/sample";
inline constexpr const char* sample_scene_name = "sample";

// The badge's rectangle on the game screen: its place in the layout and the
// size of its picture (none when the picture is missing).
math::CornerRect sample_badge_rect();

// Watches the pointer over one rectangle of the map.
class BadgeInputHandler : public logic::BaseInputHandler {
public:
    explicit BadgeInputHandler(math::CornerRect badge = {}) : badge_(badge) {}

    // Version 0, then the rectangle.
    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    // Sends "set_cursor" when the pointer crosses the rectangle's edge.
    void on_cursor_moved(bool handled) override;
    void on_press(bool) override {}
    void on_release(bool) override {}
    // Leaving the screen gives the normal cursor back when it was the hand.
    void deactivate() override;

    const math::CornerRect& badge() const { return badge_; }
    bool over_badge() const { return over_; }

private:
    math::CornerRect badge_;
    bool over_ = false;
};

// A game of one scene ("sample") holding the badge's input handler.
std::shared_ptr<logic::BaseGame> make_sample_game(math::CornerRect badge);

class SampleSession : public logic::BaseGameSession {
public:
    // Attaches a new sample game over the badge and pushes its screen at once.
    void attach_sample_game(math::CornerRect badge);
};

class SampleGameScreen : public gui::BaseGameScreen {
public:
    // Fills render layer 0, adds the Close button and queues the dialog.
    SampleGameScreen(gui::GameScreenSystem& system, bool design_mode);
    ~SampleGameScreen() override;

    // Opens the quit box over everything (nothing while it is open); the
    // Close button is paused until the box closes.
    void ask_to_quit();

    bool dialog_shown() const;
    bool quit_box_open() const { return box_ != nullptr; }
    gui::DialogManager& dialogs() const { return *dialogs_; }
    gui::MessageBoxControl* quit_box() const { return box_.get(); }
    gui::ButtonWithSpots& close_button() const { return *close_; }

    // The layers, then the dialog; then the answer of the box: "yes"
    // detaches the game, anything else closes the box.
    void on_calculate() override;

private:
    std::unique_ptr<gui::ButtonWithSpots> close_;
    std::unique_ptr<gui::DialogManager> dialogs_;
    std::shared_ptr<gui::MessageBoxControl> box_;
};

class SampleScreenSystem : public gui::GameScreenSystem {
public:
    explicit SampleScreenSystem(gui::App& app) : gui::GameScreenSystem(app) {}

    // Game screens made from now on write their dialog texts back (design
    // mode).
    void set_design_mode(bool on) { design_mode_ = on; }

    SampleSession& sample_session() const;
    // The sample game screen while one exists, else null.
    SampleGameScreen* sample_screen() const;

    std::shared_ptr<logic::BaseGameSession> create_session() override;
    std::shared_ptr<gui::BaseGameScreen> create_game_screen() override;

private:
    bool design_mode_ = false;
};

} // namespace vanto::quobel_game::vor_lane
