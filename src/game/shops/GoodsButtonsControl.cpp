/*
 * Runs the goods shop for one group: a scrolled shelf of offers sorted by price, a cart with its
 * own scroll bar, and a button that buys the cart. A click on the shelf puts the item in the cart
 * at the price of that moment, and a click in the cart takes it out again; both mark the shelf for
 * rebuilding, which leaves out whatever is owned or in the cart. Buying checks the hero's money
 * against the cart's total, hands over the goods, raises morale, takes the money and empties the
 * cart. Buttons removed by a click are kept until the cart's next update, since their own handler
 * is still running.
 */
#include "game/shops/GoodsButtonsControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/Options.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/GoodsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/GoodsTooltip.h"
#include "game/scene/Helpers.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/base/ActionRecords.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/GameResourceLoaders.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string goods_layout_key = "goods";
const std::string back_image_name = "gui/windows/object_back";
const std::string cart_back_image_name = "gui/windows/goods/shop_cart_back";

std::u16string goods_decimal(std::uint64_t value)
{
    // The digits are plain ASCII, so widening them one by one gives correct UTF-16.
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// "root/common/@price" with the price.
std::u16string goods_price_text(std::uint64_t price)
{
    quobel::Skin* skin = quobel::Skin::instance();
    if (skin == nullptr)
        return goods_decimal(price);
    return skin->format_text("root/common/@price", {{u"%price%", goods_decimal(price)}});
}

// The shelf and cart label of a goods item.
std::u16string goods_label(const std::string& name)
{
    // A name under goods_button_names wins, and goods_names is the fallback, so a label for the
    // button can differ from the item's usual name without every item needing both.
    quobel::Skin* skin = quobel::Skin::instance();
    if (skin != nullptr && skin->attribute_text_exists("root/goods_button_names", name))
        return skin->text("root/goods_button_names/@" + name);
    return skin_text("root/goods_names/@" + name);
}

std::shared_ptr<BaseFontLoader> goods_font_loader(Scene& scene)
{
    return gui::make_font_loader(get_game_resources(scene));
}

// A goods button (shelf or cart) laid out under `path`: its back sized to
// the button, its name, its price and its icon.
std::shared_ptr<gui::ButtonWithSpots> make_goods_button(Scene& scene, const std::string& path,
                                                        const std::string& group, const std::string& name,
                                                        std::uint64_t price)
{
    // The result is never null. Without the common layout it is a bare button with no spots, which
    // callers can still position and give a handler.
    auto button = std::make_shared<gui::ButtonWithSpots>();
    if (!has_common_layout())
        return button;
    button->set_holder(std::make_shared<quobel::QuobelPropertyHolder>(path, manager));
    const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(scene);
    const std::shared_ptr<BaseFontLoader> fonts = goods_font_loader(scene);
    button->add_spot(gui::make_image_button_spot(path + "/back", manager, images), 0);
    // The size is taken while only the back is present, so long names or prices cannot change it.
    // Both the shelf's step and the cart's stacking rely on this height.
    const math::Point2<int> extent = button->extent();
    button->set_dimensions({std::max(extent.x, 0), std::max(extent.y, 0)});
    button->add_spot(gui::make_text_button_spot_with_text(goods_label(name), path + "/goods_name", manager, fonts), 0);
    button->add_spot(gui::make_text_button_spot_with_text(goods_price_text(price), path + "/price", manager, fonts), 0);
    // For group "food" and item "tea" the normal picture is looked up as
    // "gui/icons/goods/food/tea_normal", and the other three states differ only in the suffix.
    const std::string icon = "gui/icons/goods/" + group + "/" + name;
    button->add_spot(gui::make_image_button_spot_with_images(
                         scene.scene_image(icon + "_normal"), scene.scene_image(icon + "_active"),
                         scene.scene_image(icon + "_selected"), scene.scene_image(icon + "_disabled"),
                         path + "/icon", manager, images),
                     0);
    return button;
}

} // namespace

// --- The cart ----------------------------------------------------------------------

