/*
 * Builds a scrolled grid of the building's foods and other items, sells them to the hero and shows
 * what an item would do while the cursor is on it. The constructor makes one button per catalogue
 * record, whose click calls eat with the item's name; eat looks the record up again, checks the
 * purchase on copies and only then changes the hero. handle compares the item under the cursor
 * with hovered_food_ and, on a change, swaps the tooltip and the stat preview on the interface.
 */
#include "game/shops/FoodButtonsControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/FoodsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/interface/PanelTooltip.h"
#include "game/interface/ScrolledListControl.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneActions.h"
#include "game/scene/SceneObject.h"
#include "game/interface/ShopScreenParts.h"
#include "game/tasks/DuelFoodJobFunTasks.h"
#include "game/tasks/TasksSceneObject.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/screens/MessageBoxControl.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string food_layout_key = "food";

// The plate's caption: the button name when the language has one.
std::u16string button_label(const std::string& food)
{
    quobel::Skin* skin = quobel::Skin::instance();
    if (skin != nullptr && skin->attribute_text_exists("root/food_button_names", food))
        return skin->text("root/food_button_names/@" + food);
    // With no skin or no such entry the bare item name is shown.
    return widen(food);
}

std::u16string float_price(float price)
{
    TextParams params;
    set_text_param_float(u"%price%", params, price);
    return skin_format("root/common/@price", params);
}

} // namespace

NameEventAction make_relaxed_action(const std::string& building_name)
{
    return NameEventAction(relaxed_id, building_name);
}

ItemEventAction make_food_eaten_action(const std::string& building_name, const std::string& food_name)
{
    return ItemEventAction(food_eaten_id, building_name, food_name);
}

FoodButtonsControl::FoodButtonsControl(Scene* scene, std::string building)
    : scene_(*scene), building_name_(std::move(building)), path_(game_screen_layout_path(food_layout_key))
{
    layout_.read(food_layout_key);
    // Without a common layout the holders stay null and the buttons get no spots, yet every item
    // found still has its button and its entry in buttons_.
    const bool laid_out = has_common_layout();
    if (laid_out) {
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager);
        panel_holder_ = std::make_unique<quobel::PropertyControlHolder>(&panel_, path_ + "/panel", manager);
    }
    ScrolledListControl::Grid grid = ScrolledListControl::Grid::read(path_, path_ + "/panel",
                                                                     ScrolledListControl::Grid::Columns::Unsigned);
    back_ = scene_.scene_image("gui/windows/food_back");
    // The layout editor frames the screen as large as its back.
    if (design_mode_value.value() && back_ && holder_)
        holder_->set_dimensions({back_->GetWidth(), back_->GetHeight()});

    const std::shared_ptr<FoodsSceneObject>& foods = scene_.foods();
    const std::shared_ptr<HeroSceneObject>& hero = scene_.hero();
    const std::uint32_t count = foods ? foods->item_count(building_name_) : 0;
    const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(scene_);
    const std::shared_ptr<BaseFontLoader> fonts = shop_parts::font_loader(scene_);
    for (std::uint32_t i = 0; i < count; ++i) {
        const FoodDataProp* item = foods->item_at(building_name_, i);
        if (item == nullptr)
            continue;
        auto entry = std::make_shared<ButtonData>();
        entry->food_name = item->name;
        entry->button = std::make_shared<gui::ButtonWithSpots>();
        gui::ButtonWithSpots& button = *entry->button;
        math::Dimensions2<int> cell{0, 0};
        if (laid_out) {
            const std::string node = path_ + "/button" + (item->food ? "" : "_not_food");
            button.add_spot(gui::make_image_button_spot(node + "/back", manager, images), 0);
            // The grid cell is measured now, with the back as the only spot, so a caption or icon
            // that sticks out does not push the neighbours away. The button's own size is taken
            // from the full extent further down.
            const math::Point2<int> back = button.extent();
            cell = {std::max(back.x, 0), std::max(back.y, 0)};
            button.add_spot(gui::make_text_button_spot_with_text(button_label(item->name), node + "/food_name",
                                                                 manager, fonts),
                            0);
            // This price is fixed when the screen is built; the tooltip and eat work it out anew.
            // Without a hero the list price stands.
            const float price = hero ? hero->discounted_price(item->price, building_name_) : item->price;
            button.add_spot(gui::make_text_button_spot_with_text(float_price(price), node + "/price", manager, fonts),
                            0);
            const std::string icon = "gui/icons/food/" + building_name_ + "/" + item->name;
            button.add_spot(gui::make_image_button_spot_with_images(
                                scene_.scene_image(icon + "_normal"), scene_.scene_image(icon + "_active"),
                                scene_.scene_image(icon + "_selected"), scene_.scene_image(icon + "_disabled"),
                                node + "/icon", manager, images),
                            0);
        }
        const math::Point2<int> full = button.extent();
        button.set_dimensions({std::max(full.x, 0), std::max(full.y, 0)});
        // The click keeps a copy of the name and not the record pointer, and eat finds the record
        // again.
        const std::string name = item->name;
        button.set_on_click([this, name] { eat(name); });
        button.use_own_cursor();
        button.set_position(grid.place(cell, cell));
        container_.add_child(&button);
        buttons_.push_back(std::move(entry));
    }
    container_.set_dimensions(grid.content_size());
    panel_.add_child(&container_);
    add_child(&panel_);
    shop_parts::add_title(title_, scene_, path_ + "/title/text", "root/screens/titles/@building_food");
}

