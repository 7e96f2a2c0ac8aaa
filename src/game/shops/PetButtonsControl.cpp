/*
 * Runs the pet shop, from picking a pet to trying it on, colouring it and buying it.
 * on_pet_button() notes the pick as a name, a part and a set number, and puts that part on two
 * shared pictures: the pets image behind the zoom, and the home image in preview. buy() makes the
 * tried-on pet an owned one, and both it and the back button end in on_back(), which clears the
 * pick and returns to the sub-groups. During colouring, on_update() carries the customizer's
 * colours over to both pictures. The home image belongs to the scene, so leaving the screen has to
 * settle its preview.
 */
#include "game/shops/PetButtonsControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/catalogues/PetsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/hud/HudSupport.h"
#include "game/interface/ColourCustomizer.h"
#include "game/scene/Helpers.h"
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
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/util/Text.h"

#include <algorithm>
#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string pets_layout_key = "pets";
// How many default colour sets on_colorize() asks for, numbered from 0 to 3.
constexpr std::uint32_t pet_preset_count = 4;

std::u16string pet_decimal(int value)
{
    // Widening char by char is enough here, as to_string() yields only ASCII digits and perhaps a
    // minus sign.
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The part and the number of a pet's name ("ptic_1" and "ptic1" are both
// "ptic" and 1); the number is -1 without one that fits an int.
std::string name_part(const std::string& name)
{
    std::string part = name;
    vanto::strip_trailing_number(part);
    return part;
}

int name_number(const std::string& name)
{
    int number = -1;
    if (!vanto::parse_trailing_number(name, &number))
        return -1;
    return number;
}

} // namespace

ItemEventAction make_pet_buyed_event(const std::string& group, const std::string& item)
{
    return ItemEventAction(pet_buyed_id, group, item);
}

// --- Pieces ------------------------------------------------------------------------

math::Point2<int> PetButtonsControl::CenteredImage::image_position() const
{
    // Half the spare room goes on each side. A picture larger than the control gets a negative
    // offset and overhangs evenly: 140 wide in a control of 100 starts at -20.
    if (!image_)
        return {0, 0};
    return {(dimensions().width - image_->GetWidth()) / 2, (dimensions().height - image_->GetHeight()) / 2};
}

void PetButtonsControl::CenteredImage::on_draw(Kivo::Graphics& graphics)
{
    if (!image_)
        return;
    const math::Point2<int> at = image_position();
    quobel::draw_image(image_.get(), &graphics, static_cast<float>(at.x), static_cast<float>(at.y));
}

// --- The screen --------------------------------------------------------------------

PetButtonsControl::PetButtonsControl(Scene* scene, std::string building)
    : BuildingContentControl(scene, std::move(building), pets_layout_key), path_(game_screen_layout_path(pets_layout_key))
{
    set_dimensions({1024, 768});
    // Stopping here leaves holder_, customizer_ and the zoom pointers null. The destructor tests
    // holder_ and on_update() tests customizer_ for that case, so holder_ must stay the first
    // piece built.
    if (!has_property_manager(manager) || scene == nullptr)
        return;
    holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager, math::Point2<int>{0, 0},
                                                             math::Dimensions2<int>{1024, 768});
    customizer_ = std::make_shared<ColorCustomizerControl>(get_game_resources(*scene), manager,
                                                          "root/gui/color_customizer");
    customizer_holder_ = std::make_unique<quobel::PropertyControlHolder>(
        customizer_.get(), path_ + "/color_customizer", manager, math::Point2<int>{0, 0}, customizer_->dimensions());

    create_sub_groups_panel();
    create_zoom();
    quobel::QuobelPropertyHolder layout(path_, manager);
    // The present value is passed as the fallback, so a layout without this point keeps the
    // default position.
    interior_pos_ = layout.get_point("interior_pos", interior_pos_);

    build_button(back_button_, "/back_button", "root/common/@back", false);
    build_button(colorize_button_, "/colorize_button", "root/common/@pet_colorize", false);
    build_button(cancel_colorize_button_, "/cancel_colorize_button", "root/common/@cancel_colorize", false);
    build_button(set_color_default_button_, "/set_color_default", "root/color_customizer/@set_as_default", true);
    build_button(edit_color_button_, "/edit_color", "root/color_customizer/@edit", true);
    // The edit button is a child of the customizer, not of the screen, so it comes and goes with
    // it. That is why the list below leaves it out and the destructor detaches it separately.
    edit_color_button_.set_on_click([this] { customizer_->select_color(); });
    customizer_->add_child(&edit_color_button_);

    back_button_.set_on_click([this] { on_back(); });
    buy_button_.set_on_click([this] { buy(); });
    colorize_button_.set_on_click([this] { on_colorize(); });
    cancel_colorize_button_.set_on_click([this] { on_cancel_colorize(); });
    set_color_default_button_.set_on_click([this] { on_set_color_default(); });
    // All of these start hidden, because they only make sense once a pet is picked. The buy button
    // has no spots yet; rebuild_buy_button() fills it in for each pick.
    for (quobel::Control* child : std::initializer_list<quobel::Control*>{
             &back_button_, &buy_button_, &colorize_button_, &cancel_colorize_button_, &set_color_default_button_,
             customizer_.get()}) {
        add_child(child);
        child->hide();
    }
}

