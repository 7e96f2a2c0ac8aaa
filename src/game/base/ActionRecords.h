#pragma once

// The records of the actions that put a renderable or a control on a
// layer, and the game's narrowing of wide texts to the ANSI code page.

#include "game_framework/logic/Actions.h"

#include <memory>
#include <string>

namespace vanto::quobel_game::vor_lane {

// "hide_city" (hide) and "cheat_tasks_complete" (the Control key was down).
struct BoolAction : logic::BaseAction {
    BoolAction(vanto::NameId id_, bool value_) : BaseAction(id_), value(value_) {}
    bool value;
};

// "show_control_layer" and "freeze_control_layer": control layer 0 (layer
// 0's control), 1 (the middle control) or 2 (layer 1's control).
struct ControlLayerAction : logic::BaseAction {
    ControlLayerAction(vanto::NameId id_, int index_, bool value_) : BaseAction(id_), index(index_), value(value_) {}
    int index;
    bool value;
};

// The records of "add_renderable" (the renderable counted) and
// "attach_control" (the control not owned).
logic::AddRenderableAction make_add_renderable_action(std::shared_ptr<BaseRenderable> renderable, int layer,
                                                       int level);
logic::AttachControlAction make_attach_control_action(quobel::Control* control, int layer, int level);

// Wide text in the ANSI code page; empty when it cannot be converted.
std::string narrow(const std::u16string& text);
// Into `out` in the code page: the bytes written, or -1 (and `out` left
// as it was) when the conversion fails.  An empty text gives 0 bytes.
int narrow(const std::u16string& text, std::string& out, int code_page);

} // namespace vanto::quobel_game::vor_lane
