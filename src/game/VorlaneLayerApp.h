#pragma once

// The game's application on the controls-and-screens layer.  After the
// framework's start it loads the "Common" resource group, puts the a3d
// cursor on the hand cursor and shows the start-up logos of data_logo/ (a
// picture and an a3d ring; a click or a key skips them); then the sample
// screen: the welcome screen with its about box, an a3d Close button, a
// marked-up text, a typed greeting and the player's name.  Close ends the
// application.

#include "quobel/App.h"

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

class SampleScreen;

class VorlaneLayerApp : public quobel::App {
public:
    explicit VorlaneLayerApp(std::u16string user_name);
    ~VorlaneLayerApp() override;

    // Ends the run after this many presented frames of the sample screen
    // (0: until closed); the logos do not count.
    void set_frame_limit(long frames);
    // Without the logos the run starts at the sample screen.  Effective
    // before Init.
    void set_logos_shown(bool shown);

    // Runs after every presented frame with its number, counted from 1.
    void set_frame_hook(std::function<void(long)> hook);

    // Takes the screens off the stack and destroys them (before the skins
    // go); the destructor does it too.
    void release_screens();

    // The Close button: the application ends after the current tick.
    void request_close();
    bool close_requested() const;

    bool logos_done() const;
    // Null until the logos are over.
    SampleScreen* sample_screen() const;
    quobel::LogoFaderScreen* logo_screen() const;
    long frames_presented() const;

    // The last presented frame, packed, kept at shutdown; empty when it
    // could not be read.
    const std::vector<std::uint32_t>& last_frame() const;

    bool can_close() override;
    quobel::ScreenSystem* create_screen_system() override;
    void Init() override;
    void PostInitHook() override;
    bool DrawDirtyStuff() override;
    using quobel::App::UpdateAppStep;
    bool UpdateAppStep(bool* updated) override;
    void PreShutdownHook() override;

private:
    void show_logos();
    void show_sample();

    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace vanto::quobel_game::vor_lane
