/*
 * Builds the town scene from a factory-made, empty scene, a fixed set of singleton objects and the
 * map objects named by the scene's resources. The level's properties are loaded first, because an
 * object's type is looked up in the property manager that bears the scene's name. The resource
 * object goes in ahead of the rest, and its loader's list then yields the map objects. Each of
 * those gets its layout from the level's saved positions and its class from a type name; a name
 * with an unknown type is left out. The tutorial object is added after all the others.
 */
#include "game/scene/SceneAssembly.h"

#include "game/base/GamePaths.h"
#include "game/catalogues/Catalogues.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneResources.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapObjects.h"
#include "game/town/RenderableSceneObject.h"
#include "game/tutorial/TutorialSceneObject.h"

#include "game_framework/resources/ResourcesLoader.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <optional>
#include <vector>

namespace vanto::quobel_game::vor_lane {

namespace {

// These are the choices registered for the "object_type" property. They must match the names that
// make_object compares, or a type could be chosen that creates no object.
const char* const object_types = "image; material; building; home; map_character";

// The object's type: the property file's "object_type", else the layout's,
// else "image".  Without the level's manager the default stands.
std::string object_type(const NamedProperties& layout, const std::string& scene_name, const std::string& object_name)
{
    std::string type = "image";
    layout.get_string("object_type", type);
    // A type given by the layout is still used in this case.
    if (vanto::quobel::PropertyManagers::find_by_id(scene_name) == nullptr)
        return type;
    // The same path names the property node and the entry in the selecter registry, so the choices
    // belong to exactly the property read below.
    const std::string path = scene_object_path(scene_name, object_name);
    vanto::quobel::QuobelPropertyHolder holder(path, scene_name);
    if (vanto::properties::PropertyValueSelecters* selecters = vanto::properties::property_value_selecters())
        selecters->add(path, "object_type",
                       vanto::properties::make_selecter_from_text(object_types, false, false, false));
    // The type found so far is the fallback. With "material" in the layout and "building" in the
    // property file the object is a building; without the property it stays a material.
    return holder.text("object_type", type);
}

// The match is exact and case-sensitive: "Building" gives null, and the caller then creates
// nothing.
std::shared_ptr<RenderableSceneObject> make_object(const std::string& type, const std::string& name)
{
    if (type == "image")
        return std::make_shared<RenderableSceneObject>(name);
    if (type == "material")
        return std::make_shared<MaterialSceneObject>(name);
    if (type == "building")
        return std::make_shared<BuildingSceneObject>(name);
    if (type == "home")
        return std::make_shared<HomeSceneObject>(name);
    if (type == "map_character")
        return std::make_shared<MapCharacterSceneObject>(name);
    return nullptr;
}

// The map objects: the scene's resource names that lie in no sub-folder,
// in name order.
std::vector<std::string> map_object_names(const SceneResourcesObject& resources)
{
    std::vector<std::string> names;
    if (!resources.loader())
        return names;
    std::vector<ResourceInfo> items;
    resources.loader()->get_list(items);
    for (const ResourceInfo& item : items) {
        // A slash marks a resource in a sub-folder: "bakery" becomes a map object, "gui/bakery"
        // does not.
        if (item.name.find('/') == std::string::npos)
            names.push_back(item.name);
    }
    return names;
}

} // namespace

void create_scene_object(const NamedProperties& layout, const std::string& scene_name,
                         std::shared_ptr<SceneObject>& out, const std::string& object_name)
{
    // Cleared first, so that an unknown type leaves the caller with an empty pointer and not with
    // an earlier object.
    out.reset();
    std::shared_ptr<RenderableSceneObject> object =
        make_object(object_type(layout, scene_name, object_name), object_name);
    if (!object)
        return;

    // Each value starts from a default and is always written to the object, so an empty layout
    // gives position (0, 0), deep level 0 and a visible object. All of it is set before the caller
    // adds the object, because the scene keeps its clickable objects ordered by deep level.
    math::Point2<int> position(0, 0);
    layout.get_point("position", position);
    object->set_position(position);
    int level = 0;
    layout.get_int("deep_level", level);
    object->set_deep_level(level);
    bool visible = true;
    layout.get_bool("visible", visible);
    object->set_visible(visible);
    out = std::move(object);
}

// Returns the caller's own out parameter by reference, so the result lives only as long as that
// variable. It is empty when the factory gives no scene.
std::shared_ptr<Scene>& create_main_scene(const std::string& name, const SceneFactory& factory,
                                          std::shared_ptr<Scene>& out)
{
    // The name becomes a file and a folder name: only a valid one gets them.
    const bool valid_name = is_valid_scene_name(name);
    // This has to come before the factory and the objects, which may look for the level's property
    // manager by the scene's name. A bad name is only logged, and the scene is still built.
    if (valid_name)
        load_level_properties(name);
    else
        vanto::warning_log().line() << "scene assembly: the scene name \"" << name
                                    << "\" is not a valid scene name; the scene has no level file" << std::endl;

    out = factory(name);
    if (!out)
        return out;
    Scene& scene = *out;

    // Kept in a local variable because its loader's list is needed again for the map objects.
    auto resources = std::make_shared<SceneResourcesObject>();
    scene.add_object(resources);
    // The scene's object list is ordered, so the sequence of these calls fixes the order of the
    // objects.
    scene.add_object(std::make_shared<InterfaceSceneObject>());
    scene.add_object(std::make_shared<HomeUpgradeSceneObject>());
    scene.add_object(std::make_shared<JobsSceneObject>());
    scene.add_object(std::make_shared<SkillCoursesSceneObject>());
    scene.add_object(std::make_shared<SpellsSceneObject>());
    scene.add_object(std::make_shared<FoodsSceneObject>());
    scene.add_object(std::make_shared<SuperMarketSceneObject>());
    scene.add_object(std::make_shared<ClothingsSceneObject>());
    scene.add_object(std::make_shared<PetsSceneObject>());
    scene.add_object(std::make_shared<FurnituresSceneObject>());
    scene.add_object(std::make_shared<GoodsSceneObject>());
    scene.add_object(std::make_shared<VehiclesSceneObject>());
    scene.add_object(std::make_shared<PerformancesSceneObject>());
    scene.add_object(std::make_shared<HeroSceneObject>());
    scene.add_object(std::make_shared<TasksSceneObject>());
    scene.add_object(std::make_shared<OpponentsSceneObject>());
    scene.add_object(std::make_shared<DuelOpponentsSceneObject>());
    scene.add_object(std::make_shared<OpponentActionsVisualizerSceneObject>());
    scene.add_object(std::make_shared<DiscountsSceneObject>());

    // For an invalid name the positions stay unloaded, so the objects fall back on the defaults of
    // create_scene_object.
    LayerPositions positions;
    if (valid_name)
        positions.load(level_data_path(name), true);
    for (const std::string& object_name : map_object_names(*resources)) {
        NamedProperties layout;
        positions.get(object_name, layout);
        std::shared_ptr<SceneObject> object;
        create_scene_object(layout, name, object, object_name);
        if (object)
            scene.add_object(std::move(object));
    }

    scene.add_object(std::make_shared<TutorialSceneObject>());
    return out;
}

} // namespace vanto::quobel_game::vor_lane
