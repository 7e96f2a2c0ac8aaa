// The sights, spell, shopping and learning goals: one table of what
// completes each kind and what does not, its text key and its target, then
// the cases that show each kind's own rules (standing at a building, the
// filters and counts, what the hero owns or has learned already, the saved
// counters).

#include "game/base/GameEvents.h"
#include "game/catalogues/ClothingsSceneObject.h"
#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/GoodsSceneObject.h"
#include "game/catalogues/PerformancesSceneObject.h"
#include "game/catalogues/PetsSceneObject.h"
#include "game/catalogues/SkillCoursesSceneObject.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/catalogues/VehiclesSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/subject/ByteFixtures.h"
#include "game/tasks/ApplySpellTask.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/LearningTasks.h"
#include "game/tasks/PurchaseTasks.h"
#include "game/tasks/TaskClasses.h"
#include "game/tasks/VisitWatchTasks.h"
#include "game/town/MapObjects.h"
#include "game/ways/WayPointsFixture.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"
#include "vanto/log/Fallbacks.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using namespace byte_fixtures;
namespace logic = vanto::quobel_game::logic;
using vanto::quobel::Skin;

namespace {

const std::string kScene = "root/scenes/main";
// Ends with a slash because task() appends the task id directly to it.
const std::string kTasks = "root/scenes/main/tasks/set_1/tasks/";

// Catalogues whose owned items a test can set.
struct OwnedFurnitures : FurnituresSceneObject {
    // Marks a piece as owned by writing the catalogue's set directly, so no purchase event goes
    // out that could complete a task by itself.
    void own(const std::string& group, const std::string& name) { set_in_group_set(owned_, group, name, true); }
};
struct OwnedPets : PetsSceneObject {
    // The same for pets: ownership without an event, as the tests of the activation check need it.
    void own(const std::string& group, const std::string& name) { set_in_group_set(owned_, group, name, true); }
};

using Keys = std::vector<std::pair<std::string, std::string>>;

// A running town over a small level: way points 1-2-3 along a line, the
// "colledge" at point 2, and two groups in each catalogue.  Events of the
// screens come straight from the test through the session's dispatcher.
struct KindsA : way_points_fixture::Level {
    logic::BaseGameSession session;
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<ClothingsSceneObject> clothings = std::make_shared<ClothingsSceneObject>();
    std::shared_ptr<OwnedFurnitures> furnitures = std::make_shared<OwnedFurnitures>();
    std::shared_ptr<OwnedPets> pets = std::make_shared<OwnedPets>();
    std::shared_ptr<GoodsSceneObject> goods = std::make_shared<GoodsSceneObject>();
    std::shared_ptr<VehiclesSceneObject> vehicles = std::make_shared<VehiclesSceneObject>();
    std::shared_ptr<PerformancesSceneObject> performances = std::make_shared<PerformancesSceneObject>();
    std::shared_ptr<SkillCoursesSceneObject> courses = std::make_shared<SkillCoursesSceneObject>();
    std::shared_ptr<SpellsSceneObject> spells = std::make_shared<SpellsSceneObject>();
    // The one building of this town. Tasks find it by the name "colledge", and its door is at
    // point 2, the middle of the line.
    std::shared_ptr<BuildingSceneObject> colledge = std::make_shared<BuildingSceneObject>("colledge");

    KindsA()
    {
        // Checks that the task classes are linked into the test program, since create_task() has
        // to find them by their kind.
        EXPECT_TRUE(task_classes_linked());
        map.add(vanto::quobel::common_property_manager_id, "");
        map.add(vanto::quobel::lang_property_manager_id, "");
        // Points lie at x = 0, 100 and 200. Point 2 is the only way between the ends, so a walk
        // from 1 to 3 has to pass the building's door.
        count("3");
        point(1, 0, 0, "point_2");
        point(2, 100, 0, "point_1; point_3");
        point(3, 200, 0, "point_2");
        set(kScene + "/objects/colledge", "subject_point", "point_2");

        set(kScene + "/clothings", "groups", "boutique; atelier");
        set(kScene + "/clothings/boutique/boy_set", "clothings", "hat; coat");
        set(kScene + "/clothings/boutique/boy_set/hat", "sub_group", "head");
        set(kScene + "/clothings/boutique/boy_set/coat", "sub_group", "body");
        set(kScene + "/clothings/atelier/boy_set", "clothings", "cap");
        set(kScene + "/clothings/atelier/boy_set/cap", "sub_group", "head");
        set(kScene + "/furnitures", "groups", "mebel; antik");
        set(kScene + "/furnitures/mebel", "furnitures", "chair; sofa");
        set(kScene + "/furnitures/mebel/chair", "sub_group", "seat");
        set(kScene + "/furnitures/mebel/sofa", "sub_group", "couch");
        set(kScene + "/furnitures/antik", "furnitures", "stool");
        set(kScene + "/furnitures/antik/stool", "sub_group", "seat");
        set(kScene + "/pets", "groups", "zoo; farm");
        set(kScene + "/pets/zoo", "pets", "cat; dog");
        set(kScene + "/pets/zoo/cat", "sub_group", "small");
        set(kScene + "/pets/zoo/dog", "sub_group", "big");
        set(kScene + "/pets/farm", "pets", "goat");
        set(kScene + "/pets/farm/goat", "sub_group", "big");
        set(kScene + "/goods", "groups", "electro; books");
        set(kScene + "/goods/electro", "goods", "tv; radio");
        set(kScene + "/goods/books", "goods", "atlas");
        set(kScene + "/vehicles", "groups", "autosalon; bikes");
        set(kScene + "/vehicles/autosalon", "vehicles", "car; truck");
        set(kScene + "/vehicles/autosalon/car", "price", "500");
        set(kScene + "/vehicles/autosalon/truck", "price", "1000");
        set(kScene + "/vehicles/bikes", "vehicles", "bike; scooter");
        set(kScene + "/vehicles/bikes/bike", "price", "100");
        set(kScene + "/vehicles/bikes/scooter", "price", "500");
        set(kScene + "/performances", "performances", "teatr; opera");
        set(kScene + "/performances/teatr", "performances", "hamlet; farce");
        set(kScene + "/performances/teatr/hamlet", "sub_group", "drama");
        set(kScene + "/performances/teatr/farce", "sub_group", "comedy");
        set(kScene + "/performances/opera", "performances", "aida");
        set(kScene + "/performances/opera/aida", "sub_group", "drama");
        set(kScene + "/skill_courses", "groups", "g; h");
        set(kScene + "/skill_courses/g", "skill_courses", "a; b; c");
        set(kScene + "/skill_courses/h", "skill_courses", "b");
        // Ten units are needed to learn a course, so a progress of 10 counts as learned and 5 as
        // half done in the tests below.
        for (const char* course : {"g/a", "g/b", "g/c", "h/b"})
            set(kScene + "/skill_courses/" + course, "learn_units", "10");
        set(kScene + "/spells", "groups", "fire; water");
        set(kScene + "/spells/fire", "spells", "flame; spark");
        set(kScene + "/spells/water", "spells", "wave");
        for (const char* spell : {"fire/flame", "fire/spark", "water/wave"})
            set(kScene + "/spells/" + spell, "learn_units", "10");

        // A skin without texts: every text is its path.
        Skin::create_instance(nullptr);

        // The clothing nodes above lie under boy_set, so the look must match for hat, coat and cap
        // to be found.
        hero->look_set = "boy_set";
        // The catalogues go into the scene before the session starts and before any task is made,
        // because tasks ask them for sub-groups, prices and ownership.
        for (const std::shared_ptr<logic::BaseSceneObject>& o : std::vector<std::shared_ptr<logic::BaseSceneObject>>{
                 hero, clothings, furnitures, pets, goods, vehicles, performances, courses, spells, colledge})
            scene->add_object(o);
        game->add_object(scene);
        // From here on the scene runs, so a task added later is activated at once and hears the
        // session's events.
        session.attach_game(game, true);
        colledge->set_subject_point("point_2");
        // With true the hero is placed at point 1 at once instead of walking there. The tests use
        // false to make him walk.
        hero->walker.set_target("point_1", true);
        // One stretch between neighbouring points is 100 units, so at this speed it takes one
        // second.
        hero->walker.set_speed(100.0f);
    }
    ~KindsA() override
    {
        // The game is detached while the skin and the fixture's objects still exist, and the skin
        // goes after it.
        session.detach_game();
        Skin::destroy_instances();
    }

