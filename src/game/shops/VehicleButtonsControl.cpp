/*
 * Runs a dealer's screen around one selected vehicle. The first on_update, and the one after a
 * purchase, calls recreate_buttons, which fills the grid and, while nothing is selected, picks the
 * hero's own vehicle or the dealer's first. on_select_vehicle then redraws the two buttons whose
 * frames change, paints the stat panel and shows or hides the buy button. buy charges the price of
 * its own moment, updates the hero, sends the events and closes the building. selected_vehicle_
 * ties these together: init_button chooses the frame from it, so it has to change before a button
 * is redrawn.
 */
#include "game/shops/VehicleButtonsControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/VehiclesSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/base/ControlMovers.h"
#include "game/interface/ImageProgressSpots.h"
#include "game/interface/PanelTooltip.h"
#include "game/interface/ScrolledListControl.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneActions.h"
#include "game/interface/ShopScreenParts.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/screens/SpotsPanel.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

ItemEventAction make_vehicle_buyed_action(const std::string& group, const std::string& name)
{
    return ItemEventAction(vehicle_buyed_id, group, name);
}

namespace {

// One layout serves every dealer: the building name picks the group of vehicles, not the layout
// path.
const std::string vehicles_layout_key = "vehicles";

// A bar's share: 0 to 1, and 0 for what is not a number.
float bar_share(float share)
{
    // The comparison is false for NaN, which std::min alone would let through. A share of 1.4
    // becomes 1.
    return share > 0.0f ? std::min(share, 1.0f) : 0.0f;
}

std::u16string vehicle_price_text(float price)
{
    TextParams params;
    set_text_param_float(u"%price%", params, price);
    return skin_format("root/common/@price", params);
}

} // namespace

VehicleButtonsControl::BackControl::BackControl(Scene& scene, const std::string& layout_path)
    : title_(std::make_unique<gui::SpotsPanel>())
{
    shop_parts::add_title(*title_, scene, layout_path + "/title/text", "root/screens/titles/@building_vehicle");
}

// Defined here because the header only declares gui::SpotsPanel, and deleting title_ needs the
// complete type.
VehicleButtonsControl::BackControl::~BackControl() = default;

// The title is drawn second so that it lies on top of the picture.
void VehicleButtonsControl::BackControl::on_draw(Kivo::Graphics& graphics)
{
    quobel::StaticImage::on_draw(graphics);
    title_->draw(graphics);
}

// Makes the fixed parts but no vehicle buttons: those wait for the first on_update, since
// rebuild_pending_ starts out true. The class must keep path_ declared before back_control_, whose
// initialiser reads it.
VehicleButtonsControl::VehicleButtonsControl(Scene* scene, std::string building)
    : scene_(*scene), building_name_(std::move(building)), path_(game_screen_layout_path(vehicles_layout_key)),
      back_control_(std::make_shared<BackControl>(*scene, path_)), buy_button_(std::make_shared<gui::ButtonWithSpots>()),
      arrive_controller_(std::make_unique<MoveControlsController>("root/common/arrive_controllers/common", manager))
{
    if (has_common_layout()) {
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager);
        back_holder_ = std::make_unique<quobel::PropertyControlHolder>(back_control_.get(), path_ + "/vehicles", manager);
        panel_holder_ = std::make_unique<quobel::PropertyControlHolder>(&panel_, path_ + "/panel", manager);
        stat_holder_ = std::make_unique<quobel::PropertyControlHolder>(&stat_control_, path_ + "/stat", manager);
    }
    layout_.read(vehicles_layout_key);
    if (std::shared_ptr<Kivo::Image> back = scene_.scene_image("gui/windows/vehicles_back")) {
        // In design mode the holder also gets the picture's size, so the layout being edited
        // follows the picture in use.
        if (design_mode_value.value() && back_holder_)
            back_holder_->set_dimensions({back->GetWidth(), back->GetHeight()});
        back_control_->set_shared_image(back);
    }
    buy_button_->set_on_click([this] { buy(); });
}

VehicleButtonsControl::~VehicleButtonsControl()
{
    // The control tree is built from plain pointers to these members, so each one is taken out of
    // its parent here, while all of them still exist.
    for (const auto& [name, entry] : buttons_)
        entry->button->detach();
    buttons_container_.detach();
    panel_.detach();
    buy_button_->detach();
    stat_control_.detach();
    back_control_->detach();
}

