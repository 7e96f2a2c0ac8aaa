#pragma once

// An object owned by a scene.  The owner pointer is null while the object is
// in no scene; the object is active exactly while it is in an active scene.

#include "game_framework/logic/BaseObject.h"

namespace vanto::quobel_game::logic {

class ActionDispatcher;
class BaseScene;

class BaseSceneObject : public BaseObject {
public:
    BaseScene* scene() const { return scene_; }
    // The session's dispatcher through the scene and its game; raises a logic
    // error when that chain is not complete.
    ActionDispatcher& dispatcher() const;

    virtual void on_update(float dt) { (void)dt; }
    virtual void on_attached() {}
    virtual void on_detached() {}
    virtual void activate() {}
    virtual void deactivate() {}

private:
    friend class BaseScene;
    BaseScene* scene_ = nullptr;
};

} // namespace vanto::quobel_game::logic
