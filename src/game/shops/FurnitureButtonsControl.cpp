/*
 * Runs a furniture shop screen, from picking a sub-group through previewing a piece in the room
 * picture and colouring it to paying for it. A pick sets the part on the home or kitchen picture
 * as a preview. Leaving without buying calls apply_parts to put the earlier look back, while a
 * purchase turns the preview off and skips that restore. Panels and buttons slide in and out
 * through one shared mover controller under fixed names, so a control has to be registered there
 * before it is shown or hidden. The current sub-group, the selected piece and the colouring flag
 * decide what going back means, and each frame copies the customizer's colours to the part while
 * colouring.
 */
#include "game/shops/FurnitureButtonsControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/ColourCustomizer.h"
#include "game/base/ControlMovers.h"
#include "game/interface/PanelTooltip.h"
#include "game/interface/RequirementTexts.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/base/ActionRecords.h"
#include "game/interface/ShopSupport.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/screens/GameResourceLoaders.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "quobel/AppPaths.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/utils.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/util/Text.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

// The same key goes to the base class and into the layout path, so the layout does not depend on
// which building opened the screen.
const std::string furnitures_layout_key = "furnitures";
// This sub-group takes a separate route: its preview goes to the kitchen picture, a pick leads
// straight to the buy button without colouring, and an item already owned is refused.
const std::string alchim = "alchim";
const std::string exit_like_node = "root/common/arrive_controllers/exit_button";
const std::string left_position = "color_customizer_left_position";
const std::string right_position = "color_customizer_right_position";
// The right and bottom edges of the screen; controls slid out to the right wait at x = 1024, those
// slid out downwards at y = 768.
constexpr int layout_width = 1024;
constexpr int layout_height = 768;
// on_colorize asks the picture for presets 0 to 3 and hands them to the customizer in that order,
// so the customizer's set index is also the preset index used for saving defaults.
constexpr std::uint32_t furniture_preset_count = 4;

std::u16string furniture_decimal(int value)
{
    // The digits and a possible minus sign are plain ASCII, so widening char by char gives valid
    // UTF-16.
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The part of a furniture's name ("divan_2" and "divan2" are both
// "divan") and its number, -1 without one that fits an int.
std::string name_part(const std::string& name)
{
    std::string part = name;
    vanto::strip_trailing_number(part);
    return part;
}

// Names count from 1 while a picture's sets count from 0, so callers subtract one and treat a
// result below 1 as nothing to preview or colour. For example "divan_2" gives 2 and selects set 1,
// while "divan" gives -1 and selects nothing.
int name_number(const std::string& name)
{
    int number = -1;
    if (!vanto::parse_trailing_number(name, &number))
        return -1;
    return number;
}

} // namespace

// The group of the action is the building name, not the sub-group; buy sends it once the item is
// already in the owned list.
ItemEventAction make_furniture_buyed_event(const std::string& group, const std::string& item)
{
    return ItemEventAction(furniture_buyed_id, group, item);
}

// --- The panel background ----------------------------------------------------------

FurnitureButtonsControl::BackControl::BackControl(std::shared_ptr<BaseFontLoader> fonts,
                                                  const std::string& layout_path, const std::u16string& title)
{
    title_.add_spot(make_title_spot(title, layout_path + "/title/text", std::move(fonts)));
}

FurnitureButtonsControl::BackControl::~BackControl()
{
    title_.clear();
}

// The base picture goes first so that the title lies on top of it.
void FurnitureButtonsControl::BackControl::on_draw(Kivo::Graphics& graphics)
{
    StaticImage::on_draw(graphics);
    title_.draw(graphics);
}

// --- The screen --------------------------------------------------------------------

