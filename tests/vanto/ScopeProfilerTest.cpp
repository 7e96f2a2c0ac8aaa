// Profiling scopes on a clock the test drives by hand (1000 ticks a second).

#include "vanto/ScopeProfiler.h"

#include "platform/files/Folders.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <thread>

using namespace vanto;

namespace {

// Moved by spend alone. At 1000 ticks a second one tick is a millisecond, so spend(6000) shows up
// as 6.00 in a report.
std::uint64_t g_now = 0;
int g_readings = 0;
std::uint64_t fake_now()
{
    // Counted so that a test can prove the clock was left alone.
    ++g_readings;
    return g_now;
}

// A report taken at the moment of construction and split into lines. Lines of equal name overwrite
// each other in the map, so tests that expect duplicates search text instead.
struct ProfileReport {
    std::string text;
    // Lines by their name (indent included), without the line end.
    std::map<std::string, std::string> lines;
    std::string first_line;

    explicit ProfileReport(float threshold)
    {
        std::ostringstream out;
        write_profile_report(threshold, out);
        text = out.str();
        std::istringstream in(text);
        std::string line;
        bool first = true;
        while (std::getline(in, line, '\n')) {
            EXPECT_TRUE(!line.empty() && line.back() == '\r') << "every line ends in CR LF";
            line.pop_back();
            if (first)
                first_line = line;
            first = false;
            // The name ends at the first colon followed by a space, so the double colon inside
            // kTop does not cut it short.
            const std::size_t colon = line.find(": ");
            lines[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }

    bool has(const std::string& name) const { return lines.count(name) > 0; }
    std::string operator[](const std::string& name) const
    {
        // A missing line gives a text that no report line matches, so the failed comparison shows
        // what was absent.
        auto it = lines.find(name);
        return it == lines.end() ? "<missing>" : it->second;
    }
};

class ScopeProfilerTest : public ::testing::Test {
protected:
    // The profiler's state outlives a test, so each one starts from an empty tree. The fake clock
    // goes in before profiling is turned on, so that no scope mixes the two clocks.
    void SetUp() override
    {
        g_now = 0;
        set_profile_clock(&fake_now, 1000);
        discard_profile();
        enable_profile_report(true);
    }
    void TearDown() override
    {
        enable_profile_report(false);
        discard_profile();
        // Null and 0 give the real clock back, which TheRealClockRuns relies on in the same
        // process.
        set_profile_clock(nullptr, 0);
    }

    static void spend(std::uint64_t ms) { g_now += ms; }
};

// Named arrays instead of literals at each use: a node is found by the address of its name, so
// every scope meant for one node must pass the same array.
const char kA[] = "A";
const char kB[] = "B";
const char kC[] = "C";
const char kTop[] = "Animation::get_pixel() [global]";

} // namespace

TEST_F(ScopeProfilerTest, ATimerCountsTheTicksSinceItsStartAndRestart)
{
    spend(5);
    ProfileTimer timer;
    timer.start();
    EXPECT_EQ(timer.start_ticks, 5u);
    spend(7);
    EXPECT_EQ(timer.elapsed(), 7u);
    timer.restart();
    spend(2);
    // The restart moved the start to tick 12, and the clock now stands at 14.
    EXPECT_EQ(timer.elapsed(), 2u);
}

TEST_F(ScopeProfilerTest, NestedScopesReportTimesSharesAndCounts)
{
    {
        ScopeProfiler a(kA);
        spend(6000);
        {
            ScopeProfiler b(kB);
            spend(4000);
        }
    }
    const ProfileReport r(0.1f);
    EXPECT_EQ(r.first_line, "Time lost on profile: 0");
    EXPECT_EQ(r["all"], "100.00%[100.00]. time: 10.00");
    // The brackets hold the share spent in child scopes: B took 4000 of A's 10000 ticks, hence
    // 40.00. B has no children and so no brackets.
    EXPECT_EQ(r["  A"], "100.00%[40.00]. time: 10.00. n: 1. average: 10000.00");
    EXPECT_EQ(r["    B"], "40.00%. time: 4.00. n: 1. average: 4000.00");
    // The calibration of the first scope ever entered (below any threshold
    // but 0).
    EXPECT_FALSE(r.has("    one_profile_time_measure"));
    // A threshold of 0 drops nothing. The calibration's 100 rounds take no time because the fake
    // clock stands still.
    const ProfileReport all(0);
    EXPECT_EQ(all["    one_profile_time_measure"], "0.00%. time: 0.00. n: 100. average: 0.00");
}

TEST_F(ScopeProfilerTest, NodesAreFoundByTheAddressOfTheirName)
{
    static const char other_b[] = "B"; // same characters, another text
    {
        ScopeProfiler a(kA);
        for (int i = 0; i < 2; ++i) {
            ScopeProfiler b(kB);
            spend(1000);
        }
        ScopeProfiler b2(other_b);
        spend(1000);
    }
    const ProfileReport r(0);
    // Both lines have the same name, so the map would keep one of them. Two of the three seconds
    // went to kB, one to other_b.
    EXPECT_NE(r.text.find("    B: 66.67%. time: 2.00. n: 2."), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("    B: 33.33%. time: 1.00. n: 1."), std::string::npos) << r.text;
}

TEST_F(ScopeProfilerTest, TopLevelScopesGoUnderTheRoot)
{
    {
        ScopeProfiler a(kA);
        spend(1000);
        // The third argument puts the scope under the root although A is still open.
        ScopeProfiler top(kTop, false, true);
        spend(1000);
    }
    const ProfileReport r(0);
    // Two spaces of indent mean directly below the root, four would mean inside A.
    EXPECT_TRUE(r.has(std::string("  ") + kTop)) << r.text;
    EXPECT_FALSE(r.has(std::string("    ") + kTop)) << r.text;
}

TEST_F(ScopeProfilerTest, SmallNodesAndTheirChildrenArePrunedUnlessKept)
{
    {
        ScopeProfiler a(kA);
        spend(100000);
        {
            ScopeProfiler b(kB); // 0.05 percent
            spend(50);
            // B comes to 51 of 100051 ticks, below the threshold of 0.1 percent, and C goes with
            // it.
            ScopeProfiler c(kC);
            spend(1);
        }
    }
    const ProfileReport pruned(0.1f);
    EXPECT_TRUE(pruned.has("  A"));
    EXPECT_FALSE(pruned.has("    B"));
    EXPECT_FALSE(pruned.has("      C"));

    // Without this the second half would add to the nodes of the first.
    discard_profile();
    {
        ScopeProfiler a(kA);
        spend(100000);
        ScopeProfiler b(kB);
        spend(50);
        ScopeProfiler c(kC, true); // kept: shown with the path to it
        spend(1);
    }
    const ProfileReport kept(0.1f);
    // B's own line stays out, but the way down to C is walked.
    EXPECT_FALSE(kept.has("    B")) << kept.text;
    EXPECT_TRUE(kept.has("      C")) << kept.text;
}

TEST_F(ScopeProfilerTest, AReportWhileScopesRunCountsTheirTimeOnce)
{
    {
        ScopeProfiler a(kA);
        spend(2000);
        {
            ScopeProfiler b(kB);
            spend(1000);
            // Taken while both scopes are open: A has run 3000 ticks, 1000 of them in B. The later
            // report must show 4000 and still n: 1, so reporting may neither end a scope nor count
            // its time again.
            const ProfileReport during(0);
            EXPECT_EQ(during["  A"], "100.00%[33.33]. time: 3.00. n: 1. average: 3000.00");
            spend(1000);
        }
    }
    const ProfileReport after(0);
    EXPECT_EQ(after["  A"], "100.00%[50.00]. time: 4.00. n: 1. average: 4000.00");
    EXPECT_EQ(after["    B"], "50.00%. time: 2.00. n: 1. average: 2000.00");
}

TEST_F(ScopeProfilerTest, ResetWhileAScopeRunsCountsItOnceFromThen)
{
    {
        ScopeProfiler a(kA);
        spend(5000);
        {
            ScopeProfiler b(kB);
            spend(1000);
        }
        reset_profile();
        spend(2000);
    }
    const ProfileReport r(0);
    // The 6000 ticks before the reset are gone, but the running A still counts as one entry.
    EXPECT_EQ(r["  A"], "100.00%[0.00]. time: 2.00. n: 1. average: 2000.00");
    // The node stays in the tree. With no entries its line stops after the time, as there is
    // nothing to average.
    EXPECT_EQ(r["    B"], "0.00%. time: 0.00");
}

TEST_F(ScopeProfilerTest, TheRootOfAnEmptyTreeShowsZero)
{
    {
        ScopeProfiler a(kA);
    }
    const ProfileReport r(0);
    // The total is zero here, and the shares must come out as 0.00 instead of a division by zero.
    EXPECT_EQ(r["all"], "0.00%[0.00]. time: 0.00");
}

TEST_F(ScopeProfilerTest, EachThreadHasItsOwnTree)
{
    {
        ScopeProfiler a(kA);
        spend(1000);
    }
    std::thread worker([] {
        ScopeProfiler b(kB);
    });
    // The worker has ended before the report is made, so its tree must outlive it.
    worker.join();
    const ProfileReport r(0);
    // Each thread's tree opens with its own line of lost time, so counting those lines counts the
    // trees.
    std::size_t roots = 0;
    for (std::size_t at = r.text.find("Time lost on profile"); at != std::string::npos;
         at = r.text.find("Time lost on profile", at + 1))
        ++roots;
    EXPECT_EQ(roots, 2u);
    EXPECT_TRUE(r.has("  B")); // B is at the top of its own thread's tree
}

TEST_F(ScopeProfilerTest, TheReportFileIsWrittenInTheCurrentFolder)
{
    platform_test::ScratchFolder scratch;
    const std::string before = platform::CurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory(scratch.path()));
    {
        ScopeProfiler a(kA);
        spend(1000);
    }
    write_profile_report(0.1f);
    // The current folder belongs to the whole process, so it is put back before the checks.
    platform::SetCurrentDirectory(before);
    const std::string text = platform_test::ReadFileBytes(scratch / "profile.log");
    // Searching backwards from position 0 can match nowhere but at the start, so this tests how
    // the file begins.
    EXPECT_EQ(text.rfind("Time lost on profile: 0\r\nall: 100.00%", 0), 0u) << text;
}

TEST_F(ScopeProfilerTest, WithTheReportOffScopesReadNoClockAndCountNothing)
{
    enable_profile_report(false);
    // Cleared here because the count runs on from earlier tests.
    g_readings = 0;
    {
        ScopeProfiler a(kA);
        spend(10);
        ScopeProfiler b(kB, true, true);
    }
    EXPECT_EQ(g_readings, 0);
    {
        // Its end comes while profiling is on, so the scope itself must remember that it was not
        // entered. C then lands at the top level, not below it.
        ScopeProfiler before(kB); // entered while off: not counted when it ends
        enable_profile_report(true);
        ScopeProfiler c(kC);
        spend(5);
    }
    {
        ScopeProfiler a(kA); // entered while on: ends as usual
        spend(3);
        enable_profile_report(false);
    }
    enable_profile_report(true);
    const ProfileReport r(0);
    EXPECT_FALSE(r.has("  B"));
    EXPECT_TRUE(r.has("  C"));
    // The percentages depend on both scopes together, 5 and 3 of 8 ticks, so just the count and
    // the average are compared.
    EXPECT_NE(r["  C"].find(". n: 1. average: 5.00"), std::string::npos) << r.text;
    EXPECT_NE(r["  A"].find(". n: 1. average: 3.00"), std::string::npos) << r.text;
}

// Does without the fixture, which would put in the fake clock.
TEST(ScopeProfilerClock, TheRealClockRuns)
{
    EXPECT_GT(profile_ticks_per_second(), 0u);
    const std::uint64_t t0 = profile_ticks();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(profile_ticks(), t0);
}
