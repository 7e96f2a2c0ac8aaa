/*
 * Sells viewings of the performances on a theatre's bill for the day. The constructor turns the
 * bill into a grid of buttons, and a click goes straight to watch(), which checks, charges and
 * rewards the hero and announces the viewing to the scene. Cursor events take another path,
 * through handle(), which drives the tooltip and the HUD preview. Both paths take their gains from
 * the same decay functions and the same view count, so the preview matches what a viewing would
 * give. The view count lives in the scene's performances object, and watch() depends on reading it
 * both before and after it announces the viewing.
 */
#include "game/shops/PerformanceButtonsControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/PerformancesSceneObject.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/scene/NotEatAlarm.h"
#include "game/interface/PanelTooltip.h"
#include "game/interface/ScrolledListControl.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneActions.h"
#include "game/scene/SceneObject.h"
#include "game/interface/ShopScreenParts.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/screens/MessageBoxControl.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string performance_layout_key = "performance";

// The loss grows linearly with the earlier views and has no floor. With a value of 10 and needs_k
// of 0.25, two views leave 5, four leave 0 and five give -2.5, so callers pass the result through
// shown_gain() before adding it to a stat.
float decayed(float value, float needs_k, std::uint32_t views)
{
    return value - value * needs_k * static_cast<float>(views);
}

// Keeps a value within 0 and high. A negative high counts as 0, so the range cannot turn inside
// out: (7, 5) gives 5, (-2, 5) gives 0 and (3, -1) gives 0.
float bounded(float value, float high)
{
    return std::max(0.0f, std::min(value, std::max(high, 0.0f)));
}

} // namespace

float performance_morale_gain(const PerformanceDataProp& record, std::uint32_t views)
{
    return decayed(record.morale, record.needs_k, views);
}

float performance_magic_gain(const PerformanceDataProp& record, std::uint32_t views)
{
    return decayed(record.magic_units, record.needs_k, views);
}