FurnitureButtonsControl::FurnitureButtonsControl(Scene* scene, std::string building)
    : BuildingContentControl(scene, std::move(building), furnitures_layout_key), path_(game_screen_layout_path(furnitures_layout_key))
{
    set_dimensions({layout_width, layout_height});
    // Leaving here keeps holder_, movers_ and the zoom controls null. The destructor tests
    // holder_, and on_update and handle test movers_, to cope with a screen built this far only.
    if (quobel::PropertyManagers::find_by_id(manager) == nullptr || scene == nullptr)
        return;
    holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager, math::Point2<int>{0, 0},
                                                             math::Dimensions2<int>{layout_width, layout_height});
    customizer_ = std::make_shared<ColorCustomizerControl>(get_game_resources(*scene), manager,
                                                          "root/gui/color_customizer");
    // The customizer's own position and size go in with the holder, and the place it has after
    // this is later read as its resting place for the slide.
    customizer_holder_ = std::make_unique<quobel::PropertyControlHolder>(
        customizer_.get(), path_ + "/customizer", manager, customizer_->position(), customizer_->dimensions());
    colorize_button_ = std::make_shared<gui::ButtonWithSpots>();
    movers_ = std::make_unique<MoveControlsController>("root/common/arrive_controllers/common", manager);

    quobel::QuobelPropertyHolder layout(path_, manager);
    // The member's present value is passed as the default for a layout without this point.
    interior_pos_ = layout.get_point("interior_pos", interior_pos_);

    create_sub_groups_panel();
    create_zoom();

    build_button(back_button_, "/back_button", "root/common/@back", false);
    back_button_.set_on_click([this] { on_back(); });
    add_child(&back_button_);
    build_button(*colorize_button_, "/colorize_button", "root/common/@colorize", false);
    colorize_button_->set_on_click([this] { on_colorize(); });
    add_child(colorize_button_.get());
    build_button(set_color_default_button_, "/set_color_default", "root/color_customizer/@set_as_default", true);
    set_color_default_button_.set_on_click([this] { on_set_color_default(); });
    add_child(&set_color_default_button_);
    // Only design mode makes this button visible again, from on_update, so in normal play it stays
    // hidden.
    set_color_default_button_.hide();
    // Only the click is set here. The picture, caption and price depend on the selected piece, so
    // create_buy_button builds them when one is picked or coloured.
    buy_button_.set_on_click([this] { buy(); });
    add_child(&buy_button_);
    add_child(customizer_.get());
    // The design tool's caption is the tool's own, in Russian.
    save_png_button_.set_on_click([this] { export_part_pngs(); });
    {
        const std::string path = path_ + "/save_png_part";
        auto holder = std::make_shared<quobel::PropertyControlHolder>(&save_png_button_, path, manager);
        save_png_button_.add_spot(gui::make_image_button_spot(path + "/back", manager, image_loader()), 0);
        if (design_mode_value.value()) {
            const math::Point2<int> extent = save_png_button_.extent();
            holder->set_dimensions({extent.x, extent.y});
        }
        save_png_button_.set_holder(holder);
        save_png_button_.add_spot(
            gui::make_text_button_spot_with_text(
                widen("\xdd\xea\xf1\xef\xee\xf0\xf2 \xf7\xe0\xf1\xf2\xe8 \xe2 PNG"), path + "/text", manager,
                font_loader()),
            0);
    }
    add_child(&save_png_button_);
    if (!design_mode_value.value())
        save_png_button_.hide();

    // These come after build_button, because register_slider takes the place a button has at that
    // moment as its shown place.
    register_slider(back_mover, back_button_, true);
    register_slider(colorize_mover, *colorize_button_, true);
    // The colour and buy buttons block each other; create_buy_button adds the opposite pair when
    // it registers the buy button.
    movers_->add_show_blocker(colorize_mover, buy_mover);
    // The resting place and width are read before the control is moved off the screen; afterwards
    // they could no longer be taken from its position.
    const math::Point2<int> customizer_at = customizer_->position();
    const int customizer_width = customizer_->dimensions().width;
    movers_->add_control(customizer_mover, customizer_.get(), customizer_at, {-customizer_width, customizer_at.y});
    customizer_->set_position({-customizer_width, customizer_at.y});
    // Two places off the screen, so that the customizer can enter and leave on either side. With a
    // width of 300 they are x = -300 and x = 1024, at the same height.
    movers_->positions[left_position] = {-customizer_width, customizer_at.y};
    movers_->positions[right_position] = {layout_width, customizer_at.y};
}

FurnitureButtonsControl::~FurnitureButtonsControl()
{
    // The controller was given raw pointers to the controls, so it goes before they do.
    movers_.reset();
    drop_tooltip();
    // Without a holder the constructor stopped early, so no children were added and the zoom
    // pointers below are null.
    if (!holder_)
        return;
    // These children are members or are owned by members, and were added by raw pointer. They are
    // taken out of the tree while they still exist, since the base class is destroyed after them.
    for (quobel::Control* child : std::initializer_list<quobel::Control*>{
             &back_button_, colorize_button_.get(), &set_color_default_button_, &buy_button_, customizer_.get(),
             &save_png_button_})
        child->detach();
    // This holder points at the customizer without owning it, so it is released while the
    // customizer is alive.
    customizer_holder_.reset();
    zoom_image_->detach();
    zoom_frame_->detach();
    const auto detach_panel = [](FurniturePanel& panel) {
        for (auto& [name, button] : panel.entries)
            button->detach();
        if (panel.background)
            panel.background->detach();
    };
    detach_panel(sub_groups_panel_);
    for (auto& [sub_group, panel] : furnitures_panels_)
        detach_panel(panel);
}

