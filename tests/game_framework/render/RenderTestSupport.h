/*
 * Makes the order of callbacks testable: objects given the same vector append their lines to it,
 * so one comparison covers a whole run across several of them. The vector belongs to the test and
 * is held by reference, so it must outlive its writers, including kills made while a layer is
 * destroyed. Hooks run after the line is written and let a test add, kill or clear from inside an
 * update.
 */
#pragma once

// Renderables and controllers that write what happens to them into a shared
// trace, for the tests of layers and controller lists.

#include "game_framework/render/BaseController.h"
#include "game_framework/render/BaseRenderable.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace render_test {

using Trace = std::vector<std::string>;

class TraceRenderable : public vanto::quobel_game::BaseRenderable {
public:
    TraceRenderable(std::string name, Trace& trace, int order = 0) : name_(std::move(name)), trace_(trace)
    {
        set_level(order);
    }

    // Runs inside the next update, once.
    std::function<void()> on_next_update;
    // Counted apart from the trace, so clearing the trace does not reset them.
    int updates = 0;
    int kills = 0;
    int visibility_changes = 0;

protected:
    void on_update(float) override
    {
        ++updates;
        trace_.push_back("update " + name_);
        if (on_next_update) {
            // Taken out and cleared before it runs, so the action may set a new one for the
            // following update without having it wiped.
            auto action = std::move(on_next_update);
            on_next_update = nullptr;
            action();
        }
    }
    void on_killed() override
    {
        ++kills;
        trace_.push_back("killed " + name_);
    }
    void on_visibility_changed() override { ++visibility_changes; }
    void on_draw(Kivo::Graphics&) override { trace_.push_back("draw " + name_); }

private:
    std::string name_;
    Trace& trace_;
};

inline std::shared_ptr<TraceRenderable> traced(const std::string& name, Trace& trace, int order = 0)
{
    return std::make_shared<TraceRenderable>(name, trace, order);
}

class TraceController : public vanto::quobel_game::BaseController {
public:
    TraceController(std::string name, Trace& trace) : name_(std::move(name)), trace_(trace) {}

    // Stays in place and runs at every update until it is reset. The controller is passed in, so
    // the function need not capture a shared pointer to its own owner.
    std::function<void(TraceController&)> on_step;

protected:
    void on_update(float) override
    {
        trace_.push_back(name_);
        if (on_step)
            on_step(*this);
    }

private:
    std::string name_;
    Trace& trace_;
};

} // namespace render_test
