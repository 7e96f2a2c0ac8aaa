// A child that dies of a fatal signal leaves its call stack and the
// application's crash information in the log, then dies of that signal.

#include "AppTestSupport.h"

#include "platform/ScratchFolder.h"
#include "platform/system/FatalSignal.h"
#include "vanto/log/LogChannel.h"
#include "vanto/util/SearchPath.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>

// Named frames the report must show; external, so the executable exports them.
namespace fatal_test {

// Read afresh on every call because it is volatile, so the compiler can neither prove that the
// recursion below is endless nor drop its way out.
volatile bool g_forever = true;

__attribute__((noinline)) void CrashInNamedFrame()
{
    platform::CrashByNullWrite();
}

__attribute__((noinline)) void AbortInNamedFrame()
{
    std::abort();
}

// The optimiser sees through the recursions below, which are the point.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int OverflowInNamedFrame(int depth)
{
    // Each level puts at least 512 bytes on the stack. Being volatile, the array cannot be
    // optimised away, so the stack runs out after a bounded number of calls.
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    // The addition after the inner call returns keeps this from being a tail call. Turned into a
    // loop, it would never use up the stack and the child would spin for ever.
    return g_forever ? OverflowInNamedFrame(depth + 1) + pad[0] : 0;
}

__attribute__((noinline)) void RecurseThenCrash(int depth)
{
    if (depth > 0)
        RecurseThenCrash(depth - 1);
    else
        CrashInNamedFrame();
    volatile int after = depth; // keeps the call from becoming a jump
    (void)after;
}
#pragma GCC diagnostic pop

} // namespace fatal_test

namespace {

using Kivo::testing::AppTest;
using Kivo::testing::TestApp;

// The crash happens in a child process, so nothing the child changes in memory comes back to the
// test. The log file in the scratch folder is what carries the report over: the child writes it
// through OpenLog and the parent reads it with Log and Frames.
class FatalSignalDeathTest : public AppTest {
protected:
    // In the child: the default log goes to the scratch folder and has a line.
    void OpenLog()
    {
        vanto::LogStream* log = vanto::default_log_stream();
        // Truncating gives each case of a loop an empty log, so a report left by the case before
        // cannot satisfy the next one.
        log->buffer().set_file(logPath, vanto::file_out | vanto::file_trunc);
        *log << "before the crash\n" << std::flush;
    }
    std::string Log() { return platform_test::ReadFileBytes(logPath); }
    // The frame lines between "CallStack:" and the blank line after them.
    std::vector<std::string> Frames()
    {
        std::istringstream in(Log());
        std::vector<std::string> frames;
        std::string line;
        // Without a heading this reads to the end, the later reads fail too, and the result is an
        // empty list, which the callers assert against.
        while (std::getline(in, line) && line != "CallStack:") {
        }
        std::getline(in, line); // the blank line after the heading
        while (std::getline(in, line) && !line.empty())
            frames.push_back(line);
        return frames;
    }

