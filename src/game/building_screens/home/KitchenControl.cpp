/*
 * Lists the potions the hero still holds as buttons and carries out the drinking of one.
 * recreate_buttons reads the shop's catalogue and the held counts and fills three lists: buttons,
 * names and count texts. A click goes to on_potion_clicked, which checks the hero and the stock,
 * changes both and raises buttons_dirty_; the next on_update lowers the flag and rebuilds the
 * lists. Without a common layout the buttons carry no pictures or texts, while drinking works the
 * same.
 */
#include "game/building_screens/home/KitchenControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/Options.h"
#include "game/catalogues/SuperMarketSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneActions.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <set>

namespace vanto::quobel_game::vor_lane {

namespace {

// With a skin, a count of 3 takes the place of %count% in its phrase; without one the text is just
// "3".
std::u16string count_text(std::uint32_t count)
{
    const std::u16string number = widen(std::to_string(count));
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->format_text("root/home_kitchen/@potions_count", {{u"%count%", number}}) : number;
}

} // namespace

HomeScreenControl::KitchenControl::KitchenControl(HomeScreenControl& home)
    : home_screen_(home), layout_path_(home.layout_path() + "/kitchen_screen")
{
    set_position({0, 0});
    set_dimensions(quobel::Skin::layout_size());
    if (has_common_layout() && home_screen_.scene() != nullptr) {
        info_panel_.add_spot(gui::make_image_spot(layout_path_ + "/info/back", manager, home_screen_.image_loader()));
        info_panel_.add_spot(gui::make_text_spot(layout_path_ + "/info/text", manager, home_screen_.font_loader()));
        potion_box_panel_.add_spot(
            gui::make_image_spot(layout_path_ + "/potionbox/back", manager, home_screen_.image_loader()));
    }
    recreate_buttons();
}

HomeScreenControl::KitchenControl::~KitchenControl()
{
    for (const auto& button : buttons_)
        button->detach();
}

// Starts from empty lists, so an early return for a missing scene, shop or group leaves no buttons
// rather than stale ones. The same index in buttons_, potions_ and count_texts_ means the same
// potion, so the three are cleared and filled together.
void HomeScreenControl::KitchenControl::recreate_buttons()
{
    vanto::ScopeProfiler scope("HomeScreenControl::KitchenControl::recreate_buttons");
    for (const auto& button : buttons_)
        button->detach();
    buttons_.clear();
    potions_.clear();
    count_texts_.clear();
    Scene* town = home_screen_.scene();
    const SuperMarketSceneObject* shop = town != nullptr ? town->super_market().get() : nullptr;
    if (shop == nullptr)
        return;
    const auto found = shop->groups().find(group_);
    if (found == shop->groups().end() || !found->second)
        return;
    const auto& list = found->second;
    const bool laid_out = has_common_layout();
    std::set<std::string> listed;
    for (const std::string& name : list->item_names) {
        const std::uint32_t count = shop->owned_count(group_, name);
        // A name the list repeats has one button.
        if (count == 0 || !listed.insert(name).second)
            continue;
        auto button = std::make_shared<gui::ButtonWithSpots>();
        const std::u16string text = count_text(count);
        if (laid_out) {
            const std::string path = layout_path_ + "/potion_buttons/" + name;
            auto holder = std::make_shared<quobel::PropertyControlHolder>(button.get(), path, manager);
            button->set_holder(holder);
            button->add_spot(gui::make_image_button_spot(path + "/back", manager, home_screen_.image_loader()), 0);
            // Measured while the back image is the sole spot, so the count text added below has no
            // part in the size. A negative extent becomes 0.
            if (design_mode_value.value()) {
                const math::Point2<int> extent = button->extent();
                holder->set_dimensions({std::max(extent.x, 0), std::max(extent.y, 0)});
            }
            button->add_spot(
                gui::make_text_button_spot_with_text(text, path + "/count_text", manager, home_screen_.font_loader()), 0);
        }
        // name is copied because the handler outlives the loop; group_ is read at the click.
        button->set_on_click([this, name] { on_potion_clicked(name, group_); });
        add_child(button.get());
        buttons_.push_back(std::move(button));
        potions_.push_back(name);
        count_texts_.push_back(text);
    }
}

// Nothing of the hero or the stock changes until the checks have all passed, so a false result
// leaves both as they were.
bool HomeScreenControl::KitchenControl::on_potion_clicked(const std::string& name, const std::string& group)
{
    home_screen_.show_message({});
    HeroSceneObject* hero = home_screen_.hero();
    Scene* town = home_screen_.scene();
    SuperMarketSceneObject* shop = town != nullptr ? town->super_market().get() : nullptr;
    if (hero == nullptr || shop == nullptr)
        return false;
    HeroParams& params = hero->params;
    if (params.ate_today) {
        home_screen_.show_message(skin_text("root/common/@already_eaten"));
        return false;
    }
    // Any time above zero is enough, even less than the potion costs; the negated test also turns
    // away NaN.
    if (!(params.time_units > 0.0f)) {
        home_screen_.show_message(skin_text("root/common/@not_enough_time_units"));
        return false;
    }
    const SuperMarketItemDataProp* item = shop->find_item(group, name);
    const auto held_group = shop->counts.find(group);
    if (item == nullptr || held_group == shop->counts.end())
        return false;
    const auto held = held_group->second.find(name);
    if (held == held_group->second.end() || held->second == 0)
        return false;
    const float max_morale = hero->max_morale();
    const float max_magic = hero->max_magic_units();
    // A stat at or above its maximum is left alone, and one below it is capped: morale 95 of 100
    // with a potion of 10 ends at 100. The potion is used up even when neither stat had room.
    if (item->morale > 0.0f && params.morale < max_morale) {
        params.morale = std::min(params.morale + item->morale, max_morale);
        home_screen_.dispatch(make_get_stat_param_effect_action(morale_stat));
    }
    if (item->magic_units > 0.0f && params.magic_units < max_magic) {
        params.magic_units = std::min(params.magic_units + item->magic_units, max_magic);
        home_screen_.dispatch(make_get_stat_param_effect_action(magic_units_stat));
    }
    // With 1 unit left and a cost of 3 the result is 0, not -2.
    params.time_units = std::max(params.time_units - item->time_units, 0.0f);
    params.ate_today = true;
    --held->second;
    // Rebuilding here could destroy the button whose click handler is still running, and with it
    // the name this method was passed, so the work waits for on_update.
    buttons_dirty_ = true;
    home_screen_.play_sound("drink_potion");
    return true;
}

void HomeScreenControl::KitchenControl::on_update(float)
{
    if (!buttons_dirty_)
        return;
    buttons_dirty_ = false;
    recreate_buttons();
}

void HomeScreenControl::KitchenControl::on_draw(Kivo::Graphics& graphics)
{
    info_panel_.draw(graphics);
    potion_box_panel_.draw(graphics);
}

} // namespace vanto::quobel_game::vor_lane
