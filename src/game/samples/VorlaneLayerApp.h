#pragma once

// The game's application on the game framework.  After the framework's
// start it loads the "Common" resource group, puts the a3d cursor on the
// hand cursor and shows the start-up logos of data_logo/ (a picture and an
// a3d ring; a click or a key skips them); then its session attaches the
// sample game, whose game screen shows the sample picture, the sample
// dialog and a Close button.  Close (or closing the window) asks through the
// quit box, and "yes" detaches the game: the screen stack is empty and the
// application ends.
//
// With the sample screens chosen instead, no game is attached and the
// earlier sample screen follows the logos: the welcome screen with its about
// box, an a3d Close button, a marked-up text, a typed greeting and the
// player's name.  Its Close ends the application.

#include "game/app/InputScript.h"

#include <string_view>
#include "game_framework/screens/GameApp.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel {
class LogoFaderScreen;
class ScreenSystem;
} // namespace vanto::quobel

namespace vanto::quobel_game::vor_lane {

class SampleGameScreen;
class SampleScreen;
class SampleScreenSystem;

class VorlaneLayerApp : public gui::App {
public:
    explicit VorlaneLayerApp(std::u16string user_name);
    ~VorlaneLayerApp() override;

    // Ends the run after this many presented frames of the sample screen
    // (0: until closed); the logos do not count.
    void set_frame_limit(long frames);
    // On the manual clock of a headless run, each pass that finds nothing to
    // do moves the clock by this many milliseconds (0: to the next step).
    void set_step_clock(long ms);
    // Without the logos the run starts at the sample screen.  Effective
    // before Init.
    void set_logos_shown(bool shown);
    // The earlier sample screens instead of the sample game.  Effective
    // before Init.
    void set_sample_screens(bool on);
    bool sample_screens() const;

    // Runs after every presented frame with its number, counted from 1.
    void set_frame_hook(std::function<void(long)> hook);

    // Takes the screens off the stack and destroys them (before the skins
    // go); the destructor does it too.
    void release_screens();

    // The Close button of the sample screen: the application ends after the
    // current tick.
    void request_close();
    bool close_requested() const;

    bool logos_done() const;
    // Null until the logos are over.
    SampleScreen* sample_screen() const;
    // The sample game's screen while the game is attached, else null.
    SampleGameScreen* game_screen() const;
    SampleScreenSystem* sample_screen_system() const;
    quobel::LogoFaderScreen* logo_screen() const;
    long frames_presented() const;
    // An input script's expectation over the sample screens and the sample
    // game: empty when it holds.
    std::string check_expectation(std::string_view name) const;

    // The last presented frame, packed, kept at shutdown; empty when it
    // could not be read.
    const std::vector<std::uint32_t>& last_frame() const;
    // The last frame as a PNG (logged); false when there is none or it could
    // not be written.
    bool write_last_frame(const std::string& path) const;

    // Close from the sample screen, or the game was shown and the screen
    // stack is empty again.
    bool can_close() override;
    // While the game screen is shown the window stays open and the quit box
    // asks.
    bool on_close_request() override;
    gui::GameScreenSystem* make_game_screen_system() override;
    void Init() override;
    void PostInitHook() override;
    bool DrawDirtyStuff() override;
    using quobel::App::UpdateAppStep;
    bool UpdateAppStep(bool* updated) override;
    void PreShutdownHook() override;

private:
    void show_logos();
    void show_sample();
    void show_game();

    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace vanto::quobel_game::vor_lane
