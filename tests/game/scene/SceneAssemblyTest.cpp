// The main scene built from a level: the standard objects in their order,
// one map object per picture of the level folder laid out from its layer
// positions, the property file's object types winning, and the tutorial
// last; scene names that may not become file names.

#include "game/scene/SceneAssembly.h"

#include "game/catalogues/Catalogues.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapObjects.h"
#include "game/town/RenderableSceneObject.h"
#include "game/tutorial/TutorialSceneObject.h"

#include "framework/pak/PakInterface.h"
#include "platform/ScratchFolder.h"
#include "quobel/PropertyManagers.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>
#include "support/DynamicType.h"

using namespace vanto::quobel_game::vor_lane;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;
using vanto::math::Point2;
using vanto::quobel::PropertyManagers;
using vanto::quobel_game::NamedProperties;

namespace {

// The standard objects every main scene begins with, in their order.
const std::vector<std::type_index>& standard_types()
{
    // The order is part of the check. The tests also reach objects by position, such as the hero
    // at 14 and the discounts at 19, and cut the list at 20, so a type added here shifts those
    // numbers too.
    static const std::vector<std::type_index> types = {
        typeid(SceneResourcesObject),    typeid(InterfaceSceneObject),
        typeid(HomeUpgradeSceneObject),  typeid(JobsSceneObject),
        typeid(SkillCoursesSceneObject), typeid(SpellsSceneObject),
        typeid(FoodsSceneObject),        typeid(SuperMarketSceneObject),
        typeid(ClothingsSceneObject),    typeid(PetsSceneObject),
        typeid(FurnituresSceneObject),   typeid(GoodsSceneObject),
        typeid(VehiclesSceneObject),     typeid(PerformancesSceneObject),
        typeid(HeroSceneObject),         typeid(TasksSceneObject),
        typeid(OpponentsSceneObject),    typeid(DuelOpponentsSceneObject),
        typeid(OpponentActionsVisualizerSceneObject), typeid(DiscountsSceneObject),
    };
    return types;
}

// The types compared are the objects' dynamic ones, so a derived class does not pass for its base:
// a home is not accepted where a plain building is expected.
std::vector<std::type_index> object_types(const Scene& scene)
{
    std::vector<std::type_index> types;
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        types.emplace_back(test_support::dynamic_type(scene.object_at(i)));
    return types;
}

// The map objects between the standard objects and the tutorial.
std::vector<std::shared_ptr<RenderableSceneObject>> map_objects(const Scene& scene)
{
    std::vector<std::shared_ptr<RenderableSceneObject>> out;
    // The condition i + 1 < count leaves out the tutorial at the end, and it can't wrap below zero
    // for an empty scene as count - 1 would. With 25 objects it takes 20 to 23. An object of
    // another kind comes out as null, which expect_placed reports.
    for (std::size_t i = standard_types().size(); i + 1 < scene.object_count(); ++i)
        out.push_back(std::dynamic_pointer_cast<RenderableSceneObject>(scene.object_at(i)));
    return out;
}

SceneFactory scene_factory()
{
    return [](const std::string& name) { return std::make_shared<Scene>(name); };
}

struct Placed {
    const char* name;
    std::type_index type;
    Point2<int> position;
    int deep_level;
    bool visible;
};

void expect_placed(const std::vector<std::shared_ptr<RenderableSceneObject>>& objects, const std::vector<Placed>& rows)
{
    // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves this helper
    // but not the test that called it.
    ASSERT_EQ(objects.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        ASSERT_NE(objects[i], nullptr);
        EXPECT_EQ(objects[i]->name(), rows[i].name);
        EXPECT_EQ(std::type_index(test_support::dynamic_type(objects[i])), rows[i].type);
        EXPECT_EQ(objects[i]->position(), rows[i].position);
        EXPECT_EQ(objects[i]->deep_level(), rows[i].deep_level);
        EXPECT_EQ(objects[i]->visible(), rows[i].visible);
    }
}

// A level "town" on disk, run inside a scratch folder with a registry of
// property managers.
struct LevelOnDisk : ::testing::Test {
    ScratchFolder scratch;
    // Read while the fixture is constructed, before SetUp changes the current directory, so
    // TearDown has the right place to go back to.
    std::string before = platform::CurrentDirectory();
    std::unique_ptr<Kivo::PakInterface> pak = std::make_unique<Kivo::PakInterface>();
    PropertyManagers managers;

    void SetUp() override
    {
        // The level paths are relative, such as data/game/levels/town, so the scratch folder has
        // to be the current directory before any scene is assembled.
        ASSERT_TRUE(platform::SetCurrentDirectory(scratch.path()));
        managers.disable_saving();
        PropertyManagers::set_instance(&managers);
    }
    // The managers are unregistered before the member that holds them goes, and the process leaves
    // the scratch folder before that member is destroyed.
    void TearDown() override
    {
        PropertyManagers::set_instance(nullptr);
        platform::SetCurrentDirectory(before);
    }

