// The town scene: depth order, typed slots, the building index, delayed
// actions, the freeze while its resources load, its saved form, and the map
// input handler.

#include "game/scene/MapInput.h"
#include "game/scene/Scene.h"
#include "game/session/Game.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneResources.h"

#include "game/catalogues/Catalogues.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapObjects.h"
#include "game/tutorial/TutorialSceneObject.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/resources/ResourcesLoader.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace vanto::quobel_game::vor_lane;
using vanto::math::Point2;
using vanto::quobel_game::NamedProperties;
namespace logic = vanto::quobel_game::logic;

namespace {

// The area is half-open: x0 and y0 lie inside, x1 and y1 outside. The default covers 0 to 99 on
// both axes, so a probe made without an area is hit at {1, 1} and missed at {200, 200}.
struct Rect {
    int x0 = 0, y0 = 0, x1 = 100, y1 = 100;
    bool contains(const Point2<int>& p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
};

// A clickable map object over a rectangle that logs what the input handler
// and the scene ask of it.
struct Probe : MaterialSceneObject {
    // The level is set here, before the probe can join a scene, because add_object files an object
    // by the level it has at that moment.
    Probe(std::string name, int level, std::vector<std::string>& log_, Rect area_ = {})
        : MaterialSceneObject(std::move(name)), log(log_), area(area_)
    {
        set_deep_level(level);
    }
    bool hit_test(const Point2<int>& p) const override { return area.contains(p); }
    void on_over() override { log.push_back("over " + name()); }
    void on_leave() override { log.push_back("leave " + name()); }
    void on_click(const Point2<int>&) override { log.push_back("click " + name()); }
    void on_release(const Point2<int>&) override { log.push_back("release " + name()); }
    // Counting comes on top of the base update, which still runs, so a probe behaves like an
    // ordinary map object while the tests see how often the scene reached it.
    void on_update(float dt) override
    {
        ++updates;
        MaterialSceneObject::on_update(dt);
    }
    // Held by reference: several probes write to one list, which is what lets a test compare the
    // order of events between objects.
    std::vector<std::string>& log;
    Rect area;
    int updates = 0;
};

// Gives a building a plain rectangle to be hit in. It logs nothing, since the building tests ask
// the scene for answers instead of watching calls.
struct ProbeBuilding : BuildingSceneObject {
    ProbeBuilding(std::string name, int level, Rect area_) : BuildingSceneObject(std::move(name)), area(area_)
    {
        set_deep_level(level);
    }
    bool hit_test(const Point2<int>& p) const override { return area.contains(p); }
    Rect area;
};

// Derives from SceneObject directly, so it stands for the scene objects that are not map objects.
// A count is kept, not a flag, so that being told twice shows up as 2.
struct ResourceWatcher : SceneObject {
    void on_resources_loaded() override { ++told; }
    int told = 0;
};

// Keeps the order of the list, so comparing the result with a list of names checks the depth order
// as well as the membership.
std::vector<std::string> scene_names(const std::vector<std::shared_ptr<MaterialSceneObject>>& list)
{
    std::vector<std::string> out;
    for (const auto& object : list)
        out.push_back(object->name());
    return out;
}

// A running session whose game holds the active scene "main" with its
// resources object (an empty folder: loaded at once).
struct LiveScene : ::testing::Test {
    // The scene gets its resources object and the game its scene before the game is attached. The
    // two handlers are added last, so fired and cursors hold what the tests cause and not what the
    // attach may have sent.
    LiveScene()
    {
        scene->add_object(resources);
        game->add_object(scene);
        session.attach_game(game, true);
        session.dispatcher().add_handler(logic::custom_action_id, [this](const logic::BaseAction& a) {
            // The cast relies on the id the handler is registered for: an action sent under
            // custom_action_id has to be a CustomAction.
            const auto& custom = static_cast<const logic::CustomAction&>(a);
            // The name is noted before the hook runs, so fired keeps the order of firing even when
            // the hook queues something new. The hook is optional, and calling an empty
            // std::function would throw.
            fired.push_back(custom.properties.name());
            if (on_fired)
                on_fired(custom.properties);
        });
        session.dispatcher().add_handler(vanto::quobel_game::set_cursor_id, [this](const logic::BaseAction& a) {
            cursors.push_back(static_cast<const logic::SetCursorAction&>(a).name);
        });
    }
    // The body runs while the members still exist, so whatever the detach calls back can still
    // write to log, fired and cursors.
    ~LiveScene() override { session.detach_game(); }