PerformanceButtonsControl::PerformanceButtonsControl(Scene* scene, std::string building)
    : scene_(*scene), building_name_(std::move(building)), path_(game_screen_layout_path(performance_layout_key))
{
    layout_.read(performance_layout_key);
    // Without the common layout the buttons are still made and keep their click action, but they
    // get no spots and the grid cell stays 0 by 0.
    const bool laid_out = has_common_layout();
    if (laid_out) {
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager);
        panel_holder_ = std::make_unique<quobel::PropertyControlHolder>(&panel_, path_ + "/panel", manager);
    }
    ScrolledListControl::Grid grid = ScrolledListControl::Grid::read(path_, path_ + "/panel",
                                                                     ScrolledListControl::Grid::Columns::Unsigned);
    back_ = scene_.scene_image("gui/windows/theatre_back");
    // The layout editor frames the screen as large as its back.
    if (design_mode_value.value() && back_ && holder_)
        holder_->set_dimensions({back_->GetWidth(), back_->GetHeight()});

    const std::shared_ptr<PerformancesSceneObject>& performances = scene_.performances();
    const std::shared_ptr<HeroSceneObject>& hero = scene_.hero();
    // A scene without performances gives an empty bill, so the loop below does not run and its use
    // of the pointer is never reached on null.
    const std::vector<std::string> bill =
        performances ? performances->todays_programme(building_name_) : std::vector<std::string>{};
    const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(scene_);
    const std::shared_ptr<BaseFontLoader> fonts = shop_parts::font_loader(scene_);
    const std::string node = path_ + "/button";
    for (const std::string& name : bill) {
        const PerformanceDataProp* record = performances->find_item(building_name_, name);
        // A name on the bill that has no record gets no button, and the grid leaves no gap for it
        // because place() is not called.
        if (record == nullptr)
            continue;
        auto entry = std::make_shared<ButtonData>();
        entry->name = name;
        entry->button = std::make_shared<gui::ButtonWithSpots>();
        gui::ButtonWithSpots& button = *entry->button;
        math::Dimensions2<int> cell{0, 0};
        if (laid_out) {
            button.add_spot(gui::make_image_button_spot(node + "/back", manager, images), 0);
            // Measured while the back is the only spot, so the grid step follows the back image.
            // The name, price and icon added below may widen the button but do not move its
            // neighbours apart.
            const math::Point2<int> back = button.extent();
            cell = {std::max(back.x, 0), std::max(back.y, 0)};
            button.add_spot(gui::make_text_button_spot_with_text(skin_text("root/performance_names/@" + name),
                                                                 node + "/performance_name", manager, fonts),
                            0);
            TextParams price;
            // This is the price watch() will charge, with the hero's discount for this building.
            // It is written into the button once, here, so a discount that changes later does not
            // alter the text.
            set_text_param_float(u"%price%", price,
                                 hero ? hero->discounted_price(record->price, building_name_) : record->price);
            button.add_spot(gui::make_text_button_spot_with_text(skin_format("root/common/@price", price),
                                                                 node + "/price", manager, fonts),
                            0);
            const std::string icon = "gui/icons/performance/" + building_name_ + "/" + record->sub_group;
            button.add_spot(gui::make_image_button_spot_with_images(
                                scene_.scene_image(icon + "_normal"), scene_.scene_image(icon + "_active"),
                                scene_.scene_image(icon + "_selected"), scene_.scene_image(icon + "_disabled"),
                                node + "/icon", manager, images),
                            0);
        }
        // Measured again now that the spots are in, so that the button covers all of them.
        // Negative extents are raised to 0 before they become dimensions.
        const math::Point2<int> full = button.extent();
        button.set_dimensions({std::max(full.x, 0), std::max(full.y, 0)});
        // The name is captured by value because the loop's reference is gone by the time of the
        // click.
        button.set_on_click([this, name] { watch(name); });
        button.use_own_cursor();
        button.set_position(grid.place(cell, cell));
        // The container is handed a bare address. The shared entry in buttons_ is what keeps the
        // button alive, and the destructor detaches it again.
        container_.add_child(&button);
        buttons_.push_back(std::move(entry));
    }
    container_.set_dimensions(grid.content_size());
    panel_.add_child(&container_);
    add_child(&panel_);
    shop_parts::add_title(title_, scene_, path_ + "/title/text", "root/screens/titles/@building_performance");
}

// The preview sits on the scene's HUD and not in this control, so it has to be cleared here or it
// would stay on show. The children are then detached from the inside out, before the members
// holding them are destroyed; buttons_ goes before container_ and panel_, being declared after
// them.
PerformanceButtonsControl::~PerformanceButtonsControl()
{
    tooltip_.reset();
    clear_preview();
    for (const std::shared_ptr<ButtonData>& entry : buttons_)
        entry->button->detach();
    container_.detach();
    panel_.detach();
}

const PerformanceDataProp* PerformanceButtonsControl::find_item(const std::string& name) const
{
    return scene_.performances() ? scene_.performances()->find_item(building_name_, name) : nullptr;
}

// Without a performances object the count is 0, which the gain functions treat as a first viewing.
std::uint32_t PerformanceButtonsControl::views(const std::string& name) const
{
    return scene_.performances() ? scene_.performances()->view_count(building_name_, name) : 0;
}

