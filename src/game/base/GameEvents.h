#pragma once

// The game's event identifiers and the texts many units share.  The payload
// records of the events are declared beside their senders; the framework's
// own actions come with the framework's headers, included here.

#include "game_framework/Identifiers.h"
#include "game_framework/logic/Actions.h"
#include "vanto/NameId.h"

#include <string>
#include <utility>

namespace vanto::quobel_game::vor_lane {

// The game flow and the interface.
inline const vanto::NameId start_game_intro_id{"start_game_intro"};
using logic::attach_scene_id; // "attach_scene"
using logic::detach_scene_id; // "detach_scene"
inline const vanto::NameId restart_current_scene_id{"restart_current_scene"};
inline const vanto::NameId want_game_menu_id{"want_game_menu"};
inline const vanto::NameId exit_from_game_menu_id{"exit_from_game_menu"};
inline const vanto::NameId show_interface_id{"show_interface"};
inline const vanto::NameId show_control_layer_id{"show_control_layer"};
inline const vanto::NameId freeze_control_layer_id{"freeze_control_layer"};
inline const vanto::NameId push_modal_state_id{"push_modal_state"};
inline const vanto::NameId pop_modal_state_id{"pop_modal_state"};
inline const vanto::NameId hide_city_id{"hide_city"};
inline const vanto::NameId building_screen_opening_id{"building_screen_opening"};
inline const vanto::NameId building_screen_opened_id{"building_screen_opened"};
inline const vanto::NameId building_screen_closing_id{"building_screen_closing"};
inline const vanto::NameId building_screen_closed_id{"building_screen_closed"};

// The hero's day, work and money.
inline const vanto::NameId job_maked_id{"job_maked"};
inline const vanto::NameId cant_job_low_morale_id{"cant_job_low_morale"};
inline const vanto::NameId home_repaired_id{"home_repaired"};
inline const vanto::NameId spend_stat_param_effect_id{"spend_stat_param_effect"};
inline const vanto::NameId get_stat_param_effect_id{"get_stat_param_effect"};
inline const vanto::NameId not_eat_alarm_id{"not_eat_alarm"};
inline const vanto::NameId opponents_pre_term_complete_id{"opponents_pre_term_complete"};
inline const vanto::NameId toggle_design_subject_way_id{"toggle_design_subject_way"};
inline const vanto::NameId cheat_tasks_complete_id{"cheat_tasks_complete"};
inline const vanto::NameId increase_hero_speed_id{"increase_hero_speed"};
inline const vanto::NameId cheat_add_gold_id{"cheat_add_gold"};
inline const vanto::NameId click_material_object_id{"click_material_object"};
inline const vanto::NameId new_day_id{"new_day"};
inline const vanto::NameId waked_up_id{"waked_up"};
inline const vanto::NameId hero_begin_moving_to_building_id{"hero_begin_moving_to_building"};
inline const vanto::NameId relaxed_id{"relaxed"};
inline const vanto::NameId sleepped_id{"sleepped"};
inline const vanto::NameId home_upgrade_id{"home_upgrade"};
inline const vanto::NameId money_spent_id{"money_spent"};
inline const vanto::NameId performance_viewed_id{"performance_viewed"};
inline const vanto::NameId duel_win_id{"duel_win"};

// Learning, eating and buying.
inline const vanto::NameId skill_course_enrolled_id{"skill_course_enrolled"};
inline const vanto::NameId skill_course_learned_id{"skill_course_learned"};
inline const vanto::NameId spell_learned_id{"spell_learned"};
using logic::spell_applied_id; // "spell_applied"
inline const vanto::NameId food_eaten_id{"food_eaten"};
inline const vanto::NameId character_modified_id{"character_modified"};
inline const vanto::NameId super_market_item_buyed_id{"super_market_item_buyed"};
inline const vanto::NameId goods_buyed_id{"goods_buyed"};
inline const vanto::NameId furniture_buyed_id{"furniture_buyed"};
inline const vanto::NameId clothing_buyed_id{"clothing_buyed"};
inline const vanto::NameId pet_buyed_id{"pet_buyed"};
inline const vanto::NameId vehicle_buyed_id{"vehicle_buyed"};
inline const vanto::NameId map_character_complete_id{"map_character_complete"};

// The payload of the item events ("performance_viewed" and the purchases):
// the item's group and name.
struct ItemEventAction : logic::BaseAction {
    ItemEventAction(vanto::NameId id_, std::string group_, std::string name_)
        : BaseAction(id_), group(std::move(group_)), name(std::move(name_))
    {
    }
    std::string group;
    std::string name;
};

// The framework's actions that the game posts or handles by name.
using logic::custom_action_id;
using logic::load_game_id;
using logic::save_game_id;

// Shared texts.
inline const std::string time_units_stat{"time_units"};
inline const std::string magic_units_stat{"magic_units"};
inline const std::string morale_stat{"morale"};
inline const std::string game_menu_control_key{"game_menu_control"};
inline const std::string options_control_key{"options_control"};
// Message-box buttons and answers, the clickable objects' cursor and the
// screen controller's key of the spell-use control.
inline const std::string ok_buttons{"ok"};
inline const std::string yes_no_buttons{"yes; no"};
inline const std::string yes_answer{"yes"};
inline const std::string normal_cursor{"normal"};
inline const std::string use_spell_screen_control_key{"use_spell_screen_control"};

} // namespace vanto::quobel_game::vor_lane
