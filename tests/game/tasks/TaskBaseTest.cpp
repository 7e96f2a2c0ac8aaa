// The task base: the kind an id names, the binding to the task's node while
// active, and the shared saved block.

#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/CharacterMoneyRelaxTasks.h"
#include "game/tasks/DuelFoodJobFunTasks.h"
#include "game/scene/Scene.h"
#include "game/subject/ByteFixtures.h"

#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vanto::quobel_game::vor_lane;
using namespace byte_fixtures;

namespace {

// Trailing ASCII digits are cut off, then one underscore before them. That is why "a__1" keeps an
// underscore and "get_job_", which has no digits, keeps its own. An id of digits alone stays
// whole, and the Arabic digit in the last row is not taken for a number.
TEST(TaskFactory, TheKindIsTheIdWithoutItsNumber)
{
    struct Case {
        const char* id;
        // Whether create_task() returns an object. It gives null for a kind with no class, such as
        // "get_job_" or the empty id.
        bool made;
        const char* kind;
    };
    const Case cases[] = {
        {"get_job", true, "get_job"},     {"get_job_2", true, "get_job"}, {"get_job12", true, "get_job"},
        {"get_job_12", true, "get_job"},
        {"get_job_", false, "get_job_"},  {"12", false, "12"},            {"_12", false, ""},
        {"a__1", false, "a_"},            {"have_fun_3", true, "have_fun"}, {"", false, ""},
        {"map_character", true, "map_character"}, {"eat_food_٣", false, "eat_food_٣"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(task_kind(c.id), c.kind);
        const std::shared_ptr<BaseTaskSceneObject> task = create_task("set_1", c.id);
        ASSERT_EQ(task != nullptr, c.made);
        if (task) {
            EXPECT_EQ(task->task_id, c.id);
            EXPECT_EQ(task->task_set_name, "set_1");
            EXPECT_FALSE(task->complete);
            EXPECT_FALSE(task->waiting_for_resources());
        }
    }
    // The base pointer does not tell the class, so the casts check that a number in the id does
    // not change which class is made.
    EXPECT_NE(dynamic_cast<GetJobTaskSceneObject*>(create_task("s", "get_job_2").get()), nullptr);
    EXPECT_NE(dynamic_cast<HaveFunTaskSceneObject*>(create_task("s", "have_fun").get()), nullptr);
    EXPECT_NE(dynamic_cast<MapCharacterTaskSceneObject*>(create_task("s", "map_character1").get()), nullptr);
}

// A level named "main" holding one task node, money_2, with an amount of 150. The scene is not
// inside a running game, so the tests activate their tasks by hand.
struct TaskNode : ::testing::Test {
    vanto::quobel::PropertyManagers managers;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");

    TaskNode()
    {
        managers.disable_saving();
        managers.add("main", "");
        // The global instance is a plain pointer to a member of this fixture. The destructor sets
        // it back to null so that it does not dangle in later tests.
        vanto::quobel::PropertyManagers::set_instance(&managers);
        vanto::properties::PropertyManager& level = *managers.find("main");
        property_test::add(level.create_node("root/scenes/main/tasks/set_1/tasks/money_2"), "money", "150");
    }
    ~TaskNode() override { vanto::quobel::PropertyManagers::set_instance(nullptr); }
};

TEST_F(TaskNode, ActiveTaskReadsItsOwnNodeAndKeepsCompleteAcrossActivations)
{
    const std::shared_ptr<BaseTaskSceneObject> task = create_task("set_1", "money_2");
    scene->add_object(task);
    // The path is put together from the scene's name, the task set and the full id. The number
    // stays in it, so money_2 and money_3 have separate nodes.
    EXPECT_EQ(task->node_path(), "root/scenes/main/tasks/set_1/tasks/money_2");
    task->activate();
    ASSERT_NE(task->holder(), nullptr);
    EXPECT_EQ(task->holder()->get_int("money", 0), 150);
    EXPECT_TRUE(task->waiting_for_resources());

    // The binding and the progress have different lifetimes: deactivating drops the holder and the
    // wait for resources, while complete outlives both that and the next activation.
    task->complete = true;
    task->deactivate();
    EXPECT_EQ(task->holder(), nullptr);
    EXPECT_FALSE(task->waiting_for_resources());
    task->activate();
    ASSERT_NE(task->holder(), nullptr);
    EXPECT_EQ(task->holder()->get_int("money", 0), 150);
    EXPECT_TRUE(task->complete);
}

TEST_F(TaskNode, TaskWithoutANodeTakesTheDefaults)
{
    const std::shared_ptr<BaseTaskSceneObject> task = create_task("set_1", "money_3");
    scene->add_object(task);
    task->activate();
    // A holder exists even though money_3 has no node. Code that uses an active task in a level
    // can ask it for values and gets the default it passes in, here 40.
    ASSERT_NE(task->holder(), nullptr);
    EXPECT_EQ(task->holder()->get_int("money", 40), 40);

    // Outside a level there is nothing to bind.
    const std::shared_ptr<BaseTaskSceneObject> loose = create_task("set_1", "money");
    // This task was not added to a scene, so it has no path. Code that may run on such a task has
    // to allow for a null holder.
    loose->activate();
    EXPECT_EQ(loose->holder(), nullptr);
    EXPECT_TRUE(loose->node_path().empty());
}

TEST(TaskBlock, SharedBlockIsThreeZeroVersionsTwoStringsAndAByte)
{
    const std::shared_ptr<BaseTaskSceneObject> task = create_task("set_2", "eat_food_1");
    task->complete = true;
    vanto::io::OMemoryStream out(false);
    task->write(out);
    // The order is fixed: three 32-bit version words, the set name, the task id and one byte for
    // complete. Saves depend on it, so a change here breaks reading old ones.
    const std::string expected = u32_bytes(0) + u32_bytes(0) + u32_bytes(0) + str_bytes("set_2") +
                                 str_bytes("eat_food_1") + std::string(1, '\1');
    ASSERT_EQ(out.data(), expected);

    EatFoodTaskSceneObject back;
    vanto::io::IMemoryStream in(out.take(), false);
    back.read(in);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(back.task_set_name, "set_2");
    EXPECT_EQ(back.task_id, "eat_food_1");
    EXPECT_TRUE(back.complete);

    // Neither version word is tested: a later build's block reads the same.
    EatFoodTaskSceneObject newer;
    // The first two words become 5 and 2, and substr(8) keeps the rest from the third word on, so
    // just those two differ from the block written above.
    vanto::io::IMemoryStream future(u32_bytes(5) + u32_bytes(2) + expected.substr(8), false, 0);
    newer.read(future);
    EXPECT_TRUE(future.good());
    EXPECT_EQ(newer.task_id, "eat_food_1");
    EXPECT_TRUE(newer.complete);
}

// These kinds put their own data around the shared block. A higher number in the first word must
// not change how the rest is read.
TEST(TaskBlock, KindsWithTheirOwnBlocksReadAKindVersionOfALaterBuild)
{
    for (const char* id : {"apply_spell", "duel_win", "watch_performance", "relax", "spend_money", "remove_clouds",
                           "heal_river", "map_character"}) {
        SCOPED_TRACE(id);
        const std::shared_ptr<BaseTaskSceneObject> task = create_task("set_1", id);
        ASSERT_NE(task, nullptr);
        task->complete = true;
        vanto::io::OMemoryStream out(false);
        task->write(out);
        const std::string bytes = out.take();
        const std::shared_ptr<BaseTaskSceneObject> back = create_task("set_1", id);
        // Replaces the first four bytes, the kind's own version word, with 9. The shared block's
        // words stay at 0.
        vanto::io::IMemoryStream in(u32_bytes(9) + bytes.substr(4), false, 0);
        back->read(in);
        EXPECT_TRUE(in.good());
        // No bytes may be left over: a reader that stopped early would shift whatever is stored
        // after the task in a save.
        EXPECT_EQ(in.bytes_left(), 0);
        EXPECT_EQ(back->task_id, id);
        EXPECT_TRUE(back->complete);
    }
}

} // namespace
