// The building screens factory: the main building screen around the content
// control of each kind, its shop button text, and nothing for other kinds.

#include "game/scene/BuildingScreens.h"

#include "game/building_screens/JobButtonsControl.h"
#include "game/building_screens/SkillCoursesButtonsControl.h"
#include "game/building_screens/SpellButtonsControl.h"
#include "game/building_screens/home/HomeScreenControl.h"
#include "game/interface/BuildingContentControls.h"
#include "game/interface/MainBuildingScreenControl.h"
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
#include "game/shops/GoodsButtonsControl.h"

#include "game/interface/InterfaceTestSupport.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/StringButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

using namespace vanto::quobel_game::vor_lane;

namespace {

// Checks which screen the factory builds for each building kind. A kind goes into create_screen
// together with a building name, the fixture's scene and a flag, and the result is taken apart
// again: the outer screen, the content control inside it and the shop button text read from the
// language texts below. Kinds that are not recognised give null. The base fixture supplies the
// scene and the property managers.
struct Factory : interface_test::LevelFixture {
    // Each text differs, so a button that reads the wrong key is noticed. The "duel" and "home"
    // entries are decoys: the duel screen takes its text from "stadion", and the home has no shop
    // button.
    const char* language_texts() const override
    {
        return R"(<building_screens><shop_buttons jobs="Work" skill_courses="Study" spells="Magic" foods="Eat"
  pets="Pets" furnitures="Furniture" goods="Goods" vehicles="Vehicles" performances="Shows"
  character_modifications="Looks" clothing="Clothes" super_market="Market" news_paper="News"
  duel="Not this" stadion="Fight" home="Not this either"/></building_screens>)";
    }
    VNBuildingScreensFactory factory;
};

} // namespace

TEST_F(Factory, EachKindGetsItsContentAndShopButton)
{
    struct Case {
        const char* kind;
        std::type_index content;
        // The building's name: null for the one the factory was given.
        const char* building;
        const char16_t* button;
    };
    // A few kinds ignore the building name passed in and use a fixed one: "jobs" with
    // "the_building" still gives content for "ratusha". The others keep the given name, marked
    // here by null.
    const Case cases[] = {
        {"jobs", typeid(JobButtonsControl), "ratusha", u"Work"},
        {"skill_courses", typeid(SkillCoursesButtonsControl), nullptr, u"Study"},
        {"spells", typeid(SpellButtonsControl), "ministerstvo", u"Magic"},
        {"foods", typeid(FoodButtonsControl), nullptr, u"Eat"},
        {"pets", typeid(PetButtonsControl), nullptr, u"Pets"},
        {"furnitures", typeid(FurnitureButtonsControl), nullptr, u"Furniture"},
        {"goods", typeid(GoodsButtonsControl), nullptr, u"Goods"},
        {"vehicles", typeid(VehicleButtonsControl), nullptr, u"Vehicles"},
        {"performances", typeid(PerformanceButtonsControl), nullptr, u"Shows"},
        {"character_modifications", typeid(CharacterModificationsButtonsControl), "morf", u"Looks"},
        {"clothing", typeid(ClothingButtonsControl), nullptr, u"Clothes"},
        {"super_market", typeid(SuperMarketButtonsControl), nullptr, u"Market"},
        {"news_paper", typeid(NewsPaperScreenControl), "gazeta", u"News"},
        {"duel", typeid(DuelButtonsControl), "stadion", u"Fight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Both values are tried, so a factory that ignores the flag or fixes it to one value fails
        // for these kinds.
        for (bool flag : {false, true}) {
            auto screen = std::dynamic_pointer_cast<MainBuildingScreenControl>(
                factory.create_screen(c.kind, "the_building", *scene, flag));
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(screen->scene(), scene.get());
            EXPECT_EQ(screen->flag(), flag);
            EXPECT_EQ(screen->shop_button_text(), c.button);
            // The raw pointer is used only while `screen` is alive in this iteration.
            ButtonsBuildingScreenControl* content = screen->content().get();
            ASSERT_NE(content, nullptr);
            // typeid on the dereferenced pointer gives the dynamic type, so the match is exact and
            // a class derived from the expected one would not pass.
            EXPECT_EQ(std::type_index(typeid(*content)), c.content);
            // Not every content control has to derive from BuildingContentControl, so the scene is
            // compared only for those that do.
            if (auto* skeleton = dynamic_cast<BuildingContentControl*>(content)) {
                EXPECT_EQ(skeleton->scene(), scene.get());
            }
            EXPECT_EQ(content->building_name(), c.building ? c.building : "the_building");
            EXPECT_EQ(content->parent(), screen.get()) << "the content sits in the main screen";
        }
    }
}

TEST_F(Factory, TheHomeHasNoShopButtonAndIgnoresTheFlag)
{
    // The home's colour customizer reads its layout from the common
    // and language properties, which every running game has.
    managers.add(vanto::quobel::common_property_manager_id, "");
    managers.add(vanto::quobel::lang_property_manager_id, "");
    // The flag is passed as true on purpose: the false seen below then has to come from the
    // factory and cannot be an echo of the argument.
    auto screen =
        std::dynamic_pointer_cast<MainBuildingScreenControl>(factory.create_screen("home", "house", *scene, true));
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->flag());
    EXPECT_TRUE(screen->shop_button_text().empty());
    ASSERT_NE(dynamic_cast<HomeScreenControl*>(screen->content().get()), nullptr);
}

TEST_F(Factory, OtherKindsMakeNothing)
{
    // Kinds are matched whole and by case, so "Jobs" and "jobs " fail, as does "food" beside the
    // valid "foods". "stadion" names a text and a building but is no kind.
    for (const char* kind : {"", "Jobs", "jobs ", "stadion", "shop", "food"})
        EXPECT_EQ(factory.create_screen(kind, "b", *scene, true), nullptr) << '"' << kind << '"';
}