// Makes a control slide in from below the screen and leaves it hidden. It must stand at its shown
// place when this is called: a button at (900, 700) is registered with (900, 768) as its hidden
// place and moved there at once. Calling it on a control already hidden would record the hidden
// place as the shown one.
void FurnitureButtonsControl::register_slider(const std::string& name, quobel::Control& control, bool exit_like)
{
    const math::Point2<int> shown = control.position();
    const math::Point2<int> hidden{shown.x, layout_height};
    if (exit_like)
        movers_->add_control_with_config(name, &control, shown, hidden, exit_like_node, manager);
    else
        movers_->add_control(name, &control, shown, hidden);
    control.set_position(hidden);
}

// Builds a button from its layout node in a fixed order: the background first, since it gives the
// extent, then the size and the holder, and the caption last. With measured_in_design_mode set,
// the size is taken from the picture only in design mode, through the holder.
void FurnitureButtonsControl::build_button(gui::ButtonWithSpots& button, const std::string& node,
                                           const std::string& text_key, bool measured_in_design_mode)
{
    const std::string path = path_ + node;
    button.add_spot(gui::make_image_button_spot(path + "/back", manager, image_loader()), 0);
    const math::Point2<int> extent = button.extent();
    // An extent can come out negative, so each side is held at zero or more.
    if (!measured_in_design_mode)
        button.set_dimensions({std::max(extent.x, 0), std::max(extent.y, 0)});
    auto holder = std::make_shared<quobel::PropertyControlHolder>(&button, path, manager);
    if (design_mode_value.value())
        holder->set_dimensions({extent.x, extent.y});
    button.set_holder(holder);
    button.add_spot(gui::make_text_button_spot_with_text(skin_text(text_key), path + "/text", manager, font_loader()),
                    0);
}

// Null without a scene or a hero; the pointer is borrowed from the scene, so callers test it and
// do not keep it.
HeroSceneObject* FurnitureButtonsControl::hero() const
{
    return scene() != nullptr ? scene()->hero().get() : nullptr;
}

FurnituresSceneObject* FurnitureButtonsControl::furnitures() const
{
    return scene() != nullptr ? scene()->furnitures().get() : nullptr;
}

// Points into the scene's home upgrade object, which owns the picture, so it is null whenever that
// object is absent.
SubjectImage* FurnitureButtonsControl::home_image() const
{
    if (scene() == nullptr || !scene()->home_upgrade())
        return nullptr;
    return &scene()->home_upgrade()->home_image;
}

SubjectImage* FurnitureButtonsControl::kitchen_image() const
{
    if (scene() == nullptr || !scene()->home_upgrade())
        return nullptr;
    return &scene()->home_upgrade()->kitchen_image;
}

// Any name other than the alchemy one gives the home picture, including the empty name left after
// going back to the groups.
SubjectImage* FurnitureButtonsControl::picture_of(const std::string& sub_group) const
{
    return sub_group == alchim ? kitchen_image() : home_image();
}

// Counts what this building sells in the sub-group. go_back compares it with 1 to recognise a
// sub-group whose list was skipped on entry.
std::size_t FurnitureButtonsControl::item_count_of(const std::string& sub_group) const
{
    FurnituresSceneObject* catalogue = furnitures();
    if (catalogue == nullptr)
        return 0;
    std::vector<const FurnitureDataProp*> records;
    catalogue->items_of_sub_group(sub_group, building_name(), records);
    return records.size();
}

// The hero's discount is applied before the rounding by whole_price; without a hero the catalogue
// price is rounded as it is. Both the buy button and the payment use this, so the sum shown is the
// sum taken.
float FurnitureButtonsControl::price_of(const FurnitureDataProp& item) const
{
    HeroSceneObject* h = hero();
    return static_cast<float>(whole_price(h != nullptr ? h->discounted_price(item.price, building_name()) : item.price));
}

// Dereferences the scene without a test, so it may be called only on a screen that has one.
std::shared_ptr<BaseImageLoader> FurnitureButtonsControl::image_loader() const
{
    return make_scene_image_loader(*scene());
}

std::shared_ptr<BaseFontLoader> FurnitureButtonsControl::font_loader() const
{
    return gui::make_font_loader(get_game_resources(*scene()));
}

// --- Steps -------------------------------------------------------------------------

