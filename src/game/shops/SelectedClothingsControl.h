#pragma once

// The clothing shop's selection: the items tried on and bought together,
// one per sub-group, each with its icon and the price taken when it was
// added, and under them the two first skills of what the hero's picture
// shows now.  One entry is current (the last tried on or clicked); the
// screen's remove and colour buttons act on it.  Removals and the emptying
// after a purchase take effect at the next update, so no button goes
// inside its own click.

#include "game/shops/ClothingButtonsControl.h"
#include "game_framework/screens/SpotsPanel.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel {
class PropertyControlHolder;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game::vor_lane {

class ClothingButtonsControl::SelectedClothingsControl : public quobel::Control {
public:
    struct ButtonData {
        std::string name;
        std::string sub_group;
        float price = 0.0f;
        std::shared_ptr<gui::ButtonWithSpots> button;
    };

    SelectedClothingsControl(ClothingButtonsControl& owner, const std::string& path);
    ~SelectedClothingsControl() override;

    void add_clothing(const std::string& item);
    void remove_clothing(const std::string& item);
    void on_entry_click(const std::string& item);
    void refresh_entry_button(ButtonData& entry, const std::string& item);
    // The prices of the entries the hero does not own yet.
    float total_price() const;
    // After a purchase: no current item, every entry goes and the summary
    // is drawn again at the next update.
    void clear_after_purchase();

    const std::string& current() const { return current_; }
    const std::vector<std::shared_ptr<ButtonData>>& entries() const { return entries_; }
    const std::string& pending_removal() const { return pending_removal_; }
    bool clear_all() const { return clear_all_; }
    bool summary_changed() const { return summary_changed_; }
    // The summary lines' texts (empty for a line not shown).
    const std::array<std::u16string, 2>& summary_texts() const { return summary_texts_; }
    const std::string& hovered_item() const { return hovered_item_; }
    const std::shared_ptr<quobel::Tooltip>& item_tooltip() const { return tooltip_; }

    quobel::AcceptResult accepts(const quobel::events::Event&) override { return true; }
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

private:
    void refresh_summary();

    ClothingButtonsControl& owner_;
    std::string path_;
    std::shared_ptr<Kivo::Image> background_;
    bool summary_changed_ = true;
    std::string current_;
    std::array<gui::SpotsPanel, 2> summary_panels_;
    std::array<std::u16string, 2> summary_texts_;
    std::vector<std::shared_ptr<ButtonData>> entries_;
    std::map<std::string, std::shared_ptr<ButtonData>> entry_by_sub_group_;
    std::string pending_removal_;
    bool clear_all_ = false;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    gui::SpotsPanel title_panel_;
    std::string hovered_item_;
    std::shared_ptr<quobel::Tooltip> tooltip_;
};

} // namespace vanto::quobel_game::vor_lane