    // Probes of equal level keep the order of these calls, so the later one lies on top. The scene
    // holds the probe as well, so a test that needs no handle may drop the result.
    std::shared_ptr<Probe> probe(const std::string& name, int level, Rect area = {})
    {
        auto object = std::make_shared<Probe>(name, level, log, area);
        scene->add_object(object);
        return object;
    }
    // Fetches the scene's handler as its concrete type. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    InputHandler& input()
    {
        auto* handler = dynamic_cast<InputHandler*>(scene->input_handler().get());
        EXPECT_NE(handler, nullptr);
        return *handler;
    }

    logic::BaseGameSession session;
    // A plain BaseGame and not the town's Game: the scene's own running flag then decides, which
    // is why tests on this fixture can stop the game with set_game_running.
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");
    std::shared_ptr<SceneResourcesObject> resources = std::make_shared<SceneResourcesObject>();
    std::vector<std::string> log;
    std::vector<std::string> fired;
    std::vector<std::string> cursors;
    // Called for each custom action after its name was recorded; left empty by tests that only
    // read fired.
    std::function<void(const NamedProperties&)> on_fired;
};

} // namespace

// ---- depth order ------------------------------------------------------------

TEST(SceneDepth, ObjectsAreFiledAscendingAndEqualLevelsKeepTheirOrderOfAddition)
{
    // The expected order runs from the lowest level to the highest, with later additions behind
    // earlier ones of the same level.
    struct Case {
        std::vector<std::pair<const char*, int>> added;
        std::vector<std::string> order;
    };
    // In the first row c at 3 goes before a and b although it came last, and a stays before b
    // because both are at 5. The second row adds d at 5, which lands behind b. The third shows
    // that a negative level sorts below 1.
    const Case cases[] = {
        {{{"a", 5}, {"b", 5}, {"c", 3}}, {"c", "a", "b"}},
        {{{"a", 5}, {"b", 5}, {"c", 3}, {"d", 5}}, {"c", "a", "b", "d"}},
        {{{"a", 1}, {"b", -2}, {"c", 9}, {"d", 1}}, {"b", "a", "d", "c"}},
    };
    for (const Case& c : cases) {
        // Declared before the scene, so it is destroyed after it and outlives the probes that
        // refer to it.
        std::vector<std::string> log;
        auto scene = std::make_shared<Scene>("main");
        for (const auto& [name, level] : c.added)
            scene->add_object(std::make_shared<Probe>(name, level, log));
        EXPECT_EQ(scene_names(scene->depth_list()), c.order);
    }
}

TEST(SceneDepth, ReorderMovesAnObjectOnlyWhenItPassedANeighbour)
{
    struct Case {
        const char* moved;
        int new_level;
        std::vector<std::string> order;
    };
    // Start: a 1, b 3, c 3, d 5.
    const Case cases[] = {
        {"a", 4, {"b", "c", "a", "d"}},  // above its successors: behind every lower or equal level
        {"a", 3, {"a", "b", "c", "d"}},  // equal to its successor: stays
        {"b", 2, {"a", "b", "c", "d"}},  // passes nobody
        {"c", 0, {"c", "a", "b", "d"}},  // below its predecessors
        {"d", 3, {"a", "b", "c", "d"}},  // equal to its predecessor: stays
        {"b", 7, {"a", "c", "d", "b"}},
    };
    // Each case starts from a new scene, so the moves do not add up. In the last one b goes from 3
    // to 7, past c at 3 and d at 5, and ends at the back.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.moved) + " to " + std::to_string(c.new_level));
        std::vector<std::string> log;
        auto scene = std::make_shared<Scene>("main");
        std::map<std::string, std::shared_ptr<Probe>> by_name;
        for (const auto& [name, level] : {std::pair{"a", 1}, {"b", 3}, {"c", 3}, {"d", 5}}) {
            by_name[name] = std::make_shared<Probe>(name, level, log);
            scene->add_object(by_name[name]);
        }
        Probe& moved = *by_name[c.moved];
        // The new level has to be in place before the scene is asked to reorder, since the
        // object's place is worked out from its level and those of its neighbours.
        moved.set_deep_level(c.new_level);
        scene->reorder_object(static_cast<MaterialSceneObject&>(moved));
        EXPECT_EQ(scene_names(scene->depth_list()), c.order);
    }
}