void FurnitureButtonsControl::on_sub_group(const std::string& sub_group)
{
    vanto::ScopeProfiler scope("FurnitureButtonsControl::on_sub_group");
    // The wonder shop plays records only into a home that has a player.
    if (building_name() == "lavka_chudes" && sub_group == "patefon") {
        const SubjectImage* home = home_image();
        // A set of -1 means that the part has nothing in it.
        if (home == nullptr || home->get_part_set("media") == -1) {
            // No sub-group is opened here, so this flag is what makes draw_interior show the room
            // beside the refusal.
            show_interior_ = true;
            show_message(skin_text("root/common/@buy_media_player_first"));
            return;
        }
    }
    show_message(u"");
    if (furnitures_panels_.count(sub_group) == 0)
        return;
    // Set before anything is picked, because on_furniture_button uses it to choose the picture and
    // the next step.
    current_sub_group_ = sub_group;
    movers_->hide(sub_groups_mover);
    movers_->show(sub_group_mover(sub_group));
    movers_->show(back_mover);
    show_exit_button(false);
    FurnituresSceneObject* catalogue = furnitures();
    std::vector<const FurnitureDataProp*> records;
    if (catalogue != nullptr)
        catalogue->items_of_sub_group(sub_group, building_name(), records);
    // With one item there is nothing to choose, so it is picked and colouring starts at once. The
    // flag is raised only around on_colorize, which reads it to bring the customizer in to the
    // right-hand position.
    if (records.size() == 1) {
        on_furniture_button(records.front()->name);
        single_furniture_ = true;
        on_colorize();
        single_furniture_ = false;
    }
}

// Previews a piece and offers the next step: buying for an alchemy item, colouring for the rest.
// "divan_2" previews set 1 of the part "divan"; a name without a number from 1 up is still
// selected, but the picture is left in its restored look.
void FurnitureButtonsControl::on_furniture_button(const std::string& name)
{
    vanto::ScopeProfiler scope("FurnitureButtonsControl::on_furniture_button");
    // The earlier pick is put back even when this one shows nothing, so
    // that no preview outlives its pick.
    const int number = name_number(name);
    if (SubjectImage* picture = picture_of(current_sub_group_)) {
        picture->apply_parts();
        if (number >= 1) {
            // Preview is switched on before the part changes; buy later relies on the parts saved
            // during a preview to know what the new piece replaced.
            picture->set_preview(true);
            picture->set_part_set(name_part(name), static_cast<std::uint32_t>(number - 1));
        }
    }
    selected_furniture_ = name;
    zoom_image_->set_shared_image(scene()->scene_image("gui/icons/furnitures/" + name));
    movers_->show(back_mover);
    if (current_sub_group_ == alchim)
        create_buy_button();
    else
        movers_->show(colorize_mover);
    drop_tooltip();
    // Marks the clicked piece as already hovered, so handle does not bring its tooltip back while
    // the cursor rests on it.
    hovered_furniture_ = selected_furniture_;
}

// Rebuilds the buy button for the selected piece, since the price differs from piece to piece. It
// does nothing if the catalogue has no such item in this building.
void FurnitureButtonsControl::create_buy_button()
{
    FurnituresSceneObject* catalogue = furnitures();
    const FurnitureDataProp* record =
        catalogue != nullptr ? catalogue->find_item(building_name(), selected_furniture_) : nullptr;
    if (record == nullptr)
        return;
    const float price = price_of(*record);
    const std::string path = path_ + "/buy";
    // The button is reused between picks, so the spots of the former price have to go first.
    buy_button_.remove_spots();
    buy_button_.add_spot(gui::make_image_button_spot(path + "/back", manager, image_loader()), 0);
    const math::Point2<int> extent = buy_button_.extent();
    buy_button_.set_dimensions({std::max(extent.x, 0), std::max(extent.y, 0)});
    // Read before the rebuild so that a button already on the screen, or on its way in, gets its
    // new price without starting its slide again.
    const bool shown_already = movers_->is_showing(buy_mover) || movers_->is_shown(buy_mover);
    auto holder = std::make_shared<quobel::PropertyControlHolder>(&buy_button_, path, manager);
    if (design_mode_value.value())
        holder->set_dimensions({extent.x, extent.y});
    buy_button_.set_holder(holder);
    buy_button_.add_spot(gui::make_text_button_spot_with_text(skin_text("root/common/@purchase_furniture"),
                                                              path + "/buy_text", manager, font_loader()),
                         0);
    buy_button_.add_spot(
        gui::make_text_button_spot_with_text(float_price_text(price), path + "/price", manager, font_loader()), 0);
    // Registering again would throw a visible button back below the screen.
    if (shown_already)
        return;
    register_slider(buy_mover, buy_button_, true);
    movers_->add_show_blocker(buy_mover, colorize_mover);
    movers_->show(buy_mover);
}

