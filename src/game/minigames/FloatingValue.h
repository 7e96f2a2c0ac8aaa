#pragma once

// A number that floats up over the map or a screen: its text drawn centred
// into a 50 x 50 picture that replaces the "@Damage_value" texture of an
// animation, which plays once; the renderable kills itself when the
// animation has played (at once when the animation is missing).  The
// gather-gold game shows the gold picked up with it, the duel the damage of
// each hit.

#include "game_framework/render/BaseRenderable.h"
#include "quobel/animation/AnimationRender.h"

#include <memory>
#include <string>

namespace vanto::quobel_game {
class BaseFontLoader;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

class FloatValueRenderable : public BaseRenderable {
public:
    // `node` is the layout node of the text (its "/value" spot) in the
    // manager `manager_id`.
    FloatValueRenderable(const Scene& scene, const std::string& animation, const std::u16string& text,
                         const std::string& node, const std::string& manager_id);
    // The same with the animation already at hand (empty when missing).
    FloatValueRenderable(const quobel::a3d::AnimationRef& animation, const std::u16string& text,
                         const std::string& node, const std::string& manager_id,
                         const std::shared_ptr<BaseFontLoader>& fonts);

    quobel::a3d::AnimationRender& player() { return player_; }

protected:
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

private:
    quobel::a3d::AnimationRender player_;
};

} // namespace vanto::quobel_game::vor_lane
