#pragma once

// A vehicle dealer: one button per vehicle of the dealer's group in a grid,
// a stat panel with the selected vehicle's name, price and two bars for its
// speed and fun factor beside all vehicles, and a buy button that slides in
// from the right while the selected vehicle is not the hero's.  Buying sets
// the hero's vehicle, and so his travel speed, and closes the building.

#include "game/base/GameEvents.h"
#include "game/interface/ButtonsBuildingScreenControl.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/StaticControls.h"

#include <map>
#include <memory>
#include <string>

namespace vanto::quobel {
class PropertyControlHolder;
}

namespace vanto::quobel_game::gui {
class ButtonWithSpots;
class SpotsPanel;
} // namespace vanto::quobel_game::gui

namespace vanto::quobel_game::vor_lane {

class MoveControlsController;
class Scene;

// "vehicle_buyed" for the dealer's group and the vehicle.
ItemEventAction make_vehicle_buyed_action(const std::string& group, const std::string& name);

class VehicleButtonsControl : public ButtonsBuildingScreenControl {
public:
    struct ButtonData {
        std::string name;
        std::shared_ptr<gui::ButtonWithSpots> button;
    };

    // The screen's back picture with its title.
    class BackControl : public quobel::StaticImage {
    public:
        BackControl(Scene& scene, const std::string& layout_path);
        ~BackControl() override;
        void on_draw(Kivo::Graphics& graphics) override;

    private:
        std::unique_ptr<gui::SpotsPanel> title_;
    };

    // The building names the screen and its group of vehicles.
    VehicleButtonsControl(Scene* scene, std::string building);
    ~VehicleButtonsControl() override;

    void recreate_buttons();
    void init_button(ButtonData& entry, const std::string& name);
    // `initial`: the first selection, whose buy button does not slide in.
    void on_select_vehicle(const std::string& name, bool initial);
    void buy();

    Scene& scene() const { return scene_; }
    bool rebuild_pending() const { return rebuild_pending_; }
    const std::string& selected_vehicle() const { return selected_vehicle_; }
    const std::map<std::string, std::shared_ptr<ButtonData>>& buttons() const { return buttons_; }
    gui::ButtonWithSpots& buy_button() const { return *buy_button_; }
    quobel::StaticImage& stat_control() { return stat_control_; }
    MoveControlsController& arrive_controller() const { return *arrive_controller_; }
    // The bars' shares of the selected vehicle, 0 to 1.
    float speed_bar() const { return speed_bar_; }
    float fun_bar() const { return fun_bar_; }
    const math::Point2<int>& buy_hidden_offset() const { return buy_hidden_offset_; }

    const std::string& building_name() const override { return building_name_; }
    const math::Point2<int>& back_anim_pos() const override { return layout_.back_anim_pos; }
    float back_anim_speed_k() const override { return layout_.back_anim_speed_k; }
    bool own_exit_button_pos(math::Point2<int>& pos) const override { return layout_.own_exit(pos); }
    quobel::Control* item_button(const std::string& item) const override;

    void on_update(float dt) override;

private:
    bool owns(const std::string& name) const;

    Scene& scene_;
    std::string building_name_;
    std::string path_;
    bool rebuild_pending_ = true;
    std::shared_ptr<BackControl> back_control_;
    quobel::Control panel_;
    quobel::Control buttons_container_;
    std::map<std::string, std::shared_ptr<ButtonData>> buttons_;
    quobel::StaticImage stat_control_;
    std::shared_ptr<gui::ButtonWithSpots> buy_button_;
    math::Point2<int> buy_hidden_offset_{0, 0};
    std::string selected_vehicle_;
    float speed_bar_ = 0.0f;
    float fun_bar_ = 0.0f;
    BuildingScreenLayout layout_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    std::unique_ptr<quobel::PropertyControlHolder> back_holder_;
    std::unique_ptr<quobel::PropertyControlHolder> panel_holder_;
    std::unique_ptr<quobel::PropertyControlHolder> stat_holder_;
    std::unique_ptr<quobel::PropertyControlHolder> buy_holder_;
    std::unique_ptr<MoveControlsController> arrive_controller_;
};

} // namespace vanto::quobel_game::vor_lane
