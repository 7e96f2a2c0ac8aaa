/*
 * Checks the profiler, the timer, result names and the leak report against exact text or values.
 * The profiler tests drive a counter held in their fixture, and the timer test switches the
 * platform clock to manual, so elapsed time is whatever the test adds. Profiler, clock mode and
 * leak table are process-wide state, so each change made here is undone before the next test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "framework/util/KivoDebug.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/system/Clock.h"

namespace Kivo {
namespace {

// A time-stamp counter that moves only when told, at 1000 ticks a second.
class InjectedClock : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameProfiler::SetClock([this] { return now; }, 1000);
  }
  // The installed clock captures `this`, so it has to go before the fixture is destroyed.
  void TearDown() override { FrameProfiler::SetClock({}, 0); }
  uint64_t now = 5000;
};

TEST_F(InjectedClock, AStopWithoutSamplesReportsTheTotalAlone) {
  FrameProfiler::Start();
  EXPECT_TRUE(FrameProfiler::IsRunning());
  now += 250;
  FrameProfiler::Stop();
  EXPECT_FALSE(FrameProfiler::IsRunning());
  EXPECT_EQ(FrameProfiler::Report(), "Total Time: 250.00\n");
}

TEST_F(InjectedClock, NestedCallsCountButOnlyTheOutermostIsTimed) {
  FrameProfiler::Start();
  FrameProfiler::End("nothing begun");  // ignored
  FrameProfiler::Begin("Draw");
  now += 10;
  FrameProfiler::Begin("draw");  // the same record, letter case aside
  now += 30;
  FrameProfiler::End("draw");
  now += 10;
  FrameProfiler::End("Draw");
  now += 50;
  FrameProfiler::Begin("Update");
  now += 20;
  FrameProfiler::End("Update");
  FrameProfiler::Begin("Update");
  now += 80;
  FrameProfiler::End("Update");
  now += 50;
  FrameProfiler::Stop();
  // Draw is timed once, from the outer Begin to the outer End: 10 + 30 + 10 = 50 of 250 ticks, or
  // 20%. Both calls count, so the average is 50 / 2 = 25 while the longest stays 50. Update has
  // two separate samples, 20 and 80.
  EXPECT_EQ(FrameProfiler::Report(),
            "Total Time: 250.00\n"
            "Draw (2 calls, %20.00 time): 50.00 (25.00 avg, 50.00 longest)\n"
            "Update (2 calls, %40.00 time): 100.00 (50.00 avg, 80.00 longest)\n");
  // Samples outside a run are not taken.
  FrameProfiler::Begin("Late");
  FrameProfiler::Start(true);
  EXPECT_FALSE(FrameProfiler::IsRunning());
  FrameProfiler::Stop();
  EXPECT_EQ(FrameProfiler::Report().find("Late"), std::string::npos);
}

TEST(KivoDebugTest, PrecisionTimerAndRates) {
  platform::SetManualClock(true);
  PrecisionTimer timer;
  EXPECT_EQ(timer.GetDuration(), 0.0);
  timer.Start();
  platform::AdvanceManualClock(40);
  EXPECT_NEAR(timer.GetDuration(), 40.0, 0.01);
  timer.Stop();
  platform::AdvanceManualClock(40);
  EXPECT_NEAR(timer.GetDuration(), 40.0, 0.01);
  platform::SetManualClock(false);
  EXPECT_GE(CpuTicksPerSecond(), 1u);
}

TEST(KivoDebugTest, ResultNames) {
  EXPECT_EQ(GetDirectXErrorName(0), "S_OK");
  EXPECT_EQ(GetDirectXErrorName(1), "S_FALSE");
  EXPECT_EQ(GetDirectXErrorName(12345), "Unknown");
  EXPECT_EQ(GetDirectXErrorName(platform::DisplayResult::Ok), "S_OK");
  EXPECT_EQ(GetDirectXErrorName(platform::DisplayResult::SurfaceLost), "ERR_SURFACELOST");
}

TEST(KivoDebugTest, LeakReport) {
  const std::string folder = platform::CreateTempFolder("kivo-leaks");
  LeakTable()[0x10] = {1, "a.cpp", 7};
  LeakTable()[0x20] = {2048, "b.cpp", 9};
  WriteLeakReport(folder + "mem_leaks.txt");
  // Emptied before the checks, so a failing assertion cannot leave the made-up records behind.
  LeakTable().clear();
  std::ifstream in(folder + "mem_leaks.txt");
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(text.rfind("Memory Leak Report for ", 0), 0u);
  // 1 + 2048 gives 2049 bytes, shown as 2KB; a single byte takes the singular.
  const std::string tail =
      "a.cpp(7) : Leak 1 byte\n"
      "b.cpp(9) : Leak 2048 bytes\n"
      "-----------------------------------------------------------\n"
      "Total Unfreed: 2049 bytes (2KB)\n\n";
  ASSERT_GT(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  platform::DeleteTree(folder);
}

}  // namespace
}  // namespace Kivo