    void file(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(WriteFileBytes(scratch / name, bytes)) << name;
    }
    void pictures(const std::string& level, const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            file("data/game/levels/" + level + "/" + name + ".png", "not read while assembling");
    }
};

// Each row is one case: a has every attribute, b gives one number where a position needs two and
// ends up at (0, 0), c and g are typed differently in the level file, d has an unknown type and x
// has no picture.
const char* town_positions = R"(<?xml version="1.0"?>
<root>
  <a position="3; 4" deep_level="7" visible="false" object_type="material"/>
  <b position="5" deep_level="2"/>
  <c position="10; 20" object_type="building"/>
  <d position="1; 1" object_type="tree"/>
  <g position="2; 2" object_type="material"/>
  <x position="9; 9" object_type="building"/>
</root>
)";

// An object's type is looked up under root/scenes, the scene's name, then objects and the object's
// name, so the nesting here must match that path.
const char* town_level = R"(<?xml version="1.0"?>
<root><scenes><town><objects>
  <c object_type="home"/>
  <g object_type="bogus"/>
</objects></town></scenes></root>
)";

} // namespace

TEST_F(LevelOnDisk, MapObjectsFollowTheStandardObjectsInNameOrderAndTheTutorialComesLast)
{
    // The names are given out of order, so that the sorted result a, b, c, e can't come from the
    // order in which the files were made.
    pictures("town", {"e", "c", "a", "g", "b", "d", "sub/f"});
    file("data/game/levels/town/layer_positions.xml", town_positions);
    file("xml/levels/town.xml", town_level);

    std::shared_ptr<Scene> scene;
    // The function returns a reference to the caller's own pointer, not to a new one, which the
    // comparison of addresses confirms.
    std::shared_ptr<Scene>& result = create_main_scene("town", scene_factory(), scene);
    ASSERT_EQ(&result, &scene);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->name(), "town");

    std::vector<std::type_index> types = object_types(*scene);
    // Seven pictures leave four map objects, since d, g and sub/f are passed over. With the 20
    // standard objects and the tutorial that makes 25.
    ASSERT_EQ(types.size(), standard_types().size() + 4 + 1);
    EXPECT_EQ(std::vector<std::type_index>(types.begin(), types.begin() + 20), standard_types());
    EXPECT_EQ(types.back(), std::type_index(typeid(TutorialSceneObject)));
    // The layout's "material" for g loses to the file's unknown type, d's
    // own type is unknown, the picture in a sub-folder is no map object and
    // x has a layout but no picture.
    expect_placed(map_objects(*scene), {
                                           {"a", typeid(MaterialSceneObject), {3, 4}, 7, false},
                                           {"b", typeid(RenderableSceneObject), {0, 0}, 2, true},
                                           {"c", typeid(HomeSceneObject), {10, 20}, 0, true},
                                           {"e", typeid(RenderableSceneObject), {0, 0}, 0, true},
                                       });

    // The scene filed each standard object in its slot as it came.
    EXPECT_EQ(scene->resources(), scene->object_at(0));
    EXPECT_EQ(scene->interface_object(), scene->object_at(1));
    EXPECT_EQ(scene->hero(), scene->object_at(14));
    EXPECT_EQ(scene->discounts(), scene->object_at(19));
    EXPECT_EQ(scene->tutorial(), scene->object_at(scene->object_count() - 1));
    // The clickable objects are in the depth list, the home among the buildings.
    ASSERT_EQ(scene->depth_list().size(), 2u);
    // The list does not follow the order of adding: c, at depth 0, stands before a, at depth 7,
    // although a was made first. Being invisible does not keep a out of it, while the plain images
    // b and e are not in it.
    EXPECT_EQ(scene->depth_list()[0]->name(), "c");
    EXPECT_EQ(scene->depth_list()[1]->name(), "a");
    EXPECT_NE(scene->find_building("c"), nullptr);
}

TEST_F(LevelOnDisk, WithoutLayerPositionsOrLevelFileEveryPictureIsAnImageAtTheOrigin)
{
    pictures("bare", {"well", "house"});
    std::shared_ptr<Scene> scene;
    create_main_scene("bare", scene_factory(), scene);
    ASSERT_NE(scene, nullptr);
    expect_placed(map_objects(*scene), {
                                           {"house", typeid(RenderableSceneObject), {0, 0}, 0, true},
                                           {"well", typeid(RenderableSceneObject), {0, 0}, 0, true},
                                       });
}

TEST_F(LevelOnDisk, TheLevelFileIsLoadedOnceAsTheManagerNamedAfterTheScene)
{
    file("xml/levels/town.xml", town_level);
    std::shared_ptr<Scene> scene;
    create_main_scene("town", scene_factory(), scene);
    vanto::properties::PropertyManager* loaded = managers.find("town");
    ASSERT_NE(loaded, nullptr);
    // The second build finds a manager already registered under the scene's name and keeps it, so
    // the pointer taken before is still the one found.
    create_main_scene("town", scene_factory(), scene);
    EXPECT_EQ(managers.find("town"), loaded);
}

