#pragma once

// Walks the hero along the town's way points.  It knows no way points yet:
// every target is out of reach.

#include <string>

namespace vanto::quobel_game::vor_lane {

class WayWalkController {
public:
    // Walking speed in map units per second.
    float speed() const { return speed_; }
    void set_speed(float speed) { speed_ = speed; }

    // The walking distance to the way point; negative when there is no route.
    float distance_to(const std::string& way_point) const;
    // Starts walking to the way point; false when there is no route.
    bool set_target(const std::string& way_point);

private:
    float speed_ = 0.0f;
};

} // namespace vanto::quobel_game::vor_lane