// Checks ownership and money first, then settles everything: replaced items leave, the preview
// becomes the kept look, morale and money change, and the screen returns to the groups. The checks
// come before the first change, so a refusal leaves the hero, the pictures and the owned items as
// they were.
void FurnitureButtonsControl::buy()
{
    vanto::ScopeProfiler scope("FurnitureButtonsControl::buy");
    FurnituresSceneObject* catalogue = furnitures();
    HeroSceneObject* h = hero();
    const FurnitureDataProp* record =
        catalogue != nullptr ? catalogue->find_item(building_name(), selected_furniture_) : nullptr;
    if (record == nullptr || h == nullptr)
        return;
    // An alchemy thing is had once; a piece of the room is sold again, in
    // the colours chosen for it.
    if (current_sub_group_ == alchim && catalogue->has_item(building_name(), selected_furniture_)) {
        show_message(skin_text("root/common/@already_exist"));
        return;
    }
    const float price = price_of(*record);
    // Having exactly the price is enough: 100 with a price of 100 leaves 0 and passes.
    if (h->money() - price < 0.0f) {
        show_message(skin_text("root/common/@not_enough_money"));
        return;
    }
    show_message(u"");
    // The items the previewed parts showed before leave the owned ones: the
    // owned item of this shop whose part and number match, whether its
    // name has the underscore or not.
    for (SubjectImage* picture : {home_image(), kitchen_image()}) {
        if (picture == nullptr)
            continue;
        for (const std::string& part : picture->saved_parts()) {
            const std::int32_t before = picture->saved_part_set(part);
            if (before == -1)
                continue;
            const auto owned = catalogue->owned().find(building_name());
            if (owned == catalogue->owned().end())
                continue;
            std::vector<std::string> gone;
            // Sets count from 0 and names from 1, so a saved set of 1 for "divan" matches an owned
            // "divan_2" or "divan2". The names are gathered first so that the owned set is not
            // changed while it is being walked.
            for (const std::string& name : owned->second)
                if (name_part(name) == part && name_number(name) == before + 1)
                    gone.push_back(name);
            for (const std::string& name : gone)
                catalogue->remove_item(building_name(), name);
        }
    }
    // Both pictures leave preview with the new part in place, and with no saved parts left from
    // before the purchase.
    for (SubjectImage* picture : {home_image(), kitchen_image()}) {
        if (picture == nullptr)
            continue;
        picture->set_preview(false);
        picture->clear_saved_parts();
    }
    // The bonus cannot lift morale above the hero's maximum: 95 with a bonus of 10 and a maximum
    // of 100 gives 100.
    h->params.morale = std::min(h->params.morale + catalogue->morale_bonus(), h->max_morale());
    h->set_money(h->money() - price);
    // Inserted after the removal above, so buying the same piece again in other colours takes its
    // old entry out and still ends with it owned.
    catalogue->owned()[building_name()].insert(selected_furniture_);
    // Both actions go out after the money and the owned items have changed, so whoever handles
    // them finds the purchase done.
    dispatch_action(*scene(), make_money_spent_action(building_name(), price));
    dispatch_action(*scene(), make_furniture_buyed_event(building_name(), selected_furniture_));
    // Leaving colouring only gets back to the sub-group's list, so a second go_back below is
    // needed to reach the groups. Passing false keeps the bought part and its colours, and the
    // flag sends the customizer out to the right.
    if (colorizing_) {
        customizer_leaves_right_ = true;
        go_back(false);
        customizer_leaves_right_ = false;
    }
    go_back(false);
}