// The refusals come first and change neither money nor stats: no record or hero, the hunger alarm,
// too little money, too little time. Only when they have all passed is the hero charged, so a
// viewing is never half paid. When both money and time are short, only the money message is shown.
void PerformanceButtonsControl::watch(const std::string& performance)
{
    const PerformanceDataProp* record = find_item(performance);
    // A copy of the shared pointer, so the hero and the params reference taken from it stay valid
    // through the actions dispatched below.
    const std::shared_ptr<HeroSceneObject> hero = scene_.hero();
    if (record == nullptr || !hero)
        return;
    if (scene_.not_eat_alarm().alarm(record->time)) {
        shop_parts::dispatch(scene_, logic::BaseAction(not_eat_alarm_id));
        return;
    }
    HeroParams& params = hero->params;
    const float price = hero->discounted_price(record->price, building_name());
    // Both are what would be left afterwards, and exactly 0 is enough: 50 money pays for a price
    // of 50, while a price of 51 leaves -1 and is refused.
    const float m = params.money - price;
    const float t = params.time_units - record->time;
    if (m < 0.0f) {
        show_message(skin_text("root/common/@not_enough_money"));
        return;
    }
    if (t < 0.0f) {
        show_message(skin_text("root/common/@not_enough_time_units"));
        show_go_sleep_button();
        return;
    }
    show_message(skin_text("root/common/@performance_viewed"));
    hero->set_money(m);
    params.time_units = t;

    // The count has to be taken before the viewing is announced. The gains decay by earlier
    // viewings only, and the two flags record whether a threshold had been met already, so that
    // its reward is not given twice.
    const std::uint32_t n = views(performance);
    const bool spell_done = n >= record->learn_spell_views_count;
    const bool skill_done = n >= record->skill_views_count;
    const float gm = performance_morale_gain(*record, n);
    const float gg = performance_magic_gain(*record, n);
    const float max_morale = hero->max_morale();
    const float max_magic = hero->max_magic_units();
    const std::shared_ptr<InterfaceSceneObject>& hud = scene_.interface_object();
    // The effects are decided before the stats change. A hero already at the maximum gets no gain
    // effect, and the magic one also needs the mana panel on show. The magic units themselves are
    // added below even when that panel is hidden.
    if (gm > 0.0f && params.morale < max_morale)
        shop_parts::dispatch(scene_, make_get_stat_param_effect_action(morale_stat));
    if (gg > 0.0f && params.magic_units < max_magic && hud && hud->mana_panel_visible())
        shop_parts::dispatch(scene_, make_get_stat_param_effect_action(magic_units_stat));
    shop_parts::dispatch(scene_, make_spend_stat_param_effect(time_units_stat));
    // shown_gain() keeps a worn-out performance from taking morale away, and the minimum caps the
    // sum: 95 with a gain of 10 and a maximum of 100 ends at 100.
    params.morale = std::min(params.morale + shown_gain(gm), max_morale);
    params.magic_units = std::min(params.magic_units + shown_gain(gg), max_magic);
    shop_parts::dispatch(scene_, make_money_spent_action(building_name_, price));
    shop_parts::dispatch(scene_, ItemEventAction(performance_viewed_id, building_name_, performance));
    play_scene_sound("performance_viewed", scene_);

    // Read again after the performance_viewed event, so that this viewing is in the count.
    const std::uint32_t now = views(performance);
    // Only the viewing that crosses the threshold teaches. With a threshold of 3, a count going
    // from 2 to 3 does it and one going from 3 to 4 does not. A threshold of 0 is met before the
    // first viewing, so it never teaches. Progress is set to the spell's full learn_units at once,
    // and a spell the catalogue does not know is passed over.
    if (!spell_done && now >= record->learn_spell_views_count)
        if (const std::shared_ptr<SpellsSceneObject>& spells = scene_.spells())
            if (const SpellDataProp* spell = spells->find_spell(record->spell_group, record->spell_name))
                spells->set_learn_progress(record->spell_group, record->spell_name, spell->learn_units);
    // The same crossing rule as for the spell. The raised value stops at the skill's maximum: 4
    // raised by 2 with a maximum of 5 gives 5, though the message still names the full 2.
    if (!skill_done && !record->skill_name.empty() && now >= record->skill_views_count) {
        SkillSet& skills = hero->skills;
        const float raised = skills.value(record->skill_name) + static_cast<float>(record->skill_value);
        skills.set_value(record->skill_name, bounded(raised, skills.max_value(record->skill_name)));
        TextParams texts;
        set_text_param_wstring(texts, u"%value%", shop_parts::decimal(record->skill_value));
        set_text_param_wstring(texts, u"%skill%", skin_text("root/skill_names/@" + record->skill_name));
        // The old box is released first, since assignment alone would build the new one while the
        // old one still existed.
        skill_message_box_.reset();
        skill_message_box_ = shop_parts::show_centred_box(
            "performance_skill_gained", ok_buttons, scene_,
            skin_format("root/messages/@performance_skill_gained", texts));
    }
}

