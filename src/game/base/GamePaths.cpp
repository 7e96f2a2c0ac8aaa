/*
 * Composes the game's file paths and property keys by plain joining, with no test of the parts.
 * Function-local statics keep the fixed and language texts for the whole run, one resettable
 * record keeps the per-user folders, and the remaining builders join their text anew on each call.
 * Longer builders mostly call shorter ones, so a change to data_folder or scene_root_path reaches
 * the paths built on it. The builders put the slashes in, so arguments come without leading or
 * trailing ones. The last two functions register a level's property manager under the level's name
 * and take it away again.
 */
#include "game/base/GamePaths.h"

#include "game_framework/LanguageId.h"
#include "quobel/AppPaths.h"
#include "quobel/PropertyManagers.h"

namespace vanto::quobel_game::vor_lane {

const std::string& xml_folder()
{
    static const std::string kept = std::string("xml");
    return kept;
}

const std::string& xml_language_folder()
{
    static const std::string kept = "xml_" + get_language_id();
    return kept;
}

const std::string& properties_file_path()
{
    static const std::string kept = xml_folder() + "/properties.xml";
    return kept;
}

const std::string& language_properties_file_path()
{
    // The folder is the kept text, while the file name asks for the language again on the first
    // call here. With the folder kept under "en" and the language since changed to "de" this would
    // give "xml_en/properties_de.xml", so the language has to be settled before the first call of
    // any of these.
    static const std::string kept = xml_language_folder() + "/properties_" + get_language_id() + ".xml";
    return kept;
}

const std::string& resources_file_path()
{
    static const std::string kept = xml_folder() + "/resources.xml";
    return kept;
}

const std::string& language_text_file_path()
{
    static const std::string kept = xml_language_folder() + "/" + get_language_id() + ".xml";
    return kept;
}

const std::string& data_folder()
{
    static const std::string kept = std::string("data");
    return kept;
}

const std::string& data_language_folder()
{
    static const std::string kept = "data_" + get_language_id();
    return kept;
}

const std::string& gui_folder()
{
    static const std::string kept = data_folder() + "/gui";
    return kept;
}

// The mark %state% stays in the text as written, so callers get a pattern and not yet a file name.
const std::string& default_button_sound_path()
{
    static const std::string kept = sounds_folder() + "/default_button_%state%";
    return kept;
}

const std::string& options_checkbox_sound_path()
{
    static const std::string kept = sounds_folder() + "/options_checkbox_%state%";
    return kept;
}

const std::string& logo_folder()
{
    static const std::string kept = std::string("data_logo/logo");
    return kept;
}

namespace {

// The folders under the per-user folder, made on first use and kept until
// reset_user_folders.
struct UserFolders {
    std::string profiles;
    std::string highscores;
    std::string highscores_file;
    bool made = false;
};

// Apart from user_folders so that reset_user_folders can reach the record without making the paths
// first.
UserFolders& kept_user_folders()
{
    static UserFolders kept;
    return kept;
}

UserFolders& user_folders()
{
    UserFolders& kept = kept_user_folders();
    if (!kept.made) {
        // Each text builds on the one before, so the order matters. The flag is set last: if a
        // step throws, the record still counts as not made and the next call starts over.
        kept.profiles = vanto::quobel::user_data_path("profiles");
        kept.highscores = kept.profiles + "/highscores";
        kept.highscores_file = kept.highscores + "/highscores.hs";
        kept.made = true;
    }
    return kept;
}

} // namespace

const std::string& profiles_folder()
{
    return user_folders().profiles;
}

const std::string& highscores_folder()
{
    return user_folders().highscores;
}

const std::string& highscores_file_path()
{
    return user_folders().highscores_file;
}

// Clears only the flag. References handed out earlier stay valid and show the old paths until one
// of the three folders is next asked for; then the same strings are overwritten. Code that must
// hold on to an old path needs its own copy.
void reset_user_folders()
{
    kept_user_folders().made = false;
}

const std::string& game_screens_layout_root()
{
    static const std::string kept = std::string("root/gui/game_screens");
    return kept;
}

const std::string& interface_layout_path()
{
    static const std::string kept = std::string("root/gui/interface");
    return kept;
}

const std::string& menu_button_style_path()
{
    static const std::string kept = std::string("root/gui/button_styles/menu");
    return kept;
}

const std::string& title_text_style_path()
{
    static const std::string kept = std::string("root/common/text_styles/title");
    return kept;
}

std::string sounds_folder()
{
    return data_folder() + "/sounds";
}

std::string level_data_path(const std::string& level)
{
    return data_folder() + "/game/levels/" + level;
}

std::string level_sounds_folder(const std::string& level)
{
    return level_data_path(level) + "/sounds";
}

// The scene's name is used as the level's name, so the two must match: "main" and "door" give
// "data/game/levels/main/sounds/door". No extension is added.
std::string level_sound_file_path(const std::string& scene, const std::string& name)
{
    return level_sounds_folder(scene) + "/" + name;
}

std::string character_gui_path(const std::string& name)
{
    return gui_folder() + "/character/" + name;
}

// Asks for the profiles folder on every call, so the path follows a reset at once. The user's key
// is used unchanged as the folder's name.
std::string saved_game_path(const std::string& user_key)
{
    return profiles_folder() + "/" + user_key + "/game.sav";
}

std::string last_game_info_path(const std::string& user_key)
{
    return profiles_folder() + "/" + user_key + "/last_game_info.sav";
}

std::string head_picture_path(int index)
{
    // Widened before the 1 is added, so that the largest int does not overflow. Index 0 gives
    // "head_1.png".
    return highscores_folder() + "/head_" + std::to_string(static_cast<long long>(index) + 1) + ".png";
}

std::string sound_resource_name(const std::string& name)
{
    return "sounds/" + name;
}

std::string spell_dot_image_name()
{
    return std::string("spells/dot");
}

// A resource name without the data folder in front, not to be mixed up with the property paths of
// spell_group_path, which begin with "root/scenes/".
std::string spell_image_name(const std::string& group, const std::string& spell)
{
    return "spells/" + group + "/" + spell;
}

std::string spell_mask_name(const std::string& group, const std::string& spell)
{
    return spell_image_name(group, spell) + "_mask";
}

// The group comes before the level here, and all three are strings, so the compiler does not catch
// a swap. Group "duel", level "main" and spell "fire" give
// "data/game/levels/main/spells/duel/fire_mask".
std::string level_spell_mask_path(const std::string& group, const std::string& level, const std::string& spell)
{
    return level_data_path(level) + "/" + spell_mask_name(group, spell);
}

std::string global_spell_desc_key(const std::string& spell)
{
    return "root/spell_descs/global/@" + spell;
}

// Here the spell is a node and the attribute follows the @, whereas in global_spell_desc_key the
// spell itself is the attribute: "root/spell_descs/duel/fire/@name" against
// "root/spell_descs/global/@fire".
std::string duel_spell_desc_key(const std::string& spell, const std::string& attribute)
{
    return "root/spell_descs/duel/" + spell + "/@" + attribute;
}

std::string game_screen_layout_path(const std::string& name)
{
    return game_screens_layout_root() + "/" + name;
}

// Spells out the scene's root itself, so a change to scene_root_path has to be repeated here.
std::string scene_dialogs_path(const std::string& scene)
{
    return "root/scenes/" + scene + "/dialogs";
}

std::string scene_root_path(const std::string& scene)
{
    return "root/scenes/" + scene;
}

std::string scene_object_path(const std::string& scene, const std::string& object)
{
    return scene_root_path(scene) + "/objects/" + object;
}

std::string scene_subject_points_path(const std::string& scene)
{
    return scene_root_path(scene) + "/subject_points";
}

std::string scene_params_path(const std::string& scene)
{
    return scene_root_path(scene) + "/params";
}

std::string scene_tasks_path(const std::string& scene)
{
    return scene_root_path(scene) + "/tasks";
}

std::string task_set_path(const std::string& scene, const std::string& set)
{
    return scene_tasks_path(scene) + "/" + set;
}

std::string task_set_on_complete_path(const std::string& scene, const std::string& set)
{
    return task_set_path(scene, set) + "/on_complete";
}

std::string task_set_on_start_path(const std::string& scene, const std::string& set)
{
    return task_set_path(scene, set) + "/on_start";
}

// The word "tasks" comes twice in a task's path: the first node holds the sets, the second the
// tasks of one set. That keeps on_start and on_complete beside the tasks and not among them. Scene
// "main", set "first" and task "eat" give "root/scenes/main/tasks/first/tasks/eat".
std::string task_set_tasks_path(const std::string& scene, const std::string& set)
{
    return task_set_path(scene, set) + "/tasks";
}

std::string task_path(const std::string& scene, const std::string& set, const std::string& task)
{
    return task_set_tasks_path(scene, set) + "/" + task;
}

// The level goes in as given, without the 1 that head_picture_path adds: level 2 ends in
// "level_2".
std::string home_upgrade_level_path(const std::string& scene, std::int64_t level)
{
    return scene_root_path(scene) + "/home/upgrades/level_" + std::to_string(level);
}

std::string home_repair_path(const std::string& scene)
{
    return scene_root_path(scene) + "/home/repair";
}

std::string opponents_path(const std::string& scene)
{
    return scene_root_path(scene) + "/opponents";
}

std::string duel_opponents_path(const std::string& scene)
{
    return scene_root_path(scene) + "/duel_opponents";
}

std::string skill_courses_path(const std::string& scene)
{
    return scene_root_path(scene) + "/skill_courses";
}

std::string skill_course_group_path(const std::string& scene, const std::string& group)
{
    return skill_courses_path(scene) + "/" + group;
}

// The course lies directly under its group, and its requirements one node deeper;
// spell_requirements_path follows the same pattern.
std::string skill_course_requirements_path(const std::string& scene, const std::string& group, const std::string& course)
{
    return skill_course_group_path(scene, group) + "/" + course + "/requirements";
}

std::string spells_path(const std::string& scene)
{
    return scene_root_path(scene) + "/spells";
}

std::string spell_group_path(const std::string& scene, const std::string& group)
{
    return spells_path(scene) + "/" + group;
}

std::string spell_requirements_path(const std::string& scene, const std::string& group, const std::string& spell)
{
    return spell_group_path(scene, group) + "/" + spell + "/requirements";
}

std::string spell_points_path(const std::string& scene, const std::string& group, const std::string& spell)
{
    return spell_group_path(scene, group) + "/" + spell + "/points";
}

// The group is fixed to "duel", so the spell must be listed under that group of the scene.
std::string duel_spell_battle_path(const std::string& scene, const std::string& spell)
{
    return spell_group_path(scene, "duel") + "/" + spell + "/battle";
}

std::string jobs_path(const std::string& scene)
{
    return scene_root_path(scene) + "/jobs";
}

std::string job_path(const std::string& scene, const std::string& job)
{
    return jobs_path(scene) + "/" + job;
}

// From here to the discounts the builders come in pairs, the list's node and one item under it.
// The item's builder calls the list's, so renaming a list's node takes one change. An empty item
// leaves a path ending in a slash.
std::string foods_path(const std::string& scene)
{
    return scene_root_path(scene) + "/foods";
}

std::string food_path(const std::string& scene, const std::string& item)
{
    return foods_path(scene) + "/" + item;
}

std::string super_market_path(const std::string& scene)
{
    return scene_root_path(scene) + "/super_market";
}

std::string super_market_item_path(const std::string& scene, const std::string& item)
{
    return super_market_path(scene) + "/" + item;
}

std::string clothings_path(const std::string& scene)
{
    return scene_root_path(scene) + "/clothings";
}

std::string clothing_path(const std::string& scene, const std::string& item)
{
    return clothings_path(scene) + "/" + item;
}

std::string pets_path(const std::string& scene)
{
    return scene_root_path(scene) + "/pets";
}

std::string pet_path(const std::string& scene, const std::string& item)
{
    return pets_path(scene) + "/" + item;
}

std::string furnitures_path(const std::string& scene)
{
    return scene_root_path(scene) + "/furnitures";
}

std::string furniture_path(const std::string& scene, const std::string& item)
{
    return furnitures_path(scene) + "/" + item;
}

std::string goods_path(const std::string& scene)
{
    return scene_root_path(scene) + "/goods";
}

std::string goods_item_path(const std::string& scene, const std::string& item)
{
    return goods_path(scene) + "/" + item;
}

std::string vehicles_path(const std::string& scene)
{
    return scene_root_path(scene) + "/vehicles";
}

std::string vehicle_path(const std::string& scene, const std::string& item)
{
    return vehicles_path(scene) + "/" + item;
}

std::string performances_path(const std::string& scene)
{
    return scene_root_path(scene) + "/performances";
}

std::string performance_path(const std::string& scene, const std::string& item)
{
    return performances_path(scene) + "/" + item;
}

std::string discounts_path(const std::string& scene)
{
    return scene_root_path(scene) + "/discounts";
}

std::string discount_path(const std::string& scene, const std::string& item)
{
    return discounts_path(scene) + "/" + item;
}

// Writes "xml" out instead of calling xml_folder, so a change of that folder has to be made here
// too.
std::string level_file_path(const std::string& level)
{
    return "xml/levels/" + level + ".xml";
}

void load_level_properties(const std::string& level)
{
    vanto::quobel::PropertyManagers* managers = vanto::quobel::PropertyManagers::instance();
    // A level already registered is left as it is, so its file is not added a second time.
    if (managers != nullptr && managers->find(level) == nullptr)
        managers->add(level, level_file_path(level));
}

// Loads are not counted: after two loads of the same level, one unload already removes its
// manager.
void unload_level_properties(const std::string& level)
{
    if (vanto::quobel::PropertyManagers* managers = vanto::quobel::PropertyManagers::instance())
        managers->remove(level);
}

} // namespace vanto::quobel_game::vor_lane
