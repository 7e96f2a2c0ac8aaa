// Map objects in design mode: an edit of "position", "deep_level" or
// "visible" in the level's property tree reaches the object and its picture
// at once, the default 50 x 50 rectangle takes the picture's size, and an
// object without a picture is told of and shown as a red square.

#include "game/scene/Scene.h"
#include "game/support/PictureTown.h"
#include "game/scene/SceneResources.h"
#include "game/base/Options.h"
#include "game/town/MapObjects.h"
#include "game/town/RenderableSceneObject.h"
#include "game/town/SceneObjectRenderable.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/render/BaseRenderable.h"
#include "quobel/ConfigStore.h"

#include "framework/display/MemoryImage.h"
#include "game_framework/screens/ScreensTestSupport.h"
#include "platform/headless/HeadlessControl.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
namespace logic = vanto::quobel_game::logic;
using vanto::math::Point2;

namespace {

using scene_test::PictureTown;

// Five map objects stand in a PictureTown whose properties live in the "main" manager; four have a
// picture and ghost has none. SetUp writes the nodes, switches design mode on and then attaches
// the game, which activates the objects. The tests edit the tree through set and compare the
// object, its renderable and the stored text. Those that need another activation detach and attach
// the session again. Design mode is application-wide state, so TearDown turns it off.
struct DesignObjects : screens_test::GameScreensFixture {
    logic::BaseGameSession session;
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<PictureTown> scene = std::make_shared<PictureTown>();
    std::shared_ptr<MaterialSceneObject> hall = std::make_shared<MaterialSceneObject>("ratusha");
    std::shared_ptr<MaterialSceneObject> well = std::make_shared<MaterialSceneObject>("well");
    std::shared_ptr<MaterialSceneObject> ghost = std::make_shared<MaterialSceneObject>("ghost");
    std::shared_ptr<BuildingSceneObject> tavern = std::make_shared<BuildingSceneObject>("taverna");
    std::shared_ptr<BuildingSceneObject> bank = std::make_shared<BuildingSceneObject>("bank");

    void SetUp() override
    {
        GameScreensFixture::SetUp();
        design(true);
        // node() uses this manager without a null check, so it has to be added before the first
        // set.
        managers.add("main", "");
        set("ratusha", "position", "10; 20");
        set("ratusha", "deep_level", "5");
        set("well", "position", "300; 20");
        set("well", "deep_level", "7");
        set("well", "dimensions", "40; 30");
        auto picture = std::make_shared<Kivo::MemoryImage>();
        // One opaque 80 x 60 picture serves four objects. The hall has no dimensions of its own
        // and takes this size, while the well keeps its 40; 30.
        std::vector<std::uint32_t> pixels(80 * 60, 0xFFFFFFFFu);
        picture->SetBits(pixels.data(), 80, 60, true);
        scene->images["ratusha"] = picture;
        scene->images["well"] = picture;
        scene->images["taverna"] = picture;
        scene->images["bank"] = picture;
        set("bank/on_click_actions", "actions", "");
        // Cleared just before the attach, so the message boxes a test counts come from this
        // activation.
        platform::headless::ResetRecords();
        scene->add_object(std::make_shared<SceneResourcesObject>());
        for (const std::shared_ptr<MaterialSceneObject>& o :
             std::vector<std::shared_ptr<MaterialSceneObject>>{hall, well, ghost, tavern, bank})
            scene->add_object(o);
        game->add_object(scene);
        session.attach_game(game, true);
        // An update of zero length follows the attach before a test looks at the pictures, and no
        // time passes in the scene.
        scene->on_update(0.0f);
    }
    // The pictures go while the application lives.
    void TearDown() override
    {
        session.detach_game();
        design(false);
        // Members of the fixture are destroyed after TearDown returns, which would be later than
        // the base class's TearDown. The pointers are therefore dropped by hand first, with the
        // game already detached.
        hall.reset();
        well.reset();
        ghost.reset();
        tavern.reset();
        bank.reset();
        game.reset();
        scene.reset();
        GameScreensFixture::TearDown();
    }
    // The flag is kept in the configuration and in design_mode_value, which takes it over on
    // sync(). Without the sync the code would go on with the old mode.
    static void design(bool on)
    {
        vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", on);
        design_mode_value.sync();
    }
    // Finds the object's node or creates it, and a longer name reaches a child:
    // "bank/on_click_actions" becomes root/scenes/main/objects/bank/on_click_actions. The manager
    // owns the node returned.
    vanto::properties::Properties* node(const std::string& object)
    {
        vanto::properties::PropertyManager* level = managers.find("main");
        const std::string path = "root/scenes/main/objects/" + object;
        vanto::properties::Properties* n = level->find(path);
        return n ? n : level->create_node(path);
    }
    // A property that exists is changed in place, which is the edit an active object has to
    // notice. Just a missing one is added.
    void set(const std::string& object, const std::string& key, const std::string& value)
    {
        if (vanto::properties::Property* p = node(object)->find(key))
            p->set_value(value);
        else
            property_test::add(node(object), key, value);
    }
    std::string text(const std::string& object, const std::string& key)
    {
        vanto::properties::Property* p = node(object)->find(key);
        return p ? p->value() : "<none>";
    }
};

} // namespace

