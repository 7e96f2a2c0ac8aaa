// The sample level's second task set in the whole game: its spending task
// reads "30 at the taverna", puts the current task's sign with what is left
// over the taverna, and counts down with each payment there.

#include "RunGameHarness.h"

#include "game/scene/SceneActions.h"
#include "game/tasks/SpendingNewsTasks.h"
#include "game/tasks/TasksSceneObject.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGameSession.h"

#include <gtest/gtest.h>

using namespace run_game_test;

namespace {

struct SpendingRun : RunGameHarness {
    void SetUp() override
    {
        RunGameHarness::SetUp();
        install_game();
    }
};

} // namespace

TEST_F(SpendingRun, TheSecondSetsSpendingShowsWhatIsLeftAtTheTaverna)
{
    std::vector<std::string> ids;
    std::u16string description, before, after;
    // The starting values are the opposite of what is expected where they can be: if the hook
    // never gets to its reading frame, left stays -1 and posted_complete stays true, and the
    // checks after the run fail.
    bool icon = false, sign = false, font = false, posted_complete = true;
    float left = -1.0f;
    RunSettings settings;
    // The hook ends this run itself with InjectClose once it has its readings.
    settings.close_after_town_frames = 0;
    int running = 0;
    std::shared_ptr<vl::SpendMoneyTaskSceneObject> task;
    settings.hook = [&](const vl::GameRunView& view, const FrameView& seen) {
        vl::Game* game = game_of(view);
        if (!seen.running || game == nullptr || game->current_scene == nullptr)
            return;
        vl::Scene& scene = *game->current_scene;
        ++running;
        // The set is changed in the second running frame and read in the fifth, which gives the
        // scene frames in between to put the new task's icon on the map.
        if (running == 2) {
            scene.tasks()->activate_task_set("set_2");
            // The ids are kept in the set's order, and the cast picks out the one spending task
            // among them.
            for (const auto& t : scene.tasks()->tasks()) {
                ids.push_back(t->task_id);
                if (auto spend = std::dynamic_pointer_cast<vl::SpendMoneyTaskSceneObject>(t))
                    task = spend;
            }
        }
        if (running != 5 || !task)
            return;
        description = task->description();
        icon = task->icon() != nullptr;
        // Sign and font are read only from an existing icon, so a missing one is reported by the
        // checks below and does not crash the hook.
        if (icon) {
            sign = task->icon()->animation() != nullptr;
            font = task->icon()->font() != nullptr;
        }
        before = vl::SpendMoneyIconRenderable::amount_text(task->remaining_amount("taverna"));
        // The payment goes through the session's dispatcher and not straight to the task, so the
        // count only falls if the task hears the action: 30 less 10 leaves 20, and the task is not
        // yet complete.
        game->session()->dispatcher().dispatch(vl::MoneySpentAction("taverna", 10.0f));
        left = task->remaining_amount("taverna");
        after = vl::SpendMoneyIconRenderable::amount_text(left);
        posted_complete = task->complete;
        platform::headless::InjectClose();
    };
    const RunResult result = run(settings);
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(ids, (std::vector<std::string>{"map_character", "visit_building", "spend_money"}));
    ASSERT_TRUE(task) << "the second set has no spending task";
    EXPECT_EQ(description, u"Spend 30 gold at the Taverna");
    EXPECT_TRUE(icon) << "the spending icon was not put on the map";
    EXPECT_TRUE(sign) << "the current task's sign is missing from the level";
    EXPECT_TRUE(font) << "the amount's font is missing";
    EXPECT_EQ(before, u"30 gold left");
    EXPECT_FLOAT_EQ(left, 20.0f);
    EXPECT_EQ(after, u"20 gold left");
    EXPECT_FALSE(posted_complete);
}
