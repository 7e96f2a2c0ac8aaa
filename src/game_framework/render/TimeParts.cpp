/*
 * Splits a float time into whole parts, working in double so that the subtractions don't add float
 * rounding errors.
 */
#include "game_framework/render/TimeParts.h"

#include <cmath>
#include <limits>

namespace vanto::quobel_game {

TimeParts::TimeParts(float seconds)
{
    // A time from a damaged save may be anything: below 0 and NaN give 0.
    if (!(seconds > 0))
        return;
    const double s = seconds;
    constexpr double max_hours = std::numeric_limits<std::int32_t>::max();
    const double h = std::trunc(s / 3600);
    // Also catches infinity, before a cast that could not hold the value.
    if (h > max_hours) {
        hours_ = std::numeric_limits<std::int32_t>::max();
        minutes_ = 59;
        seconds_ = 59;
        milliseconds_ = 999;
        return;
    }
    const double m = std::trunc((s - h * 3600) / 60);
    const double sec = std::trunc(s - (h * 3600 + m * 60));
    // Rounding here does not carry into the seconds: 59.9996 gives 59 seconds and 60000 - 59000 =
    // 1000 milliseconds.
    const double ms = std::trunc(s * 1000 + 0.5) - (h * 3600 + m * 60 + sec) * 1000;
    hours_ = static_cast<std::int32_t>(h);
    minutes_ = static_cast<std::int32_t>(m);
    seconds_ = static_cast<std::int32_t>(sec);
    milliseconds_ = static_cast<std::int32_t>(ms);
}

} // namespace vanto::quobel_game