// An early return in the constructor left the zoom pointers null, so there is nothing to take
// apart and dereferencing them would fail. Otherwise the home picture is settled first, while the
// scene can still be reached, and then the children are detached before the members that own them
// go.
PetButtonsControl::~PetButtonsControl()
{
    if (!holder_)
        return;
    on_close();
    drop_tooltip();
    edit_color_button_.detach();
    for (quobel::Control* child : std::initializer_list<quobel::Control*>{
             &back_button_, &buy_button_, &colorize_button_, &cancel_colorize_button_, &set_color_default_button_,
             customizer_.get()})
        child->detach();
    // Released while the customizer whose bare pointer it was given still exists.
    customizer_holder_.reset();
    zoom_image_->detach();
    zoom_frame_->detach();
    for (auto* panel : {&sub_groups_panel_}) {
        for (auto& [name, button] : panel->buttons)
            button->detach();
        panel->drawer->detach();
    }
    // Each panel's buttons leave before the drawer that shows them.
    for (auto& [sub_group, panel] : pets_panels_) {
        for (auto& [name, button] : panel.buttons)
            button->detach();
        panel.drawer->detach();
    }
}

// Adds the back, then the text, and the order matters: the size is taken while the back is the
// only spot, so a long text does not enlarge the button. With holder_first the size is left to the
// layout holder, unless design mode is on.
void PetButtonsControl::build_button(gui::ButtonWithSpots& button, const std::string& node,
                                     const std::string& text_key, bool holder_first)
{
    const std::string path = path_ + node;
    auto holder = std::make_shared<quobel::PropertyControlHolder>(&button, path, manager);
    button.add_spot(gui::make_image_button_spot(path + "/back", manager, image_loader()), 0);
    if (!holder_first || design_mode_value.value()) {
        const math::Point2<int> extent = button.extent();
        holder->set_dimensions({extent.x, extent.y});
    }
    button.set_holder(holder);
    button.add_spot(gui::make_text_button_spot_with_text(skin_text(text_key), path + "/text", manager, font_loader()),
                    0);
}

// The scene owns the object, so callers ask for it anew each time and check for null instead of
// keeping the pointer.
HeroSceneObject* PetButtonsControl::hero() const
{
    return scene() != nullptr ? scene()->hero().get() : nullptr;
}

PetsSceneObject* PetButtonsControl::pets() const
{
    return scene() != nullptr ? scene()->pets().get() : nullptr;
}

// Points into the home upgrade object and is valid only as long as that is; null without a scene
// or without home upgrades.
SubjectImage* PetButtonsControl::home_image() const
{
    if (scene() == nullptr || !scene()->home_upgrade())
        return nullptr;
    return &scene()->home_upgrade()->home_image;
}