    // Must stay above logPath, whose initialiser uses it: members are initialised in the order of
    // their declaration.
    platform_test::ScratchFolder scratch;
    std::string logPath = scratch / "crash.log";
};

TEST_F(FatalSignalDeathTest, EachSignalLeavesTheCallStackThroughTheFailingFrame)
{
    // Without the handler the children would still die of the right signal, but with no report to
    // read, so this is checked first.
    ASSERT_TRUE(platform::FatalSignalHandlerInstalled());
    struct Case {
        const char* name;
        int signal;
        void (*crash)();
        const char* frame;
    };
    const Case cases[] = {
        {"null write", SIGSEGV, [] { fatal_test::CrashInNamedFrame(); }, "CrashInNamedFrame"},
        {"abort", SIGABRT, [] { fatal_test::AbortInNamedFrame(); }, "AbortInNamedFrame"},
        {"stack overflow", SIGSEGV, [] { fatal_test::OverflowInNamedFrame(0); }, "OverflowInNamedFrame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pattern is matched against what the child writes to stderr. The call stack is
        // therefore expected there as well as in the log file, which is read separately below.
        EXPECT_EXIT(
            {
                OpenLog();
                c.crash();
            },
            ::testing::KilledBySignal(c.signal), "CallStack:");
        std::string log = Log();
        // rfind with position 0 is a test for a prefix: the line flushed before the crash comes
        // first and the report is added after it.
        EXPECT_EQ(log.rfind("before the crash\n\nCallStack:\n\n", 0), 0u) << log;
        std::vector<std::string> frames = Frames();
        ASSERT_FALSE(frames.empty()) << log;
        bool named = false;
        for (const std::string& frame : frames) {
            EXPECT_EQ(frame.substr(frame.size() - 3), "();") << frame;
            // The named function may stand anywhere in the list, since the call that fails can lie
            // above it, as CrashByNullWrite does above CrashInNamedFrame.
            named = named || frame.find(c.frame) != std::string::npos;
        }
        EXPECT_TRUE(named) << log;
    }
}

TEST_F(FatalSignalDeathTest, AtMost512FramesWithModuleOffsets)
{
    // A depth of 600 makes 601 frames of RecurseThenCrash, from 600 down to 0, and the two crash
    // functions bring it to 603. That is beyond the limit of 512 before any frame of the test
    // runner counts. The empty pattern accepts any output.
    EXPECT_EXIT(
        {
            OpenLog();
            fatal_test::RecurseThenCrash(600);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    std::vector<std::string> frames = Frames();
    ASSERT_EQ(frames.size(), 512u);
    // The innermost frame is first, so what the limit cuts off is the outer end and the place of
    // the crash is kept.
    EXPECT_NE(frames[0].find("CrashByNullWrite"), std::string::npos) << frames[0];
    EXPECT_NE(frames[1].find("CrashInNamedFrame"), std::string::npos) << frames[1];
    EXPECT_NE(frames[2].find("RecurseThenCrash"), std::string::npos) << frames[2];
    // Each frame names its module and the offset in it.
    EXPECT_NE(frames[2].find("kivo_tests+0x"), std::string::npos) << frames[2];
}

TEST_F(FatalSignalDeathTest, TheApplicationsCrashInformationFollowsTheStack)
{
    TestApp app(folder);
    app.productVersion = "1.2.3";
    app.windowed = false;
    const platform::ThreadId mainThread = app.mainThreadId;
    app.mainThreadId = 0x1A2B;
    app.constructionTick = platform::TickCount();
    // 3723 seconds and 999 milliseconds, shown as 01:02:03: the part of a second is dropped, not
    // rounded up.
    platform::AdvanceManualClock((1 * 3600 + 2 * 60 + 3) * 1000 + 999);
    const std::string info = "Product: AppTest\r\nVersion: 1.2.3\r\nTime Loaded: 01:02:03\r\n"
                             "Fullscreen: Yes\r\nPrimary ThreadId: 1A2B\r\n";
    EXPECT_EQ(app.GetCrashInfoText(), info);
    EXPECT_EXIT(
        {
            OpenLog();
            fatal_test::CrashInNamedFrame();
        },
        ::testing::KilledBySignal(SIGSEGV), "Primary ThreadId: 1A2B");
    std::string log = Log();
    std::size_t stack = log.find("CallStack:");
    std::size_t at = log.find(info);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_GT(at, stack);
    // Taking the last info.size() + 2 characters shows that the information is the very end of the
    // log, set off from the stack by one blank line.
    EXPECT_EQ(log.substr(log.size() - info.size() - 2), "\n\n" + info);

    // Cut to the buffer, never past it.
    char small[12];
    // Twelve bytes hold eleven characters and the terminating zero; the result counts the
    // characters alone.
    EXPECT_EQ(app.FormatCrashInfo(small, sizeof small), 11u);
    EXPECT_STREQ(small, "Product: Ap");
    app.mainThreadId = mainThread; // the application ends on its own thread
}

TEST_F(FatalSignalDeathTest, TheCrashOptionEndsTheRunWithTheStackOfTheParser)
{
    // The application is made inside the child, since Init itself is what crashes on this option.
    // The frame of the parser shows that it died while reading the command line.
    EXPECT_EXIT(
        {
            OpenLog();
            TestApp app(folder);
            app.commandLine = "prog -crash";
            app.Init();
        },
        ::testing::KilledBySignal(SIGSEGV), "HandleCmdLineParam");
    EXPECT_NE(Log().find("CallStack:"), std::string::npos);
}

TEST_F(FatalSignalDeathTest, ACrashWhileRecordingKeepsADemoThatPlays)
{
    namespace hl = platform::headless;
    const std::string demo = scratch / "crashed.dmo";
    EXPECT_EXIT(
        {
            OpenLog();
            TestApp app(folder);
            app.commandLine = "prog -record -demofile=" + demo;
            app.Init();
            hl::InjectKeyPress(platform::VirtualKey(0x41));
            RunFor(app, 200);
            fatal_test::AbortInNamedFrame();
        },
        ::testing::KilledBySignal(SIGABRT), "Demo kept");
    // No temporary file is left beside the finished demo.
    EXPECT_FALSE(platform::FileExists(demo + ".tmp"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::ReadWholeFile(demo, bytes)) << Log();

    // The same run without the crash makes as many updates.
    int updates = 0;
    {
        // Gets the same key and the same 200 ms as the child, so its update count is what the demo
        // must hold if nothing recorded before the abort was lost.
        TestApp twin(folder);
        twin.Init();
        hl::InjectKeyPress(platform::VirtualKey(0x41));
        RunFor(twin, 200);
        updates = twin.updateCount;
    }
    TestApp reader(folder);
    std::string error;
    ASSERT_TRUE(reader.LoadDemoFile(bytes, error)) << error;
    EXPECT_GT(updates, 0);
    EXPECT_EQ(reader.demoEndCount, updates);

    TestApp player(folder);
    player.commandLine = "prog -play -demofile=" + demo;
    player.Init();
    ASSERT_TRUE(player.playingDemo);
    // Twice the recorded time, so that playback runs past the last recorded update and a mismatch
    // anywhere in the demo would show in demoPlaybackError.
    RunFor(player, 400);
    EXPECT_GE(player.updateCount, updates);
    EXPECT_TRUE(player.demoPlaybackError.empty()) << player.demoPlaybackError;
}

} // namespace