// The hero has a single vehicle, known by group and name together, so a vehicle of the same name
// from another dealer does not count. Without a hero nothing is owned.
bool VehicleButtonsControl::owns(const std::string& name) const
{
    const std::shared_ptr<HeroSceneObject>& hero = scene_.hero();
    return hero && hero->vehicle_group() == building_name_ && hero->vehicle() == name;
}

// Null for an unknown vehicle, and for every vehicle until the first on_update has built the
// buttons.
quobel::Control* VehicleButtonsControl::item_button(const std::string& item) const
{
    auto it = buttons_.find(item);
    return it != buttons_.end() ? it->second->button.get() : nullptr;
}

// Builds the buttons anew from the catalogue and puts the control tree together. A selection made
// earlier survives; the first one is made here, at the end, when the buttons and the buy button's
// hidden offset are ready for it.
void VehicleButtonsControl::recreate_buttons()
{
    // The old buttons leave the container before clear() drops the map's hold on them.
    for (const auto& [name, entry] : buttons_)
        entry->button->detach();
    buttons_.clear();
    ScrolledListControl::Grid grid = ScrolledListControl::Grid::read(path_, path_ + "/panel",
                                                                     ScrolledListControl::Grid::Columns::Unsigned);
    const std::shared_ptr<VehiclesSceneObject>& vehicles = scene_.vehicles();
    const std::uint32_t count = vehicles ? vehicles->item_count(building_name_) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const VehicleDataProp* vehicle = vehicles->item_at(building_name_, i);
        // The map is keyed by name, so the first of two records with one name wins. A skipped
        // record never reaches grid.place and leaves no gap.
        if (vehicle == nullptr || buttons_.count(vehicle->name) != 0)
            continue;
        auto entry = std::make_shared<ButtonData>();
        entry->name = vehicle->name;
        entry->button = std::make_shared<gui::ButtonWithSpots>();
        // Comes before grid.place below, because it gives the button the dimensions the grid works
        // with.
        init_button(*entry, vehicle->name);
        // The click handler outlives this loop pass, so it captures its own copy of the name.
        const std::string name = vehicle->name;
        entry->button->set_on_click([this, name] { on_select_vehicle(name, false); });
        entry->button->use_own_cursor();
        entry->button->set_position(grid.place(entry->button->dimensions(), entry->button->dimensions()));
        buttons_container_.add_child(entry->button.get());
        buttons_.emplace(name, std::move(entry));
    }
    buttons_container_.set_dimensions(grid.content_size());
    panel_.add_child(&buttons_container_);
    back_control_->add_child(&panel_);
    add_child(back_control_.get());
    add_child(&stat_control_);
    add_child(buy_button_.get());
    // Moves any button standing at or right of the stat panel's left edge past the right edge of
    // the layout. With a layout 800 wide and the panel at x 500 the offset is 300, so a buy button
    // shown at 520 hides at 820. It has to be set before the first selection below, which uses it.
    buy_hidden_offset_ = {quobel::Skin::layout_size().width - stat_control_.position().x, 0};
    // On a rebuild the selection stands, and init_button has already framed its new button in the
    // loop above.
    if (!selected_vehicle_.empty())
        return;
    const std::shared_ptr<HeroSceneObject>& hero = scene_.hero();
    // Stays empty when the dealer has nothing to sell and the hero's vehicle is not from here;
    // then nothing is selected and no stat panel is painted.
    std::string first;
    if (hero && hero->vehicle_group() == building_name_ && !hero->vehicle().empty())
        first = hero->vehicle();
    else if (count > 0)
        if (const VehicleDataProp* vehicle = vehicles->item_at(building_name_, 0))
            first = vehicle->name;
    if (!first.empty())
        on_select_vehicle(first, true);
}

// Draws one button from nothing, so it can be called again whenever the button's frame has to
// change. The spots go in from back to front: background, frame, icon.
void VehicleButtonsControl::init_button(ButtonData& entry, const std::string& name)
{
    vanto::ScopeProfiler scope("VehicleButtonsControl::init_button");
    gui::ButtonWithSpots& button = *entry.button;
    button.remove_spots();
    if (!has_common_layout())
        return;
    const std::string node = path_ + "/button";
    const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(scene_);
    button.add_spot(gui::make_image_button_spot(node + "/back", manager, images), 0);
    // Measured while only the background is in, so neither a frame nor an icon can change the
    // button's size and upset the grid.
    const math::Point2<int> size = button.extent();
    // A vehicle that is both selected and owned gets the selected frame only.
    if (name == selected_vehicle_)
        button.add_spot(gui::make_image_button_spot(node + "/selected_frame", manager, images), 0);
    else if (owns(name))
        button.add_spot(gui::make_image_button_spot(node + "/owned_frame", manager, images), 0);
    const std::string icon = "gui/icons/vehicles/" + name;
    button.add_spot(gui::make_image_button_spot_with_images(
                        scene_.scene_image(icon + "_normal"), scene_.scene_image(icon + "_active"),
                        scene_.scene_image(icon + "_selected"), scene_.scene_image(icon + "_disabled"),
                        node + "/icon", manager, images),
                    0);
    button.set_dimensions({std::max(size.x, 0), std::max(size.y, 0)});
}

