#pragma once
// The media of the sample content, each written into a folder that exists.

#include "Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace samplegen {

// background.png, button.png, badge.png with _badge.png, glow.png, spinner.png
// with spinner_alpha.png, title.png.
bool WritePictures(const std::string& folder);

// The sample screens: welcome_background.png, welcome_house.png, the four
// looks welcome_about_<look>.png with welcome_about_mask.png,
// about_background.png, about_close_<look>.png, and tooltip.png.
bool WriteScreenPictures(const std::string& folder);

// The controls screen: controls_background.png, the skinned scroll bar's
// controls_scroll_track.png with controls_scroll_up_<look>.png,
// controls_scroll_down_<look>.png and controls_scroll_thumb_<look>.png,
// controls_field.png, controls_check_<look>.png and
// controls_check_checked-<look>.png, controls_volume_track.png with
// controls_volume_thumb.png, and controls_walker.png.
bool WriteControlsPictures(const std::string& folder);

// route.png: a 400 x 240 path picture whose one-pixel loop rises in pixel
// value along the way, for a positions path.
bool WriteRoute(const std::string& folder);

// The town map's signs and effects under the level's folder: the textures
// of icons/job and icons/home, of gui/common/teleport and
// gui/common/not_eat_alarm and of the town hall's animation (anims/), and
// the town hall's job icon gui/icons/job/ratusha_normal.png.
bool WriteTownIconPictures(const std::string& level);

// The language's copies: title.png.
bool WriteLocalizedPictures(const std::string& folder);

// The start-up logos: logo_studio.png for the window and logo_ring.png,
// the texture of the a3d logo.
bool WriteLogoPictures(const std::string& folder);

// click.wav: a short 16-bit mono click.
bool WriteClick(const std::string& folder);

// money_spent.wav: the coins the scene plays when money is spent.
bool WriteMoneySpent(const std::string& folder);

// The building tooltip's pictures under the level's gui/tooltips (a folder
// of pictures alone, no animations):
// building_tooltip.png and building_tooltip_locked.png (32 x 32 frames) and
// not_available.png (24 x 24).
bool WriteTooltipPictures(const std::string& level_folder);
// The game's own tooltip frame under the gui folder: tooltips/common_tooltip.png
// (32 x 32, the open building's frame).
bool WriteCommonTooltipPicture(const std::string& gui_folder);

// button_<state>.wav for the states activated, deactivated, selected and
// deselected.
bool WriteButtonSounds(const std::string& folder);

// The interface pictures of the game's gui folder: buttons/menu_<state>.png
// (240 x 56) for the states normal, active, selected and disabled, and
// cursors/hand.png (32 x 32, the finger tip at 11, 4).
bool WriteGuiPictures(const std::string& folder);

// The main menu's pictures in the gui folder: menu/background.png
// (1024 x 768), menu/panel.png (96 x 96, a nine-part box), cursors/arrow.png (tip at 2, 2) and cursors/talk.png
// (32 x 32 each).
bool WriteMenuPictures(const std::string& folder);

// The main menu's own pictures under main_menu/ in the gui folder (the
// buttons' plates, their glows, the animated background's sky, the windows
// of new-or-continue, the profiles and the pause menu) and cursors/normal.png.
bool WriteMainMenuPictures(const std::string& folder);
// The second set of menu screens' pictures in the gui folder: the options
// panel's options/background.png, options/slider.png and
// options/button_<look>.png, and buttons/checkbox_<look>.png.
bool WriteMenuScreens2Pictures(const std::string& gui);

// The story intro's pictures under the language's intro folder:
// frame_<n>/picture.png and frame_<n>/sun.png, talker/talker_<n>.png.
bool WriteIntroPictures(const std::string& intro);

// The hall of fame's and the credits' pictures in the gui folder (part of
// WriteMenuScreens2Pictures), and the final screen's congratulation under
// the level's gui/windows/final.
bool WriteHallAndCreditsPictures(const std::string& gui);
bool WriteFinalPictures(const std::string& level);

// The new-character wizard's pictures under make_character/ in the gui
// folder: the panels' boards, the faculty buttons and icons, the look
// buttons and the difficulty buttons.
bool WriteMakeCharacterPictures(const std::string& gui);

// The language's own gui pictures: flag.png (36 x 24).
bool WriteLanguageGuiPictures(const std::string& folder);
// The credits' pictures beside the credits scene's name, in the language's
// gui folder: credits/credits_image.png, final_frame_cup.png and
// final_frame_flowers.png (listed as "final_Frame_flowers").
bool WriteCreditsPictures(const std::string& language_gui);
// The level's pictures whose names lie in a folder of animations, in the
// language's level folder: gui/windows/duel/circle_back.png (64 x 64), the
// ring behind each chosen item of the duel.
bool WriteLanguageLevelPictures(const std::string& level);

// default_button_<state>.wav, the clicks every spot button plays, for the
// states activated, deactivated, selected and deselected.
bool WriteDefaultButtonSounds(const std::string& folder);

