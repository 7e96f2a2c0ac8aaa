/*
 * Builds the super market screen: one ItemControl for each item the market lists for the building,
 * with its icon, the owned count, buttons to buy 1 or 7 and a tooltip. A click runs buy, which
 * checks money and furniture, takes the price from the hero, raises the market's count, sends the
 * actions and refreshes the panel. Cursor moves run handle, which makes or drops the tooltip,
 * while a pause set by buy and counted down in on_update holds a new one back. The panels reach
 * the scene and the building name through the screen, so the screen must outlive them.
 */
#include "game/shops/SuperMarketButtonsControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/SuperMarketSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/ButtonsBuildingScreenControl.h"
#include "game/interface/PanelTooltip.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneActions.h"
#include "game/scene/SceneObject.h"
#include "game/interface/ShopScreenParts.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"

#include "framework/graphics/Graphics.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string super_market_layout_key = "super_market";

} // namespace

ItemEventAction make_super_market_item_buyed_event(const std::string& group, const std::string& item)
{
    return ItemEventAction(super_market_item_buyed_id, group, item);
}

SuperMarketButtonsControl::ItemControl::ItemControl(SuperMarketButtonsControl& screen, const std::string& group,
                                                    const std::string& layout_path, const SuperMarketItemDataProp& item)
    : screen_(screen), item_(item), count_1_button_(std::make_shared<gui::ButtonWithSpots>()),
      count_7_button_(std::make_shared<gui::ButtonWithSpots>()), layout_path_(layout_path), group_(group)
{
    // Each item has its own node under "items/positions", named after the item; the look under
    // "items/common" is shared by all panels.
    if (has_common_layout())
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, layout_path_ + "/items/positions/" + item.name,
                                                                  manager);
    refresh();
    build_count_button(*count_1_button_, 1);
    build_count_button(*count_7_button_, 7);
    shop_parts::add_title(title_spots_, screen_.scene(), layout_path_ + "/title/text",
                          "root/screens/titles/@building_alchemy_potion");
}

// The buttons were added as children by plain pointer and their click handlers capture this panel,
// so they leave the control tree before the panel's members go.
SuperMarketButtonsControl::ItemControl::~ItemControl()
{
    tooltip_.reset();
    count_1_button_->detach();
    count_7_button_->detach();
}

// Any count other than 7 gives the button for 1.
gui::ButtonWithSpots& SuperMarketButtonsControl::ItemControl::count_button(unsigned count) const
{
    return count == 7 ? *count_7_button_ : *count_1_button_;
}

// Runs at construction and again after each purchase. The old spots are cleared first, or the new
// count would be drawn over the old one. The count text is made even without a layout; only the
// spots need one.
void SuperMarketButtonsControl::ItemControl::refresh()
{
    spots_.clear();
    const std::shared_ptr<SuperMarketSceneObject>& market = screen_.scene().super_market();
    const std::uint32_t owned = market ? market->owned_count(group_, item_.name) : 0;
    TextParams count;
    set_text_param_wstring(count, u"%count%", shop_parts::decimal(owned));
    count_text_ = skin_format("root/building_screens/super_market/@count", count);
    if (!has_common_layout())
        return;
    Scene& scene = screen_.scene();
    const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(scene);
    const std::string node = layout_path_ + "/items/common";
    spots_.add_spot(gui::make_image_spot(node + "/back", manager, images));
    spots_.add_spot(gui::make_image_spot_with_image(
        scene.scene_image("gui/icons/super_market/" + group_ + "/" + item_.name), node + "/icon", manager, images));
    spots_.add_spot(gui::make_text_spot_with_text(count_text_, node + "/count_text", manager,
                                                  shop_parts::font_loader(scene)));
}

