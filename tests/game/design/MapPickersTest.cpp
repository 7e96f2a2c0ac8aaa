// The building and way-point pickers driven as the property window drives
// them: through the registry and the window's callback, over an application
// whose widget manager and cursor state they borrow, on a town with three
// buildings and three way points.

#include "game/design/MapPickers.h"

#include "game/design/ValueSelecters.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/support/PictureTown.h"
#include "game/scene/SceneResources.h"
#include "game/town/MapObjects.h"
#include "game/town/SceneObjectRenderable.h"
#include "game/ways/SubjectWays.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/render/BaseRenderable.h"
#include "quobel/PropertyWnd.h"
#include "quobel/gui/Events.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "game_framework/screens/ScreensTestSupport.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
namespace logic = vanto::quobel_game::logic;
namespace q = vanto::quobel;
using vanto::math::Point2;

namespace {

using scene_test::PictureTown;

// Gives a picture of exactly w by h pixels with every byte of each pixel at 0xFF. The exact size
// matters because the tests work out from it which cursor positions lie on which building.
std::shared_ptr<Kivo::MemoryImage> map_pickers_picture(int w, int h)
{
    auto m = std::make_shared<Kivo::MemoryImage>();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h), 0xFFFFFFFFu);
    m->SetBits(pixels.data(), w, h, true);
    return m;
}

// Keeps its own pointers to the game, the scene and the buildings, so a test can still read a
// building's place, or the scene itself, after the session has let the game go. The pickers under
// test live in the registry, not here; a test reaches them through the window callback.
struct Pickers : screens_test::GameScreensFixture {
    logic::BaseGameSession session;
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<PictureTown> scene = std::make_shared<PictureTown>();
    std::map<std::string, std::shared_ptr<BuildingSceneObject>> buildings;
    q::Input input;
    q::PropertyWndCallback window;

    void SetUp() override
    {
        GameScreensFixture::SetUp();
        // The "main" manager must exist before the first call of set, which uses the manager it
        // finds without a null check.
        managers.add("main", "");
        const std::string points = "root/scenes/main/subject_points";
        set(points, "count", "3");
        for (const auto& [name, at] : std::vector<std::pair<std::string, std::string>>{
                 {"point_1", "100; 300"}, {"point_2", "200; 300"}, {"point_3", "300; 300"}}) {
            set(points + "/" + name, "position", at);
            set(points + "/" + name, "dimensions", "0; 0");
        }
        // ratusha (100, 100) 50 x 40 over taverna (200, 100) 60 x 60,
        // bank hidden at (300, 100).
        for (const auto& [name, x, level] : std::vector<std::tuple<std::string, int, int>>{
                 {"ratusha", 100, 5}, {"taverna", 200, 7}, {"bank", 300, 9}}) {
            // Each building gets its own level: ratusha ends up at "100; 100" with level 5,
            // taverna at "200; 100" with level 7. Different levels let a test tell that a building
            // got its own place back and not a neighbour's.
            const std::string node = "root/scenes/main/objects/" + name;
            set(node, "position", std::to_string(x) + "; 100");
            set(node, "deep_level", std::to_string(level));
            scene->images[name] = map_pickers_picture(name == "ratusha" ? 50 : 60, name == "ratusha" ? 40 : 60);
        }
        set("root/scenes/main/objects/bank", "visible", "false");
        scene->add_object(std::make_shared<SceneResourcesObject>());
        for (const char* name : {"ratusha", "taverna", "bank"}) {
            buildings[name] = std::make_shared<BuildingSceneObject>(name);
            scene->add_object(buildings[name]);
        }
        game->add_object(scene);
        // From here on session.game() is not null, which the scene source set below tests at each
        // call.
        session.attach_game(game, true);
        scene->on_update(0.0f);
        // The source looks at the session each time it is asked. After detach_game it answers null
        // although the fixture still holds the scene, and that is how the tests imitate a game
        // that is not running. The lambda captures the fixture, so TearDown has to take it out
        // again.
        set_design_scene_source([this] { return session.game() ? scene : nullptr; });
        // The registry has to be made before anything is registered, since a selecter registered
        // without one is not kept.
        vanto::properties::make_property_value_selecters();
        register_selecter("picks", "building", make_building_picker());
        register_selecter("picks", "point", make_subject_point_picker());
        // Starts with the image cursors on, so that a pick switching them off, and stop switching
        // them back on, can both be seen.
        app->customCursors = true;
    }
    void TearDown() override
    {
        // The pickers are dropped first, while the scene and the widget manager they borrow still
        // exist.
        vanto::properties::clear_property_value_selecters();
        set_design_scene_source(nullptr);
        // Some tests detach the game themselves, so the session is asked before detaching again.
        if (session.game())
            session.detach_game();
        // The pictures go while the application lives.
        buildings.clear();
        game.reset();
        scene.reset();
        GameScreensFixture::TearDown();
    }

