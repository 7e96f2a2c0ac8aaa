#pragma once

// The clothing shop's row of sub-group buttons: one per distinct sub-group
// of the shop's items, each with its own icon; the chosen one is drawn
// highlighted and fills the shelf.  The first update chooses the first
// sub-group, so the shop opens with a filled shelf.

#include "game/shops/ClothingButtonsControl.h"
#include "game_framework/screens/SpotsPanel.h"

#include <map>
#include <memory>
#include <string>

namespace vanto::quobel {
class PropertyControlHolder;
}

namespace vanto::quobel_game::vor_lane {

class ClothingButtonsControl::ClothingGroupsControl : public quobel::Control {
public:
    ClothingGroupsControl(ClothingButtonsControl& owner, const std::string& path);
    ~ClothingGroupsControl() override;

    void select_group(const std::string& sub_group);
    void refresh_group_button(gui::ButtonWithSpots& button, const std::string& sub_group);
    const std::string& current_group() const { return current_group_; }
    const std::map<std::string, std::shared_ptr<gui::ButtonWithSpots>>& group_buttons() const
    {
        return group_buttons_;
    }

    quobel::AcceptResult accepts(const quobel::events::Event&) override { return false; }
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

private:
    ClothingButtonsControl& owner_;
    std::string path_;
    std::shared_ptr<Kivo::Image> background_;
    std::string current_group_;
    std::map<std::string, std::shared_ptr<gui::ButtonWithSpots>> group_buttons_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    gui::SpotsPanel title_panel_;
};

} // namespace vanto::quobel_game::vor_lane
