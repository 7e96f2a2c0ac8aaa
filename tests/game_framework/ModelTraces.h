/*
 * Collects the hooks that scene objects, scenes and games receive as lines of text in one shared
 * list, so a test can compare a whole call sequence with the one it expects. The overrides append
 * to trace(), and a test reads and empties it with take_trace(). Scenes and games write their own
 * activate or deactivate line before calling the base class, so lines caused by the base call come
 * after it. The list has no lock, so hooks must arrive on one thread.
 */
#pragma once

// Model classes that write every hook they get into one trace.

#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseScene.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace model_traces {

using namespace vanto::quobel_game::logic;

// The static sits in an inline function, so every source file that includes this header shares one
// list, built at first use.
inline std::vector<std::string>& trace()
{
    static std::vector<std::string> lines;
    return lines;
}

// Returns the trace so far and starts a new one.
inline std::vector<std::string> take_trace()
{
    std::vector<std::string> lines;
    // The local vector is empty, so the swap both hands over the lines and leaves the shared list
    // empty.
    lines.swap(trace());
    return lines;
}

// Every test starts with an empty trace, whatever ran before it (objects a
// test leaves alive may still write hooks when they go).
struct ClearTraceAtStart : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { trace().clear(); }
};
// An inline variable is initialized once per program, so the listener is registered once however
// many files include the header. Google Test owns an appended listener, so nothing here deletes
// it.
inline const bool clear_trace_registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClearTraceAtStart);
    return true;
}();

struct TraceObject : BaseSceneObject {
    TraceObject() = default;
    explicit TraceObject(std::string n) : name(std::move(n)) {}
    std::string name;
    std::function<void(float)> on_step;

    void write(vanto::io::OStream& s) const override { s << 0u << name; }
    void read(vanto::io::IStream& s) override
    {
        std::uint32_t version = 0;
        s >> version >> name;
    }
    void on_update(float dt) override
    {
        // Written before the callback, so lines that on_step causes follow this one. An empty
        // std::function throws when called, hence the check.
        trace().push_back(name + ".update");
        if (on_step)
            on_step(dt);
    }
    void on_attached() override { trace().push_back(name + ".attached"); }
    void on_detached() override { trace().push_back(name + ".detached"); }
    void activate() override { trace().push_back(name + ".activate"); }
    void deactivate() override { trace().push_back(name + ".deactivate"); }
};

inline std::string name_of(const std::shared_ptr<BaseSceneObject>& object)
{
    // The cast gives null for a null pointer as well as for another type, so both print as "?".
    auto* traced = dynamic_cast<TraceObject*>(object.get());
    return traced ? traced->name : "?";
}

struct TraceScene : BaseScene {
    using BaseScene::BaseScene;
    TraceScene() = default;

    void on_object_added(const std::shared_ptr<BaseSceneObject>& o) override { note("added", o); }
    void on_object_removed(const std::shared_ptr<BaseSceneObject>& o) override { note("removed", o); }
    void on_object_activated(const std::shared_ptr<BaseSceneObject>& o) override { note("activated", o); }
    void on_object_deactivated(const std::shared_ptr<BaseSceneObject>& o) override { note("deactivated", o); }
    void activate() override
    {
        trace().push_back(name() + ".activate");
        BaseScene::activate();
    }
    void deactivate() override
    {
        trace().push_back(name() + ".deactivate");
        BaseScene::deactivate();
    }

private:
    void note(const char* what, const std::shared_ptr<BaseSceneObject>& o)
    {
        // Gives lines such as "s:added(o)". The colon marks news about an object, while the
        // scene's own hooks use a dot, as in "s.activate".
        trace().push_back(name() + ":" + what + "(" + name_of(o) + ")");
    }
};

struct TraceGame : BaseGame {
    void activate() override
    {
        trace().push_back("game.activate");
        BaseGame::activate();
    }
    void deactivate() override
    {
        trace().push_back("game.deactivate");
        BaseGame::deactivate();
    }
    void on_update(float) override { trace().push_back("game.update"); }
    void on_object_added(const std::shared_ptr<BaseGameObject>&) override { trace().push_back("game:added"); }
    void on_object_removed(const std::shared_ptr<BaseGameObject>&) override { trace().push_back("game:removed"); }
};

} // namespace model_traces
