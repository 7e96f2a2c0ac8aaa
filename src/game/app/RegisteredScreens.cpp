/*
 * Binds the names under which screens are asked for to functions that build them from a scene and
 * a std::any of opening values. Building screens share one maker: it finds the row for the wanted
 * kind in a table, lets that row build the content control and puts the content into a common main
 * screen. The other makers unpack from the std::any the one type they expect, or ignore it. Where
 * a maker checks for something it cannot do without, it answers null instead of a screen, so a
 * caller has to be ready for null. No screen is built during registration, and the makers capture
 * nothing, so they hold on to no scene between calls.
 */
#include "game/app/RegisteredScreens.h"

#include "game/building_screens/JobButtonsControl.h"
#include "game/building_screens/SkillCoursesButtonsControl.h"
#include "game/building_screens/SpellButtonsControl.h"
#include "game/building_screens/home/HomeScreenControl.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/duel_screens/GlobalSpellScreen.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/duel_screens/DuelScreen.h"
#include "game/hero/HeroSceneObject.h"
#include "game/hud/InterfaceControl.h"
#include "game/interface/SkinLookups.h"
#include "game/make_character/MakeCharacterScreenControl.h"
#include "game/menu/FinalScreen.h"
#include "game/interface/BuildingContentControls.h"
#include "game/interface/BuildingTooltip.h"
#include "game/interface/CharacterWizard.h"
#include "game/interface/MainBuildingScreenControl.h"
#include "game/scene/BuildingScreens.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/SceneObject.h"
#include "game/session/ScreenMakers.h"
#include "game/shops/CharacterModificationsButtonsControl.h"
#include "game/shops/ClothingButtonsControl.h"
#include "game/duel_screens/DuelEntryScreen.h"
#include "game/shops/FoodButtonsControl.h"
#include "game/shops/FurnitureButtonsControl.h"
#include "game/shops/GoodsButtonsControl.h"
#include "game/shops/NewsPaperPage.h"
#include "game/shops/NewsPaperScreenControl.h"
#include "game/shops/PerformanceButtonsControl.h"
#include "game/shops/PetButtonsControl.h"
#include "game/interface/ShopSupport.h"
#include "game/shops/SuperMarketButtonsControl.h"
#include "game/building_screens/home/TrophyRoomScreenControl.h"
#include "game/shops/VehicleButtonsControl.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/windows/SleepScreenControl.h"
#include "game/windows/TaskProgressScreenControl.h"
#include "game/windows/TaskWinnerScreenControl.h"
#include "game/windows/TasksScreenControl.h"
#include "game/interface/WindowSupport.h"
#include "game/windows/StatScreenControl.h"
#include "quobel/gui/Skin.h"

#include <any>
#include <functional>
#include <memory>
#include <string>

