// The town scene's saved form: a full round trip, the older versions and
// streams that must be refused.

#include "game/scene/MapInput.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"

#include "game/catalogues/Catalogues.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapObjects.h"
#include "game/tutorial/TutorialSceneObject.h"
#include "game_framework/logic/BaseGame.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"

#include <gtest/gtest.h>

using namespace vanto::quobel_game::vor_lane;
using vanto::quobel_game::NamedProperties;
namespace logic = vanto::quobel_game::logic;

namespace {

using ObjectRef = std::shared_ptr<logic::BaseSceneObject>;

// Writes the scene as a shared reference, the form read_back expects. The hand-made records below
// are instead the bare scene record that Scene::read takes.
std::string scene_stream_written(const std::shared_ptr<Scene>& scene)
{
    vanto::io::OMemoryStream os(false);
    vanto::io::operator<<(os, scene);
    EXPECT_TRUE(os.good());
    return os.data();
}

// A failed read is reported here but does not stop the test, so the caller has to check the result
// for null before using it.
std::shared_ptr<Scene> read_back(const std::string& bytes)
{
    vanto::io::IMemoryStream is(bytes, false);
    std::shared_ptr<Scene> scene;
    vanto::io::operator>>(is, scene);
    EXPECT_TRUE(is.good());
    return scene;
}

// Walks the scene's object list and gives the first object of the type, or null. It does not look
// at the scene's slots, so comparing a slot with its result shows whether the slot and the list
// share one object.
template <class T>
std::shared_ptr<T> object_of(const Scene& scene)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (auto typed = std::dynamic_pointer_cast<T>(scene.object_at(i)))
            return typed;
    return nullptr;
}

// What a hand-made scene record holds besides its version.
struct Fixture {
    std::uint32_t version = 5;
    ObjectRef hero;                         // the hero slot's reference
    // Kept apart from delayed_entry so that a record can claim more entries than it holds, which
    // the bad-stream cases need.
    std::uint32_t delayed_count = 1;        // the count word of the delayed actions
    bool delayed_entry = true;
    std::vector<ObjectRef> objects;         // the framework scene's objects
    // The index of buildings by name, as listed.
    std::vector<std::pair<std::string, std::shared_ptr<BuildingSceneObject>>> buildings;
};

// A scene record written field by field: no objects, day 7, one delayed
// action "set_mark" of 0.5 s, then per version a name list "boys" with
// "Ivo", the blocked point "gate", an empty tutorial, the alarm day 3 and the
// mark "met_mayor".
std::string scene_record(const Fixture& f)
{
    vanto::io::OMemoryStream os(false);
    using vanto::io::operator<<;
    os.write_u32(f.version);
    os.write_u32(0); // the framework scene: version, name, no objects
    os.write_string("main");
    // The objects go out before the slots and the building index. A building written here and
    // again in the index must come back as one object, so both have to go through the same stream.
    os.write_u32(static_cast<std::uint32_t>(f.objects.size()));
    for (const ObjectRef& object : f.objects)
        os << object;
    os.write_u32(7);
    // The slot references are read by position, with no tag to tell them apart: fourteen here,
    // then the hero, then four more. A slot added to the scene's record needs its reference at the
    // same place here, or all later fields shift.
    for (int i = 0; i < 14; ++i) // resources, interface and the first twelve catalogues
        os << ObjectRef();
    os << f.hero;
    for (int i = 0; i < 4; ++i) // tasks, opponents, duel opponents, discounts
        os << ObjectRef();
    // These two lists stay empty even when the fixture has buildings, so finding a building by
    // name in these tests rests on the index alone.
    os.write_u32(0); // depth list
    os.write_u32(0); // building names
    os.write_u32(static_cast<std::uint32_t>(f.buildings.size()));
    for (const auto& [name, building] : f.buildings) {
        os.write_string(name);
        os << building;
    }
    os << ObjectRef(); // input handler
    // Written as given, whether or not an entry follows. A true entry is a zero word, the delay as
    // a float, and then the action with its parameters.
    os.write_u32(f.delayed_count);
    if (f.delayed_entry) {
        os.write_u32(0);
        os << 0.5f;
        NamedProperties action("set_mark");
        action.set_string("name", "m");
        NamedProperties::write(os, action);
    }
    // Each version adds its fields after those of the version before, so apart from the first
    // word, a record of version 2 is the beginning of one of version 3. New fields belong at the
    // end, under their own version check.
    if (f.version >= 1) {
        CharacterTable characters;
        characters.name_tables()["boys"] = {u"Ivo"};
        characters.write(os);
    }
    if (f.version >= 2) {
        os.write_u32(9); // a version word nobody checks
        os.write_string_set({"gate"});
    }
    if (f.version >= 3)
        os << ObjectRef();
    if (f.version >= 4) {
        os.write_u32(0);
        // The alarm day. 3 differs from the -1 a scene keeps when the record has no such field, so
        // the two cannot be confused.
        os.write_u32(3);
    }
    if (f.version >= 5)
        os.write_string_set({"met_mayor"});
    return os.data();
}

} // namespace