void SuperMarketButtonsControl::ItemControl::build_count_button(gui::ButtonWithSpots& button, unsigned count)
{
    Scene& scene = screen_.scene();
    const std::shared_ptr<HeroSceneObject>& hero = scene.hero();
    // Without a hero the item's undiscounted price is shown. The product is rounded, not the unit:
    // 7 x 2.4 = 16.8 shows as 17, where rounding first would give 14.
    const float unit = hero ? hero->discounted_price(item_.price, screen_.building_name()) : item_.price;
    // Rounded as the tooltip rounds its price; a negative price, which pays
    // the hero, shows as what it is.
    (count == 7 ? price_7_ : price_1_) = round_to_int(static_cast<float>(count) * unit);
    button.remove_spots();
    if (has_common_layout()) {
        const std::string node = layout_path_ + "/buttons/count_" + std::to_string(count);
        const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(scene);
        const std::shared_ptr<BaseFontLoader> fonts = shop_parts::font_loader(scene);
        // The back picture must be the first spot, because the button's size is measured from it
        // alone; the icon and the texts added later do not count.
        button.add_spot(gui::make_image_button_spot(node + "/back", manager, images), 0);
        const math::Point2<int> top_left = button.top_left();
        const math::Point2<int> extent = button.extent();
        button_holders_.push_back(std::make_unique<quobel::PropertyControlHolder>(&button, node, manager));
        // A back reaching from (5, 5) to (125, 45) gives 120 x 40. The lower bound of 0 keeps a
        // size from turning negative.
        const math::Dimensions2<int> natural{std::max(extent.x - top_left.x, 0), std::max(extent.y - top_left.y, 0)};
        if (design_mode_value.value())
            button_holders_.back()->set_dimensions(natural);
        button.set_dimensions(natural);
        button.add_spot(gui::make_image_button_spot(node + "/icon", manager, images), 0);
        button.add_spot(gui::make_text_button_spot_with_text(
                            skin_text("root/building_screens/super_market/@button_" + std::to_string(count)),
                            node + "/text", manager, fonts),
                        0);
        TextParams price;
        set_text_param_wstring(price, u"%price%", shop_parts::decimal(shown_price(count)));
        button.add_spot(gui::make_text_button_spot_with_text(skin_format("root/common/@price", price),
                                                             node + "/price", manager, fonts),
                        0);
    }
    // The count is captured by value, since the parameter is gone when the click comes.
    button.set_on_click([this, count] { buy(count); });
    add_child(&button);
}

// An item that needs no furniture passes even without a market; one that needs some fails when the
// market or the furniture object is missing.
bool SuperMarketButtonsControl::ItemControl::has_required_furnitures() const
{
    if (item_.furnitures.empty())
        return true;
    const std::shared_ptr<SuperMarketSceneObject>& market = screen_.scene().super_market();
    const std::shared_ptr<FurnituresSceneObject>& furnitures = screen_.scene().furnitures();
    return market && furnitures && market->has_required_furniture(item_, *furnitures);
}

// Money is checked before furniture, so a hero short of both sees only the money message. Nothing
// is changed in hero or market until both checks pass.
void SuperMarketButtonsControl::ItemControl::buy(unsigned count)
{
    Scene& scene = screen_.scene();
    // A copy of the pointer, unlike the reference to the market's, so the hero stays alive through
    // the actions dispatched below.
    const std::shared_ptr<HeroSceneObject> hero = scene.hero();
    const std::shared_ptr<SuperMarketSceneObject>& market = scene.super_market();
    // Set before any early return, so a refused click also hides the tooltip and holds it back.
    // Leaving the panel ends the pause early.
    tooltip_pause_ = 1.0f;
    tooltip_.reset();
    if (!hero || !market)
        return;
    // The price of this moment (the button shows the one of its making).
    const float unit = hero->discounted_price(item_.price, screen_.building_name());
    // The exact total is compared and taken, not the rounded one on the button. With 30 in hand
    // and a unit of 5, buying 7 costs 35 and is refused, while buying 1 leaves 25; spending down
    // to exactly 0 is allowed.
    const float total = static_cast<float>(count) * unit;
    if (hero->money() - total < 0.0f) {
        screen_.show_message(skin_text("root/common/@not_enough_money"));
        return;
    }
    if (!has_required_furnitures()) {
        screen_.show_message(skin_text("root/common/@some_furnitures_needed"));
        return;
    }
    screen_.show_message({});
    hero->set_money(hero->money() - total);
    shop_parts::dispatch(scene, make_money_spent_action(group_, total));
    std::uint32_t& owned = market->counts[group_][item_.name];
    // Stops at the largest value instead of wrapping: 4294967290 + 7 would come out as 1. The test
    // subtracts from the maximum so that it cannot overflow itself.
    owned = owned > std::numeric_limits<std::uint32_t>::max() - count ? std::numeric_limits<std::uint32_t>::max()
                                                                      : owned + count;
    // Sent once the count is raised, so a handler run by this dispatch finds the new number in the
    // market.
    shop_parts::dispatch(scene, make_super_market_item_buyed_event(group_, item_.name));
    // Redraws the count only; the two buttons keep the prices they were built with.
    refresh();
}

