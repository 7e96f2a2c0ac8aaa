// The shared interface helpers: resources and the running scene reached
// along their chains, the task race, the nearest place of a group and the
// payloads of the building events.

#include "game/scene/Helpers.h"

#include "game/base/GameEvents.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/CharacterMoneyRelaxTasks.h"
#include "game/tasks/DuelFoodJobFunTasks.h"
#include "game/tasks/TasksSceneObject.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/resources/GameResources.h"
#include "quobel/gui/ScrollBar.h"

#include "game_framework/resources/FakeResourceLoaders.h"
#include "game_framework/screens/ScreensTestSupport.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
namespace logic = vanto::quobel_game::logic;

namespace {

// A game whose current scene is one field.
class OneSceneGame : public logic::BaseGame {
public:
    // Empty until a test sets it, which is how a game without a scene is represented.
    std::shared_ptr<Scene> current;
};

// Provides an application with a session, and a game and scene that are not connected yet, so each
// test can complete the chain one link at a time.
struct RunningScene : screens_test::GameScreensFixture {
    std::shared_ptr<OneSceneGame> game = std::make_shared<OneSceneGame>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");

    void SetUp() override
    {
        // The base class goes first because sys() and its session belong to the application it
        // sets up.
        GameScreensFixture::SetUp();
        set_game_scene_getter([](logic::BaseGame& g) {
            // The getter receives any game, so another class yields no scene instead of a bad
            // cast.
            auto* one = dynamic_cast<OneSceneGame*>(&g);
            return one ? one->current : nullptr;
        });
    }
    void TearDown() override
    {
        // The getter is global and would otherwise stay in force for later tests.
        set_game_scene_getter(nullptr);
        // Not every test leaves a game attached. Detaching has to come before the base TearDown,
        // while the session can still be reached.
        if (sys().session()->game())
            sys().session()->detach_game();
        GameScreensFixture::TearDown();
    }
};

} // namespace

TEST_F(RunningScene, CurrentSceneFollowsTheApplicationSessionAndGame)
{
    EXPECT_EQ(current_scene(), nullptr) << "no game: the main menu";
    sys().session()->attach_game(game, true);
    EXPECT_EQ(current_scene(), nullptr) << "a game without a scene";
    // The scene is set after the game was attached, so the lookup has to ask the game anew on each
    // call rather than remember the earlier empty answer.
    game->current = scene;
    EXPECT_EQ(current_scene(), scene);

    set_game_scene_getter(nullptr);
    EXPECT_EQ(current_scene(), nullptr) << "no game class told how to find its scene";
}

TEST(CurrentScene, EmptyWithoutAGameApplication)
{
    // The test is meaningful only without an application. The getter below would deliver a scene
    // for any game, so an empty result shows that the chain ends before it.
    ASSERT_EQ(Kivo::gApp, nullptr);
    set_game_scene_getter([](logic::BaseGame&) { return std::make_shared<Scene>("x"); });
    EXPECT_EQ(current_scene(), nullptr);
    set_game_scene_getter(nullptr);
}

TEST(Resources, GettersFollowObjectSceneGameAndSession)
{
    auto scene = std::make_shared<Scene>("main");
    auto object = std::make_shared<TasksSceneObject>();
    // This object is never added to a scene and stays the counterexample to the end: it finds
    // nothing even when the rest of the chain is complete.
    auto loose = std::make_shared<TasksSceneObject>();
    scene->add_object(object);
    EXPECT_EQ(get_game_resources(*scene), nullptr);
    EXPECT_EQ(get_game_resources(*object), nullptr);
    EXPECT_EQ(get_game_resources(*loose), nullptr);
    EXPECT_EQ(get_scene_resources(*object), nullptr);
    EXPECT_EQ(get_scene_resources(*loose), nullptr);

    auto resources = std::make_shared<SceneResourcesObject>();
    scene->add_object(resources);
    // Scene resources need only the scene, so they are found here although no game or session
    // exists yet.
    EXPECT_EQ(get_scene_resources(*scene), resources);
    EXPECT_EQ(get_scene_resources(*object), resources);

    logic::BaseGameSession session;
    auto game_resources = std::make_shared<vanto::quobel_game::GameResources>("data", "data_en", "fonts", "gui",
                                                                              "sounds");
    session.set_resources(game_resources);
    auto game = std::make_shared<logic::BaseGame>();
    // The scene is now in a game, but the link from the game to the session is still missing.
    game->add_object(scene);
    EXPECT_EQ(get_game_resources(*game), nullptr) << "the game is in no session";
    session.attach_game(game, false);
    EXPECT_EQ(get_game_resources(*game), game_resources);
    EXPECT_EQ(get_game_resources(*scene), game_resources);
    EXPECT_EQ(get_game_resources(*object), game_resources);
    EXPECT_EQ(get_game_resources(*loose), nullptr);
    // The session and the game are locals, so they are separated before either is destroyed.
    session.detach_game();
}

