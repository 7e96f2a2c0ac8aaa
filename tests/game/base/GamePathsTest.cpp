/*
 * Pins down the exact text of the game's property and file paths, and how its identity values are
 * read from an XML file. The path builders are compared with paths written out in full. The user
 * folders are kept once made, so that test has to reset them around its change of the environment.
 * The identity reader may write to the file it reads, so its test works on scratch files and
 * checks their contents between calls.
 */
#include "game/base/AppIdentity.h"
#include "game/base/GamePaths.h"

#include "platform/ScratchFolder.h"
#include "quobel/AppPaths.h"
#include "quobel/xml/Document.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vanto::quobel_game::vor_lane;

TEST(GamePaths, BuildersJoinTheirPieces)
{
    // Level numbers are not padded: 3 gives level_3 and 10 gives level_10. The order of arguments
    // differs between builders, since duel_spell_battle_path takes the scene first and
    // level_spell_mask_path the spell group. The %state% mark stays in the button sound's path as
    // plain text.
    const std::pair<std::string, std::string> rows[] = {
        {duel_spell_battle_path("main", "fire"), "root/scenes/main/spells/duel/fire/battle"},
        {task_path("main", "day1", "t2"), "root/scenes/main/tasks/day1/tasks/t2"},
        {home_upgrade_level_path("main", 3), "root/scenes/main/home/upgrades/level_3"},
        {home_upgrade_level_path("main", 10), "root/scenes/main/home/upgrades/level_10"},
        {task_set_on_complete_path("s", "d"), "root/scenes/s/tasks/d/on_complete"},
        {skill_course_requirements_path("s", "g", "c"), "root/scenes/s/skill_courses/g/c/requirements"},
        {spell_points_path("s", "g", "p"), "root/scenes/s/spells/g/p/points"},
        {goods_item_path("s", "cup"), "root/scenes/s/goods/cup"},
        {super_market_item_path("s", "tea"), "root/scenes/s/super_market/tea"},
        {job_path("s", "miner"), "root/scenes/s/jobs/miner"},
        {scene_object_path("s", "bank"), "root/scenes/s/objects/bank"},
        {scene_dialogs_path("s"), "root/scenes/s/dialogs"},
        {level_sound_file_path("main", "bell"), "data/game/levels/main/sounds/bell"},
        {level_spell_mask_path("duel", "main", "fire"), "data/game/levels/main/spells/duel/fire_mask"},
        {character_gui_path("boy"), "data/gui/character/boy"},
        {duel_spell_desc_key("fire", "name"), "root/spell_descs/duel/fire/@name"},
        {global_spell_desc_key("teleport"), "root/spell_descs/global/@teleport"},
        {game_screen_layout_path("stat"), "root/gui/game_screens/stat"},
        {sound_resource_name("click"), "sounds/click"},
        {default_button_sound_path(), "data/sounds/default_button_%state%"},
        {properties_file_path(), "xml/properties.xml"},
        {language_text_file_path(), "xml_en/en.xml"},
        {language_properties_file_path(), "xml_en/properties_en.xml"},
        {data_language_folder(), "data_en"},
    };
    // A row that fails does not end the loop, so one run reports every path that differs.
    for (const auto& [built, expected] : rows)
        EXPECT_EQ(built, expected);
}