FoodButtonsControl::~FoodButtonsControl()
{
    hide_tooltip_and_preview();
    // Children come off before their parents, since the tree was built from bare pointers to
    // objects that this control holds.
    for (const std::shared_ptr<ButtonData>& entry : buttons_)
        entry->button->detach();
    container_.detach();
    panel_.detach();
}

const FoodDataProp* FoodButtonsControl::find_item(const std::string& food) const
{
    return scene_.foods() ? scene_.foods()->find_item(building_name_, food) : nullptr;
}

bool FoodButtonsControl::eat_task_wants(const std::string& food) const
{
    if (!scene_.tasks())
        return false;
    // One unfinished task is enough. An empty group or name on a task matches everything, so a
    // task with both empty wants any item here.
    for (const auto& task : scene_.tasks()->tasks()) {
        const auto* eat_task = dynamic_cast<const EatFoodTaskSceneObject*>(task.get());
        if (eat_task != nullptr && !eat_task->complete &&
            (eat_task->food_group.empty() || eat_task->food_group == building_name_) &&
            (eat_task->food_name.empty() || eat_task->food_name == food))
            return true;
    }
    return false;
}

void FoodButtonsControl::eat(const std::string& food)
{
    const FoodDataProp* item = find_item(food);
    // A copy of the shared pointer, so the hero, and with it the params reference, outlives the
    // actions dispatched below.
    const std::shared_ptr<HeroSceneObject> hero = scene_.hero();
    if (item == nullptr || !hero)
        return;
    HeroParams& params = hero->params;
    // A second meal in a day is refused unless a task asks for it; items that are not food are not
    // limited this way.
    if (item->food && params.ate_today && !eat_task_wants(food)) {
        show_message(skin_text("root/common/@already_eaten"));
        return;
    }
    // Money and time are worked out on copies, so the refusals below leave the hero's own values
    // as they were.
    float t = params.time_units;
    float m = params.money;
    const float price = hero->discounted_price(item->price, building_name_);

    // The day's offer is asked for first: a new day's draw comes unclaimed.
    DiscountsSceneObject* discounts = scene_.discounts().get();
    const DiscountData* today = discounts ? discounts->today_discount() : nullptr;
    // When free is true, today and so discounts cannot be null, which the claim below relies on.
    // The offer must be unclaimed and name both this building and this food.
    const bool free = today != nullptr && !discounts->offer_claimed && !today->place.empty() &&
                      today->place == building_name_ && today->free_food == food;
    if (!free)
        m -= price;
    // Taken before the item's time comes off, because only a hero who starts with nothing left is
    // turned away for lack of time. With 1 unit left and an item of 2, t is -1 but zero is false:
    // the sleep button appears, the item is still had and the time ends at 0. With 0 units, an
    // item of time 0 leaves t at 0 and passes too.
    const bool zero = t == 0.0f;
    t -= item->time;
    // Money is checked first, so a hero short of both is told only about the money.
    if (m < 0.0f) {
        show_message(skin_text("root/common/@not_enough_money"));
        return;
    }
    if (t < 0.0f) {
        show_go_sleep_button();
        if (zero) {
            show_message(skin_text("root/common/@not_enough_time_units"));
            return;
        }
    }
    // Only a meal that is had uses up the day's free food.
    if (free) {
        discounts->offer_claimed = true;
        TextParams texts;
        set_text_param_wstring(texts, u"%food_name%", skin_text("root/food_names/@" + food));
        free_food_box_ = shop_parts::show_centred_box("free_food", ok_buttons, scene_,
                                                      skin_format("root/messages/@free_food", texts));
    }
    show_message({});
    // Compared before the morale is raised, so the gain effect is left out for a hero already at
    // the maximum.
    if (params.morale < hero->max_morale())
        shop_parts::dispatch(scene_, make_get_stat_param_effect_action(morale_stat));
    shop_parts::dispatch(scene_, make_spend_stat_param_effect(time_units_stat));
    hero->set_money(m);
    // Both results are bounded: -1 time unit is stored as 0, and morale 95 plus 10 with a maximum
    // of 100 gives 100.
    params.time_units = std::max(t, 0.0f);
    params.morale = std::min(params.morale + item->morale, hero->max_morale());
    if (item->food)
        params.ate_today = true;
    // What was paid: nothing for the free food.
    shop_parts::dispatch(scene_, make_money_spent_action(building_name_, free ? 0.0f : price));
    if (item->food) {
        shop_parts::dispatch(scene_, make_food_eaten_action(building_name_, food));
        play_scene_sound("eat_food", scene_);
        show_message(skin_text("root/common/@tasty"));
    } else {
        shop_parts::dispatch(scene_, make_relaxed_action(building_name_));
        play_scene_sound("relax_" + building_name_, scene_);
        show_message(skin_text("root/common/@relaxy"));
    }
    // The hero's values have just changed, so for an item that is not food the preview is worked
    // out again from what is left.
    show_effect_preview(*item);
}

