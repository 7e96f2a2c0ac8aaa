/*
 * Runs the choice of a room's look in three steps: the group list, the variants of a group, and
 * the colours of one variant. current_group_ and current_part_ hold the step, and the click
 * handlers set them and show or hide buttons to match. A chosen variant goes into the room picture
 * at once, and on_update copies the customizer's colours there when they differ from part_colors_.
 * Apply therefore just closes the editing and announces the repair, while cancel sets the stored
 * variant again. RepairControl owns both the customizer and the groups control, which hangs its
 * edit button on the customizer.
 */
#include "game/building_screens/home/RepairControl.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/interface/ColourCustomizer.h"
#include "game/scene/Helpers.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <cctype>

namespace vanto::quobel_game::vor_lane {

namespace {

// The customizer offers at most this many default-colour slots of a
// variant.
constexpr std::uint32_t preset_slots = 4;

std::shared_ptr<gui::SpotsPanelTextSpot> title_spot(const std::u16string& text, const std::string& path,
                                                    const std::shared_ptr<BaseFontLoader>& fonts)
{
    auto spot = std::make_shared<gui::SpotsPanelTextSpot>(path, manager, fonts);
    spot->set_text(text);
    spot->set_style(title_text_style_path());
    spot->load();
    return spot;
}

// "stena_2" is variant 1 of the part "stena"; a name without a trailing
// number of 1 or more gives -1.
int variant_of(const std::string& name, std::string& part)
{
    // For "stena_2" the scan stops at 6, giving the part "stena" once the underscore is dropped
    // and the number "2", so the result is 1. The cast is needed because isdigit is undefined for
    // negative char values.
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])) != 0)
        --digits;
    part = name.substr(0, digits);
    if (!part.empty() && part.back() == '_')
        part.pop_back();
    const std::string number = name.substr(digits);
    // Nine digits at most: more is no variant any picture has.
    if (number.empty() || number.size() > 9)
        return -1;
    // Nine digits at most keep stoi within a 32-bit int, 999999999 being the largest. "stena_0"
    // ends up as -1, and part has been filled in by then even so.
    const int k = std::stoi(number);
    return k >= 1 ? k - 1 : -1;
}

} // namespace

// --- The panel -----------------------------------------------------------------------

HomeScreenControl::RepairControl::RepairControl(HomeScreenControl& home) : home_screen_(home)
{
    const std::shared_ptr<GameResources> resources =
        home_screen_.scene() != nullptr ? get_game_resources(*home_screen_.scene()) : nullptr;
    customizer_ = std::make_shared<ColorCustomizerControl>(resources, manager, "root/gui/color_customizer");
    // The holder is given a raw pointer to the customizer; it is declared after customizer_ in the
    // class and so is destroyed before it.
    if (has_common_layout())
        customizer_holder_ = std::make_unique<quobel::PropertyControlHolder>(
            customizer_.get(), home_screen_.layout_path() + "/repair_screen/color_customizer", manager,
            math::Point2<int>{0, 0}, customizer_->dimensions());
    // The groups control puts its edit button on the customizer in its constructor, so the
    // customizer has to exist first.
    groups_ = std::make_unique<GroupsControl>(*this);
    set_position({0, 0});
    set_dimensions(quobel::Skin::layout_size());
    add_child(groups_.get());
    add_child(customizer_.get());
    customizer_->hide();
}

HomeScreenControl::RepairControl::~RepairControl()
{
    // The groups go first, as their destructor detaches the edit button from the customizer, which
    // must still be there.
    groups_.reset();
    customizer_->detach();
}

// --- The groups, parts and editing ---------------------------------------------------------

