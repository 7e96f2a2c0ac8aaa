// The main menu's loading worker: it steps the game's resources while the
// main thread polls the counts every frame, and a menu that goes while the
// load still runs stops and joins it.  Built with the threaded tests so
// that it runs under ThreadSanitizer too.

#include "game_framework/screens/BaseMainMenuScreen.h"

#include "game_framework/screens/ScreensTestSupport.h"

#include "game_framework/render/BaseRenderable.h"
#include "game_framework/resources/FakeResourceLoaders.h"
#include "game_framework/resources/GameResources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace screens_test;
using vanto::quobel_game::GameResources;

namespace {

class WorkerMenu : public fw::BaseMainMenuScreen {
public:
    using fw::BaseMainMenuScreen::BaseMainMenuScreen;
    int menus = 0;
    int reveals = 0;

protected:
    void create_menu(vanto::quobel::Control&) override { ++menus; }
    void reveal_menu() override { ++reveals; }
};

struct MenuWorkerFixture : GameScreensFixture {
    std::shared_ptr<resources_test::FakeLoaders> loaders = std::make_shared<resources_test::FakeLoaders>();
    std::shared_ptr<GameResources> resources;

    void SetUp() override
    {
        GameScreensFixture::SetUp();
        loaders->slow = true;
        for (int i = 0; i < 600; ++i)
            files.Write("data/gui/p" + std::to_string(100 + i) + ".png", "");
        resources = std::make_shared<GameResources>("data", "data_en", "fonts", "gui", "sounds", loaders);
        resources->load();
        sys().session()->set_resources(resources);
    }
};

TEST_F(MenuWorkerFixture, TheWorkerLoadsWhileTheFramesPollAndTheMenuComesOnceItIsDone)
{
    WorkerMenu menu(sys());
    sys().push_screen(menu);
    int frames = 0;
    while (menu.menus == 0 && frames < 20000) {
        sys().calculate();
        EXPECT_LE(resources->loaded_count(), resources->resource_count());
        EXPECT_EQ(menu.menu_control().visible(), !menu.is_loading());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ++frames;
    }
    EXPECT_EQ(menu.menus, 1);
    EXPECT_EQ(menu.reveals, 1);
    EXPECT_FALSE(menu.is_loading());
    EXPECT_FALSE(menu.loads_on_main_thread());
    EXPECT_EQ(resources->loaded_count(), 600u);
}

TEST_F(MenuWorkerFixture, AMenuDestroyedMidLoadStopsAndJoinsItsWorker)
{
    {
        WorkerMenu menu(sys());
        sys().push_screen(menu);
        sys().calculate();
        ASSERT_TRUE(menu.is_loading());
        ASSERT_FALSE(menu.loads_on_main_thread());
    }
    // Joined: nothing steps the resources any more.
    const std::uint32_t after = resources->loaded_count();
    EXPECT_LT(after, 600u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(resources->loaded_count(), after);
}

} // namespace
