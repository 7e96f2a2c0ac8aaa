#pragma once

// The payload records of the framework's actions.  Each starts with its
// BaseAction part; a handler that meets the identifier casts to the record.

#include "game_framework/Identifiers.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/logic/BaseAction.h"

#include <memory>
#include <string>

namespace vanto::quobel {
class Control;
}

namespace vanto::quobel_game {
class BaseRenderable;
}

namespace vanto::quobel_game::logic {

// Identifiers of the records below that the screen system does not own.
inline const vanto::NameId spell_applied_id{"spell_applied"};
inline const vanto::NameId custom_action_id{"custom_action"};
inline const vanto::NameId attach_scene_id{"attach_scene"};
inline const vanto::NameId detach_scene_id{"detach_scene"};
// Requests the session acts on at its next update.
inline const vanto::NameId save_game_id{"save_game"};
inline const vanto::NameId load_game_id{"load_game"};

class BaseGame;
class BaseInputHandler;
class BaseScene;

// "attach_game": the game is linked to the session; push_now pushes its
// screen at once.
struct AttachGameAction : BaseAction {
    AttachGameAction(std::shared_ptr<BaseGame> game_, bool push_now_)
        : BaseAction(attach_game_id), game(std::move(game_)), push_now(push_now_)
    {
    }
    std::shared_ptr<BaseGame> game;
    bool push_now;
};

// "detach_game".
struct DetachGameAction : BaseAction {
    explicit DetachGameAction(std::shared_ptr<BaseGame> game_)
        : BaseAction(detach_game_id), game(std::move(game_))
    {
    }
    std::shared_ptr<BaseGame> game;
};

// "attach_input_handler" and "detach_input_handler" (the handler is not owned).
struct InputHandlerAction : BaseAction {
    InputHandlerAction(vanto::NameId id_, BaseInputHandler* handler_) : BaseAction(id_), handler(handler_) {}
    BaseInputHandler* handler;
};

// "add_renderable": layer 0, 1 or 2 at a deep level.
struct AddRenderableAction : BaseAction {
    AddRenderableAction(std::shared_ptr<BaseRenderable> renderable_, int layer_, int level_)
        : BaseAction(add_renderable_id), renderable(std::move(renderable_)), layer(layer_), level(level_)
    {
    }
    std::shared_ptr<BaseRenderable> renderable;
    int layer;
    int level;
};

// "attach_control" (the control is not owned).
struct AttachControlAction : BaseAction {
    AttachControlAction(vanto::quobel::Control* control_, int layer_, int level_)
        : BaseAction(attach_control_id), control(control_), layer(layer_), level(level_)
    {
    }
    vanto::quobel::Control* control;
    int layer;
    int level;
};

// "set_cursor".
struct SetCursorAction : BaseAction {
    explicit SetCursorAction(std::string name_) : BaseAction(set_cursor_id), name(std::move(name_)) {}
    std::string name;
};

// "spell_applied": the kind ("global", ...) and the spell's name.
struct SpellAppliedAction : BaseAction {
    SpellAppliedAction(std::string kind_, std::string spell_)
        : BaseAction(spell_applied_id), kind(std::move(kind_)), spell(std::move(spell_))
    {
    }
    std::string kind;
    std::string spell;
};

// "custom_action": one scripted action record.
struct CustomAction : BaseAction {
    explicit CustomAction(NamedProperties properties_)
        : BaseAction(custom_action_id), properties(std::move(properties_))
    {
    }
    NamedProperties properties;
};

// "attach_scene" and "detach_scene".
struct SceneAction : BaseAction {
    SceneAction(vanto::NameId id_, std::shared_ptr<BaseScene> scene_) : BaseAction(id_), scene(std::move(scene_)) {}
    std::shared_ptr<BaseScene> scene;
};

} // namespace vanto::quobel_game::logic