TEST(SceneStream, AFullSceneComesBackWithItsSlotsIndexesAndScriptState)
{
    auto game = std::make_shared<logic::BaseGame>();
    auto scene = std::make_shared<Scene>("main");
    game->add_object(scene); // in a game (not in a session): the scene makes its input handler
    ASSERT_NE(scene->input_handler(), nullptr);
    // One object for each slot compared below, except the input handler, which the scene has made
    // itself by now.
    const ObjectRef singletons[] = {
        std::make_shared<SceneResourcesObject>(),   std::make_shared<JobsSceneObject>(),
        std::make_shared<HomeUpgradeSceneObject>(), std::make_shared<SkillCoursesSceneObject>(),
        std::make_shared<SpellsSceneObject>(),      std::make_shared<FoodsSceneObject>(),
        std::make_shared<SuperMarketSceneObject>(), std::make_shared<ClothingsSceneObject>(),
        std::make_shared<PetsSceneObject>(),        std::make_shared<FurnituresSceneObject>(),
        std::make_shared<GoodsSceneObject>(),       std::make_shared<PerformancesSceneObject>(),
        std::make_shared<VehiclesSceneObject>(),    std::make_shared<HeroSceneObject>(),
        std::make_shared<TasksSceneObject>(),       std::make_shared<OpponentsSceneObject>(),
        std::make_shared<DuelOpponentsSceneObject>(), std::make_shared<DiscountsSceneObject>(),
        std::make_shared<TutorialSceneObject>(),
    };
    for (const ObjectRef& o : singletons)
        scene->add_object(o);
    auto shop = std::make_shared<BuildingSceneObject>("shop");
    shop->set_deep_level(4);
    auto well = std::make_shared<MaterialSceneObject>("well");
    // The well is added between the buildings but lies at a lower level than both, so the depth
    // list must move it to the front. The two buildings share level 4, which shows how ties are
    // ordered.
    well->set_deep_level(2);
    auto bank = std::make_shared<BuildingSceneObject>("bank");
    bank->set_deep_level(4);
    scene->add_object(shop);
    scene->add_object(well);
    scene->add_object(bank);
    scene->set_day(12);
    scene->set_mark("met_mayor");
    scene->set_mark("paid");
    scene->blocked_points() = {"bridge", "gate"};
    scene->set_not_eat_alarm_day(11);
    scene->characters().name_tables()["girls"] = {u"Ana", u"Mila"};
    NamedProperties dialog("show_dialog");
    dialog.set_string("name", "hello");
    scene->queue_delayed_action(dialog, 1.5f);
    // A negative delay is a legal value here and must come back as it is, neither clamped to zero
    // nor dropped.
    scene->queue_delayed_action(NamedProperties("close_screen"), -1.0f);

    const auto back = read_back(scene_stream_written(scene));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name(), "main");
    ASSERT_EQ(back->object_count(), scene->object_count());
    // The scene read back is put into no game, so its input handler comes from the stream and not
    // from joining a game.
    EXPECT_NE(back->input_handler(), nullptr);
    EXPECT_EQ(back->input_handler(), object_of<InputHandler>(*back));
    // These comparisons are of pointers: a slot filled with a second copy of the object would
    // fail. They would also hold if both sides were null, so the equal object count above is
    // needed to show that nothing was lost.
    EXPECT_EQ(back->resources(), object_of<SceneResourcesObject>(*back));
    EXPECT_EQ(back->jobs(), object_of<JobsSceneObject>(*back));
    EXPECT_EQ(back->home_upgrade(), object_of<HomeUpgradeSceneObject>(*back));
    EXPECT_EQ(back->skill_courses(), object_of<SkillCoursesSceneObject>(*back));
    EXPECT_EQ(back->spells(), object_of<SpellsSceneObject>(*back));
    EXPECT_EQ(back->foods(), object_of<FoodsSceneObject>(*back));
    EXPECT_EQ(back->super_market(), object_of<SuperMarketSceneObject>(*back));
    EXPECT_EQ(back->clothings(), object_of<ClothingsSceneObject>(*back));
    EXPECT_EQ(back->pets(), object_of<PetsSceneObject>(*back));
    EXPECT_EQ(back->furnitures(), object_of<FurnituresSceneObject>(*back));
    EXPECT_EQ(back->goods(), object_of<GoodsSceneObject>(*back));
    EXPECT_EQ(back->performances(), object_of<PerformancesSceneObject>(*back));
    EXPECT_EQ(back->vehicles(), object_of<VehiclesSceneObject>(*back));
    EXPECT_EQ(back->hero(), object_of<HeroSceneObject>(*back));
    EXPECT_EQ(back->tasks(), object_of<TasksSceneObject>(*back));
    EXPECT_EQ(back->opponents(), object_of<OpponentsSceneObject>(*back));
    EXPECT_EQ(back->duel_opponents(), object_of<DuelOpponentsSceneObject>(*back));
    EXPECT_EQ(back->discounts(), object_of<DiscountsSceneObject>(*back));
    EXPECT_EQ(back->tutorial(), object_of<TutorialSceneObject>(*back));
    ASSERT_NE(back->hero(), nullptr);
    EXPECT_EQ(back->hero()->scene(), back.get()) << "the slots name the scene's own objects";

    // Levels 2, 4, 4: the lowest comes first, and the shop stays ahead of the bank because it was
    // added earlier.
    ASSERT_EQ(back->depth_list().size(), 3u);
    EXPECT_EQ(back->depth_list()[0]->name(), "well");
    EXPECT_EQ(back->depth_list()[1]->name(), "shop");
    EXPECT_EQ(back->depth_list()[2]->name(), "bank");
    // Looks each entry up by its raw address in the scene's own objects, so a depth list holding
    // copies would be caught.
    for (const auto& entry : back->depth_list())
        EXPECT_EQ(back->find_object(entry.get()), entry) << entry->name();
    // The names keep the order in which the buildings were added, not alphabetical order, and the
    // well is missing because it is a material object.
    EXPECT_EQ(back->building_names(), (std::vector<std::string>{"shop", "bank"}));
    ASSERT_NE(back->find_building("bank"), nullptr);
    EXPECT_EQ(back->find_building("bank"), back->depth_list()[2].get());
    EXPECT_EQ(back->find_building("shop"), back->depth_list()[1].get());

    EXPECT_EQ(back->day_number(), 12u);
    EXPECT_EQ(back->marks(), (std::set<std::string>{"met_mayor", "paid"}));
    EXPECT_EQ(back->blocked_points(), (std::set<std::string>{"bridge", "gate"}));
    EXPECT_EQ(back->not_eat_alarm_day(), 11);
    EXPECT_EQ(back->characters().name_tables()["girls"], (std::vector<std::u16string>{u"Ana", u"Mila"}));
    ASSERT_EQ(back->delayed_actions().size(), 2u);
    const DelayedAction& first = back->delayed_actions().front();
    EXPECT_EQ(first.delay, 1.5f);
    EXPECT_EQ(first.action.name(), "show_dialog");
    // The whole parameter set is compared, because the action's name "show_dialog" is separate
    // from its parameter called "name", which holds "hello".
    EXPECT_EQ(first.action.params(), dialog.params());
    EXPECT_EQ(back->delayed_actions().back().delay, -1.0f);
    EXPECT_EQ(back->delayed_actions().back().action.name(), "close_screen");
}

