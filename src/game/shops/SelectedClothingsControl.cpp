/*
 * Keeps the list of clothes being tried on, one entry per sub-group, with a button for each, their
 * total price and a summary of the skills that the hero's picture gives. add_clothing changes the
 * entries at once, while remove_clothing and clear_after_purchase only leave marks that on_update
 * acts on by rebuilding the buttons. All three also mark the summary as stale, and on_update
 * recomputes it after any rebuild. The current item decides which button is drawn as selected, so
 * it has to be set before a button is redrawn. Moving the cursor over a button brings up its
 * tooltip through handle.
 */
#include "game/shops/SelectedClothingsControl.h"

#include "game/base/CommonManager.h"
#include "game/base/Options.h"
#include "game/catalogues/ClothingsSceneObject.h"
#include "game/interface/RequirementTexts.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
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
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

// Widening each char is enough here because std::to_string gives only ASCII digits and a minus
// sign: -12 becomes u"-12".
std::u16string selected_clothing_decimal(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

ClothingButtonsControl::SelectedClothingsControl::SelectedClothingsControl(ClothingButtonsControl& owner,
                                                                           const std::string& path)
    : owner_(owner), path_(path)
{
    holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager);
    background_ = owner_.scene()->scene_image(holder_->text("background", ""));
    if (background_ && design_mode_value.value())
        holder_->set_dimensions({background_->GetWidth(), background_->GetHeight()});
    title_panel_.add_spot(make_title_spot(skin_text("root/screens/titles/@building_clothing_selected_clothing"),
                                          path_ + "/title/text", owner_.font_loader()));
}

ClothingButtonsControl::SelectedClothingsControl::~SelectedClothingsControl()
{
    tooltip_.reset();
    for (const std::shared_ptr<ButtonData>& entry : entries_)
        if (entry->button)
            entry->button->detach();
}

// A second item of the same sub-group takes over the existing entry and button: hat_1 at 100
// followed by hat_3 at 250 leaves one entry, hat_3, priced 250. An unknown item changes nothing.
void ClothingButtonsControl::SelectedClothingsControl::add_clothing(const std::string& item)
{
    vanto::ScopeProfiler scope("ClothingButtonsControl::SelectedClothingsControl::add_clothing");
    const ClothingDataProp* record = owner_.find_item(item);
    if (record == nullptr)
        return;
    std::shared_ptr<ButtonData>& slot = entry_by_sub_group_[record->sub_group];
    if (!slot)
        slot = std::make_shared<ButtonData>();
    const std::shared_ptr<ButtonData> entry = slot;
    entry->name = item;
    entry->sub_group = record->sub_group;
    entry->price = owner_.price_of(item);
    if (!entry->button) {
        entry->button = std::make_shared<gui::ButtonWithSpots>();
        entries_.push_back(entry);
        // The entry is already in the list, so the list's size is the button's number: the first
        // one uses button_1.
        const std::string node = path_ + "/buttons/button_" + std::to_string(entries_.size());
        entry->button->set_holder(std::make_shared<quobel::PropertyControlHolder>(entry->button.get(), node, manager));
        add_child(entry->button.get());
    }
    if (!current_.empty()) {
        // current_ is emptied before the redraw, which makes the old button compare as not
        // selected. The entry's own name is drawn, not the previous item, since the entry may have
        // just been given the new item.
        const std::string previous = std::exchange(current_, {});
        if (const ClothingDataProp* old = owner_.find_item(previous))
            if (const auto found = entry_by_sub_group_.find(old->sub_group); found != entry_by_sub_group_.end())
                refresh_entry_button(*found->second, found->second->name);
    }
    current_ = item;
    refresh_entry_button(*entry, item);
    if (design_mode_value.value()) {
        const math::Point2<int> extent = entry->button->extent();
        if (auto* holder = dynamic_cast<quobel::PropertyControlHolder*>(entry->button->holder().get()))
            holder->set_dimensions({extent.x, extent.y});
    }
    // Set again even on a reused button, which must now report its new item.
    entry->button->set_on_click([this, item] { on_entry_click(item); });
    summary_changed_ = true;
}

void ClothingButtonsControl::SelectedClothingsControl::refresh_entry_button(ButtonData& entry, const std::string& item)
{
    owner_.dress_item_button(*entry.button, path_ + "/common_skin", item, item == current_, entry.price);
}

void ClothingButtonsControl::SelectedClothingsControl::on_entry_click(const std::string& item)
{
    const auto redraw = [this](const std::string& name) {
        for (const std::shared_ptr<ButtonData>& entry : entries_)
            if (entry->name == name)
                refresh_entry_button(*entry, name);
    };
    if (!current_.empty())
        redraw(std::exchange(current_, {}));
    current_ = item;
    redraw(item);
}

void ClothingButtonsControl::SelectedClothingsControl::remove_clothing(const std::string& item)
{
    const ClothingDataProp* record = owner_.find_item(item);
    if (record == nullptr)
        return;
    // The picture loses the item at once, but the entry stays, and total_price goes on counting
    // it, until on_update rebuilds the list.
    pending_removal_ = record->sub_group;
    if (SubjectImage* image = owner_.hero_image())
        image->restore_part(record->sub_group);
    if (current_ == item)
        current_.clear();
    summary_changed_ = true;
}

