#pragma once

// Every shared data folder, file name, level property path and text key the
// game composes.  The folders and files of the first group are made on first
// use and kept; the builders make a new text on every call.

#include <cstdint>
#include <string>

namespace vanto::quobel_game::vor_lane {

// Made once and kept (the language is the one of the first call).
const std::string& xml_folder();                    // "xml"
const std::string& xml_language_folder();           // "xml_<lang>"
const std::string& properties_file_path();          // "xml/properties.xml"
const std::string& language_properties_file_path(); // "xml_<lang>/properties_<lang>.xml"
const std::string& resources_file_path();           // "xml/resources.xml"
const std::string& language_text_file_path();       // "xml_<lang>/<lang>.xml"
const std::string& data_folder();                   // "data"
const std::string& data_language_folder();          // "data_<lang>"
const std::string& gui_folder();                    // "data/gui"
const std::string& default_button_sound_path();     // "data/sounds/default_button_%state%"
const std::string& options_checkbox_sound_path();   // "data/sounds/options_checkbox_%state%"
const std::string& logo_folder();                   // "data_logo/logo"
const std::string& profiles_folder();               // the per-user folder + "profiles"
const std::string& highscores_folder();             // profiles + "/highscores"
const std::string& highscores_file_path();          // highscores + "/highscores.hs"
// Makes the three above again on their next use, from the per-user folder
// of that time (a program that runs the game more than once, each time for
// another user folder).  Call it while nothing else runs.
void reset_user_folders();
const std::string& game_screens_layout_root();      // "root/gui/game_screens"
const std::string& interface_layout_path();         // "root/gui/interface"
const std::string& menu_button_style_path();        // "root/gui/button_styles/menu"
const std::string& title_text_style_path();         // "root/common/text_styles/title"

std::string sounds_folder();
std::string level_data_path(const std::string& level);
std::string level_sounds_folder(const std::string& level);
std::string level_sound_file_path(const std::string& scene, const std::string& name);
std::string character_gui_path(const std::string& name);
std::string saved_game_path(const std::string& user_key);
std::string last_game_info_path(const std::string& user_key);
std::string head_picture_path(int index); // head_<index + 1>.png
std::string sound_resource_name(const std::string& name);
std::string spell_dot_image_name();
std::string spell_image_name(const std::string& group, const std::string& spell);
std::string spell_mask_name(const std::string& group, const std::string& spell);
std::string level_spell_mask_path(const std::string& group, const std::string& level, const std::string& spell);
std::string global_spell_desc_key(const std::string& spell);
std::string duel_spell_desc_key(const std::string& spell, const std::string& attribute);
std::string game_screen_layout_path(const std::string& name);
std::string scene_dialogs_path(const std::string& scene);

// Level settings live under "root/scenes/<scene>".
std::string scene_root_path(const std::string& scene);
std::string scene_object_path(const std::string& scene, const std::string& object);
std::string scene_subject_points_path(const std::string& scene);
std::string scene_params_path(const std::string& scene);
std::string scene_tasks_path(const std::string& scene);
std::string task_set_path(const std::string& scene, const std::string& set);
std::string task_set_on_complete_path(const std::string& scene, const std::string& set);
std::string task_set_on_start_path(const std::string& scene, const std::string& set);
std::string task_set_tasks_path(const std::string& scene, const std::string& set);
std::string task_path(const std::string& scene, const std::string& set, const std::string& task);
std::string home_upgrade_level_path(const std::string& scene, std::int64_t level);
std::string home_repair_path(const std::string& scene);
std::string jobs_path(const std::string& scene);
std::string job_path(const std::string& scene, const std::string& job);
std::string opponents_path(const std::string& scene);
std::string duel_opponents_path(const std::string& scene);
std::string skill_courses_path(const std::string& scene);
std::string skill_course_group_path(const std::string& scene, const std::string& group);
std::string skill_course_requirements_path(const std::string& scene, const std::string& group,
                                           const std::string& course);
std::string spells_path(const std::string& scene);
std::string spell_group_path(const std::string& scene, const std::string& group);
std::string spell_requirements_path(const std::string& scene, const std::string& group, const std::string& spell);
std::string spell_points_path(const std::string& scene, const std::string& group, const std::string& spell);
std::string duel_spell_battle_path(const std::string& scene, const std::string& spell);
std::string foods_path(const std::string& scene);
std::string food_path(const std::string& scene, const std::string& item);
std::string super_market_path(const std::string& scene);
std::string super_market_item_path(const std::string& scene, const std::string& item);
std::string clothings_path(const std::string& scene);
std::string clothing_path(const std::string& scene, const std::string& item);
std::string pets_path(const std::string& scene);
std::string pet_path(const std::string& scene, const std::string& item);
std::string furnitures_path(const std::string& scene);
std::string furniture_path(const std::string& scene, const std::string& item);
std::string goods_path(const std::string& scene);
std::string goods_item_path(const std::string& scene, const std::string& item);
std::string vehicles_path(const std::string& scene);
std::string vehicle_path(const std::string& scene, const std::string& item);
std::string performances_path(const std::string& scene);
std::string performance_path(const std::string& scene, const std::string& item);
std::string discounts_path(const std::string& scene);
std::string discount_path(const std::string& scene, const std::string& item);

// The level a new game starts in, "main".
inline constexpr const char* start_level_name = "main";
// "xml/levels/<level>.xml".
std::string level_file_path(const std::string& level);
// Registers the level's property manager (from "xml/levels/<level>.xml")
// under the level's name, once; removes it again.  Nothing happens before
// the registry of property managers exists.
void load_level_properties(const std::string& level);
void unload_level_properties(const std::string& level);

} // namespace vanto::quobel_game::vor_lane