SubjectImage* PetButtonsControl::pets_image() const
{
    PetsSceneObject* catalogue = pets();
    return catalogue != nullptr ? &catalogue->pets_image() : nullptr;
}

float PetButtonsControl::price_of(const PetDataProp& pet) const
{
    HeroSceneObject* h = hero();
    // The discounted price itself: a fraction stays, and a price below 0
    // pays the hero.
    return h != nullptr ? h->discounted_price(pet.price, building_name()) : pet.price;
}

std::shared_ptr<BaseImageLoader> PetButtonsControl::image_loader() const
{
    return make_scene_image_loader(*scene());
}

std::shared_ptr<BaseFontLoader> PetButtonsControl::font_loader() const
{
    return gui::make_font_loader(get_game_resources(*scene()));
}

void PetButtonsControl::create_zoom()
{
    zoom_frame_ = std::make_shared<quobel::StaticImage>();
    zoom_image_ = std::make_shared<CenteredImage>();
    zoom_holder_ = std::make_shared<quobel::PropertyControlHolder>(zoom_frame_.get(), path_ + "/zoom", manager);
    zoom_image_holder_ =
        std::make_shared<quobel::PropertyControlHolder>(zoom_image_.get(), path_ + "/zoom/content", manager);
    // The frame picture is optional. Without it the zoom still exists and shows the pet alone, so
    // later code can use the zoom pointers unchecked.
    if (const std::shared_ptr<Kivo::Image> picture = scene()->scene_image("gui/buttons/object_zoom")) {
        zoom_frame_->set_shared_image(picture);
        if (design_mode_value.value())
            zoom_holder_->set_dimensions({picture->GetWidth(), picture->GetHeight()});
    }
    zoom_frame_->add_child(zoom_image_.get());
    add_child(zoom_frame_.get());
    zoom_frame_->hide();
}

// The zoom shows a rendered picture and not a live view, so this has to run after each change of
// part or colour. Only the picked part is rendered, and without a pets image the zoom is emptied.
void PetButtonsControl::refresh_zoom()
{
    const SubjectImage* picture = pets_image();
    zoom_image_->set_image(picture != nullptr ? picture->render_parts({pet_part_}, true) : nullptr);
}

// The price differs from pet to pet, so the button is built anew for each pick. Without removing
// the spots first, the new ones would pile up on those of the pet before.
void PetButtonsControl::rebuild_buy_button(float price)
{
    buy_button_.remove_spots();
    const std::string path = path_ + "/buy";
    buy_button_.add_spot(gui::make_image_button_spot(path + "/back", manager, image_loader()), 0);
    auto holder = std::make_shared<quobel::PropertyControlHolder>(&buy_button_, path, manager);
    const math::Point2<int> extent = buy_button_.extent();
    // Taken before the two texts are added, so the size is that of the back alone; negative
    // extents are raised to 0.
    buy_button_.set_dimensions({std::max(extent.x, 0), std::max(extent.y, 0)});
    if (design_mode_value.value())
        holder->set_dimensions({extent.x, extent.y});
    buy_button_.set_holder(holder);
    buy_button_.add_spot(gui::make_text_button_spot_with_text(skin_text("root/common/@purchase_pet"),
                                                              path + "/buy_text", manager, font_loader()),
                         0);
    buy_button_.add_spot(
        gui::make_text_button_spot_with_text(float_price_text(price), path + "/price", manager, font_loader()), 0);
}