// No update runs between an edit and its check, so the change must arrive within the set call
// itself.
TEST_F(DesignObjects, EditsOfPositionLevelAndVisibilityReachTheObjectAtOnce)
{
    ASSERT_NE(hall->renderable(), nullptr);
    EXPECT_EQ(hall->renderable()->position(), (Point2<int>{10, 20}));
    set("ratusha", "position", "30; 45");
    EXPECT_EQ(hall->position(), (Point2<int>{30, 45}));
    EXPECT_EQ(hall->renderable()->position(), (Point2<int>{30, 45}));

    // Held by reference, so the check after the edit sees the list in its new order without asking
    // for it again. The SceneResourcesObject added to the scene is not among the five.
    const auto& depth = scene->depth_list();
    ASSERT_EQ(depth.size(), 5u);
    // The list runs from the lowest level to the highest: three objects at 0, the hall at 5 as
    // index 3, then the well at 7. Level 9 moves the hall to the end.
    EXPECT_EQ(std::find(depth.begin(), depth.end(), hall) - depth.begin(), 3) << "above ghost, taverna and bank (0)";
    set("ratusha", "deep_level", "9");
    EXPECT_EQ(hall->deep_level(), 9);
    EXPECT_EQ(hall->renderable()->base().level(), 9);
    EXPECT_EQ(depth.back(), hall) << "re-filed above the well (7)";

    set("ratusha", "visible", "false");
    EXPECT_FALSE(hall->visible());
    EXPECT_FALSE(hall->renderable()->base().is_visible());
}

TEST_F(DesignObjects, AnEditedScriptListReachesTheObjectAtOnce)
{
    // SetUp wrote no click list for the tavern, so its one action is the default added on
    // activation. The bank was given an empty list and keeps it.
    ASSERT_EQ(tavern->click_actions().size(), 1u);
    EXPECT_TRUE(bank->click_actions().empty());
    set("bank/on_click_actions", "actions", "move_hero_to_building");
    ASSERT_EQ(bank->click_actions().size(), 1u);
    EXPECT_EQ(bank->click_actions()[0].name(), "move_hero_to_building");
    set("ratusha/on_over_actions", "actions", "visit_building");
    // The hall is a plain MaterialSceneObject, so script lists are followed for objects that are
    // not buildings too.
    EXPECT_EQ(hall->over_actions().size(), 1u);
    set("bank/on_click_actions", "actions", "");
    EXPECT_TRUE(bank->click_actions().empty());

    // After deactivation no edit reaches the object any more.
    session.detach_game();
    set("bank/on_click_actions", "actions", "move_hero_to_building");
    EXPECT_TRUE(bank->click_actions().empty());
    // Puts back the attached game that TearDown expects to detach.
    session.attach_game(game, true);
}

TEST_F(DesignObjects, TheDefaultRectangleTakesThePicturesSizeAndAGivenOneStays)
{
    EXPECT_EQ(text("ratusha", "dimensions"), "80; 60");
    EXPECT_EQ(text("well", "dimensions"), "40; 30");
}

TEST_F(DesignObjects, AnObjectWithoutPictureIsToldOfAndShownAsARedSquare)
{
    const std::vector<platform::MessageBoxRequest> boxes = platform::headless::ShownMessageBoxes();
    // Five objects were activated and one box was shown, so the four with pictures raise no
    // message.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Error");
    EXPECT_EQ(boxes[0].text, u"scene object resource not found: ghost");
    ASSERT_NE(ghost->renderable(), nullptr);
    EXPECT_EQ(ghost->renderable()->dimensions(), (vanto::math::Dimensions2<int>{100, 100}));
    // The ghost has no position set and its square starts at (0, 0), so (99, 99) is the last pixel
    // inside. The hit test goes by the square's 100 x 100 and not by the 50; 50 in the tree.
    EXPECT_TRUE(ghost->hit_test({99, 99}));
    EXPECT_EQ(text("ghost", "dimensions"), "50; 50") << "the square is no picture to take the size of";
}

TEST_F(DesignObjects, OutsideDesignModeTheNodeIsOnlyRead)
{
    // The mode is changed while the game is detached, so the next activation runs wholly outside
    // design mode. The records are cleared as well, because SetUp's activation already showed a
    // box for the ghost.
    session.detach_game();
    design(false);
    platform::headless::ResetRecords();
    set("ratusha", "position", "1; 2");
    session.attach_game(game, true);
    scene->on_update(0.0f);
    // The edit made while detached is read at the attach; the next one comes after it and must
    // leave the object where it is.
    EXPECT_EQ(hall->position(), (Point2<int>{1, 2}));
    set("ratusha", "position", "5; 5");
    EXPECT_EQ(hall->position(), (Point2<int>{1, 2}));
    EXPECT_EQ(ghost->renderable(), nullptr);
    EXPECT_TRUE(platform::headless::ShownMessageBoxes().empty());
}

TEST_F(DesignObjects, ABuildingGetsDefaultScriptsNamingItOnlyWhereItsListsAreMissing)
{
    EXPECT_EQ(text("taverna/on_click_actions", "actions"), "move_hero_to_building");
    EXPECT_EQ(text("taverna/on_click_actions/move_hero_to_building", "building_name"), "taverna");
    EXPECT_EQ(text("taverna/on_arrive_actions", "actions"), "visit_building");
    EXPECT_EQ(text("taverna/on_arrive_actions/visit_building", "building_name"), "taverna");
    ASSERT_EQ(tavern->click_actions().size(), 1u);
    EXPECT_EQ(tavern->click_actions()[0].name(), "move_hero_to_building");

    EXPECT_EQ(text("bank/on_click_actions", "actions"), "") << "a list the designer emptied stays empty";
    // Each list is judged by itself: the bank's emptied click list stays, while its missing arrive
    // list gets the default.
    EXPECT_EQ(text("bank/on_arrive_actions", "actions"), "visit_building");

    set("taverna/on_click_actions/move_hero_to_building", "building_name", "dom");
    session.detach_game();
    session.attach_game(game, true);
    EXPECT_EQ(text("taverna/on_click_actions/move_hero_to_building", "building_name"), "dom")
        << "written once: a later activation leaves the designer's edit";
}
