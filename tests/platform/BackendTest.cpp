/*
 * Checks how a backend is picked and started, first from the command line and environment, then
 * from a list of records. Most of it runs on hand-made records whose start functions fail, count
 * calls or report a test failure, so fallback can be watched without a real display. The running
 * backend is state shared by the whole process: BackendName() reports it and StopBackend() clears
 * it.
 */
#include "platform/Backend.h"

#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;

// A null environment stands for an unset variable, and an empty result means that nothing was
// asked for. A trailing "--backend" with no name after it counts as no request, so the
// environment's "sdl" stands.
TEST(BackendChoice, CommandLineWinsOverEnvironment)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> args;
        const char* environment;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing asks", {"vorlane"}, nullptr, ""},
        {"environment only", {"vorlane"}, "headless", "headless"},
        {"headless switch", {"vorlane", "--headless"}, "sdl", "headless"},
        {"backend with equals", {"vorlane", "--backend=sdl"}, "headless", "sdl"},
        {"backend as two words", {"vorlane", "--frames", "3", "--backend", "headless"}, "sdl", "headless"},
        {"backend without a name", {"vorlane", "--backend"}, "sdl", "sdl"},
        {"other switches ignored", {"vorlane", "--frames", "3"}, nullptr, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RequestedBackend(static_cast<int>(c.args.size()), c.args.data(), c.environment), c.expected)
            << c.name;
    }
}

namespace {

// Counts calls of CannotStart; the fallback test resets it before each row.
int gBrokenStarts = 0;

std::unique_ptr<detail::BackendDriver> CannotStart()
{
    ++gBrokenStarts;
    return nullptr;
}

bool Yes() { return true; }
bool No() { return false; }

// Paired with No, so being called at all means availability was not checked before starting.
std::unique_ptr<detail::BackendDriver> NeverCalled()
{
    ADD_FAILURE() << "an unavailable backend was started";
    return nullptr;
}

} // namespace

// Asking for "display" still gives one broken start, not two: a backend that failed as the request
// is not tried again during the fallback.
TEST(BackendChoice, ABackendThatCannotStartHandsOverToTheNextAvailable)
{
    const BackendRecord records[] = {
        {"display", "needs a display", &Yes, &CannotStart},
        {"missing", "not built here", &No, &NeverCalled},
        {"memory", "always there", &headless::Available, &headless::Create},
    };
    struct Case
    {
        const char* requested;
        const char* expected;
        int brokenStarts;
    };
    const Case cases[] = {
        {"", "memory", 1},           // the default order tries "display" first
        {"display", "memory", 1},    // asked for, cannot start: falls back
        {"missing", "memory", 1},    // asked for, not available
        {"memory", "memory", 0},     // asked for and available: nothing else is tried
        {"nonsense", "memory", 1},   // unknown names choose as if nothing was asked
    };
    for (const Case& c : cases) {
        gBrokenStarts = 0;
        const BackendRecord* started = StartBackendFrom(records, c.requested);
        // Fatal, because the next line dereferences the record.
        ASSERT_NE(started, nullptr) << c.requested;
        EXPECT_STREQ(started->name, c.expected) << c.requested;
        EXPECT_EQ(BackendName(), c.expected) << c.requested;
        EXPECT_EQ(gBrokenStarts, c.brokenStarts) << c.requested;
    }
    // The last row leaves "memory" running, so there is something to stop here.
    StopBackend();
    EXPECT_EQ(BackendName(), "");
}

TEST(BackendChoice, NothingStartsWhenNoBackendCan)
{
    const BackendRecord records[] = {{"display", "needs a display", &Yes, &CannotStart}};
    EXPECT_EQ(StartBackendFrom(records, ""), nullptr);
    EXPECT_EQ(BackendName(), "");
}

TEST(BackendChoice, TheEnvironmentAndTheCommandLineChooseTheBuiltInBackend)
{
    const char* saved = std::getenv("VORLANE_BACKEND");
    // Copied because setenv may invalidate the text getenv returned; afterwards the old pointer is
    // only tested for null.
    const std::string previous = saved ? saved : "";

    setenv("VORLANE_BACKEND", "headless", 1);
    ASSERT_TRUE(StartBackend());
    EXPECT_EQ(BackendName(), "headless");

    // With the variable now naming "sdl", only the switch can lead to "headless".
    setenv("VORLANE_BACKEND", "sdl", 1);
    const char* args[] = {"vorlane", "--headless"};
    ASSERT_TRUE(StartBackend(2, args));
    EXPECT_EQ(BackendName(), "headless");
    StopBackend();

    // A variable that was unset is removed again, not left as an empty string.
    if (saved)
        setenv("VORLANE_BACKEND", previous.c_str(), 1);
    else
        unsetenv("VORLANE_BACKEND");

    const auto records = BackendRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[0].name, "sdl");
    EXPECT_STREQ(records[1].name, "headless");
}