void PetButtonsControl::on_pet_button(const std::string& pet)
{
    vanto::ScopeProfiler scope("PetButtonsControl::on_pet_button");
    show_message(u"");
    selected_pet_ = pet;
    pet_part_ = name_part(pet);
    const int number = name_number(pet);
    // Names count from 1 and sets from 0: "ptic_3" is the part "ptic" with set 2. A name with no
    // number, or with 0, gives -1, which stands for no set.
    pet_set_ = number >= 1 ? number - 1 : -1;
    PetsSceneObject* catalogue = pets();
    const PetDataProp* record = catalogue != nullptr ? catalogue->find_item(building_name(), pet) : nullptr;
    // A pet without a record shows a price of 0, but buy() finds no record for it either and
    // returns without selling.
    rebuild_buy_button(record != nullptr ? price_of(*record) : 0.0f);
    buy_button_.set_visible(true);
    back_button_.set_visible(true);
    // The part "elem" is not offered for colouring; on_cancel_colorize() repeats the test when it
    // brings the button back.
    colorize_button_.set_visible(pet_part_ != "elem");
    // A colouring of the earlier pick ends with it.
    cancel_colorize_button_.hide();
    customizer_->hide();

    // A set that is none clears the part's choice.
    const auto set = static_cast<std::uint32_t>(pet_set_);
    // For a pet_set_ of -1 the cast above gives 4294967295, and that is what both pictures
    // receive.
    SubjectImage* picture = pets_image();
    if (picture != nullptr)
        picture->set_part_set(pet_part_, set);
    refresh_zoom();
    zoom_frame_->set_visible(true);
    if (SubjectImage* home = home_image()) {
        // Preview mode is turned on before any part changes. buy() later asks the saved parts what
        // the home showed before the trial.
        home->set_preview(true);
        home->set_part_set(pet_part_, set);
        // The home copy takes over the colours the pets image has for this part, so the zoom and
        // the room agree. If the part has no colours there, the home keeps its own.
        PartColors colors;
        if (picture != nullptr && picture->get_part_colors(pet_part_, colors))
            home->set_part_colors(pet_part_, colors);
        // Picking this part also puts "pole" on its set 0. It happens within the same preview, so
        // it is kept or dropped together with the pick.
        if (pet_part_ == "ptic")
            home->set_part_set("pole", 0);
    }
    drop_tooltip();
    // The cursor still rests on the clicked button. Noting it as hovered makes handle() see no
    // change, so the tooltip just dropped does not come straight back on the next move.
    hovered_pet_ = pet;
}

// The checks run first and leave everything as it was: a known pet and a hero, enough money, not
// owned yet. After them the replaced pets go, the new one is entered, the events are sent and the
// screen returns to the sub-groups.
void PetButtonsControl::buy()
{
    vanto::ScopeProfiler scope("PetButtonsControl::buy");
    PetsSceneObject* catalogue = pets();
    HeroSceneObject* h = hero();
    const PetDataProp* record = catalogue != nullptr ? catalogue->find_item(building_name(), selected_pet_) : nullptr;
    if (record == nullptr || h == nullptr)
        return;
    const float price = price_of(*record);
    // Money equal to the price is enough. A price below 0 passes too and adds to the purse: 10
    // money and a price of -5 leave 15.
    if (h->money() - price < 0.0f) {
        show_message(skin_text("root/common/@not_enough_money"));
        return;
    }
    // Tested before the replacement below, which might otherwise remove the very pet being bought
    // again.
    if (catalogue->has_item(building_name(), selected_pet_)) {
        show_message(skin_text("root/common/@already_exist"));
        return;
    }
    show_message(u"");
    // The pets the previewed parts showed before leave the owned ones: the
    // owned pet of this shop whose part and number match, whether its name
    // has the underscore or not.
    if (SubjectImage* home = home_image()) {
        for (const std::string& part : home->saved_parts()) {
            // The saved set counts from 0 and the name from 1, hence the + 1 in the comparison: a
            // saved set of 1 matches both "ptic_2" and "ptic2". A part that showed nothing has -1
            // and replaces no pet.
            const std::int32_t before = home->saved_part_set(part);
            if (before == -1)
                continue;
            const auto owned = catalogue->owned().find(building_name());
            if (owned == catalogue->owned().end())
                continue;
            // The names are collected first and removed afterwards, because removing from the
            // owned set while walking it would break the loop's iterator.
            std::vector<std::string> gone;
            for (const std::string& name : owned->second)
                if (name_part(name) == part && name_number(name) == before + 1)
                    gone.push_back(name);
            for (const std::string& name : gone)
                catalogue->remove_item(building_name(), name);
        }
    }
    // The bonus comes from the catalogue and is the same whichever pet is bought. It is capped: 98
    // with a bonus of 5 and a maximum of 100 gives 100.
    h->params.morale = std::min(h->params.morale + catalogue->morale_bonus(), h->max_morale());
    h->set_money(h->money() - price);
    // The index operator creates this shop's entry on the first purchase. The insertion follows
    // the removals, so the new pet cannot be among those taken out.
    catalogue->owned()[building_name()].insert(selected_pet_);
    // Sent once the money and the owned pets are up to date, so whoever handles the events finds
    // the finished purchase.
    dispatch_action(*scene(), make_money_spent_action(building_name(), price));
    dispatch_action(*scene(), make_pet_buyed_event(building_name(), selected_pet_));
    if (SubjectImage* home = home_image()) {
        // This must come before on_back(), which applies the home's parts: by then the trial has
        // to be over and the earlier look forgotten, or the purchase would be treated like a pet
        // that was only tried on.
        home->set_preview(false);
        home->clear_saved_parts();
    }
    on_back();
}

