/*
 * Sells colour changes for the hero's skin, hair and eyes, tried out on the hero's own picture
 * before they are paid for. A change button leads to on_change, which closes any open edit, fixes
 * slot and price, and lets start_edit keep the old colours and fill the colour picker. From then
 * on on_update carries each new pick from the picker to the picture. on_pay keeps the result and
 * takes the money, while end_edit puts the old colours back. These methods share edited_slot_,
 * where -1 means that no edit is open.
 */
#include "game/shops/CharacterModificationsButtonsControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/hero/HeroSceneObject.h"
#include "game/hud/HudSupport.h"
#include "game/interface/ColourCustomizer.h"
#include "game/scene/Helpers.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/screens/GameResourceLoaders.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueUpdater.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string char_mod_layout_key = "char_mod";
const std::string body_part = "body";
// The face's skin is the head's first colour; the body's skin slot keeps
// it alike, as the character wizard does.
const std::string head_part = "head";
constexpr std::uint32_t char_mod_preset_count = 4;

// Without a skin the bare digits are returned, so a button still shows its price.
std::u16string char_mod_price_text(std::uint32_t price)
{
    const std::string digits = std::to_string(price);
    const std::u16string value(digits.begin(), digits.end());
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->format_text("root/common/@price", {{u"%price%", value}}) : value;
}

// Where the scene has no game, or the game has no session, the action is dropped without notice.
void char_mod_dispatch(Scene& scene, const logic::BaseAction& action)
{
    if (scene.game() == nullptr || scene.game()->session() == nullptr)
        return;
    scene.dispatcher().dispatch(action);
}

// Indexed by slot, like prices_ and the lists of price keys, text keys and click handlers in the
// constructor. Their order must stay the same and agree with skin_slot, hair_slot and eye_slot, or
// a button would show one price and charge another.
const char* const button_names[3] = {"change_skin", "change_hair", "change_eye"};

} // namespace

// --- The hero's picture ------------------------------------------------------------

// --- The screen --------------------------------------------------------------------

CharacterModificationsButtonsControl::CharacterModificationsButtonsControl(Scene* scene)
    : BuildingContentControl(scene, "morf", char_mod_layout_key), path_(game_screen_layout_path(char_mod_layout_key))
{
    set_dimensions({1024, 768});
    // Leaving here keeps customizer_ and picture_ empty. The later methods and the destructor test
    // for that before they use them.
    if (!has_property_manager(manager) || scene == nullptr)
        return;
    holder_ = std::make_unique<quobel::QuobelPropertyHolder>(path_, manager);
    // The hero's picture, centred at "subject_center_pos" over the
    // "background" image of its node.
    picture_ = std::make_shared<SubjectImageControl>([this] { return hero_image(); }, true);
    picture_props_ = std::make_unique<quobel::QuobelPropertyHolder>(path_ + "/subject_image", manager);
    picture_->set_point(picture_props_->get_point(
        "subject_center_pos", {0, 0},
        properties::make_property_value_updater<math::Point2<int>>(
            [this](math::Point2<int> point) { picture_->set_point(point); })));
    // An empty name, or a scene that is gone, clears the background. The function serves twice:
    // called below with the present value, and handed over as the updater for later ones.
    const auto background = [this](const std::string& name) {
        Scene* owner = this->scene();
        picture_->set_background(owner != nullptr && !name.empty() ? owner->scene_image(name) : nullptr);
    };
    background(picture_props_->text("background", "",
                                    properties::make_property_value_updater<const std::string&>(background)));
    customizer_ = std::make_shared<ColorCustomizerControl>(get_game_resources(*scene), manager,
                                                          "root/gui/color_customizer");

    const char* const price_keys[3] = {"change_skin_price", "change_hair_price", "change_eye_price"};
    for (int slot = 0; slot < 3; ++slot) {
        // This refers to the array element itself, so the updater can keep it beyond this turn of
        // the loop. A new layout price therefore reaches on_change, which reads prices_ when an
        // edit begins.
        float& price = prices_[static_cast<std::size_t>(slot)];
        price = holder_->get_float(price_keys[slot], 10.0f,
                                   properties::make_property_value_updater<float>(
                                       [&price](float value) { price = value; }));
    }

    // A body with fewer colours than the slots cannot change the missing
    // ones.
    PartColors body;
    // With no hero picture the colour list stays empty, and the loop below then disables all three
    // buttons.
    SubjectImage* image = hero_image();
    if (image != nullptr)
        image->get_part_colors(body_part, body);
    HeroSceneObject* h = hero();
    const char* const text_keys[3] = {"root/common/@change_skin", "root/common/@change_hair",
                                      "root/common/@change_eye"};
    void (CharacterModificationsButtonsControl::*const clicks[3])() = {
        &CharacterModificationsButtonsControl::on_change_skin, &CharacterModificationsButtonsControl::on_change_hair,
        &CharacterModificationsButtonsControl::on_change_eye};
    for (int slot = 0; slot < 3; ++slot) {
        const float base = prices_[static_cast<std::size_t>(slot)];
        // on_change works out the charge with the same formula. Change both together, or the label
        // and the amount taken will no longer agree.
        const std::uint32_t shown =
            static_cast<std::uint32_t>(whole_price(h ? h->discounted_price(base, building_name()) : base));
        const std::u16string price = char_mod_price_text(shown);
        gui::ButtonWithSpots& button = change_button(slot);
        build_button(button, button_names[slot], text_keys[slot], &price);
        // Copied out of the local array, because the click handler runs long after the constructor
        // has returned.
        const auto click = clicks[slot];
        button.set_on_click([this, click] { (this->*click)(); });
        add_child(&button);
        // With two body colours, slots 0 and 1 stay usable and the eye button, slot 2, is
        // disabled.
        if (static_cast<std::size_t>(slot) >= body.size())
            button.disable();
    }
    build_button(cancel_edit_, "cancel_edit", "root/common/@cancel_edit", nullptr);
    cancel_edit_.set_on_click([this] { on_cancel_edit(); });

    picture_holder_ = std::make_shared<quobel::PropertyControlHolder>(
        picture_.get(), path_ + "/subject_image", manager, math::Point2<int>{0, 0}, math::Dimensions2<int>{50, 50});
    customizer_holder_ =
        std::make_shared<quobel::PropertyControlHolder>(customizer_.get(), path_ + "/color_customizer", manager);
    add_child(picture_.get());
    picture_->hide();
    add_child(customizer_.get());
    customizer_->hide();
    // The handler is set once here, while build_pay_button renews the button's look for each edit.
    pay_button_.set_on_click([this] { on_pay(); });
    add_child(&pay_button_);
    pay_button_.hide();
    add_child(&cancel_edit_);
    cancel_edit_.hide();
}

