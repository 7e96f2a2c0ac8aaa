#include "game/app/ScriptExpectations.h"

#include "game/base/GameEvents.h"
#include "game/app/InputScript.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game_framework/render/Animation3DRenderable.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/duel_screens/DuelPreparationScreen.h"
#include "game/duel_screens/DuelScreen.h"
#include "game/hero/HeroSceneObject.h"
#include "game/make_character/MakeCharacterScreenControl.h"
#include "game/menu/CreditsScreen.h"
#include "vanto/util/CodePages.h"
#include "quobel/PropertyWnd.h"
#include "quobel/QuobelVisualHoldersManager.h"
#include "quobel/RectanglePropertyHolder.h"
#include "quobel/SpotPropertyHolder.h"
#include "quobel/gui/TextSpot.h"
#include "game/duel_screens/GlobalSpellScreen.h"
#include "game/duel_screens/SpellsBook.h"
#include "vanto/properties/Properties.h"
#include "game/menu/FinalScreen.h"
#include "game/menu/GameMenu.h"
#include "game/menu/HighScoresScreen.h"
#include "game/menu/MainMenuScreen.h"
#include "game/menu/NewOrContinueGameScreen.h"
#include "game/menu/ProfilesScreen.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/gui/A3dButton.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "game/interface/BuildingContentControls.h"
#include "game/interface/MainBuildingScreenControl.h"
#include "game/building_screens/home/HomeScreenControl.h"
#include "game/scene/Scene.h"
#include "game/shops/CharacterModificationsButtonsControl.h"
#include "game/shops/ClothingButtonsControl.h"
#include "game/shops/PetButtonsControl.h"
#include "game/shops/FurnitureButtonsControl.h"
#include "game/building_screens/home/TrophyRoomScreenControl.h"
#include "game/catalogues/FurnituresSceneObject.h"
#include "game/base/ControlMovers.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/shops/SelectedClothingsControl.h"
#include "game/building_screens/JobButtonsControl.h"
#include "game/building_screens/LearningListControl.h"
#include "game/catalogues/SkillCoursesSceneObject.h"
#include "game/shops/GoodsButtonsControl.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/PerformancesSceneObject.h"
#include "game/catalogues/SuperMarketSceneObject.h"
#include "game/shops/FoodButtonsControl.h"
#include "game/shops/PerformanceButtonsControl.h"
#include "game/shops/SuperMarketButtonsControl.h"
#include "game/duel_screens/DuelEntryScreen.h"
#include "game/subject/SubjectImage.h"
#include "game/screens/GameScreen.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/music/MusicPlayer.h"
#include "game/tasks/CurrentTasksIcon.h"
#include "game/tasks/OpponentActionsVisualizerSceneObject.h"
#include "game/tasks/RiverHomeJobTasks.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/ways/SubjectWays.h"
#include "game/hud/InterfaceControl.h"
#include "game/tutorial/TutorialSceneObject.h"
#include "game/windows/SleepScreenControl.h"
#include "game/windows/StatScreenControl.h"
#include "game/windows/TaskProgressScreenControl.h"
#include "game/windows/TaskWinnerScreenControl.h"
#include "game/windows/TasksScreenControl.h"
#include "game/town/MapObjects.h"
#include "game_framework/dialogs/DialogControl.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/dialogs/DialogPage.h"
#include "game_framework/dialogs/DialogPageBaloonSpot.h"
#include "game_framework/dialogs/DialogPageTextSpot.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/User.h"

#include "framework/app/KivoAppBase.h"
#include "framework/sound/BassMusicInterface.h"
#include "platform/audio/MusicChannel.h"
#include "framework/widgets/Widget.h"
#include "quobel/gui/BasicScreen.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>

namespace vanto::quobel_game::vor_lane {

namespace {

using View = ScriptView;

bool menu_shown(const View& v)
{
    return v.menu != nullptr && v.screens != nullptr && v.screens->top_screen() == v.menu && v.menu->menu_built() &&
           v.logos_over;
}

bool offers_continue(const View& v)
{
    return v.menu != nullptr && v.menu->menu_built() && v.menu->offers_continue();
}

// --- The main menu's screens ---

// The menu shows its buttons: built, faded in, no window of its own open.
bool main_menu_shown(const View& v)
{
    return menu_shown(v) && v.menu->showing_control() == nullptr && v.menu->buttons_shown() &&
           v.menu->start_button() != nullptr && v.menu->start_button()->visible();
}

// The welcome text names the last hero, with the Log off button beside it.
bool welcome_shown(const View& v)
{
    return main_menu_shown(v) && v.menu->logoff_button()->visible() && !v.menu->welcome_text().empty();
}

// The menu's window has slid in and stands at its place.
bool menu_window_arrived(const View& v, const std::shared_ptr<quobel::Control>& window, const std::string& name)
{
    return menu_shown(v) && window != nullptr && const_cast<MainMenuScreen*>(v.menu)->movers().is_shown(name);
}

// The profiles screen has slid in, and the menu's fade-in (over a first
// screen at start-up) no longer takes the input.
bool profiles_shown(const View& v)
{
    if (!menu_shown(v) || v.menu->showing_control() != nullptr || v.menu->profiles() == nullptr ||
        v.menu->profiles()->closing())
        return false;
    ProfilesScreenControl& profiles = *v.menu->profiles();
    return profiles.movers().is_shown(profiles_control_name) && profiles.movers().is_shown(new_button_name);
}

// The profiles screen lists that many rows.
bool profile_rows(const View& v, std::string_view text)
{
    std::size_t wanted = 0;
    const char* end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, wanted);
    return read.ec == std::errc() && read.ptr == end && profiles_shown(v) &&
           v.menu->profiles()->list().names().size() == wanted;
}

// The pause menu has come down and stands at its place.
bool pause_shown(const View& v)
{
    return v.game_screen != nullptr && v.game_screen->game_menu() != nullptr &&
           !v.game_screen->game_menu()->closed() && v.game_screen->arrive().is_shown(game_menu_control_key);
}

bool town_running(const View& v)
{
    return v.game_screen != nullptr && !v.game_screen->loading() && v.game_screen->fade_overlay() == nullptr &&
           v.game != nullptr && v.game->running && v.game->current_scene != nullptr;
}

bool game_menu_open(const View& v)
{
    return v.game_screen != nullptr && v.game_screen->game_menu() != nullptr && !v.game_screen->game_menu()->closed();
}

bool dialog_shown(const View& v)
{
    return v.scene != nullptr && v.scene->dialog_manager().control() != nullptr;
}

// The town's dialog shows its page, its balloons drawn, and none of them
// lies over a drawn pixel of the page's texts.
bool dialog_texts_clear(const View& v)
{
    const gui::DialogControl* dialog = dialog_shown(v) ? v.scene->dialog_manager().control().get() : nullptr;
    // The page on show is the first the dialog still holds: pages leave the
    // list as they end.
    if (dialog == nullptr || dialog->pages().empty())
        return false;
    const gui::DialogPage& page = *dialog->pages().front();
    std::vector<gui::DialogPageTextSpot*> texts;
    for (const auto& [name, spot] : page.spots())
        if (auto* text = dynamic_cast<gui::DialogPageTextSpot*>(spot.get()))
            texts.push_back(text);
    for (const auto& [name, spot] : page.spots()) {
        const auto* balloon = dynamic_cast<const gui::DialogPageBaloonSpot*>(spot.get());
        if (balloon == nullptr)
            continue;
        const math::Point2<int> at = balloon->position();
        const math::Dimensions2<int> size = balloon->picture_size();
        if (size.width <= 0 || size.height <= 0)
            return false; // not drawn yet
        for (int y = at.y; y < at.y + size.height; ++y)
            for (int x = at.x; x < at.x + size.width; ++x)
                for (gui::DialogPageTextSpot* text : texts)
                    if (text->inside({x, y}))
                        return false;
    }
    return true;
}

// The hero on the town map: at a way point with nowhere to go, or on his way.
const WayWalkController* hero_walker(const View& v)
{
    if (v.scene == nullptr || v.scene->hero() == nullptr)
        return nullptr;
    return &v.scene->hero()->walker;
}

bool hero_stands(const View& v)
{
    const WayWalkController* walker = hero_walker(v);
    return walker != nullptr && !walker->from().empty() && walker->target().empty();
}

bool hero_walks(const View& v)
{
    const WayWalkController* walker = hero_walker(v);
    return walker != nullptr && !walker->target().empty();
}

bool duel_shown(const View& v)
{
    return v.scene != nullptr && v.scene->duel_opponents() != nullptr &&
           v.scene->duel_opponents()->duel_screen() != nullptr;
}

const DuelScreenControl2* duel_screen(const View& v)
{
    return duel_shown(v) ? v.scene->duel_opponents()->duel_screen().get() : nullptr;
}

// The duel's drawing area is in and takes a stroke: no round plays, no
// box and no result is up.
bool duel_draw_ready(const View& v)
{
    const DuelScreenControl2* screen = duel_screen(v);
    return screen != nullptr && screen->parts().drawing && screen->parts().drawing->is_fully_shown() &&
           screen->parts().drawing->enabled && !screen->parts().drawing->spell_applied && !screen->round_renderable() &&
           !screen->result_box() && !screen->mana_box() && !screen->finished() && !screen->closed();
}

bool duel_result_shown(const View& v)
{
    const DuelScreenControl2* screen = duel_screen(v);
    return screen != nullptr && screen->result_box() != nullptr;
}

// The hero's side of the duel has that many goods items.
bool duel_items(const View& v, std::string_view text)
{
    std::size_t wanted = 0;
    const char* end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, wanted);
    return duel_shown(v) && read.ec == std::errc() && read.ptr == end &&
           v.scene->duel_opponents()->duel.hero.items().size() == wanted;
}