// The common end of a visit to a sub-group, whether the pet was bought or not. The home's parts
// are settled while the pick is still known, and then the pick is cleared.
void PetButtonsControl::on_back()
{
    show_message(u"");
    if (SubjectImage* home = home_image())
        home->apply_parts();
    pet_set_ = -1;
    pet_part_.clear();
    // The open panel is found by current_sub_group_, so it must be hidden before that name is
    // cleared. Using find() avoids adding an empty panel, with a null drawer, for an unknown name.
    if (const auto found = pets_panels_.find(current_sub_group_); found != pets_panels_.end())
        found->second.drawer->hide();
    selected_pet_.clear();
    current_sub_group_.clear();
    for (quobel::Control* control : std::initializer_list<quobel::Control*>{
             customizer_.get(), &back_button_, &buy_button_, &colorize_button_, &cancel_colorize_button_,
             zoom_frame_.get()})
        control->hide();
    if (sub_groups_panel_.drawer)
        sub_groups_panel_.drawer->set_visible(true);
}

// Leaves the pick and the controls alone and only settles the home image. The destructor calls it
// too, so a screen that goes away in mid-trial leaves no preview behind.
void PetButtonsControl::on_close()
{
    if (SubjectImage* home = home_image())
        home->apply_parts();
}

void PetButtonsControl::draw_interior(Kivo::Graphics& graphics, float offset_x, float offset_y)
{
    if (!show_interior_)
        return;
    SubjectImage* home = home_image();
    if (home == nullptr)
        return;
    // The position and the moving offset are summed first and then cut to whole pixels, towards
    // zero: 10 plus 0.75 draws at 10.
    if (const std::shared_ptr<Kivo::Image> picture = home->create_image())
        quobel::draw_image(picture.get(), &graphics,
                           static_cast<float>(static_cast<int>(static_cast<float>(interior_pos_.x) + offset_x)),
                           static_cast<float>(static_cast<int>(static_cast<float>(interior_pos_.y) + offset_y)));
}

// --- Colouring ---------------------------------------------------------------------

void PetButtonsControl::on_colorize()
{
    SubjectImage* picture = pets_image();
    if (picture == nullptr || !customizer_ || pet_part_.empty())
        return;
    back_button_.hide();
    colorize_button_.hide();
    cancel_colorize_button_.set_visible(true);
    customizer_->clear_colors();
    // Emptied before the query, so a part without colours leaves an empty list and not the colours
    // of an earlier pet. on_update() compares the customizer with this list, and the copy below is
    // what cancelling returns to.
    applied_colors_.clear();
    picture->get_part_colors(pet_part_, applied_colors_);
    colors_before_colorize_ = applied_colors_;
    // A colour set the variant lacks is left out.
    bool first = true;
    // With no set picked the loop does not run, which also keeps -1 out of the unsigned cast.
    for (std::uint32_t k = 0; k < pet_preset_count && pet_set_ >= 0; ++k) {
        const PartColors defaults = picture->get_default_colors(pet_part_, static_cast<std::uint32_t>(pet_set_), k);
        if (defaults.empty())
            continue;
        ColorEntries entries;
        for (const PartColor& color : defaults)
            entries.push_back({"", color});
        // The flag marks the first set that is really added, not number 0: if set 0 is empty and
        // set 1 is not, set 1 gets it.
        customizer_->set_colors(entries, first);
        first = false;
    }
    customizer_->set_visible(true);
}

