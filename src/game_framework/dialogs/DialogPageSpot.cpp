#include "game_framework/dialogs/DialogPageSpot.h"

namespace vanto::quobel_game::gui {

void DialogPageSpot::fade_to(float from, float to, float time)
{
    if (time <= 0) {
        alpha_ = to;
        fade_.reset();
        return;
    }
    alpha_ = from;
    fade_ = Fade{time, time, from, to};
}

void DialogPageSpot::apply_action(const NamedProperties& action)
{
    const char* time_key = nullptr;
    if (action.name() == "show")
        time_key = "show_time";
    else if (action.name() == "hide")
        time_key = "hide_time";
    if (!time_key) {
        on_action(action);
        return;
    }
    float time = 0;
    float target = 0;
    if (action.get_float(time_key, time) && action.get_float("alpha", target))
        fade_to(alpha_, target, time);
}

void DialogPageSpot::on_update(float dt)
{
    if (!fade_)
        return;
    fade_->remaining -= dt;
    if (fade_->remaining <= 0) {
        alpha_ = fade_->to;
        fade_.reset();
        return;
    }
    alpha_ = (fade_->to - fade_->from) * (1 - fade_->remaining / fade_->duration) + fade_->from;
}

void DialogPageSpot::on_action(const NamedProperties&) {}

} // namespace vanto::quobel_game::gui
