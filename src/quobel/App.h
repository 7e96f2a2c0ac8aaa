#pragma once

// The application of the controls-and-screens layer.  Over the framework's
// application it adds a fixed-step game tick that drives a screen system, a
// queue that hands window messages to that screen system at the next step,
// the application and user configuration files, the two property managers,
// the layer's resource manager, the design-mode keys of the main window
// (F9: the property window; Ctrl+H: on-screen layout editing), a frame-rate
// counter and a short sleep on every update while the window has been out
// of focus for a while.
//
// A game derives from it, supplies the screen system (create_screen_system)
// and says when the application ends (can_close).

#include "framework/app/KivoAppBase.h"
#include "vanto/util/Clock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class SettingsStore;
class Window;
} // namespace platform

namespace vanto::quobel {

class ResourceManager;
class ScreenSystem;
struct App_Impl_;

// A window message waiting for the next game step.
struct InputMessage {
    std::uint32_t message = 0;
    std::uint32_t wparam = 0;
    std::int32_t lparam = 0;
};

// Frames per second, and the longest frame of the last two seconds.
class FrameRateCounter {
public:
    FrameRateCounter();

    // Once per tick: takes the frame stopwatch's reading as the length of
    // the frame that ends, and every half second works out the rate.
    void update();
    // Starts measuring the next frame.
    void start_frame() { frame_.set_elapsed(0); }

    float fps() const { return fps_; }
    // 1 / the longest frame in seconds; 0 before a frame was measured.
    float min_fps() const;
    std::uint64_t shortest_frame_ticks() const { return shortest_; }
    std::uint64_t longest_frame_ticks() const { return longest_; }

private:
    Stopwatch frame_;
    float fps_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t shortest_ = 10000000000000ull;
    std::uint64_t longest_ = 0;
    std::uint64_t half_second_;
    std::uint64_t two_seconds_;
    Stopwatch rate_;
    Stopwatch extremes_;
};

class App : public Kivo::KivoAppBase {
public:
    App();
    ~App() override;

    // Loads the application store (writing back the defaults it lacked)
    // and the user store (writing it back at once).  Runs once; later calls
    // return at once.
    void load_configuration();
    // The configuration, the step length, the framework's start (window,
    // display, sound), the screen system and the property managers.
    void init();

    // Null before init.
    ScreenSystem* screen_system() const;
    ResourceManager* resource_manager() const;
    // The length of the step being run.
    std::int64_t step_ms() const;
    float dt() const;
    float fps() const;
    float min_fps() const;

    // Effective only before load_configuration (the name) or init (the paths).
    void set_config_name(const std::string& name);
    void set_common_properties_path(const std::string& path);
    void set_language_properties_path(const std::string& path);

    // "<executable folder>config/<name>.cfg.xml" and "..._user.cfg.xml", and
    // the user's file in the per-user folder; computed on first use.
    const std::string& application_config_path();
    const std::string& user_config_template_path();
    const std::string& user_config_path();

    // Asked after every tick; true ends the application.
    virtual bool can_close() = 0;
    // Makes the screen system, owned by the derived class.
    virtual ScreenSystem* create_screen_system() = 0;
    // Asked when the user closes the window; false keeps it open.
    virtual bool on_close_request() { return true; }

    // The window's position in the settings store: "left; top" as the
    // default value of "Software\<company>\CommonParam\AppPos".
    void save_window_position();
    // Moves the window there, keeping its size; nothing when the value is
    // missing or unreadable.
    void restore_window_position();
    // Centres the window in the work area (shrunk to fit it).
    void center_window();

    // The game tick, then the framework's frame updates (their result).
    bool tick_step();
    // The framework's main window, its procedure hooked, the mouse tracked
    // and, windowed, centred in the work area.
    void make_window();
    // The framework's main loop, unchanged.
    void main_loop() { KivoAppBase::MainLoop(); }

    // The framework's operations this layer replaces.
    void Init() override { init(); }
    bool DoUpdateFrames() override { return tick_step(); }
    void CreateMainWindow() override { make_window(); }
    void MainLoop() override { main_loop(); }
    bool UpdateApp() override;
    bool CanCloseHook() override;
    void MessageHandledHook(const platform::Event& event) override;
    bool over_property_window(const platform::Event& event);

    // The messages waiting for the next game step, oldest first.
    const std::vector<InputMessage>& input_queue() const;

private:
    std::unique_ptr<App_Impl_> impl_;
};

// The settings-store side of the window position, for a store and a
// company name.
void save_window_position(platform::SettingsStore& store, const std::string& company, const platform::Window& window);
void restore_window_position(platform::SettingsStore& store, const std::string& company, platform::Window& window);

} // namespace vanto::quobel
