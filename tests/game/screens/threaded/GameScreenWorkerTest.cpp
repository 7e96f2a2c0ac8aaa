// The game screen's loading worker: it steps the scene's group while the
// main thread polls the counts, stops after the resource it is loading when
// the scene is detached, and is joined when the screen goes without one.

#include "../GameScreenTestSupport.h"

#include "game_framework/render/BaseRenderable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace game_screen_test;

namespace {

// Image loads that wait, each, until the test lets them through or the
// screen asks its worker to stop; the wait has a limit so that a fault
// fails the test instead of hanging it.
class GatedLoaders : public resources_test::FakeLoaders {
public:
    std::shared_ptr<Kivo::Image> load_image(const std::string& path) override
    {
        ++entered;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!open.load() && !(stopping && stopping()) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return FakeLoaders::load_image(path);
    }
    std::atomic<int> entered{0};
    std::atomic<bool> open{false};
    std::function<bool()> stopping;
};

struct Worker : GameScreenFixture {
    std::shared_ptr<GatedLoaders> gated = std::make_shared<GatedLoaders>();

    void SetUp() override
    {
        GameScreenFixture::SetUp();
        GameScreen* shown = &screen();
        gated->stopping = [shown] { return shown->loader_stopping(); };
    }
    // The group, its first entries stepped through the open gate, which
    // then closes unless `open` says otherwise.
    std::shared_ptr<qg::ResourcesLoader> group(int total, int loaded, bool open)
    {
        gated->open = true;
        auto made = image_group(gated, total, loaded);
        gated->open = open;
        gated->entered = 0;
        return made;
    }
    void wait_for_entry(int n)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (gated->entered.load() < n && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

} // namespace

TEST_F(Worker, TheWorkerLoadsTheGroupWhileTheProgressFollowsAndEndsInTheFade)
{
    parts.loader = group(10, 4, true);
    attach_scene();
    ASSERT_TRUE(screen().loading());
    EXPECT_FALSE(screen().loading_on_main_thread());
    const std::shared_ptr<qg::BaseProgressRenderable> bar = screen().progress();
    EXPECT_FLOAT_EQ(bar->progress(), 0.4f);
    float last = 0.4f;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (screen().loading() && std::chrono::steady_clock::now() < limit) {
        frame();
        EXPECT_GE(bar->progress(), last) << "the loaded count only grows";
        last = bar->progress();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(screen().loading());
    EXPECT_EQ(parts.loader->loaded_count(), 10u);
    EXPECT_TRUE(bar->is_dead());
    EXPECT_NE(screen().fade_overlay(), nullptr);
    EXPECT_EQ(screen().modal_count(), 0);
}

TEST_F(Worker, DetachingMidLoadStopsTheWorkerAfterItsCurrentResource)
{
    parts.loader = group(10, 3, false);
    attach_scene();
    wait_for_entry(1); // the worker is inside the fourth resource
    ASSERT_EQ(gated->entered.load(), 1);
    trace.clear();
    detach_scene(); // sets the flag, lets the fourth finish, joins
    EXPECT_FALSE(screen().loading());
    EXPECT_EQ(parts.loader->loaded_count(), 4u);
    EXPECT_EQ(gated->entered.load(), 1) << "nothing started after the stop";
    EXPECT_NE(screen().fade_overlay(), nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"pop_modal_state"}));
}

TEST_F(Worker, AScreenDestroyedMidLoadJoinsItsWorker)
{
    // Only this screen hears the scene's attachment.
    session().detach_game();
    frame();
    ASSERT_EQ(sys().game_screen(), nullptr);
    parts.loader = group(10, 0, false);
    auto own = std::make_shared<TestGameScreen>(sys(), parts);
    gated->stopping = [own_raw = own.get()] { return own_raw->loader_stopping(); };
    dispatcher().dispatch(logic::SceneAction(attach_scene_id, scene));
    ASSERT_TRUE(own->loading());
    wait_for_entry(1);
    own.reset(); // no detach: the destructor stops and joins the worker
    const std::uint32_t loaded = parts.loader->loaded_count();
    EXPECT_EQ(loaded, 1u) << "the resource under way was finished";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(parts.loader->loaded_count(), loaded) << "no worker steps the group any more";
}
