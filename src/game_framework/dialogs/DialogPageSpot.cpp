/*
 * Keeps the alpha and fade that dialog spots share. Timed "show" and "hide" actions enter through
 * apply_action, become a fade in fade_to, and are advanced by on_update until the target is
 * reached; other actions pass to on_action. The file also holds the key binding used by the spot
 * constructors and overflow-proof coordinate arithmetic.
 */
#include "game_framework/dialogs/DialogPageSpot.h"

#include "quobel/QuobelPropertyHolder.h"
#include "vanto/log/Channels.h"
#include "vanto/properties/ValueUpdater.h"
#include "vanto/log/LogChannel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vanto::quobel_game::gui {

int saturate_int(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

math::Point2<int> saturating_difference(const math::Point2<int>& a, const math::Point2<int>& b)
{
    // The subtraction is done in 64 bits and only then clamped: 2147483647 minus -1 is 2147483648,
    // which comes back as 2147483647.
    return {saturate_int(static_cast<long long>(a.x) - b.x), saturate_int(static_cast<long long>(a.y) - b.y)};
}

void DialogPageSpot::fade_to(float from, float to, float time)
{
    // Besides applying the change at once, this keeps a zero duration away from the division in
    // on_update.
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
    if (!action.get_float(time_key, time) || !action.get_float("alpha", target))
        return;
    // A time or alpha that is no number would leave the alpha without one.
    if (!std::isfinite(time) || !std::isfinite(target)) {
        vanto::warning_log().line() << "dialog spot: \"" << action.name() << "\" with " << time_key << " " << time
                                    << " and alpha " << target << " ignored" << std::endl;
        return;
    }
    // Starting from the current alpha avoids a jump when a "hide" interrupts a "show" that is
    // still running.
    fade_to(alpha_, target, time);
}

void DialogPageSpot::on_update(float dt)
{
    if (!fade_)
        return;
    fade_->remaining -= dt;
    // The last step assigns the target itself, so a long frame cannot overshoot it.
    if (fade_->remaining <= 0) {
        alpha_ = fade_->to;
        fade_.reset();
        return;
    }
    // From 0 to 1 over 2 seconds with 0.5 remaining: 1 - 0.5 / 2 gives an alpha of 0.75.
    alpha_ = (fade_->to - fade_->from) * (1 - fade_->remaining / fade_->duration) + fade_->from;
    // Finite but huge end values can still overflow in the difference; the target is used instead.
    if (!std::isfinite(alpha_))
        alpha_ = fade_->to;
}

void DialogPageSpot::on_action(const NamedProperties&) {}

void DialogPageSpot::bind_page_keys(quobel::QuobelPropertyHolder& holder, unsigned& die_on_page, bool* common_resource,
                                    bool common_default)
{
    using properties::make_property_value_updater;
    // The updaters keep the reference and the pointer they are given, so both targets must stay
    // valid for as long as the holder can call them. The spots here pass their own members.
    holder.get_int("die_on_page", 1, make_property_value_updater<int>([&die_on_page](int v) {
                       die_on_page = static_cast<unsigned>(v);
                   }));
    if (common_resource != nullptr)
        holder.get_bool("common_resource", common_default,
                        make_property_value_updater<bool>([common_resource](bool v) { *common_resource = v; }));
    holder.get_int("deep_level", 0, make_property_value_updater<int>([this](int v) { set_deep_level(v); }));
}

} // namespace vanto::quobel_game::gui