    // The task of that id with its keys, added to the running scene (which
    // activates it), and the set's first update.
    std::shared_ptr<BaseTaskSceneObject> task(const std::string& id, const Keys& keys = {})
    {
        // The keys are written before the task joins the scene, since activation reads them. They
        // stay in the level after the task is removed, which is why tests that loop over cases
        // number their ids.
        for (const auto& [key, value] : keys)
            set(kTasks + id, key, value);
        std::shared_ptr<BaseTaskSceneObject> made = create_task("set_1", id);
        EXPECT_NE(made, nullptr) << id;
        if (made) {
            scene->add_object(made);
            // The first update comes right away, so a goal that is already met is complete when
            // task() returns. For the later ones a test has to post an event or call on_update()
            // again.
            made->on_update(0.0f);
        }
        return made;
    }
    // Goes through the session's dispatcher and not to the task directly, so a task that is
    // inactive or removed hears nothing.
    void post(const logic::BaseAction& action) { session.dispatcher().dispatch(action); }
    // Purchases, views and learned courses or spells share one action and differ in the event id.
    // A cast spell is a different action, sent by cast().
    void item(const vanto::NameId& id, const std::string& group, const std::string& name)
    {
        post(ItemEventAction(id, group, name));
    }
    void cast(const std::string& group, const std::string& name) { post(logic::SpellAppliedAction(group, name)); }
    // The hero walks for that long, the task looking after each step.
    void walk(BaseTaskSceneObject& t, float seconds, int steps = 10)
    {
        // The time is cut into steps with an update of the task after each, so the task also sees
        // the places in between. A walk of 1.5 seconds in 3 steps shows it the hero every 50
        // units.
        for (int i = 0; i < steps; ++i) {
            hero->walker.update(seconds / static_cast<float>(steps));
            t.on_update(seconds / static_cast<float>(steps));
        }
    }
};

// One thing that happens to a task: an event or a change of state.
struct Step {
    const char* what;
    // Receives the fixture and the task when it is run, so the rows of a table can be written
    // before their tasks exist.
    std::function<void(KindsA&, BaseTaskSceneObject&)> run;
};

Step event(const char* what, const vanto::NameId& id, std::string group, std::string name)
{
    // The id and the strings are captured by value because the step is stored in a table and run
    // long after this call has returned.
    return {what, [id, group, name](KindsA& f, BaseTaskSceneObject&) { f.item(id, group, name); }};
}

Step spell(const char* what, std::string group, std::string name)
{
    return {what, [group, name](KindsA& f, BaseTaskSceneObject&) { f.cast(group, name); }};
}

Step go_to(const char* what, std::string point)
{
    // Three seconds at 100 units a second cover 300 units, more than the 200 between the ends, so
    // the hero arrives and stands still. The 30 steps show him to the task every 10 units.
    return {what, [point](KindsA& f, BaseTaskSceneObject& t) {
                f.hero->walker.set_target(point, false);
                f.walk(t, 3.0f, 30);
            }};
}

// One row per kind: the keys that describe the goal, steps that must leave it open, the step that
// completes it, and what the task then says about itself.
struct KindRow {
    const char* id;
    Keys keys;
    // In order: none of them completes the task.
    std::vector<Step> open;
    // Then this one does.
    Step done;
    // The skin has no texts here, so a description comes back as the path of its text key. The
    // table can therefore check which key was chosen.
    const char16_t* description;
    // The building the task points to. Several rows expect an empty name because their goal has a
    // sub-group or a name but no group, and so no single shop.
    const char* target;
};

TEST_F(KindsA, EachKindCompletesOnItsOwnGoalOnly)
{
    // An event none of the kinds hears.
    const vanto::NameId other_event{"kinds_table_unheard"};
    // The near misses differ from the goal in one respect where possible. "throne" has no
    // sub-group to compare since the catalogue lacks it, and the pair "farm" and "dog" has the
    // right name in the wrong group. The scooter completes the vehicle goal because it costs 500,
    // just like the car.
    const std::vector<KindRow> rows = {
        {"visit_building", {{"building_name", "colledge"}},
         {go_to("walks to the far end", "point_3")},
         go_to("walks back and stops at the door", "point_2"),
         u"root/tasks/@visit_building", "colledge"},
        {"watch_performance_2", {{"performance_group", "teatr"}, {"count", "2"}},
         {event("one play of the group", performance_viewed_id, "teatr", "hamlet"),
          event("a play of another group", performance_viewed_id, "opera", "aida"),
          event("another event", other_event, "teatr", "farce")},
         event("the second play of the group", performance_viewed_id, "teatr", "farce"),
         u"root/tasks/@watch_any_performance_count", "teatr"},
        {"apply_spell", {{"spell_name", "flame"}},
         {spell("another spell", "fire", "spark"),
          event("the spell learned, not cast", spell_learned_id, "fire", "flame")},
         spell("the spell", "fire", "flame"), u"root/tasks/@apply_spell", "apply_spell"},
        {"buy_clothing", {{"clothing_group", "boutique"}},
         {event("another shop", clothing_buyed_id, "atelier", "cap"),
          event("the shop's furniture event", furniture_buyed_id, "boutique", "hat")},
         event("any item of the shop", clothing_buyed_id, "boutique", "coat"),
         u"root/tasks/@buy_any_clothing", "boutique"},
        {"buy_furniture", {{"furniture_sub_group", "seat"}},
         {event("another sub-group", furniture_buyed_id, "mebel", "sofa"),
          event("not in the catalogue", furniture_buyed_id, "mebel", "throne")},
         event("a seat in another shop", furniture_buyed_id, "antik", "stool"),
         u"root/tasks/@buy_any_furniture_seat", ""},
        {"buy_pet", {{"pet_group", "zoo"}, {"pet_name", "dog"}},
         {event("another pet of the shop", pet_buyed_id, "zoo", "cat"),
          event("the group is the shop", pet_buyed_id, "farm", "dog")},
         event("the pet", pet_buyed_id, "zoo", "dog"), u"root/tasks/@buy_pet", "zoo"},
        {"buy_goods", {{"goods_name", "atlas"}},
         {event("other goods", goods_buyed_id, "books", "tv")},
         event("the goods in any group", goods_buyed_id, "electro", "atlas"), u"root/tasks/@buy_goods", ""},
        {"buy_vehicle", {{"vehicle_group", "autosalon"}, {"vehicle_name", "car"}},
         {event("a cheaper one", vehicle_buyed_id, "bikes", "bike")},
         event("an equally dear one elsewhere", vehicle_buyed_id, "bikes", "scooter"), u"root/tasks/@buy_vehicle",
         "autosalon"},
        {"buy_super_market_item", {},
         {event("goods elsewhere", goods_buyed_id, "electro", "tv")},
         event("anything at the super market", super_market_item_buyed_id, "alchim", "potion"),
         u"root/tasks/@buy_super_market_item", "alchim"},
        {"learn_skill_course", {{"course_group", "g"}, {"course_name", "a; b"}},
         {event("a listed course of another group", skill_course_learned_id, "h", "b"),
          event("an unlisted course of the group", skill_course_learned_id, "g", "c")},
         event("a listed course of the group", skill_course_learned_id, "g", "b"),
         u"root/tasks/@learn_skill_course_one_of", "g"},
        {"learn_spell", {{"spell_group", "water"}},
         {event("a spell of another group", spell_learned_id, "fire", "flame"),
          spell("a spell of the group cast, not learned", "water", "wave")},
         event("a spell of the group", spell_learned_id, "water", "wave"), u"root/tasks/@learn_spell_any",
         "ministerstvo"},
    };
    for (const KindRow& row : rows) {
        SCOPED_TRACE(row.id);
        const std::shared_ptr<BaseTaskSceneObject> t = task(row.id, row.keys);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->complete) << "at activation";
        // The steps run on the same task one after another, so state they leave behind, such as
        // the first counted play, carries over to the step that completes it.
        for (const Step& step : row.open) {
            step.run(*this, *t);
            EXPECT_FALSE(t->complete) << step.what;
        }
        row.done.run(*this, *t);
        EXPECT_TRUE(t->complete) << row.done.what;
        EXPECT_EQ(t->description(), row.description);
        EXPECT_EQ(t->target_name(), row.target);
        // The task is taken out so that it does not listen to the events of the following rows.
        scene->remove_object(t.get());
    }
}