// Ends the colouring but keeps the pet picked, so it can still be bought. Hiding the customizer
// stops on_update() from copying its colours over the restored ones.
void PetButtonsControl::on_cancel_colorize()
{
    back_button_.set_visible(true);
    colorize_button_.set_visible(pet_part_ != "elem");
    cancel_colorize_button_.hide();
    customizer_->hide();
    set_pet_colors(colors_before_colorize_);
    refresh_zoom();
}

void PetButtonsControl::on_set_color_default()
{
    SubjectImage* picture = pets_image();
    // Both numbers are cast to unsigned below, so a missing pet set or colour set has to be turned
    // away here.
    if (picture == nullptr || pet_set_ < 0 || customizer_->current_set() < 0)
        return;
    PartColors colors;
    for (const ColorEntry& entry : customizer_->colors)
        colors.push_back(entry.color);
    picture->set_default_colors(pet_part_, static_cast<std::uint32_t>(pet_set_),
                                static_cast<std::uint32_t>(customizer_->current_set()), colors);
    // Starts the colouring afresh so that the customizer is refilled with the defaults, including
    // the set just stored.
    on_colorize();
}

// Writes to both pictures so that the zoom and the room stay alike. Each keeps the length of its
// own colour list: with three colours in the picture and two given, the third stays as it was, and
// an empty list changes nothing. The caller has to refresh the zoom.
void PetButtonsControl::set_pet_colors(const PartColors& colors)
{
    for (SubjectImage* picture : {pets_image(), home_image()}) {
        PartColors shown;
        if (picture == nullptr || !picture->get_part_colors(pet_part_, shown))
            continue;
        for (std::size_t i = 0; i < shown.size() && i < colors.size(); ++i)
            shown[i] = colors[i];
        picture->set_part_colors(pet_part_, shown);
    }
}

void PetButtonsControl::on_update(float dt)
{
    BuildingContentControl::on_update(dt);
    // Null when the constructor stopped early.
    if (!customizer_)
        return;
    if (customizer_->visible()) {
        // Only the channels the part's colour list also has are compared
        // and copied.
        bool changed = false;
        const ColorEntries& channels = customizer_->colors;
        for (std::size_t i = 0; i < channels.size() && i < applied_colors_.size(); ++i) {
            if (part_colors_differ(channels[i].color, applied_colors_[i])) {
                applied_colors_[i] = channels[i].color;
                changed = true;
            }
        }
        // The customizer is polled on each update, but the pictures are recoloured and the zoom
        // rendered again only when a channel has moved.
        if (changed) {
            set_pet_colors(applied_colors_);
            refresh_zoom();
        }
    }
    if (design_mode_value.value())
        set_color_default_button_.set_visible(customizer_->visible() && customizer_->hue_slider().visible());
    // The edit button is the counterpart of the hue slider: it shows while the customizer is open
    // without the slider, and its click calls select_color().
    edit_color_button_.set_visible(customizer_->visible() && !customizer_->hue_slider().visible());
}

// --- Hover -------------------------------------------------------------------------

std::string PetButtonsControl::pet_under_cursor(const math::Point2<int>& point) const
{
    // While the sub-groups are on show no pet can be hovered. The empty name returned here means
    // "no pet" to handle().
    if (sub_groups_panel_.drawer && sub_groups_panel_.drawer->visible())
        return {};
    for (const auto& [sub_group, panel] : pets_panels_) {
        if (!panel.drawer->visible())
            continue;
        for (const auto& [name, button] : panel.buttons)
            if (button->inside(point))
                return name;
    }
    return {};
}

