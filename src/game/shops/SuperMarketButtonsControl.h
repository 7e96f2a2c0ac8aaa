#pragma once

// The potion shop: one panel per potion of the shop's group, each at its
// own laid-out place with the potion's icon, the number the hero holds and
// two buttons that buy 1 or 7 at once.  A potion that needs furniture is
// sold only while the hero's home has all of it.  Hovering a panel shows
// the potion's tooltip, which waits a second after a purchase.

#include "game/base/GameEvents.h"
#include "game/interface/ButtonsBuildingScreenControl.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"

#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel {
class PropertyControlHolder;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game::gui {
class ButtonWithSpots;
}

namespace vanto::quobel_game::vor_lane {

class Scene;
struct SuperMarketItemDataProp;

// "super_market_item_buyed" for the potion shop's group and the item.
ItemEventAction make_super_market_item_buyed_event(const std::string& group, const std::string& item);

class SuperMarketButtonsControl : public ButtonsBuildingScreenControl {
public:
    class ItemControl : public quobel::Control {
    public:
        // One required furniture line of the tooltip.
        struct Requirement {
            std::u16string text;
            int offset_y = 0;
            bool owned = false;
        };

        ItemControl(SuperMarketButtonsControl& screen, const std::string& group, const std::string& layout_path,
                    const SuperMarketItemDataProp& item);
        ~ItemControl() override;

        void refresh();
        void build_count_button(gui::ButtonWithSpots& button, unsigned count);
        void buy(unsigned count);
        bool has_required_furnitures() const;

        const SuperMarketItemDataProp& item() const { return item_; }
        gui::ButtonWithSpots& count_button(unsigned count) const;
        // The whole price the button of that count shows, taken when it was
        // built (a purchase pays the price of its own moment).
        int shown_price(unsigned count) const { return count == 7 ? price_7_ : price_1_; }
        float tooltip_pause() const { return tooltip_pause_; }
        const std::shared_ptr<quobel::Tooltip>& item_tooltip() const { return tooltip_; }
        const std::vector<std::u16string>& tooltip_lines() const { return tooltip_lines_; }
        const std::vector<Requirement>& requirements() const { return requirements_; }
        const std::u16string& count_text() const { return count_text_; }

        quobel::AcceptResult accepts(const quobel::events::Event& event) override;
        quobel::HandleResult handle(const quobel::events::Event& event) override;
        void on_update(float dt) override;
        void on_draw(Kivo::Graphics& graphics) override;

    private:
        void show_tooltip();

        SuperMarketButtonsControl& screen_;
        const SuperMarketItemDataProp& item_;
        float tooltip_pause_ = 0.0f;
        gui::SpotsPanel spots_;
        std::shared_ptr<gui::ButtonWithSpots> count_1_button_;
        std::shared_ptr<gui::ButtonWithSpots> count_7_button_;
        std::string layout_path_;
        std::string group_;
        std::unique_ptr<quobel::PropertyControlHolder> holder_;
        std::vector<std::unique_ptr<quobel::PropertyControlHolder>> button_holders_;
        std::shared_ptr<quobel::Tooltip> tooltip_;
        gui::SpotsPanel title_spots_;
        int price_1_ = 0;
        int price_7_ = 0;
        std::u16string count_text_;
        std::vector<std::u16string> tooltip_lines_;
        std::vector<Requirement> requirements_;
    };

    // The building names the screen and its group of potions.
    SuperMarketButtonsControl(Scene* scene, std::string building);
    ~SuperMarketButtonsControl() override;

    Scene& scene() const { return scene_; }
    const std::vector<std::shared_ptr<ItemControl>>& items() const { return items_; }
    ItemControl* find_panel(const std::string& item) const;

    const std::string& building_name() const override { return building_name_; }
    const math::Point2<int>& back_anim_pos() const override { return layout_.back_anim_pos; }
    float back_anim_speed_k() const override { return layout_.back_anim_speed_k; }
    bool own_exit_button_pos(math::Point2<int>& pos) const override { return layout_.own_exit(pos); }
    // The panel's button that buys one.
    quobel::Control* item_button(const std::string& item) const override;

private:
    Scene& scene_;
    std::string building_name_;
    std::string path_;
    BuildingScreenLayout layout_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    std::vector<std::shared_ptr<ItemControl>> items_;
};

} // namespace vanto::quobel_game::vor_lane
