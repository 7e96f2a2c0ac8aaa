#pragma once

// A renderable that plays one a3d animation through its own player; it can
// kill itself once the animation's play time has been reached.

#include "game_framework/render/BaseRenderable.h"
#include "quobel/animation/AnimationRender.h"
#include "vanto/math/Point2.h"

namespace vanto::quobel_game {

class Animation3DRenderable : public BaseRenderable {
public:
    Animation3DRenderable() = default;

    // Gives the animation to the player and restarts it at time 0.
    void set_animation(const vanto::quobel::a3d::AnimationRef& animation);
    void set_position(const math::Point2<int>& position);
    void set_time(float t) { player_.set_time(t); }
    void set_scale(float scale) { player_.set_scale(scale); }
    // From now on the renderable dies at the update that reaches the end.
    void set_kill_when_done() { kill_when_done_ = true; }
    bool kill_when_done() const { return kill_when_done_; }

    // 0 without an animation.
    float play_time() const { return player_.play_time(); }
    float time() const { return player_.get_time(); }

    // Whether the animation covers the point (in the target's coordinates)
    // at the current time.
    bool hit_test(const math::Point2<int>& point) const;

    vanto::quobel::a3d::AnimationRender& player() { return player_; }
    const vanto::quobel::a3d::AnimationRender& player() const { return player_; }

protected:
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

private:
    vanto::quobel::a3d::AnimationRender player_;
    bool kill_when_done_ = false;
};

} // namespace vanto::quobel_game
