/*
 * Runs the panel shown before a duel, where the player changes clothes and picks up to two items
 * to take along. The picks live in choice_1_ and choice_2_; a click changes them, refreshes the
 * two choice buttons at once and sets items_dirty_, and the next on_update rebuilds the list.
 * Clothing changes take the same deferred way through summary_dirty_ to the skill summary.
 * begin_duel hands the picks to the duel only if it has really begun, then asks the scene to close
 * the screen. Leaving merely raises close_requested, which the panel's owner polls and clears.
 */
#include "game/duel_screens/DuelPreparationScreen.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/ClothingsSceneObject.h"
#include "game/catalogues/GoodsSceneObject.h"
#include "game/duel/DuelIds.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/ClothingChangeControl.h"
#include "game/interface/GoodsTooltip.h"
#include "game/scene/Helpers.h"
#include "game/interface/SkinLookups.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneResources.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/Identifiers.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueUpdater.h"

#include <algorithm>
#include <map>

namespace vanto::quobel_game::vor_lane {

namespace {

// Used both by the control that changes the clothes and by rebuild_summary, so the summary counts
// the same clothes the player changes here.
const char* const clothing_group = "atelie";
const char* const clothing_layout = "root/gui/change_clothing";
constexpr int escape_key = 27;

bool duel_preparation_common_layout()
{
    return quobel::PropertyManagers::find_by_id(common_property_manager_id) != nullptr;
}

// The scene's pictures; none without a scene.
std::shared_ptr<BaseImageLoader> scene_pictures(const Scene* scene)
{
    return scene ? make_scene_image_loader(*scene) : make_scene_image_loader(std::shared_ptr<SceneResourcesObject>());
}

// Ties the control to its layout node. Without the layouts' manager the holder is null, which the
// callers take to mean a control that works but has no looks.
std::shared_ptr<quobel::PropertyControlHolder> place(quobel::Control& control, const std::string& node)
{
    if (!duel_preparation_common_layout())
        return nullptr;
    return std::make_shared<quobel::PropertyControlHolder>(&control, node, common_property_manager_id);
}

} // namespace

const std::string& prepare_duel_layout_path()
{
    // Built on the first call and kept for the program's life, so callers may hold on to the
    // reference, as the constructor does.
    static const std::string path = game_screen_layout_path("duel") + "/prepare_screen";
    return path;
}

PrepareDuelScreenControl::PrepareDuelScreenControl(Scene* scene, std::string building_key)
    : BuildingContentControl(scene, "stadion", "duel/prepare_screen"), building_key_(std::move(building_key))
{
    const std::string& path = prepare_duel_layout_path();
    // The clothes need a scene with a catalogue and the layouts. Where one of them is missing the
    // pointer stays null, and the code below tests it before adding the child.
    if (scene != nullptr && scene->clothings() && duel_preparation_common_layout()) {
        clothing_control_ = std::make_unique<ChangeClothingControl>(*scene->clothings(), clothing_group,
                                                                    clothing_layout, common_property_manager_id);
        clothing_holder_ = place(*clothing_control_, path + "/change_clothing");
    }

    items_holder_ = place(items_back_, path + "/items");
    view_holder_ = place(items_view_, path + "/items/panel");
    scroll_holder_ = place(items_scroll_, path + "/items/scroll");

    if (duel_preparation_common_layout()) {
        layout_ = std::make_unique<quobel::QuobelPropertyHolder>(path, common_property_manager_id);
        using properties::make_value_updater;
        back_anim_pos_ = layout_->get_point("back_anim_pos", {0, 0}, make_value_updater(back_anim_pos_));
        back_anim_speed_k_ = layout_->get_float("back_anim_speed_k", 1.0f, make_value_updater(back_anim_speed_k_));
        is_own_exit_button_pos_ =
            layout_->get_bool("is_own_exit_button_pos", false, make_value_updater(is_own_exit_button_pos_));
        // Read only when the layout asks for a place of its own; otherwise own_exit_button_pos
        // reports false and the value is not used.
        if (is_own_exit_button_pos_)
            own_exit_button_pos_ =
                layout_->get_point("own_exit_button_pos", {0, 0}, make_value_updater(own_exit_button_pos_));
        opponent_image_pos_ =
            layout_->get_point("opponent_image_pos", {0, 0}, properties::make_value_updater(opponent_image_pos_));
    }

    std::shared_ptr<GameResources> game_resources = scene ? get_game_resources(*scene) : nullptr;
    std::shared_ptr<BaseImageLoader> images =
        scene_pictures(scene);
    background_ = images->load("gui/windows/prepare_duel_back");
    if (std::shared_ptr<Kivo::Image> back = images->load("gui/windows/prepare_duel_items_back")) {
        items_back_.set_shared_image(back);
        // In design mode the node takes the size of the picture.
        if (design_mode_value.value() && items_holder_)
            items_holder_->set_dimensions({back->GetWidth(), back->GetHeight()});
    }

    // Reads its grid from items_holder_, so it has to come after the holder is placed. Without
    // that holder no button is made and the area hides itself.
    rebuild_item_list();

    // The list hangs inside the view and the view inside the back; scrolling moves the list
    // against the view, which stays where it is.
    items_back_.add_child(&items_view_);
    items_back_.add_child(&items_scroll_);
    items_view_.add_child(&items_list_);
    add_child(&items_back_);
    if (clothing_control_) {
        clothing_control_->on_part_changed = [this](const std::string&) { on_clothing_changed(); };
        add_child(clothing_control_.get());
    }
    // Through this callback the bar asks for the sizes and the position and moves the list, using
    // scroll_position and the methods after it.
    items_scroll_.set_callback(this);
    init_scroll_bar(items_scroll_, game_resources.get());

    // The holders come before refresh_selected_items, which takes the node names from them and
    // leaves a button bare where there is none.
    choice_holder_1_ = place(choice_button_1_, path + "/selected_item_1");
    choice_holder_2_ = place(choice_button_2_, path + "/selected_item_2");
    choice_button_1_.set_holder(choice_holder_1_);
    choice_button_2_.set_holder(choice_holder_2_);
    add_child(&choice_button_1_);
    add_child(&choice_button_2_);
    refresh_selected_items();

    set_dimensions(quobel::Skin::layout_size());

    build_button(exit_button_, exit_holder_, path + "/exit_button", skin_text("root/buttons/@back"),
                 [this] { on_close(); });
    build_button(duel_button_, duel_holder_, path + "/duel_button", skin_text("root/buttons/@begin_duel"),
                 [this] { begin_duel(); });

    // What follows only adds texts, so a panel without a scene or layouts stops here with its
    // buttons already in place.
    if (scene == nullptr || !duel_preparation_common_layout())
        return;
    const std::shared_ptr<BaseFontLoader> fonts = scene_font_loader(*scene);
    if (const std::shared_ptr<HeroSceneObject>& hero = scene->hero())
        hero_name_panel_.add_spot(
            gui::make_text_spot_with_text(hero->name, path + "/hero_name/text", common_property_manager_id, fonts));
    // Asked of the duel object, so the opponent has to be selected there before this panel is
    // built; the name shown does not change afterwards.
    const std::string opponent = current_opponent();
    if (!opponent.empty()) {
        has_opponent_name_ = true;
        opponent_name_panel_.add_spot(gui::make_text_spot_with_text(scene->characters().get_character_name(opponent),
                                                                    path + "/opponent_name/text",
                                                                    common_property_manager_id, fonts));
    }
    auto title = std::make_shared<gui::SpotsPanelTextSpot>(path + "/title/text", common_property_manager_id, fonts);
    title->set_text(skin_text("root/screens/titles/@building_prepare_duel"));
    title->set_style(title_text_style_path());
    title->load();
    title_panel_.add_spot(title);
}

PrepareDuelScreenControl::~PrepareDuelScreenControl()
{
    // The tooltip and the item buttons are let go here, while the controls they hang on still
    // stand, whatever the order of the members.
    drop_tooltip();
    entries_.clear();
}

// Fills the caller's holder member, and sets the click and adds the child before looking at it, so
// that the button works even without a layout to draw it.
void PrepareDuelScreenControl::build_button(gui::ButtonWithSpots& button,
                                            std::shared_ptr<quobel::PropertyControlHolder>& holder,
                                            const std::string& node, const std::u16string& text,
                                            std::function<void()> click)
{
    holder = place(button, node);
    button.set_on_click(std::move(click));
    add_child(&button);
    if (!holder)
        return;
    button.set_holder(holder);
    Scene* owner = scene();
    button.add_spot(gui::make_image_button_spot(node + "/back", common_property_manager_id,
                                                scene_pictures(owner)),
                    0);
    button.add_spot(gui::make_text_button_spot_with_text(text, node + "/text", common_property_manager_id,
                                                         owner ? scene_font_loader(*owner) : nullptr),
                    0);
    // Taken after both spots are in, so the text counts towards the size as well as the back.
    if (design_mode_value.value()) {
        const math::Point2<int> extent = button.extent();
        holder->set_dimensions({extent.x, extent.y});
    }
}

// Reads the choice from the duel object at each call: a special index other than -1 points into
// the special names, else the regular index into the regular ones. An index past the end of its
// list gives an empty name, which the callers take as no opponent.
std::string PrepareDuelScreenControl::current_opponent() const
{
    const Scene* owner = scene();
    const DuelOpponentsSceneObject* duel = owner ? owner->duel_opponents().get() : nullptr;
    if (duel == nullptr)
        return {};
    const bool special = duel->special_index() != -1;
    const std::vector<std::string>& names = special ? duel->special_names() : duel->regular_names();
    const std::size_t index =
        special ? static_cast<std::size_t>(static_cast<std::uint32_t>(duel->special_index())) : duel->regular_index();
    return index < names.size() ? names[index] : std::string();
}

// The order normal, active, selected, disabled is the one in which the callers pass the pictures
// on to the spot. An item "b" of group "a" has its first picture at "gui/icons/goods/a/b_normal".
std::array<std::shared_ptr<Kivo::Image>, 4> PrepareDuelScreenControl::item_icons(const std::string& group,
                                                                               const std::string& name) const
{
    const Scene* owner = scene();
    const std::shared_ptr<BaseImageLoader> images =
        scene_pictures(owner);
    const std::string stem = "gui/icons/goods/" + group + "/" + name;
    return {images->load(stem + "_normal"), images->load(stem + "_active"), images->load(stem + "_selected"),
            images->load(stem + "_disabled")};
}

bool PrepareDuelScreenControl::chosen(const std::shared_ptr<SelectedItemData>& choice, const std::string& group,
                                      const std::string& name) const
{
    // An empty place matches nothing; otherwise group and name must both agree.
    return choice && choice->group == group && choice->name == name;
}

// An item can be offered when has_item confirms it, its record has a defence, and it fills neither
// place. Picking an item thus takes it off the list at the next rebuild, and putting it back makes
// it return.
bool PrepareDuelScreenControl::eligible(const std::string& group, const std::string& name) const
{
    const Scene* owner = scene();
    const GoodsSceneObject* goods = owner ? owner->goods().get() : nullptr;
    if (goods == nullptr || !goods->has_item(group, name))
        return false;
    const GoodsDataProp* record = goods->find_goods(group, name);
    return record != nullptr && !record->defence.empty() && !chosen(choice_1_, group, name) &&
           !chosen(choice_2_, group, name);
}

// Makes the whole list anew from the goods catalogue, group by group. It destroys the old buttons,
// so it must not run from within a click on one of them; select_item sets items_dirty_ instead.
void PrepareDuelScreenControl::rebuild_item_list()
{
    // The buttons leave their parent before entries_ gives them up, as the list was handed only
    // raw pointers.
    for (ItemEntry& entry : entries_)
        entry.button->detach();
    entries_.clear();
    math::Vector2<int> offset{0, 0};
    int cols = 2;
    math::Point2<int> first{0, 0};
    std::string node;
    if (items_holder_) {
        offset = items_holder_->get_vector("button_offset", offset);
        cols = items_holder_->get_int("cols", cols);
        first = items_holder_->get_point("first_position", first);
        node = items_holder_->name();
    }
    // Counted unsigned: only 0 becomes 1, a negative count is a huge one
    // (every button in the first row).
    const unsigned columns = std::max(static_cast<unsigned>(cols), 1u);

    const Scene* owner = scene();
    const GoodsSceneObject* goods = owner ? owner->goods().get() : nullptr;
    const std::shared_ptr<BaseImageLoader> images =
        scene_pictures(owner);
    unsigned k = 0;
    math::Point2<int> extent{0, 0};
    if (goods != nullptr && items_holder_) {
        for (const std::string& group : goods->group_names()) {
            for (std::uint32_t i = 0; i < goods->item_count(group); ++i) {
                const GoodsDataProp* item = goods->item_at(group, i);
                if (item == nullptr || !eligible(group, item->name))
                    continue;
                const std::string name = item->name;
                auto button = std::make_shared<gui::ButtonWithSpots>();
                button->add_spot(
                    gui::make_image_button_spot(node + "/button_common/back", common_property_manager_id, images), 0);
                // The size comes from the back spot alone, before the icon is added, so the grid
                // stays even whatever the icons measure.
                const math::Point2<int> size = button->extent();
                button->set_dimensions({size.x, size.y});
                const auto icons = item_icons(group, name);
                button->add_spot(gui::make_image_button_spot_with_images(icons[0], icons[1], icons[2], icons[3],
                                                                         node + "/button_common/icon",
                                                                         common_property_manager_id, images),
                                 0);
                // Captured by value: the click comes long after this loop, when its variables are
                // gone.
                button->set_on_click([this, group, name] { select_item(group, name); });
                button->use_own_cursor();
                const int w = button->dimensions().width;
                const int h = button->dimensions().height;
                // Fills row by row. With 2 columns, buttons of 50 by 40, an offset of 5, 4 and a
                // first position of 10, 10, button k = 3 falls in column 1 of row 1, at x 1 * 55 +
                // 10 = 65 and y 1 * 44 + 10 = 54.
                const int x = static_cast<int>(k % columns) * (w + offset.x) + first.x;
                const int y = static_cast<int>(k / columns) * (h + offset.y) + first.y;
                button->set_position({x, y});
                // Grows to the farthest right and bottom edges, the first position included; the
                // list takes this size and the scroll bar reads it as the content.
                extent.x = std::max(extent.x, x + w);
                extent.y = std::max(extent.y, y + h);
                items_list_.add_child(button.get());
                // entries_ is what keeps the button alive. The move has to come last, since the
                // lines above still use the pointer.
                entries_.push_back({group, name, std::move(button)});
                ++k;
            }
        }
    }
    items_list_.set_dimensions({extent.x, extent.y});
    // While an item is picked the area stays even with an empty list, because putting the item
    // back fills the list again.
    if (k == 0 && !choice_1_ && !choice_2_) {
        // Nothing to choose from now or later: the area stays hidden.
        items_back_.hide();
        items_hidden_ = true;
    }
}

// Rebuilds both choice buttons from the current picks. An empty place keeps its back but has
// neither icon nor click.
void PrepareDuelScreenControl::refresh_selected_items()
{
    const Scene* owner = scene();
    const std::shared_ptr<BaseImageLoader> images =
        scene_pictures(owner);
    const auto refresh = [&](gui::ButtonWithSpots& button, const std::shared_ptr<quobel::PropertyControlHolder>& holder,
                             const std::shared_ptr<SelectedItemData>& choice) {
        // Without this each refresh would add another layer of spots over the old ones.
        button.remove_spots();
        const std::string node = holder ? holder->name() : std::string();
        if (holder)
            button.add_spot(gui::make_image_button_spot(node + "/back", common_property_manager_id, images), 0);
        if (choice && holder) {
            const auto icons = item_icons(choice->group, choice->name);
            button.add_spot(gui::make_image_button_spot_with_images(icons[0], icons[1], icons[2], icons[3],
                                                                    node + "/icon", common_property_manager_id,
                                                                    images),
                            0);
        }
        if (choice) {
            // The click holds the pick weakly, so the button does not keep a dropped pick alive
            // and deselect_item can tell that it is gone.
            std::weak_ptr<SelectedItemData> weak = choice;
            button.set_on_click([this, weak] { deselect_item(weak); });
        } else {
            button.set_on_click(nullptr);
        }
    };
    refresh(choice_button_1_, choice_holder_1_, choice_1_);
    refresh(choice_button_2_, choice_holder_2_, choice_2_);
}

// Puts the item in the first free place. With both places taken, or with the same item already in
// the first, nothing changes.
void PrepareDuelScreenControl::select_item(const std::string& group, const std::string& name)
{
    if (!choice_1_) {
        choice_1_ = std::make_shared<SelectedItemData>(SelectedItemData{group, name});
    } else if (choice_2_ || chosen(choice_1_, group, name)) {
        return;
    } else {
        choice_2_ = std::make_shared<SelectedItemData>(SelectedItemData{group, name});
    }
    // The item has left the button under the resting pointer: its tooltip
    // goes with it, and the next move shows the one of what lies there now.
    drop_tooltip();
    refresh_selected_items();
    // Only marked here: rebuilding now would destroy the list button whose click is still running.
    items_dirty_ = true;
}

// Empties the place that holds this very pick, compared by pointer and not by name. A pick that is
// gone or stands in neither place is ignored.
void PrepareDuelScreenControl::deselect_item(const std::weak_ptr<SelectedItemData>& choice)
{
    const std::shared_ptr<SelectedItemData> held = choice.lock();
    if (!held)
        return;
    if (held == choice_1_) {
        // The second pick moves up, so A and B without A leave B in the first place. The second
        // place is thus filled only while the first one is, which select_item counts on.
        choice_1_ = std::move(choice_2_);
        choice_2_.reset();
    } else if (held == choice_2_) {
        choice_2_.reset();
    } else {
        return;
    }
    drop_tooltip();
    refresh_selected_items();
    items_dirty_ = true;
}

// Starts the duel, gives it the picks and closes the screen. Without a scene or its duel object
// nothing happens at all.
void PrepareDuelScreenControl::begin_duel()
{
    Scene* owner = scene();
    DuelOpponentsSceneObject* duel = owner ? owner->duel_opponents().get() : nullptr;
    if (duel == nullptr)
        return;
    // Remembered because the outcome is read from the change: the duel screen was closed before
    // the call, is open after it, and a duel is in progress. A screen that was open already does
    // not count as a new duel.
    const bool screen_before = duel->duel_screen_open();
    duel->start_duel();
    // Only a duel that has just begun takes the chosen items; a refused
    // start leaves the hero's side as it was.
    if (!screen_before && duel->duel_screen_open() && duel->duel.in_progress) {
        if (choice_1_)
            duel->duel.hero.add_item(choice_1_->group, choice_1_->name);
        if (choice_2_)
            duel->duel.hero.add_item(choice_2_->group, choice_2_->name);
    } else {
        vanto::warning_log().line() << "duel preparation: the duel did not begin; the chosen items stay unused"
                                    << std::endl;
    }
    // Reached whether or not the duel began. The owner cannot be null here, since the duel object
    // was found through it.
    NamedProperties close("close_screen");
    close.set_float("action_delay", -1.0f);
    owner->run_actions({close});
}

void PrepareDuelScreenControl::on_clothing_changed()
{
    // Only marked, so several changes before the next on_update cost a single rebuild.
    summary_dirty_ = true;
}

// Writes pos only when it returns true; on false the caller's value is left as it was.
bool PrepareDuelScreenControl::own_exit_button_pos(math::Point2<int>& pos) const
{
    if (!is_own_exit_button_pos_)
        return false;
    pos = own_exit_button_pos_;
    return true;
}

void PrepareDuelScreenControl::on_close()
{
    // The panel does not move itself: the stadium screen owns the mover, sees this flag in its
    // on_update and slides the panel out.
    close_requested = true;
}

// Says yes to any event, because handle needs pointer positions away from the buttons too, to drop
// the tooltip, and the Escape key.
quobel::AcceptResult PrepareDuelScreenControl::accepts(const quobel::events::Event&)
{
    return true;
}

void PrepareDuelScreenControl::drop_tooltip()
{
    // Cleared along with the tooltip; were it left, handle would take the item for one still being
    // shown and make no new tooltip for it.
    tooltip_goods_ = nullptr;
    if (tooltip_) {
        tooltip_->detach();
        tooltip_.reset();
    }
}

// Reports an event as handled only when it is a cursor event inside the panel. Pointer positions
// and Escape are acted on but still return false.
quobel::HandleResult PrepareDuelScreenControl::handle(const quobel::events::Event& event)
{
    bool handled = false;
    if (const auto* cursor = dynamic_cast<const quobel::CursorEvent*>(&event))
        handled = inside(cursor->position());
    if (const auto* position = dynamic_cast<const quobel::PositionEvent*>(&event)) {
        const math::Point2<int> at = position->position();
        const std::string* group = nullptr;
        const std::string* name = nullptr;
        // The choice buttons are tried first, then the list, and the first hit wins. A choice
        // button without a pick is passed over, so it shows no tooltip.
        if (choice_1_ && choice_button_1_.inside(at)) {
            group = &choice_1_->group;
            name = &choice_1_->name;
        } else if (choice_2_ && choice_button_2_.inside(at)) {
            group = &choice_2_->group;
            name = &choice_2_->name;
        } else {
            for (const ItemEntry& entry : entries_)
                if (entry.button->inside(at)) {
                    group = &entry.group;
                    name = &entry.name;
                    break;
                }
        }
        Scene* owner = scene();
        const GoodsDataProp* record = nullptr;
        if (group != nullptr && owner != nullptr && owner->goods())
            record = owner->goods()->find_goods(*group, *name);
        // Off all items, or over one without a record, the tooltip goes. Over the same record as
        // before it stays as it is, so small moves do not rebuild it.
        if (record == nullptr) {
            drop_tooltip();
        } else if (record != tooltip_goods_) {
            drop_tooltip();
            // Set even if no tooltip comes back, so that resting on such an item does not ask for
            // one again at each move.
            tooltip_goods_ = record;
            tooltip_ = create_tooltip_info(*owner, *record, false);
            if (tooltip_) {
                const math::Point2<int> pos =
                    layout_ ? layout_->get_point("tooltip_info_pos", {0, 0}) : math::Point2<int>{0, 0};
                tooltip_->set_position(pos);
                add_child(tooltip_.get());
            }
        }
    }
    if (const auto* key = dynamic_cast<const quobel::KeyPressEvent*>(&event); key != nullptr && key->key() == escape_key)
        on_close();
    return handled;
}

void PrepareDuelScreenControl::on_update(float)
{
    // Each flag is cleared before its rebuild, so a change marked while the rebuild runs is kept
    // for the next update.
    if (items_dirty_) {
        items_dirty_ = false;
        rebuild_item_list();
    }
    if (summary_dirty_) {
        vanto::ScopeProfiler scope("PrepareDuelScreenControl::on_update->summary_changed");
        summary_dirty_ = false;
        rebuild_summary();
    }
}

// Adds up what the worn clothes give to each skill and writes one line per skill. The old lines
// are cleared first, so without a hero, his image or the clothes the summary is simply empty.
void PrepareDuelScreenControl::rebuild_summary()
{
    for (gui::SpotsPanel& panel : summary_panels_)
        panel.clear();
    summary_texts_ = {};
    Scene* owner = scene();
    if (owner == nullptr || !owner->clothings() || !owner->hero() || !owner->hero()->image)
        return;
    ClothingsSceneObject& clothings = *owner->clothings();
    const SubjectImage& look = *owner->hero()->image;
    std::map<std::string, float> sums;
    std::vector<std::string> parts;
    clothings.sub_groups(clothing_group, parts);
    for (const std::string& part : parts) {
        // Sets count from 0 but the names of the clothes from 1: set 0 of a part "x" is the item
        // "x_1". A part at -1 is left out.
        const std::int32_t set = look.get_part_set(part);
        if (set == -1)
            continue;
        const ClothingDataProp* item = clothings.find_clothing(clothing_group, part + "_" + std::to_string(set + 1));
        if (item == nullptr)
            continue;
        for (const auto& [skill, value] : item->skills)
            sums[skill] += value;
    }
    quobel::Skin* skin = quobel::Skin::instance();
    const std::shared_ptr<BaseFontLoader> fonts = scene_font_loader(*owner);
    std::size_t line = 0;
    // The map gives the lines in the order of the skill keys, and skills beyond the number of
    // panels are not shown.
    for (const auto& [skill, sum] : sums) {
        if (line == summary_panels_.size())
            break;
        quobel::Skin::Replacements replacements;
        replacements[u"%skill_name%"] = skin_text("root/skill_names/@" + skill);
        // Rounded only after adding up: three parts of 0.4 give 1.2 and show 1, where rounding
        // each one first would show 0.
        replacements[u"%value%"] = widen(std::to_string(round_to_int(sum)));
        const std::u16string text = skin ? skin->format_text("root/clothings/info/@improve_skill", replacements)
                                         : replacements[u"%value%"];
        summary_texts_[line] = text;
        if (duel_preparation_common_layout())
            summary_panels_[line].add_spot(gui::make_text_spot_with_text(
            text, prepare_duel_layout_path() + "/summary/summary_" + std::to_string(line + 1) + "/text",
            common_property_manager_id, fonts));
        ++line;
    }
}

// Draws from back to front: the background, the opponent, then the texts over both. The opponent
// is asked for at each draw, so the picture follows the duel object while the name stays as built.
void PrepareDuelScreenControl::on_draw(Kivo::Graphics& graphics)
{
    vanto::ScopeProfiler scope("PrepareDuelScreenControl::on_draw");
    if (background_)
        graphics.DrawImage(background_.get(), 0, 0);
    const std::string opponent = current_opponent();
    Scene* owner = scene();
    if (!opponent.empty() && owner != nullptr) {
        SubjectImage& character = owner->characters().get_character(opponent);
        if (const std::shared_ptr<Kivo::Image> picture = character.create_image())
            graphics.DrawImage(picture.get(), opponent_image_pos_.x, opponent_image_pos_.y);
    }
    for (gui::SpotsPanel& panel : summary_panels_)
        panel.draw(graphics);
    hero_name_panel_.draw(graphics);
    opponent_name_panel_.draw(graphics);
    title_panel_.draw(graphics);
}

// The list's own position inside the view is the only record of how far it is scrolled; rebuilding
// the items leaves it alone.
math::Point2<int> PrepareDuelScreenControl::scroll_position()
{
    return items_list_.position();
}

// The full size of the button grid as rebuild_item_list measured it, 0 by 0 when there are no
// buttons.
math::Dimensions2<int> PrepareDuelScreenControl::content_dimensions()
{
    return items_list_.dimensions();
}

math::Dimensions2<int> PrepareDuelScreenControl::view_dimensions()
{
    return items_view_.dimensions();
}

void PrepareDuelScreenControl::set_scroll_position(const math::Point2<int>& position)
{
    items_list_.set_position(position);
}

// Tests the whole list and not just the part of it that lies within the view.
bool PrepareDuelScreenControl::is_over_content(const math::Point2<int>& point)
{
    return items_list_.inside(point);
}

} // namespace vanto::quobel_game::vor_lane
