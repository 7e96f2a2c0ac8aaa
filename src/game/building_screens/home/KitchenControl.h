#pragma once

// The home's kitchen: a button for every potion the hero holds (the magic
// shop's group "alchim"), each with how many are left; a click drinks one
// as the day's meal, for its morale and magic units and at its cost in
// time units.  The buttons are rebuilt on the update after a drink.

#include "game/building_screens/home/HomeScreenControl.h"
#include "game_framework/screens/SpotsPanel.h"

#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel_game::vor_lane {

class HomeScreenControl::KitchenControl : public quobel::Control {
public:
    explicit KitchenControl(HomeScreenControl& home);
    ~KitchenControl() override;

    // False when the hero may not drink now or holds none of it.
    bool on_potion_clicked(const std::string& name, const std::string& group);
    void recreate_buttons();

    bool buttons_dirty() const { return buttons_dirty_; }
    // The potions of the buttons, in their order, and their count texts.
    const std::vector<std::string>& potions() const { return potions_; }
    const std::vector<std::u16string>& count_texts() const { return count_texts_; }
    const std::vector<std::shared_ptr<gui::ButtonWithSpots>>& buttons() const { return buttons_; }
    const std::string& group() const { return group_; }

    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

private:
    HomeScreenControl& home_screen_;
    std::string group_ = "alchim";
    std::string layout_path_;
    gui::SpotsPanel info_panel_;
    gui::SpotsPanel potion_box_panel_;
    std::vector<std::shared_ptr<gui::ButtonWithSpots>> buttons_;
    std::vector<std::string> potions_;
    std::vector<std::u16string> count_texts_;
    bool buttons_dirty_ = false;
};

} // namespace vanto::quobel_game::vor_lane