// The duel's round counter.
bool duel_round_is(const View& v, std::string_view text)
{
    std::uint32_t wanted = 0;
    const char* end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, wanted);
    return duel_shown(v) && read.ec == std::errc() && read.ptr == end &&
           v.scene->duel_opponents()->duel.round == wanted;
}

// The named building's screen is open (come in and not leaving).
bool building_screen_open(const View& v, std::string_view name)
{
    if (v.scene == nullptr || v.scene->visited_building() != name)
        return false;
    const BuildingSceneObject* building = v.scene->find_building(std::string(name));
    return building != nullptr && building->open_screen() != nullptr;
}

// The pointer rests on the named building: its tooltip is up.
bool building_hovered(const View& v, std::string_view name)
{
    const BuildingSceneObject* building = v.scene ? v.scene->find_building(std::string(name)) : nullptr;
    return building != nullptr && building->tooltip() != nullptr;
}

bool building_locked(const View& v, std::string_view name)
{
    const BuildingSceneObject* building = v.scene ? v.scene->find_building(std::string(name)) : nullptr;
    return building != nullptr && !building->enabled();
}

// The day as the player counts it: the first day is day 1, one more for
// every "new_day" the town has heard.
bool day_is(const View& v, std::string_view text)
{
    std::uint32_t day = 0;
    const char* end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, day);
    return v.scene != nullptr && read.ec == std::errc() && read.ptr == end &&
           static_cast<std::uint64_t>(v.scene->day_number()) + 1 == day;
}

bool task_set_is(const View& v, std::string_view name)
{
    return v.scene != nullptr && v.scene->tasks() != nullptr && !name.empty() &&
           v.scene->tasks()->current_task_set() == name;
}

// A task of the set in progress, by its id in the set's list, is complete.
bool task_done(const View& v, std::string_view id)
{
    if (v.scene == nullptr || v.scene->tasks() == nullptr)
        return false;
    for (const auto& task : v.scene->tasks()->tasks())
        if (task && task->task_id == id)
            return task->complete;
    return false;
}

// Some building's screen is open.
bool any_building_screen_open(const View& v)
{
    if (v.scene == nullptr || v.scene->visited_building().empty())
        return false;
    const BuildingSceneObject* building = v.scene->find_building(v.scene->visited_building());
    return building != nullptr && building->open_screen() != nullptr;
}

// The market open at the visited building, or null.
const GoodsButtonsControl* open_market(const View& v)
{
    if (!any_building_screen_open(v))
        return nullptr;
    const BuildingSceneObject* building = v.scene->find_building(v.scene->visited_building());
    const auto* main = dynamic_cast<const MainBuildingScreenControl*>(building->open_screen().get());
    return main ? dynamic_cast<const GoodsButtonsControl*>(main->content().get()) : nullptr;
}

bool read_count(std::string_view text, std::uint64_t& out)
{
    const char* end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, out);
    return read.ec == std::errc() && read.ptr == end;
}

// The open market's shelf holds that many goods.
bool shelf_holds(const View& v, std::string_view text)
{
    const GoodsButtonsControl* market = open_market(v);
    std::uint64_t count = 0;
    return market != nullptr && read_count(text, count) && !market->rebuild_flag() && market->shelf().size() == count;
}

// The open market's cart holds that many goods.
bool cart_holds(const View& v, std::string_view text)
{
    const GoodsButtonsControl* market = open_market(v);
    std::uint64_t count = 0;
    return market != nullptr && read_count(text, count) && market->cart().entries().size() == count;
}

// The open market's buy button shows that total.
bool cart_total_is(const View& v, std::string_view text)
{
    const GoodsButtonsControl* market = open_market(v);
    std::uint64_t total = 0;
    return market != nullptr && read_count(text, total) && market->cart().total() == total &&
           market->buy_button().visible() == (total != 0);
}

// The hero's money, in whole units.
bool money_is(const View& v, std::string_view text)
{
    std::uint64_t money = 0;
    return v.scene != nullptr && v.scene->hero() != nullptr && read_count(text, money) &&
           static_cast<double>(v.scene->hero()->money()) == static_cast<double>(money);
}

// The hero's magic units, to the whole number.
bool magic_is(const View& v, std::string_view text)
{
    std::uint64_t magic = 0;
    return v.scene != nullptr && v.scene->hero() != nullptr && read_count(text, magic) &&
           std::lround(v.scene->hero()->params.magic_units) == static_cast<long>(magic);
}

// A building screen is open whose content is the named building's.
bool building_screen_is(const View& v, std::string_view name)
{
    if (!any_building_screen_open(v))
        return false;
    const BuildingSceneObject* building = v.scene->find_building(v.scene->visited_building());
    const auto* main = dynamic_cast<const MainBuildingScreenControl*>(building->open_screen().get());
    return main != nullptr && main->content() != nullptr && main->content()->building_name() == name;
}

// The stadium's preparation panel of the open building screen, or null.
const PrepareDuelScreenControl* open_preparation(const View& v)
{
    if (!any_building_screen_open(v))
        return nullptr;
    const BuildingSceneObject* building = v.scene->find_building(v.scene->visited_building());
    const auto* main = dynamic_cast<const MainBuildingScreenControl*>(building->open_screen().get());
    const auto* stadium = main ? dynamic_cast<const DuelButtonsControl*>(main->content().get()) : nullptr;
    return stadium ? &stadium->preparation() : nullptr;
}

// A goods tooltip is up over a chosen item: in the duel, else on the
// stadium's preparation panel.
bool item_tooltip_shown(const View& v)
{
    if (const DuelScreenControl2* screen = duel_screen(v))
        return screen->item_tooltip() != nullptr;
    const PrepareDuelScreenControl* preparation = open_preparation(v);
    return preparation != nullptr && preparation->goods_tooltip() != nullptr;
}

// The visited building's screen has slid in, faded the town and brought
// its buttons and list to their places.
bool building_screen_arrived(const View& v)
{
    if (!any_building_screen_open(v))
        return false;
    const BuildingSceneObject* building = v.scene->find_building(v.scene->visited_building());
    const auto* main = dynamic_cast<const MainBuildingScreenControl*>(building->open_screen().get());
    return main != nullptr && main->is_shown();
}

// The list screen of type List on the visited building's screen once that
// screen has arrived (slid in, faded, its exit in), so a click lands on
// the plates where they stand; or null.
template <class List>
const List* arrived_list(const View& v)
{
    if (!any_building_screen_open(v))
        return nullptr;
    const BuildingSceneObject* building = v.scene->find_building(v.scene->visited_building());
    const auto* main = dynamic_cast<const MainBuildingScreenControl*>(building->open_screen().get());
    if (main == nullptr || !main->is_shown())
        return nullptr;
    return dynamic_cast<const List*>(main->content().get());
}

// The open town hall's job list shows that many jobs, rebuilt.
bool job_list_holds(const View& v, std::string_view text)
{
    const auto* list = arrived_list<JobButtonsControl>(v);
    std::uint64_t count = 0;
    return list != nullptr && read_count(text, count) && !list->buttons_dirty() && list->buttons().size() == count;
}

// The open course or spell list shows that many plates, rebuilt.
bool learning_list_holds(const View& v, std::string_view text)
{
    const auto* list = arrived_list<LearningListControl>(v);
    std::uint64_t count = 0;
    return list != nullptr && read_count(text, count) && !list->buttons_dirty() && list->buttons().size() == count;
}

// "GROUP/NAME": the group and the name of a course or spell.
bool split_group_name(std::string_view text, std::string& group, std::string& name)
{
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == text.size())
        return false;
    group = std::string(text.substr(0, slash));
    name = std::string(text.substr(slash + 1));
    return true;
}

// The hero has learned the course "GROUP/NAME".
bool course_learned(const View& v, std::string_view text)
{
    std::string group, name;
    return v.scene != nullptr && v.scene->skill_courses() != nullptr && split_group_name(text, group, name) &&
           v.scene->skill_courses()->is_learned(group, name);
}

// The hero has learned the spell "GROUP/NAME".
bool spell_learned(const View& v, std::string_view text)
{
    std::string group, name;
    return v.scene != nullptr && v.scene->spells() != nullptr && split_group_name(text, group, name) &&
           v.scene->spells()->is_learned(group, name);
}

