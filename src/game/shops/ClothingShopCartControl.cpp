/*
 * Fills a scrolled grid with the buttons of one sub-group and follows clicks and the cursor over
 * them. show_sub_group throws the old buttons away, takes the highlighted item from the hero's
 * picture and builds the new ones; on_item_click moves the highlight and hands the item to the
 * owner's try_on. The scroll bar moves content_ inside panel_ through the callback methods this
 * class implements. Highlighting rests on current_item_ and the tooltip on hovered_item_, and the
 * two change independently.
 */
#include "game/shops/ClothingShopCartControl.h"

#include "game/base/CommonManager.h"
#include "game/base/Options.h"
#include "game/catalogues/ClothingsSceneObject.h"
#include "game/interface/ButtonGrid.h"
#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game/base/ActionRecords.h"
#include "game/shops/ClothingTooltip.h"
#include "game/interface/ShopSupport.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"

#include "framework/display/Image.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

ClothingButtonsControl::ShopCartControl::ShopCartControl(ClothingButtonsControl& owner, const std::string& path)
    : owner_(owner), path_(path), scroll_bar_(1)
{
    holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager);
    background_ = owner_.scene()->scene_image(holder_->text("background", ""));
    if (background_ && design_mode_value.value())
        holder_->set_dimensions({background_->GetWidth(), background_->GetHeight()});
    panel_holder_ = std::make_unique<quobel::PropertyControlHolder>(&panel_, path_ + "/panel", manager);
    scroll_holder_ = std::make_unique<quobel::PropertyControlHolder>(&scroll_bar_, path_ + "/scroll", manager);
    init_scroll_bar(scroll_bar_, get_game_resources(*owner_.scene()).get());
    scroll_bar_.set_callback(this);
    panel_.add_child(&content_);
    add_child(&panel_);
    add_child(&scroll_bar_);
    scroll_bar_.hide();
}

ClothingButtonsControl::ShopCartControl::~ShopCartControl()
{
    tooltip_.reset();
    // The callback is taken away while content_ and panel_ still exist, and the children then come
    // off from the inside out: buttons, content, panel.
    scroll_bar_.set_callback(nullptr);
    clear_buttons();
    content_.detach();
    panel_.detach();
    scroll_bar_.detach();
}

void ClothingButtonsControl::ShopCartControl::clear_buttons()
{
    // content_ was given bare pointers to the buttons, so they are detached before the map may
    // destroy them.
    for (const auto& [name, button] : item_buttons_)
        button->detach();
    item_buttons_.clear();
}

void ClothingButtonsControl::ShopCartControl::show_sub_group(const std::string& sub_group)
{
    vanto::ScopeProfiler scope("ClothingButtonsControl::ShopCartControl::show_sub_group");
    current_item_.clear();
    clear_buttons();
    std::vector<std::string> items;
    if (ClothingsSceneObject* catalogue = owner_.clothings())
        catalogue->clothings_of_sub_group(sub_group, owner_.building_name(), items);
    // The grid's keys are read afresh, so a changed layout shows at the
    // next sub-group.
    const math::Point2<int> first = holder_->get_point("buttons_first_pos", {0, 0});
    const math::Dimensions2<int> cell = holder_->get_dimensions("button_dim", {50, 50});
    const int cols = holder_->get_int("cols", 3);
    const math::Vector2<int> gap{holder_->get_int("offset_x", 0), holder_->get_int("offset_y", 0)};
    // Sets count from 0 and names from 1: if the picture shows set 2 of hats, current_item_
    // becomes hats_3. This has to stand before the loop, since refresh_item_button compares each
    // item with it. With no picture, or with -1, nothing is highlighted.
    if (const SubjectImage* image = owner_.hero_image()) {
        const std::int32_t shown = image->get_part_set(sub_group);
        if (shown != -1)
            current_item_ = sub_group + "_" + std::to_string(static_cast<long long>(shown) + 1);
    }
    math::Point2<int> extent{0, 0};
    unsigned index = 0;
    for (const std::string& item : items) {
        // A name listed twice stands on the shelf once.
        if (item_buttons_.count(item) != 0)
            continue;
        auto button = std::make_shared<gui::ButtonWithSpots>();
        refresh_item_button(item, *button);
        button->set_on_click([this, item] { on_item_click(item); });
        button->set_dimensions(cell);
        // The index grows only for buttons really made, so a skipped duplicate leaves no hole in
        // the grid.
        const math::Point2<int> at = grid_cell_position(first, index++, cols, cell, gap);
        button->set_position(at);
        // The content reaches to the farthest right and bottom edges: a 50 by 50 button at (100,
        // 50) stretches it to at least (150, 100).
        extent.x = std::max(extent.x, at.x + cell.width);
        extent.y = std::max(extent.y, at.y + cell.height);
        item_buttons_[item] = button;
        content_.add_child(button.get());
    }
    // content_dimensions() reports this size to the scroll bar, so it is set before the bar is
    // sent to the top.
    content_.set_dimensions({extent.x, extent.y});
    content_.set_position({0, 0});
    scroll_bar_.scroll_to(0);
}

void ClothingButtonsControl::ShopCartControl::refresh_item_button(const std::string& item, gui::ButtonWithSpots& button)
{
    owner_.dress_item_button(button, path_ + "/common_skin", item, item == current_item_, owner_.price_of(item));
}

void ClothingButtonsControl::ShopCartControl::on_item_click(const std::string& item)
{
    if (!current_item_.empty()) {
        const std::string previous = std::exchange(current_item_, {});
        if (const auto found = item_buttons_.find(previous); found != item_buttons_.end())
            refresh_item_button(previous, *found->second);
    }
    current_item_ = item;
    if (const auto found = item_buttons_.find(item); found != item_buttons_.end())
        refresh_item_button(item, *found->second);
    owner_.try_on(item);
    // hovered_item_ keeps its value, so handle does not bring the tooltip back until the cursor
    // has been elsewhere.
    tooltip_.reset();
}

quobel::HandleResult ClothingButtonsControl::ShopCartControl::handle(const quobel::events::Event& event)
{
    if (dynamic_cast<const quobel::PositionEvent*>(&event) == nullptr)
        return false;
    const quobel::Control* by = event.handler();
    if (by == nullptr) {
        tooltip_.reset();
        hovered_item_.clear();
        return false;
    }
    std::string name;
    // The event names only a control, so the item is found by its button's address. A control that
    // is no item button leaves the name empty, which takes the tooltip down below.
    for (const auto& [item, button] : item_buttons_)
        if (button.get() == by)
            name = item;
    if (name == hovered_item_)
        return false;
    tooltip_.reset();
    hovered_item_ = name;
    const ClothingDataProp* record = name.empty() ? nullptr : owner_.find_item(name);
    if (record == nullptr)
        return false;
    tooltip_ = create_tooltip_info(*owner_.scene(), *record);
    tooltip_->set_position(holder_->get_point("tooltip_info_pos", {600, 500}));
    // The action carries a bare pointer, so tooltip_ has to keep the tooltip alive while it is on
    // the screen.
    dispatch_action(*owner_.scene(), make_attach_control_action(tooltip_.get(), 2, 0));
    return false;
}

void ClothingButtonsControl::ShopCartControl::on_draw(Kivo::Graphics& graphics)
{
    if (background_)
        quobel::draw_image(background_.get(), &graphics, 0.0f, 0.0f);
}

} // namespace vanto::quobel_game::vor_lane