CharacterModificationsButtonsControl::~CharacterModificationsButtonsControl()
{
    // This has to come first, while the picture and the controls still exist, so that an unpaid
    // colour does not stay on the hero when the screen goes away in the middle of an edit.
    end_edit();
    // The holders were given plain pointers to the controls, and their updaters call into this
    // object, so they go before the controls do.
    customizer_holder_.reset();
    picture_holder_.reset();
    picture_props_.reset();
    holder_.reset();
    // The buttons are members that were added as children by plain pointer, so they are detached
    // before they are destroyed along with this object.
    for (gui::ButtonWithSpots& button : change_buttons_)
        button.detach();
    pay_button_.detach();
    cancel_edit_.detach();
    if (customizer_)
        customizer_->detach();
    if (picture_)
        picture_->detach();
}

// Looked up on each call instead of being stored, so callers must be ready for null when there is
// no scene or no hero.
HeroSceneObject* CharacterModificationsButtonsControl::hero() const
{
    return scene() != nullptr ? scene()->hero().get() : nullptr;
}

SubjectImage* CharacterModificationsButtonsControl::hero_image() const
{
    HeroSceneObject* h = hero();
    return h != nullptr ? h->image.get() : nullptr;
}

// Serves the three change buttons and the cancel button. A null price leaves out the price text,
// as for cancel.
void CharacterModificationsButtonsControl::build_button(gui::ButtonWithSpots& button, const std::string& name,
                                                        const std::string& text_key, const std::u16string* price)
{
    const std::string path = path_ + "/buttons/" + name;
    auto holder = std::make_shared<quobel::PropertyControlHolder>(&button, path, manager);
    button.set_holder(holder);
    const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(*scene());
    const std::shared_ptr<BaseFontLoader> fonts = gui::make_font_loader(get_game_resources(*scene()));
    button.add_spot(gui::make_image_button_spot(path + "/back", manager, images), 0);
    // The extent is read while the back image is the only spot, so the icon and the texts have no
    // part in the size given to the holder.
    if (design_mode_value.value()) {
        const math::Point2<int> extent = button.extent();
        holder->set_dimensions({extent.x, extent.y});
    }
    button.add_spot(gui::make_image_button_spot(path + "/icon", manager, images), 0);
    button.add_spot(gui::make_text_button_spot_with_text(skin_text(text_key), path + "/text", manager, fonts), 0);
    if (price != nullptr)
        button.add_spot(gui::make_text_button_spot_with_text(*price, path + "/price", manager, fonts), 0);
}