GoodsButtonsControl::ShopCart::ShopCart(GoodsButtonsControl& owner)
    : owner_(owner), path_(game_screen_layout_path(goods_layout_key) + "/shop_cart"), scroll_bar_(1)
{
    // This runs inside the owner's constructor, so it may use the owner's scene but not owner
    // members that are set up after the cart.
    if (has_common_layout()) {
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager);
        quobel::QuobelPropertyHolder layout(path_, manager);
        first_pos_ = layout.get_point("first_pos", first_pos_);
        panel_holder_ = std::make_unique<quobel::PropertyControlHolder>(&panel_, path_ + "/panel", manager);
        scroll_holder_ = std::make_unique<quobel::PropertyControlHolder>(&scroll_bar_, path_ + "/scroll", manager);
        auto title = std::make_shared<gui::SpotsPanelTextSpot>(path_ + "/title/text", manager,
                                                               goods_font_loader(owner_.scene()));
        title->set_text(skin_text("root/screens/titles/@market_shop_cart"));
        title->set_style(title_text_style_path());
        title->load();
        title_.add_spot(title);
    }
    back_ = owner_.scene().scene_image(cart_back_image_name);
    // In design mode the stored cart takes the size of its back picture.
    if (design_mode_value.value() && back_ && holder_)
        holder_->set_dimensions({back_->GetWidth(), back_->GetHeight()});
    init_scroll_bar(scroll_bar_, get_game_resources(owner_.scene()).get());
    scroll_bar_.set_callback(this);
    // The entries' buttons are children of content_, which lies inside panel_. Scrolling moves
    // content_ alone, so the entries keep their places relative to each other.
    panel_.add_child(&content_);
    add_child(&panel_);
    add_child(&scroll_bar_);
}

// The entries in removed_ are still children of content_ until an update detaches them, so both
// lists have to be walked here. The scroll bar's callback is cut first because it points at this
// object.
GoodsButtonsControl::ShopCart::~ShopCart()
{
    scroll_bar_.set_callback(nullptr);
    for (const auto& list : {&entries_, &removed_})
        for (const std::shared_ptr<ShopCartButton>& entry : *list)
            entry->button->detach();
}

// Appends an entry below the last one. It does not look for duplicates; on_goods_click checks
// contains() before calling it.
void GoodsButtonsControl::ShopCart::add(const std::string& goods_name)
{
    auto entry = std::make_shared<ShopCartButton>();
    entry->goods_name = goods_name;
    // The price is stored with the entry, and the same figure is later subtracted, so removing an
    // item undoes exactly what it added even if the hero's discount has changed meanwhile.
    entry->price = owner_.price_of(goods_name);
    entry->button = make_goods_button(owner_.scene(), path_ + "/button", owner_.group_name(), goods_name,
                                      static_cast<std::uint64_t>(entry->price));
    total_ = add_price(total_, entry->price);
    entry->button->set_on_click([this, goods_name] { on_button_click(goods_name); });
    content_.add_child(entry->button.get());
    if (entries_.empty()) {
        entry->button->set_position(first_pos_);
    } else {
        const gui::ButtonWithSpots& last = *entries_.back()->button;
        entry->button->set_position({last.position().x, last.position().y + last.dimensions().height});
    }
    entries_.push_back(entry);
    const math::Point2<int> at = entry->button->position();
    // The content ends at the bottom of the newest entry. With first_pos_ at y = 0 and buttons 60
    // high, three entries stand at 0, 60 and 120, and the height becomes 120 + 60 = 180.
    content_.set_dimensions({panel_.dimensions().width, at.y + entry->button->dimensions().height});
}

// Takes the entry out of the list and the total at once, but only moves its button to removed_.
// This is called from that button's own click handler, and goods_name refers to the string held in
// that handler, so freeing the button here would destroy both while they are in use.
void GoodsButtonsControl::ShopCart::on_button_click(const std::string& goods_name)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if ((*it)->goods_name != goods_name)
            continue;
        const std::shared_ptr<ShopCartButton> removed = *it;
        total_ = subtract_price(total_, removed->price);
        removed_.push_back(removed);
        it = entries_.erase(it);
        // The shelf skips what the cart contains, so it has to be rebuilt for the item to be
        // offered again.
        owner_.set_rebuild_flag();
        const int step = removed->button->dimensions().height;
        // The erase returned the entry after the removed one, so only those below it move up. With
        // buttons 60 high at 0, 60 and 120, removing the middle one brings the last from 120 to
        // 60.
        for (; it != entries_.end(); ++it) {
            gui::ButtonWithSpots& button = *(*it)->button;
            button.set_position({button.position().x, button.position().y - step});
        }
        // Leaving here also protects the outer loop, whose increment would step past the end now
        // that the inner loop has run to it.
        return;
    }
}

