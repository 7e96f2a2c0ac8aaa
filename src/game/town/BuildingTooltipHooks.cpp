/*
 * Keeps one set of tooltip hooks in a function-local static, which starts with null hooks and is
 * overwritten whole by each install.
 */
#include "game/town/BuildingTooltipHooks.h"

namespace vanto::quobel_game::vor_lane {

namespace {

BuildingTooltipHooks& installed_hooks()
{
    static BuildingTooltipHooks hooks;
    return hooks;
}

} // namespace

void install_building_tooltip(BuildingTooltipHooks hooks)
{
    installed_hooks() = hooks;
}

const BuildingTooltipHooks& building_tooltip()
{
    return installed_hooks();
}

} // namespace vanto::quobel_game::vor_lane