// Makes `name` the selected vehicle and brings everything that depends on it up to date. Selecting
// the same vehicle again does nothing, so its price and bars are not refreshed that way.
void VehicleButtonsControl::on_select_vehicle(const std::string& name, bool initial)
{
    vanto::ScopeProfiler scope("VehicleButtonsControl::on_select_vehicle");
    if (name == selected_vehicle_)
        return;
    if (!selected_vehicle_.empty()) {
        auto old = buttons_.find(selected_vehicle_);
        // Cleared before the redraw, or init_button would give the old button the selected frame
        // again. Its entry is looked up first, while the name is still there.
        selected_vehicle_.clear();
        if (old != buttons_.end())
            init_button(*old->second, old->first);
    }
    selected_vehicle_ = name;
    const std::shared_ptr<VehiclesSceneObject>& vehicles = scene_.vehicles();
    const VehicleDataProp* record = vehicles ? vehicles->find_item(building_name_, name) : nullptr;
    const std::shared_ptr<HeroSceneObject>& hero = scene_.hero();
    // A name missing from the catalogue shows a price of 0 and empty bars; without a hero the full
    // price is shown.
    const float price = record == nullptr ? 0.0f : hero ? hero->discounted_price(record->price, building_name_) : record->price;
    // The bars stand between the lowest and the highest of every vehicle; a
    // spread of nothing (all equal) fills them.
    speed_bar_ = record ? bar_share(vehicles->speed_share(record->speed)) : 0.0f;
    fun_bar_ = record ? bar_share(vehicles->fun_share(record->fun_factor)) : 0.0f;

    if (has_common_layout()) {
        const std::string node = path_ + "/stat";
        const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(scene_);
        const std::shared_ptr<BaseFontLoader> fonts = shop_parts::font_loader(scene_);
        // The panel lives only for this call: it is painted into one picture, which stat_control_
        // then shows. The bars below are drawn from the shares set above.
        gui::SpotsPanel panel;
        panel.add_spot(gui::make_image_spot(node + "/back", manager, images));
        // The background alone sets the picture's size; long texts do not widen it.
        const math::Point2<int> size = panel.extent();
        panel.add_spot(gui::make_text_spot_with_text(skin_text("root/vehicle_names/@" + name),
                                                     node + "/vehicle_name", manager, fonts));
        panel.add_spot(gui::make_text_spot_with_text(skin_text("root/common/@price_only_text"),
                                                     node + "/price_text", manager, fonts));
        panel.add_spot(gui::make_text_spot_with_text(skin_text("root/common/@speed_text"), node + "/speed_text",
                                                     manager, fonts));
        panel.add_spot(gui::make_text_spot_with_text(skin_text("root/common/@fun_fuctor_text"),
                                                     node + "/fun_fuctor_text", manager, fonts));
        panel.add_spot(gui::make_text_spot_with_text(vehicle_price_text(price), node + "/price", manager, fonts));
        panel.add_spot(create_image_progress_spot(node + "/speed_progress", images, speed_bar_));
        panel.add_spot(create_image_progress_spot(node + "/fun_factor_progress", images, fun_bar_));
        const std::shared_ptr<Kivo::MemoryImage> picture = draw_panel_picture(panel, size);
        if (design_mode_value.value() && picture && stat_holder_)
            stat_holder_->set_dimensions({picture->GetWidth(), picture->GetHeight()});
        stat_control_.set_shared_image(picture);
    }

    if (owns(name)) {
        arrive_controller_->hide("buy_button");
    } else {
        // Only a button that is new to the controller or hidden slides in. Going from one vehicle
        // that is not owned to another leaves it in place and changes just its price. This is
        // asked before add_control below registers the button.
        const bool slide_in =
            !arrive_controller_->has_buy_button() || arrive_controller_->is_hidden("buy_button");
        buy_button_->remove_spots();
        math::Point2<int> shown = buy_button_->position();
        if (has_common_layout()) {
            const std::string node = path_ + "/buy";
            const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(scene_);
            const std::shared_ptr<BaseFontLoader> fonts = shop_parts::font_loader(scene_);
            buy_button_->add_spot(gui::make_image_button_spot(node + "/back", manager, images), 0);
            const math::Point2<int> size = buy_button_->extent();
            buy_button_->add_spot(gui::make_text_button_spot_with_text(skin_text("root/common/@buy_vehicle"),
                                                                       node + "/text", manager, fonts),
                                  0);
            buy_button_->add_spot(gui::make_text_button_spot_with_text(vehicle_price_text(price), node + "/price", manager, fonts),
                                  0);
            // The first time, creating the holder places the button by the layout, so its position
            // can be read back. Later the button may stand at its hidden place, so the shown place
            // is taken from the layout instead.
            if (!buy_holder_) {
                buy_holder_ = std::make_unique<quobel::PropertyControlHolder>(buy_button_.get(), node, manager);
                shown = buy_button_->position();
            } else {
                shown = shop_parts::layout_point(node, "position", shown);
            }
            buy_button_->set_dimensions({std::max(size.x, 0), std::max(size.y, 0)});
            if (design_mode_value.value())
                buy_holder_->set_dimensions({std::max(size.x, 0), std::max(size.y, 0)});
        }
        if (slide_in) {
            const math::Point2<int> hidden{shown.x + buy_hidden_offset_.x, shown.y + buy_hidden_offset_.y};
            arrive_controller_->add_control("buy_button", buy_button_.get(), shown, hidden);
            // The first selection puts the button straight at its shown place; later ones start it
            // at the hidden place and let the controller move it as on_update runs.
            if (initial) {
                buy_button_->set_position(shown);
            } else {
                buy_button_->set_position(hidden);
                arrive_controller_->show("buy_button");
            }
        }
    }
    // selected_vehicle_ already holds the new name, so this redraw gives the button its selected
    // frame.
    auto it = buttons_.find(name);
    if (it != buttons_.end())
        init_button(*it->second, name);
}

