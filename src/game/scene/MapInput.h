#pragma once

// The town map's pointer input: moves, presses and releases on the game
// screen become hover, click and release calls on the top-most clickable map
// object, and the cursor follows what that object asks for.

#include "game_framework/logic/BaseInputHandler.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <string>

namespace vanto::quobel_game::logic {
class PacketActionRegistrator;
}

namespace vanto::quobel_game::vor_lane {

class MaterialSceneObject;
class Scene;

class InputHandler : public logic::BaseInputHandler {
public:
    InputHandler();
    ~InputHandler() override;

    // u32 0; hover and press state are not saved.
    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    // While active it follows every "set_cursor", whoever sends it (a
    // dialog, a mini game, a spell screen), so that the cursor it last
    // knows is the one shown.
    void activate() override;
    void deactivate() override;

    void on_cursor_moved(bool handled) override;
    void on_press(bool handled) override;
    void on_release(bool handled) override;

    // The last visible entry of the scene's depth list that the point hits.
    static std::shared_ptr<MaterialSceneObject> hit_test_topmost(const Scene& scene,
                                                                 const vanto::math::Point2<int>& point);

    // Raised by a handler that takes over the map while it runs; above 0
    // this one ignores all input.
    int suspend_count() const { return suspend_count_; }
    void set_suspend_count(int count) { suspend_count_ = count; }
    const std::string& cursor_name() const { return cursor_name_; }

private:
    Scene* town() const;

    std::weak_ptr<MaterialSceneObject> hovered_;
    std::weak_ptr<MaterialSceneObject> pressed_;
    int suspend_count_ = 0;
    std::string cursor_name_;
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace vanto::quobel_game::vor_lane