// "NAME=VALUE": the hero's skill, to the whole number below.
bool skill_is(const View& v, std::string_view text)
{
    const std::size_t space = text.find('=');
    std::uint64_t value = 0;
    if (v.scene == nullptr || v.scene->hero() == nullptr || space == std::string_view::npos ||
        !read_count(text.substr(space + 1), value))
        return false;
    const double have = std::floor(static_cast<double>(v.scene->hero()->stat_value(std::string(text.substr(0, space)))));
    return have == static_cast<double>(value);
}

// --- The new hero: the wizard's choices and the hero they made ---

std::string utf8_of(const std::u16string& text)
{
    std::string out;
    wide_to_multibyte(text.c_str(), static_cast<std::int32_t>(text.size()), out, code_page_utf8);
    return out;
}

const MakeCharacterScreenControl* open_wizard(const View& v)
{
    return v.menu != nullptr ? v.menu->wizard().get() : nullptr;
}

// The wizard's name box holds the text (UTF-8).
bool wizard_name_is(const View& v, std::string_view text)
{
    const MakeCharacterScreenControl* w = open_wizard(v);
    return w != nullptr && utf8_of(w->character_panel().name_text()) == text;
}

// The wizard shows the picture of that set.
bool wizard_look_is(const View& v, std::string_view set)
{
    const MakeCharacterScreenControl* w = open_wizard(v);
    return w != nullptr && w->look_set_name() == set;
}

// The wizard's faculty panel has that faculty selected.
bool wizard_faculty_is(const View& v, std::string_view faculty)
{
    const MakeCharacterScreenControl* w = open_wizard(v);
    return w != nullptr && w->faculty_name() == faculty;
}

// The wizard's colour customizer stands at its place.
bool wizard_colouring(const View& v)
{
    const MakeCharacterScreenControl* w = open_wizard(v);
    return menu_shown(v) && w != nullptr && w->state() == MakeCharacterScreenControl::State::colouring &&
           w->mover().is_shown(MakeCharacterScreenControl::color_customizer_control);
}

bool hero_name_is(const View& v, std::string_view text)
{
    return v.scene != nullptr && v.scene->hero() != nullptr && utf8_of(v.scene->hero()->name) == text;
}

bool hero_look_is(const View& v, std::string_view set)
{
    return v.scene != nullptr && v.scene->hero() != nullptr && v.scene->hero()->look_set == set;
}

bool hero_faculty_is(const View& v, std::string_view faculty)
{
    return v.scene != nullptr && v.scene->hero() != nullptr && v.scene->hero()->faculty == faculty;
}

// The running game's mode by name ("casual", "hardcore").
// The game's score is that many points.
bool score_is(const View& v, std::string_view text)
{
    std::uint64_t score = 0;
    return v.game != nullptr && read_count(text, score) && v.game->score >= 0 &&
           static_cast<std::uint64_t>(v.game->score) == score;
}

bool game_mode_is(const View& v, std::string_view mode)
{
    return v.game != nullptr && game_mode_name(v.game->difficulty) == mode;
}

// The running game plays the tutorial ("on") or not ("off").
bool tutorial_is(const View& v, std::string_view on)
{
    return v.game != nullptr && (on == "on" || on == "off") && v.game->tutorial == (on == "on");
}

// The hero's job is the named one ("none": he has no job).
bool job_is(const View& v, std::string_view text)
{
    if (v.scene == nullptr || v.scene->hero() == nullptr)
        return false;
    const std::string& job = v.scene->hero()->params.job;
    return text == "none" ? job.empty() : job == text;
}

// At least that many rivals' figures are on their way across the map.
bool rivals_walk(const View& v, std::string_view text)
{
    std::size_t wanted = 0;
    const char* end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, wanted);
    if (v.scene == nullptr || read.ec != std::errc() || read.ptr != end)
        return false;
    std::size_t walking = 0;
    for (std::size_t i = 0; i < v.scene->object_count(); ++i)
        if (const auto visualizer =
                std::dynamic_pointer_cast<OpponentActionsVisualizerSceneObject>(v.scene->object_at(i)))
            for (const auto& [name, figure] : visualizer->walking())
                walking += figure && !figure->is_dead() ? 1 : 0;
    return walking >= wanted;
}

// The current-task icon stands over the named building.
bool task_icon_over(const View& v, std::string_view name)
{
    if (v.scene == nullptr || v.scene->tasks() == nullptr || name.empty())
        return false;
    const std::shared_ptr<CurrentTasksIconRenderable>& icon = v.scene->tasks()->tasks_icon();
    return icon != nullptr && !icon->is_dead() && icon->current_building() == name;
}

// The HUD's bars are fed: each one's target and maximum are the hero's.
bool hud_follows_hero(const View& v)
{
    if (v.scene == nullptr || v.scene->hero() == nullptr || v.scene->interface_object() == nullptr)
        return false;
    const InterfaceControl* hud = v.scene->interface_object()->control().get();
    const HeroSceneObject& hero = *v.scene->hero();
    if (hud == nullptr || !hud->visible())
        return false;
    const StatValueControl* time = hud->stat_bar(time_units_stat);
    const StatValueControl* morale = hud->stat_bar(morale_stat);
    return time->visible() && morale->visible() && !time->spend_mark && time->target == hero.params.time_units &&
           time->maximum == hero.max_time_units() && morale->target == hero.params.morale &&
           morale->maximum == hero.max_morale();
}

// Some bar of the HUD shows what an action would cost or give.
bool hud_previews(const View& v)
{
    if (v.scene == nullptr || v.scene->interface_object() == nullptr || !v.scene->interface_object()->control())
        return false;
    const InterfaceControl& hud = *v.scene->interface_object()->control();
    for (const std::string& stat : InterfaceControl::stat_names())
        if (hud.stat_bar(stat)->preview_on || hud.stat_bar(stat)->spend_mark)
            return true;
    return false;
}

// The time bar shows less than the number.
bool time_bar_below(const View& v, std::string_view text)
{
    int limit = 0;
    const char* end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, limit);
    if (read.ec != std::errc() || read.ptr != end || v.scene == nullptr || v.scene->interface_object() == nullptr ||
        !v.scene->interface_object()->control())
        return false;
    return v.scene->interface_object()->control()->stat_bar(time_units_stat)->shown < static_cast<float>(limit);
}

// The building the tutorial leads to; "none" when it leads nowhere (or the
// game has no tutorial).
bool tutorial_target_is(const View& v, std::string_view name)
{
    const TutorialSceneObject* tutorial = v.scene ? v.scene->tutorial().get() : nullptr;
    const std::string target = tutorial ? tutorial->target_building : std::string();
    return target.empty() ? name == "none" : target == name;
}

bool stat_panels_shown(const View& v)
{
    return v.scene != nullptr && v.scene->interface_object() != nullptr &&
           v.scene->interface_object()->stat_panels_visible();
}

// --- The HUD's row: its mini windows and the newspaper button ---

const InterfaceControl* hud_of(const View& v)
{
    return v.scene != nullptr && v.scene->interface_object() != nullptr ? v.scene->interface_object()->control().get()
                                                                        : nullptr;
}

// The named mini window ("stat", "tasks", "race") has slid all the way in.
bool mini_window_shown(const View& v, std::string_view name)
{
    const InterfaceControl* hud = hud_of(v);
    if (hud == nullptr)
        return false;
    const MenuAndButtonsControl& row = hud->menu_and_buttons();
    const char* window = name == "stat"    ? MenuAndButtonsControl::stat_window_name
                         : name == "tasks" ? MenuAndButtonsControl::tasks_window_name
                         : name == "race"  ? MenuAndButtonsControl::task_progress_window_name
                                           : nullptr;
    return window != nullptr && row.mini_window_mover() != nullptr && row.mini_window_mover()->is_shown(window);
}

bool mini_windows_hidden(const View& v)
{
    const InterfaceControl* hud = hud_of(v);
    if (hud == nullptr)
        return false;
    const MenuAndButtonsControl& row = hud->menu_and_buttons();
    const MoveControlsController* mover = row.mini_window_mover();
    return mover != nullptr && mover->is_hidden(MenuAndButtonsControl::stat_window_name) &&
           mover->is_hidden(MenuAndButtonsControl::tasks_window_name) &&
           mover->is_hidden(MenuAndButtonsControl::task_progress_window_name);
}

bool news_box_open(const View& v)
{
    const InterfaceControl* hud = hud_of(v);
    return hud != nullptr && hud->news_message_box() != nullptr;
}

bool tutorial_played(const View& v)
{
    const logic::BaseGameSession* session = v.game ? v.game->session() : nullptr;
    return session != nullptr && session->user() != nullptr && session->user()->has_flag(tutorial_played_flag());
}

// The parlour open at the visited building, or null.
const CharacterModificationsButtonsControl* open_parlour(const View& v)
{
    if (!any_building_screen_open(v))
        return nullptr;
    const BuildingSceneObject* building = v.scene->find_building(v.scene->visited_building());
    const auto* main = dynamic_cast<const MainBuildingScreenControl*>(building->open_screen().get());
    return main ? dynamic_cast<const CharacterModificationsButtonsControl*>(main->content().get()) : nullptr;
}