TEST(SceneStream, EachOlderVersionReadsTheFieldsItHasAndKeepsTheOthers)
{
    for (std::uint32_t v = 0; v <= 5; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        Fixture fixture;
        fixture.version = v;
        const std::string bytes = scene_record(fixture);
        vanto::io::IMemoryStream is(bytes, false);
        Scene scene;
        scene.read(is);
        ASSERT_TRUE(is.good());
        // Catches a field read under the wrong version check even when no value below shows it,
        // such as the empty tutorial reference that version 3 adds.
        EXPECT_EQ(is.bytes_left(), 0) << "every field of the version was taken, none more";
        EXPECT_EQ(scene.name(), "main");
        EXPECT_EQ(scene.day_number(), 7u);
        ASSERT_EQ(scene.delayed_actions().size(), 1u);
        EXPECT_EQ(scene.delayed_actions().front().delay, 0.5f);
        EXPECT_EQ(scene.delayed_actions().front().action.name(), "set_mark");
        // From here on the expected value depends on the version. Version 2, for example, has the
        // name list and the blocked point, but leaves the alarm day at -1 and has no mark.
        EXPECT_EQ(scene.characters().name_tables().count("boys"), v >= 1 ? 1u : 0u);
        EXPECT_EQ(scene.blocked_points(), v >= 2 ? std::set<std::string>{"gate"} : std::set<std::string>{});
        EXPECT_EQ(scene.not_eat_alarm_day(), v >= 4 ? 3 : -1);
        EXPECT_EQ(scene.has_mark("met_mayor"), v >= 5);
    }
}