// Only entries_ counts, so an item waiting in removed_ is already free to be offered and added
// again.
bool GoodsButtonsControl::ShopCart::contains(const std::string& goods_name) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const std::shared_ptr<ShopCartButton>& e) { return e->goods_name == goods_name; });
}

// Drops everything immediately, parked buttons included, so it must not be called from a cart
// button's click. The buttons are detached before the lists release them, which keeps content_
// from holding pointers to freed controls.
void GoodsButtonsControl::ShopCart::clear()
{
    for (const auto& list : {&entries_, &removed_})
        for (const std::shared_ptr<ShopCartButton>& entry : *list)
            entry->button->detach();
    removed_.clear();
    entries_.clear();
    owner_.set_rebuild_flag();
    total_ = 0;
}

// Finishes the removals begun in on_button_click, now that the click handlers have returned.
void GoodsButtonsControl::ShopCart::on_update(float)
{
    for (const std::shared_ptr<ShopCartButton>& entry : removed_)
        entry->button->detach();
    removed_.clear();
}

void GoodsButtonsControl::ShopCart::on_draw(Kivo::Graphics& graphics)
{
    if (back_)
        quobel::draw_image(back_.get(), &graphics, 0.0f, 0.0f);
    title_.draw(graphics);
}

// This and the functions below answer the scroll bar, which was given this object as its callback:
// content_ is what moves, and panel_ is the window it is seen through.
math::Point2<int> GoodsButtonsControl::ShopCart::scroll_position()
{
    return content_.position();
}

math::Dimensions2<int> GoodsButtonsControl::ShopCart::content_dimensions()
{
    return content_.dimensions();
}

math::Dimensions2<int> GoodsButtonsControl::ShopCart::view_dimensions()
{
    return panel_.dimensions();
}

void GoodsButtonsControl::ShopCart::set_scroll_position(const math::Point2<int>& position)
{
    content_.set_position(position);
}

bool GoodsButtonsControl::ShopCart::is_over_content(const math::Point2<int>& point)
{
    return content_.inside(point);
}

// --- The screen --------------------------------------------------------------------

GoodsButtonsControl::GoodsButtonsControl(Scene* scene, std::string name)
    : ScrolledListControl(*scene, goods_layout_key, "/panel"), group_name_(std::move(name)),
      path_(game_screen_layout_path(goods_layout_key))
{
    if (has_common_layout()) {
        quobel::QuobelPropertyHolder layout(path_, manager);
        back_pos_ = layout.get_point("back_pos", back_pos_);
    }
    // The cart must exist before update_buy_button() runs further down, because that reads its
    // total.
    cart_ = std::make_unique<ShopCart>(*this);
    buy_button_ = std::make_shared<gui::ButtonWithSpots>();
    if (has_common_layout()) {
        buy_holder_ = std::make_unique<quobel::PropertyControlHolder>(buy_button_.get(), path_ + "/buy", manager);
        auto title = std::make_shared<gui::SpotsPanelTextSpot>(path_ + "/title/text", manager, goods_font_loader(*scene));
        title->set_text(skin_text("root/screens/titles/@building_goods"));
        title->set_style(title_text_style_path());
        title->load();
        title_.add_spot(title);
    }
    back_ = scene->scene_image(back_image_name);
    // The shelf's back is drawn at its own place, so only the scroll bar
    // follows its pictures in design mode.
    fit_layout_to_pictures(nullptr);
    add_child(cart_.get());
    add_child(buy_button_.get());
    buy_button_->set_on_click([this] { buy(); });
    update_buy_button();
    // The shelf is not filled here; add_buttons is left to the rebuild that this flag asks for.
    set_buttons_dirty();
}

// The cart is cleared while this object is still whole, as clearing sets a rebuild flag on it.
// Both children are then detached before their owners free them.
GoodsButtonsControl::~GoodsButtonsControl()
{
    hide_tooltip();
    cart_->clear();
    buy_button_->detach();
    cart_->detach();
}

