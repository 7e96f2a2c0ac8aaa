#pragma once

// The root of the game framework's saved model objects.

#include "vanto/io/Object.h"

namespace vanto::quobel_game::logic {

class BaseObject : public vanto::io::Object {
};

// The hooks of an object that lives in an owner's list: updated with the
// owner, told when it joins and leaves the list, activated while the owner is
// live.  All are empty here.
class BaseOwnedObject : public BaseObject {
public:
    virtual void on_update(float dt) { (void)dt; }
    virtual void on_attached() {}
    virtual void on_detached() {}
    virtual void activate() {}
    virtual void deactivate() {}
};

} // namespace vanto::quobel_game::logic
