// The X server's screen saver as the SDL backend asks it.  Run under a
// virtual X server by tests/platform/x11_screen_saver.sh, which names the
// timeout it gave the server; skipped without one.

#include "platform/window/X11ScreenSaver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(X11ScreenSaver, AnswersTheServersTimeoutStateAndIdleTime)
{
    const char* expected = std::getenv("VORLANE_EXPECT_SAVER_SECONDS");
    if (!expected || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "no virtual X server with a known screen saver";
    const int seconds = std::atoi(expected);
    platform::HostScreenSaver saver;
    // A timeout the server would not give, so a query that succeeds without filling it in is
    // caught.
    saver.timeoutSeconds = -5;
    ASSERT_TRUE(platform::x11::QueryScreenSaver(saver));
    EXPECT_EQ(saver.timeoutSeconds, seconds);
    EXPECT_EQ(saver.enabled, seconds > 0);
    EXPECT_FALSE(saver.running) << "a fresh server's saver has not started";
    // Far above the limit checked below, for the same reason.
    std::uint32_t idle = 1u << 31;
    ASSERT_TRUE(platform::x11::QueryIdleMs(idle));
    EXPECT_LT(idle, 600'000u) << "the server started moments ago";
    platform::x11::CloseScreenSaverConnection();
}

TEST(X11ScreenSaver, NoServerMeansNoAnswer)
{
    // A connection left open by an earlier query could still answer, so it is closed before
    // DISPLAY changes.
    platform::x11::CloseScreenSaverConnection();
    const char* display = std::getenv("DISPLAY");
    // Copied because setenv may overwrite the text getenv points to; the pointer itself later
    // tells only whether the variable was set.
    const std::string saved = display ? display : "";
    setenv("DISPLAY", ":987654", 1);
    platform::HostScreenSaver saver;
    saver.timeoutSeconds = 33;
    std::uint32_t idle = 7;
    EXPECT_FALSE(platform::x11::QueryScreenSaver(saver));
    EXPECT_FALSE(platform::x11::QueryIdleMs(idle));
    // A failed query leaves the caller's values untouched.
    EXPECT_EQ(saver.timeoutSeconds, 33);
    EXPECT_EQ(idle, 7u);
    // An unset variable is unset again rather than left empty, so later tests still skip on it.
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    platform::x11::CloseScreenSaverConnection();
}