TEST(SceneStream, BuildingsIndexedOutOfOrderOrTwiceAreFoundByNameAndWrittenBackInNameOrder)
{
    const auto shop = std::make_shared<BuildingSceneObject>("shop");
    const auto mill = std::make_shared<BuildingSceneObject>("mill");
    const auto bank = std::make_shared<BuildingSceneObject>("bank");
    Fixture listed;
    listed.objects = {shop, mill, bank};
    // Out of name order, "mill" twice (the last one names the bank) and
    // "ash" before every other name.
    listed.buildings = {{"shop", shop}, {"mill", mill}, {"bank", bank}, {"mill", bank}, {"ash", shop}};
    Fixture sorted = listed;
    // What the listed index must come down to: the second "mill" replaces the first and so names
    // the bank, and "ash" moves to the front. The key need not be the building's own name, as
    // "ash" names the shop.
    sorted.buildings = {{"ash", shop}, {"bank", bank}, {"mill", bank}, {"shop", shop}};

    auto read_scene = [](const Fixture& fixture, Scene& scene) {
        const std::string bytes = scene_record(fixture);
        vanto::io::IMemoryStream is(bytes, false);
        scene.read(is);
        EXPECT_TRUE(is.good());
        EXPECT_EQ(is.bytes_left(), 0);
    };
    // Uses Scene::write, so the bytes are the bare record without the outer reference, and two
    // scenes can be compared byte for byte.
    auto written = [](const Scene& scene) {
        vanto::io::OMemoryStream os(false);
        scene.write(os);
        return os.data();
    };
    Scene from_listed;
    Scene from_sorted;
    read_scene(listed, from_listed);
    read_scene(sorted, from_sorted);
    for (const Scene* scene : {&from_listed, &from_sorted}) {
        const std::pair<const char*, const char*> found[] = {
            {"ash", "shop"}, {"bank", "bank"}, {"mill", "bank"}, {"shop", "shop"}};
        for (const auto& [key, building] : found) {
            SCOPED_TRACE(key);
            ASSERT_NE(scene->find_building(key), nullptr);
            EXPECT_EQ(scene->find_building(key)->name(), building);
            // Goes from the building found by name back through the object list to the same
            // address, so the index cannot hold a building of its own.
            EXPECT_EQ(scene->find_object(scene->find_building(key)).get(), scene->find_building(key))
                << "the index names the scene's own objects";
        }
        // Chosen to fall around the sorted keys ash, bank, mill, shop: the empty name and "a" come
        // before the first, "bar" between bank and mill, "mil" and "mills" on either side of mill,
        // and "zoo" after the last. A search that took the nearest key or matched a prefix would
        // find something here.
        for (const char* missing : {"", "a", "bar", "mil", "mills", "zoo"})
            EXPECT_EQ(scene->find_building(missing), nullptr) << missing;
    }
    // Both fixtures hold the same objects in the same order, so a difference in the bytes can come
    // only from how the index was kept.
    EXPECT_EQ(written(from_listed), written(from_sorted)) << "each name once, in name order";
}

TEST(SceneStream, ABadStreamFailsTheRead)
{
    struct Case {
        const char* what;
        Fixture fixture;
    };
    // The fixtures are filled by position: version, hero, count, entry, objects, buildings.
    // Changing the order of the fields in Fixture changes what these rows mean.
    const Case cases[] = {
        {"a delayed-action count beyond the bytes left", Fixture{5, nullptr, 0x7FFFFFFFu, false, {}, {}}},
        {"a delayed-action count just one too many", Fixture{5, nullptr, 2u, true, {}, {}}},
        {"the hero slot naming the tasks object", Fixture{5, std::make_shared<TasksSceneObject>(), 1u, true, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = scene_record(c.fixture);
        vanto::io::IMemoryStream is(bytes, false, 0);
        Scene scene;
        scene.read(is);
        EXPECT_FALSE(is.good());
        EXPECT_EQ(scene.hero(), nullptr);
        // One is allowed because the entry that is really there may have been taken before the
        // failure.
        EXPECT_LE(scene.delayed_actions().size(), 1u);
        // All three records are of version 5 and end with the mark "met_mayor", so an empty set
        // shows that reading did not carry on to the last field.
        EXPECT_TRUE(scene.marks().empty()) << "nothing after the failure is taken";
    }
}
