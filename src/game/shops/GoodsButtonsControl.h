#pragma once

// The market: a scrollable shelf of the goods the hero may still buy, sorted
// by price, a cart the player fills from the shelf and empties back onto
// it, and a buy button that shows the cart's total and buys the whole cart.
// Hovering a shelf button shows the goods' tooltip.  Every change of the
// cart only marks the screen for a rebuild; the next update rebuilds the
// shelf and the buy button, so no button is destroyed inside its own click.

#include "game/interface/ScrolledListControl.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/ScrollBar.h"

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
}

namespace vanto::quobel_game::vor_lane {

class Scene;

class GoodsButtonsControl : public ScrolledListControl {
public:
    // The cart: one button per picked goods item, in the order picked, with
    // the running total of their prices.  A click on a cart button puts the
    // item back on the shelf.
    class ShopCart : public quobel::Control, public quobel::ScrollBarControl::ScrollCallback {
    public:
        struct ShopCartButton {
            std::string goods_name;
            // The hero's price when the item was added.
            int price = 0;
            std::shared_ptr<gui::ButtonWithSpots> button;
        };

        explicit ShopCart(GoodsButtonsControl& owner);
        ~ShopCart() override;

        void add(const std::string& goods_name);
        void on_button_click(const std::string& goods_name);
        bool contains(const std::string& goods_name) const;
        // Drops every entry and marks the owner for a rebuild.
        void clear();
        std::uint64_t total() const { return total_; }
        const std::vector<std::shared_ptr<ShopCartButton>>& entries() const { return entries_; }
        const math::Point2<int>& first_pos() const { return first_pos_; }
        quobel::Control& content() { return content_; }

        void on_update(float dt) override;
        void on_draw(Kivo::Graphics& graphics) override;

        math::Point2<int> scroll_position() override;
        math::Dimensions2<int> content_dimensions() override;
        math::Dimensions2<int> view_dimensions() override;
        void set_scroll_position(const math::Point2<int>& position) override;
        bool is_over_content(const math::Point2<int>& point) override;

    private:
        GoodsButtonsControl& owner_;
        std::string path_;
        math::Point2<int> first_pos_{0, 0};
        std::uint64_t total_ = 0;
        std::vector<std::shared_ptr<ShopCartButton>> entries_;
        std::vector<std::shared_ptr<ShopCartButton>> removed_;
        std::unique_ptr<quobel::PropertyControlHolder> holder_;
        quobel::Control panel_;
        std::unique_ptr<quobel::PropertyControlHolder> panel_holder_;
        quobel::Control content_;
        quobel::ScrollBarControl scroll_bar_;
        std::unique_ptr<quobel::PropertyControlHolder> scroll_holder_;
        std::shared_ptr<Kivo::Image> back_;
        gui::SpotsPanel title_;
    };

    // A shelf entry: the goods name and its button.
    using ButtonData = ScrolledListControl::ButtonData;

    // The name is the goods group, the building and the place of the money
    // spent.
    GoodsButtonsControl(Scene* scene, std::string name);
    ~GoodsButtonsControl() override;

    const std::string& group_name() const { return group_name_; }
    bool rebuild_flag() const { return buttons_dirty(); }
    void set_rebuild_flag() { set_buttons_dirty(); }
    const std::vector<std::shared_ptr<ButtonData>>& shelf() const { return buttons(); }
    ShopCart& cart() const { return *cart_; }
    gui::ButtonWithSpots& buy_button() const { return *buy_button_; }
    // The buy button shows its deny look (money below the total).
    bool buy_denied() const { return buy_denied_; }
    const std::shared_ptr<quobel::Tooltip>& goods_tooltip() const { return shown_tooltip(); }
    const ButtonData* hovered_button() const { return tooltip_button(); }

    // The hero's whole price for a goods item of this market (0 when the
    // catalogue lacks it).
    int price_of(const std::string& goods_name) const;

    void on_goods_click(const std::string& goods_name);
    void buy();
    void update_buy_button();

    const std::string& building_name() const override { return group_name_; }
    void on_close() override;

    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_draw(Kivo::Graphics& graphics) override;

protected:
    void add_buttons() override;
    std::shared_ptr<quobel::Tooltip> make_button_tooltip(const ButtonData& button) override;
    math::Point2<int> tooltip_position(const quobel::Tooltip& tooltip) override;
    bool claims_empty_space() const override { return false; }
    bool quiet_while_dirty() const override { return true; }
    bool tracks_press() const override { return false; }
    // The shelf's plates, as the other shops' grids: a negative count
    // stands for a large unsigned one and keeps every plate in the first
    // row.
    Grid::Columns columns_rule() const override { return Grid::Columns::Unsigned; }
    void on_buttons_rebuilt() override { update_buy_button(); }

private:
    std::string group_name_;
    std::string path_;
    math::Point2<int> back_pos_{0, 0};
    std::shared_ptr<Kivo::Image> back_;
    gui::SpotsPanel title_;
    std::unique_ptr<ShopCart> cart_;
    std::shared_ptr<gui::ButtonWithSpots> buy_button_;
    std::unique_ptr<quobel::PropertyControlHolder> buy_holder_;
    bool buy_denied_ = false;
};

} // namespace vanto::quobel_game::vor_lane
