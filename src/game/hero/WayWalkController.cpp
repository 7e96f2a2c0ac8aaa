#include "game/hero/WayWalkController.h"

namespace vanto::quobel_game::vor_lane {

float WayWalkController::distance_to(const std::string& way_point) const
{
    (void)way_point;
    return -1.0f;
}

bool WayWalkController::set_target(const std::string& way_point)
{
    (void)way_point;
    return false;
}

} // namespace vanto::quobel_game::vor_lane