// The open parlour edits that slot: "skin", "hair", "eyes", or "none".
bool parlour_edits(const View& v, std::string_view slot)
{
    const CharacterModificationsButtonsControl* parlour = open_parlour(v);
    if (parlour == nullptr)
        return false;
    const int edited = parlour->edited_slot();
    return slot == (edited == 0 ? "skin" : edited == 1 ? "hair" : edited == 2 ? "eyes" : "none");
}

// The hero's body shows other colours than the first presets of its set.
bool body_recoloured(const View& v)
{
    const SubjectImage* image = v.scene && v.scene->hero() ? v.scene->hero()->image.get() : nullptr;
    PartColors shown;
    if (image == nullptr || !image->get_part_colors("body", shown) || image->get_part_set("body") < 0)
        return false;
    const PartColors first =
        image->get_default_colors("body", static_cast<std::uint32_t>(image->get_part_set("body")), 0);
    for (std::size_t i = 0; i < shown.size() && i < first.size(); ++i)
        if (part_colors_differ(shown[i], first[i]))
            return true;
    return false;
}

// The clothing shop open at the visited building, or null.
const ClothingButtonsControl* open_clothing_shop(const View& v)
{
    if (!any_building_screen_open(v))
        return nullptr;
    const BuildingSceneObject* building = v.scene->find_building(v.scene->visited_building());
    const auto* main = dynamic_cast<const MainBuildingScreenControl*>(building->open_screen().get());
    return main ? dynamic_cast<const ClothingButtonsControl*>(main->content().get()) : nullptr;
}

// The open clothing shop's selection holds the item ("none": nothing).
bool clothing_selected(const View& v, std::string_view name)
{
    const ClothingButtonsControl* shop = open_clothing_shop(v);
    if (shop == nullptr)
        return false;
    const auto& entries = shop->selected().entries();
    if (name == "none")
        return entries.empty();
    for (const auto& entry : entries)
        if (entry->name == name)
            return true;
    return false;
}

// The open clothing shop edits the colours of the item ("none": no edit).
bool clothing_edits(const View& v, std::string_view name)
{
    const ClothingButtonsControl* shop = open_clothing_shop(v);
    return shop != nullptr && (name == "none" ? shop->edit_item().empty() : shop->edit_item() == name);
}

// The hero's picture shows the item named part + "_" + N: set N - 1 of the
// part.
bool hero_shows(const View& v, std::string_view name)
{
    const SubjectImage* image = v.scene && v.scene->hero() ? v.scene->hero()->image.get() : nullptr;
    const std::size_t cut = name.rfind('_');
    std::int32_t number = 0;
    if (image == nullptr || cut == std::string_view::npos)
        return false;
    const char* end = name.data() + name.size();
    const auto read = std::from_chars(name.data() + cut + 1, end, number);
    if (read.ec != std::errc() || read.ptr != end)
        return false;
    return image->get_part_set(std::string(name.substr(0, cut))) == number - 1;
}

// The hero's part shows other colours than the first presets of its set.
bool part_recoloured(const View& v, std::string_view part)
{
    const SubjectImage* image = v.scene && v.scene->hero() ? v.scene->hero()->image.get() : nullptr;
    const std::string name(part);
    PartColors shown;
    if (image == nullptr || !image->get_part_colors(name, shown) || image->get_part_set(name) < 0)
        return false;
    const PartColors first = image->get_default_colors(name, static_cast<std::uint32_t>(image->get_part_set(name)), 0);
    for (std::size_t i = 0; i < shown.size() && i < first.size(); ++i)
        if (part_colors_differ(shown[i], first[i]))
            return true;
    return false;
}

// The pet shop open at the visited building, or null.
const PetButtonsControl* open_pet_shop(const View& v)
{
    if (!any_building_screen_open(v))
        return nullptr;
    const BuildingSceneObject* building = v.scene->find_building(v.scene->visited_building());
    const auto* main = dynamic_cast<const MainBuildingScreenControl*>(building->open_screen().get());
    return main ? dynamic_cast<const PetButtonsControl*>(main->content().get()) : nullptr;
}

// The open pet shop previews the pet ("none": no pet picked).
bool pet_previewed(const View& v, std::string_view name)
{
    const PetButtonsControl* shop = open_pet_shop(v);
    return shop != nullptr && (name == "none" ? shop->selected_pet().empty() : shop->selected_pet() == name);
}

// The open home screen, or null.
const HomeScreenControl* open_home(const View& v)
{
    if (!any_building_screen_open(v))
        return nullptr;
    const BuildingSceneObject* building = v.scene->find_building(v.scene->visited_building());
    const auto* main = dynamic_cast<const MainBuildingScreenControl*>(building->open_screen().get());
    return main ? dynamic_cast<const HomeScreenControl*>(main->content().get()) : nullptr;
}

// The home screen is shown with no panel open.
bool home_without_panel(const View& v)
{
    const HomeScreenControl* home = open_home(v);
    return home != nullptr && home->open_panel().empty();
}

// The home screen's panel ("upgrade", "kitchen", "repair") has slid in.
bool home_panel_shown(const View& v, std::string_view panel)
{
    const HomeScreenControl* home = open_home(v);
    return home != nullptr && home->open_panel() == panel &&
           home->controls_mover().is_shown(std::string(panel) + "_control");
}

const SubjectImage* home_picture(const View& v)
{
    return v.scene && v.scene->home_upgrade() ? &v.scene->home_upgrade()->home_image : nullptr;
}

// The home's picture shows no pet and its perch, and keeps nothing to put
// back.
bool home_without_pets(const View& v)
{
    const SubjectImage* home = home_picture(v);
    if (home == nullptr || !home->created() || home->preview() || !home->saved_parts().empty())
        return false;
    for (const char* part : {"ptic", "pole", "elem"})
        if (home->get_part_set(part) != -1)
            return false;
    return true;
}

// The home's picture shows the pet named part + number: set number - 1.
bool home_shows(const View& v, std::string_view name)
{
    const SubjectImage* home = home_picture(v);
    const std::size_t cut = name.rfind('_');
    std::int32_t number = 0;
    if (home == nullptr || cut == std::string_view::npos)
        return false;
    const char* end = name.data() + name.size();
    const auto read = std::from_chars(name.data() + cut + 1, end, number);
    return read.ec == std::errc() && read.ptr == end &&
           home->get_part_set(std::string(name.substr(0, cut))) == number - 1;
}

// The furniture shop open at the visited building, or null.
const FurnitureButtonsControl* open_furniture_shop(const View& v)
{
    if (!any_building_screen_open(v))
        return nullptr;
    const BuildingSceneObject* building = v.scene->find_building(v.scene->visited_building());
    const auto* main = dynamic_cast<const MainBuildingScreenControl*>(building->open_screen().get());
    return main ? dynamic_cast<const FurnitureButtonsControl*>(main->content().get()) : nullptr;
}

// The open furniture shop previews the item ("none": nothing picked).
bool furniture_previewed(const View& v, std::string_view name)
{
    const FurnitureButtonsControl* shop = open_furniture_shop(v);
    return shop != nullptr &&
           (name == "none" ? shop->selected_furniture().empty() : shop->selected_furniture() == name);
}

// The open furniture shop is in its colour step with the customizer and
// the buy button in.
bool furniture_colouring(const View& v)
{
    const FurnitureButtonsControl* shop = open_furniture_shop(v);
    return shop != nullptr && shop->colorizing() &&
           shop->movers().is_shown(FurnitureButtonsControl::customizer_mover) &&
           shop->movers().is_shown(FurnitureButtonsControl::buy_mover);
}

// The open furniture shop's panel ("sub_groups", or a sub-group's) stands
// where it shows.
bool furniture_panel_shown(const View& v, std::string_view name)
{
    const FurnitureButtonsControl* shop = open_furniture_shop(v);
    const std::string mover = name == "sub_groups" ? std::string(FurnitureButtonsControl::sub_groups_mover)
                                                   : FurnitureButtonsControl::sub_group_mover(std::string(name));
    return shop != nullptr && shop->movers().is_shown(mover);
}

// The home's part shows other colours than its set's first preset.
bool home_part_recoloured(const View& v, std::string_view part_name)
{
    const SubjectImage* home = home_picture(v);
    const std::string part(part_name);
    PartColors shown;
    if (home == nullptr || home->get_part_set(part) < 0 || !home->get_part_colors(part, shown))
        return false;
    const PartColors first = home->get_default_colors(part, static_cast<std::uint32_t>(home->get_part_set(part)), 0);
    for (std::size_t i = 0; i < shown.size() && i < first.size(); ++i)
        if (part_colors_differ(shown[i], first[i]))
            return true;
    return false;
}

// The trophy room of the set that ended, once the winner has gone, or the
// one the home's trophy button opened.
const TrophyRoomScreenControl* open_trophy_room(const View& v)
{
    if (v.scene == nullptr)
        return nullptr;
    if (v.scene->tasks() && v.scene->tasks()->trophy_room()) {
        const TrophyRoomScreenControl* room = v.scene->tasks()->trophy_room().get();
        return room->enabled() ? room : nullptr;
    }
    const HomeScreenControl* home = open_home(v);
    return home != nullptr ? home->trophy_room().get() : nullptr;
}

