/*
 * Runs an a3d animation as a layer item: update advances the player's time and may end the
 * renderable, draw hands over to the player, and hit_test asks the player for the pixel under a
 * point at that same time.
 */
#include "game_framework/render/Animation3DRenderable.h"

#include <cmath>

namespace vanto::quobel_game {

namespace {

// To the nearest integer, halves away from zero; values beyond the int range
// saturate.
int nearest(float value)
{
    // NaN is the one value unequal to itself; casting it to int would be undefined.
    if (!(value == value))
        return 0;
    const float r = std::round(value);
    // As a float this limit is 2147483648, so values too large for the cast stop here.
    if (r >= 2147483647.0f)
        return 2147483647;
    if (r <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(r);
}

} // namespace

void Animation3DRenderable::set_animation(const vanto::quobel::a3d::AnimationRef& animation)
{
    player_.set_animation(animation);
    player_.set_time(0);
}

void Animation3DRenderable::set_position(const math::Point2<int>& position)
{
    player_.set_position(static_cast<float>(position.x), static_cast<float>(position.y));
}

void Animation3DRenderable::on_update(float dt)
{
    player_.update(dt);
    // Tested after the update, so the step that reaches the end kills at once.
    if (kill_when_done_ && !(player_.play_time() > player_.get_time()))
        kill();
}

void Animation3DRenderable::on_draw(Kivo::Graphics& g)
{
    player_.draw(g);
}

bool Animation3DRenderable::hit_test(const math::Point2<int>& point) const
{
    const math::Vector2<float> at = player_.get_position();
    int x = point.x - nearest(at.x);
    int y = point.y - nearest(at.y);
    const float scale = player_.get_scale();
    if (!(scale > 0.0f))
        return false;
    // Undoes the drawing scale: at scale 2, an offset of 7 gives 3.5 and so pixel 4.
    if (scale != 1.0f) {
        x = nearest(static_cast<float>(x) / scale);
        y = nearest(static_cast<float>(y) / scale);
    }
    return (player_.get_pixel(x, y) >> 24) > 0;
}

} // namespace vanto::quobel_game