// options_checkbox_<state>.wav, the ticks of the check boxes (the options
// panel's and the character wizard's), for the same four states.
bool WriteCheckBoxSounds(const std::string& folder);

// The sample dialog and the quit box: dialog_baloon.png (the balloons'
// frame), dialog_portrait.png, box_panel.png and box_button_<look>.png.
bool WriteDialogPictures(const std::string& folder);
// The same balloon frame among the game's own pictures, for the town's
// dialogs: dialogs/baloon.png under the game's gui folder; and the quit
// box's panel and buttons as message_box/box_panel.png and
// message_box/box_button_<look>.png there, for the new game's tutorial
// prompt.
bool WriteGameDialogPictures(const std::string& gui);

// A WAV file of 16-bit mono PCM at `rate` frames a second; `pcm` holds the
// little-endian samples.
bool WritePcmWav(const std::string& path, std::uint32_t rate, const std::vector<std::uint8_t>& pcm);

// voice.wav: the dialog's voice line, 5.3 s of 16-bit mono.
bool WriteVoice(const std::string& folder);

// The town level's folder: map.png (1024 x 768, with the roads along the
// way points' links), taverna.png, ratusha.png, dom.png, colledge.png, ministerstvo.png,
// stadion.png, fountain.png,
// tree.png with tree_shadow.png, effects/sparkle.png,
// subjects/hero/transport_icon.png and the hero's figure while he rides,
// subjects/hero/<vehicle>_normal.png for the bicycle, the scooter and the
// carriage.
bool WriteLevelPictures(const std::string& folder);

// The duel controls' pictures in the town level's folder: spells/dot.png,
// spells/duel/<spell>.png (128 x 128) for the seven duel spells,
// gui/common/magic_wand_star.png, and under gui/windows/spells_book the
// book's spells_book_back.png, entry_<look>.png, entry_deny_<look>.png,
// close_<look>.png, tooltip_frame.png, icons/<spell>_<look>.png (48 x 48)
// and icons/_<look>.png, the icon of a shield without a spell of its own.
bool WriteDuelControlPictures(const std::string& level);
// The duel preparation panel's back, item area, button and slot plates and
// the clothing arrows, in the town level's folder.
bool WriteDuelRoadPictures(const std::string& level);

// The duel window's pictures under <level folder>/gui/windows/duel.
bool WriteDuelPictures(const std::string& level_folder);
// The town's building media in the level folder: the home after its first
// upgrade (home_upgrades/dom_2.png), the taverna's input area
// (inputs/taverna_input.png), an icon per open building (building_icons/),
// and under locked_buildings/ the textures of the locked stadium and of the
// white clouds and the black storm clouds, whose animations
// tools/a3d/town.txt makes.
bool WriteTownBuildingPictures(const std::string& folder);
// The town level's map characters: beggar.png (40 x 64), and the textures
// of his thought bubbles under gui/common/.
bool WriteMapCharacterPictures(const std::string& folder);

// icon.png: the window's icon.
bool WriteWindowIcon(const std::string& folder);

// The hero's figure, one picture per layer, under <folder>/boy_set and
// <folder>/girl_set (the hero's character folder).
bool WriteCharacterPictures(const std::string& folder);

// The pet shop's pets as layers, under the level's character/zooshop folder.
bool WritePetPictures(const std::string& folder);
// The home's picture as layers (its room and the pets' places), under the
// level's character/home folder.
bool WriteHomePictures(const std::string& folder);
// The pet shop's icons under the level's gui/icons/pets, its panel
// gui/windows/pets_back, its zoom frame gui/buttons/object_zoom, its button
// plates under gui/windows/pets, zooshop.png and building_icons/zooshop.png.
bool WritePetShopPictures(const std::string& level);

// The market's screen pictures and goods icons under the level's
// gui/windows and gui/icons/goods/market, and its stall's texture.
bool WriteMarketPictures(const std::string& level);

