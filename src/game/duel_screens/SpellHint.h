#pragma once

// Two small pictures of the duel: the icon of the spell the opponent casts
// this round, which fades in when made and out when told to, and the hint
// picture of a spell over the drawing area, grey and half transparent while
// the player draws, which gains its colours when the spell is cast and
// then fades away.

#include "game_framework/render/BaseRenderable.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

class OpponentSpellIconRenderable : public BaseRenderable {
public:
    // The picture of the duel spell from the scene's resources.
    OpponentSpellIconRenderable(const Scene& scene, const std::string& spell, float scale);
    ~OpponentSpellIconRenderable() override;

    // Within the image scaled by the scale from (x, y); false without one.
    bool contains(const math::Point2<int>& point) const;
    // Gone: faded out to alpha 0; the owner then releases the icon.
    bool faded_out() const { return !visible && alpha == 0.0f; }

    std::shared_ptr<Kivo::Image> image;
    int x = 0;
    int y = 0;
    // Fading in (true) or out (false), one unit of alpha a second.
    bool visible = true;
    float alpha = 0.0f;
    float scale = 1.0f;

protected:
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;
};

class SpellHintRenderable : public BaseRenderable {
public:
    // Grey at once; the start alpha is also the alpha.
    SpellHintRenderable(std::shared_ptr<Kivo::Image> picture, float start_alpha);
    ~SpellHintRenderable() override;

    const std::shared_ptr<Kivo::Image>& picture() const { return picture_; }
    // The picture as drawn: a greyed copy, or the picture itself once grey
    // is 0.
    const std::shared_ptr<Kivo::Image>& shown_picture() const { return shown_; }
    float start_alpha() const { return start_alpha_; }
    float alpha() const { return alpha_; }
    // 1 fully grey, 0 the picture's own colours.
    float grey() const { return grey_; }

    int x = 0;
    int y = 0;
    // The cast effect runs: set by the owner, cleared by the hint once it
    // has faded out at full colour.
    bool active = false;

protected:
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

private:
    void rebuild();

    std::shared_ptr<Kivo::Image> picture_;
    std::shared_ptr<Kivo::Image> shown_;
    float start_alpha_;
    float alpha_;
    float grey_ = 1.0f;
    float built_grey_ = 1.0f;
};

} // namespace vanto::quobel_game::vor_lane