bool trophy_exit_shown(const View& v)
{
    const TrophyRoomScreenControl* room = open_trophy_room(v);
    return room != nullptr && room->exit_mover().is_shown(TrophyRoomScreenControl::exit_mover_name);
}

// The room shows that many trophies on its shelves.
bool trophy_shelf_holds(const View& v, std::string_view count)
{
    const TrophyRoomScreenControl* room = open_trophy_room(v);
    return room != nullptr && std::to_string(room->shelf().size()) == count;
}

// The keeper's line the open room shows: "first", "second" or "none".
bool trophy_line_shown(const View& v, std::string_view line)
{
    const TrophyRoomScreenControl* room = open_trophy_room(v);
    if (room == nullptr)
        return false;
    const char* shown = room->first_text_shown() ? "first" : room->second_text_shown() ? "second" : "none";
    return line == shown;
}

// The final screen is up but waits, disabled, for the trophy room.
bool final_screen_waits(const View& v)
{
    const TasksSceneObject* tasks = v.scene != nullptr ? v.scene->tasks().get() : nullptr;
    return tasks != nullptr && tasks->final_screen() != nullptr && !tasks->final_screen()->enabled();
}

// The session's music plays the credits.
bool credits_music(const View& v)
{
    const auto* session = v.game ? dynamic_cast<const GameSession*>(v.game->session()) : nullptr;
    return session != nullptr && session->music_player().state() == MusicPlayer::credits;
}

// The session's music is a tracker module that plays and has moved on from
// its start (in the game, or in the main menu).
bool module_music(const View& v)
{
    const auto* system = dynamic_cast<const gui::GameScreenSystem*>(v.screens);
    const std::shared_ptr<logic::BaseGameSession> shared = system ? system->session() : nullptr;
    const auto* session = dynamic_cast<const GameSession*>(shared.get());
    auto* player = Kivo::gApp ? dynamic_cast<Kivo::BassMusicInterface*>(Kivo::gApp->musicInterface.get()) : nullptr;
    if (session == nullptr || player == nullptr || session->music_player().music_id() < 0)
        return false;
    const int id = session->music_player().music_id();
    const std::shared_ptr<platform::MusicChannel> channel = player->GetChannel(id);
    return channel && channel->IsModule() && player->IsPlaying(id) && channel->Position() > 0;
}

// The hero owns the furniture, in any of the catalogue's groups.
bool owns_furniture(const View& v, std::string_view name)
{
    if (v.scene == nullptr || !v.scene->furnitures())
        return false;
    for (const auto& [group, names] : v.scene->furnitures()->owned())
        if (names.count(std::string(name)) != 0)
            return true;
    return false;
}

// The day-end and task windows: held by their owner and attached.
bool night_report_attached(const View& v)
{
    const HeroSceneObject* hero = v.scene ? v.scene->hero().get() : nullptr;
    return hero != nullptr && hero->night_report && hero->night_report->parent() != nullptr;
}

// The night report as the maker made it; null when none is attached.
const SleepScreenControl* night_report_of(const View& v)
{
    return night_report_attached(v) ? dynamic_cast<const SleepScreenControl*>(v.scene->hero()->night_report.get())
                                    : nullptr;
}

bool night_box_lines(const View& v)
{
    const SleepScreenControl* report = night_report_of(v);
    return report != nullptr && report->info_box() != nullptr && !report->tooltip_areas().empty();
}

bool stats_attached(const View& v)
{
    const HeroSceneObject* hero = v.scene ? v.scene->hero().get() : nullptr;
    return hero != nullptr && hero->stat_screen && hero->stat_screen->parent() != nullptr;
}

bool tasks_attached(const View& v)
{
    const TasksSceneObject* tasks = v.scene ? v.scene->tasks().get() : nullptr;
    return tasks != nullptr && tasks->tasks_screen() && tasks->tasks_screen()->parent() != nullptr;
}

bool race_attached(const View& v)
{
    const TasksSceneObject* tasks = v.scene ? v.scene->tasks().get() : nullptr;
    return tasks != nullptr && tasks->task_progress_screen() && tasks->task_progress_screen()->parent() != nullptr;
}

bool winner_attached(const View& v)
{
    const TasksSceneObject* tasks = v.scene ? v.scene->tasks().get() : nullptr;
    return tasks != nullptr && tasks->winner_screen() && tasks->winner_screen()->parent() != nullptr;
}

// The place the hero keeps (and his save carries) is his game's row of the
// high-score table, or -1 with none.
bool high_score_place_kept(const View& v)
{
    if (v.scene == nullptr || !v.scene->hero())
        return false;
    // Sorting the table only refills its shown rows.
    Scene& scene = const_cast<Scene&>(*v.scene);
    return v.scene->hero()->last_high_score_place == running_record_place(scene);
}

// The global spell screen is open and has slid in.
bool cast_screen_shown(const View& v)
{
    const SpellsSceneObject* spells = v.scene ? v.scene->spells().get() : nullptr;
    return spells != nullptr && spells->use_spell_control() != nullptr && spells->screen_controller() != nullptr &&
           spells->screen_controller()->is_shown(SpellsSceneObject::screen_control_name);
}

// The hero stands at the door of the building.
bool hero_at(const View& v, std::string_view name)
{
    const BuildingSceneObject* building = v.scene ? v.scene->find_building(std::string(name)) : nullptr;
    return building != nullptr && hero_stands(v) && hero_walker(v)->from() == building->subject_point();
}

// The town's wind blows over the map.
// An animation of the scene plays over the town map, in render layer 0.
bool map_animation_plays(const View& v, const std::string& name)
{
    if (v.game_screen == nullptr || v.scene == nullptr)
        return false;
    const quobel::a3d::AnimationRef animation = v.scene->scene_animation(name);
    if (animation == nullptr)
        return false;
    // Only read: the layers have no const view.
    auto& screen = const_cast<GameScreen&>(*v.game_screen);
    for (const auto& level : screen.layer0().layer().levels())
        for (const auto& renderable : level.renderables)
            if (const auto* a3d = dynamic_cast<const Animation3DRenderable*>(renderable.get());
                a3d != nullptr && a3d->player().get_animation() == animation && !a3d->is_dead())
                return true;
    return false;
}

// The river of the town map: "polluted" while the polluted river shows in
// the clean map's place ("still" while no animation plays over it),
// "pollution" and "purification" while that stage's animation plays over
// it, "clean" once the clean map shows and the polluted river has left the
// scene.
bool river_is(const View& v, std::string_view state)
{
    if (v.scene == nullptr)
        return false;
    using River = HealRiverTaskSceneObject;
    const auto clean = find_renderable_object(River::clean_map, *v.scene);
    const auto polluted = find_renderable_object(River::polluted_map, *v.scene);
    const bool shown = polluted != nullptr && polluted->visible() && (clean == nullptr || !clean->visible());
    if (state == "polluted")
        return shown;
    if (state == "still")
        return shown && !map_animation_plays(v, River::pollution_animation) &&
               !map_animation_plays(v, River::purification_animation);
    if (state == "clean")
        return polluted == nullptr && clean != nullptr && clean->visible();
    if (state == "pollution")
        return map_animation_plays(v, River::pollution_animation);
    if (state == "purification")
        return map_animation_plays(v, River::purification_animation);
    return false;
}

bool wind_blows(const View& v)
{
    if (v.game_screen == nullptr || v.scene == nullptr)
        return false;
    const quobel::a3d::AnimationRef wind = v.scene->scene_animation("locked_buildings/global_wind");
    // Only read: the layers have no const view.
    auto& screen = const_cast<GameScreen&>(*v.game_screen);
    for (const auto& level : screen.layer0().layer().levels())
        for (const auto& renderable : level.renderables)
            if (const auto* a3d = dynamic_cast<const Animation3DRenderable*>(renderable.get());
                a3d != nullptr && wind != nullptr && a3d->player().get_animation() == wind && !a3d->is_dead())
                return true;
    return false;
}

// The options panel stands open where it slid in, over the game or over
// the main menu.
bool options_open(const View& v)
{
    if (v.game_screen != nullptr && v.game_screen->options_control() != nullptr &&
        !v.game_screen->options_control()->closed() && v.game_screen->arrive().is_shown(options_control_key))
        return true;
    return v.menu != nullptr && v.menu->options_screen() != nullptr && !v.menu->options_screen()->closed() &&
           menu_window_arrived(v, v.menu->options_screen(), options_screen_name);
}

bool no_options(const View& v)
{
    const bool in_game = v.game_screen != nullptr && v.game_screen->options_control() != nullptr;
    const bool in_menu = v.menu != nullptr && v.menu->options_screen() != nullptr;
    return !in_game && !in_menu;
}

