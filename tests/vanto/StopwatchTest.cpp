#include "vanto/util/Clock.h"

#include "platform/system/Clock.h"

#include <gtest/gtest.h>

namespace {

class StopwatchTest : public ::testing::Test {
protected:
    StopwatchTest() { platform::SetManualClock(true); }
    ~StopwatchTest() override { platform::SetManualClock(false); }
    static void wait(unsigned ms) { platform::AdvanceManualClock(ms); }
    static std::int64_t ticks(std::int64_t ms)
    {
        return ms * static_cast<std::int64_t>(vanto::clock_ticks_per_second()) / 1000;
    }
};

TEST_F(StopwatchTest, PauseFreezesAndResumeGoesOnFromTheFrozenTime)
{
    vanto::Stopwatch watch;
    wait(30);
    watch.pause();
    watch.pause(); // a second pause keeps the first frozen time
    EXPECT_TRUE(watch.is_paused());
    wait(100);
    EXPECT_EQ(watch.elapsed_ms(), 30u);
    watch.resume();
    EXPECT_FALSE(watch.is_paused());
    wait(20);
    watch.resume(); // running: nothing changes
    EXPECT_EQ(watch.elapsed_ms(), 50u);
}

TEST_F(StopwatchTest, RestartAndSetElapsed)
{
    vanto::Stopwatch watch;
    wait(40);
    watch.pause();
    watch.restart(-ticks(15));
    EXPECT_FALSE(watch.is_paused());
    EXPECT_EQ(watch.elapsed_ms(), 15u);

    // Setting keeps the pause state: paused it shows the set time at once,
    // running it counts on from there.
    watch.set_elapsed(ticks(250));
    wait(10);
    EXPECT_EQ(watch.elapsed_ms(), 260u);
    watch.pause();
    watch.set_elapsed(ticks(70));
    wait(10);
    EXPECT_TRUE(watch.is_paused());
    EXPECT_EQ(watch.elapsed_ms(), 70u);
    watch.resume();
    wait(5);
    EXPECT_EQ(watch.elapsed_ms(), 75u);
}

} // namespace
