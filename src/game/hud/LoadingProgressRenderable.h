#pragma once

// The picture shown while a scene's resources load: a black screen with an
// animation that loops with the passing time and one whose frame follows
// the loading progress.  While the resources load on a worker thread, every
// draw then pauses the drawing thread for 50 ms, which leaves the processor
// to the worker; loads that run on the main thread, a step an update, get no
// pause (there is no worker to leave it to).

#include "game_framework/render/BaseRenderable.h"
#include "quobel/animation/A3dModel.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vanto::quobel_game::vor_lane {

class LoadingProgressRenderable : public BaseProgressRenderable {
public:
    // Loads both animations; a missing file leaves that one empty.
    LoadingProgressRenderable();
    // With the two animations given (either may be empty).
    LoadingProgressRenderable(quobel::a3d::AnimationRef cyclic, quobel::a3d::AnimationRef progress);
    ~LoadingProgressRenderable() override;

    static const std::string& cyclic_file();   // "data/loading/loading_cyclic/loading_cyclic.a3d"
    static const std::string& progress_file(); // "data/loading/loading_not_cyclic/loading_not_cyclic.a3d"
    // Milliseconds a draw pauses while a worker loads.
    static constexpr std::uint32_t pause_ms = 50;

    float elapsed() const { return elapsed_; }
    const quobel::a3d::AnimationRef& cyclic() const { return cyclic_; }
    const quobel::a3d::AnimationRef& progress_animation() const { return progress_; }

protected:
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

private:
    float elapsed_ = 0.0f;
    quobel::a3d::AnimationRef progress_;
    quobel::a3d::AnimationRef cyclic_;
};

std::shared_ptr<LoadingProgressRenderable> create_loading_progress_renderable();

} // namespace vanto::quobel_game::vor_lane