// Everything is worked out anew at each showing, so the discounted price and the furniture marks
// are those of the moment. The price is for a single item, whichever button is under the cursor.
void SuperMarketButtonsControl::ItemControl::show_tooltip()
{
    Scene& scene = screen_.scene();
    const std::shared_ptr<HeroSceneObject>& hero = scene.hero();
    const std::string node = layout_path_ + "/tooltip";
    tooltip_lines_.clear();
    requirements_.clear();
    tooltip_lines_.push_back(skin_text("root/super_market_item_names/@" + item_.name));
    TextParams price;
    const float unit = hero ? hero->discounted_price(item_.price, screen_.building_name()) : item_.price;
    set_text_param_wstring(price, u"%price%", shop_parts::decimal(round_to_int(unit)));
    tooltip_lines_.push_back(skin_format("root/common/@price", price));
    TextParams info;
    set_text_param_wstring(info, u"%morale%", shop_parts::decimal(round_to_int(item_.morale)));
    set_text_param_wstring(info, u"%magic_units%", shop_parts::decimal(round_to_int(item_.magic_units)));
    tooltip_lines_.push_back(skin_format("root/building_screens/super_market/info/@info", info));
    int dy = 20;
    if (has_common_layout()) {
        quobel::QuobelPropertyHolder layout(node, manager);
        dy = layout.get_int("requierements_offset_y", dy);
    }
    const std::shared_ptr<FurnituresSceneObject>& furnitures = scene.furnitures();
    // Each requirement stands one step below the last: with the default step of 20 the offsets are
    // 0, 20, 40. They are needed because all the lines share the same layout nodes.
    int offset = 0;
    for (const std::string& name : item_.furnitures) {
        Requirement line;
        line.text = skin_text("root/furniture_names/@" + name);
        line.offset_y = offset;
        // Without a furniture object every requirement counts as not owned.
        line.owned = furnitures && furnitures->has_item(item_.requiered_furniture_group, name);
        requirements_.push_back(line);
        offset += dy;
    }
    gui::SpotsPanel panel;
    if (has_common_layout()) {
        const std::shared_ptr<BaseFontLoader> fonts = shop_parts::font_loader(scene);
        const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(scene);
        // Matched by index to the three lines pushed above, in the same order. A further tooltip
        // line needs its own name here, or the loop reads past the array.
        const char* const spots[] = {"/title", "/price", "/info"};
        for (std::size_t i = 0; i < tooltip_lines_.size(); ++i)
            panel.add_spot(gui::make_text_spot_with_text(tooltip_lines_[i], node + spots[i], manager, fonts));
        if (!requirements_.empty())
            panel.add_spot(gui::make_text_spot_with_text(
                skin_text("root/building_screens/super_market/info/@requirements_text"),
                node + "/requirements_text", manager, fonts));
        for (const Requirement& line : requirements_) {
            auto text = gui::make_text_spot_with_text(line.text, node + "/required_furnitures", manager, fonts);
            text->set_offset({0, line.offset_y});
            panel.add_spot(text);
            auto sign = gui::make_image_spot_with_image(
                scene.scene_image(std::string("gui/tooltips/") + (line.owned ? "positive" : "negative")),
                node + "/check_box", manager, images);
            // The same offset as the text's, which keeps the sign beside its line.
            sign->set_offset({0, line.offset_y});
            panel.add_spot(sign);
        }
    }
    // The tooltip holds a drawn picture of the panel, so the local panel may go when this method
    // returns. Storing it in the member before it is attached keeps it alive while on screen.
    tooltip_ = make_panel_tooltip(scene, panel);
    shop_parts::show_tooltip_at(scene, *tooltip_, shop_parts::layout_point(node, "center_bottom_pos", {512, 384}));
}