HomeScreenControl::RepairControl::GroupsControl::GroupsControl(RepairControl& repair)
    : repair_(repair), groups_path_(repair.home_screen().layout_path() + "/repair_screen/groups")
{
    HomeScreenControl& home = repair_.home_screen();
    // Without a layout or scene no pictures or texts are made, but the buttons are still created
    // with their handlers, so the steps work the same.
    const bool laid_out = has_common_layout() && home.scene() != nullptr;
    if (laid_out) {
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, groups_path_, manager);
        background_ = home.scene()->scene_image("gui/windows/home_repair_back");
        if (background_ && design_mode_value.value())
            holder_->set_dimensions({background_->GetWidth(), background_->GetHeight()});
        titles_[""].add_spot(title_spot(skin_text("root/screens/titles/@home_repair"),
                                        groups_path_ + "/titles/common/text", home.font_loader()));
    }
    if (const HomeUpgradeSceneObject* object = home.home())
        group_names_ = object->repair_part_names();
    for (const std::string& group : group_names_) {
        if (laid_out)
            titles_[group].add_spot(title_spot(skin_text("root/screens/titles/@home_repair_" + group),
                                               groups_path_ + "/titles/" + group + "/text", home.font_loader()));
        auto button = std::make_shared<gui::ButtonWithSpots>();
        if (laid_out) {
            const std::string path = groups_path_ + "/group_buttons/" + group;
            auto button_holder = std::make_shared<quobel::PropertyControlHolder>(button.get(), path, manager);
            button->set_holder(button_holder);
            button->add_spot(gui::make_image_button_spot(path + "/back", manager, home.image_loader()), 0);
            if (design_mode_value.value()) {
                const math::Point2<int> extent = button->extent();
                button_holder->set_dimensions({std::max(extent.x, 0), std::max(extent.y, 0)});
            }
            button->add_spot(gui::make_image_button_spot(path + "/icon", manager, home.image_loader()), 0);
            button->add_spot(gui::make_text_button_spot(path + "/text", manager, home.font_loader()), 0);
        }
        button->set_on_click([this, group] { on_group_clicked(group); });
        add_child(button.get());
        group_buttons_.push_back(std::move(button));
    }
    build_value_button(back_button_, "/back");
    back_button_.set_on_click([this] { on_groups_back_clicked(); });
    add_child(&back_button_);
    back_button_.hide();
    build_value_button(apply_button_, "/colorize_apply");
    apply_button_.set_on_click([this] { on_apply_clicked(); });
    add_child(&apply_button_);
    apply_button_.hide();
    build_value_button(cancel_button_, "/colorize_cancel");
    cancel_button_.set_on_click([this] { on_cancel_clicked(); });
    add_child(&cancel_button_);
    cancel_button_.hide();
    build_value_button(edit_color_button_, "/edit_color");
    edit_color_button_.set_on_click([this] { on_edit_color_clicked(); });
    // This button is a child of the customizer, not of this control, so it is tied to the lifetime
    // of both.
    repair_.customizer().add_child(&edit_color_button_);
    edit_color_button_.hide();
    build_value_button(set_default_button_, "/set_color_default", skin_text("root/color_customizer/@set_as_default"));
    set_default_button_.set_on_click([this] { on_set_default_clicked(); });
    add_child(&set_default_button_);
    set_default_button_.hide();
}

HomeScreenControl::RepairControl::GroupsControl::~GroupsControl()
{
    drop_part_buttons();
    for (const auto& button : group_buttons_)
        button->detach();
    edit_color_button_.detach();
    for (gui::ButtonWithSpots* button : {&apply_button_, &cancel_button_, &back_button_, &set_default_button_})
        button->detach();
}

// Gives one of the member buttons its holder, back image and text. Without a layout or scene it
// returns early and leaves the button bare, still ready for the handler and parent the constructor
// gives it next.
void HomeScreenControl::RepairControl::GroupsControl::build_value_button(gui::ButtonWithSpots& button,
                                                                         const std::string& node,
                                                                         const std::optional<std::u16string>& text)
{
    HomeScreenControl& home = repair_.home_screen();
    if (!has_common_layout() || home.scene() == nullptr)
        return;
    const std::string path = groups_path_ + node;
    auto holder = std::make_shared<quobel::PropertyControlHolder>(&button, path, manager);
    button.set_holder(holder);
    button.add_spot(gui::make_image_button_spot(path + "/back", manager, home.image_loader()), 0);
    if (design_mode_value.value()) {
        const math::Point2<int> extent = button.extent();
        holder->set_dimensions({std::max(extent.x, 0), std::max(extent.y, 0)});
    }
    // Without a text of its own the spot shows the one its layout names.
    button.add_spot(text ? gui::make_text_button_spot_with_text(*text, path + "/text", manager, home.font_loader())
                         : gui::make_text_button_spot(path + "/text", manager, home.font_loader()),
                    0);
}

SubjectImage* HomeScreenControl::RepairControl::GroupsControl::room() const { return repair_.home_screen().room_image(); }

// The part is tested first because current_group_ stays set while a part is edited.
std::string HomeScreenControl::RepairControl::GroupsControl::state() const
{
    if (!current_part_.empty())
        return "editing";
    return current_group_.empty() ? "groups" : "parts";
}

void HomeScreenControl::RepairControl::GroupsControl::show_group_buttons(bool visible)
{
    for (const auto& button : group_buttons_)
        button->set_visible(visible);
}

void HomeScreenControl::RepairControl::GroupsControl::drop_part_buttons()
{
    for (const auto& button : part_buttons_)
        button->detach();
    part_buttons_.clear();
    part_names_.clear();
}