void FoodButtonsControl::show_effect_preview(const FoodDataProp& item)
{
    const std::shared_ptr<HeroSceneObject>& hero = scene_.hero();
    const std::shared_ptr<InterfaceSceneObject>& hud = scene_.interface_object();
    if (!hero || !hud || (item.food && hero->params.ate_today))
        return;
    // Keeps a preview between 0 and the maximum: 1 time unit less 2 shows 0, not -1. A negative
    // maximum counts as 0, so the upper bound cannot fall below the lower.
    const auto bounded = [](float value, float high) { return std::max(0.0f, std::min(value, std::max(high, 0.0f))); };
    hud->set_stat_preview(time_units_stat, bounded(hero->params.time_units - item.time, hero->max_time_units()));
    hud->set_stat_preview(morale_stat, bounded(hero->params.morale + item.morale, hero->max_morale()));
}

void FoodButtonsControl::clear_preview()
{
    if (const std::shared_ptr<InterfaceSceneObject>& hud = scene_.interface_object()) {
        hud->clear_stat_preview(time_units_stat);
        hud->clear_stat_preview(morale_stat);
    }
}

void FoodButtonsControl::hide_tooltip_and_preview()
{
    tooltip_.reset();
    // Forgetting the name makes a return to the same item count as a change, so its tooltip is
    // shown again.
    hovered_food_.clear();
    clear_preview();
}

std::string FoodButtonsControl::food_name_at(const math::Point2<int>& point) const
{
    const std::shared_ptr<ButtonData> entry = button_at(point);
    return entry ? entry->food_name : std::string();
}

std::shared_ptr<FoodButtonsControl::ButtonData> FoodButtonsControl::button_at(const math::Point2<int>& point) const
{
    for (const std::shared_ptr<ButtonData>& entry : buttons_)
        if (entry->button->inside(point))
            return entry;
    return nullptr;
}

bool FoodButtonsControl::owns_button(const quobel::Control* control) const
{
    return std::any_of(buttons_.begin(), buttons_.end(),
                       [control](const std::shared_ptr<ButtonData>& e) { return e->button.get() == control; });
}

