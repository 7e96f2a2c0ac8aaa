#pragma once

// The building screens' content controls, hosted by the main building
// screen.  Each knows its scene (not owned) and, where the content
// depends on the building, the building's name; the lists, buttons and
// rules of each screen come with the screens themselves.

#include "game/interface/ButtonsBuildingScreenControl.h"
#include "quobel/gui/Control.h"

#include <string>

namespace vanto::quobel_game::vor_lane {

class Scene;

// The content of one building screen: a screen of the buildings' base that
// knows its scene (not owned), its building's name and its layout key.
class BuildingContentControl : public ButtonsBuildingScreenControl {
public:
    BuildingContentControl(Scene* scene, std::string building_name, const std::string& layout_key)
        : scene_(scene), building_name_(std::move(building_name))
    {
        layout_.read(layout_key);
        set_position(layout_.position);
    }

    Scene* scene() const { return scene_; }
    const std::string& building_name() const override { return building_name_; }
    const math::Point2<int>& back_anim_pos() const override { return layout_.back_anim_pos; }
    float back_anim_speed_k() const override { return layout_.back_anim_speed_k; }
    bool own_exit_button_pos(math::Point2<int>& pos) const override { return layout_.own_exit(pos); }

private:
    Scene* scene_;
    std::string building_name_;
    BuildingScreenLayout layout_;
};

} // namespace vanto::quobel_game::vor_lane
