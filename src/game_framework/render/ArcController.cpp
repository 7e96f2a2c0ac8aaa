/*
 * Counts the remaining time down and feeds the elapsed part to two curves, both keyed at 0 and at
 * the duration.
 */
#include "game_framework/render/ArcController.h"

namespace vanto::quobel_game {

ArcController::ArcController(const math::Vector2<float>& start, const math::Vector2<float>& end, float duration)
    : start_(start), end_(end), duration_(duration), remaining_(duration)
{
    x_curve_.add_key(start.x, 0);
    x_curve_.add_key(end.x, duration);
    y_curve_.add_key(start.y, 0);
    y_curve_.add_key(end.y, duration);
}

void ArcController::on_update(float dt)
{
    if (remaining_ > 0)
        remaining_ -= dt;
    if (!(remaining_ > 0)) {
        finish();
        return;
    }
    if (!setter_)
        return;
    // With a duration of 2, a first step of 0.5 leaves 1.5 and samples at 0.5.
    const float t = duration_ - remaining_;
    setter_({x_curve_.value_at(t), y_curve_.value_at(t)});
}

} // namespace vanto::quobel_game
