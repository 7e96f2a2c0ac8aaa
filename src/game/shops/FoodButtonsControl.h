#pragma once

// A food place: one plate per item of the foods catalogue whose group is
// the building, in a grid.  A click eats the item: the hero pays (nothing
// for the day's free food at its place), spends its time units and gains
// its morale; a meal counts as the day's one meal, a relaxation item (its
// "food" flag off) may be had any number of times.  Hovering a plate shows
// the item's tooltip and previews on the HUD the time units and morale it
// would leave.

#include "game/base/GameEvents.h"
#include "game/interface/ButtonsBuildingScreenControl.h"
#include "game/town/MapCharacterSceneObject.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"

#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class PropertyControlHolder;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game::gui {
class ButtonWithSpots;
class MessageBoxControl;
} // namespace vanto::quobel_game::gui

namespace vanto::quobel_game::vor_lane {

class Scene;
struct FoodDataProp;

class FoodButtonsControl : public ButtonsBuildingScreenControl {
public:
    struct ButtonData {
        std::string food_name;
        std::shared_ptr<gui::ButtonWithSpots> button;
    };

    // The building names the screen and its group of foods.
    FoodButtonsControl(Scene* scene, std::string building);
    ~FoodButtonsControl() override;

    // Eats or has the item of this place; refusals go to the message line.
    void eat(const std::string& food);
    // The HUD's preview of the hero after the item; none for a meal when
    // the hero has eaten today.
    void show_effect_preview(const FoodDataProp& item);

    // The food of the plate under the point; empty when none.
    std::string food_name_at(const math::Point2<int>& point) const;
    std::shared_ptr<ButtonData> button_at(const math::Point2<int>& point) const;
    bool owns_button(const quobel::Control* control) const;

    Scene& scene() const { return scene_; }
    const std::vector<std::shared_ptr<ButtonData>>& buttons() const { return buttons_; }
    const std::string& hovered_food() const { return hovered_food_; }
    const std::shared_ptr<ButtonData>& pressed_button() const { return pressed_button_; }
    const std::shared_ptr<quobel::Tooltip>& food_tooltip() const { return tooltip_; }
    const std::shared_ptr<gui::MessageBoxControl>& free_food_box() const { return free_food_box_; }

    const std::string& building_name() const override { return building_name_; }
    const math::Point2<int>& back_anim_pos() const override { return layout_.back_anim_pos; }
    float back_anim_speed_k() const override { return layout_.back_anim_speed_k; }
    bool own_exit_button_pos(math::Point2<int>& pos) const override { return layout_.own_exit(pos); }
    quobel::Control* item_button(const std::string& item) const override;

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

private:
    const FoodDataProp* find_item(const std::string& food) const;
    // An open eat-food task still takes a meal of this food here.
    bool eat_task_wants(const std::string& food) const;
    void hide_tooltip_and_preview();
    void clear_preview();
    void show_tooltip(const FoodDataProp& item);

    Scene& scene_;
    std::string building_name_;
    std::string path_;
    quobel::Control panel_;
    quobel::Control container_;
    std::shared_ptr<Kivo::Image> back_;
    std::vector<std::shared_ptr<ButtonData>> buttons_;
    BuildingScreenLayout layout_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    std::unique_ptr<quobel::PropertyControlHolder> panel_holder_;
    std::string hovered_food_;
    std::shared_ptr<ButtonData> pressed_button_;
    std::shared_ptr<quobel::Tooltip> tooltip_;
    std::shared_ptr<gui::MessageBoxControl> free_food_box_;
    gui::SpotsPanel title_;
};

// "relaxed" with the place, and "food_eaten" with the place and the food.
NameEventAction make_relaxed_action(const std::string& building_name);
ItemEventAction make_food_eaten_action(const std::string& building_name, const std::string& food_name);

} // namespace vanto::quobel_game::vor_lane
