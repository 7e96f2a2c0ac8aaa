/*
 * Turns a scene object's activation and deactivation into attach and detach actions on the
 * session's dispatcher, and stores the cursor position before the hook hears of a move.
 */
#include "game_framework/logic/BaseInputHandler.h"

#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"

namespace vanto::quobel_game::logic {

void BaseInputHandler::move_cursor(vanto::math::Point2<int> point, bool handled)
{
    cursor_ = point;
    on_cursor_moved(handled);
}

void BaseInputHandler::activate()
{
    dispatcher().dispatch(InputHandlerAction(attach_input_handler_id, this));
}

void BaseInputHandler::deactivate()
{
    dispatcher().dispatch(InputHandlerAction(detach_input_handler_id, this));
}

} // namespace vanto::quobel_game::logic
