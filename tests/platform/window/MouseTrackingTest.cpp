/*
 * Drives hover and leave tracking on a manual clock, so the pointer's rest is timed to the
 * millisecond without sleeping. Each test injects pointer moves, arms with TrackMouse, advances
 * the clock and reads the queue through tracking(). A hover or a leave ends the tracking, so
 * another one needs arming again.
 */
#include "platform/system/Clock.h"
#include "platform/HeadlessWindowFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::testing {
namespace {

class MouseTrackingTest : public HeadlessWindowTest
{
protected:
    void SetUp() override
    {
        // The clock turns manual before the base fixture sets up and goes back after it tears
        // down, so the fixture's whole life runs on one clock.
        SetManualClock(true);
        HeadlessWindowTest::SetUp();
    }
    void TearDown() override
    {
        HeadlessWindowTest::TearDown();
        SetManualClock(false);
    }
    // The tracking messages among the events drained.
    std::vector<Event> tracking()
    {
        // Draining empties the queue and drops the other messages, so each call sees what came
        // since the last one.
        std::vector<Event> out;
        for (const Event& e : DrainEvents())
            if (e.message == msg::MouseHover || e.message == msg::MouseLeave || e.message == msg::NcMouseMove)
                out.push_back(e);
        return out;
    }
};

TEST_F(MouseTrackingTest, OneHoverAfterThePointerRestsForTheHoverTime)
{
    // Arming with -1 takes the default hover time, 400 ms here; 250 is taken as given.
    const struct {
        int armed;
        std::uint32_t rest;
    } cases[] = {{-1, 400}, {250, 250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.armed);
        headless::InjectMouseMove(Point{10, 10});
        window.TrackMouse(c.armed);
        AdvanceManualClock(c.rest / 2);
        headless::InjectMouseMove(Point{30, 40}); // a move starts the rest again
        // For 400 this is 200 + 399 = 599 ms after arming, so a hover timed from the arming would
        // already have shown.
        AdvanceManualClock(c.rest - 1);
        EXPECT_TRUE(tracking().empty());
        AdvanceManualClock(1);
        const std::vector<Event> first = tracking();
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].message, msg::MouseHover);
        EXPECT_EQ(first[0].window, window.Id());
        EXPECT_EQ(PointX(first[0].lParam), 30);
        EXPECT_EQ(PointY(first[0].lParam), 40);
        AdvanceManualClock(c.rest * 3);
        EXPECT_TRUE(tracking().empty()); // once until armed again
    }
}

TEST_F(MouseTrackingTest, LeavingTheClientAreaPostsNonClientMoveAndLeave)
{
    headless::InjectMouseMove(Point{10, 10});
    window.TrackMouse(-1);
    headless::InjectMouseMove(Point{700, 10});
    std::vector<Event> left = tracking();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].message, msg::NcMouseMove);
    EXPECT_EQ(left[1].message, msg::MouseLeave);
    AdvanceManualClock(1000);
    EXPECT_TRUE(tracking().empty()); // no hover outside, and leave ended the tracking

    // Armed again, the pointer leaving the window is told once.
    headless::InjectMouseMove(Point{10, 10});
    window.TrackMouse(-1);
    headless::InjectMouseLeave();
    headless::InjectMouseLeave();
    // Two messages for two injected leaves: the repeat adds nothing.
    left = tracking();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1].message, msg::MouseLeave);
}

} // namespace
} // namespace platform::testing