void CharacterModificationsButtonsControl::on_change_skin()
{
    on_change(skin_slot);
}

void CharacterModificationsButtonsControl::on_change_hair()
{
    on_change(hair_slot);
}

void CharacterModificationsButtonsControl::on_change_eye()
{
    on_change(eye_slot);
}

void CharacterModificationsButtonsControl::on_change(int slot)
{
    SubjectImage* image = hero_image();
    PartColors body;
    // start_edit relies on these tests and does not repeat them: it uses the picture without a
    // null check and indexes the body's colours by slot. A slot equal to the number of colours is
    // already out of range.
    if (!customizer_ || image == nullptr || !image->get_part_colors(body_part, body) ||
        static_cast<std::size_t>(slot) >= body.size())
        return;
    show_message(u"");
    // An open edit ends as a cancel ends it, so that its unpaid colour is
    // not taken into the colours the new edit puts back.
    end_edit();
    // These come after end_edit, which hides both.
    picture_->set_visible(true);
    customizer_->set_visible(true);
    const float base = prices_[static_cast<std::size_t>(slot)];
    HeroSceneObject* h = hero();
    // Fixed for the whole edit: the pay button shows this number and on_pay takes it, even if the
    // discount or the layout price changes meanwhile.
    edit_price_ = static_cast<std::uint32_t>(whole_price(h ? h->discounted_price(base, building_name()) : base));
    // start_edit reads the slot and build_pay_button reads the price, so both are set before the
    // calls.
    edited_slot_ = slot;
    start_edit();
    build_pay_button();
}

void CharacterModificationsButtonsControl::start_edit()
{
    SubjectImage* image = hero_image();
    const std::size_t slot = static_cast<std::size_t>(edited_slot_);
    PartColors body;
    image->get_part_colors(body_part, body);
    // Also the value on_update compares the picker with, so it must start as the colour the hero
    // has now.
    edited_color_ = body[slot];
    saved_colors_ = body;
    // Emptied so that nothing remains from an earlier edit. A list that is still empty afterwards
    // tells end_edit to leave the head alone.
    saved_head_colors_.clear();
    image->get_part_colors(head_part, saved_head_colors_);
    // The unpaid colours are a preview: what a save writes of the picture
    // is its look from before the edit.
    if (!image->preview()) {
        // The flag records that this screen began the preview. One that was already on belongs to
        // someone else, and end_preview then leaves it running.
        image->set_preview(true);
        owns_preview_ = true;
    }

    customizer_->clear_colors();
    // The slot's presets of the body's current set; a preset the data
    // lacks is left out.
    const std::int32_t set = image->get_part_set(body_part);
    bool first = true;
    // A negative set has no presets to ask for, so the loop is skipped.
    for (std::uint32_t k = 0; k < char_mod_preset_count && set >= 0; ++k) {
        const PartColors defaults = image->get_default_colors(body_part, static_cast<std::uint32_t>(set), k);
        if (slot >= defaults.size())
            continue;
        customizer_->set_colors({{"", defaults[slot]}}, first);
        first = false;
    }
    // No preset had a colour for this slot, so the hero's present colour is offered as the only
    // entry.
    if (first)
        customizer_->set_colors({{"", edited_color_}}, true);

    // The first entry is given the hero's present colour in place of the preset. Otherwise
    // on_update could take the first preset for a new pick and recolour the hero before the player
    // has touched anything.
    ColorEntries current = customizer_->colors;
    if (!current.empty())
        current.front().color = edited_color_;
    customizer_->update_colors(current);
    if (!customizer_->hue_slider().visible())
        customizer_->select_color();
    // The picker's own way back is closed, because leaving through it would not settle the
    // colours. Pay and cancel do.
    customizer_->back_button.hide();
    customizer_->back_button_disabled = true;
    pay_button_.set_visible(true);
    cancel_edit_.set_visible(true);
}

