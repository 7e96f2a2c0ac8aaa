#pragma once

// The task signs on the town map: the current-task icon over the building
// of the first unfinished task whose building stands open, the secondary
// icon over the other open buildings of unfinished tasks, each building
// marked once.  No sign is drawn while a picker holds the map.  The task
// set posts it when its resources are loaded.

#include "game_framework/render/BaseRenderable.h"
#include "vanto/math/Point2.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel::a3d {
class Animation;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

class CurrentTasksIconRenderable : public BaseRenderable {
public:
    // Draws nothing once the scene is gone, or when it is in no game.
    explicit CurrentTasksIconRenderable(Scene& scene);
    ~CurrentTasksIconRenderable() override;

    // The icon's place per building: the centre of the building's way point,
    // taken on its first drawing; (0, 0) without one.
    const std::map<std::string, math::Point2<int>>& positions() const { return positions_; }
    float clock() const { return clock_; }
    // The building the current-task icon stands over now; empty while none
    // is drawn.
    std::string current_building() const;

protected:
    void on_update(float dt) override { clock_ += dt; }
    void on_draw(Kivo::Graphics& g) override;

private:
    const math::Point2<int>& position_of(const Scene& scene, const std::string& building);
    // The buildings to mark, in task order; the first gets the current-task
    // icon.  None while the map is held or the icon is missing.
    std::vector<std::string> marked_buildings(const Scene& scene) const;

    std::weak_ptr<Scene> scene_;
    std::map<std::string, math::Point2<int>> positions_;
    std::shared_ptr<quobel::a3d::Animation> current_;
    std::shared_ptr<quobel::a3d::Animation> secondary_;
    float clock_ = 0;
};

} // namespace vanto::quobel_game::vor_lane
