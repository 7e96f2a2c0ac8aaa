// The framework application: its screen system, its end with the last
// screen, and the focus actions.

#include "game_framework/screens/ScreensTestSupport.h"

#include "platform/files/FileSystem.h"
#include "platform/system/Clock.h"

using namespace screens_test;
namespace ids = vanto::quobel_game;

namespace {

// Starts with an application that has no screen system yet, so a test can call init() itself and
// then walk through the updates up to the end of the run.
struct GameAppStarted : GameScreensFixture {
    bool make_system_at_once() const override { return false; }
    void SetUp() override
    {
        // The manual clock goes on before the base set-up and off after the base tear-down, so
        // both of them run on manual time.
        platform::SetManualClock(true);
        GameScreensFixture::SetUp();
        // The running test's name is part of the config name, so two tests here do not share
        // config files on disk.
        config_name = std::string("gameapptest_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        app->use_folder(files.dir());
        app->set_config_name(config_name);
    }
    void TearDown() override
    {
        GameScreensFixture::TearDown();
        // Deleted after the base tear-down, so that files written while the application goes down
        // are removed as well.
        for (const char* suffix : {".cfg.xml", "_user.cfg.xml"})
            platform::DeleteFile(platform::ExecutableFolder() + "config/" + config_name + suffix);
        platform::SetManualClock(false);
    }
    // One framework update after the time of a few steps.
    void tick()
    {
        platform::AdvanceManualClock(100);
        app->DoUpdateFrames();
    }
    std::string config_name;
};

} // namespace

TEST_F(GameAppStarted, RunsWhileTheGameScreenIsInTheStackAndEndsAfterTheLastPop)
{
    EXPECT_TRUE(app->can_close()) << "no system yet";
    app->GotFocus(); // nothing to tell yet
    app->init();
    ASSERT_NE(app->game_screen_system(), nullptr);
    EXPECT_EQ(app->screen_system(), app->game_screen_system()) << "the layer drives the game's system";
    attach(true);
    tick();
    EXPECT_EQ(sys().stack_size(), 1u);
    EXPECT_FALSE(app->shutdown);
    tick();
    EXPECT_FALSE(app->shutdown);
    // The detach queues the pop; the next tick carries it out, finds the stack empty and sets
    // shutdown within that same update.
    detach();
    tick();
    EXPECT_EQ(sys().stack_size(), 0u);
    EXPECT_TRUE(app->shutdown) << "the empty stack ends the run";
}

TEST_F(GameScreensFixture, FocusChangesBecomeActionsOfTheSession)
{
    std::vector<std::string> seen;
    // Both handlers append to one list, so the comparison below checks the order of the actions as
    // well as their names.
    for (const vanto::NameId& id : {ids::app_got_focus_id, ids::app_lost_focus_id})
        dispatcher().add_handler(id, [&seen](const logic::BaseAction& a) { seen.push_back(a.id.name()); });
    app->GotFocus();
    app->LostFocus();
    app->on_got_focus();
    app->on_lost_focus();
    EXPECT_EQ(seen, (std::vector<std::string>{"app_got_focus", "app_lost_focus", "app_got_focus", "app_lost_focus"}))
        << "the window's focus changes, then the hooks called by their own names";
}
