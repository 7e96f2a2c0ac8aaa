// The tooltips of the sample town's buildings, drawn from the packed
// content with a task line under the description (the tallest tooltip the
// town shows) and placed on their buildings' pictures: each stays clear of
// the HUD's parts that are drawn over the map's tooltips, the hero's figure
// at the bottom right, the hero corner and the task line.

#include "LoadedTownLevel.h"

#include "game/interface/BuildingTooltip.h"
#include "game/scene/Scene.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/town/SceneObjectRenderable.h"

#include "framework/display/MemoryImage.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vanto::quobel_game::vor_lane;

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

bool pair_of(const vanto::properties::Properties* node, const char* key, int& a, int& b)
{
    const vanto::properties::Property* value = node ? node->find(key) : nullptr;
    return value != nullptr && std::sscanf(value->value().c_str(), "%d; %d", &a, &b) == 2;
}

// A task of the set in progress that leads to the building.
struct TaskThere : BaseTaskSceneObject {
    explicit TaskThere(std::string building_) : building(std::move(building_)) {}
    std::u16string description() const override { return u"Buy something at the potion shop"; }
    std::string target_name() const override { return building; }
    std::string building;
};

struct BuildingTooltipContent : game_content_test::LoadedTownLevel {};

TEST_F(BuildingTooltipContent, EveryBuildingsTooltipLeavesTheHudsHeroCornerAndTaskLineFree)
{
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const std::string hud = "root/gui/interface";
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<std::pair<std::string, Box>> covered;
    ASSERT_TRUE(pair_of(common->find(hud), "subject_image_pos", x, y));
    // The hero's figure runs from there to the window's corner at most.
    covered.push_back({"the hero's figure", Box{x, y, 1024 - x, 768 - y}});
    for (const char* part : {"/hero_corner", "/current_task"}) {
        const vanto::properties::Properties* node = common->find(hud + part);
        ASSERT_TRUE(pair_of(node, "position", x, y) && pair_of(node, "dimensions", w, h)) << part;
        covered.push_back({part + 1, Box{x, y, w, h}});
    }

    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    ASSERT_NE(town, nullptr);
    const std::string objects = "root/scenes/main/objects/";
    int buildings = 0;
    for (const auto& [path, node] : town->nodes()) {
        if (path.rfind(objects, 0) != 0 || path.find('/', objects.size()) != std::string::npos ||
            node->find("screen_name") == nullptr)
            continue;
        TooltipBuilding building;
        building.name = path.substr(objects.size());
        ASSERT_TRUE(pair_of(&*node, "position", building.position.x, building.position.y)) << path;
        std::shared_ptr<SceneObjectRenderableInterface> picture;
        if (std::shared_ptr<Kivo::Image> image = scene->scene_image(building.name))
            picture = std::make_shared<ImageSceneObjectRenderable>(std::move(image));
        else if (vanto::quobel::a3d::AnimationRef animation = scene->scene_animation(building.name))
            picture = std::make_shared<A3dBuildingRenderable>(animation);
        ASSERT_TRUE(picture) << building.name << " has no picture";
        building.renderable = picture.get();
        ++buildings;

        TooltipFacts facts;
        facts.tasks = {std::make_shared<TaskThere>(building.name)};
        const std::shared_ptr<Kivo::MemoryImage> tooltip = compose_building_tooltip(*scene, facts, building);
        ASSERT_TRUE(tooltip);
        const vanto::math::Dimensions2<int> size(tooltip->GetWidth(), tooltip->GetHeight());
        ASSERT_GT(size.height, 60) << building.name << ": a tooltip of three lines at least";
        const vanto::math::Point2<int> at = place_building_tooltip(building, size, {1024, 768});
        const Box box{at.x, at.y, size.width, size.height};
        for (const auto& [what, part] : covered)
            EXPECT_FALSE(box.overlaps(part)) << building.name << "'s tooltip (" << box.x << ", " << box.y << ", "
                                             << box.w << " x " << box.h << ") lies under " << what;
    }
    EXPECT_GT(buildings, 10) << "the town's buildings were not read";
}

} // namespace