// Follows the same visibility rules as pet_under_cursor(), so a button in a hidden panel does not
// count as a pet button.
bool PetButtonsControl::is_pet_button(const quobel::Control* control) const
{
    if (sub_groups_panel_.drawer && sub_groups_panel_.drawer->visible())
        return false;
    for (const auto& [sub_group, panel] : pets_panels_) {
        if (!panel.drawer->visible())
            continue;
        for (const auto& [name, button] : panel.buttons)
            if (button.get() == control)
                return true;
    }
    return false;
}

quobel::AcceptResult PetButtonsControl::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::PositionEvent*>(&event) != nullptr;
}

void PetButtonsControl::drop_tooltip()
{
    tooltip_.reset();
}

quobel::HandleResult PetButtonsControl::handle(const quobel::events::Event& event)
{
    vanto::ScopeProfiler scope("PetButtonsControl::handle");
    // Another control took the event, so the hover ends. An event with no handler, or handled by
    // the screen itself, goes on to the position test.
    if (const quobel::Control* by = event.handler(); by != nullptr && by != this && !is_pet_button(by)) {
        drop_tooltip();
        hovered_pet_.clear();
        return false;
    }
    const auto* moved = dynamic_cast<const quobel::PositionEvent*>(&event);
    if (moved == nullptr)
        return false;
    if (!inside(moved->position())) {
        drop_tooltip();
        hovered_pet_.clear();
        return false;
    }
    const std::string name = pet_under_cursor(moved->position());
    // The same pet as before keeps its tooltip, and moving from one empty spot to another does
    // nothing.
    if (name == hovered_pet_)
        return false;
    drop_tooltip();
    // Stored even if no record is found below, so the lookup is not repeated on each move over the
    // same button.
    hovered_pet_ = name;
    PetsSceneObject* catalogue = pets();
    if (!name.empty() && catalogue != nullptr)
        if (const PetDataProp* record = catalogue->find_item(building_name(), name))
            build_tooltip(*record);
    return false;
}

std::u16string PetButtonsControl::pet_description(const PetDataProp& pet) const
{
    // Five times the pet's own value, as the nights count it.
    TextParams morale;
    // A pet with a morale of 0.4 is described as giving 2. Without a skin the bare number stands
    // in for the whole text.
    set_text_param_wstring(morale, u"%morale%", pet_decimal(round_to_int(pet.morale * 5.0f)));
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->format_text("root/common/@pet_desc", morale) : morale[u"%morale%"];
}

void PetButtonsControl::build_tooltip(const PetDataProp& pet)
{
    const std::string path = path_ + "/tooltip";
    gui::SpotsPanel panel;
    panel.add_spot(gui::make_text_spot_with_text(skin_text("root/pet_names/@" + pet.name), path + "/group_text",
                                                 manager, font_loader()));
    quobel::Skin* skin = quobel::Skin::instance();
    TextParams price;
    // Taken from price_of(), as in buy(), so the tooltip names the price that will be charged.
    set_text_param_float(u"%price%", price, price_of(pet));
    panel.add_spot(gui::make_text_spot_with_text(skin ? skin->format_text("root/common/@price_text", price)
                                                      : price[u"%price%"],
                                                 path + "/price_text", manager, font_loader()));
    panel.add_spot(gui::make_text_spot_with_text(pet_description(pet), path + "/desc", manager, font_loader()));
    tooltip_ = make_panel_tooltip(*scene(), panel);
    quobel::QuobelPropertyHolder layout(path, manager);
    const math::Point2<int> corner = layout.get_point("left_bottom_pos", {100, 500});
    // The layout gives the lower left corner, while the position is the upper left one and y grows
    // downwards. With the fallback of 100, 500 and a height of 120 the tooltip is placed at 100,
    // 380, so longer texts grow upwards.
    tooltip_->set_position({corner.x, corner.y - tooltip_->dimensions().height});
    dispatch_action(*scene(), make_attach_control_action(tooltip_.get(), 2, 0));
}

} // namespace vanto::quobel_game::vor_lane