// Compares addresses only, so a null or foreign control is simply not found.
bool PerformanceButtonsControl::owns_button(const quobel::Control* control) const
{
    return control != nullptr &&
           std::any_of(buttons_.begin(), buttons_.end(),
                       [control](const std::shared_ptr<ButtonData>& e) { return e->button.get() == control; });
}

// The first match in bill order wins if buttons overlap; a point on none of them gives null.
std::shared_ptr<PerformanceButtonsControl::ButtonData>
PerformanceButtonsControl::button_at(const math::Point2<int>& point) const
{
    for (const std::shared_ptr<ButtonData>& entry : buttons_)
        if (entry->button->inside(point))
            return entry;
    return nullptr;
}

// The item is a performance's name. One that is not on today's bill gives null, and the button
// stays owned by this control.
quobel::Control* PerformanceButtonsControl::item_button(const std::string& item) const
{
    for (const std::shared_ptr<ButtonData>& entry : buttons_)
        if (entry->name == item)
            return entry->button.get();
    return nullptr;
}

// Clears the same three stats that set_preview() sets. A stat added there must be added here too,
// or its preview would linger.
void PerformanceButtonsControl::clear_preview()
{
    if (const std::shared_ptr<InterfaceSceneObject>& hud = scene_.interface_object())
        for (const std::string* stat : {&time_units_stat, &morale_stat, &magic_units_stat})
            hud->clear_stat_preview(*stat);
}

// All checks come before the HUD is touched, so a false result leaves any earlier preview standing
// and the caller has to clear it. Money is not checked: a performance the hero cannot afford is
// still previewed.
bool PerformanceButtonsControl::set_preview(const ButtonData& entry)
{
    const PerformanceDataProp* record = find_item(entry.name);
    const std::shared_ptr<HeroSceneObject>& hero = scene_.hero();
    const std::shared_ptr<InterfaceSceneObject>& hud = scene_.interface_object();
    if (record == nullptr || !hero || !hud)
        return false;
    const float t = hero->params.time_units - record->time;
    if (t < 0.0f)
        return false;
    // The gains as watching gives them: a late viewing previews no loss.
    const std::uint32_t n = views(entry.name);
    hud->set_stat_preview(time_units_stat, bounded(t, hero->max_time_units()));
    hud->set_stat_preview(morale_stat, bounded(hero->params.morale + shown_gain(performance_morale_gain(*record, n)),
                                               hero->max_morale()));
    hud->set_stat_preview(magic_units_stat,
                          bounded(hero->params.magic_units + shown_gain(performance_magic_gain(*record, n)),
                                  hero->max_magic_units()));
    return true;
}