quobel::AcceptResult SuperMarketButtonsControl::ItemControl::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::events::CursorEvent*>(&event) != nullptr;
}

// An event that already has a handler is left alone and does not even drop the tooltip. A position
// inside the panel is claimed whether or not a tooltip appears; one outside ends the pause and
// removes the tooltip, so coming back shows it at once.
quobel::HandleResult SuperMarketButtonsControl::ItemControl::handle(const quobel::events::Event& event)
{
    if (event.handler() != nullptr)
        return false;
    const auto* moved = dynamic_cast<const quobel::PositionEvent*>(&event);
    if (moved == nullptr)
        return false;
    if (inside(moved->position())) {
        if (!tooltip_ && tooltip_pause_ == 0.0f)
            show_tooltip();
        return true;
    }
    tooltip_pause_ = 0.0f;
    tooltip_.reset();
    return false;
}

void SuperMarketButtonsControl::ItemControl::on_update(float dt)
{
    // Cut at exactly 0, since handle compares the pause with 0: 0.01 left and a step of 0.016 give
    // 0, not -0.006. The end of the pause shows nothing by itself; the next cursor move inside
    // does.
    if (tooltip_pause_ > 0.0f)
        tooltip_pause_ = std::max(0.0f, tooltip_pause_ - dt);
}

void SuperMarketButtonsControl::ItemControl::on_draw(Kivo::Graphics& graphics)
{
    spots_.draw(graphics);
    title_spots_.draw(graphics);
}

// The scene is dereferenced at once and must not be null. Without a market the screen stays empty.
SuperMarketButtonsControl::SuperMarketButtonsControl(Scene* scene, std::string building)
    : scene_(*scene), building_name_(std::move(building)), path_(game_screen_layout_path(super_market_layout_key))
{
    if (has_common_layout())
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager);
    layout_.read(super_market_layout_key);
    const std::shared_ptr<SuperMarketSceneObject>& market = scene_.super_market();
    const std::uint32_t count = market ? market->item_count(building_name_) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const SuperMarketItemDataProp* item = market->item_at(building_name_, i);
        if (item == nullptr)
            continue;
        // The panel's constructor already asks the unfinished screen for its scene and building
        // name, so both must be set in the initialiser list, before this loop. The building name
        // also serves as the item's group.
        auto panel = std::make_shared<ItemControl>(*this, building_name_, path_, *item);
        add_child(panel.get());
        items_.push_back(std::move(panel));
    }
}

SuperMarketButtonsControl::~SuperMarketButtonsControl()
{
    // The panels were added by plain pointer while items_ owns them, so they are detached before
    // that list is released.
    for (const std::shared_ptr<ItemControl>& panel : items_)
        panel->detach();
}

// A linear search by item name; the first match wins, and an unknown name gives null.
SuperMarketButtonsControl::ItemControl* SuperMarketButtonsControl::find_panel(const std::string& item) const
{
    for (const std::shared_ptr<ItemControl>& panel : items_)
        if (panel->item().name == item)
            return panel.get();
    return nullptr;
}

// Gives the button that buys one, or null for an item not on this screen. The panel owns it, so
// the pointer must not be kept beyond the screen's life.
quobel::Control* SuperMarketButtonsControl::item_button(const std::string& item) const
{
    ItemControl* panel = find_panel(item);
    return panel ? &panel->count_button(1) : nullptr;
}

} // namespace vanto::quobel_game::vor_lane
