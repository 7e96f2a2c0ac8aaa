/*
 * Moves controls between a shown and a hidden place with hand-fed time steps and checks the
 * whole-pixel position after each. Calling show or hide starts a movement, update carries it on,
 * and the is_ questions tell which state a named control is in. Speeds come from property nodes,
 * reached through the process-wide manager set that the fixture installs. Where a test writes no
 * speeds, a mover runs at a steady 100 px/s, and the positions expected below are worked out from
 * that.
 */
#include "game/base/ControlMovers.h"

#include "quobel/PropertyManagers.h"
#include "quobel/gui/Control.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using vanto::math::Point2;
using vanto::quobel::Control;
using vanto::quobel_game::vor_lane::MoveControlController;
using vanto::quobel_game::vor_lane::MoveControlsController;

namespace {

const char movers[] = "root/common/arrive_controllers/test";

// The manager set is a member, but the rest of the program reaches it through a plain global
// pointer. The tests write speeds before they build the mover meant to use them.
struct ControlMoversTest : ::testing::Test {
    ControlMoversTest()
    {
        managers.disable_saving();
        managers.add(vanto::quobel::common_property_manager_id, "");
        vanto::quobel::PropertyManagers::set_instance(&managers);
    }
    // The destructor body runs before the member is destroyed, so the global pointer is cleared
    // while its target still exists.
    ~ControlMoversTest() override { vanto::quobel::PropertyManagers::set_instance(nullptr); }

    // The speeds of a layout node.
    void speeds(const std::string& path, const char* start, const char* delta)
    {
        auto* node = managers.find(vanto::quobel::common_property_manager_id)->create_node(path);
        property_test::add(node, "start_speed", start);
        property_test::add(node, "delta_speed", delta);
    }

