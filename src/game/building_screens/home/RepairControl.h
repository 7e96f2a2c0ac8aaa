#pragma once

// The home's repair panel: the room's repair groups (a wall, the window,
// the floor), each group's variants, and the colour customizer over the
// chosen variant, which recolours the room picture live.  Apply keeps the
// change ("home_repaired"); cancel puts the part's earlier variant back
// with that variant's default colours.  Repairs cost nothing.

#include "game/building_screens/home/HomeScreenControl.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/screens/SpotsPanel.h"

#include <optional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game::vor_lane {

class ColorCustomizerControl;

class HomeScreenControl::RepairControl : public quobel::Control {
public:
    class GroupsControl;

    explicit RepairControl(HomeScreenControl& home);
    ~RepairControl() override;

    HomeScreenControl& home_screen() const { return home_screen_; }
    ColorCustomizerControl& customizer() const { return *customizer_; }
    GroupsControl& groups() const { return *groups_; }

private:
    HomeScreenControl& home_screen_;
    std::shared_ptr<ColorCustomizerControl> customizer_;
    std::unique_ptr<quobel::PropertyControlHolder> customizer_holder_;
    std::unique_ptr<GroupsControl> groups_;
};

class HomeScreenControl::RepairControl::GroupsControl : public quobel::Control {
public:
    explicit GroupsControl(RepairControl& repair);
    ~GroupsControl() override;

    void on_group_clicked(const std::string& group);
    void on_part_clicked(const std::string& part_name);
    void on_apply_clicked();
    void on_cancel_clicked();
    void on_edit_color_clicked();
    void on_groups_back_clicked();
    void on_set_default_clicked();
    void show_group_buttons(bool visible);

    const std::string& current_group() const { return current_group_; }
    const std::string& current_part() const { return current_part_; }
    int current_set() const { return current_set_; }
    int previous_set() const { return previous_set_; }
    const PartColors& part_colors() const { return part_colors_; }
    // "groups", "parts" or "editing".
    std::string state() const;
    const std::vector<std::string>& group_names() const { return group_names_; }
    const std::vector<std::shared_ptr<gui::ButtonWithSpots>>& group_buttons() const { return group_buttons_; }
    const std::vector<std::shared_ptr<gui::ButtonWithSpots>>& part_buttons() const { return part_buttons_; }
    // The part buttons' names ("stena_1", ...), in their order.
    const std::vector<std::string>& part_names() const { return part_names_; }
    gui::ButtonWithSpots& apply_button() { return apply_button_; }
    gui::ButtonWithSpots& cancel_button() { return cancel_button_; }
    gui::ButtonWithSpots& edit_color_button() { return edit_color_button_; }
    gui::ButtonWithSpots& back_button() { return back_button_; }
    gui::ButtonWithSpots& set_default_button() { return set_default_button_; }

    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

private:
    SubjectImage* room() const;
    // The text spot shows the given text, or without one the text its
    // layout names.
    void build_value_button(gui::ButtonWithSpots& button, const std::string& node,
                            const std::optional<std::u16string>& text = std::nullopt);
    void drop_part_buttons();
    // Back to the list the editing began from: the group list for a group
    // of one part, else the part list.
    void leave_editing();

    RepairControl& repair_;
    std::string groups_path_;
    std::shared_ptr<Kivo::Image> background_;
    std::vector<std::string> group_names_;
    std::vector<std::shared_ptr<gui::ButtonWithSpots>> group_buttons_;
    std::vector<std::shared_ptr<gui::ButtonWithSpots>> part_buttons_;
    std::vector<std::string> part_names_;
    std::string current_group_;
    std::string current_part_;
    int current_set_ = -1;
    int previous_set_ = -1;
    // The colour slot of each list the customizer offers, in its order.
    std::vector<std::uint32_t> offered_slots_;
    PartColors part_colors_;
    gui::ButtonWithSpots apply_button_;
    gui::ButtonWithSpots cancel_button_;
    gui::ButtonWithSpots edit_color_button_;
    gui::ButtonWithSpots back_button_;
    gui::ButtonWithSpots set_default_button_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    std::map<std::string, gui::SpotsPanel> titles_;
};

} // namespace vanto::quobel_game::vor_lane
