#pragma once

// A software mouse cursor drawn as an a3d animation: the animation's origin
// sits on the cursor point, played on the drawer's own clock.

#include "framework/display/CursorDrawer.h"
#include "quobel/animation/A3dModel.h"

namespace vanto::quobel {

class A3DCursorDrawer : public Kivo::BaseCursorDrawer {
public:
    explicit A3DCursorDrawer(a3d::AnimationRef animation) : animation_(std::move(animation)) {}
    ~A3DCursorDrawer() override = default;

    // Advances the clock by `seconds`.
    void update(float seconds) { time_ += seconds; }
    // Draws the animation at (x, y); nothing without an animation.
    void draw(Kivo::Graphics& g, int x, int y);

    float time() const { return time_; }

    // The framework's cursor operations.
    void Update(float step) override { update(step); }
    void Draw(Kivo::Graphics* g, int x, int y) override { draw(*g, x, y); }

private:
    a3d::AnimationRef animation_;
    float time_ = 0;
};

} // namespace vanto::quobel