// The picture and the jobs object are added between a and b, so the list has to skip them without
// disturbing the order of the two probes.
TEST(SceneDepth, OnlyClickableObjectsAreInTheDepthListAndRemovalTakesThemOut)
{
    std::vector<std::string> log;
    auto scene = std::make_shared<Scene>("main");
    auto a = std::make_shared<Probe>("a", 0, log);
    auto b = std::make_shared<Probe>("b", 0, log);
    scene->add_object(a);
    scene->add_object(std::make_shared<RenderableSceneObject>("picture"));
    scene->add_object(std::make_shared<JobsSceneObject>());
    scene->add_object(b);
    EXPECT_EQ(scene_names(scene->depth_list()), (std::vector<std::string>{"a", "b"}));
    // The local pointer keeps the probe alive after its removal, so it can be handed to
    // reorder_object below as an object the scene no longer files.
    scene->remove_object(a.get());
    EXPECT_EQ(scene_names(scene->depth_list()), (std::vector<std::string>{"b"}));
    scene->reorder_object(static_cast<MaterialSceneObject&>(*a)); // not in the list: nothing
    EXPECT_EQ(scene_names(scene->depth_list()), (std::vector<std::string>{"b"}));
}

// ---- typed slots and buildings ---------------------------------------------------------

TEST(SceneSlots, ASecondHeroReplacesTheSlotAndRemovingEitherEmptiesIt)
{
    // Pass 0 removes the first hero and pass 1 the second, each on a new scene. The slot ends
    // empty both times: removing the first clears it although it held the second, and removing the
    // second does not bring the first back.
    for (int removed = 0; removed < 2; ++removed) {
        auto scene = std::make_shared<Scene>("main");
        auto first = std::make_shared<HeroSceneObject>();
        auto second = std::make_shared<HeroSceneObject>();
        scene->add_object(first);
        EXPECT_EQ(scene->hero(), first);
        scene->add_object(second);
        EXPECT_EQ(scene->hero(), second);
        scene->remove_object(removed == 0 ? first.get() : second.get());
        EXPECT_EQ(scene->hero(), nullptr) << "removed the " << (removed == 0 ? "first" : "second");
    }
}

TEST(SceneSlots, EachSingletonLandsInItsOwnSlot)
{
    auto scene = std::make_shared<Scene>("main");
    auto resources = std::make_shared<SceneResourcesObject>();
    auto jobs = std::make_shared<JobsSceneObject>();
    auto goods = std::make_shared<GoodsSceneObject>();
    auto furnitures = std::make_shared<FurnituresSceneObject>();
    auto tasks = std::make_shared<TasksSceneObject>();
    auto duel = std::make_shared<DuelOpponentsSceneObject>();
    auto tutorial = std::make_shared<TutorialSceneObject>();
    // The objects are added through base pointers, so the slot has to be chosen from what the
    // object is at run time and not from the static type of the argument.
    for (std::shared_ptr<logic::BaseSceneObject> o :
         std::initializer_list<std::shared_ptr<logic::BaseSceneObject>>{resources, jobs, goods, furnitures, tasks, duel,
                                                                         tutorial})
        scene->add_object(o);
    EXPECT_EQ(scene->resources(), resources);
    EXPECT_EQ(scene->jobs(), jobs);
    EXPECT_EQ(scene->goods(), goods);
    EXPECT_EQ(scene->furnitures(), furnitures);
    EXPECT_EQ(scene->tasks(), tasks);
    EXPECT_EQ(scene->duel_opponents(), duel);
    EXPECT_EQ(scene->tutorial(), tutorial);
    // No hero and no spells object was added, so these two show that an unfilled slot reads as
    // null and that none of the seven strayed into them.
    EXPECT_EQ(scene->hero(), nullptr);
    EXPECT_EQ(scene->spells(), nullptr);
    // Removing one singleton must clear its own slot and leave the others filled.
    scene->remove_object(goods.get());
    EXPECT_EQ(scene->goods(), nullptr);
    EXPECT_EQ(scene->furnitures(), furnitures);
}