// Gives the whole price charged now: the catalogue price, lowered by the hero's discount for this
// group when there is a hero. An item the catalogue does not know costs 0.
int GoodsButtonsControl::price_of(const std::string& goods_name) const
{
    const GoodsDataProp* goods = scene().goods() ? scene().goods()->find_goods(group_name_, goods_name) : nullptr;
    if (goods == nullptr)
        return 0;
    const std::shared_ptr<HeroSceneObject>& hero = scene().hero();
    return whole_price(hero ? hero->discounted_price(goods->price, group_name_) : goods->price);
}

void GoodsButtonsControl::on_goods_click(const std::string& goods_name)
{
    // A second click before the shelf is rebuilt must not cart it twice.
    if (cart_->contains(goods_name))
        return;
    cart_->add(goods_name);
    set_buttons_dirty();
    // The item under the cursor is about to leave the shelf, so its tooltip goes too.
    hide_tooltip();
}

// Nothing changes until the cart, the hero and the money have all been checked. An empty cart or
// an absent hero ends it silently, and too little money ends it with a message and the cart
// intact.
void GoodsButtonsControl::buy()
{
    if (cart_->entries().empty())
        return;
    // The pointer is copied, so the hero stays alive through the actions dispatched below.
    const std::shared_ptr<HeroSceneObject> hero = scene().hero();
    if (!hero)
        return;
    const std::uint64_t price = cart_->total();
    // Both sides are compared as doubles, which hold whole numbers exactly up to 2^53. Having
    // exactly the price is enough: 100 against 100 is not less, so the purchase goes on.
    if (static_cast<double>(hero->money()) < static_cast<double>(price)) {
        show_message(skin_text("root/common/@not_enough_money"));
        return;
    }
    show_message({});
    const std::shared_ptr<GoodsSceneObject>& goods = scene().goods();
    for (const std::shared_ptr<ShopCart::ShopCartButton>& entry : cart_->entries()) {
        if (!goods || goods->find_goods(group_name_, entry->goods_name) == nullptr ||
            goods->has_item(group_name_, entry->goods_name))
            continue;
        goods->add_item(group_name_, entry->goods_name);
        dispatch(ItemEventAction(goods_buyed_id, group_name_, entry->goods_name));
    }
    const float bonus = goods ? goods->morale_bonus() : 0.0f;
    const auto count = static_cast<float>(cart_->entries().size());
    // The bonus counts once per cart entry and stops at the hero's maximum. Three entries with a
    // bonus of 2 take a morale of 95 to min(95 + 6, 100) = 100 if the maximum is 100.
    hero->params.morale = std::min(hero->params.morale + count * bonus, hero->max_morale());
    if (bonus > 0.0f)
        dispatch(make_get_stat_param_effect_action(morale_stat));
    const auto amount = static_cast<float>(price);
    hero->set_money(hero->money() - amount);
    dispatch(make_money_spent_action(group_name_, amount));
    // Clearing comes last because the loop, the count and the total all read the cart. It also
    // sets the rebuild flag, so the bought goods drop off the shelf.
    cart_->clear();
}

// Rebuilds the button's spots from nothing, since the back picture depends on whether the hero can
// pay and the price text on the total. It has to run again whenever either changes.
void GoodsButtonsControl::update_buy_button()
{
    buy_button_->remove_spots();
    const std::uint64_t total = cart_->total();
    const std::shared_ptr<HeroSceneObject>& hero = scene().hero();
    // A missing hero counts as unable to pay. The flag picks the back picture here, while buy()
    // makes its own check of the money.
    buy_denied_ = !(hero && static_cast<double>(hero->money()) >= static_cast<double>(total));
    if (has_common_layout()) {
        const std::string path = path_ + "/buy";
        const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(scene());
        const std::shared_ptr<BaseFontLoader> fonts = goods_font_loader(scene());
        buy_button_->add_spot(gui::make_image_button_spot(path + (buy_denied_ ? "/back_deny" : "/back"), manager, images),
                              0);
        buy_button_->add_spot(gui::make_image_button_spot(path + "/icon", manager, images), 0);
        buy_button_->add_spot(gui::make_text_button_spot(path + "/text", manager, fonts), 0);
        buy_button_->add_spot(gui::make_text_button_spot_with_text(goods_price_text(total), path + "/price", manager, fonts),
                              0);
    }
    // A total of 0, as with an empty cart, hides the button altogether.
    buy_button_->set_visible(total != 0);
}