// The three tasks have no keys, so one event of the right sort would complete any of them. That
// makes silence while inactive easy to tell from a filter that rejects.
TEST_F(KindsA, EventsWhileInactiveAreNotHeardAndTheNextActivationHearsAgain)
{
    const auto watch = task("watch_performance");
    const auto apply = task("apply_spell");
    const auto shop = task("buy_super_market_item");
    for (const auto& t : {watch, apply, shop})
        t->deactivate();
    item(performance_viewed_id, "teatr", "hamlet");
    cast("fire", "flame");
    item(super_market_item_buyed_id, "alchim", "potion");
    // The counters are checked as well as complete, since an event heard too early could be
    // counted without finishing the task.
    EXPECT_EQ(static_cast<WatchPerformanceTaskSceneObject&>(*watch).viewed_count, 0u);
    EXPECT_EQ(static_cast<ApplySpellTaskSceneObject&>(*apply).applied_count, 0u);
    for (const auto& t : {watch, apply, shop}) {
        EXPECT_FALSE(t->complete) << t->task_id;
        // Activating again must restore the listening that deactivating ended. The same three
        // events now complete the tasks.
        t->activate();
    }
    item(performance_viewed_id, "teatr", "hamlet");
    cast("fire", "flame");
    item(super_market_item_buyed_id, "alchim", "potion");
    for (const auto& t : {watch, apply, shop})
        EXPECT_TRUE(t->complete) << t->task_id;
}

