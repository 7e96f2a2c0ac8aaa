// The intro loader's worker: the intro is published before the done flag,
// cancel and finish join the worker whatever it is doing, and a loader
// destroyed mid-load waits for its worker.  Built with the other threaded
// tests so that it runs under ThreadSanitizer.

#include "game_framework/screens/MainIntroLoader.h"

#include "quobel/animation/A3dModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

using vanto::quobel::a3d::Animation;
using vanto::quobel::a3d::AnimationRef;
using vanto::quobel_game::gui::MainIntroSimpleLoader;
using vanto::quobel_game::gui::SimpleIntro;

namespace {

// A load that tells when it began and waits until it is let go.
struct GatedLoad {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<int> calls{0};
    std::atomic<std::thread::id> thread{};

    MainIntroSimpleLoader::AnimationLoad function()
    {
        return [this](const std::string&) -> AnimationRef {
            thread.store(std::this_thread::get_id());
            ++calls;
            entered.store(true);
            while (!release.load())
                std::this_thread::yield();
            return std::make_shared<Animation>();
        };
    }
    void wait_until_entered() const
    {
        while (!entered.load())
            std::this_thread::yield();
    }
};

void wait_until_done(const MainIntroSimpleLoader& loader)
{
    while (!loader.is_done())
        std::this_thread::yield();
}

} // namespace

TEST(MainIntroLoaderThreads, WorkerLoadsWhileTheMainThreadPolls)
{
    GatedLoad gate;
    MainIntroSimpleLoader loader("intro/movie", gate.function());
    loader.start();
    ASSERT_TRUE(loader.has_worker());
    gate.wait_until_entered();
    EXPECT_NE(gate.thread.load(), std::this_thread::get_id());
    for (int poll = 0; poll < 100; ++poll) {
        EXPECT_FALSE(loader.is_done());
        EXPECT_EQ(loader.result(), nullptr);
    }
    loader.start();
    gate.release.store(true);
    wait_until_done(loader);
    const auto intro = std::dynamic_pointer_cast<SimpleIntro>(loader.result());
    ASSERT_NE(intro, nullptr) << "the intro is there as soon as done is seen";
    EXPECT_TRUE(intro->is_finished(nullptr)) << "an animation without tracks is over at once";
    EXPECT_EQ(gate.calls.load(), 1) << "a second start while the worker runs does nothing";

    loader.finish();
    EXPECT_FALSE(loader.has_worker());
    EXPECT_FALSE(loader.is_done());
    EXPECT_EQ(loader.result(), nullptr);
    EXPECT_EQ(loader.file_path(), "");
}

TEST(MainIntroLoaderThreads, CancelAndFinishMidLoadJoinAndDropTheResult)
{
    for (const bool by_finish : {false, true}) {
        GatedLoad gate;
        MainIntroSimpleLoader loader("intro/movie", gate.function());
        loader.start();
        gate.wait_until_entered();
        // The worker ends its load once let go; the cancel waits for it.
        gate.release.store(true);
        if (by_finish)
            loader.finish();
        else
            loader.cancel();
        EXPECT_FALSE(loader.has_worker()) << by_finish;
        EXPECT_FALSE(loader.is_done()) << by_finish;
        EXPECT_EQ(loader.result(), nullptr) << by_finish;

        // The loader can load again.
        loader.set_file_path("intro/again");
        loader.start();
        wait_until_done(loader);
        EXPECT_NE(loader.result(), nullptr) << by_finish;
        EXPECT_EQ(gate.calls.load(), 2) << by_finish;
    }
}

TEST(MainIntroLoaderThreads, DestroyedMidLoadWaitsForItsWorker)
{
    GatedLoad gate;
    std::thread releaser;
    {
        MainIntroSimpleLoader loader("intro/movie", gate.function());
        loader.start();
        gate.wait_until_entered();
        releaser = std::thread([&gate] { gate.release.store(true); });
    }
    releaser.join();
    EXPECT_EQ(gate.calls.load(), 1);
}