// Goes one step back: from colouring to the sub-group's list, or from the list to the groups.
// restore says whether the unbought look is undone, so the back path needs true and a purchase
// needs false.
void FurnitureButtonsControl::go_back(bool restore)
{
    if (colorizing_) {
        // Read while current_sub_group_ is still set, since the second step clears it.
        const bool single = item_count_of(current_sub_group_) == 1;
        if (customizer_leaves_right_ || single)
            movers_->hide(customizer_mover, {}, right_position);
        else
            movers_->hide(customizer_mover);
        movers_->show(colorize_mover);
        movers_->hide(buy_mover);
        movers_->show(sub_group_mover(current_sub_group_));
        colorizing_ = false;
        if (restore) {
            // The sub-group's name is used here as the part's name, while on_colorize takes the
            // part from the item's name, so the two have to agree for the colours to return to the
            // part they came from.
            if (SubjectImage* home = home_image())
                home->set_part_colors(current_sub_group_, colors_before_colorize_);
            // A lone item had its list skipped on entry, so going back skips it too. colorizing_
            // is already false, so this inner call takes the other branch and the recursion ends
            // there.
            if (single)
                go_back(true);
        }
        return;
    }
    // Has to come before current_sub_group_ is cleared, because that name chooses between the home
    // and the kitchen picture.
    if (restore)
        if (SubjectImage* picture = picture_of(current_sub_group_))
            picture->apply_parts();
    // The mover name is built from the sub-group, so it is used only when a panel for that
    // sub-group exists.
    if (furnitures_panels_.count(current_sub_group_) != 0)
        movers_->hide(sub_group_mover(current_sub_group_));
    selected_furniture_.clear();
    current_sub_group_.clear();
    movers_->hide(back_mover);
    movers_->hide(colorize_mover);
    movers_->hide(buy_mover);
    zoom_frame_->hide();
    movers_->show(sub_groups_mover);
    show_exit_button(true);
}

// Puts back both pictures whatever step the screen was left in, so an unbought preview does not
// stay in the home.
void FurnitureButtonsControl::on_close()
{
    if (scene() == nullptr || !scene()->home_upgrade())
        return;
    // Both pointers are valid here, because the test above covers the one thing they depend on
    // besides the scene.
    home_image()->apply_parts();
    kitchen_image()->apply_parts();
}

// Draws nothing until a sub-group has been opened or a refusal has asked for the room. From then
// on the flag stays set, so the picture remains after the return to the groups.
void FurnitureButtonsControl::draw_interior(Kivo::Graphics& graphics, float offset_x, float offset_y)
{
    if (!show_interior_ && current_sub_group_.empty())
        return;
    show_interior_ = true;
    SubjectImage* picture = picture_of(current_sub_group_);
    if (picture == nullptr)
        return;
    if (const std::shared_ptr<Kivo::Image> image = picture->create_image())
        quobel::draw_image(image.get(), &graphics,
                           static_cast<float>(static_cast<int>(static_cast<float>(interior_pos_.x) + offset_x)),
                           static_cast<float>(static_cast<int>(static_cast<float>(interior_pos_.y) + offset_y)));
}

// Builds the zoom frame with the item picture inside it and leaves it hidden.
void FurnitureButtonsControl::create_zoom()
{
    zoom_frame_ = std::make_shared<quobel::StaticImage>();
    zoom_image_ = std::make_shared<quobel::StaticImage>();
    zoom_holder_ = std::make_shared<quobel::PropertyControlHolder>(zoom_frame_.get(), path_ + "/zoom", manager);
    zoom_image_holder_ =
        std::make_shared<quobel::PropertyControlHolder>(zoom_image_.get(), path_ + "/zoom/content", manager);
    if (const std::shared_ptr<Kivo::Image> picture = scene()->scene_image("gui/buttons/object_zoom")) {
        zoom_frame_->set_shared_image(picture);
        if (design_mode_value.value())
            zoom_holder_->set_dimensions({picture->GetWidth(), picture->GetHeight()});
    }
    zoom_frame_->add_child(zoom_image_.get());
    // The content takes the frame's size, so this comes after the frame has received its picture
    // and any design-mode size.
    zoom_image_->set_dimensions(zoom_frame_->dimensions());
    add_child(zoom_frame_.get());
    zoom_frame_->hide();
}

// --- Colouring ---------------------------------------------------------------------

void FurnitureButtonsControl::on_colorize()
{
    vanto::ScopeProfiler scope("FurnitureButtonsControl::on_colorize");
    const int number = name_number(selected_furniture_);
    SubjectImage* home = home_image();
    if (number < 1 || home == nullptr || !customizer_)
        return;
    const std::string part = name_part(selected_furniture_);
    const auto set = static_cast<std::uint32_t>(number - 1);
    applied_colors_.clear();
    home->get_part_colors(part, applied_colors_);
    // Two copies start out equal: this one stays as the colours to return to, while
    // applied_colors_ follows the customizer in on_update.
    colors_before_colorize_ = applied_colors_;
    customizer_->clear_colors();
    for (std::uint32_t k = 0; k < furniture_preset_count; ++k) {
        ColorEntries entries;
        for (const PartColor& color : home->get_default_colors(part, set, k))
            entries.push_back({"", color});
        customizer_->set_colors(entries, k == 0);
    }
    // The customizer opens on the part's present colours, over the
    // channels both have; the others keep the preset's.
    ColorEntries channels = customizer_->colors;
    // The shorter list sets the limit: with three channels and two part colours, the third channel
    // keeps its preset colour.
    for (std::size_t i = 0; i < channels.size() && i < applied_colors_.size(); ++i)
        channels[i].color = applied_colors_[i];
    customizer_->update_colors(channels);
    movers_->show(customizer_mover, single_furniture_ ? right_position : left_position);
    movers_->hide(colorize_mover);
    movers_->hide(sub_group_mover(current_sub_group_));
    colorizing_ = true;
    // A coloured piece can be bought at once. colorizing_ is already true, so buy will know to
    // leave both steps.
    create_buy_button();
}