quobel::Control* FoodButtonsControl::item_button(const std::string& item) const
{
    for (const std::shared_ptr<ButtonData>& entry : buttons_)
        if (entry->food_name == item)
            return entry->button.get();
    return nullptr;
}

void FoodButtonsControl::show_tooltip(const FoodDataProp& item)
{
    const std::shared_ptr<HeroSceneObject>& hero = scene_.hero();
    const std::string node = path_ + "/tooltip";
    gui::SpotsPanel panel;
    if (has_common_layout()) {
        const std::shared_ptr<BaseFontLoader> fonts = shop_parts::font_loader(scene_);
        const auto line = [&](const std::u16string& text, const std::string& spot) {
            panel.add_spot(gui::make_text_spot_with_text(text, node + spot, manager, fonts));
        };
        line(skin_text("root/food_names/@" + item.name), "/name");
        TextParams price;
        set_text_param_float(u"%price%", price,
                             hero ? hero->discounted_price(item.price, building_name_) : item.price);
        line(skin_format("root/common/@price_text", price), "/price_text");
        TextParams desc;
        set_text_param_wstring(desc, u"%morale%", shop_parts::decimal(round_to_int(item.morale)));
        // The text takes a fun factor as well, and it is given as 0 for each item.
        set_text_param_wstring(desc, u"%fun_factor%", u"0");
        line(skin_format("root/common/@food_desc", desc), "/desc");
        if (!item.food)
            line(skin_text("root/common/@food_relax"), "/relax");
    }
    tooltip_ = make_panel_tooltip(scene_, panel);
    shop_parts::show_tooltip_at(scene_, *tooltip_, shop_parts::layout_point(node, "center_bottom_pos", {512, 500}));
}

quobel::AcceptResult FoodButtonsControl::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::events::CursorEvent*>(&event) != nullptr;
}

quobel::HandleResult FoodButtonsControl::handle(const quobel::events::Event& event)
{
    vanto::ScopeProfiler scope("FoodButtonsControl::handle");
    // An event whose handler is some control other than the item buttons takes the tooltip and
    // preview down; one with a null handler goes on to the checks below.
    if (const quobel::Control* by = event.handler(); by != nullptr && !owns_button(by)) {
        hide_tooltip_and_preview();
        return false;
    }
    if (const auto* moved = dynamic_cast<const quobel::PositionEvent*>(&event)) {
        const math::Point2<int> at = moved->position();
        if (!inside(at)) {
            hide_tooltip_and_preview();
            return false;
        }
        // While a button is pressed, hovering is suspended: the tooltip and preview do not change
        // as long as the cursor stays on that button, and the movement that leaves it only drops
        // the press.
        if (pressed_button_) {
            if (!pressed_button_->button->inside(at))
                pressed_button_.reset();
            return false;
        }
        const std::string food = food_name_at(at);
        // Movement within one item, or from one empty spot to another, ends here, so the tooltip
        // is not rebuilt for each step of the cursor.
        if (food == hovered_food_)
            return true;
        // show_effect_preview may return without setting anything, for instance for a food after
        // today's meal, so the last item's preview is cleared first.
        clear_preview();
        tooltip_.reset();
        hovered_food_ = food;
        if (!food.empty())
            if (const FoodDataProp* item = find_item(food)) {
                show_tooltip(*item);
                show_effect_preview(*item);
            }
        return true;
    }
    if (const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event)) {
        // A press beside the buttons clears the earlier one. hovered_food_ is kept, so the tooltip
        // stays away until a movement has found another item or none.
        pressed_button_ = button_at(press->position());
        if (pressed_button_)
            tooltip_.reset();
    }
    return false;
}

void FoodButtonsControl::on_update(float)
{
    // The member holds the box until it reports itself closed; the next update lets go of it.
    if (free_food_box_ && free_food_box_->is_closed())
        free_food_box_.reset();
}

void FoodButtonsControl::on_draw(Kivo::Graphics& graphics)
{
    if (back_)
        quobel::draw_image(back_.get(), &graphics, 0.0f, 0.0f);
    title_.draw(graphics);
}

} // namespace vanto::quobel_game::vor_lane
