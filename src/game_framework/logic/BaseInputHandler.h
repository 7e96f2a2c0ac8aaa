#pragma once

// A scene object that takes the game screen's pointer input while it is
// active: activating it attaches it to the game screen, deactivating it
// detaches it.

#include "game_framework/logic/BaseSceneObject.h"
#include "vanto/math/Point2.h"

namespace vanto::quobel_game::logic {

class BaseInputHandler : public BaseSceneObject {
public:
    // `handled`: another control of the screen has already handled the event.
    void move_cursor(vanto::math::Point2<int> point, bool handled);
    vanto::math::Point2<int> cursor() const { return cursor_; }

    void activate() override;
    void deactivate() override;

    virtual void on_cursor_moved(bool handled) = 0;
    virtual void on_press(bool handled) = 0;
    virtual void on_release(bool handled) = 0;

private:
    vanto::math::Point2<int> cursor_;
};

} // namespace vanto::quobel_game::logic