// Stores the customizer's present colours as the default of the chosen preset for this part and
// set. A negative current set means no preset is chosen, and then nothing is stored.
void FurnitureButtonsControl::on_set_color_default()
{
    SubjectImage* home = home_image();
    const int number = name_number(selected_furniture_);
    if (home == nullptr || number < 1 || customizer_->current_set() < 0)
        return;
    PartColors colors;
    for (const ColorEntry& entry : customizer_->colors)
        colors.push_back(entry.color);
    home->set_default_colors(name_part(selected_furniture_), static_cast<std::uint32_t>(number - 1),
                             static_cast<std::uint32_t>(customizer_->current_set()), colors);
    // Loads all the presets again, so the customizer holds the default just stored.
    on_colorize();
}

// Exports both pictures, as far as they exist, into one folder under the user's data.
void FurnitureButtonsControl::export_part_pngs()
{
    const std::string folder = quobel::user_data_path("exported/furniture");
    for (const SubjectImage* image : {home_image(), kitchen_image()})
        if (image != nullptr)
            image->export_png(folder);
}

// Moves the sliding controls on and, while colouring, carries changed customizer colours over to
// the home picture.
void FurnitureButtonsControl::on_update(float dt)
{
    BuildingContentControl::on_update(dt);
    if (!movers_)
        return;
    movers_->update(dt);
    if (colorizing_) {
        // Only the channels the part's colour list also has are compared
        // and copied.
        PartColors next = applied_colors_;
        // The picture is given colours only when a channel really differs, so frames without a
        // change do not touch it.
        bool changed = false;
        const ColorEntries& channels = customizer_->colors;
        for (std::size_t i = 0; i < channels.size() && i < next.size(); ++i) {
            if (part_colors_differ(channels[i].color, next[i])) {
                next[i] = channels[i].color;
                changed = true;
            }
        }
        if (changed) {
            applied_colors_ = std::move(next);
            if (SubjectImage* home = home_image())
                home->set_part_colors(current_sub_group_, applied_colors_);
        }
    }
    // Outside design mode the visibility is not touched, which keeps the button hidden as the
    // constructor left it.
    if (design_mode_value.value())
        set_color_default_button_.set_visible(colorizing_ && customizer_->hue_slider().visible());
}

// --- Hover -------------------------------------------------------------------------

std::string FurnitureButtonsControl::furniture_under_cursor(const math::Point2<int>& point) const
{
    if (movers_->is_showing(sub_groups_mover) || movers_->is_shown(sub_groups_mover))
        return {};
    for (const auto& [sub_group, panel] : furnitures_panels_) {
        if (!movers_->is_shown(sub_group_mover(sub_group)))
            continue;
        for (const auto& [name, button] : panel.entries)
            if (button->inside(point))
                return name;
    }
    return {};
}

// Applies the same panel conditions as furniture_under_cursor, so handle accepts an event from a
// plate only when that plate could also be hovered.
bool FurnitureButtonsControl::is_furniture_button(const quobel::Control* control) const
{
    if (movers_->is_showing(sub_groups_mover) || movers_->is_shown(sub_groups_mover))
        return false;
    for (const auto& [sub_group, panel] : furnitures_panels_) {
        if (!movers_->is_shown(sub_group_mover(sub_group)))
            continue;
        for (const auto& [name, button] : panel.entries)
            if (button.get() == control)
                return true;
    }
    return false;
}

// Takes position events and the types derived from them, whatever the point; handle sorts out
// those that lie outside the screen.
quobel::AcceptResult FurnitureButtonsControl::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::PositionEvent*>(&event) != nullptr;
}

// tooltip_ is this screen's hold on the tooltip, so it is released here before another is built or
// when the hover ends.
void FurnitureButtonsControl::drop_tooltip()
{
    tooltip_.reset();
}

