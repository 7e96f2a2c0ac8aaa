/*
 * Forwards a building screen's requests to its host through optional callbacks, reads the layout
 * values the host asks for, and does the shops' price arithmetic. The host fills the callbacks,
 * and a forwarder whose callback is empty does nothing. A layout is filled by read and then
 * answers own_exit. Prices become whole ints before they enter the unsigned 64-bit totals, which
 * stop at either end of their range.
 */
#include "game/interface/ButtonsBuildingScreenControl.h"

#include "framework/graphics/IntConvert.h"
#include "game/base/GamePaths.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"

#include <limits>

namespace vanto::quobel_game::vor_lane {

ButtonsBuildingScreenControl::~ButtonsBuildingScreenControl()
{
    // Emptied first, so that a forwarder reached later in the teardown finds nothing to call.
    show_exit_callback = nullptr;
    show_go_sleep_callback = nullptr;
    message_callback = nullptr;
    close_callback = nullptr;
}

void ButtonsBuildingScreenControl::show_message(const std::u16string& text) const
{
    if (message_callback)
        message_callback(std::u16string(text));
}

void ButtonsBuildingScreenControl::close_building() const
{
    if (close_callback)
        close_callback();
}

void ButtonsBuildingScreenControl::show_go_sleep_button() const
{
    if (show_go_sleep_callback)
        show_go_sleep_callback();
}

void ButtonsBuildingScreenControl::show_exit_button(bool show) const
{
    if (show_exit_callback)
        show_exit_callback(show);
}

void BuildingScreenLayout::read(const std::string& layout_key)
{
    const quobel::PropertyManagers* managers = quobel::PropertyManagers::instance();
    if (managers == nullptr || managers->find(quobel::common_property_manager_id) == nullptr)
        return;
    quobel::QuobelPropertyHolder layout(game_screen_layout_path(layout_key), quobel::common_property_manager_id);
    // Each field is passed as its own default, so a missing key leaves the value it had, even on a
    // second read.
    position = layout.get_point("position", position);
    back_anim_pos = layout.get_point("back_anim_pos", back_anim_pos);
    back_anim_speed_k = layout.get_float("back_anim_speed_k", back_anim_speed_k);
    is_own_exit_button_pos = layout.get_bool("is_own_exit_button_pos", is_own_exit_button_pos);
    if (is_own_exit_button_pos)
        own_exit_button_pos = layout.get_point("own_exit_button_pos", own_exit_button_pos);
}

bool BuildingScreenLayout::own_exit(math::Point2<int>& pos) const
{
    if (!is_own_exit_button_pos)
        return false;
    pos = own_exit_button_pos;
    return true;
}

MoneySpentAction make_money_spent_action(const std::string& building_name, float amount)
{
    return MoneySpentAction(std::string(building_name), amount);
}

int whole_price(float price)
{
    // 3.99 becomes 3 and -2.5 becomes 0.
    const int whole = Kivo::TruncToInt(static_cast<double>(price));
    return whole < 0 ? 0 : whole;
}

std::uint64_t add_price(std::uint64_t total, int price)
{
    if (price <= 0)
        return total;
    const auto add = static_cast<std::uint64_t>(price);
    // The room left is compared before adding, because the sum itself could wrap.
    return total > std::numeric_limits<std::uint64_t>::max() - add ? std::numeric_limits<std::uint64_t>::max()
                                                                    : total + add;
}

std::uint64_t subtract_price(std::uint64_t total, int price)
{
    if (price <= 0)
        return total;
    const auto sub = static_cast<std::uint64_t>(price);
    // Taking 8 from 5 gives 0, as the unsigned difference would wrap.
    return total < sub ? 0 : total - sub;
}

} // namespace vanto::quobel_game::vor_lane
