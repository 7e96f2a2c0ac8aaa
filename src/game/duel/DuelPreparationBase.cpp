/*
 * Passes a building screen's requests on to the callbacks its host has installed, and fills the
 * screen's layout values from a property node. The values stay at their defaults until
 * bind_building_keys has run; after that the getters and own_exit_button_pos answer from the same
 * private members the node's updaters write to.
 */
#include "game/duel/DuelPreparationBase.h"

#include "quobel/QuobelPropertyHolder.h"
#include "vanto/properties/ValueUpdater.h"

namespace vanto::quobel_game::vor_lane {

DuelBuildingScreenBase::~DuelBuildingScreenBase()
{
    show_exit_callback = nullptr;
    show_go_sleep_callback = nullptr;
    message_callback = nullptr;
    close_callback = nullptr;
}

bool DuelBuildingScreenBase::own_exit_button_pos(math::Point2<int>& out) const
{
    if (!is_own_exit_button_pos_)
        return false;
    out = own_exit_button_pos_;
    return true;
}

void DuelBuildingScreenBase::show_message(const std::u16string& text)
{
    if (message_callback)
        message_callback(text);
}

void DuelBuildingScreenBase::close_building()
{
    if (close_callback)
        close_callback();
}

void DuelBuildingScreenBase::show_go_sleep_button()
{
    if (show_go_sleep_callback)
        show_go_sleep_callback();
}

void DuelBuildingScreenBase::show_exit_button(bool show)
{
    if (show_exit_callback)
        show_exit_callback(show);
}

void DuelBuildingScreenBase::bind_building_keys(quobel::QuobelPropertyHolder& node)
{
    back_anim_pos_ = node.get_point("back_anim_pos", {0, 0}, properties::make_value_updater(back_anim_pos_));
    back_anim_speed_k_ =
        node.get_float("back_anim_speed_k", 1.0f, properties::make_value_updater(back_anim_speed_k_));
    is_own_exit_button_pos_ =
        node.get_bool("is_own_exit_button_pos", false, properties::make_value_updater(is_own_exit_button_pos_));
    // The position is read and followed only when the flag just read is true, so a layout that
    // leaves the flag out needs no position key.
    if (is_own_exit_button_pos_)
        own_exit_button_pos_ =
            node.get_point("own_exit_button_pos", {0, 0}, properties::make_value_updater(own_exit_button_pos_));
}

} // namespace vanto::quobel_game::vor_lane
