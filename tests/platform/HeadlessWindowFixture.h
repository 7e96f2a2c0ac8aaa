/*
 * Gives a test a running headless backend and a 640 by 480 window, with helpers that build events
 * and empty the queue into a vector in arrival order.
 */
#pragma once

// A headless backend with an open main window and an empty queue.

#include "platform/Backend.h"
#include "platform/window/Events.h"
#include "platform/window/Window.h"
#include "platform/headless/HeadlessControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::testing {

inline std::vector<Event> DrainEvents()
{
    std::vector<Event> events;
    Event event;
    while (PollEvent(event))
        events.push_back(event);
    return events;
}

inline Event KeyEvent(WindowId window, std::uint32_t message, std::uintptr_t key, std::intptr_t flags)
{
    return Event{window, message, key, flags};
}

class HeadlessWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartBackend("headless"));
        ASSERT_TRUE(headless::IsRunning());
        WindowConfig config;
        config.title = u"Test";
        config.clientSize = Size{640, 480};
        config.position = Point{100, 50};
        ASSERT_TRUE(window.Create(config));
        // Drops whatever opening the window queued, so a test sees only the events it causes.
        ClearEvents();
    }

    // Runs even when an assertion in SetUp failed. The window goes before the backend it was
    // created on.
    void TearDown() override
    {
        window.Destroy();
        ClearEvents();
        StopBackend();
    }

    Window window;
};

} // namespace platform::testing