float ClothingButtonsControl::SelectedClothingsControl::total_price() const
{
    float total = 0.0f;
    for (const std::shared_ptr<ButtonData>& entry : entries_)
        total += entry->price;
    return total;
}

void ClothingButtonsControl::SelectedClothingsControl::clear_after_purchase()
{
    // No part is restored here, so the hero goes on wearing in the picture what was bought.
    current_.clear();
    clear_all_ = true;
    summary_changed_ = true;
}

void ClothingButtonsControl::SelectedClothingsControl::on_update(float)
{
    if (!pending_removal_.empty() || clear_all_) {
        // Buttons are tied to numbered places, so the list is emptied and refilled in its old
        // order to close the gap: of three entries, removing the second moves the third from
        // button_3 to button_2. add_clothing makes each item current in turn, which leaves the
        // last kept one selected. After a purchase nothing is put back.
        const std::vector<std::shared_ptr<ButtonData>> kept = std::move(entries_);
        entries_.clear();
        entry_by_sub_group_.clear();
        for (const std::shared_ptr<ButtonData>& entry : kept)
            entry->button->detach();
        if (!clear_all_)
            for (const std::shared_ptr<ButtonData>& entry : kept)
                if (entry->sub_group != pending_removal_)
                    add_clothing(entry->name);
        if (tooltip_ && std::none_of(entries_.begin(), entries_.end(), [this](const std::shared_ptr<ButtonData>& e) {
                return e->name == hovered_item_;
            })) {
            tooltip_.reset();
            hovered_item_.clear();
        }
        pending_removal_.clear();
        clear_all_ = false;
        owner_.refresh_buy_button();
    }
    if (summary_changed_)
        refresh_summary();
}

void ClothingButtonsControl::SelectedClothingsControl::refresh_summary()
{
    vanto::ScopeProfiler scope("SelectedClothingsControl::on_update->summary_changed");
    // Dropped before the early return, so a missing catalogue or picture leaves the summary blank
    // and isn't tried again until the next change.
    summary_changed_ = false;
    for (gui::SpotsPanel& panel : summary_panels_)
        panel.clear();
    summary_texts_ = {};
    ClothingsSceneObject* catalogue = owner_.clothings();
    const SubjectImage* image = owner_.hero_image();
    if (catalogue == nullptr || image == nullptr)
        return;
    // What the picture shows, bought earlier or tried on now.
    std::map<std::string, float> sums;
    std::vector<std::string> sub_groups;
    catalogue->sub_groups(owner_.building_name(), sub_groups);
    for (const std::string& sub_group : sub_groups) {
        const std::int32_t set = image->get_part_set(sub_group);
        if (set == -1)
            continue;
        // Sets count from 0 and item names from 1: set 2 of hat is hat_3.
        const ClothingDataProp* shown =
            owner_.find_item(sub_group + "_" + std::to_string(static_cast<long long>(set) + 1));
        if (shown == nullptr)
            continue;
        for (const auto& [skill, value] : shown->skills)
            sums[skill] += value;
    }
    std::size_t k = 0;
    // The map is sorted by skill name, so when there are more skills than panels, the last names
    // in that order are left out.
    for (auto it = sums.begin(); it != sums.end() && k < summary_panels_.size(); ++it, ++k) {
        TextParams params;
        set_text_param_wstring(params, u"%skill_name%", skin_text("root/skill_names/@" + it->first));
        // Rounded once, on the sum, so fractions from single items add up first.
        set_text_param_wstring(params, u"%value%", selected_clothing_decimal(round_to_int(it->second)));
        quobel::Skin* skin = quobel::Skin::instance();
        summary_texts_[k] = skin ? skin->format_text("root/clothings/info/@improve_skill", params) : params[u"%value%"];
        summary_panels_[k].add_spot(gui::make_text_spot_with_text(
            summary_texts_[k], path_ + "/summary/summary_" + std::to_string(k + 1) + "/text", manager,
            owner_.font_loader()));
    }
}

quobel::HandleResult ClothingButtonsControl::SelectedClothingsControl::handle(const quobel::events::Event& event)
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
    for (const std::shared_ptr<ButtonData>& entry : entries_)
        if (entry->button.get() == by)
            name = entry->name;
    // An empty name stands for a control that is none of the entries' buttons. While the cursor
    // stays on one button the tooltip is kept rather than made anew for each event.
    if (name == hovered_item_)
        return false;
    tooltip_.reset();
    hovered_item_ = name;
    const ClothingDataProp* record = name.empty() ? nullptr : owner_.find_item(name);
    if (record == nullptr)
        return false;
    tooltip_ = create_tooltip_info(*owner_.scene(), *record);
    tooltip_->set_position(holder_->get_point("tooltip_info_pos", {600, 500}));
    // The action gets a bare pointer; tooltip_ owns the tooltip and must hold it as long as it is
    // shown.
    dispatch_action(*owner_.scene(), make_attach_control_action(tooltip_.get(), 2, 0));
    return false;
}

void ClothingButtonsControl::SelectedClothingsControl::on_draw(Kivo::Graphics& graphics)
{
    if (background_)
        quobel::draw_image(background_.get(), &graphics, 0.0f, 0.0f);
    // Title and sums go over the background; the buttons are children of the panel and aren't
    // drawn here.
    title_panel_.draw(graphics);
    for (gui::SpotsPanel& panel : summary_panels_)
        panel.draw(graphics);
}

} // namespace vanto::quobel_game::vor_lane