// --- the visit ----------------------------------------------------------------

TEST_F(KindsA, VisitNeedsTheHeroStandingAtTheDoor)
{
    // The hero starts at point 1, so the task is open when task() returns.
    const auto t = task("visit_building", {{"building_name", "colledge"}});
    // Passing through the door's point on the way to point 3.
    hero->walker.set_target("point_3", false);
    // Three steps of 50 units put him at x = 50, 100 and 150. The second lands exactly on the
    // door's point, but his target is still point 3, so being at the right place is not enough.
    walk(*t, 1.5f, 3);
    ASSERT_EQ(hero->walker.from(), "point_2");
    ASSERT_EQ(hero->walker.to(), "point_3");
    EXPECT_FALSE(t->complete) << "walking on past the door";
    // The walk is stopped there (the hunger check does so): the hero stands
    // between the door and point 3.
    hero->walker.set_target("", false);
    // Without a target he no longer moves, and he remains at x = 150 with point_2 as the last
    // point passed.
    walk(*t, 1.0f);
    ASSERT_TRUE(hero->walker.target().empty());
    // No target and the right last point both hold here although he stands 50 units past the door.
    // The visit therefore has to depend on his position too.
    ASSERT_EQ(hero->walker.from(), "point_2");
    EXPECT_FALSE(t->complete) << "stopped past the door, not at it";
    // Walking back and stopping at the door.
    hero->walker.set_target("point_2", false);
    // Two seconds are more than the 50 units back to the door need, so he has stopped there by the
    // end.
    walk(*t, 2.0f);
    EXPECT_EQ(hero->walker.position(), (vanto::math::Point2<int>{100, 0}));
    EXPECT_TRUE(t->complete);
}

TEST_F(KindsA, VisitAlreadyThereOrPlacedThereCompletesAtTheNextUpdate)
{
    // He is placed before the task is made, and the update inside task() already finds him at the
    // door.
    hero->walker.set_target("point_2", true);
    EXPECT_TRUE(task("visit_building", {{"building_name", "colledge"}})->complete) << "already there";

    hero->walker.set_target("point_1", true);
    const auto placed = task("visit_building_2", {{"building_name", "colledge"}});
    EXPECT_FALSE(placed->complete);
    // Placing him sends the task no event. It notices the change in the next update, which is
    // called by hand here.
    hero->walker.set_target("point_2", true);
    placed->on_update(0.0f);
    EXPECT_TRUE(placed->complete) << "placed at the door at once";

    // A building the town lacks is never visited.
    const auto nowhere = task("visit_building_3", {{"building_name", "castle"}});
    // An unknown building must simply leave the goal open, with no failure in the update.
    nowhere->on_update(0.0f);
    EXPECT_FALSE(nowhere->complete);
}

// --- watching -----------------------------------------------------------------