    // Finds the node or creates it, then adds the value, so several keys can be given to one node
    // in separate calls. For the bank the node exists by the time "visible" is set, and the value
    // joins its position and level.
    void set(const std::string& node, const std::string& key, const std::string& value)
    {
        vanto::properties::PropertyManager* level = managers.find("main");
        vanto::properties::Properties* n = level->find(node);
        property_test::add(n ? n : level->create_node(node), key, value);
    }
    // Asks the window's callback instead of keeping the pointer from registration, so the lookup
    // by node and key is tested as well. Asking twice for a key reaches the one selecter
    // registered for it, with whatever state the previous pick left behind.
    vanto::properties::CustomPropertyValueSelecter& picker(const char* key)
    {
        auto* custom = dynamic_cast<vanto::properties::CustomPropertyValueSelecter*>(window.value_selecter("picks", key));
        EXPECT_NE(custom, nullptr) << key;
        return *custom;
    }
    // Returns the control behind the first widget that wraps one, or null when there is none,
    // which the tests read as no overlay being shown. With two picks running it would report just
    // the first overlay.
    q::Control* overlay_widget_owner()
    {
        for (Kivo::Widget* w : app->widgetManager->GetChildren())
            if (auto* impl = dynamic_cast<q::Control_Impl_*>(w))
                return impl->owner;
        return nullptr;
    }
    // Sends the event straight to the overlay, past the widget manager, so an overlay can be
    // driven even when another one is up. The move must be reported as handled wherever the cursor
    // is, even over empty map.
    void move(int x, int y, q::Control& overlay)
    {
        input.set_position({x, y});
        EXPECT_TRUE(overlay.handle(q::PositionEvent(input, {0, 0})));
    }
    // Moves first, so the press arrives with the cursor already at the point, as it would from a
    // real mouse.
    void click(int x, int y, q::Control& overlay)
    {
        move(x, y, overlay);
        EXPECT_TRUE(overlay.handle(q::SelectPressEvent(input)));
    }
    void escape(q::Control& overlay) { EXPECT_TRUE(overlay.handle(q::KeyPressEvent(input, 27, false))); }
    // Returns position and level together, so one comparison shows whether a building is raised or
    // back in its own place.
    std::pair<Point2<int>, int> placement(const std::string& name)
    {
        const auto& r = buildings[name]->renderable();
        return {r->position(), r->base().level()};
    }
};

using Placement = std::pair<Point2<int>, int>;

} // namespace

// Follows one pick from start to stop. The value is a list of names parted by semicolons: the
// unknown "nobody" is dropped, "ratusha" stays chosen, and the click adds to it. Poll stays false
// through the click and turns true once the pick is stopped.
TEST_F(Pickers, AClickAddsTheBuildingToThoseTheValueNamed)
{
    auto& pick = picker("building");
    pick.start("nobody; ratusha");
    auto* selecter = dynamic_cast<SelectBuildingPropertyValueSelecter*>(&pick);
    ASSERT_NE(selecter->overlay(), nullptr);
    EXPECT_EQ(overlay_widget_owner(), selecter->overlay().get()) << "the overlay is on the widget manager";
    EXPECT_EQ(selecter->overlay()->dimensions(), (vanto::math::Dimensions2<int>{800, 600}));
    EXPECT_FALSE(app->customCursors) << "the image cursors are off while picking";
    EXPECT_FALSE(pick.poll());
    EXPECT_FALSE(pick.has_result());
    EXPECT_EQ(pick.result(), "ratusha") << "only the building the value names is chosen";

    // The point lies in taverna, which covers x from 200 and y from 100 for 60 pixels each way,
    // and clear of ratusha, which ends at x 150.
    click(230, 130, *selecter->overlay());
    EXPECT_TRUE(pick.has_result());
    // The result is copied before stop, because stop empties it. The order of the names is not
    // fixed, so both orders are accepted.
    const std::string result = pick.result();
    EXPECT_TRUE(result == "ratusha; taverna" || result == "taverna; ratusha") << result;
    EXPECT_FALSE(pick.poll()) << "the window stops the pick, not the picker";

    pick.stop();
    EXPECT_EQ(overlay_widget_owner(), nullptr);
    EXPECT_TRUE(app->customCursors);
    EXPECT_EQ(pick.result(), "");
    EXPECT_TRUE(pick.poll());
}