// The town hall's job list under the level's gui/windows (job_perk_back and
// job/), gui/icons/job (ratusha_<look>) and gui/tooltips (positive, negative).
bool WriteJobListPictures(const std::string& level);
// The learning lists under the level's gui/windows (skill_courses_back,
// spells_back and learning/) and gui/icons/skill_courses (the college's
// courses and the skills, <name>_<look>).
bool WriteLearningListPictures(const std::string& level);
// The six lesson sounds into the town level's sound folder.
bool WriteLessonSounds(const std::string& level_sounds);
// The building screen's frame, buttons, statistics bar, discount sign and
// the town hall's animation texture, under the level's folder.
bool WriteMainScreenPictures(const std::string& level);
// Block capitals (the letters the main menu's plates use) centred in the
// canvas, each cell a rounded square of `cell` pixels.
void DrawBlockLabel(Canvas& canvas, const std::string& text, double cell, const Rgb& colour);
// The rooms behind the buildings' screens, named "<building>_interior.png".
bool WriteBuildingInteriors(const std::string& anims);
// Notes, each a sine with a quick attack and a decay, as a 16-bit wave.
bool WriteNotes(const std::string& path, const std::vector<double>& frequencies, double note_seconds);
// The home screen's icons, kitchen and repair pictures under the level's
// gui/windows (home/, home_repair_back) and gui/icons/home_repair.
bool WriteHomeScreenPictures(const std::string& level);
// The room's walls, windows and floor in the home's picture (the level's
// character/home folder).
bool WriteHomeRoomParts(const std::string& folder);
// "relax_dom.wav", "drink_potion.wav" and "home_repaired.wav" in the folder.
bool WriteHomeSounds(const std::string& folder);
// "do_job.wav" and "expert_now.wav" in the folder.
bool WriteWorkSounds(const std::string& folder);
// The level's sounds of the map, the spells, the duels and the mini games:
// a locked building, the clouds blown off it, a duel or global spell cast
// or failed, a duel won, lost or skipped, the morning news, the wind, the
// teleport's hide and show and the gold game's arriving and gathered items.
bool WriteMapAndDuelSounds(const std::string& folder);
// The magic wand's cursor under the interface's folder: cursors/magic_wand.png.
bool WriteWandCursor(const std::string& gui);
// The in-game HUD's pictures under the level's gui/interface (the bars'
// bar_frame, <stat>_fill and <stat>_icon, hero_corner_back, apples/level_0
// to 3, money_back, current_task_back, menu_and_buttons_back and
// small_stairs) and gui/windows (galka, chek_box_positive and
// chek_box_not_complete).
bool WriteHudPictures(const std::string& level_folder);
// The HUD's six buttons under the gui folder's buttons/: hud_back_<state>
// and hud_menu_back_<state> for the four states, and the icons hud_stat,
// hud_tasks, hud_task_progress, hud_spells, hud_news_subscribed and
// hud_news_not_subscribed.
bool WriteHudButtonPictures(const std::string& gui_folder);
// The loading screen's textures: loading_cyclic/loading_ring.png and
// loading_not_cyclic/loading_frame.png with loading_bar.png.
bool WriteLoadingPictures(const std::string& folder);

// The colour customizer's pictures under the gui folder's color_customizer/:
// back.png (300 x 200), frame.png and channel_frame.png (the hover frames),
// slider_thumb.png with _active and _selected (12 x 20) and
// button_<state>.png (84 x 28).
bool WriteColourCustomizerPictures(const std::string& gui_folder);

// The parlour on the town map under the level's folder: morf.png (110 x 90)
// and its sign building_icons/morf.png (24 x 24).
bool WriteParlourPictures(const std::string& level);

// The atelier's clothing variants of the hero (hats 1 to 3, shirts,
// trousers and skirts 2 and 3) under the hero's character folder.
bool WriteClothingVariantPictures(const std::string& hero_folder);
// The atelier's pictures in the level's folder: item icons under
// gui/icons/clothings/<set>/ and groups/, the screen's panels and plates
// under gui/windows/clothing/, atelie.png and building_icons/atelie.png.
bool WriteClothingShopPictures(const std::string& level);
// The food places', theatre's, vehicle dealer's, potion shop's, kiosk's
// and home upgrade panel's pictures under the level's gui/windows and
// gui/icons, and the theatre, the vehicle dealer, the potion shop and the
// kiosk on the map (theatre.png, autosalon.png, alchim.png, gazeta.png with
// their building_icons).
bool WriteShops2Pictures(const std::string& level);
// eat_food.wav, relax_taverna.wav, performance_viewed.wav, home_upgrade.wav
// and home_upgrade_complete.wav.
bool WriteShops2Sounds(const std::string& folder);

// The day-end and task windows: under the level's folder gui/windows/sleep
// (the animation's textures in anims/, the frames sleep_back.png and
// sleep_tooltip.png, the lines' icons), gui/windows/stats (background,
// stats_background, progress bars, skill icons), gui/windows/task_window.png
// and gui/windows/tasks, gui/windows/task_progress (the green and pink bars
// and balls), gui/windows/task_winner/anims (the podium and the place
// figures' stand-ins) and three job icons.
bool WriteWindowPictures(const std::string& level);

// The wonder shop's furniture under the level's folder: the layers of
// the home's room (character/home/home/divan, stol, media, patefon) and of
// the kitchen (character/home/kitchen/back, alchim), the icons under
// gui/icons/furnitures/, the panel gui/windows/furnitures_back.png with the
// buttons' plates, and lavka_chudes.png with its building icon.
bool WriteFurniturePictures(const std::string& level);

// The trophy room under the level's gui/windows/trophies: trophyroom.png,
// the textures of the animations under dumb_speaking_anim/ and
// trophies_anim/ (set_1 to set_8 and their "_active" forms), the medals
// medals/medal_1.png to medal_3.png, check.png, card_frame.png and the exit
// button's exit_<look>.png.
bool WriteTrophyRoomPictures(const std::string& level);

// The trophy room's voices under the folder: places/place_P/phrase_N.wav
// and tasks/<task set>.wav.
bool WriteTrophyRoomVoices(const std::string& folder);

} // namespace samplegen