TEST_F(KindsA, WatchFiltersAndCountsEveryEvent)
{
    struct Case {
        const char* what;
        Keys keys;
        // Plays watched, in order, and whether the task is complete after
        // each.
        std::vector<std::pair<std::pair<const char*, const char*>, bool>> views;
        // The views that matched the filters. It may be lower than the number of events sent, as
        // plays that do not match are not counted.
        std::uint32_t counted;
        const char16_t* key;
    };
    // Completion is tested after each view, whether it matched or not. With a count of 0 the play
    // "aida" completes a task for "hamlet" and leaves viewed_count at 0, since 0 >= 0 holds. In
    // the last row the text "many" also reads as 0, but without a filter the view itself is
    // counted, giving 1. The text key gets "_count" in the rows where the count is above 1.
    const std::vector<Case> cases = {
        {"no filter, count 1", {}, {{{"opera", "aida"}, true}}, 1, u"root/tasks/@watch_any_performance"},
        {"group, count 3",
         {{"performance_group", "teatr"}, {"count", "3"}},
         {{{"teatr", "hamlet"}, false}, {{"opera", "aida"}, false}, {{"teatr", "farce"}, false}, {{"teatr", "hamlet"}, true}},
         3,
         u"root/tasks/@watch_any_performance_count"},
        {"sub-group in any theatre",
         {{"performance_sub_group", "drama"}},
         {{{"teatr", "farce"}, false}, {{"teatr", "unknown"}, false}, {{"opera", "aida"}, true}},
         1,
         u"root/tasks/@watch_any_performance_drama"},
        {"sub-group, count 2",
         {{"performance_sub_group", "drama"}, {"count", "2"}},
         {{{"opera", "aida"}, false}, {{"teatr", "hamlet"}, true}},
         2,
         u"root/tasks/@watch_any_performance_drama_count"},
        {"one play by name", {{"performance_name", "hamlet"}}, {{{"teatr", "farce"}, false}, {{"teatr", "hamlet"}, true}},
         1, u"root/tasks/@watch_performance"},
        {"one play, twice",
         {{"performance_name", "hamlet"}, {"performance_group", "teatr"}, {"count", "2"}},
         {{{"opera", "hamlet"}, false}, {{"teatr", "hamlet"}, false}, {{"teatr", "hamlet"}, true}},
         2,
         u"root/tasks/@watch_performance_count"},
        {"count 0: the first event, matching or not",
         {{"performance_name", "hamlet"}, {"count", "0"}},
         {{{"opera", "aida"}, true}},
         0,
         u"root/tasks/@watch_performance"},
        {"count not a number is 0", {{"count", "many"}}, {{{"opera", "aida"}, true}}, 1,
         u"root/tasks/@watch_any_performance"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number gives each case its own node, free of the keys of the cases before it, while
        // the kind stays watch_performance.
        const auto t = task("watch_performance_" + std::to_string(++n), c.keys);
        auto& watch = static_cast<WatchPerformanceTaskSceneObject&>(*t);
        for (const auto& [view, complete] : c.views) {
            item(performance_viewed_id, view.first, view.second);
            EXPECT_EQ(t->complete, complete) << view.first << "/" << view.second;
        }
        EXPECT_EQ(watch.viewed_count, c.counted);
        EXPECT_EQ(t->description(), c.key);
        // Once complete the task hears nothing more.
        item(performance_viewed_id, "teatr", "hamlet");
        // The extra view fits several of the cases, so an unchanged counter shows that a finished
        // task has stopped listening.
        EXPECT_EQ(watch.viewed_count, c.counted);
        scene->remove_object(t.get());
    }
}

TEST_F(KindsA, WatchTextsNameThePlayTheTheatreAndTheCount)
{
    // The play's name and the theatre's name are looked up under different paths, and both are put
    // into the task's text together with the count.
    Skin::instance()->set_text("root/tasks/@watch_performance_count", u"See %name% at %group_name% %count% times");
    Skin::instance()->set_text("root/performance_names/@hamlet", u"Hamlet");
    Skin::instance()->set_text("root/performance_buildings/@teatr", u"the Theatre");
    const auto t = task("watch_performance",
                        {{"performance_name", "hamlet"}, {"performance_group", "teatr"}, {"count", "4"}});
    EXPECT_EQ(t->description(), u"See Hamlet at the Theatre 4 times");
}

TEST_F(KindsA, WatchKeepsItsCountAcrossASaveAndReadsItsGoalAgain)
{
    const auto t = task("watch_performance", {{"performance_group", "teatr"}, {"count", "3"}});
    item(performance_viewed_id, "teatr", "hamlet");
    item(performance_viewed_id, "teatr", "farce");
    vanto::io::OMemoryStream out(false);
    t->write(out);
    // After the shared block comes the counter as one 32-bit word. The complete byte is 0, as two
    // of the three views have been made.
    EXPECT_EQ(out.data(), u32_bytes(0) + u32_bytes(0) + u32_bytes(0) + str_bytes("set_1") +
                              str_bytes("watch_performance") + std::string(1, '\0') + u32_bytes(2));
    WatchPerformanceTaskSceneObject back;
    vanto::io::IMemoryStream in(out.take(), false);
    back.read(in);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(back.viewed_count, 2u);
    EXPECT_EQ(back.task_id, "watch_performance");
    // A task just read knows its progress but not its goal. It has to be activated in a scene,
    // where its node supplies the group and the count.
    EXPECT_TRUE(back.performance_group.empty()) << "goal keys are not saved";

    // The first task leaves the scene before its copy enters, so just one task with this id hears
    // the last view.
    scene->remove_object(t.get());
    const auto loaded = std::make_shared<WatchPerformanceTaskSceneObject>(back);
    scene->add_object(loaded);
    EXPECT_EQ(loaded->performance_group, "teatr");
    EXPECT_EQ(loaded->count, 3u);
    // The two saved views and this one make the three that the node asks for.
    item(performance_viewed_id, "teatr", "hamlet");
    EXPECT_TRUE(loaded->complete);
}

// --- applying spells --------------------------------------------------------

TEST_F(KindsA, ApplyCountsMatchingSpellsAndTestsTheCountOnEveryApplication)
{
    struct Case {
        const char* what;
        Keys keys;
        std::vector<std::pair<std::pair<const char*, const char*>, bool>> casts;
        std::uint32_t counted;
        const char16_t* key;
    };
    // The same rules as for watching: a group or name that does not match adds nothing, but the
    // count is tested after each spell. With a count of 0, "wave" completes a task for "flame". A
    // spell such as "teleport" counts without being in the catalogue, because the filters compare
    // the names in the event.
    const std::vector<Case> cases = {
        {"count 0: the first spell of any kind", {{"spell_name", "flame"}, {"count", "0"}},
         {{{"water", "wave"}, true}}, 0, u"root/tasks/@apply_spell"},
        {"count 3 of one spell",
         {{"spell_name", "flame"}, {"count", "3"}},
         {{{"fire", "flame"}, false}, {{"fire", "flame"}, false}, {{"fire", "spark"}, false}, {{"fire", "flame"}, true}},
         3,
         u"root/tasks/@apply_spell_count"},
        {"the group filter",
         {{"spell_name", "flame"}, {"spell_group", "fire"}},
         {{{"global", "flame"}, false}, {{"fire", "flame"}, true}},
         1,
         u"root/tasks/@apply_spell"},
        {"any spell", {}, {{{"global", "teleport"}, true}}, 1, u"root/tasks/@apply_any_spell"},
        {"any spell, twice", {{"count", "2"}}, {{{"global", "teleport"}, false}, {{"water", "wave"}, true}}, 2,
         u"root/tasks/@apply_any_spell_count"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto t = task("apply_spell_" + std::to_string(++n), c.keys);
        auto& apply = static_cast<ApplySpellTaskSceneObject&>(*t);
        for (const auto& [cast_spell, complete] : c.casts) {
            cast(cast_spell.first, cast_spell.second);
            EXPECT_EQ(t->complete, complete) << cast_spell.first << "/" << cast_spell.second;
        }
        EXPECT_EQ(apply.applied_count, c.counted);
        EXPECT_EQ(t->description(), c.key);
        // A spell can be cast anywhere, so the target is the fixed name "apply_spell" and does not
        // depend on the keys.
        EXPECT_EQ(t->target_name(), "apply_spell");
        scene->remove_object(t.get());
    }
}

TEST_F(KindsA, ApplyWithALoweredCountCompletesAtTheNextSpellNotAtActivation)
{
    // Builds a save with two casts already counted, as it would be if the level had asked for more
    // than two when it was written.
    ApplySpellTaskSceneObject saved("set_1", "apply_spell");
    saved.applied_count = 2;
    vanto::io::OMemoryStream out(false);
    saved.write(out);
    // The counter is the last word of the block, after the shared part.
    EXPECT_EQ(out.data().substr(out.data().size() - 4), u32_bytes(2));
    const auto loaded = std::make_shared<ApplySpellTaskSceneObject>();
    vanto::io::IMemoryStream in(out.take(), false);
    loaded->read(in);
    ASSERT_EQ(loaded->applied_count, 2u);

    set(kTasks + "apply_spell", "spell_name", "flame");
    set(kTasks + "apply_spell", "count", "2");
    scene->add_object(loaded);
    // The counter already equals the goal of 2, but neither activation nor an update compares
    // them. The test is made in the handler of the spell event.
    loaded->on_update(0.0f);
    EXPECT_FALSE(loaded->complete);
    cast("water", "wave");
    EXPECT_TRUE(loaded->complete) << "the count is met, tested after a spell that does not match";
    // The spell that set off the test did not match, so the counter is still the saved 2.
    EXPECT_EQ(loaded->applied_count, 2u);
}

TEST_F(KindsA, ApplyTextNamesTheSpellAndTheCount)
{
    // Unlike the play's text, this one has no place for a group. The spell's own name comes from
    // the spell_names path.
    Skin::instance()->set_text("root/tasks/@apply_spell_count", u"Cast %name% %count% times");
    Skin::instance()->set_text("root/spell_names/@flame", u"Flame");
    const auto t = task("apply_spell", {{"spell_name", "flame"}, {"count", "3"}});
    EXPECT_EQ(t->description(), u"Cast Flame 3 times");
}

// --- purchases ----------------------------------------------------------------

TEST_F(KindsA, PurchaseFiltersPerKind)
{
    struct Case {
        const char* what;
        const char* id;
        Keys keys;
        // Each purchase kind listens to its own event, so the id is part of the case.
        vanto::NameId event;
        std::vector<std::pair<std::pair<const char*, const char*>, bool>> bought;
        const char16_t* key;
    };
    // Filters that are set have to hold together. The hat is in the sub-group "head", so a goal
    // asking for "hat" and "body" stays open although shop and name fit. A name alone accepts any
    // shop, and with no keys the first purchase completes the goal. The sub-group becomes part of
    // the text key when no name is given.
    const std::vector<Case> cases = {
        {"clothing by sub-group in any shop", "buy_clothing", {{"clothing_sub_group", "head"}}, clothing_buyed_id,
         {{{"boutique", "coat"}, false}, {{"atelier", "cap"}, true}}, u"root/tasks/@buy_any_clothing_head"},
        {"clothing by name in any shop", "buy_clothing", {{"clothing_name", "cap"}}, clothing_buyed_id,
         {{{"atelier", "hat"}, false}, {{"atelier", "cap"}, true}}, u"root/tasks/@buy_clothing"},
        {"clothing: name, sub-group and group all hold", "buy_clothing",
         {{"clothing_group", "boutique"}, {"clothing_sub_group", "body"}, {"clothing_name", "hat"}}, clothing_buyed_id,
         {{{"boutique", "hat"}, false}}, u"root/tasks/@buy_clothing"},
        {"clothing by group: that shop only", "buy_clothing", {{"clothing_group", "boutique"}}, clothing_buyed_id,
         {{{"atelier", "cap"}, false}, {{"boutique", "coat"}, true}}, u"root/tasks/@buy_any_clothing"},
        {"clothing: anything at all", "buy_clothing", {}, clothing_buyed_id, {{{"atelier", "cap"}, true}},
         u"root/tasks/@buy_any_clothing"},
        {"furniture by group", "buy_furniture", {{"furniture_group", "antik"}}, furniture_buyed_id,
         {{{"mebel", "chair"}, false}, {{"antik", "stool"}, true}}, u"root/tasks/@buy_any_furniture"},
        {"pet by sub-group", "buy_pet", {{"pet_sub_group", "big"}}, pet_buyed_id,
         {{{"zoo", "cat"}, false}, {{"farm", "goat"}, true}}, u"root/tasks/@buy_any_pet_big"},
        {"pet by group only, the sub-group text unused", "buy_pet", {{"pet_group", "farm"}}, pet_buyed_id,
         {{{"zoo", "dog"}, false}, {{"farm", "goat"}, true}}, u"root/tasks/@buy_any_pet"},
        {"goods by group", "buy_goods", {{"goods_group", "books"}}, goods_buyed_id,
         {{{"electro", "tv"}, false}, {{"books", "atlas"}, true}}, u"root/tasks/@buy_goods"},
        {"goods: anything", "buy_goods", {}, goods_buyed_id, {{{"electro", "radio"}, true}}, u"root/tasks/@buy_goods"},
        {"vehicle by group: no wanted record to compare", "buy_vehicle", {{"vehicle_group", "autosalon"}},
         vehicle_buyed_id, {{{"bikes", "scooter"}, false}, {{"autosalon", "car"}, true}},
         u"root/tasks/@buy_any_vehicle"},
        {"vehicle: anything", "buy_vehicle", {}, vehicle_buyed_id, {{{"bikes", "bike"}, true}},
         u"root/tasks/@buy_any_vehicle"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The running number follows the kind, as in buy_pet_7, and keeps the keys of one case
        // away from the next.
        const auto t = task(std::string(c.id) + "_" + std::to_string(++n), c.keys);
        for (const auto& [what, complete] : c.bought) {
            item(c.event, what.first, what.second);
            EXPECT_EQ(t->complete, complete) << what.first << "/" << what.second;
        }
        EXPECT_EQ(t->description(), c.key);
        scene->remove_object(t.get());
    }
}

// A task whose filters are not set looks no name up for them, so its text
// leaves no fallback of a name key in the log; a set filter's name is
// looked up.
TEST_F(KindsA, UnsetFiltersLookNoNameUp)
{
    // The record of noted fallbacks is shared by the whole program, so it is emptied before the
    // test starts to rely on it.
    vanto::forget_fallbacks();
    int n = 0;
    for (const char* id : {"buy_vehicle", "buy_furniture", "eat_food", "get_job"}) {
        const auto t = task(std::string(id) + "_" + std::to_string(++n));
        ASSERT_NE(t, nullptr) << id;
        // The result is not used. The call is made for its side effect, the notes it leaves about
        // texts that were not found.
        t->description();
        scene->remove_object(t.get());
    }
    // An empty name would be looked up as a key that ends in "@". The function returns true for a
    // key it has not noted before, so true here means that no description asked for it.
    for (const char* key : {"root/vehicle_names/@", "root/vehicle_buildings/@", "root/furniture_names/@",
                            "root/furniture_buildings/@", "root/food_names/@", "root/food_group_names/@",
                            "root/job_names/@"})
        EXPECT_TRUE(vanto::note_fallback("text key", key)) << key << " was looked up";
    const auto named = task("eat_food_" + std::to_string(++n), {{"food_name", "pie"}});
    named->description();
    // False means the key was noted already, which can only have happened in the call of
    // description() above, since the skin has no text for "pie".
    EXPECT_FALSE(vanto::note_fallback("text key", "root/food_names/@pie")) << "a set filter's name is looked up";
    scene->remove_object(named.get());
    vanto::forget_fallbacks();
}

TEST_F(KindsA, PurchaseOwnershipCountsAtActivationOnlyWithGroupAndName)
{
    PartColors colors;
    clothings->find_clothing("boutique", "hat");
    // The name comes before the group here, the other way round from own() and add_item() below.
    clothings->add_owned("hat", "boutique", colors);
    furnitures->own("mebel", "chair");
    pets->own("zoo", "cat");
    goods->add_item("books", "atlas");
    struct Case {
        const char* id;
        Keys keys;
        bool complete;
    };
    // Ownership is asked about one exact item, so the group and the name are both needed. Where
    // one of them is absent the goal waits for a purchase, even if the hero owns something that
    // would fit.
    const std::vector<Case> cases = {
        {"buy_clothing", {{"clothing_group", "boutique"}, {"clothing_name", "hat"}}, true},
        {"buy_clothing", {{"clothing_name", "hat"}}, false},
        {"buy_clothing", {{"clothing_group", "boutique"}}, false},
        {"buy_clothing", {{"clothing_group", "boutique"}, {"clothing_name", "coat"}}, false},
        {"buy_furniture", {{"furniture_group", "mebel"}, {"furniture_name", "chair"}}, true},
        {"buy_furniture", {{"furniture_name", "chair"}}, false},
        {"buy_pet", {{"pet_group", "zoo"}, {"pet_name", "cat"}}, true},
        {"buy_pet", {{"pet_group", "zoo"}, {"pet_sub_group", "small"}}, false},
        {"buy_goods", {{"goods_group", "books"}, {"goods_name", "atlas"}}, true},
        {"buy_goods", {{"goods_group", "books"}}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = std::string(c.id) + "_" + std::to_string(++n);
        SCOPED_TRACE(id);
        // No event is posted in this loop, so a complete task can only have come from the
        // ownership check at activation.
        const auto t = task(id, c.keys);
        EXPECT_EQ(t->complete, c.complete);
        scene->remove_object(t.get());
    }
}

TEST_F(KindsA, VehicleAsDearOrDearerCountsBoughtOrRidden)
{
    struct Case {
        const char* what;
        const char* group;
        const char* name;
        bool complete;
    };
    // The car costs 500.
    const std::vector<Case> cases = {
        {"dearer", "autosalon", "truck", true},
        {"equal, in another shop", "bikes", "scooter", true},
        {"cheaper", "bikes", "bike", false},
        {"not in the catalogue", "bikes", "rocket", false},
    };
    // The wanted car serves as a price to reach: 500 for the car, 1000 for the truck, 500 for the
    // scooter and 100 for the bike.
    const Keys car = {{"vehicle_group", "autosalon"}, {"vehicle_name", "car"}};
    EXPECT_FALSE(task("buy_vehicle", car)->complete) << "a hero without a vehicle";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bought = task("buy_vehicle_" + std::to_string(++n), car);
        // The event alone is sent and the hero still has no vehicle, so this loop tests the
        // purchase apart from the vehicle he rides.
        item(vehicle_buyed_id, c.group, c.name);
        EXPECT_EQ(bought->complete, c.complete) << "bought";
        scene->remove_object(bought.get());
    }
    // The order of the cases matters in this loop. The rocket comes last so that the hero is still
    // on the bike from the row before, which is too cheap. After the truck or the scooter the same
    // row would complete.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A vehicle the catalogue lacks leaves the one ridden before, the
        // cheaper bike.
        hero->set_vehicle(c.group, c.name);
        // The task is made after the hero has mounted, because the ridden vehicle is compared when
        // the task is activated. The counter runs on from the first loop, so the ids are 5 to 8
        // here.
        const auto ridden = task("buy_vehicle_" + std::to_string(++n), car);
        EXPECT_EQ(ridden->complete, c.complete) << "ridden at activation";
        scene->remove_object(ridden.get());
    }
}

TEST_F(KindsA, FurnitureWithItsOwnTextShowsItAsItStands)
{
    // The piece's name is part of this key. When such a text exists it is used before the general
    // one, and its placeholders are not filled in.
    Skin::instance()->set_text("root/tasks/@buy_furniture_sofa", u"A sofa for %name% at %group_name%");
    Skin::instance()->set_text("root/tasks/@buy_furniture", u"Buy %name% at %group_name%");
    Skin::instance()->set_text("root/furniture_names/@chair", u"a chair");
    Skin::instance()->set_text("root/furniture_buildings/@mebel", u"the furniture shop");
    EXPECT_EQ(task("buy_furniture", {{"furniture_name", "sofa"}})->description(), u"A sofa for %name% at %group_name%");
    // The chair has no text of its own, so the general one is used, with the name and the shop put
    // in.
    EXPECT_EQ(task("buy_furniture_2", {{"furniture_group", "mebel"}, {"furniture_name", "chair"}})->description(),
              u"Buy a chair at the furniture shop");
}

// --- learning -----------------------------------------------------------------

TEST_F(KindsA, CourseListInAGroup)
{
    // The names in the list are looked up one by one and joined with a comma and a space. One of
    // them is enough to complete the goal.
    Skin::instance()->set_text("root/tasks/@learn_skill_course_one_of", u"Learn one of: %course_name%");
    Skin::instance()->set_text("root/skill_courses_names/@a", u"Alchemy");
    Skin::instance()->set_text("root/skill_courses_names/@b", u"Botany");
    const auto t = task("learn_skill_course", {{"course_group", "g"}, {"course_name", "a; b"}});
    EXPECT_EQ(t->description(), u"Learn one of: Alchemy, Botany");
    item(skill_course_learned_id, "h", "b");
    EXPECT_FALSE(t->complete) << "b of another group";
    item(skill_course_learned_id, "g", "b");
    EXPECT_TRUE(t->complete);

    // With a group and no names any course of that group will do, and the text key changes to the
    // "_any" form.
    const auto any = task("learn_skill_course_2", {{"course_group", "g"}});
    EXPECT_EQ(any->description(), u"root/tasks/@learn_skill_course_any");
    item(skill_course_learned_id, "h", "a");
    EXPECT_FALSE(any->complete);
    item(skill_course_learned_id, "g", "c");
    EXPECT_TRUE(any->complete);

    const auto one = task("learn_skill_course_3", {{"course_name", "c"}});
    EXPECT_EQ(one->description(), u"root/tasks/@learn_skill_course");
    // Group "h" has no course "c" in the catalogue, yet the goal is met. The name in the event is
    // compared and the catalogue is not asked.
    item(skill_course_learned_id, "h", "c");
    EXPECT_TRUE(one->complete) << "no group: any group";
}

TEST_F(KindsA, AlreadyLearnedCountsOnlyWithBothKeys)
{
    // Progress is written straight into the catalogues, so no learned event goes out and a
    // complete task must come from the check at activation. Ten units are the full length set in
    // the fixture.
    courses->course_progress["g"]["b"] = 10.0f;
    spells->set_learn_progress("water", "wave", 10.0f);
    struct Case {
        const char* id;
        Keys keys;
        bool complete;
    };
    // For a list of courses one learned entry is enough, as "b" is in the first row. The same name
    // in group "h" has no progress there, so that goal stays open.
    const std::vector<Case> cases = {
        {"learn_skill_course", {{"course_group", "g"}, {"course_name", "a; b"}}, true},
        {"learn_skill_course", {{"course_group", "g"}}, false},
        {"learn_skill_course", {{"course_name", "b"}}, false},
        {"learn_skill_course", {{"course_group", "h"}, {"course_name", "b"}}, false},
        {"learn_spell", {{"spell_group", "water"}, {"spell_name", "wave"}}, true},
        {"learn_spell", {{"spell_name", "wave"}}, false},
        {"learn_spell", {{"spell_group", "water"}}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = std::string(c.id) + "_" + std::to_string(++n);
        SCOPED_TRACE(id);
        const auto t = task(id, c.keys);
        EXPECT_EQ(t->complete, c.complete);
        scene->remove_object(t.get());
    }
    // Half a course is not learned.
    courses->course_progress["g"]["a"] = 5.0f;
    // Five of ten units are not enough: the check asks for the full learn_units and not just for
    // some progress.
    EXPECT_FALSE(task("learn_skill_course_9", {{"course_group", "g"}, {"course_name", "a"}})->complete);
}

TEST_F(KindsA, SpellByNameInAnyGroupAndAMissAllowsALaterMatch)
{
    Skin::instance()->set_text("root/tasks/@learn_spell", u"Learn %spell_name% (%group_name%)");
    Skin::instance()->set_text("root/spell_names/@wave", u"Wave");
    const auto t = task("learn_spell", {{"spell_name", "wave"}});
    // The goal has no group, so its key ends in "@" with nothing after it. No text is found for
    // that, and the path itself appears in the brackets.
    EXPECT_EQ(t->description(), u"Learn Wave (root/spell_group_names/@)");
    item(spell_learned_id, "water", "flame");
    EXPECT_FALSE(t->complete);
    // The wrong name before did not end the listening. Now the name fits, and with no group set
    // the event's "fire" is accepted although the catalogue has "wave" under "water".
    item(spell_learned_id, "fire", "wave");
    EXPECT_TRUE(t->complete);
}

// These kinds keep no progress of their own. What completes them is an event or something that can
// be checked again, so complete is the one thing to save.
TEST_F(KindsA, PlainKindsSaveTheirVersionAndTheTaskPart)
{
    for (const char* id : {"visit_building", "buy_clothing", "buy_furniture", "buy_pet", "buy_goods", "buy_vehicle",
                           "buy_super_market_item", "learn_skill_course", "learn_spell"}) {
        SCOPED_TRACE(id);
        const auto t = create_task("set_3", id);
        t->complete = true;
        vanto::io::OMemoryStream out(false);
        t->write(out);
        // Nothing follows the complete byte. A kind that gains a counter would need more bytes
        // here and would have to go on reading the shorter saves.
        EXPECT_EQ(out.data(), u32_bytes(0) + u32_bytes(0) + u32_bytes(0) + str_bytes("set_3") + str_bytes(id) +
                                  std::string(1, '\1'));
    }
}

} // namespace