TEST(SceneBuildings, BuildingsAreIndexedByNameAndTheFirstAddedLiveOneUnderThePointWins)
{
    auto scene = std::make_shared<Scene>("main");
    // The two areas overlap from 25 to 49 on both axes. {30, 30} therefore lies in both, {60, 60}
    // only in the bank and {90, 90} in neither.
    auto shop = std::make_shared<ProbeBuilding>("shop", 1, Rect{0, 0, 50, 50});
    auto bank = std::make_shared<ProbeBuilding>("bank", 9, Rect{25, 25, 75, 75}); // drawn on top of the shop
    scene->add_object(shop);
    scene->add_object(bank);
    EXPECT_EQ(scene->building_names(), (std::vector<std::string>{"shop", "bank"}));
    // The lookup gives a plain pointer, and null for a name that is not in the index.
    EXPECT_EQ(scene->find_building("bank"), bank.get());
    EXPECT_EQ(scene->find_building("mill"), nullptr);

    EXPECT_EQ(scene->building_at_point({30, 30}), shop) << "the first added, not the top-most";
    EXPECT_EQ(scene->building_at_point({60, 60}), bank);
    EXPECT_EQ(scene->building_at_point({90, 90}), nullptr);
    // A building counts as live when it is both visible and enabled. Each flag is switched off
    // alone, with visibility restored in between, and each time the search passes over the shop
    // and finds the bank beneath the same point.
    shop->set_visible(false);
    EXPECT_EQ(scene->building_at_point({30, 30}), bank);
    shop->set_visible(true);
    shop->set_enabled(false);
    EXPECT_EQ(scene->building_at_point({30, 30}), bank);

    // Removal has to reach the name lookup, the list of names and the search by point together; a
    // stale entry in one of them would show in the three checks that follow.
    scene->remove_object(bank.get());
    EXPECT_EQ(scene->find_building("bank"), nullptr);
    EXPECT_EQ(scene->building_names(), (std::vector<std::string>{"shop"}));
    EXPECT_EQ(scene->building_at_point({60, 60}), nullptr);
}

// ---- updates and delayed actions ------------------------------------------------------