namespace vanto::quobel_game::vor_lane {

namespace {

// The building screens: the content control of each kind of building.
using ContentMaker = std::function<std::shared_ptr<ButtonsBuildingScreenControl>(Scene*, const std::string&)>;

// For a content control whose constructor takes the building's name after the scene. T must derive
// from ButtonsBuildingScreenControl, since the new pointer is converted to that base on return.
template <class T>
ContentMaker with_building()
{
    return [](Scene* scene, const std::string& building) { return std::make_shared<T>(scene, building); };
}

// For a content control built from the scene alone. The lambda still accepts the building's name
// and drops it, so that both sorts of control fit the one ContentMaker signature of the table.
template <class T>
ContentMaker with_scene()
{
    return [](Scene* scene, const std::string&) { return std::make_shared<T>(scene); };
}

// One row of the building screen table. The button key is kept apart from the kind because the two
// may differ: the "duel" row uses the key "stadion".
struct ScreenKind {
    const char* kind;
    ContentMaker make;
    // The shop button's key; null for a screen without one.
    const char* shop_button;
};

// Returns a row of the static table, so the pointer stays valid after the call and must not be
// deleted; null for a kind the table does not list.
const ScreenKind* find_kind(const std::string& kind)
{
    // Built once, on the first call. A new kind of building needs a row here, with with_building
    // or with_scene chosen to match its control's constructor.
    static const ScreenKind kinds[] = {
        {"jobs", with_scene<JobButtonsControl>(), "jobs"},
        {"skill_courses", with_building<SkillCoursesButtonsControl>(), "skill_courses"},
        {"spells", with_scene<SpellButtonsControl>(), "spells"},
        {"foods", with_building<FoodButtonsControl>(), "foods"},
        {"pets", with_building<PetButtonsControl>(), "pets"},
        {"furnitures", with_building<FurnitureButtonsControl>(), "furnitures"},
        {"goods", with_building<GoodsButtonsControl>(), "goods"},
        {"vehicles", with_building<VehicleButtonsControl>(), "vehicles"},
        {"performances", with_building<PerformanceButtonsControl>(), "performances"},
        {"character_modifications", with_scene<CharacterModificationsButtonsControl>(), "character_modifications"},
        {"clothing", with_building<ClothingButtonsControl>(), "clothing"},
        {"super_market", with_building<SuperMarketButtonsControl>(), "super_market"},
        {"news_paper", with_scene<NewsPaperScreenControl>(), "news_paper"},
        {"duel", with_scene<DuelButtonsControl>(), "stadion"},
        {"home", with_scene<HomeScreenControl>(), nullptr},
    };
    // The std::string on the left makes this a comparison of characters, not of pointers; it is
    // exact, case included.
    for (const ScreenKind& entry : kinds)
        if (kind == entry.kind)
            return &entry;
    return nullptr;
}

// The key must not be null, as it is appended to a string; the maker below checks that first. For
// "jobs" the path is "root/building_screens/shop_buttons/@jobs". Without a Skin instance the path
// itself becomes the text.
std::u16string shop_button_text(const char* key)
{
    const std::string path = std::string("root/building_screens/shop_buttons/@") + key;
    vanto::quobel::Skin* skin = vanto::quobel::Skin::instance();
    return skin ? skin->text(path) : widen(path);
}

std::shared_ptr<quobel::Control> make_building_screen(Scene* scene, const std::any& values)
{
    // The pointer form of any_cast gives null for an empty or differently typed value, where the
    // reference form would throw.
    const auto* wanted = std::any_cast<BuildingScreenValues>(&values);
    // The tests come before the lookup because wanted->kind may only be read once wanted is known
    // not to be null.
    const ScreenKind* entry = wanted != nullptr && scene != nullptr ? find_kind(wanted->kind) : nullptr;
    if (entry == nullptr)
        return nullptr;
    auto screen = std::make_shared<MainBuildingScreenControl>(scene);
    std::shared_ptr<ButtonsBuildingScreenControl> content = entry->make(scene, wanted->building_name);
    // The screen is handed its own shared_ptr through create, since it has none yet while its
    // constructor runs. The wanted flag counts only for a row with a shop button; "home" has none
    // and gets false and an empty text whatever the caller asked for.
    if (entry->shop_button)
        screen->create(std::move(content), screen, wanted->flag, shop_button_text(entry->shop_button));
    else
        screen->create(std::move(content), screen, false, {});
    return screen;
}

// A screen made from the scene alone.
template <class ScreenControl>
ScreenMaker scene_screen()
{
    // The opening values are ignored and the scene pointer is passed on as given, so T's
    // constructor must accept a Scene*.
    return [](Scene* scene, const std::any&) { return std::make_shared<ScreenControl>(scene); };
}

} // namespace

void register_screen_makers()
{
    install_building_tooltip({show_building_tooltip, leave_building_tooltip});

    register_screen_maker(building_screen_maker, make_building_screen);
    // The screen takes the scene by reference, so a null scene has to be turned away before it is
    // dereferenced.
    register_screen_maker(SpellsSceneObject::use_spell_screen,
                          [](Scene* scene, const std::any&) -> std::shared_ptr<quobel::Control> {
                              if (scene == nullptr)
                                  return nullptr;
                              return std::make_shared<UseSpellScreenControl>(*scene, global_spell_group);
                          });
    // Missing values do not prevent this screen: a default NightValues stands in for them. That
    // default is a local of the lambda, since v may refer to it until the screen is constructed.
    register_screen_maker(HeroSceneObject::night_report_screen, [](Scene* scene, const std::any& values) {
        const auto* night = std::any_cast<NightValues>(&values);
        const NightValues none;
        const NightValues& v = night != nullptr ? *night : none;
        return std::make_shared<SleepScreenControl>(scene, v.rest_morale, v.rest_magic, v.pets_morale,
                                                    v.furniture_magic, v.not_eat_morale, v.not_eat_time_penalty,
                                                    v.morale_time_penalty);
    });
    register_screen_maker(HeroSceneObject::stat_screen_maker, scene_screen<StatScreenControl>());
    register_screen_maker(HeroSceneObject::news_page_screen, scene_screen<NewsControl>());

    register_screen_maker(TasksSceneObject::tasks_screen_maker, scene_screen<TasksScreenControl>());
    register_screen_maker(TasksSceneObject::task_progress_screen_maker, scene_screen<TaskProgressScreenControl>());
    register_screen_maker(TasksSceneObject::winner_screen_maker, scene_screen<TaskWinnerScreenControl>());
    register_screen_maker(TasksSceneObject::trophy_room_maker,
                          [](Scene* scene, const std::any& values) -> std::shared_ptr<quobel::Control> {
                              const auto* room = std::any_cast<TasksSceneObject::TrophyRoomValues>(&values);
                              // Both the scene and the trophies are dereferenced below, so each
                              // pointer is checked along with the values themselves.
                              if (scene == nullptr || room == nullptr || room->trophies == nullptr)
                                  return nullptr;
                              auto screen = std::make_shared<TrophyRoomScreenControl>(
                                  room->hero_picture, room->character_set, *room->trophies,
                                  make_scene_animations(*scene), make_scene_image_loader(*scene),
                                  make_game_font_loader(*scene));
                              screen->on_exit = room->on_exit;
                              return screen;
                          });
    register_screen_maker(TasksSceneObject::final_screen_maker,
                          [](Scene* scene, const std::any& values) -> std::shared_ptr<quobel::Control> {
                              // Besides a scene, this one needs windows_laid_out() to be true;
                              // otherwise there is no final screen.
                              if (scene == nullptr || !windows_laid_out())
                                  return nullptr;
                              std::shared_ptr<FinalScreenControl> screen = make_final_screen(*scene);
                              // The callback is optional, but the std::any must hold exactly a
                              // std::function<void()>. A bare lambda stored in it has another type
                              // and would be passed over without a message.
                              if (const auto* on_closed = std::any_cast<std::function<void()>>(&values))
                                  screen->on_closed = *on_closed;
                              return screen;
                          });

    register_screen_maker(InterfaceSceneObject::hud_maker,
                          [](Scene* scene, const std::any& values) -> std::shared_ptr<quobel::Control> {
                              // The dispatcher is needed as a reference and is therefore checked;
                              // the scene goes on as a pointer, unchecked.
                              const auto* hud = std::any_cast<InterfaceSceneObject::HudValues>(&values);
                              if (hud == nullptr || hud->dispatcher == nullptr)
                                  return nullptr;
                              return std::make_shared<InterfaceControl>(*hud->dispatcher, hud->layout_path, scene);
                          });

    register_screen_maker(DuelOpponentsSceneObject::duel_screen_maker,
                          [](Scene* scene, const std::any&) -> std::shared_ptr<quobel::Control> {
                              if (scene == nullptr)
                                  return nullptr;
                              return std::make_shared<DuelScreenControl2>(*scene, make_duel_screen_parts(*scene));
                          });

    // The wizard is built from its values alone and the scene is left unnamed, so it can be opened
    // with no scene at all.
    register_screen_maker(CharacterWizard::maker_name,
                          [](Scene*, const std::any& values) -> std::shared_ptr<quobel::Control> {
                              const auto* wizard = std::any_cast<CharacterWizardValues>(&values);
                              if (wizard == nullptr)
                                  return nullptr;
                              return std::make_shared<MakeCharacterScreenControl>(
                                  wizard->resources, wizard->default_name, wizard->look_set, wizard->tutorial_played);
                          });
}

} // namespace vanto::quobel_game::vor_lane
