#pragma once

// A time in seconds split into hours, minutes, seconds and milliseconds for
// display. The milliseconds are rounded and can reach 1000. Negative and NaN
// times count as 0; times beyond the largest hour count saturate.

#include <cstdint>

namespace vanto::quobel_game {

class TimeParts {
public:
    explicit TimeParts(float seconds);

    std::int32_t hours() const { return hours_; }
    std::int32_t minutes() const { return minutes_; }
    std::int32_t seconds() const { return seconds_; }
    std::int32_t milliseconds() const { return milliseconds_; }

private:
    std::int32_t hours_ = 0;
    std::int32_t minutes_ = 0;
    std::int32_t seconds_ = 0;
    std::int32_t milliseconds_ = 0;
};

} // namespace vanto::quobel_game
