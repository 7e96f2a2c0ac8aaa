#pragma once

// What a run of the game needs beside the framework's main loop: the
// presented frames counted (all of them, and those after the start-up
// screens, with an optional limit on the latter), a hook after every
// presented frame, the headless audio mix rendered along the run's clock,
// the manual clock of a headless run moved on when a pass of the loop had
// nothing to do (to the next update, or by the step clock's stride), and
// the last presented frame kept for a screenshot.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kivo {
class KivoAppBase;
}

namespace vanto::quobel_game::vor_lane {

class RunSupport {
public:
    explicit RunSupport(Kivo::KivoAppBase& app) : app_(app) {}

    // 0: no limit.
    void set_frame_limit(long frames) { frame_limit_ = frames < 0 ? 0 : frames; }
    // A pass with nothing to do moves the manual clock this many ms (a
    // multiple of the update step); 0: to the next update step.
    void set_step_clock(long ms) { step_clock_ = ms < 0 ? 0 : ms; }
    // Runs after every presented frame with its number, counted from 1.
    void set_frame_hook(std::function<void(long)> hook) { hook_ = std::move(hook); }

    // After a presented frame; `counted` when the start-up screens are over.
    // True once the counted frames reached the limit.
    bool frame_presented(bool counted);
    long frames_presented() const { return frames_; }
    long counted_frames() const { return counted_; }

    // After a pass of the loop's update step, with what the step returned
    // and whether it stepped the game.
    void after_update_step(bool result, bool stepped);

    // Writes the presented frame as a PNG now; false when it could not.
    bool write_frame(const std::string& path) const;

    // Reads the last presented frame (at shutdown); empty when unreadable.
    void keep_last_frame();
    const std::vector<std::uint32_t>& last_frame() const { return last_frame_; }
    // Writes the kept frame as a PNG and logs where it went; false (logged)
    // when there is none or it could not be written.
    bool write_last_frame(const std::string& path) const;

private:
    void render_headless_audio();

    Kivo::KivoAppBase& app_;
    long frame_limit_ = 0;
    long step_clock_ = 0;
    long frames_ = 0;
    long counted_ = 0;
    std::function<void(long)> hook_;
    std::vector<std::uint32_t> last_frame_;
    std::uint32_t audio_clock_ = 0; // the manual clock when the headless mix was last rendered
    bool audio_clock_set_ = false;
};

} // namespace vanto::quobel_game::vor_lane