// Hovering changes the real building in the scene, so each way of ending a hover has to undo it:
// moving to another building, moving to empty map, clicking, and stopping the pick.
TEST_F(Pickers, TheHoveredBuildingIsRaisedAndGetsItsPlaceBackOnLeaveClickAndStop)
{
    auto& pick = picker("building");
    pick.start("");
    auto& overlay = *dynamic_cast<SelectBuildingPropertyValueSelecter*>(&pick)->overlay();
    const Placement own{{100, 100}, 5};
    ASSERT_EQ(placement("ratusha"), own);

    move(120, 120, overlay);
    // A raised building moves 3 pixels left and up, from (100, 100) to (97, 97), and takes the
    // level kept for hovering in place of its own 5.
    EXPECT_EQ(placement("ratusha"), (Placement{{97, 97}, SelectBuildingPropertyValueSelecter::hovered_level}));
    move(210, 120, overlay);
    EXPECT_EQ(placement("ratusha"), own) << "left for another building";
    EXPECT_EQ(placement("taverna"), (Placement{{197, 97}, SelectBuildingPropertyValueSelecter::hovered_level}));
    move(700, 500, overlay);
    EXPECT_EQ(placement("taverna"), (Placement{{200, 100}, 7})) << "left for the empty map";

    // The point would be inside the bank, which starts at (300, 100) and is 60 wide, so only its
    // being hidden keeps it from being raised.
    move(320, 120, overlay);
    EXPECT_EQ(placement("bank"), (Placement{{300, 100}, 9})) << "a hidden building is never hovered";

    click(700, 500, overlay);
    EXPECT_FALSE(pick.has_result()) << "a click on the empty map does nothing";

    move(120, 120, overlay);
    click(120, 120, overlay);
    EXPECT_EQ(placement("ratusha"), own) << "a click gives the place back";
    EXPECT_EQ(pick.result(), "ratusha");
    move(210, 120, overlay);
    EXPECT_EQ(placement("taverna"), (Placement{{200, 100}, 7})) << "after the click the cursor hovers nothing";

    pick.stop();
    // Hovering ended with the click, so a second start is needed to raise anything again. The
    // overlay is fetched anew, because the earlier reference belongs to the pick that was stopped.
    pick.start("");
    auto& again = *dynamic_cast<SelectBuildingPropertyValueSelecter*>(&pick)->overlay();
    move(120, 120, again);
    pick.stop();
    EXPECT_EQ(placement("ratusha"), own) << "stopping gives the place back";
}

// The hovered building's label needs a font whose pictures the application
// holds: it goes with the overlay, not after the application at exit.
TEST_F(Pickers, TheBuildingLabelsFontGoesWithTheOverlay)
{
    Kivo::MemoryImage frame;
    // The frame is made before the pictures are counted, so it is part of the starting count and
    // cannot be taken for one of the label's.
    frame.Create(400, 200);
    const std::size_t before = app->MemoryImageCount();
    auto& pick = picker("building");
    pick.start("");
    auto& overlay = *dynamic_cast<SelectBuildingPropertyValueSelecter*>(&pick)->overlay();
    // Without a hovered building there would be no label to draw, and the count would prove
    // nothing.
    move(120, 120, overlay);
    {
        Kivo::Graphics g(&frame);
        overlay.on_draw(g);
    }
    EXPECT_GT(app->MemoryImageCount(), before) << "the label is drawn in its font";
    pick.stop();
    EXPECT_EQ(app->MemoryImageCount(), before);
}

// Runs with the image cursors on and off beforehand: stop must bring back the earlier setting, not
// simply switch them on. Escape makes poll answer true with no result, yet the cursors come back
// only through stop, so the caller has to stop a cancelled pick too.
TEST_F(Pickers, EscapeBeforeAnyClickCancelsAndStopRestoresTheCursors)
{
    for (bool custom : {true, false}) {
        app->customCursors = custom;
        for (const char* key : {"building", "point"}) {
            auto& pick = picker(key);
            pick.start("");
            EXPECT_FALSE(app->customCursors);
            auto* overlay = overlay_widget_owner();
            ASSERT_NE(overlay, nullptr);
            escape(*overlay);
            EXPECT_TRUE(pick.poll()) << key;
            EXPECT_FALSE(pick.has_result()) << key;
            pick.stop();
            EXPECT_EQ(app->customCursors, custom) << key;
        }
    }
}