TEST_F(LiveScene, DelayedActionsFireOnceTheirDelayHasPassed)
{
    // With steps of 0.25 the half second goes to 0.25 and then to exactly 0, and reaching 0 counts
    // as passed. The negative delay is already due at the first update.
    scene->queue_delayed_action(NamedProperties("half"), 0.5f);
    scene->queue_delayed_action(NamedProperties("negative"), -1.0f);
    scene->on_update(0.25f);
    EXPECT_EQ(fired, (std::vector<std::string>{"negative"}));
    scene->on_update(0.25f);
    EXPECT_EQ(fired, (std::vector<std::string>{"negative", "half"}));
    EXPECT_TRUE(scene->delayed_actions().empty());
    // A further update shows that fired actions left the queue and are not sent a second time.
    scene->on_update(1.0f);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(LiveScene, AnActionThatQueuesItselfAgainFiresOncePerUpdate)
{
    // Queues the action again from inside its own firing, which changes the queue while the scene
    // is walking through it.
    on_fired = [this](const NamedProperties& action) {
        if (action.name() == "again")
            scene->queue_delayed_action(action, 0.0f);
    };
    // Update 1 fires again, whose new entry goes behind later (now 1.5). Update 2 fires again and
    // leaves later at 0.5. Update 3 takes later to -0.5 and fires it first, then again. An entry
    // added during an update waits for the next one; with a delay of 0 the update would otherwise
    // not end.
    scene->queue_delayed_action(NamedProperties("again"), 0.0f);
    scene->queue_delayed_action(NamedProperties("later"), 2.5f);
    for (int i = 0; i < 3; ++i)
        scene->on_update(1.0f);
    EXPECT_EQ(fired, (std::vector<std::string>{"again", "again", "later", "again"})) << "front to back";
    ASSERT_EQ(scene->delayed_actions().size(), 1u);
    EXPECT_EQ(scene->delayed_actions().front().action.name(), "again");
}

TEST_F(LiveScene, NothingMovesWhileTheSceneResourcesLoad)
{
    auto object = probe("a", 0);
    ASSERT_TRUE(resources->loader());
    // One image still to be loaded makes the group incomplete, and that alone has to freeze the
    // scene.
    resources->loader()->set_resources(std::vector<vanto::quobel_game::ResourceInfo>{
        {vanto::quobel_game::resource_image, "pending", "no/such/picture.png", false}});
    scene->queue_delayed_action(NamedProperties("soon"), 0.5f);
    // The step of 1.0 is longer than the delay of 0.5, so the action would fire here if the scene
    // were not frozen.
    scene->on_update(1.0f);
    EXPECT_EQ(object->updates, 0);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(scene->delayed_actions().front().delay, 0.5f) << "the delay did not count down";

    resources->loader()->load_next(); // the picture is missing: dropped, the group is complete
    // Object updates and delayed actions resume in the same update: the untouched 0.5 passes at
    // once under a step of 1.0.
    scene->on_update(1.0f);
    EXPECT_EQ(object->updates, 1);
    EXPECT_EQ(fired, (std::vector<std::string>{"soon"}));
}

TEST(SceneUpdate, ASceneWithoutResourcesNeverUpdates)
{
    std::vector<std::string> log;
    auto scene = std::make_shared<Scene>("main");
    auto object = std::make_shared<Probe>("a", 0, log);
    scene->add_object(object);
    // A negative delay is due at the first update that runs, so what holds this action back is the
    // absence of a resources object.
    scene->queue_delayed_action(NamedProperties("x"), -1.0f);
    scene->on_update(1.0f); // no dispatcher is reached either
    EXPECT_EQ(object->updates, 0);
    EXPECT_EQ(scene->delayed_actions().size(), 1u);
}

TEST_F(LiveScene, AnObjectJoiningALoadedSceneIsToldOnceDuringItsActivation)
{
    auto watcher = std::make_shared<ResourceWatcher>();
    // The fixture's group is empty and so already complete, and the object is told within
    // add_object, before an update.
    scene->add_object(watcher);
    EXPECT_EQ(watcher->told, 1);
    EXPECT_FALSE(watcher->waiting_for_resources());
    scene->on_update(0.1f);
    EXPECT_EQ(watcher->told, 1);
    // Leaving and joining again makes the object wait anew, so the count goes to 2.
    scene->remove_object(watcher.get());
    scene->add_object(watcher);
    EXPECT_EQ(watcher->told, 2) << "a new activation tells it again";

    auto picture = std::make_shared<RenderableSceneObject>("picture");
    scene->add_object(picture);
    EXPECT_FALSE(picture->waiting_for_resources()) << "map objects are scene objects too";
}

TEST(SceneObjectWaiting, AnObjectWaitsUntilTheGroupIsCompleteAndRoundingGoesAwayFromZero)
{
    auto scene = std::make_shared<Scene>("main");
    auto resources = std::make_shared<SceneResourcesObject>();
    auto watcher = std::make_shared<ResourceWatcher>();
    // This scene belongs to no game, so the test activates the watcher and updates it by hand,
    // without going through the scene's own update.
    scene->add_object(watcher);
    watcher->activate();
    watcher->on_update(0.0f); // no resources object: keeps waiting
    EXPECT_EQ(watcher->told, 0);
    EXPECT_TRUE(watcher->waiting_for_resources());
    scene->add_object(resources);
    // The resources object is there now, but its group has an image outstanding: the watcher has
    // to look at the completeness of the group and not just at the presence of the object.
    resources->loader()->set_resources(std::vector<vanto::quobel_game::ResourceInfo>{
        {vanto::quobel_game::resource_image, "pending", "no/such/picture.png", false}});
    watcher->on_update(0.0f);
    EXPECT_EQ(watcher->told, 0);
    resources->loader()->load_next();
    // The first of these updates tells the watcher, the second must not tell it again.
    watcher->on_update(0.0f);
    watcher->on_update(0.0f);
    EXPECT_EQ(watcher->told, 1);

    // Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN gives 0, and values beyond
    // the range of int, such as 3e9, stop at its limits. -2147483648 is exactly the lowest int and
    // a float can hold it, so it comes through unchanged.
    const std::pair<float, int> rows[] = {{2.5f, 3},
                                          {-2.5f, -3},
                                          {2.4f, 2},
                                          {-0.4f, 0},
                                          {0.5f, 1},
                                          {std::numeric_limits<float>::quiet_NaN(), 0},
                                          {3e9f, std::numeric_limits<int>::max()},
                                          {-3e9f, std::numeric_limits<int>::min()},
                                          {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()},
                                          {-2147483648.0f, std::numeric_limits<int>::min()}};
    for (const auto& [value, rounded] : rows)
        EXPECT_EQ(round_to_int(value), rounded) << value;

    // ASCII characters keep their values; the bytes 0xC0 and 0xE1 become U+0410 and U+0431 under
    // windows-1251.
    EXPECT_EQ(widen("Ivo 7"), u"Ivo 7");
    EXPECT_EQ(widen("\xC0\xE1"), u"\u0410\u0431") << "the ANSI code page is windows-1251";
    EXPECT_EQ(widen(""), u"");
}

// ---- map input ---------------------------------------------------------------

TEST_F(LiveScene, TheTopMostHitObjectIsHoveredWithLeaveBeforeOver)
{
    // {30, 30} lies in both areas, {10, 10} only in a and {90, 90} in neither, so the four moves
    // enter b, stay, change to a and leave it.
    auto a = probe("a", 0, Rect{0, 0, 50, 50});
    auto b = probe("b", 0, Rect{25, 25, 75, 75}); // added later, same level: on top
    auto& in = input();
    in.move_cursor({30, 30}, false);
    in.move_cursor({31, 31}, false); // within b: nothing again
    in.move_cursor({10, 10}, false);
    in.move_cursor({90, 90}, false);
    EXPECT_EQ(log, (std::vector<std::string>{"over b", "leave b", "over a", "leave a"}));
    EXPECT_EQ(cursors, (std::vector<std::string>{"normal"})) << "the cursor is only set when it changes";
    (void)a;
    (void)b;
}

// A cursor that another part of the game set (a dialog, a mini game, a
// spell screen) is the one the map knows: the next move over an object
// asks for the object's cursor again.
TEST_F(LiveScene, ACursorSetElsewhereIsReplacedByTheNextMoveOverTheMap)
{
    probe("a", 0, Rect{0, 0, 50, 50});
    auto& in = input();
    in.move_cursor({10, 10}, false);
    session.dispatcher().dispatch(logic::SetCursorAction("gather_gold"));
    EXPECT_EQ(in.cursor_name(), "gather_gold");
    // The pointer is still over a, so there is no new hover; the cursor is asked for because the
    // known name, gather_gold, differs from the object's.
    in.move_cursor({11, 11}, false);
    EXPECT_EQ(cursors, (std::vector<std::string>{"normal", "gather_gold", "normal"}));

    // Suspended (a mini game runs), the map follows what is set but asks
    // for nothing; once given back, its move puts the object's cursor back.
    in.set_suspend_count(1);
    session.dispatcher().dispatch(logic::SetCursorAction("teleport"));
    in.move_cursor({12, 12}, false);
    in.set_suspend_count(0);
    in.move_cursor({13, 13}, false);
    EXPECT_EQ(cursors, (std::vector<std::string>{"normal", "gather_gold", "normal", "teleport", "normal"}));
}

TEST_F(LiveScene, AReleaseGoesToThePressedObjectEvenAfterThePointerLeftIt)
{
    auto a = probe("a", 0, Rect{0, 0, 50, 50});
    auto b = probe("b", 0, Rect{60, 0, 100, 50});
    auto& in = input();
    in.move_cursor({10, 10}, false);
    // The click is delivered at the press, not at the release, and the handler remembers a as the
    // pressed object.
    in.on_press(false);
    // A press does not hold the hover: a is left and b entered as usual, while the release that
    // follows still goes to a and uses up the press.
    in.move_cursor({70, 10}, false);
    in.on_release(false);
    in.on_release(false); // no press: the object under the pointer
    EXPECT_EQ(log, (std::vector<std::string>{"over a", "click a", "leave a", "over b", "release a", "release b"}));
    (void)a;
    (void)b;
}

// The handler only watches the objects it hovered and pressed: one that is
// gone since hears nothing more, and the release goes to what is under the
// pointer.
TEST_F(LiveScene, AnObjectGoneSinceItWasHoveredOrPressedHearsNothingMore)
{
    auto a = probe("a", 0, Rect{0, 0, 50, 50});
    auto b = probe("b", 0, Rect{60, 0, 100, 50});
    std::weak_ptr<Probe> watch = a;
    auto& in = input();
    in.move_cursor({10, 10}, false);
    in.on_press(false);
    scene->remove_object(a.get());
    // The scene dropped its reference in the removal and this drops the last one here. If the
    // handler kept a strong reference, the probe would survive and the check below would stop the
    // test.
    a.reset();
    ASSERT_TRUE(watch.expired());
    // No leave is logged for a, since there is nothing left to tell; b is entered directly.
    in.move_cursor({70, 10}, false);
    in.on_release(false);
    EXPECT_EQ(log, (std::vector<std::string>{"over a", "click a", "over b", "release b"}));
    (void)b;
}

TEST_F(LiveScene, HiddenObjectsAreNotHit)
{
    auto a = probe("a", 0);
    auto b = probe("b", 5);
    // b is on top at level 5, so hiding it has to let the search go on to a below, not end it.
    b->set_visible(false);
    EXPECT_EQ(InputHandler::hit_test_topmost(*scene, {1, 1}), a);
    a->set_visible(false);
    EXPECT_EQ(InputHandler::hit_test_topmost(*scene, {1, 1}), nullptr);
}

TEST_F(LiveScene, ASuspendedHandlerOrAGameNotRunningOrAHandledEventChangesNothing)
{
    probe("a", 0);
    struct Case {
        const char* what;
        int suspend;
        bool running;
        bool handled;
    };
    // Each row spoils one of the three conditions and leaves the other two as they should be, so
    // each is shown to be enough by itself.
    const Case cases[] = {{"suspended", 1, true, false}, {"not running", 0, false, false}, {"handled", 0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        cursors.clear();
        auto& in = input();
        in.set_suspend_count(c.suspend);
        scene->set_game_running(c.running);
        in.move_cursor({1, 1}, c.handled);
        in.on_press(c.handled);
        in.on_release(c.handled);
        EXPECT_TRUE(log.empty());
        // Both settings go back to normal, so the next row is judged on its own condition alone.
        in.set_suspend_count(0);
        scene->set_game_running(true);
    }
    EXPECT_TRUE(cursors.empty());
}

// A move that a control over the map took, straight from an object, leaves
// the object; the next move over the map enters it again.
TEST_F(LiveScene, AMoveOntoAControlOverTheMapLeavesTheHoveredObject)
{
    probe("a", 0, Rect{0, 0, 50, 50});
    auto& in = input();
    in.move_cursor({10, 10}, false);
    // A handled move leaves a even though {20, 20} is still inside its area. The second handled
    // move finds nothing hovered and logs nothing.
    in.move_cursor({20, 20}, true);
    in.move_cursor({21, 21}, true);
    in.move_cursor({30, 30}, false);
    EXPECT_EQ(log, (std::vector<std::string>{"over a", "leave a", "over a"}));

    // Over a building's screen the object stays hovered: the screen's own
    // controls preview on the HUD's bars, which its leave would clear.
    log.clear();
    scene->set_visited_building("colledge");
    in.move_cursor({31, 31}, true);
    EXPECT_TRUE(log.empty());
    scene->set_visited_building("");
}

TEST_F(LiveScene, WhileTheGameIsNotRunningTheCursorFallsBackAndTheHoveredObjectIsKept)
{
    auto a = std::make_shared<Probe>("a", 0, log);
    scene->add_object(a);
    auto& in = input();
    in.move_cursor({1, 1}, false);
    const std::string own_cursor = a->cursor();
    scene->set_game_running(false);
    // {200, 200} is outside a, so a running game would log a leave here.
    in.move_cursor({200, 200}, false);
    scene->set_game_running(true);
    // Back inside a, the hover that was kept makes a new over unnecessary, but the object's own
    // cursor has to be in force again.
    in.move_cursor({2, 2}, false); // still a: no new over
    EXPECT_EQ(log, (std::vector<std::string>{"over a"}));
    EXPECT_EQ(in.cursor_name(), own_cursor);
}

TEST(SceneRunning, ASceneOfTheTownsGameFollowsTheGamesRunningFlag)
{
    auto game = std::make_shared<Game>();
    auto scene = std::make_shared<Scene>("main");
    game->add_object(scene);
    // For a scene inside a Game the setter has no effect on the answer, which is read from the
    // game's flag. The same is tried the other way round below, with the game running and the
    // scene told to stop.
    scene->set_game_running(true);
    EXPECT_FALSE(scene->game_running()) << "a new game does not run before its screen says so";
    game->running = true;
    EXPECT_TRUE(scene->game_running());
    scene->set_game_running(false);
    EXPECT_TRUE(scene->game_running()) << "the game's flag decides";

    // Without a game the scene falls back on its own flag, which starts out true and follows the
    // setter.
    auto alone = std::make_shared<Scene>("main");
    EXPECT_TRUE(alone->game_running());
    alone->set_game_running(false);
    EXPECT_FALSE(alone->game_running());
}