// Keeps one tooltip in step with the piece under the cursor. It returns true only when the cursor
// has come onto a different piece; leaving a piece, or staying on the same one, returns false.
quobel::HandleResult FurnitureButtonsControl::handle(const quobel::events::Event& event)
{
    vanto::ScopeProfiler scope("FurnitureButtonsControl::handle");
    if (!movers_)
        return false;
    // An event already handled by another control means the cursor is on something else, so the
    // hover ends. This screen and its own plates are let through, as their events still concern
    // the furniture.
    if (const quobel::Control* by = event.handler(); by != nullptr && by != this && !is_furniture_button(by)) {
        drop_tooltip();
        hovered_furniture_.clear();
        return false;
    }
    const auto* moved = dynamic_cast<const quobel::PositionEvent*>(&event);
    if (moved == nullptr)
        return false;
    if (!inside(moved->position())) {
        drop_tooltip();
        hovered_furniture_.clear();
        return false;
    }
    const std::string name = furniture_under_cursor(moved->position());
    // Without this test each movement within one plate would build its tooltip anew.
    if (name == hovered_furniture_)
        return false;
    drop_tooltip();
    hovered_furniture_ = name;
    if (name.empty())
        return false;
    if (FurnituresSceneObject* catalogue = furnitures())
        if (const FurnitureDataProp* record = catalogue->find_item(building_name(), name))
            build_tooltip(*record);
    return true;
}

// The alchemy test comes first, so such an item gets its own text whatever its magic and morale.
// The others get a text that names both gains, magic alone, or the plain one.
std::string FurnitureButtonsControl::description_key(const FurnitureDataProp& item) const
{
    if (item.sub_group == alchim)
        return "root/common/@furniture_desc_alchim";
    if (item.magic > 0.0f && item.morale > 0.0f)
        return "root/common/@furniture_desc_both";
    if (item.magic > 0.0f)
        return "root/common/@furniture_desc_magic";
    return "root/common/@furniture_desc";
}

std::map<std::u16string, std::u16string> FurnitureButtonsControl::description_params(
    const FurnitureDataProp& item) const
{
    // The same magic value fills two places, once times five and once as it is: a magic of 3 gives
    // 15 for %magic% and 3 for %magic_relax%.
    return {{u"%morale%", furniture_decimal(round_to_int(item.morale))},
            {u"%magic%", furniture_decimal(round_to_int(item.magic * 5.0f))},
            {u"%magic_relax%", furniture_decimal(round_to_int(item.magic))}};
}

// Lays out name, price and description as text spots, turns the panel into a tooltip and hands
// that to the scene.
void FurnitureButtonsControl::build_tooltip(const FurnitureDataProp& item)
{
    const std::string path = path_ + "/tooltip";
    quobel::Skin* skin = quobel::Skin::instance();
    gui::SpotsPanel panel;
    panel.add_spot(gui::make_text_spot_with_text(skin_text("root/furniture_names/@" + item.name), path + "/group_text",
                                                 manager, font_loader()));
    TextParams price;
    HeroSceneObject* h = hero();
    set_text_param_float(u"%price%", price, h != nullptr ? h->discounted_price(item.price, building_name()) : item.price);
    // Without a skin there is no pattern to format, so the bare price text is shown.
    panel.add_spot(gui::make_text_spot_with_text(skin ? skin->format_text("root/common/@price_text", price)
                                                      : price[u"%price%"],
                                                 path + "/price_text", manager, font_loader()));
    const std::string key = description_key(item);
    const TextParams params = description_params(item);
    // The alchemy text is taken without parameters; the others have their numbers put in.
    const std::u16string desc =
        item.sub_group == alchim ? skin_text(key) : skin_format(key, params);
    panel.add_spot(gui::make_text_spot_with_text(desc, path + "/desc", manager, font_loader()));
    tooltip_ = make_panel_tooltip(*scene(), panel);
    quobel::QuobelPropertyHolder layout(path, manager);
    const math::Point2<int> centre = layout.get_point("center_top_pos", {512, 500});
    // The layout gives the middle of the top edge, so half the width is taken off x alone: a
    // centre of 512 and a width of 200 put the left edge at 412. The width is known only once the
    // tooltip has been made.
    tooltip_->set_position({centre.x - tooltip_->dimensions().width / 2, centre.y});
    // The action carries a plain pointer, so tooltip_ has to go on owning the tooltip while it is
    // attached.
    dispatch_action(*scene(), make_attach_control_action(tooltip_.get(), 2, 0));
}

} // namespace vanto::quobel_game::vor_lane
