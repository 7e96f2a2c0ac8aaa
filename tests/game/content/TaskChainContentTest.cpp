// The town level's chain of task sets, followed from the start set through
// each set's "activate_task_set": it ends in the free-play set, meets every
// kind of task the game knows, keeps the quickest rival racing for a week
// of game days and nobody racing the free play, and every task it makes
// tells the player what to do in words (no text key, no placeholder left in
// its line); the race window shows each racer's colour round his faculty
// icon.

#include "game/base/GamePaths.h"
#include "game/design/ValueSelecters.h"
#include "game/interface/SkinLookups.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/SpendingNewsTasks.h"

#include "LayoutCheck.h"
#include "LoadedTownLevel.h"
#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "game_framework/NamedProperties.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/ValueText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;

namespace {

// The town level with its level file read, as the game reads it when the
// town loads.
using TaskChainContent = game_content_test::LoadedTownLevelFile;

const std::string sets_path = "root/scenes/main/tasks/";

struct ChainSet {
    std::string name;
    std::vector<std::string> tasks;
    float quickest_rival_days = 0.0f;
};

// The sets in the order the game plays them; a set named twice ends the walk.
std::vector<ChainSet> chain()
{
    std::vector<ChainSet> sets;
    std::set<std::string> seen;
    vanto::quobel::QuobelPropertyHolder params("root/scenes/main/params", "main");
    std::string name = params.text("start_task_set", "");
    while (!name.empty() && seen.insert(name).second) {
        vanto::quobel::QuobelPropertyHolder tasks(sets_path + name + "/tasks", "main");
        ChainSet set{name, vanto::properties::split_list(tasks.text("tasks", "")),
                     tasks.get_float("opponent_days_1", 1.0f)};
        sets.push_back(set);
        vanto::quobel::QuobelPropertyHolder on_complete(sets_path + name + "/on_complete", "main");
        name.clear();
        for (const std::string& action : vanto::properties::split_list(on_complete.text("actions", "")))
            if (action.rfind("activate_task_set", 0) == 0)
                name = vanto::quobel::QuobelPropertyHolder(sets_path + set.name + "/on_complete/" + action, "main")
                           .text("name", "");
    }
    return sets;
}

std::vector<std::string> every_task_kind()
{
    std::vector<std::string> kinds;
    auto list = std::dynamic_pointer_cast<vanto::properties::StringListPropertyValueSelecter>(
        make_task_kinds_selecter());
    if (list)
        for (std::size_t i = 0; i < list->count(); ++i)
            kinds.push_back(list->item(i));
    return kinds;
}

} // namespace

TEST_F(TaskChainContent, TheChainMeetsEveryKindOfTaskOverAWeekAndEndsInFreePlay)
{
    const std::vector<ChainSet> sets = chain();
    ASSERT_GE(sets.size(), 2u);
    EXPECT_EQ(sets.back().tasks, std::vector<std::string>{"have_fun"}) << "the last set is the town's free play";

    std::map<std::string, std::string> first_set_of_kind;
    float rival_days = 0.0f;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const ChainSet& set = sets[i];
        EXPECT_FALSE(set.tasks.empty()) << set.name;
        // The task list shows six lines above its exit button.
        EXPECT_LE(set.tasks.size(), 6u) << set.name;
        // The rivals never finish the free play.
        if (i + 1 < sets.size())
            rival_days += set.quickest_rival_days;
        for (const std::string& id : set.tasks) {
            EXPECT_NE(create_task(set.name, id), nullptr) << set.name << " names " << id;
            first_set_of_kind.emplace(task_kind(id), set.name);
        }
    }
    const std::vector<std::string> kinds = every_task_kind();
    ASSERT_FALSE(kinds.empty());
    for (const std::string& kind : kinds) {
        EXPECT_NE(create_task("any", kind), nullptr) << kind;
        EXPECT_TRUE(first_set_of_kind.count(kind) != 0) << "no set of the chain asks for " << kind;
    }
    EXPECT_GE(rival_days, 7.0f) << "the quickest rival races through the chain in under a week";
}

// The free play's race window: a rival whose days have run out stands at
// the finish flag while the hero, whose fun is never done, stays at the
// start, as if beaten at enjoying the town.  Every place's days, in either
// mode, outlast any game a player plays (ten years of game days).
TEST_F(TaskChainContent, NobodyRacesTheFreePlay)
{
    const std::vector<ChainSet> sets = chain();
    ASSERT_FALSE(sets.empty());
    vanto::quobel::QuobelPropertyHolder tasks(sets_path + sets.back().name + "/tasks", "main");
    for (const std::string mode : {"", "hardcore_"})
        for (int place = 1; place <= 4; ++place) {
            const std::string key = mode + "opponent_days_" + std::to_string(place);
            EXPECT_GE(tasks.get_float(key, 0.0f), 3650.0f) << sets.back().name << ": " << key;
        }
}

