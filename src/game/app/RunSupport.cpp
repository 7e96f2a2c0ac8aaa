#include "game/app/RunSupport.h"

#include "framework/app/KivoAppBase.h"
#include "framework/sound/DSoundManager.h"
#include "platform/display/PngWriter.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/system/Clock.h"
#include "platform/system/HostLog.h"

#include <cmath>
#include <cstddef>

namespace vanto::quobel_game::vor_lane {

bool RunSupport::frame_presented(bool counted)
{
    ++frames_;
    if (counted)
        ++counted_;
    if (hook_)
        hook_(frames_);
    return frame_limit_ > 0 && counted_ >= frame_limit_;
}

void RunSupport::after_update_step(bool result, bool stepped)
{
    if (!platform::IsManualClock())
        return;
    render_headless_audio();
    // The framework waits for its next step by watching the clock; on the
    // manual clock of a headless run a pass that found nothing to do, not
    // even a frame to draw, moves it to the next step.
    if (result && !stepped && !app_.drawDue) {
        if (step_clock_ > 0) {
            platform::AdvanceManualClock(static_cast<std::uint32_t>(step_clock_));
            return;
        }
        const double step = app_.updateSpeed > 0 ? app_.frameTime / app_.updateSpeed : app_.frameTime;
        const double wait = std::ceil(step - app_.timeAccumulator);
        platform::AdvanceManualClock(wait >= 1 ? static_cast<std::uint32_t>(wait) : 1u);
    }
}

void RunSupport::render_headless_audio()
{
    // Nothing plays the headless mix: it is rendered here as the run's own
    // clock moves, so sounds end when they would on a speaker.
    auto* sounds = dynamic_cast<Kivo::DSoundManager*>(app_.soundManager.get());
    auto* device = dynamic_cast<platform::HeadlessAudioDevice*>(sounds ? sounds->Device() : nullptr);
    if (device == nullptr)
        return;
    const std::uint32_t now = platform::TickCount();
    if (audio_clock_set_ && now != audio_clock_)
        device->Render(static_cast<std::size_t>(now - audio_clock_) * 44100 / 1000);
    audio_clock_ = now;
    audio_clock_set_ = true;
}

bool RunSupport::write_frame(const std::string& path) const
{
    std::vector<std::uint32_t> frame;
    if (!app_.ReadLastFrame(frame) ||
        frame.size() != static_cast<std::size_t>(app_.width) * static_cast<std::size_t>(app_.height))
        return false;
    return platform::WritePng(path, frame.data(), app_.width, app_.height, app_.width * 4);
}

void RunSupport::keep_last_frame()
{
    if (!app_.ReadLastFrame(last_frame_) ||
        last_frame_.size() != static_cast<std::size_t>(app_.width) * static_cast<std::size_t>(app_.height))
        last_frame_.clear();
}

bool RunSupport::write_last_frame(const std::string& path) const
{
    if (!last_frame_.empty() && platform::WritePng(path, last_frame_.data(), app_.width, app_.height, app_.width * 4)) {
        platform::LogHostMessage("Screenshot written to " + path);
        return true;
    }
    platform::LogHostMessage("Could not write the screenshot " + path);
    return false;
}

} // namespace vanto::quobel_game::vor_lane
