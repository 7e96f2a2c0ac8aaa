#pragma once

// A theatre: one button per performance on the theatre's bill of the day,
// in a grid.  Watching a performance costs its price and time and gives
// morale and magic units that shrink with each earlier viewing of it that
// day; the viewing that brings the day's count to a threshold teaches the
// performance's spell or raises its skill.  Hovering a button shows a
// tooltip and previews the hero's time units, morale and magic units after
// watching on the HUD.

#include "game/interface/ButtonsBuildingScreenControl.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"

#include <cstdint>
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
struct PerformanceDataProp;

// The gains of a viewing after `views` earlier ones that day:
// value - value x needs_k x views.  Below 0 from the sixth viewing on with
// the usual decay; a viewing applies no loss, so the shown gain is
// shown_gain of it.
float performance_morale_gain(const PerformanceDataProp& record, std::uint32_t views);
float performance_magic_gain(const PerformanceDataProp& record, std::uint32_t views);
// What a viewing gives of a gain: never less than nothing.
inline float shown_gain(float gain)
{
    return gain > 0.0f ? gain : 0.0f;
}

class PerformanceButtonsControl : public ButtonsBuildingScreenControl {
public:
    struct ButtonData {
        std::string name;
        std::shared_ptr<gui::ButtonWithSpots> button;
    };

    // The building names the screen and its group of performances.
    PerformanceButtonsControl(Scene* scene, std::string building);
    ~PerformanceButtonsControl() override;

    void watch(const std::string& performance);

    bool owns_button(const quobel::Control* control) const;
    std::shared_ptr<ButtonData> button_at(const math::Point2<int>& point) const;

    Scene& scene() const { return scene_; }
    const std::vector<std::shared_ptr<ButtonData>>& buttons() const { return buttons_; }
    const std::shared_ptr<ButtonData>& hovered_button() const { return hovered_button_; }
    const std::shared_ptr<ButtonData>& pressed_button() const { return pressed_button_; }
    const std::shared_ptr<quobel::Tooltip>& performance_tooltip() const { return tooltip_; }
    const std::shared_ptr<gui::MessageBoxControl>& skill_message_box() const { return skill_message_box_; }
    // The texts of the last tooltip built, in their order.
    const std::vector<std::u16string>& tooltip_lines() const { return tooltip_lines_; }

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
    const PerformanceDataProp* find_item(const std::string& name) const;
    std::uint32_t views(const std::string& name) const;
    void clear_preview();
    // True when the hero has the time and the preview was set.
    bool set_preview(const ButtonData& entry);
    void show_tooltip(const PerformanceDataProp& record);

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
    std::shared_ptr<ButtonData> hovered_button_;
    std::shared_ptr<ButtonData> pressed_button_;
    std::shared_ptr<quobel::Tooltip> tooltip_;
    std::vector<std::u16string> tooltip_lines_;
    std::shared_ptr<gui::MessageBoxControl> skill_message_box_;
    gui::SpotsPanel title_;
};

} // namespace vanto::quobel_game::vor_lane
