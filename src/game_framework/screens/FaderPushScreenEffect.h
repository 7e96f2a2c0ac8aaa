#pragma once

// The push effect that fades a new screen in: the screens beneath dim to
// the new screen's own dimming while a picture of it, taken when the effect
// starts, fades in at the centre.  It advances by one frame time per poll,
// so it lasts about its duration at a constant frame rate.

#include "quobel/gui/ScreenEffect.h"

#include <memory>

namespace Kivo {
class MemoryImage;
}

namespace vanto::quobel_game::gui {

class GameScreenSystem;

class FaderPushScreenEffect : public quobel::PushScreenEffect {
public:
    // The step is the system's frame time now.
    FaderPushScreenEffect(quobel::BasicScreen& screen, GameScreenSystem& screen_system, float duration);
    // With the step in seconds given (no screen system).
    FaderPushScreenEffect(quobel::BasicScreen& screen, float step, float duration);
    ~FaderPushScreenEffect() override;

    void start() override;
    bool is_running() override;
    void draw(Kivo::Graphics& g) override;

    // Null when made with a given step.
    GameScreenSystem* screen_system() const { return screen_system_; }
    float progress() const { return progress_; }
    float step() const { return step_; }
    const Kivo::MemoryImage* snapshot() const { return snapshot_.get(); }

private:
    GameScreenSystem* screen_system_ = nullptr;
    float step_;
    std::unique_ptr<Kivo::MemoryImage> snapshot_;
    float progress_ = 0;
    float speed_;
};

} // namespace vanto::quobel_game::gui
