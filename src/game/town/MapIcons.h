#pragma once

// The hero's signs on the town map: the job icon over the building of his
// job (a "WORK HERE" label while its animation is missing) and the home icon
// over his home.  The hero posts both when his resources are loaded.

#include "game_framework/render/BaseRenderable.h"
#include "vanto/math/Point2.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Font;
}

namespace vanto::quobel {
class QuobelPropertyHolder;
}

namespace vanto::quobel::a3d {
class Animation;
}

namespace vanto::quobel_game::vor_lane {

class BuildingSceneObject;
class Scene;

class JobIconRenderable : public BaseRenderable {
public:
    static constexpr const char* label_text = "WORK HERE";

    // Draws nothing once the scene is gone, or when it is in no game.
    explicit JobIconRenderable(Scene& scene);
    ~JobIconRenderable() override;

    // The icon's place per building, taken from the building's node under
    // "root/common/work_here_icon" on its first drawing and following it.
    const std::map<std::string, math::Point2<int>>& positions() const { return positions_; }
    float clock() const { return clock_; }

protected:
    void on_update(float dt) override { clock_ += dt; }
    void on_draw(Kivo::Graphics& g) override;

private:
    const math::Point2<int>& position_of(const std::string& building);
    void draw_label(Kivo::Graphics& g, const BuildingSceneObject& building);

    std::weak_ptr<Scene> scene_;
    std::map<std::string, math::Point2<int>> positions_;
    std::vector<std::shared_ptr<quobel::QuobelPropertyHolder>> holders_;
    std::shared_ptr<quobel::a3d::Animation> animation_;
    std::unique_ptr<Kivo::Font> font_;
    float clock_ = 0;
};

class HomeIconRenderable : public BaseRenderable {
public:
    // Draws nothing once the scene is gone, or when it is in no game.
    explicit HomeIconRenderable(Scene& scene);

    float clock() const { return clock_; }

protected:
    void on_update(float dt) override { clock_ += dt; }
    // The "icons/home" animation over the middle of the top edge of the
    // hero's home building; nothing without the animation or the building.
    void on_draw(Kivo::Graphics& g) override;

private:
    std::weak_ptr<Scene> scene_;
    std::shared_ptr<quobel::a3d::Animation> animation_;
    float clock_ = 0;
};

// The scene as its game holds it; empty while it is in no game.
std::weak_ptr<Scene> held_scene(Scene& scene);

// The hero's two icons on the map.  They die when new ones are posted, on
// drop and with the holder; a copy holds none.
class HeroMapIcons {
public:
    HeroMapIcons() = default;
    HeroMapIcons(const HeroMapIcons&) {}
    HeroMapIcons& operator=(const HeroMapIcons&) = delete;
    ~HeroMapIcons() { drop(); }

    // New icons to the scene's map (layer 0, level 1) in place of those
    // posted before; nothing but the drop while the scene is in no session.
    void post(Scene& scene);
    void drop();

    const std::shared_ptr<JobIconRenderable>& job_icon() const { return job_; }
    const std::shared_ptr<HomeIconRenderable>& home_icon() const { return home_; }

private:
    std::shared_ptr<JobIconRenderable> job_;
    std::shared_ptr<HomeIconRenderable> home_;
};

} // namespace vanto::quobel_game::vor_lane