void CharacterModificationsButtonsControl::build_pay_button()
{
    // The price is part of a text spot, so the button is rebuilt for each edit. Without this
    // removal a second edit would add its spots to those of the first.
    pay_button_.remove_spots();
    const std::string path = path_ + "/buttons/pay_button";
    auto holder = std::make_shared<quobel::PropertyControlHolder>(&pay_button_, path, manager);
    pay_button_.set_holder(holder);
    const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(*scene());
    const std::shared_ptr<BaseFontLoader> fonts = gui::make_font_loader(get_game_resources(*scene()));
    pay_button_.add_spot(gui::make_image_button_spot(path + "/back", manager, images), 0);
    if (design_mode_value.value()) {
        const math::Point2<int> extent = pay_button_.extent();
        holder->set_dimensions({extent.x, extent.y});
    }
    pay_button_.add_spot(gui::make_image_button_spot(path + "/icon", manager, images), 0);
    pay_button_.add_spot(
        gui::make_text_button_spot_with_text(skin_text("root/common/@pay"), path + "/text", manager, fonts), 0);
    pay_button_.add_spot(gui::make_text_button_spot_with_text(char_mod_price_text(edit_price_), path + "/price", manager, fonts),
                         0);
}

void CharacterModificationsButtonsControl::on_update(float dt)
{
    BuildingContentControl::on_update(dt);
    if (edited_slot_ == -1 || !customizer_ || customizer_->colors.empty())
        return;
    const PartColor shown = customizer_->colors.front().color;
    // While the pick stays the same, the update ends here and the picture's colours are not set
    // again.
    if (!part_colors_differ(shown, edited_color_))
        return;
    edited_color_ = shown;
    SubjectImage* image = hero_image();
    PartColors body;
    if (image == nullptr || !image->get_part_colors(body_part, body) ||
        static_cast<std::size_t>(edited_slot_) >= body.size())
        return;
    // The list was read afresh just above and only one entry is replaced. For slot 1, colours {a,
    // b, c} become {a, new, c}.
    body[static_cast<std::size_t>(edited_slot_)] = edited_color_;
    image->set_part_colors(body_part, body);
    PartColors head;
    // Only a skin edit touches the head. Hair and eye edits change the body's list alone.
    if (edited_slot_ == skin_slot && image->get_part_colors(head_part, head) && !head.empty()) {
        head.front() = edited_color_;
        image->set_part_colors(head_part, head);
    }
}

void CharacterModificationsButtonsControl::on_pay()
{
    show_message(u"");
    HeroSceneObject* h = hero();
    if (h == nullptr || edited_slot_ == -1)
        return;
    const float price = static_cast<float>(edit_price_);
    const float left = h->money() - price;
    // Exactly enough is accepted: 50 in hand at a price of 50 leaves 0. With too little, the edit
    // stays open, so the player can still cancel.
    if (left < 0.0f) {
        show_message(skin_text("root/common/@not_enough_money"));
        return;
    }
    h->set_money(left);
    // The preview ends before the actions go out, so a save made in answer to them writes the paid
    // colours and not the look from before the edit.
    end_preview(false);
    char_mod_dispatch(*scene(), logic::BaseAction(character_modified_id));
    char_mod_dispatch(*scene(), make_money_spent_action(building_name(), price));
    // The edit is closed by hand here, because end_edit would put the old colours back after they
    // were paid over.
    edited_slot_ = -1;
    customizer_->hide();
    pay_button_.hide();
    cancel_edit_.hide();
    picture_->hide();
}

void CharacterModificationsButtonsControl::on_cancel_edit()
{
    show_message(u"");
    end_edit();
}

// May be called with no edit open; it then just hides the controls. Cancel, the start of another
// edit and the destructor all come through here.
void CharacterModificationsButtonsControl::end_edit()
{
    if (!customizer_)
        return;
    picture_->hide();
    customizer_->hide();
    pay_button_.hide();
    cancel_edit_.hide();
    if (edited_slot_ == -1)
        return;
    // Cleared before the colours go back, so a further call finds no open edit and does not
    // restore them twice.
    edited_slot_ = -1;
    if (SubjectImage* image = hero_image()) {
        // The whole list from the start of the edit goes back, not just the edited slot.
        image->set_part_colors(body_part, saved_colors_);
        if (!saved_head_colors_.empty())
            image->set_part_colors(head_part, saved_head_colors_);
    }
    end_preview(true);
}

// With restore set, the parts saved for the preview are put back first; without it, the picture
// keeps its present look. Does nothing unless this screen began the preview.
void CharacterModificationsButtonsControl::end_preview(bool restore)
{
    if (!owns_preview_)
        return;
    // Given up even when the picture is gone, so a later call does not end a preview that this
    // screen did not begin.
    owns_preview_ = false;
    SubjectImage* image = hero_image();
    if (image == nullptr)
        return;
    // Put back, the colours equal the saved ones; paid, they are kept.
    if (restore)
        image->restore_parts();
    image->set_preview(false);
    // The saved parts are dropped last, since restore_parts above still needs them.
    image->clear_saved_parts();
}

} // namespace vanto::quobel_game::vor_lane
