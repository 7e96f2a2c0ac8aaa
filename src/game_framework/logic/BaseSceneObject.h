#pragma once

// An object owned by a scene.  The owner pointer is null while the object is
// in no scene; the object is active exactly while it is in an active scene.

#include "game_framework/logic/BaseObject.h"

namespace vanto::quobel_game::logic {

class ActionDispatcher;
class BaseScene;

class BaseSceneObject : public BaseOwnedObject {
public:
    BaseSceneObject() = default;
    // A copy is in no scene, and an assigned object stays in its own.
    BaseSceneObject(const BaseSceneObject& other) : BaseOwnedObject(other) {}
    BaseSceneObject& operator=(const BaseSceneObject& other)
    {
        BaseOwnedObject::operator=(other);
        return *this;
    }

    BaseScene* scene() const { return scene_; }
    // The session's dispatcher through the scene and its game; raises a logic
    // error when that chain is not complete.
    ActionDispatcher& dispatcher() const;

private:
    friend class BaseScene;
    BaseScene* scene_ = nullptr;
};

} // namespace vanto::quobel_game::logic