// The points have dimensions of zero, yet each can be hit in a box of 20 by 20 around its
// position. For point_1 at (100, 300) that is x from 90 up to but not including 110, and y from
// 290 up to but not including 310.
TEST_F(Pickers, AWayPointBoxLeavesOutItsRightAndBottomEdgesAndAnEmptyClickClears)
{
    auto& pick = picker("point");
    pick.start("point_2");
    auto* selecter = dynamic_cast<SelectSubjectPointPrortyValueSelecter*>(&pick);
    auto& overlay = *selecter->overlay();
    EXPECT_EQ(selecter->overlay()->chosen_point()->name, "point_2");

    struct Case {
        Point2<int> at;
        const char* hovered;
    };
    // Probes both sides of the edges: 90 and 109 hit while 89 and 110 miss. The position (190,
    // 300) is the left edge of point_2, whose box runs from 190.
    for (const Case& c : std::vector<Case>{{{90, 290}, "point_1"},
                                           {{109, 309}, "point_1"},
                                           {{110, 300}, ""},
                                           {{100, 310}, ""},
                                           {{190, 300}, "point_2"},
                                           {{89, 300}, ""}}) {
        move(c.at.x, c.at.y, overlay);
        const auto hovered = selecter->overlay()->hovered_point();
        EXPECT_EQ(hovered ? hovered->name : "", c.hovered) << c.at.x << ", " << c.at.y;
    }

    // Differs from the building picker, where a click on empty map changes nothing: here it drops
    // the point the value had named, and the pick still has no result.
    click(500, 500, overlay);
    EXPECT_EQ(selecter->overlay()->chosen_point(), nullptr) << "an empty click clears the choice";
    EXPECT_FALSE(pick.has_result());
    // The point is 5 pixels off the position of point_3, well inside its box. The result is a
    // single name, since a new choice replaces the old one.
    click(305, 295, overlay);
    EXPECT_TRUE(pick.has_result());
    EXPECT_EQ(pick.result(), "point_3");
    pick.stop();
}

// With the source answering null, start shows no overlay and leaves the cursors alone, and poll
// answers true at once so the caller does not wait. Even the name passed to start is not given
// back as a result.
TEST_F(Pickers, WithoutARunningGameOrWithTheSceneGoneThePickersPickNothing)
{
    session.detach_game();
    for (const char* key : {"building", "point"}) {
        auto& pick = picker(key);
        pick.start("ratusha");
        EXPECT_EQ(overlay_widget_owner(), nullptr) << key;
        EXPECT_TRUE(pick.poll());
        EXPECT_FALSE(pick.has_result());
        EXPECT_EQ(pick.result(), "");
        EXPECT_TRUE(app->customCursors);
    }
}

// Both pickers run when the scene goes, one of them with a building raised. The overlays must go
// on handling events without reaching for way points or buildings, and both picks must still stop
// normally.
TEST_F(Pickers, ASceneDeactivatedUnderARunningPickLeavesAnOverlayThatOnlySwallowsInput)
{
    auto& points = picker("point");
    points.start("");
    auto* point_overlay = dynamic_cast<SelectSubjectPointPrortyValueSelecter*>(&points)->overlay().get();
    auto& buildings_pick = picker("building");
    buildings_pick.start("taverna");
    auto* building_overlay = dynamic_cast<SelectBuildingPropertyValueSelecter*>(&buildings_pick)->overlay().get();
    // Raises ratusha before the game is detached, so the picker is holding a hovered building when
    // the scene is deactivated.
    move(120, 120, *building_overlay);

    session.detach_game();
    ASSERT_EQ(scene->subject_points(), nullptr) << "the scene let its way points go";
    // This is the exact position of point_1, so with the scene active the click would have given a
    // result.
    click(100, 300, *point_overlay);
    EXPECT_FALSE(points.has_result());
    escape(*point_overlay);
    EXPECT_TRUE(points.poll());

    move(210, 120, *building_overlay);
    click(210, 120, *building_overlay);
    // The choice made at start outlives the scene, and a click where taverna stood leaves it as it
    // was.
    EXPECT_EQ(buildings_pick.result(), "taverna");
    points.stop();
    buildings_pick.stop();
}