TEST(GamePaths, UserFilesLiveInTheProfilesFolderOfTheUserDataFolder)
{
    platform_test::ScratchFolder xdg;
    // On Linux this variable names the base folder for user data, so pointing it at a scratch
    // folder keeps the test away from the real profiles. It has to be set before a folder is asked
    // for, because a folder once made is kept.
    ASSERT_EQ(setenv("XDG_DATA_HOME", xdg.path().c_str(), 1), 0);
    // The user folders are kept once made: a test before this one in the
    // same process may have made them under another data folder.
    vanto::quobel::reset_paths();
    reset_user_folders();
    vanto::quobel::set_path_postfix("Tarvik/Vorlane/tansyworks");
    const std::string profiles = profiles_folder();
    EXPECT_EQ(profiles, vanto::quobel::user_data_path("profiles"));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // scratch folder is a prefix.
    EXPECT_EQ(profiles.rfind(xdg.path(), 0), 0u) << profiles;
    EXPECT_NE(profiles.find("Tarvik/Vorlane/tansyworks"), std::string::npos) << profiles;
    // Pictures are counted from 0 in the code and from 1 on disk, so index 0 is head_1.png.
    EXPECT_EQ(head_picture_path(0), profiles + "/highscores/head_1.png");
    EXPECT_EQ(highscores_file_path(), profiles + "/highscores/highscores.hs");
    EXPECT_EQ(saved_game_path("4"), profiles + "/4/game.sav");
    EXPECT_EQ(last_game_info_path("4"), profiles + "/4/last_game_info.sav");
    // Drops the folders kept under the scratch folder, so that a later test in this process does
    // not get paths into it.
    vanto::quobel::reset_paths();
    reset_user_folders();
    unsetenv("XDG_DATA_HOME");
}

TEST(AppIdentity, AMissingAttributeGivesItsDefaultAndTheFileThenHoldsIt)
{
    platform_test::ScratchFolder folder;
    const std::string file = folder / "app.xml";
    const std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                             "<root><app product=\"Vorlane\" publisher=\"tansyworks\"/></root>\n";
    ASSERT_TRUE(platform_test::WriteFileBytes(file, text));
    EXPECT_EQ(read_app_value("product", "UnnamedProduct", file, "root/app"), "Vorlane");
    // Comparing bytes also catches a rewrite that keeps the values but changes the layout or the
    // encoding line.
    EXPECT_EQ(platform_test::ReadFileBytes(file), text); // a value found writes nothing
    EXPECT_EQ(read_app_value("version", "1.000", file, "root/app"), "1.000");
    vanto::quobel::xml::Document written;
    std::u16string value;
    ASSERT_TRUE(written.load(file));
    ASSERT_TRUE(vanto::quobel::xml::get_attribute(written, "root/app", "version", value));
    EXPECT_EQ(value, u"1.000");
    // Adding the version must not lose what the element already held.
    ASSERT_TRUE(vanto::quobel::xml::get_attribute(written, "root/app", "product", value));
    EXPECT_EQ(value, u"Vorlane");
    // The default given now is ignored, because the call above stored 1.000 and a stored value
    // wins.
    EXPECT_EQ(read_app_value("version", "2.0", file, "root/app"), "1.000");

    // A missing element is made, a missing file written new.
    EXPECT_EQ(read_app_value("product", "UnnamedProduct", file, "root/other"), "UnnamedProduct");
    ASSERT_TRUE(written.load(file));
    ASSERT_TRUE(vanto::quobel::xml::get_attribute(written, "root/other", "product", value));
    EXPECT_EQ(value, u"UnnamedProduct");
    const std::string missing = folder / "missing.xml";
    EXPECT_EQ(read_app_value("version", "1.000", missing, "root/app"), "1.000");
    // The file did not exist before the previous call, so getting 1.000 back instead of 9 proves
    // that call created it.
    EXPECT_EQ(read_app_value("version", "9", missing, "root/app"), "1.000");

    // A file that is there but cannot be read is not replaced.
    const std::string unreadable = folder / "deep.xml";
    std::string deep;
    // 300 opening tags and no closing one make 900 bytes that are not well-formed XML. The caller
    // still gets the default, but the bytes on disk must stay as they are.
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    ASSERT_TRUE(platform_test::WriteFileBytes(unreadable, deep));
    EXPECT_EQ(read_app_value("version", "1.000", unreadable, "root/app"), "1.000");
    EXPECT_EQ(platform_test::ReadFileBytes(unreadable), deep);
}
