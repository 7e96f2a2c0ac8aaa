// The story intro's loader on its worker: the first page waits for the
// first two files, a page whose next files are still loading stays, the
// intro destroyed in the middle of the load stops the worker after its
// current file and waits for it, and without a worker the files load at
// once.  Also run under ThreadSanitizer.

#include "game/menu/IntroScreen.h"

#include "game_framework/screens/MainThreadLoads.h"
#include "game_framework/screens/ScreensTestSupport.h"
#include "platform/system/Thread.h"
#include "quobel/animation/A3dModel.h"
#include "quobel/gui/Control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using vanto::quobel_game::vor_lane::VorlaneIntro;
using namespace std::chrono_literals;

// Files that load only while the gate is open, or once the intro stops its
// worker (or after five seconds, so a failing test cannot hang).
struct Gate {
    std::atomic<int> open_for{0}; // files that may load
    std::atomic<std::atomic<bool>*> stop{nullptr};
    std::atomic<int> loads{0};    // files loaded
    std::atomic<int> active{0};   // loads running now

    VorlaneIntro::FileLoader loader()
    {
        return [this](const std::string&) {
            ++active;
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (loads.load() >= open_for.load() && std::chrono::steady_clock::now() < deadline) {
                std::atomic<bool>* stopping = stop.load();
                if (stopping != nullptr && stopping->load())
                    break;
                std::this_thread::sleep_for(1ms);
            }
            ++loads;
            --active;
            return std::make_shared<vanto::quobel::a3d::Animation>();
        };
    }
    // Waits until `n` files are in.
    bool wait_loads(int n)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (loads.load() < n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        return loads.load() >= n;
    }
};

struct IntroLoader : screens_test::GameScreensFixture {
    vanto::quobel::Control parent;
};

TEST_F(IntroLoader, TheFirstPageWaitsForItsFilesAndALaterPageForTheNextOnes)
{
    Gate gate;
    {
        VorlaneIntro intro(parent, gate.loader());
        intro.update(0.1f);
        EXPECT_FALSE(intro.ready());
        EXPECT_FALSE(intro.started()) << "nothing shows before the first files";
        gate.open_for = 2;
        ASSERT_TRUE(gate.wait_loads(2));
        for (int i = 0; i < 5000 && !intro.ready(); ++i)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(intro.ready());
        intro.update(0.1f);
        EXPECT_TRUE(intro.started());
        EXPECT_NE(intro.frame_control(), nullptr);
        // Page 1's time runs out; page 2's talker is not in yet.
        intro.update(10.0f);
        EXPECT_EQ(intro.current(), 0);
        gate.open_for = 3;
        ASSERT_TRUE(gate.wait_loads(3));
        for (int i = 0; i < 5000 && intro.data()->talkers_loaded.load() < 2; ++i)
            std::this_thread::sleep_for(1ms);
        intro.update(0.1f);
        EXPECT_EQ(intro.current(), 1);
        gate.stop = &intro.data()->stop;
    }
    EXPECT_EQ(gate.active.load(), 0) << "the worker is done when the intro has gone";
}

TEST_F(IntroLoader, DestroyedInTheMiddleOfTheLoadItStopsTheWorkerAfterItsFile)
{
    Gate gate;
    std::shared_ptr<VorlaneIntro::Data> data;
    {
        VorlaneIntro intro(parent, gate.loader());
        data = intro.data();
        gate.stop = &data->stop;
        gate.open_for = 3;
        ASSERT_TRUE(gate.wait_loads(3));
        intro.update(0.1f);
        // The fourth file is on its way when the intro goes.
        for (int i = 0; i < 5000 && gate.active.load() == 0; ++i)
            std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(gate.active.load(), 0) << "joined";
    EXPECT_LE(gate.loads.load(), 4) << "stopped between files";
    EXPECT_TRUE(data->stop.load());
    EXPECT_LT(data->frames_loaded.load() + data->talkers_loaded.load(), 10);
    EXPECT_EQ(data.use_count(), 1) << "the worker let its reference go";
}

TEST_F(IntroLoader, WithoutAWorkerTheFilesLoadAtOnce)
{
    Gate gate;
    gate.open_for = 10;
    platform::RefuseThreadStarts(true);
    {
        VorlaneIntro intro(parent, gate.loader());
        EXPECT_FALSE(intro.loader_running());
        EXPECT_EQ(gate.loads.load(), 10);
        EXPECT_TRUE(intro.ready());
        EXPECT_EQ(intro.data()->frames_loaded.load(), 5);
        EXPECT_EQ(intro.data()->talkers_loaded.load(), 5);
    }
    platform::RefuseThreadStarts(false);
}

} // namespace