// Fills the shelf in three steps: collect the group's records, sort them by price, then add those
// that are enabled, not owned and not in the cart.
void GoodsButtonsControl::add_buttons()
{
    vanto::ScopeProfiler scope("GoodsButtonsControl::recreate_buttons::goods_sort");
    const std::shared_ptr<GoodsSceneObject>& goods = scene().goods();
    std::vector<const GoodsDataProp*> records;
    if (goods) {
        const std::uint32_t count = goods->item_count(group_name_);
        for (std::uint32_t i = 0; i < count; ++i)
            if (const GoodsDataProp* record = goods->item_at(group_name_, i))
                records.push_back(record);
    }
    // NaN prices sort as 0, so the order stays a strict weak one.
    const auto key = [](const GoodsDataProp* r) { return std::isnan(r->price) ? 0.0f : r->price; };
    // The order follows the catalogue price, not the discounted one printed on the plate. The
    // stable sort keeps items of equal price in the group's own order.
    std::stable_sort(records.begin(), records.end(),
                     [&](const GoodsDataProp* a, const GoodsDataProp* b) { return key(a) < key(b); });

    const std::string button_path = path_ + "/button";
    // Each plate is made at once only for its size: every plate has the one
    // back, so the first plate's size is every plate's, and the rest are made
    // as they come near the view, with the price of now.
    const auto make = [this, button_path](const std::string& name, std::uint64_t price) {
        std::shared_ptr<gui::ButtonWithSpots> button = make_goods_button(scene(), button_path, group_name_, name, price);
        button->set_on_click([this, name] { on_goods_click(name); });
        return button;
    };
    std::optional<math::Dimensions2<int>> plate;
    std::unordered_set<std::string> offered;
    for (const GoodsDataProp* record : records) {
        // Either switch is enough to offer an item: the record's own flag or the goods object's
        // is_enabled(). Using goods without a check is fine here, as there are records only when
        // it exists.
        if (!record->enabled && !goods->is_enabled(group_name_, record->name))
            continue;
        if (goods->has_item(group_name_, record->name) || cart_->contains(record->name))
            continue;
        // A name listed twice in the group is offered once.
        if (!offered.insert(record->name).second)
            continue;
        auto entry = std::make_shared<ButtonData>();
        entry->name = record->name;
        const auto price = static_cast<std::uint64_t>(price_of(record->name));
        if (!plate) {
            entry->button = make(record->name, price);
            // The back gives the button its size and the shelf its step.
            plate = entry->button->dimensions();
            add_button(std::move(entry), *plate);
            continue;
        }
        // The maker carries copies of the name and price, so it does not depend on the record
        // later. The price is the one found during this rebuild; the cart asks price_of() afresh
        // when the item is clicked.
        add_lazy_button(std::move(entry), *plate, *plate, [make, name = record->name, price] { return make(name, price); });
    }
}

std::shared_ptr<quobel::Tooltip> GoodsButtonsControl::make_button_tooltip(const ButtonData& button)
{
    const GoodsDataProp* goods = scene().goods() ? scene().goods()->find_goods(group_name_, button.name) : nullptr;
    if (goods == nullptr)
        return nullptr;
    return create_tooltip_info(scene(), *goods, true);
}

// The tooltip has a fixed place on the screen, whatever its size or the button it belongs to. The
// layout may override (600, 500).
math::Point2<int> GoodsButtonsControl::tooltip_position(const quobel::Tooltip&)
{
    math::Point2<int> at{600, 500};
    if (has_common_layout()) {
        quobel::QuobelPropertyHolder layout(path_, manager);
        at = layout.get_point("tooltip_info_pos", at);
    }
    return at;
}

// Closing abandons the unbought items. No refund is needed, as money is taken only in buy().
void GoodsButtonsControl::on_close()
{
    cart_->clear();
}

quobel::HandleResult GoodsButtonsControl::handle(const quobel::events::Event& event)
{
    vanto::ScopeProfiler scope("GoodsButtonsControl::handle");
    return ScrolledListControl::handle(event);
}

// The back goes first so that the title lies over it. It is placed at back_pos_, unlike the cart's
// back, which is drawn at the origin.
void GoodsButtonsControl::on_draw(Kivo::Graphics& graphics)
{
    if (back_)
        quobel::draw_image(back_.get(), &graphics, static_cast<float>(back_pos_.x), static_cast<float>(back_pos_.y));
    title_.draw(graphics);
}

} // namespace vanto::quobel_game::vor_lane
