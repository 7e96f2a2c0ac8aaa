#pragma once

// The teleport spell's target picker: while it waits it takes the map's
// pointer input, shows a hint panel and the "teleport" cursor and outlines
// the building under the pointer; a press on a building starts the teleport
// there, reports the spell as applied and ends the picker.  Escape on the
// game screen (through cancel) or a map without any building to choose ends
// it without a teleport.  Nothing of its state is saved: a loaded picker
// starts afresh.

#include "game_framework/logic/BaseInputHandler.h"

#include <memory>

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

// Calling it links this unit's saved classes into a program.
bool teleport_classes_linked();

} // namespace vanto::quobel_game::vor_lane
