// The HUD's mini windows: the skills' lines, the tasks standing on the
// window's bottom edge with their check boxes, and the race's heads at the
// layout's places.

#include "game/hud/MiniWindows.h"
#include "game/catalogues/OpponentsSceneObject.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/TasksSceneObject.h"

#include "../minigames/MiniGameFixture.h"
#include "game_framework/gui/SpotTestSupport.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace minigame_test;
using vanto::math::Point2;

namespace {

const std::string common = vanto::quobel::common_property_manager_id;
const std::string stat_node = "root/gui/interface/menu_and_buttons/stat_mini_window";
const std::string tasks_node = "root/gui/interface/menu_and_buttons/tasks_mini_window";
const std::string race_node = "root/gui/interface/menu_and_buttons/task_progress_mini_window";

// A task whose description is fixed.
struct NamedTask : BaseTaskSceneObject {
    // The done flag goes into the base class's complete, which is what marks a task as finished;
    // the target name stays empty.
    NamedTask(std::u16string text, bool done) : text_(std::move(text)) { complete = done; }
    std::u16string description() const override { return text_; }
    std::string target_name() const override { return {}; }
    std::u16string text_;
};

struct MiniWindows : MiniGameFixture {
    MiniWindows()
    {
        // All three windows are 200 by 120, so y = 120 is the bottom edge in the checks below.
        for (const std::string& node : {stat_node, tasks_node, race_node})
            setting(common, node, "dimensions", "200; 120");
        scene->images["gui/windows/chek_box_positive"] = spot_test::solid(10, 10);
        scene->images["gui/windows/chek_box_not_complete"] = spot_test::solid(10, 10);
    }
    // Puts the open tasks first and the done ones after them: with (1, 1) the flags are false,
    // then true. Each call adds another TasksSceneObject to the scene, so a test calls it once.
    std::shared_ptr<TasksSceneObject> tasks_with(int open, int done)
    {
        auto tasks = std::make_shared<TasksSceneObject>();
        scene->add_object(tasks);
        for (int i = 0; i < open + done; ++i)
            tasks->add_task(std::make_shared<NamedTask>(u"task", i >= open));
        return tasks;
    }
};

} // namespace

TEST_F(MiniWindows, TheStatWindowHasALineASkill)
{
    setting(common, stat_node, "first_pos", "8; 6");
    setting(common, stat_node, "line_offset", "20");
    StatMiniWindowControl window(scene.get(), stat_node, common);
    // One value is positive and one negative, both with a fraction; each must still get its line.
    hero->skills.set_value("charm", 4.5f);
    hero->skills.set_value("intellect", -2.5f);
    window.refresh();
    // Compared with the hero's own list of names, so the test does not depend on how many skills
    // there are.
    ASSERT_EQ(window.lines().size(), hero->skills.names().size());
    // Line i starts at y = 6 + 20 * i, so the first three stand at 6, 26 and 46, all at x = 8.
    for (std::size_t i = 0; i < window.lines().size(); ++i)
        EXPECT_EQ(window.lines()[i]->origin(), Point2<int>(8, 6 + 20 * static_cast<int>(i)));

    // No skills: the window draws only its back.
    hero->skills = SkillSet();
    // The same window is refreshed again, so the lines of the first refresh must be dropped, not
    // kept beside the new ones.
    window.refresh();
    EXPECT_TRUE(window.lines().empty());
    Kivo::MemoryImage image;
    image.Create(200, 120);
    image.Clear();
    Kivo::Graphics g(&image);
    window.on_draw(g);
    // Row 60, column 100 is the middle of the 200 by 120 image. The shift by 24 bits leaves the
    // pixel's top byte, its alpha.
    EXPECT_EQ(image.GetBits()[60 * 200 + 100] >> 24, 150u) << "the back's alpha";
}

TEST_F(MiniWindows, TheTasksStandOnTheBottomEdgeAndGrowUpward)
{
    setting(common, tasks_node, "first_pos", "6; 0");
    setting(common, tasks_node + "/task", "position", "20; 0");
    setting(common, tasks_node + "/task_complete", "position", "24; 0");
    // One open and one done task, so both kinds of check box take part in the layout.
    tasks_with(1, 1);
    TasksMiniWindowControl window(scene.get(), tasks_node, common);
    window.refresh();
    ASSERT_EQ(window.lines().size(), 2u);
    const auto& last = *window.lines().back();
    // A line's bottom is its origin plus its extent. The cast is needed because the lines are read
    // as const while extent() is called on a non-const panel.
    const int bottom = last.origin().y + const_cast<vanto::quobel_game::gui::SpotsPanel&>(last).extent().y;
    EXPECT_EQ(bottom, 120) << "the last line ends at the window's bottom";
    // The content's height runs from the top of the first line to the window's bottom: with a
    // first line at y = 80 it would be 40.
    EXPECT_EQ(window.content_size().height, 120 - window.lines().front()->origin().y);
    EXPECT_GT(window.lines().front()->origin().y, 0) << "moved down";
}

TEST_F(MiniWindows, NoTasksShadeNothingWithoutAFirstPositionAndTallListsRunDown)
{
    setting(common, tasks_node, "first_pos", "0; 0");
    TasksMiniWindowControl window(scene.get(), tasks_node, common);
    window.refresh();
    EXPECT_TRUE(window.lines().empty());
    // Without lines the width is 0, though the height is still the window's full 120.
    EXPECT_EQ(window.content_size(), (vanto::math::Dimensions2<int>{0, 120}));

    // The tasks arrive after the window was built, so it is refresh() that has to find them.
    // Thirty lines cannot fit into 120 pixels.
    tasks_with(30, 0);
    setting(common, tasks_node, "line_offset", "10");
    window.refresh();
    ASSERT_EQ(window.lines().size(), 30u);
    EXPECT_EQ(window.lines().front()->origin().y, 0) << "taller than the window: not moved";
    // The height stops at the window's own 120, however far the list runs on.
    EXPECT_EQ(window.content_size().height, 120);
}

TEST_F(MiniWindows, TheFourthAndFifthHeadsStandAtTheOriginWithoutTheirPlaces)
{
    // Four opponents give five heads, two more than the three places set below, so the last two
    // fall back to (0, 0).
    level_setting("root/scenes/main/opponents", "opponents", "a; b; c; d");
    auto opponents = std::make_shared<OpponentsSceneObject>();
    scene->add_object(opponents);
    setting(common, race_node, "1_place", "100; 10");
    setting(common, race_node, "2_place", "60; 30");
    setting(common, race_node, "3_place", "140; 40");
    scene->images["gui/interface/small_stairs"] = spot_test::solid(150, 60);
    TaskProgressMiniWindowControl window(scene.get(), race_node, common);
    window.refresh();
    ASSERT_NE(window.stairs(), nullptr);
    ASSERT_EQ(window.heads().size(), 5u);
    EXPECT_EQ(window.heads()[0].position, Point2<int>(100, 10));
    EXPECT_EQ(window.heads()[1].position, Point2<int>(60, 30));
    EXPECT_EQ(window.heads()[2].position, Point2<int>(140, 40));
    EXPECT_EQ(window.heads()[3].position, Point2<int>(0, 0));
    EXPECT_EQ(window.heads()[4].position, Point2<int>(0, 0));
}