TEST_F(LevelOnDisk, ANameThatMayNotBeAFileNameGetsNoLevelFileAndNoMapObjects)
{
    // Files where the bad names would lead.
    file("xml/secret.xml", town_level);
    file("data/elsewhere/a.png", "not read");
    file("data/elsewhere/layer_positions.xml", town_positions);
    // From xml/levels the first name would lead to xml/secret.xml, and from data/game/levels the
    // second to data/elsewhere. A capital letter and an empty name are refused in the same way.
    for (const std::string name : {"../secret", "../../elsewhere", "Town", ""}) {
        SCOPED_TRACE(name);
        std::shared_ptr<Scene> scene;
        create_main_scene(name, scene_factory(), scene);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(managers.find(name), nullptr);
        // A refused name does not stop the assembly: the scene is still made, with the standard
        // objects and the tutorial but nothing in between.
        std::vector<std::type_index> expected = standard_types();
        expected.emplace_back(typeid(TutorialSceneObject));
        EXPECT_EQ(object_types(*scene), expected);
    }
}

TEST_F(LevelOnDisk, AnEmptyFactoryRaisesTheCallErrorAndBuildsNothing)
{
    // The output starts with a named scene, so that its name and its zero objects afterwards show
    // that the exception came before anything was replaced or added.
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("before");
    EXPECT_THROW(create_main_scene("town", SceneFactory(), scene), std::bad_function_call);
    EXPECT_EQ(scene->name(), "before");
    EXPECT_EQ(scene->object_count(), 0u);

    // A factory that makes no scene leaves the output empty.
    scene = std::make_shared<Scene>("before");
    create_main_scene("town", [](const std::string&) { return std::shared_ptr<Scene>(); }, scene);
    EXPECT_EQ(scene, nullptr);
}

TEST_F(LevelOnDisk, OneObjectTakesItsTypeFromTheFileElseTheLayoutElseImage)
{
    file("xml/levels/town.xml", town_level);
    // create_scene_object is called directly here, so the test has to load the level file itself,
    // which create_main_scene would otherwise have done.
    managers.add("town", "xml/levels/town.xml");
    struct Row {
        const char* object;
        const char* layout_type; // null: the record has none
        const char* made;        // null: no object
    } rows[] = {
        {"c", "building", typeid(HomeSceneObject).name()},
        {"g", "material", nullptr},
        // Each its own node: reading the type stores the default there.
        {"n1", nullptr, typeid(RenderableSceneObject).name()},
        {"n2", "material", typeid(MaterialSceneObject).name()},
        {"n3", "building", typeid(BuildingSceneObject).name()},
        {"n4", "map_character", typeid(MapCharacterSceneObject).name()},
        {"n5", "renderable", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.object) + " " + (row.layout_type ? row.layout_type : "-"));
        NamedProperties layout(row.object);
        if (row.layout_type)
            layout.set_string("object_type", row.layout_type);
        // The output starts with an object in it, so a null afterwards shows that the call cleared
        // it and did not just leave it alone.
        std::shared_ptr<SceneObject> out = std::make_shared<SceneObject>();
        // For c the layout says "building" but the file says "home", so a home is made. For n5 the
        // file has no type, and the layout's "renderable" is not a known one, the plain picture
        // being called "image", so nothing is made.
        create_scene_object(layout, "town", out, row.object);
        if (!row.made) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(test_support::dynamic_type(out).name(), row.made);
        EXPECT_EQ(std::dynamic_pointer_cast<RenderableSceneObject>(out)->name(), row.object);
    }
}

TEST_F(LevelOnDisk, InDesignModeTheObjectTypeGetsAPickerOfTheFiveTypes)
{
    file("xml/levels/town.xml", town_level);
    managers.add("town", "xml/levels/town.xml");
    // The presence of the pickers' registry is what makes this design mode, so it must exist
    // before the object is created.
    vanto::properties::make_property_value_selecters();
    std::shared_ptr<SceneObject> out;
    create_scene_object(NamedProperties("n"), "town", out, "n");
    auto picker = std::dynamic_pointer_cast<vanto::properties::StringListPropertyValueSelecter>(
        vanto::properties::property_value_selecters()->find("root/scenes/town/objects/n", "object_type"));
    // The registry is cleared before the first ASSERT, because a failure there would leave the
    // test early and this fixture's TearDown does not clear it. The shared pointer keeps the
    // picker usable for the checks below.
    vanto::properties::clear_property_value_selecters();
    ASSERT_NE(picker, nullptr);
    std::vector<std::string> items;
    for (std::size_t i = 0; i < picker->count(); ++i)
        items.push_back(picker->item(i));
    // The order counts as well as the names, since the whole list is compared, with "image", the
    // type used when none is given, in first place.
    EXPECT_EQ(items, (std::vector<std::string>{"image", "material", "building", "home", "map_character"}));
    EXPECT_FALSE(picker->option1() || picker->option2() || picker->option3());
}
