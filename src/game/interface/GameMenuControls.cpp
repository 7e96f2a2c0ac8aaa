/*
 * Turns a select press outside the open in-game menu into the Continue choice; handle tests the
 * event's type again itself, so a press inside, a press after closing or another event leaves the
 * choice alone.
 */
#include "game/interface/GameMenuControls.h"

#include "quobel/gui/Events.h"

namespace vanto::quobel_game::vor_lane {

quobel::AcceptResult GameMenuControl::accepts(const quobel::events::Event& event)
{
    return quobel::AcceptResult(dynamic_cast<const quobel::SelectPressEvent*>(&event) != nullptr);
}

quobel::HandleResult GameMenuControl::handle(const quobel::events::Event& event)
{
    const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event);
    if (press == nullptr || closed() || inside(press->position()))
        return quobel::HandleResult();
    close(continue_game);
    return quobel::HandleResult(true);
}

} // namespace vanto::quobel_game::vor_lane
