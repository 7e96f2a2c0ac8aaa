#pragma once

// The clothing shop's shelf: a grid of the items of one sub-group, each
// with its icon and the hero's price.  A click tries the item on; the
// cursor resting on an item shows its tooltip at a fixed place.  The item
// the hero's picture shows when the shelf is filled, and afterwards the
// last one clicked, is highlighted.

#include "game/shops/ClothingButtonsControl.h"
#include "quobel/gui/ScrollBar.h"

#include <map>
#include <memory>
#include <string>

namespace vanto::quobel {
class PropertyControlHolder;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game::vor_lane {

class ClothingButtonsControl::ShopCartControl : public quobel::Control,
                                                public quobel::ScrollBarControl::ScrollCallback {
public:
    ShopCartControl(ClothingButtonsControl& owner, const std::string& path);
    ~ShopCartControl() override;

    void show_sub_group(const std::string& sub_group);
    void refresh_item_button(const std::string& item, gui::ButtonWithSpots& button);
    void on_item_click(const std::string& item);

    const std::string& current_item() const { return current_item_; }
    const std::string& hovered_item() const { return hovered_item_; }
    const std::shared_ptr<quobel::Tooltip>& item_tooltip() const { return tooltip_; }
    const std::map<std::string, std::shared_ptr<gui::ButtonWithSpots>>& item_buttons() const { return item_buttons_; }
    quobel::Control& content() { return content_; }
    quobel::ScrollBarControl& scroll_bar() { return scroll_bar_; }

    quobel::AcceptResult accepts(const quobel::events::Event&) override { return true; }
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_draw(Kivo::Graphics& graphics) override;

    math::Point2<int> scroll_position() override { return content_.position(); }
    math::Dimensions2<int> content_dimensions() override { return content_.dimensions(); }
    math::Dimensions2<int> view_dimensions() override { return panel_.dimensions(); }
    void set_scroll_position(const math::Point2<int>& position) override { content_.set_position(position); }
    bool is_over_content(const math::Point2<int>& point) override { return content_.inside(point); }

private:
    void clear_buttons();

    ClothingButtonsControl& owner_;
    std::string path_;
    std::shared_ptr<Kivo::Image> background_;
    std::string current_item_;
    quobel::Control panel_;
    std::unique_ptr<quobel::PropertyControlHolder> panel_holder_;
    quobel::Control content_;
    quobel::ScrollBarControl scroll_bar_;
    std::unique_ptr<quobel::PropertyControlHolder> scroll_holder_;
    std::map<std::string, std::shared_ptr<gui::ButtonWithSpots>> item_buttons_;
    std::string hovered_item_;
    std::shared_ptr<quobel::Tooltip> tooltip_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
};

} // namespace vanto::quobel_game::vor_lane
