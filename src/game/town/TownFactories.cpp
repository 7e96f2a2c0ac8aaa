// The factories of the saved town classes, under the keys that saved games
// name them by.

#include "game/catalogues/Catalogues.h"
#include "game/town/MapObjects.h"
#include "game/town/RenderableSceneObject.h"
#include "game/town/TownFactories.h"

#include "vanto/Factory.h"

namespace vanto::quobel_game::vor_lane {

namespace {

// Builds the full key from the bare class name, so "JobsSceneObject" is filed as "class
// vanto::quobel_game::vor_lane::JobsSceneObject".
template <class T>
struct TownFactory : vanto::Factory<T, 3> {
    explicit TownFactory(const char* name) : vanto::Factory<T, 3>(std::string(town_key_prefix) + name) {}
};

// These objects exist for what their constructors do during static initialisation. The string, not
// the template argument, makes the key: a class may be renamed in C++, but its string must stay,
// or saves that carry the old key no longer match it.
TownFactory<JobsSceneObject> jobs_factory("JobsSceneObject");
TownFactory<SkillCoursesSceneObject> skill_courses_factory("SkillCoursesSceneObject");
TownFactory<SpellsSceneObject> spells_factory("SpellsSceneObject");
TownFactory<FoodsSceneObject> foods_factory("FoodsSceneObject");
TownFactory<SuperMarketSceneObject> super_market_factory("SuperMarketSceneObject");
TownFactory<ClothingsSceneObject> clothings_factory("ClothingsSceneObject");
TownFactory<PetsSceneObject> pets_factory("PetsSceneObject");
TownFactory<FurnituresSceneObject> furnitures_factory("FurnituresSceneObject");
TownFactory<GoodsSceneObject> goods_factory("GoodsSceneObject");
TownFactory<VehiclesSceneObject> vehicles_factory("VehiclesSceneObject");
TownFactory<PerformancesSceneObject> performances_factory("PerformancesSceneObject");
// The base class and MaterialSceneObject, which derives from it, each have a key, because a save
// names the exact class to be made.
TownFactory<RenderableSceneObject> renderable_factory("RenderableSceneObject");
TownFactory<MaterialSceneObject> material_factory("MaterialSceneObject");
TownFactory<MapCharacterSceneObject> map_character_factory("MapCharacterSceneObject");
TownFactory<BuildingSceneObject> building_factory("BuildingSceneObject");
TownFactory<HomeSceneObject> home_factory("HomeSceneObject");
TownFactory<HomeUpgradeSceneObject> home_upgrade_factory("HomeUpgradeSceneObject");
TownFactory<OpponentsSceneObject> opponents_factory("OpponentsSceneObject");
TownFactory<OpponentActionsVisualizerSceneObject> visualizer_factory("OpponentActionsVisualizerSceneObject");
TownFactory<DiscountsSceneObject> discounts_factory("DiscountsSceneObject");

} // namespace

// The factories above have internal linkage, so no other source can refer to them. A call to this
// function gives the linker a reason to pull this object out of a static library, and the
// factories come with it.
bool town_factories_linked()
{
    return true;
}

} // namespace vanto::quobel_game::vor_lane