    vanto::quobel::PropertyManagers managers;
};

TEST_F(ControlMoversTest, MovesAtTheStartSpeedAndAccelerates)
{
    {
        MoveControlsController mover(movers, vanto::quobel::common_property_manager_id);
        EXPECT_EQ(mover.start_speed(), 100.0f);
        Control panel;
        panel.set_position({0, 0});
        // The first pair is the shown place and the second the hidden one, an order the whole file
        // relies on.
        mover.add_control("panel", &panel, {300, 0}, {0, 0});
        mover.show("panel");
        // 29 steps of 0.1 s at 100 px/s cover 290 px, and the thirtieth covers the last 10.
        for (int i = 0; i < 29; ++i)
            mover.update(0.1f);
        EXPECT_TRUE(mover.is_showing("panel")) << "still short of 300 px after 2.9 s";
        EXPECT_EQ(panel.position().y, 0);
        mover.update(0.1f);
        EXPECT_FALSE(mover.is_showing("panel"));
        EXPECT_EQ(panel.position(), (Point2<int>{300, 0}));
        EXPECT_TRUE(mover.is_shown("panel"));
        EXPECT_FALSE(mover.is_hidden("panel"));
    }
    speeds(movers, "0", "200");
    MoveControlsController mover(movers, vanto::quobel::common_property_manager_id);
    Control panel;
    panel.set_position({0, 0});
    mover.add_control("panel", &panel, {0, 200}, {0, 0});
    mover.show("panel");
    mover.update(0.5f);
    // A step moves at the speed held before it and only then adds the acceleration. The first half
    // second moves 0 px and raises the speed to 0 + 200 * 0.5 = 100, and the second moves 100 *
    // 0.5 = 50 px.
    EXPECT_EQ(panel.position(), (Point2<int>{0, 0}));
    mover.update(0.5f);
    EXPECT_EQ(panel.position(), (Point2<int>{0, 50}));
}

// Speeds that are not numbers arrive at once; places at the ends of the
// int range slide without overflowing.
TEST_F(ControlMoversTest, SpeedsNotNumbersArriveAndFarPlacesSlide)
{
    speeds(movers, "nan", "0");
    {
        MoveControlsController mover(movers, vanto::quobel::common_property_manager_id);
        Control panel;
        mover.add_control("panel", &panel, {300, 0}, {0, 0});
        mover.show("panel");
        mover.update(0.1f);
        EXPECT_TRUE(mover.is_shown("panel"));
        EXPECT_EQ(panel.position(), (Point2<int>{300, 0}));
    }
    speeds(movers, "1e9", "0");
    MoveControlsController mover(movers, vanto::quobel::common_property_manager_id);
    Control panel;
    // The two places lie 4294966000 px apart, more than an int can hold, so a distance computed in
    // int would overflow. A step of 1e9 px must end strictly between them.
    mover.add_control("panel", &panel, {2147483000, 0}, {-2147483000, 0});
    mover.hide("panel");
    mover.update(1.0f);
    EXPECT_TRUE(mover.is_hiding("panel"));
    EXPECT_LT(panel.position().x, 2147483000);
    EXPECT_GT(panel.position().x, -2147483000);
}

TEST_F(ControlMoversTest, ShowAndHideStartFromWhereTheControlStands)
{
    MoveControlsController mover(movers, vanto::quobel::common_property_manager_id);
    Control panel;
    mover.add_control("panel", &panel, {0, 0}, {0, -400});
    mover.positions["far"] = {0, -1000};

    // The panel already stands at its shown place, so there is no distance to cover and even a
    // step of zero seconds finishes the movement.
    panel.set_position({0, 0});
    mover.show("panel", "", "");
    mover.update(0.0f);
    EXPECT_FALSE(mover.is_showing("panel")) << "from = to arrives at once";

    panel.set_position({0, -400});
    mover.show("panel");
    mover.update(1.0f);
    EXPECT_EQ(panel.position(), (Point2<int>{0, -300}));
    mover.show("panel", "far");
    EXPECT_EQ(panel.position(), (Point2<int>{0, -300})) << "a second show is ignored";

    // Unlike a second show, a hide during a show takes effect at once: it replaces the movement
    // and sets out from -300, so one second is enough to reach -400.
    mover.hide("panel");
    EXPECT_FALSE(mover.is_showing("panel"));
    EXPECT_TRUE(mover.is_hiding("panel"));
    mover.update(1.0f);
    EXPECT_EQ(panel.position(), (Point2<int>{0, -400})) << "it went on from 300 px along the way back";

    // The jump to the from point happens inside show, before any update. From -1000, two seconds
    // at 100 px/s then lead to -800.
    mover.show("panel", "far");
    EXPECT_EQ(panel.position(), (Point2<int>{0, -1000})) << "a named from point places the control";
    EXPECT_FALSE(mover.is_hidden("panel"));
    EXPECT_FALSE(mover.is_shown("panel"));
    mover.update(2.0f);
    EXPECT_EQ(panel.position(), (Point2<int>{0, -800}));
}

// The window has 100 px to go and so have the buttons, which need two half-second steps to get out
// of the way.
TEST_F(ControlMoversTest, AShowWaitsUntilItsBlockersAreHidden)
{
    MoveControlsController mover(movers, vanto::quobel::common_property_manager_id);
    Control window;
    Control buttons;
    window.set_position({0, -100});
    buttons.set_position({0, 0});
    mover.add_control("window", &window, {0, 0}, {0, -100});
    mover.add_control("buttons", &buttons, {0, 0}, {0, 100});
    mover.add_show_blocker("window", "buttons");
    // A name without a control counts as hidden, as the questions at the end of this test show, so
    // this blocker cannot hold the window back for good.
    mover.add_show_blocker("window", "never_registered");

    mover.show("window");
    mover.hide("buttons");
    mover.update(0.5f);
    EXPECT_EQ(window.position(), (Point2<int>{0, -100})) << "the buttons still show";
    EXPECT_EQ(buttons.position(), (Point2<int>{0, 50}));
    mover.update(0.5f);
    EXPECT_TRUE(mover.is_hidden("buttons"));
    mover.update(0.5f);
    // Only the third step moved the window, 50 px in half a second. The step in which the buttons
    // arrived was still spent waiting, or the window would already be at 0.
    EXPECT_EQ(window.position(), (Point2<int>{0, -50})) << "it goes on with its speed unchanged";

    EXPECT_TRUE(mover.is_hidden("unknown"));
    EXPECT_FALSE(mover.is_shown("unknown"));
    mover.show("unknown");
    EXPECT_FALSE(mover.is_showing("unknown"));
}

TEST_F(ControlMoversTest, ADestroyedControlDropsItsMovement)
{
    MoveControlsController mover(movers, vanto::quobel::common_property_manager_id);
    auto panel = std::make_unique<Control>();
    panel->set_position({0, 0});
    mover.add_control("panel", panel.get(), {100, 0}, {0, 0});
    mover.show("panel");
    mover.update(0.1f);
    // The mover was given a plain pointer and the test keeps ownership, so the mover has to notice
    // the destruction itself. The next update drops the movement, and the name stays registered
    // but counts as hidden.
    panel.reset();
    mover.update(0.1f);
    EXPECT_FALSE(mover.is_showing("panel"));
    EXPECT_TRUE(mover.is_hidden("panel"));
    EXPECT_FALSE(mover.is_shown("panel"));
    EXPECT_TRUE(mover.has_control("panel"));
    EXPECT_FALSE(mover.has_buy_button());
}

TEST_F(ControlMoversTest, ControlsMayHaveTheirOwnSpeeds)
{
    speeds(movers, "50", "0");
    speeds("root/common/arrive_controllers/fast", "200", "0");
    MoveControlsController mover(movers, vanto::quobel::common_property_manager_id);
    Control slow;
    Control fast;
    mover.add_control("slow", &slow, {100, 0}, {0, 0});
    mover.add_control_with_config("fast", &fast, {100, 0}, {0, 0}, "root/common/arrive_controllers/fast",
                                  vanto::quobel::common_property_manager_id);
    mover.show("slow");
    mover.show("fast");
    mover.update(0.25f);
    // 50 px/s for 0.25 s is 12.5 px, which is rounded to 13 and not cut to 12. The fast control
    // covers 200 * 0.25 = 50 px from its own node.
    EXPECT_EQ(slow.position().x, 13);
    EXPECT_EQ(fast.position().x, 50);
}

TEST_F(ControlMoversTest, TheSingleMoverFinishesOnArrivalOrWithoutItsControl)
{
    auto control = std::make_unique<Control>();
    control->set_position({10, 10});
    // This mover starts where the control stands, so the way is 150 px: 100 in the first second,
    // and in the second only the 50 that are left, without overshooting.
    MoveControlController mover(control.get(), {10, 160}, movers, vanto::quobel::common_property_manager_id);
    mover.update(1.0f);
    EXPECT_EQ(control->position(), (Point2<int>{10, 110}));
    EXPECT_FALSE(mover.is_finished());
    mover.update(1.0f);
    EXPECT_EQ(control->position(), (Point2<int>{10, 160}));
    EXPECT_TRUE(mover.is_finished());

    MoveControlController orphan(control.get(), {0, 0}, movers, vanto::quobel::common_property_manager_id);
    control.reset();
    orphan.update(0.1f);
    EXPECT_TRUE(orphan.is_finished());
    // With no control at all the mover is finished from the start, while the orphan above was
    // given an update to find out.
    MoveControlController none(nullptr, {0, 0}, movers, vanto::quobel::common_property_manager_id);
    EXPECT_TRUE(none.is_finished());
}

} // namespace