// Rebuilds the variant list from the room picture. A missing picture, or a group it has no sets
// for, gives an empty list with just the back button.
void HomeScreenControl::RepairControl::GroupsControl::on_group_clicked(const std::string& group)
{
    current_group_ = group;
    back_button_.set_visible(true);
    show_group_buttons(false);
    drop_part_buttons();
    HomeScreenControl& home = repair_.home_screen();
    const SubjectImage* picture = room();
    const std::uint32_t count = picture != nullptr ? picture->part_set_count(group) : 0;
    const bool laid_out = has_common_layout() && home.scene() != nullptr;
    // Names count from 1: three variants of "stena" become "stena_1" to "stena_3", which
    // variant_of turns back into indexes 0 to 2.
    for (std::uint32_t k = 1; k <= count; ++k) {
        const std::string name = group + "_" + std::to_string(k);
        auto button = std::make_shared<gui::ButtonWithSpots>();
        if (laid_out) {
            const std::string path = groups_path_ + "/part_buttons/" + name;
            auto holder = std::make_shared<quobel::PropertyControlHolder>(button.get(), path, manager);
            button->set_holder(holder);
            button->add_spot(gui::make_image_button_spot(path + "/back", manager, home.image_loader()), 0);
            if (design_mode_value.value()) {
                const math::Point2<int> extent = button->extent();
                holder->set_dimensions({std::max(extent.x, 0), std::max(extent.y, 0)});
            }
            button->add_spot(gui::make_image_button_spot(path + "/icon", manager, home.image_loader()), 0);
        }
        button->set_on_click([this, name] { on_part_clicked(name); });
        add_child(button.get());
        part_buttons_.push_back(std::move(button));
        part_names_.push_back(name);
    }
    // A single variant leaves nothing to choose, so editing opens at once; leave_editing skips the
    // list in the same way on the way back.
    if (count == 1)
        on_part_clicked(part_names_.front());
}

// Puts the variant into the picture at once and opens the customizer on it. A malformed name, a
// missing picture or an index past the last variant returns before anything changes.
void HomeScreenControl::RepairControl::GroupsControl::on_part_clicked(const std::string& part_name)
{
    SubjectImage* picture = room();
    std::string part;
    const int variant = variant_of(part_name, part);
    if (picture == nullptr || variant < 0 || static_cast<std::uint32_t>(variant) >= picture->part_set_count(part))
        return;
    // Read before set_part_set overwrites it, or cancel would have just the new variant to go back
    // to.
    previous_set_ = picture->get_part_set(part);
    picture->set_part_set(part, static_cast<std::uint32_t>(variant));
    current_part_ = part;
    current_set_ = variant;
    part_colors_.clear();
    picture->get_part_colors(part, part_colors_);

    ColorCustomizerControl& customizer = repair_.customizer();
    customizer.clear_colors();
    // Only the slots the variant has are offered.
    offered_slots_.clear();
    bool first = true;
    // Slots without default colours are left out, so positions shift: with colours in slots 0 and
    // 2, offered_slots_ is {0, 2} and the customizer's list 1 stands for slot 2. first marks the
    // first list handed over, whichever slot it comes from.
    for (std::uint32_t slot = 0; slot < preset_slots; ++slot) {
        const PartColors defaults = picture->get_default_colors(part, static_cast<std::uint32_t>(variant), slot);
        if (defaults.empty())
            continue;
        ColorEntries entries;
        for (const PartColor& color : defaults)
            entries.push_back({"", color});
        customizer.set_colors(entries, first);
        offered_slots_.push_back(slot);
        first = false;
    }
    ColorEntries current;
    for (const PartColor& color : part_colors_)
        current.push_back({"", color});
    customizer.update_colors(current);
    customizer.set_visible(true);
    back_button_.hide();
    edit_color_button_.set_visible(true);
    apply_button_.set_visible(true);
    cancel_button_.set_visible(true);
}

void HomeScreenControl::RepairControl::GroupsControl::leave_editing()
{
    // An empty current_part_ ends the editing state, and on_update stops sending colours to the
    // picture.
    current_part_.clear();
    current_set_ = -1;
    previous_set_ = -1;
    for (gui::ButtonWithSpots* button : {&apply_button_, &cancel_button_, &edit_color_button_, &set_default_button_})
        button->hide();
    repair_.customizer().hide();
    back_button_.set_visible(true);
    if (part_buttons_.size() == 1)
        on_groups_back_clicked();
}

