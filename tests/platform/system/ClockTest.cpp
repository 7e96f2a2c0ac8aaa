/*
 * Checks the tick count, the performance counter and Sleep, both on the real clock and on a manual
 * clock that moves only when told to. The manual mode is one switch for the whole process, so the
 * fixture turns it on before a test and off after it. Expected counter values are derived from the
 * reported frequency: milliseconds times counts per millisecond.
 */
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace platform;

namespace {

// Leaves manual mode whatever the test did.
class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override { SetManualClock(true); }
    void TearDown() override { SetManualClock(false); }
};

} // namespace

TEST_F(ManualClockTest, TickCounterAndSleepFollowTheManualClock)
{
    ASSERT_TRUE(IsManualClock());
    const std::uint32_t tick = TickCount();
    const std::uint64_t counter = PerformanceCounter();
    const std::uint64_t perMs = PerformanceFrequency() / 1000;

    EXPECT_EQ(TickCount(), tick); // time stands still
    EXPECT_EQ(PerformanceCounter(), counter);

    AdvanceManualClock(250);
    EXPECT_EQ(TickCount(), tick + 250);
    EXPECT_EQ(PerformanceCounter(), counter + 250 * perMs);

    auto before = std::chrono::steady_clock::now();
    Sleep(60'000); // advances the clock instead of blocking
    // A real sleep would take 60 seconds; the limit of 30 tells the two apart and still leaves a
    // slow machine plenty of time.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    EXPECT_EQ(TickCount(), tick + 250 + 60'000);
    EXPECT_EQ(PerformanceCounter(), counter + 60'250 * perMs);
}

TEST_F(ManualClockTest, HostCounterFollowsTheRealClockNotTheManualOne)
{
    const std::uint64_t host = HostPerformanceCounter();
    const std::uint64_t counter = PerformanceCounter();
    AdvanceManualClock(3'600'000); // an hour on the manual clock
    const auto before = std::chrono::steady_clock::now();
    // Spins on the standard clock, because Sleep in manual mode would return without any real time
    // passing.
    while (std::chrono::steady_clock::now() - before < std::chrono::milliseconds(5)) {
    }
    const std::uint64_t perMs = PerformanceFrequency() / 1000;
    EXPECT_EQ(PerformanceCounter(), counter + 3'600'000 * perMs);
    const std::uint64_t passed = HostPerformanceCounter() - host;
    EXPECT_GE(passed, 5 * perMs);
    // The manual hour would be 3,600,000 ms, far above this limit of 60,000.
    EXPECT_LT(passed, 60'000 * perMs); // not the manual hour
}

TEST_F(ManualClockTest, TickWrapsAt32Bits)
{
    const std::uint32_t tick = TickCount();
    const std::uint64_t counter = PerformanceCounter();
    // Adding 2^32 - 1 to a 32-bit tick is the same as subtracting one: a tick of 1000 becomes 999.
    AdvanceManualClock(0xFFFFFFFFu);
    EXPECT_EQ(TickCount(), tick - 1); // wrapped around
    EXPECT_EQ(static_cast<std::uint32_t>(TickCount() - tick), 0xFFFFFFFFu);
    EXPECT_GT(PerformanceCounter(), counter); // the counter does not wrap
}

TEST(Clock, RealClockAdvancesWithSleep)
{
    ASSERT_FALSE(IsManualClock());
    AdvanceManualClock(1000); // no effect outside manual mode
    EXPECT_EQ(PerformanceFrequency(), 1'000'000'000u);
    const std::uint32_t tick = TickCount();
    const std::uint64_t counter = PerformanceCounter();
    Sleep(20);
    // The unsigned 32-bit difference stays right even if the tick wraps during the sleep.
    EXPECT_GE(static_cast<std::uint32_t>(TickCount() - tick), 20u);
    // At 10^9 counts a second, 20 ms are 20,000,000 counts.
    EXPECT_GE(PerformanceCounter() - counter, 20 * PerformanceFrequency() / 1000);
}

TEST(Clock, SwitchingManualModeOnContinuesFromTheRealReading)
{
    const std::uint64_t real = PerformanceCounter();
    SetManualClock(true);
    const std::uint64_t manual = PerformanceCounter();
    SetManualClock(true); // a second switch does not restart it
    AdvanceManualClock(5);
    EXPECT_EQ(PerformanceCounter(), manual + 5 * PerformanceFrequency() / 1000);
    SetManualClock(false);
    // The manual clock starts from the real reading, so it cannot lie before one taken earlier.
    EXPECT_GE(manual, real);
    EXPECT_GE(PerformanceCounter(), manual); // back on the real clock, which kept running
}