TEST_F(TaskChainContent, EveryTaskOfTheChainTellsThePlayerWhatToDo)
{
    for (const ChainSet& set : chain()) {
        for (const std::string& id : set.tasks) {
            std::shared_ptr<BaseTaskSceneObject> task = create_task(set.name, id);
            ASSERT_NE(task, nullptr) << set.name << " names " << id;
            scene->add_object(task);
            const std::u16string line = task->description();
            std::string shown;
            for (const char16_t c : line)
                shown += c < 128 ? static_cast<char>(c) : '?';
            EXPECT_FALSE(line.empty()) << set.name << "/" << id;
            EXPECT_EQ(line.find(u'%'), std::u16string::npos) << set.name << "/" << id << ": " << shown;
            EXPECT_EQ(line.find(u"root/"), std::u16string::npos) << set.name << "/" << id << ": " << shown;
            // A line that sends the player "at the" somewhere names the
            // building the task's place stands for, as the map and the
            // building's tab call it.
            // A spending task's target is a key of its own: its places are
            // the buildings of its list, and the line names the first.
            std::string place = task->target_name();
            if (const auto spend = std::dynamic_pointer_cast<SpendMoneyTaskSceneObject>(task))
                place = spend->buildings.empty() ? std::string() : spend->buildings.front();
            const std::size_t at = line.find(u" at the ");
            if (at != std::u16string::npos && !place.empty()) {
                std::u16string building = skin_text("root/building_names/@" + place);
                std::u16string named = line.substr(at + 8, building.size());
                for (std::u16string* text : {&building, &named})
                    for (char16_t& c : *text)
                        c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
                EXPECT_EQ(named, building) << set.name << "/" << id << ": " << shown;
            }
            scene->remove_object(task.get());
        }
    }
}

namespace {

// The opaque pixels of a picture: from its first opaque column and row to
// its last, as offsets from the picture's centre, where the race window
// centres its balls, icons and heads.
struct Opaque {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

Opaque opaque_of(const std::shared_ptr<Kivo::Image>& image)
{
    const auto pixels = std::dynamic_pointer_cast<Kivo::MemoryImage>(image);
    if (!pixels)
        return Opaque{};
    const layout_check::Rect box = layout_check::opaque_box(*pixels);
    const int x = box.x - pixels->GetWidth() / 2, y = box.y - pixels->GetHeight() / 2;
    return Opaque{x, y, x + box.width, y + box.height};
}

} // namespace

// The race window: each line's ball shows its racer's colour, the hero's
// green or a rival's pink, round the faculty icon drawn on it, and the balls
// of neighbouring lines keep apart.
TEST_F(TaskChainContent, TheRaceShowsEachRacersColourRoundHisFacultyIcon)
{
    const std::string pictures = "gui/windows/task_progress/";
    vanto::quobel::QuobelPropertyHolder faculties("root/common/faculties", vanto::quobel::common_property_manager_id);
    const std::vector<std::string> names = vanto::properties::split_list(faculties.text("faculties", ""));
    ASSERT_FALSE(names.empty());
    int ball_height = 0;
    for (const char* ball_name : {"green_ball", "pink_ball"}) {
        SCOPED_TRACE(ball_name);
        const auto ball = scene->scene_image(pictures + ball_name);
        ASSERT_TRUE(ball);
        ball_height = std::max(ball_height, ball->GetHeight());
        const Opaque ring = opaque_of(ball);
        for (const std::string& faculty : names) {
            const auto icon = resources->get_image("make_character/icons/faculty/" + faculty + "_normal");
            ASSERT_TRUE(icon) << faculty;
            const Opaque disc = opaque_of(icon);
            // A ring of at least four pixels all round.
            EXPECT_GE(ring.width(), disc.width() + 8) << faculty;
            EXPECT_GE(ring.height(), disc.height() + 8) << faculty;
        }
    }
    vanto::quobel::QuobelPropertyHolder window("root/gui/game_screens/task_progress",
                                               vanto::quobel::common_property_manager_id);
    for (int k = 1; k < 5; ++k) {
        const int above = window.get_point("line_pos_" + std::to_string(k), {0, 0}).y;
        const int below = window.get_point("line_pos_" + std::to_string(k + 1), {0, 0}).y;
        EXPECT_GE(below - above, ball_height) << "lines " << k << " and " << k + 1;
    }
}

// At the start of the race (and at every place of it) a racer's head rides
// at least 50 px right of his ball's centre; the sample's heads are at most
// 44 px wide, so the ball and the faculty icon on it end 28 px right of
// their centre at the most, or the head covers their right edge.
TEST_F(TaskChainContent, TheRaceLeavesEachBallAndFacultyIconClearOfTheHeadBesideIt)
{
    const int reach = 50 - 44 / 2;
    for (const char* ball_name : {"green_ball", "pink_ball"}) {
        const auto ball = scene->scene_image(std::string("gui/windows/task_progress/") + ball_name);
        ASSERT_TRUE(ball) << ball_name;
        EXPECT_LE(opaque_of(ball).right, reach) << ball_name;
    }
    vanto::quobel::QuobelPropertyHolder faculties("root/common/faculties", vanto::quobel::common_property_manager_id);
    const std::vector<std::string> names = vanto::properties::split_list(faculties.text("faculties", ""));
    ASSERT_FALSE(names.empty());
    for (const std::string& faculty : names) {
        const auto icon = resources->get_image("make_character/icons/faculty/" + faculty + "_normal");
        ASSERT_TRUE(icon) << faculty;
        EXPECT_LE(opaque_of(icon).right, reach) << faculty;
    }
}