void HomeScreenControl::RepairControl::GroupsControl::on_apply_clicked()
{
    if (current_part_.empty())
        return;
    // on_part_clicked and on_update have already written the variant and its colours, so nothing
    // is left to store. The state is closed first, so the repair is dispatched with the panel out
    // of editing.
    leave_editing();
    repair_.home_screen().dispatch(logic::BaseAction(home_repaired_id));
    repair_.home_screen().play_sound("home_repaired");
}

void HomeScreenControl::RepairControl::GroupsControl::on_cancel_clicked()
{
    if (current_part_.empty())
        return;
    if (SubjectImage* picture = room()) {
        // No earlier choice: an index beyond the variants removes the part's.
        const std::uint32_t back_to = previous_set_ >= 0 ? static_cast<std::uint32_t>(previous_set_)
                                                        : picture->part_set_count(current_part_);
        // With three variants and nothing chosen before, back_to is 3, one past the last index.
        // This has to precede leave_editing, which clears both the part and the stored variant.
        picture->set_part_set(current_part_, back_to);
    }
    leave_editing();
}

void HomeScreenControl::RepairControl::GroupsControl::on_edit_color_clicked() { repair_.customizer().select_color(); }

// Returns to the group list from either later step. It resets the whole editing state, as
// leave_editing also calls it for a group of one variant.
void HomeScreenControl::RepairControl::GroupsControl::on_groups_back_clicked()
{
    current_group_.clear();
    current_part_.clear();
    current_set_ = -1;
    previous_set_ = -1;
    back_button_.hide();
    show_group_buttons(true);
    drop_part_buttons();
    repair_.customizer().hide();
    for (gui::ButtonWithSpots* button : {&set_default_button_, &apply_button_, &cancel_button_, &edit_color_button_})
        button->hide();
}

void HomeScreenControl::RepairControl::GroupsControl::on_set_default_clicked()
{
    SubjectImage* picture = room();
    ColorCustomizerControl& customizer = repair_.customizer();
    // The customizer's set is an index in the offered list, not the slot.
    const int offered = customizer.current_set();
    if (picture == nullptr || current_part_.empty() || current_set_ < 0 || offered < 0 ||
        static_cast<std::size_t>(offered) >= offered_slots_.size())
        return;
    PartColors colors;
    for (const ColorEntry& entry : customizer.colors)
        colors.push_back(entry.color);
    picture->set_default_colors(current_part_, static_cast<std::uint32_t>(current_set_),
                                offered_slots_[static_cast<std::size_t>(offered)], colors);
    // Opening the part again reloads the preset lists from the picture after the change. The name
    // needs the number from 1, so set 1 of "stena" is opened as "stena_2".
    on_part_clicked(current_part_ + "_" + std::to_string(current_set_ + 1));
}

// Colour changes are found by comparison: each update during editing checks the customizer's
// colours against part_colors_ and sends the full list to the picture on a difference.
void HomeScreenControl::RepairControl::GroupsControl::on_update(float)
{
    ColorCustomizerControl& customizer = repair_.customizer();
    if (current_part_.empty())
        return;
    // Paired up to the shorter list; a list of another length is a change.
    const ColorEntries& channels = customizer.colors;
    // Three channels against two kept colours count as a change at once; lists of equal length are
    // compared until the first difference.
    bool changed = channels.size() != part_colors_.size();
    for (std::size_t i = 0; !changed && i < channels.size(); ++i)
        changed = part_colors_differ(channels[i].color, part_colors_[i]);
    if (changed) {
        // The kept list is renewed even without a picture, so the same difference is not found
        // again on the next update.
        part_colors_.clear();
        for (const ColorEntry& entry : channels)
            part_colors_.push_back(entry.color);
        if (SubjectImage* picture = room())
            picture->set_part_colors(current_part_, part_colors_);
    }
    // The edit button is hidden while the hue slider is visible. The set-default button appears
    // together with the slider in design mode; elsewhere it keeps the hidden state the constructor
    // gave it.
    const bool sliders = customizer.hue_slider().visible();
    edit_color_button_.set_visible(!sliders);
    if (design_mode_value.value())
        set_default_button_.set_visible(sliders);
}

void HomeScreenControl::RepairControl::GroupsControl::on_draw(Kivo::Graphics& graphics)
{
    if (background_)
        quobel::draw_image(background_.get(), &graphics, 0.0f, 0.0f);
    // A group's title stays during editing, since current_group_ is kept. Without a layout the map
    // is empty and no title is drawn.
    const auto title = titles_.find(current_group_);
    if (title != titles_.end())
        title->second.draw(graphics);
}

} // namespace vanto::quobel_game::vor_lane
