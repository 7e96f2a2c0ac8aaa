/*
 * Turns the name of a screen kind into a finished building screen. A static table pairs the kind
 * with a function that makes the content control and with the key of its shop button.
 * create_screen looks the kind up, makes the content and hands it to a new
 * MainBuildingScreenControl together with the button's text.
 */
#include "game/interface/BuildingScreens.h"

#include "game/building_screens/JobButtonsControl.h"
#include "game/building_screens/SkillCoursesButtonsControl.h"
#include "game/building_screens/SpellButtonsControl.h"
#include "game/building_screens/home/HomeScreenControl.h"
#include "game/interface/BuildingContentControls.h"
#include "game/interface/MainBuildingScreenControl.h"
#include "game/shops/GoodsButtonsControl.h"
#include "game/scene/SceneObject.h"
#include "game/shops/CharacterModificationsButtonsControl.h"
#include "game/shops/ClothingButtonsControl.h"
#include "game/shops/FurnitureButtonsControl.h"
#include "game/shops/PetButtonsControl.h"
#include "game/duel_screens/DuelEntryScreen.h"
#include "game/shops/FoodButtonsControl.h"
#include "game/shops/NewsPaperScreenControl.h"
#include "game/shops/PerformanceButtonsControl.h"
#include "game/shops/SuperMarketButtonsControl.h"
#include "game/shops/VehicleButtonsControl.h"
#include "quobel/gui/Skin.h"

#include <functional>

namespace vanto::quobel_game::vor_lane {

namespace {

using ContentMaker = std::function<std::shared_ptr<ButtonsBuildingScreenControl>(Scene*, const std::string&)>;

// For content types constructed from both the scene and the building's name.
template <class T>
ContentMaker with_building()
{
    return [](Scene* scene, const std::string& building) { return std::make_shared<T>(scene, building); };
}

// For content types constructed from the scene alone; the building's name is accepted and dropped,
// so both makers fit the same ContentMaker signature.
template <class T>
ContentMaker with_scene()
{
    return [](Scene* scene, const std::string&) { return std::make_shared<T>(scene); };
}

struct ScreenKind {
    const char* kind;
    ContentMaker make;
    // The shop button's key; null for a screen without one.
    const char* shop_button;
};

// The table is built at the first call and lives until the program ends, so the returned pointer
// stays valid. The match is exact, and an unlisted kind gives null. A kind and its button key may
// differ: "duel" uses "stadion".
const ScreenKind* find_kind(const std::string& kind)
{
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
    for (const ScreenKind& entry : kinds)
        if (kind == entry.kind)
            return &entry;
    return nullptr;
}

// The key must not be null, since it is joined to a string. Without a skin the path itself becomes
// the label, so "jobs" shows as "root/building_screens/shop_buttons/@jobs".
std::u16string shop_button_text(const char* key)
{
    const std::string path = std::string("root/building_screens/shop_buttons/@") + key;
    vanto::quobel::Skin* skin = vanto::quobel::Skin::instance();
    return skin ? skin->text(path) : widen(path);
}

} // namespace

// Returns null for an unknown kind, before anything is constructed. The flag reaches the screen
// for kinds with a shop button; for "home", which has none, false and an empty text are passed
// instead.
std::shared_ptr<quobel::Control> VNBuildingScreensFactory::create_screen(const std::string& kind,
                                                                         const std::string& building_name,
                                                                         Scene& scene, bool flag)
{
    const ScreenKind* entry = find_kind(kind);
    if (!entry)
        return nullptr;
    auto screen = std::make_shared<MainBuildingScreenControl>(&scene);
    // The content receives the scene's address and no share in its ownership, so the scene has to
    // outlive content that keeps the pointer.
    std::shared_ptr<ButtonsBuildingScreenControl> content = entry->make(&scene, building_name);
    if (entry->shop_button)
        screen->create(std::move(content), flag, shop_button_text(entry->shop_button));
    else
        screen->create(std::move(content), false, {});
    return screen;
}

} // namespace vanto::quobel_game::vor_lane