// The hall of fame stands where it slid in: the main menu's, the task
// winner's or the final screen's.
bool high_scores_shown(const View& v)
{
    if (v.menu != nullptr && v.menu->high_scores_screen() != nullptr && !v.menu->high_scores_screen()->back_pressed &&
        menu_window_arrived(v, v.menu->high_scores_screen(), highscores_screen_name))
        return true;
    const TasksSceneObject* tasks = v.scene != nullptr ? v.scene->tasks().get() : nullptr;
    if (tasks == nullptr)
        return false;
    if (const TaskWinnerScreenControl* winner = tasks->winner_screen().get())
        if (winner->high_score_table().control != nullptr &&
            winner->mover().is_shown(TaskWinnerScreenControl::table_name))
            return true;
    if (const FinalScreenControl* final_screen = tasks->final_screen().get())
        return final_screen->high_scores() != nullptr && final_screen->arrive().is_shown(highscore_screen_name);
    return false;
}

bool no_high_scores(const View& v)
{
    if (v.menu != nullptr && v.menu->high_scores_screen() != nullptr)
        return false;
    const TasksSceneObject* tasks = v.scene != nullptr ? v.scene->tasks().get() : nullptr;
    if (tasks == nullptr)
        return true;
    if (tasks->winner_screen() != nullptr && tasks->winner_screen()->high_score_table().control != nullptr)
        return false;
    return tasks->final_screen() == nullptr || tasks->final_screen()->high_scores() == nullptr;
}

// Reads "NAME@X,Y" into its name and point; false when it is not that.
bool read_named_point(std::string_view text, std::string& name, int& x, int& y)
{
    const std::size_t at = text.find('@');
    const std::size_t comma = text.find(',', at);
    if (at == std::string_view::npos || comma == std::string_view::npos)
        return false;
    const char* end = text.data() + text.size();
    if (std::from_chars(text.data() + at + 1, text.data() + comma, x).ptr != text.data() + comma ||
        std::from_chars(text.data() + comma + 1, end, y).ptr != end)
        return false;
    name = std::string(text.substr(0, at));
    return true;
}

// The way point is centred at "NAME@X,Y", as the walkers read it and as
// the level's property tree holds it.
bool point_centred_at(const View& v, std::string_view text)
{
    std::string name;
    int x = 0;
    int y = 0;
    if (v.scene == nullptr || v.scene->subject_points() == nullptr || !read_named_point(text, name, x, y))
        return false;
    const SubjectPointsHolder& points = *v.scene->subject_points();
    const SubjectPointPtr point = points.point(name);
    if (point == nullptr || point->position != math::Point2<int>{x, y})
        return false;
    const std::optional<std::string> stored = v.scene->property_text(points.node_path() + "/" + name, "position");
    const math::Dimensions2<int>& size = point->dimensions();
    return stored == std::to_string(x - size.width / 2) + "; " + std::to_string(y - size.height / 2);
}

// The property window holds the node of that name among its selection.
bool property_node_selected(const View&, std::string_view name)
{
    std::vector<vanto::properties::Properties*> nodes;
    if (!quobel::PropertyWnd::selected_nodes(nodes))
        return false;
    return std::any_of(nodes.begin(), nodes.end(),
                       [name](const vanto::properties::Properties* node) { return node->name() == name; });
}

// The map object (a building) stands at the point: "NAME@X,Y".
bool object_stands_at(const View& v, std::string_view text)
{
    std::string name;
    int x = 0;
    int y = 0;
    if (v.scene == nullptr || !read_named_point(text, name, x, y))
        return false;
    const BuildingSceneObject* building = v.scene->find_building(name);
    return building != nullptr && building->position() == math::Point2<int>{x, y};
}

// A shown control bound to the layout node has its top-left corner at the
// point on the screen: "NODE@X,Y".
bool holder_stands_at(const View&, std::string_view text)
{
    std::string name;
    int x = 0;
    int y = 0;
    quobel::QuobelVisualHoldersManager* holders = quobel::QuobelVisualHoldersManager::instance();
    if (holders == nullptr || !read_named_point(text, name, x, y))
        return false;
    for (quobel::RectanglePropertyHolderBase* holder : holders->holders())
        if (holder->name() == name && holder->editable() && holder->origin() == math::Point2<int>{x, y})
            return true;
    return false;
}

// A shown text spot bound to the layout node shows the text: "NODE=TEXT"
// (in-place editing's caret "_" included while it is shown).
bool holder_shows_text(const View&, std::string_view text)
{
    const std::size_t equals = text.find('=');
    quobel::QuobelVisualHoldersManager* holders = quobel::QuobelVisualHoldersManager::instance();
    if (holders == nullptr || equals == std::string_view::npos)
        return false;
    const std::string_view name = text.substr(0, equals);
    const std::string_view shown = text.substr(equals + 1);
    for (quobel::RectanglePropertyHolderBase* holder : holders->holders()) {
        const auto* spot_holder = dynamic_cast<const quobel::PropertySpotHolder*>(holder);
        if (spot_holder == nullptr || holder->name() != name || !holder->editable())
            continue;
        if (const auto* spot = dynamic_cast<const quobel::TextSpot*>(spot_holder->spot()))
            if (utf8_of(spot->text()) == shown)
                return true;
    }
    return false;
}

// The spells book of the open casting screen records a spell's points.
bool spell_recording(const View& v)
{
    const SpellsSceneObject* spells = v.scene ? v.scene->spells().get() : nullptr;
    const auto* screen = spells ? dynamic_cast<const UseSpellScreenControl*>(spells->use_spell_control().get()) : nullptr;
    return screen != nullptr && screen->book() != nullptr && screen->book()->recording();
}

// The hero stands at the way point, on its centre as it is now.
bool hero_stands_on_point(const View& v, std::string_view name)
{
    const WayWalkController* walker = hero_walker(v);
    if (walker == nullptr || walker->from() != name || !walker->target().empty() || v.scene->subject_points() == nullptr)
        return false;
    const SubjectPointPtr point = v.scene->subject_points()->point(walker->from());
    return point != nullptr && walker->position() == point->position;
}

// Later sounds play at this volume, in whole percent.
bool sfx_volume_is(const View& v, std::string_view text)
{
    (void)v;
    int percent = 0;
    const char* end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, percent);
    return Kivo::gApp != nullptr && read.ec == std::errc() && read.ptr == end &&
           static_cast<int>(Kivo::gApp->GetSfxVolume() * 100.0 + 0.5) == percent;
}

// --- The food places, the theatre, the vehicle dealer, the potion shop and
// the kiosk ---

// The content of the open building screen, or null.
const ButtonsBuildingScreenControl* open_content(const View& v)
{
    if (!any_building_screen_open(v))
        return nullptr;
    const BuildingSceneObject* building = v.scene->find_building(v.scene->visited_building());
    const auto* main = dynamic_cast<const MainBuildingScreenControl*>(building->open_screen().get());
    return main ? main->content().get() : nullptr;
}

// The tooltip the input router put up is still the window's popup: one
// that its control took away is current no more than in name.
bool tooltip_on_screen(const View& v)
{
    if (v.screens == nullptr)
        return false;
    const auto* tooltip = dynamic_cast<const quobel::Tooltip*>(v.screens->current_tooltip().get());
    return tooltip != nullptr ? tooltip->is_shown() : v.screens->current_tooltip() != nullptr;
}

// The open shop shows an item's tooltip; the home, the tooltip of a home
// function not open yet.
bool shop_tooltip_shown(const View& v)
{
    const ButtonsBuildingScreenControl* content = open_content(v);
    if (const auto* home = dynamic_cast<const HomeScreenControl*>(content))
        return home->function_tooltip() != nullptr;
    if (const auto* food = dynamic_cast<const FoodButtonsControl*>(content))
        return food->food_tooltip() != nullptr;
    if (const auto* theatre = dynamic_cast<const PerformanceButtonsControl*>(content))
        return theatre->performance_tooltip() != nullptr;
    if (const auto* potions = dynamic_cast<const SuperMarketButtonsControl*>(content))
        for (const auto& panel : potions->items())
            if (panel->item_tooltip() != nullptr)
                return true;
    return false;
}

// The performance has been watched today, at any theatre.
bool performance_viewed_today(const View& v, std::string_view name)
{
    const PerformancesSceneObject* performances = v.scene ? v.scene->performances().get() : nullptr;
    if (performances == nullptr)
        return false;
    for (const auto& [group, counts] : performances->views)
        if (auto it = counts.find(std::string(name)); it != counts.end() && it->second > 0)
            return true;
    return false;
}

// The hero rides the named vehicle.
bool rides(const View& v, std::string_view name)
{
    return v.scene != nullptr && v.scene->hero() != nullptr && v.scene->hero()->vehicle() == name;
}

// The hero walks at that speed.
bool walks_at(const View& v, std::string_view text)
{
    std::uint64_t speed = 0;
    return v.scene != nullptr && v.scene->hero() != nullptr && read_count(text, speed) &&
           static_cast<double>(v.scene->hero()->walker.speed()) == static_cast<double>(speed);
}

// The hero holds at least one potion of that name.
bool holds_potion(const View& v, std::string_view name)
{
    const SuperMarketSceneObject* market = v.scene ? v.scene->super_market().get() : nullptr;
    if (market == nullptr)
        return false;
    for (const auto& [group, counts] : market->counts)
        if (auto it = counts.find(std::string(name)); it != counts.end() && it->second > 0)
            return true;
    return false;
}

