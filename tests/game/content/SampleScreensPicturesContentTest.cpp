// The pictures the sample's screens ask for by name, found in the packed
// content where the resource scan puts them: a folder that holds an
// animation gives only its animations, so a picture named beside one must
// come from elsewhere (the language's folder, a list file).  Each name
// missing here is a screen that shows the town map, or nothing, where its
// picture belongs.

#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/samples/PackedSampleScreens.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/resources/ResourcesLoader.h"

#include "LoadedTownLevel.h"

#include "framework/display/Image.h"
#include "quobel/PropertyManagers.h"
#include "quobel/animation/A3dModel.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vanto::quobel_game::vor_lane;

namespace {

struct SampleScreensPictures : game_content_test::LoadedTownLevel {};

} // namespace

TEST_F(SampleScreensPictures, EveryBuildingsScreenHasItsRoomBehindItAndItsIconOnTheTab)
{
    // The buildings of the town whose screens open in the frame.
    for (const char* building : {"taverna", "ratusha", "dom", "colledge", "ministerstvo", "stadion", "market", "morf",
                                 "atelie", "zooshop", "lavka_chudes", "theatre", "autosalon", "alchim", "gazeta"}) {
        SCOPED_TRACE(building);
        EXPECT_TRUE(scene->scene_animation(std::string("gui/windows/building_screen_anims/") + building))
            << "the frame shows the town map";
        // The same icon marks the building's tasks in the task list.
        EXPECT_TRUE(scene->scene_image(std::string("gui/icons/job/") + building + "_normal"))
            << "the tab above the frame shows an empty ring";
    }
}

TEST_F(SampleScreensPictures, EveryBuildingHasTheIconOfItsScreensTabTooltipAndTasks)
{
    for (const char* building : {"taverna", "ratusha", "dom", "colledge", "ministerstvo", "stadion", "market", "morf",
                                 "atelie", "zooshop", "lavka_chudes", "theatre", "autosalon", "alchim", "gazeta"}) {
        SCOPED_TRACE(building);
        const auto icon = scene->scene_image(std::string("gui/icons/job/") + building + "_normal");
        ASSERT_TRUE(icon) << "the tab's boss, the map tooltip and the task's line stand empty";
        // A task's line (540 x 48) shows it at (490, 4).
        EXPECT_LE(icon->GetWidth(), 540 - 490) << "out of its task's line";
        EXPECT_LE(icon->GetHeight(), 48 - 4) << "over the next task's line";
    }
}

TEST_F(SampleScreensPictures, TheNewspapersPageHasItsLayoutAndPictures)
{
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const std::string page = "root/gui/game_screens/news_paper/news_screen";
    for (const char* node : {"", "/title", "/news_image", "/news_text", "/exit", "/exit/back", "/exit/text"})
        EXPECT_NE(common->find(page + node), nullptr) << page << node;
    const vanto::properties::Properties* whole = common->find(page);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(whole->find("dimensions"), nullptr) << "a page of no size shows nothing";

    for (const char* picture : {"newspaper_back", "news_name", "sales_stamp", "discount_images/taverna",
                                "discount_images/ratusha", "discount_images/gazeta"}) {
        SCOPED_TRACE(picture);
        EXPECT_TRUE(scene->scene_image(std::string("gui/windows/newspaper/") + picture));
    }
}

TEST_F(SampleScreensPictures, TheDuelsItemRingAndTheCreditsPicturesAreFound)
{
    EXPECT_TRUE(scene->scene_image("gui/windows/duel/circle_back")) << "beside the duel's animations";
    for (const char* picture : {"credits/credits_image", "credits/final_frame_cup", "credits/final_Frame_flowers"}) {
        SCOPED_TRACE(picture);
        EXPECT_TRUE(resources->get_image(picture)) << "beside the credits' scene";
    }
    EXPECT_TRUE(resources->get_animation("credits/credits")) << "the scene itself";
}
