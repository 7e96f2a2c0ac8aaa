// The whole game on its threads: a first start loads the main menu's
// resources and the town on their workers while the main thread draws the
// progress, and the window's close saves the game and ends the run.

#include "game/app/RunGameHarness.h"

#include <gtest/gtest.h>

using namespace run_game_test;

namespace {

struct RunGameThreads : RunGameHarness {
    void SetUp() override
    {
        RunGameHarness::SetUp();
        install_game();
    }
};

} // namespace

TEST_F(RunGameThreads, AFirstStartLoadsOnTheWorkersIntoTheTownAndTheCloseSavesIt)
{
    RunSettings settings;
    settings.close_after_town_frames = 1;
    const RunResult run = this->run(settings);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.any(&FrameView::menu_main_thread_load));
    EXPECT_TRUE(run.any(&FrameView::scene_loading));
    EXPECT_FALSE(run.any(&FrameView::scene_loading_on_main_thread));
    EXPECT_TRUE(run.any(&FrameView::running));
    EXPECT_TRUE(run.close_asked);
    EXPECT_TRUE(fs::is_regular_file(run.saved.game));
}
