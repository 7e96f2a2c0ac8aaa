#pragma once

// The teleport spell's target picker: while it waits it takes the map's
// pointer input, shows a hint panel and the "teleport" cursor and outlines
// the building under the pointer; a press on a building starts the teleport
// there, reports the spell as applied and ends the picker.  It waits as
// long as it takes (the spell is paid for); only a map without any building
// to choose ends it without a teleport.  Nothing of its state is saved: a
// loaded picker starts afresh.
//
// The teleport effect plays its animation twice: at the hero's way point,
// where the hero vanishes 0.42 s in, then at the building's way point, where
// he appears, placed there, 0.42 s into the second play; it ends after it.

#include "game_framework/logic/BaseInputHandler.h"
#include "game_framework/render/BaseRenderable.h"
#include "quobel/animation/A3dModel.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <string>

namespace vanto::quobel_game {
class ImageRenderable;
}

namespace vanto::quobel_game::vor_lane {

class BuildingSceneObject;
class Scene;
class SpotsPanelRenderable;

class TeleportInputHandler : public logic::BaseInputHandler {
public:
    TeleportInputHandler();
    ~TeleportInputHandler() override;

    // u32 0.
    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    // Builds the hint panel once; ends the picker when no building of the
    // map can be chosen.
    void on_update(float dt) override;
    void activate() override;
    void deactivate() override;
    void on_cursor_moved(bool handled) override;
    void on_press(bool handled) override;
    void on_release(bool handled) override { (void)handled; }

    // Ends the picker without a teleport and without "spell_applied"; the
    // map input and the HUD come back as after a choice.  Nothing when the
    // picker is in no scene.
    void cancel();

    // Whether the scene has a building that still exists, is visible and
    // is enabled.
    static bool has_eligible_building(const Scene& scene);

    const std::shared_ptr<SpotsPanelRenderable>& hint_panel() const { return hint_panel_; }
    const std::shared_ptr<ImageRenderable>& highlight() const { return highlight_; }
    std::shared_ptr<BuildingSceneObject> hovered() const { return hovered_.lock(); }

private:
    void outline(BuildingSceneObject& building);

    std::shared_ptr<SpotsPanelRenderable> hint_panel_;
    std::shared_ptr<ImageRenderable> highlight_;
    std::weak_ptr<BuildingSceneObject> hovered_;
};

class TeleportToBuildingRenderable : public BaseRenderable {
public:
    // The hero's moment of vanishing and of appearing, into each play.
    static constexpr float switch_time = 0.42f;

    // Kills itself at once when the scene has no building of that name.
    // Without the "gui/common/teleport" animation the hero is placed at the
    // building's way point at once and the effect ends.  Until the hero
    // appears, the scene's spells hold how a save puts him at the building.
    TeleportToBuildingRenderable(Scene* scene, std::string building);

    const std::string& building() const { return building_; }
    const std::string& target_point() const { return target_point_; }
    // 0 while the hero vanishes, 1 while he appears.
    int phase() const { return phase_; }
    float time() const { return time_; }
    // Where the animation plays: the hero's way point, then the building's;
    // a point that is missing keeps the position before it.
    const math::Point2<int>& drawing_position() const { return drawing_position_; }
    bool hero_shown() const { return hero_visible_; }

protected:
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

private:
    void show_hero_at_target();

    std::weak_ptr<Scene> scene_;
    std::string building_;
    std::string target_point_;
    math::Point2<int> drawing_position_{0, 0};
    bool hero_visible_ = true;
    bool placed_ = false;
    // A save before the hero appears would put him at the building.
    bool owes_ = false;
    float time_ = 0;
    int phase_ = 0;
    quobel::a3d::AnimationRef animation_;
};

// Calling it links this unit's saved classes into a program.
bool teleport_classes_linked();

} // namespace vanto::quobel_game::vor_lane