// "NAME=COUNT": the hero holds exactly COUNT of the potion.
bool holds_potions(const View& v, std::string_view text)
{
    const SuperMarketSceneObject* market = v.scene ? v.scene->super_market().get() : nullptr;
    const std::size_t equals = text.find('=');
    std::uint64_t wanted = 0;
    if (market == nullptr || equals == std::string_view::npos || !read_count(text.substr(equals + 1), wanted))
        return false;
    std::uint64_t held = 0;
    for (const auto& [group, counts] : market->counts)
        if (auto it = counts.find(std::string(text.substr(0, equals))); it != counts.end())
            held += it->second;
    return held == wanted;
}

// The home's current upgrade level has the item bought.
bool home_upgraded(const View& v, std::string_view item)
{
    return v.scene != nullptr && v.scene->home_upgrade() != nullptr &&
           v.scene->home_upgrade()->is_upgraded(std::string(item));
}

const Expectation<View> table[] = {
    {"menu", "the main menu is not shown", menu_shown},
    {"continue", "the main menu offers no Continue", offers_continue},
    {"nocontinue", "the main menu offers Continue", [](const View& v) { return !offers_continue(v); }},
    {"mainmenu", "the main menu does not show its buttons", main_menu_shown},
    {"welcome", "the main menu shows no welcome text", welcome_shown},
    {"nowelcome", "the main menu shows a welcome text", [](const View& v) { return menu_shown(v) && !welcome_shown(v); }},
    {"newcontinue", "the new-or-continue window has not slid in",
     [](const View& v) {
         return v.menu != nullptr && menu_window_arrived(v, v.menu->new_or_continue(), new_or_continue_game_screen_name);
     }},
    {"confirmnew", "the question before a new game has not slid in",
     [](const View& v) {
         return v.menu != nullptr && menu_window_arrived(v, v.menu->confirm_box(), confirm_new_game_screen_name);
     }},
    {"loadfailure", "no box tells that the saved game does not load",
     [](const View& v) { return v.menu != nullptr && v.menu->load_failure_box() != nullptr; }},
    {"profiles", "the profiles screen has not slid in, or the menu's fade-in still takes the input", profiles_shown},
    {"profilerows", "the profiles screen does not list", nullptr, profile_rows},
    {"pause", "the pause menu has not come down", pause_shown},
    {"game", "the game screen is not shown", [](const View& v) { return v.game_screen != nullptr; }},
    {"town", "the town is not loaded, shown and running", town_running},
    {"gamemenu", "the in-game menu is not open", game_menu_open},
    {"nogamemenu", "the in-game menu is open", [](const View& v) { return !game_menu_open(v); }},
    {"dialog", "the town shows no dialog", dialog_shown},
    {"nodialog", "the town shows a dialog", [](const View& v) { return !dialog_shown(v); }},
    {"dialogclear", "the town shows no dialog, or a balloon of its page covers its text", dialog_texts_clear},
    {"herowalks", "the hero is not on his way", hero_walks},
    {"herostands", "the hero does not stand at a way point", hero_stands},
    {"night", "no night report is shown",
     [](const View& v) { return v.scene && v.scene->hero() && v.scene->hero()->night_report; }},
    {"nightreport", "the night report is not attached", night_report_attached},
    {"stats", "the statistics screen is not attached", stats_attached},
    {"tasks", "the task list is not attached", tasks_attached},
    {"race", "the task race is not attached", race_attached},
    {"winner", "the winner screen is not attached", winner_attached},
    {"nightbox", "the night report's box is not open",
     [](const View& v) { return night_report_of(v) != nullptr && night_report_of(v)->info_box() != nullptr; }},
    {"nightlines", "the night report's box lists no line", night_box_lines},
    {"nonightreport", "the night report is still shown",
     [](const View& v) { return v.scene && v.scene->hero() && !v.scene->hero()->night_report; }},
    {"nostats", "the statistics screen is still there",
     [](const View& v) { return v.scene && v.scene->hero() && !v.scene->hero()->stat_screen; }},
    {"notasks", "the task list is still there",
     [](const View& v) { return v.scene && v.scene->tasks() && !v.scene->tasks()->tasks_screen(); }},
    {"norace", "the task race is still there",
     [](const View& v) { return v.scene && v.scene->tasks() && !v.scene->tasks()->task_progress_screen(); }},
    {"highscoreplace", "the hero's high-score place is not his record's place in the table", high_score_place_kept},
    {"tooltip", "no tooltip is shown",
     [](const View& v) { return v.screens != nullptr && v.screens->current_tooltip() != nullptr; }},
    {"notooltip", "a tooltip stands on the screen", [](const View& v) { return !tooltip_on_screen(v); }},
    {"hand", "the hand cursor is not chosen", [](const View& v) { return v.cursor == Kivo::CURSOR_HAND; }},
    {"normal", "the normal cursor is not chosen", [](const View& v) { return v.cursor == Kivo::CURSOR_POINTER; }},
    {"duel", "the duel screen is not shown", [](const View& v) { return duel_shown(v); }},
    {"noduel", "the duel screen is shown", [](const View& v) { return !duel_shown(v); }},
    {"drawready", "the duel's drawing area does not take a stroke", duel_draw_ready},
    {"duelresult", "the duel's result box is not shown", duel_result_shown},
    {"duelitems", "the hero's side of the duel does not count the goods items", nullptr, duel_items},
    {"duelround", "the duel's round is not", nullptr, duel_round_is},
    {"itemtooltip", "no goods tooltip is shown over a chosen item", item_tooltip_shown},
    {"screen", "no screen is open at the building", nullptr, building_screen_open},
    {"locked", "no locked building is named", nullptr, building_locked},
    {"hover", "no tooltip is shown over the building", nullptr, building_hovered},
    {"day", "the town's day is not", nullptr, day_is},
    {"set", "the task set in progress is not", nullptr, task_set_is},
    {"taskdone", "the set in progress holds no complete task", nullptr, task_done},
    {"river", "the town's river is not", nullptr, river_is},
    {"noscreen", "a building's screen is open",
     [](const View& v) { return v.scene == nullptr || v.scene->visited_building().empty(); }},
    {"building", "no building screen is open", any_building_screen_open},
    {"shelf", "the open market's shelf does not hold", nullptr, shelf_holds},
    {"cart", "the open market's cart does not hold", nullptr, cart_holds},
    {"total", "the open market's buy button does not show", nullptr, cart_total_is},
    {"money", "the hero's money is not", nullptr, money_is},
    {"magic", "the hero's magic units are not", nullptr, magic_is},
    {"job", "the hero's job is not", nullptr, job_is},
    {"building", "no building screen is open of", nullptr, building_screen_is},
    {"nobuilding", "a building's screen is open", [](const View& v) { return !any_building_screen_open(v); }},
    {"arrived", "the building's screen has not arrived", building_screen_arrived},
    {"joblist", "the open job list does not hold", nullptr, job_list_holds},
    {"rivals", "fewer rivals walk the map than", nullptr, rivals_walk},
    {"taskicon", "the current-task icon is not over", nullptr, task_icon_over},
    {"hud", "the HUD's bars do not follow the hero", hud_follows_hero},
    {"preview", "no bar of the HUD shows a preview", hud_previews},
    {"nopreview", "a bar of the HUD shows a preview", [](const View& v) { return !hud_previews(v); }},
    {"timebelow", "the HUD's time bar does not show less than", nullptr, time_bar_below},
    {"target", "the tutorial does not lead to", nullptr, tutorial_target_is},
    {"panels", "the HUD's mini-window buttons are hidden", stat_panels_shown},
    {"nopanels", "the HUD's mini-window buttons are shown", [](const View& v) { return !stat_panels_shown(v); }},
    {"played", "the player has no flag tutorial_played", tutorial_played},
    {"miniwindow", "the HUD's mini window has not slid in:", nullptr, mini_window_shown},
    {"nominiwindow", "a mini window of the HUD is out", mini_windows_hidden},
    {"newsbox", "the HUD's newspaper button shows no box", news_box_open},
    {"nonewsbox", "the HUD's newspaper box is open",
     [](const View& v) { return hud_of(v) != nullptr && !news_box_open(v); }},

    {"parlour", "the open parlour does not edit", nullptr, parlour_edits},
    {"recoloured", "the hero's body shows its set's first colours", body_recoloured},
    {"notrecoloured", "the hero's body shows other colours than its set's first",
     [](const View& v) { return !body_recoloured(v); }},
    {"clothing", "the open clothing shop's selection does not hold", nullptr, clothing_selected},
    {"petpreview", "the open pet shop does not preview", nullptr, pet_previewed},
    {"homeplain", "the home's picture shows a pet or keeps a preview to undo", home_without_pets},
    {"homeshows", "the home's picture does not show", nullptr, home_shows},
    {"home", "the home screen is not shown with no panel open", home_without_panel},
    {"home", "the home screen does not show the panel", nullptr, home_panel_shown},
    {"clothingedit", "the open clothing shop does not edit the colours of", nullptr, clothing_edits},
    {"furniturepreview", "the open furniture shop does not preview", nullptr, furniture_previewed},
    {"furniturecolours", "the open furniture shop is not in its colour step with its buy button",
     furniture_colouring},
    {"furniturepanel", "the open furniture shop does not show the panel", nullptr, furniture_panel_shown},
    {"homerecoloured", "the home's part shows its set's first colours:", nullptr, home_part_recoloured},
    {"ownsfurniture", "the hero does not own the furniture", nullptr, owns_furniture},
    {"trophyroom", "the trophy room is not open", [](const View& v) { return open_trophy_room(v) != nullptr; }},
    {"trophyexit", "the trophy room's exit has not arrived", trophy_exit_shown},
    {"notrophyroom", "the trophy room is still there",
     [](const View& v) {
         const HomeScreenControl* home = open_home(v);
         return v.scene && v.scene->tasks() && !v.scene->tasks()->trophy_room() && !(home && home->trophy_room());
     }},
    {"trophies", "the trophy room's shelves do not hold", nullptr, trophy_shelf_holds},
    {"trophyline", "the trophy room's keeper does not show the line", nullptr, trophy_line_shown},
    {"finalwaits", "the final screen is not waiting for the trophy room", final_screen_waits},
    {"creditsmusic", "the credits' music does not play", credits_music},
    {"menumusic", "the main menu's music does not play",
     [](const View& v) { return v.menu != nullptr && v.menu->music_state() == MusicPlayer::menu2; }},
    {"nocreditsmusic", "the credits' music plays", [](const View& v) { return !credits_music(v); }},
    {"modulemusic", "no tracker module plays as the music", module_music},
    {"wears", "the hero's picture does not show", nullptr, hero_shows},
    {"partrecoloured", "the hero's part shows its set's first colours:", nullptr, part_recoloured},
    {"partnotrecoloured", "the hero's part shows other colours than its set's first:", nullptr,
     [](const View& v, std::string_view part) { return !part_recoloured(v, part); }},
    {"castscreen", "the global spell screen is not shown", cast_screen_shown},
    {"nocastscreen", "the global spell screen is open",
     [](const View& v) { return v.scene == nullptr || v.scene->spells() == nullptr || !v.scene->spells()->use_spell_control(); }},
    {"heroat", "the hero does not stand at the door of", nullptr, hero_at},
    {"wind", "no wind blows over the town", wind_blows},
    {"options", "the options panel is not open", options_open},
    {"nooptions", "the options panel is open", no_options},
    {"wizard", "the character wizard's panels have not arrived, or the menu's fade-in still takes the input",
     [](const View& v) {
         using Wizard = MakeCharacterScreenControl;
         const Wizard* w = menu_shown(v) ? v.menu->wizard().get() : nullptr;
         return w != nullptr && v.menu->showing_control() == nullptr && w->state() == Wizard::State::choosing &&
                w->mover().is_shown(Wizard::faculties_control) &&
                w->mover().is_shown(Wizard::character_control) && w->mover().is_shown(Wizard::next_button_name);
     }},
    {"difficulty", "the wizard's difficulty panel has not dropped in",
     [](const View& v) {
         using Wizard = MakeCharacterScreenControl;
         const Wizard* w = v.menu != nullptr ? v.menu->wizard().get() : nullptr;
         return w != nullptr && w->difficulty_panel() != nullptr &&
                w->mover().is_shown(Wizard::select_difficult_level_control);
     }},
    {"menuheroes", "the menu has not prepared the girl's and the boy's pictures",
     [](const View& v) {
         return v.menu != nullptr && v.menu->girl_hero().created() && v.menu->girl_hero().set_name() == "girl_set" &&
                v.menu->boy_hero().created() && v.menu->boy_hero().set_name() == "boy_set";
     }},
    {"colouring", "the wizard's colour customizer has not arrived", wizard_colouring},
    {"wizardname", "the wizard's name box does not hold", nullptr, wizard_name_is},
    {"wizardlook", "the wizard does not show the picture of", nullptr, wizard_look_is},
    {"wizardfaculty", "the wizard's selected faculty is not", nullptr, wizard_faculty_is},
    {"heroname", "the hero's name is not", nullptr, hero_name_is},
    {"lookset", "the hero's look is not of the set", nullptr, hero_look_is},
    {"faculty", "the hero's faculty is not", nullptr, hero_faculty_is},
    {"mode", "the game's mode is not", nullptr, game_mode_is},
    {"tutorialgame", "the game's tutorial is not", nullptr, tutorial_is},
    {"tutorialprompt", "the wizard's tutorial question has not dropped in",
     [](const View& v) {
         using Wizard = MakeCharacterScreenControl;
         const Wizard* w = v.menu != nullptr ? v.menu->wizard().get() : nullptr;
         return w != nullptr && w->confirm_box() != nullptr && !w->confirm_box()->is_closed() &&
                w->mover().is_shown(Wizard::confirm_dialog);
     }},
    {"highscores", "the hall of fame has not slid in", high_scores_shown},
    {"nohighscores", "the hall of fame is open", no_high_scores},
    {"credits", "the credits do not roll over the main menu",
     [](const View& v) { return menu_shown(v) && v.menu->credits_screen() != nullptr && !v.menu->credits_screen()->leaving; }},
    {"nocredits", "the credits are shown", [](const View& v) { return v.menu == nullptr || v.menu->credits_screen() == nullptr; }},
    {"final", "the final screen is not shown",
     [](const View& v) { return v.scene != nullptr && v.scene->tasks() != nullptr && v.scene->tasks()->final_screen() != nullptr; }},
    {"nofinal", "the final screen is still shown",
     [](const View& v) { return v.scene != nullptr && v.scene->tasks() != nullptr && v.scene->tasks()->final_screen() == nullptr; }},
    {"score", "the game's score is not", nullptr, score_is},
    {"sfx", "the sound effects' volume is not", nullptr, sfx_volume_is},
    {"intro", "no intro plays on the game screen",
     [](const View& v) { return v.game_screen != nullptr && v.game_screen->intro() != nullptr && v.game_screen->intro_attached(); }},
    {"nointro", "an intro plays on the game screen",
     [](const View& v) { return v.game_screen != nullptr && v.game_screen->intro() == nullptr; }},
    {"learnlist", "the open course or spell list does not hold", nullptr, learning_list_holds},
    {"course", "the hero has not learned the course", nullptr, course_learned},
    {"spell", "the hero has not learned the spell", nullptr, spell_learned},
    {"skill", "the hero's skill is not", nullptr, skill_is},
    {"eaten", "the hero has not eaten today",
     [](const View& v) { return v.scene && v.scene->hero() && v.scene->hero()->params.ate_today; }},
    {"shoptip", "the open shop shows no item's tooltip", shop_tooltip_shown},
    {"viewed", "the performance has not been watched today:", nullptr, performance_viewed_today},
    {"rides", "the hero does not ride", nullptr, rides},
    {"speed", "the hero does not walk at the speed", nullptr, walks_at},
    {"potion", "the hero holds no potion", nullptr, holds_potion},
    {"potions", "the hero does not hold so many of the potion:", nullptr, holds_potions},
    {"upgraded", "the home's current upgrade level has not bought", nullptr, home_upgraded},
    {"subscribed", "the hero has no valid newspaper subscription",
     [](const View& v) { return v.scene && v.scene->discounts() && v.scene->discounts()->is_subscribed(); }},
    {"wayeditor", "the way-point editor is not over the town",
     [](const View& v) { return v.scene != nullptr && v.scene->design_ways_control() != nullptr; }},
    {"nowayeditor", "the way-point editor is over the town",
     [](const View& v) { return v.scene == nullptr || v.scene->design_ways_control() == nullptr; }},
    {"pointat", "the way point is not centred at", nullptr, point_centred_at},
    {"heroonpoint", "the hero does not stand on the centre of the way point", nullptr, hero_stands_on_point},
    {"propertywindow", "the property window is not shown", [](const View&) { return quobel::PropertyWnd::visible(); }},
    {"nopropertywindow", "the property window is shown", [](const View&) { return !quobel::PropertyWnd::visible(); }},
    {"selected", "the property window has not selected the node", nullptr, property_node_selected},
    {"objectat", "the map object does not stand at", nullptr, object_stands_at},
    {"holderat", "no shown control of the layout node stands at", nullptr, holder_stands_at},
    {"holdertext", "no shown text of the layout node reads", nullptr, holder_shows_text},
    {"spellrecording", "the spells book records no spell", spell_recording},
    {"nospellrecording", "the spells book records a spell", [](const View& v) { return !spell_recording(v); }},
};

} // namespace

const std::vector<std::string_view>& game_expectation_names()
{
    static const std::vector<std::string_view> names = expectation_names(table);
    return names;
}

std::string check_game_expectation(std::string_view name, const ScriptView& view)
{
    return check_expectation(table, name, view);
}

} // namespace vanto::quobel_game::vor_lane