// Refuses a vehicle the hero already has, or one he cannot pay for, with a message and no change
// to him. Without a record or a hero it returns silently.
void VehicleButtonsControl::buy()
{
    const std::shared_ptr<VehiclesSceneObject>& vehicles = scene_.vehicles();
    const VehicleDataProp* record = vehicles ? vehicles->find_item(building_name_, selected_vehicle_) : nullptr;
    // A copy, not a reference as elsewhere, so the hero stays alive through the events and the
    // closing below.
    const std::shared_ptr<HeroSceneObject> hero = scene_.hero();
    if (record == nullptr || !hero)
        return;
    if (owns(selected_vehicle_)) {
        show_message(skin_text("root/common/@already_exist"));
        return;
    }
    // Worked out again rather than taken from the panel, so a discount that changed since the
    // selection counts.
    const float price = hero->discounted_price(record->price, building_name());
    const float rest = hero->money() - price;
    // Money equal to the price is enough and leaves 0.
    if (rest < 0.0f) {
        show_message(skin_text("root/common/@not_enough_money"));
        return;
    }
    show_message({});
    const float max_morale = hero->max_morale();
    const float raised = hero->params.morale + vehicles->morale_bonus();
    // The bonus cannot lift morale over the maximum: with a maximum of 100, 95 and a bonus of 10
    // give 100, while 80 gives 90.
    hero->params.morale = max_morale > raised ? raised : max_morale;
    hero->set_money(rest);
    hero->set_vehicle(building_name_, selected_vehicle_);
    // The events go out after the hero has changed, so whoever handles them finds the new money
    // and vehicle.
    shop_parts::dispatch(scene_, make_money_spent_action(building_name_, price));
    shop_parts::dispatch(scene_, make_vehicle_buyed_action(building_name_, selected_vehicle_));
    // Only marks the rebuild: the next on_update replaces the buttons, outside this click, and the
    // vehicle he had before loses its owned frame.
    rebuild_pending_ = true;
    close_building();
}

void VehicleButtonsControl::on_update(float dt)
{
    arrive_controller_->update(dt);
    if (!rebuild_pending_)
        return;
    // Lowered before the rebuild, so a request raised during it would be kept for the next update.
    rebuild_pending_ = false;
    recreate_buttons();
}

} // namespace vanto::quobel_game::vor_lane
