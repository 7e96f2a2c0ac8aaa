#pragma once

// Moves a point from a start to an end position within a fixed time along
// one cubic curve per axis, handing each new position to a setter. The
// curves' end tangents shape the arc; without them the path is straight.

#include "game_framework/render/BaseController.h"
#include "quobel/animation/CubicInterpolator.h"
#include "vanto/math/Vector2.h"

#include <functional>

namespace vanto::quobel_game {

class ArcController : public BaseController {
public:
    using Setter = std::function<void(const math::Vector2<float>&)>;

    ArcController(const math::Vector2<float>& start, const math::Vector2<float>& end, float duration);

    void set_setter(Setter setter) { setter_ = std::move(setter); }
    // The tangents leaving the start and reaching the end of each axis.
    void set_x_ra(float tangent) { x_curve_.set_start_tangent(tangent); }
    void set_x_rb(float tangent) { x_curve_.set_end_tangent(tangent); }
    void set_y_ra(float tangent) { y_curve_.set_start_tangent(tangent); }
    void set_y_rb(float tangent) { y_curve_.set_end_tangent(tangent); }

    float duration() const { return duration_; }
    float remaining() const { return remaining_; }

protected:
    // The step that uses up the time finishes the controller and delivers
    // no position.
    void on_update(float dt) override;

private:
    math::Vector2<float> start_;
    math::Vector2<float> end_;
    float duration_;
    float remaining_;
    Setter setter_;
    g::CubicInterpolator<float> x_curve_;
    g::CubicInterpolator<float> y_curve_;
};

} // namespace vanto::quobel_game