void PerformanceButtonsControl::show_tooltip(const PerformanceDataProp& record)
{
    const std::shared_ptr<HeroSceneObject>& hero = scene_.hero();
    const std::shared_ptr<InterfaceSceneObject>& hud = scene_.interface_object();
    const std::string node = path_ + "/tooltip";
    const std::uint32_t n = views(record.name);
    // Rounded for the text only; watch() adds the unrounded gain.
    const int morale = round_to_int(shown_gain(performance_morale_gain(record, n)));
    const int mana = round_to_int(shown_gain(performance_magic_gain(record, n)));
    TextParams desc;
    set_text_param_wstring(desc, u"%morale%", shop_parts::decimal(morale));
    set_text_param_wstring(desc, u"%mana%", shop_parts::decimal(mana));
    set_text_param_wstring(desc, u"%fun_factor%", u"0");
    TextParams price;
    set_text_param_float(u"%price%", price, hero ? hero->discounted_price(record.price, building_name_) : record.price);

    tooltip_lines_.clear();
    tooltip_lines_.push_back(skin_text("root/performance_names/@" + record.name));
    tooltip_lines_.push_back(skin_format("root/common/@price_text", price));
    tooltip_lines_.push_back(skin_format("root/common/@performance_desc", desc));
    // This line must stay last. The lines are paired with the layout spots by position, so without
    // it the loop below stops after /desc, and a fifth line would need a fifth spot.
    const bool mana_line = mana > 0 && hud && hud->mana_panel_visible();
    if (mana_line)
        tooltip_lines_.push_back(skin_format("root/common/@performance_desc_mana", desc));
    gui::SpotsPanel panel;
    if (has_common_layout()) {
        const std::shared_ptr<BaseFontLoader> fonts = shop_parts::font_loader(scene_);
        const char* const spots[] = {"/name", "/price_text", "/desc", "/mana_desc"};
        for (std::size_t i = 0; i < tooltip_lines_.size(); ++i)
            panel.add_spot(gui::make_text_spot_with_text(tooltip_lines_[i], node + spots[i], manager, fonts));
    }
    tooltip_ = make_panel_tooltip(scene_, panel);
    shop_parts::show_tooltip_at(scene_, *tooltip_, shop_parts::layout_point(node, "center_bottom_pos", {512, 500}));
}

quobel::AcceptResult PerformanceButtonsControl::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::events::CursorEvent*>(&event) != nullptr;
}

// Keeps the hover state only; each path returns false, and the purchase itself starts from the
// button's click callback.
quobel::HandleResult PerformanceButtonsControl::handle(const quobel::events::Event& event)
{
    vanto::ScopeProfiler scope("PerformanceButtonsControl::handle");
    const quobel::Control* by = event.handler();
    // The cursor is on something else, or on nothing that handled the event, so the press, the
    // tooltip, the hover and the preview all end together.
    if (!owns_button(by)) {
        pressed_button_.reset();
        tooltip_.reset();
        hovered_button_.reset();
        clear_preview();
        return false;
    }
    if (const auto* moved = dynamic_cast<const quobel::PositionEvent*>(&event)) {
        const math::Point2<int> at = moved->position();
        bool previewed = false;
        // The preview follows the button that handled the event, while the tooltip further down
        // follows the button found under the cursor's position.
        for (const std::shared_ptr<ButtonData>& entry : buttons_)
            if (entry->button.get() == by) {
                previewed = set_preview(*entry);
                break;
            }
        // While a button is held no other one gets a tooltip. Moving off it only ends the press;
        // hovering is looked at again from the next move.
        if (pressed_button_) {
            if (!pressed_button_->button->inside(at))
                pressed_button_.reset();
        } else {
            const std::shared_ptr<ButtonData> under = button_at(at);
            // The tooltip is rebuilt only when the cursor changes buttons, not on each move within
            // one. Moving onto a gap between buttons stores null and just drops it.
            if (under != hovered_button_) {
                hovered_button_ = under;
                tooltip_.reset();
                if (under)
                    if (const PerformanceDataProp* record = find_item(under->name))
                        show_tooltip(*record);
            }
        }
        // Covers a performance the hero has no time for, whose button must not keep showing the
        // preview of the one before.
        if (!previewed)
            clear_preview();
        return false;
    }
    if (const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event)) {
        pressed_button_ = button_at(press->position());
        if (pressed_button_)
            tooltip_.reset();
        else
            clear_preview();
        return false;
    }
    clear_preview();
    return false;
}

void PerformanceButtonsControl::on_update(float)
{
    // A closed box is let go here, on the next update, so the control does not hold it longer than
    // needed.
    if (skill_message_box_ && skill_message_box_->is_closed())
        skill_message_box_.reset();
}

void PerformanceButtonsControl::on_draw(Kivo::Graphics& graphics)
{
    if (back_)
        quobel::draw_image(back_.get(), &graphics, 0.0f, 0.0f);
    title_.draw(graphics);
}

} // namespace vanto::quobel_game::vor_lane