TEST(TaskRace, OpponentProgressFromTheDaysOfItsPlace)
{
    // Places count from 1: the opponent in first place needs 4 days, the one in second place 6.
    const std::vector<float> days{4.0f, 6.0f};
    struct Case {
        const char* name;
        float elapsed;
        int place;
        float progress;
    };
    // Progress is the elapsed time divided by the days of the place, kept within 0 and 1: 2 of 4
    // days is 0.5, and 5 of 4 days is cut to 1. Places 0, 3 and 5 have no entry and count as
    // finished even after half a day.
    const Case cases[] = {
        {"first place, half way", 2.0f, 1, 0.5f},
        {"first place, done", 5.0f, 1, 1.0f},
        {"exactly on time", 4.0f, 1, 1.0f},
        {"second place", 3.0f, 2, 0.5f},
        {"no place counts as finished", 0.5f, 0, 1.0f},
        {"a place beyond the list has no limit and counts as finished", 0.5f, 3, 1.0f},
        {"a place far beyond the list, finished too", 0.5f, 5, 1.0f},
        {"not started yet", -1.0f, 1, 0.0f},
        {"at the start", 0.0f, 2, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(opponent_progress(c.elapsed, c.place, days), c.progress) << c.name;
    EXPECT_EQ(opponent_progress(-1.0f, 1, {0.0f}), 0.0f) << "zero days before the start: no division by zero";
    // With zero days the opponent is finished at the moment of the start, whereas the case above
    // with 6 days is at 0 then.
    EXPECT_EQ(opponent_progress(0.0f, 1, {0.0f}), 1.0f);
}

TEST(TaskRace, HeroProgressIsTheShareOfCompleteTasks)
{
    std::vector<std::shared_ptr<BaseTaskSceneObject>> tasks;
    // An empty list counts as complete, which also avoids dividing by zero.
    EXPECT_EQ(task_list_progress(tasks), 1.0f);
    // One of three tasks is complete, and it is neither the first nor the last, so the whole list
    // has to be counted.
    for (bool complete : {false, true, false}) {
        tasks.push_back(std::make_shared<GetJobTaskSceneObject>("set", "t"));
        tasks.back()->complete = complete;
    }
    EXPECT_FLOAT_EQ(task_list_progress(tasks), 1.0f / 3.0f);

    Scene scene("main");
    EXPECT_EQ(hero_task_progress(scene), 1.0f) << "no task list";
    scene.add_object(std::make_shared<TasksSceneObject>());
    EXPECT_EQ(hero_task_progress(scene), 1.0f) << "an empty task list";
}

TEST(TaskRace, PlacesAreByProgressAndTiesKeepTheOpponentsFirst)
{
    // The old entry has to disappear, because the function replaces the contents of the output and
    // does not append to them.
    std::vector<std::string> out{"stale"};
    // All are level, so the input order survives; the hero loses ties because he is passed last.
    order_task_places({{"ann", 0.5f}, {"bob", 0.5f}, {"hero", 0.5f}}, out);
    EXPECT_EQ(out, (std::vector<std::string>{"ann", "bob", "hero"}));
    // bob with 0.9 and the hero with 0.5 move ahead, while ann and cid, both at 0.2, keep their
    // order.
    order_task_places({{"ann", 0.2f}, {"bob", 0.9f}, {"cid", 0.2f}, {"hero", 0.5f}}, out);
    EXPECT_EQ(out, (std::vector<std::string>{"bob", "hero", "ann", "cid"}));

    // A scene without opponents has the hero alone in the race.
    Scene scene("main");
    compute_task_places(scene, out);
    EXPECT_EQ(out, (std::vector<std::string>{"hero"}));
    // hero_place() counts from 0, unlike the places passed to opponent_progress().
    EXPECT_EQ(hero_place(scene), 0u);
}

TEST(Places, NearestReachablePointWinsAndTheFirstOfEquals)
{
    // A negative distance marks a place that cannot be reached, so "d" is never chosen although -1
    // is the smallest number. Zero is a valid distance, so "e" beats "a". "b" and "c" are equal to
    // test the tie.
    const std::map<std::string, float> distances{{"a", 30.0f}, {"b", 10.0f}, {"c", 10.0f}, {"d", -1.0f},
                                                 {"e", 0.0f}};
    // at() throws for an unknown name, so each candidate has to be in the map.
    const auto distance = [&](const std::string& name) { return distances.at(name); };
    struct Case {
        std::vector<std::string> candidates;
        const char* nearest;
    };
    // Swapping "b" and "c" changes the winner, so the order of the candidates decides a tie and
    // not the name. Without a reachable candidate the result is the empty name.
    const Case cases[] = {
        {{"a", "b", "c"}, "b"}, {{"a", "c", "b"}, "c"}, {{"d", "a"}, "a"},
        {{"d"}, ""},            {{}, ""},               {{"a", "e"}, "e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearest_place(c.candidates, distance), c.nearest) << c.candidates.size();
}

TEST(BuildingEvents, BuildersCarryTheirIdentifiersAndPayloads)
{
    auto screen = std::make_shared<vanto::quobel::Control>();
    const BuildingScreenAction opening = make_building_screen_opening_action("shop", "shops", screen);
    const BuildingScreenAction opened = make_building_screen_opened_action("shop", "shops", screen);
    const BuildingScreenAction closing = make_building_screen_closing_action("shop", "shops");
    const BuildingScreenAction closed = make_building_screen_closed_action("shop", "shops");
    // The four actions share one type and differ by their id, so the table pairs each with the id
    // it has to carry. It holds pointers, and the actions stay alive as locals for the whole test.
    const std::pair<const BuildingScreenAction*, const vanto::NameId*> screens[] = {
        {&opening, &building_screen_opening_id},
        {&opened, &building_screen_opened_id},
        {&closing, &building_screen_closing_id},
        {&closed, &building_screen_closed_id},
    };
    for (const auto& [action, id] : screens) {
        EXPECT_EQ(action->id, *id);
        EXPECT_EQ(action->screen_name, "shop");
        EXPECT_EQ(action->screen_group, "shops");
    }
    EXPECT_EQ(opening.screen, screen);
    EXPECT_EQ(opened.screen, screen);
    // The closing builder takes no screen, so the field stays empty.
    EXPECT_EQ(closing.screen, nullptr);

    const StatParamEffectAction stat = make_get_stat_param_effect_action("morale");
    EXPECT_EQ(stat.id, get_stat_param_effect_id);
    EXPECT_EQ(stat.stat, "morale");
    const HeroBeginMovingAction moving = make_hero_begin_moving_action("taverna");
    EXPECT_EQ(moving.id, hero_begin_moving_to_building_id);
    EXPECT_EQ(moving.building, "taverna");
}

namespace {

// Game resources over the images of `files` under <base>/gui.
std::shared_ptr<vanto::quobel_game::GameResources> gui_images(const platform_test::ScratchFolder& scratch,
                                                               const std::string& base,
                                                               const std::vector<std::string>& files)
{
    // A failed write is only expected against, because the ASSERT macros of GoogleTest return
    // without a value and cannot be used in a function that returns one.
    for (const std::string& file : files)
        EXPECT_TRUE(platform_test::WriteFileBytes(scratch / (base + "/gui/buttons/scroll_bar/" + file + ".png"), ""));
    // The base is a relative path, so the caller has to make the scratch folder the current
    // directory first.
    auto resources = std::make_shared<vanto::quobel_game::GameResources>(
        base, base + "_en", "fonts", "gui", "sounds", std::make_shared<resources_test::FakeLoaders>());
    resources->load();
    resources->load_all();
    return resources;
}

} // namespace

TEST(ScrollBarLook, VerticalBarsTakeTheGameImagesWhenTheNormalOnesExist)
{
    using vanto::quobel::ScrollBarControl;
    platform_test::ScratchFolder scratch;
    const std::string before = platform::CurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory(scratch.path()));
    // All three parts have normal, active and selected images, but none has a disabled one.
    const std::vector<std::string> without_disabled{
        "scroll_up_normal", "scroll_down_normal", "scroll_normal",   "scroll_up_active", "scroll_down_active",
        "scroll_active",    "scroll_up_selected", "scroll_down_selected", "scroll_selected"};
    auto full = gui_images(scratch, "full", without_disabled);
    // Both arrows have their normal image, but the thumb has only an active one. This shows that a
    // single missing normal image is enough to reject the whole set.
    auto no_thumb = gui_images(scratch, "no_thumb", {"scroll_up_normal", "scroll_down_normal", "scroll_active"});
    // Images are compared by address. The raw pointers are used only while full, which holds the
    // resources, is still alive.
    const auto image = [&](const char* name) { return full->get_image(std::string("buttons/scroll_bar/") + name).get(); };

    ScrollBarControl bar(ScrollBarControl::vertical);
    init_scroll_bar(bar, full.get());
    // Without this check two null pointers would compare equal below and prove nothing.
    ASSERT_NE(image("scroll_up_normal"), nullptr);
    // The decrease arrow takes the "up" images and the increase arrow the "down" images.
    EXPECT_EQ(bar.decrease_arrow().normal_image(), image("scroll_up_normal"));
    EXPECT_EQ(bar.increase_arrow().active_image(), image("scroll_down_active"));
    EXPECT_EQ(bar.thumb().selected_image(), image("scroll_selected"));
    EXPECT_EQ(bar.thumb().normal_image(), image("scroll_normal"));
    EXPECT_EQ(bar.decrease_arrow().disabled_image(), nullptr) << "missing disabled images are set empty";
    EXPECT_EQ(bar.increase_arrow().disabled_image(), nullptr);
    EXPECT_EQ(bar.thumb().disabled_image(), nullptr);

    // Without the normal thumb the bar gets its own look back.
    init_scroll_bar(bar, no_thumb.get());
    ASSERT_NE(bar.decrease_arrow().normal_image(), nullptr);
    EXPECT_NE(bar.decrease_arrow().normal_image(), image("scroll_up_normal"));
    // The thumb's disabled image was empty after the first call, so its return shows that the
    // bar's own look replaced the game images and was not mixed with them.
    EXPECT_NE(bar.thumb().disabled_image(), nullptr);
    init_scroll_bar(bar, nullptr);
    EXPECT_NE(bar.thumb().normal_image(), nullptr);

    ScrollBarControl horizontal(ScrollBarControl::horizontal);
    // The look is noted before the call, since a horizontal bar has to keep it even when every
    // normal image is available.
    const Kivo::Image* arrow_look = horizontal.decrease_arrow().normal_image();
    const Kivo::Image* thumb_look = horizontal.thumb().active_image();
    init_scroll_bar(horizontal, full.get());
    EXPECT_EQ(horizontal.decrease_arrow().normal_image(), arrow_look);
    EXPECT_EQ(horizontal.thumb().active_image(), thumb_look);
    platform::SetCurrentDirectory(before);
}
