#pragma once

// An object owned by a game (a scene, in a real game).  The owner pointer is
// null while the object is in no game.

#include "game_framework/logic/BaseObject.h"

namespace vanto::quobel_game::logic {

class ActionDispatcher;
class BaseGame;

class BaseGameObject : public BaseOwnedObject {
public:
    BaseGameObject() = default;
    // A copy is in no game, and an assigned object stays in its own.
    BaseGameObject(const BaseGameObject& other) : BaseOwnedObject(other) {}
    BaseGameObject& operator=(const BaseGameObject& other)
    {
        BaseOwnedObject::operator=(other);
        return *this;
    }

    BaseGame* game() const { return game_; }
    // The session's dispatcher; raises a logic error unless the object is in
    // a game attached to a session.
    ActionDispatcher& dispatcher() const;

private:
    friend class BaseGame;
    BaseGame* game_ = nullptr;
};

} // namespace vanto::quobel_game::logic
