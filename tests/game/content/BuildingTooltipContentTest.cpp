// The tooltips of the sample town's buildings, drawn from the packed
// content with a task line under the description (the tallest tooltip the
// town shows) and placed by their buildings' pictures: each stays clear of
// the HUD's parts that are drawn over the map's tooltips, the hero's figure
// at the bottom right, the hero corner, the task line and the top strip
// with the bars, the buttons and the money, and leaves its own building in
// sight; and the buildings' pictures themselves lie clear of those parts
// of the HUD.

#include "LayoutCheck.h"
#include "LoadedTownLevel.h"

#include "game/interface/BuildingTooltip.h"
#include "game/scene/Scene.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/town/SceneObjectRenderable.h"

#include "framework/display/MemoryImage.h"
#include "framework/imagelib/ImageLib.h"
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

// A building of the town with its picture's box and where its tooltip
// goes.
struct PlacedTooltip {
    std::string building;
    Box picture, tooltip;
};

// A building of the town that opens a screen, with its picture as the map
// draws it.
struct MapBuilding {
    TooltipBuilding building;
    std::shared_ptr<SceneObjectRenderableInterface> picture;
    Box box;
};

struct BuildingTooltipContent : game_content_test::LoadedTownLevel {
    std::vector<MapBuilding> map_buildings()
    {
        std::vector<MapBuilding> found;
        managers.add("town_level", "xml/levels/main.xml");
        const vanto::properties::PropertyManager* town = managers.find("town_level");
        EXPECT_NE(town, nullptr);
        if (town == nullptr)
            return found;
        const std::string objects = "root/scenes/main/objects/";
        for (const auto& [path, node] : town->nodes()) {
            if (path.rfind(objects, 0) != 0 || path.find('/', objects.size()) != std::string::npos ||
                node->find("screen_name") == nullptr)
                continue;
            MapBuilding map;
            map.building.name = path.substr(objects.size());
            EXPECT_TRUE(pair_of(&*node, "position", map.building.position.x, map.building.position.y)) << path;
            if (std::shared_ptr<Kivo::Image> image = scene->scene_image(map.building.name))
                map.picture = std::make_shared<ImageSceneObjectRenderable>(std::move(image));
            else if (vanto::quobel::a3d::AnimationRef animation = scene->scene_animation(map.building.name))
                map.picture = std::make_shared<A3dBuildingRenderable>(animation);
            EXPECT_TRUE(map.picture) << map.building.name << " has no picture";
            if (!map.picture)
                continue;
            map.building.renderable = map.picture.get();
            const vanto::math::Dimensions2<int> dimensions = map.picture->dimensions();
            map.box = Box{map.building.position.x, map.building.position.y, dimensions.width, dimensions.height};
            found.push_back(std::move(map));
        }
        EXPECT_GT(found.size(), 10u) << "the town's buildings were not read";
        return found;
    }

    // Every building of the town that opens a screen, its tooltip composed
    // with the lines given and placed in the 1024 x 768 window.
    std::vector<PlacedTooltip> placed_tooltips(bool works_there)
    {
        std::vector<PlacedTooltip> placed;
        for (MapBuilding& map : map_buildings()) {
            TooltipFacts facts;
            facts.tasks = {std::make_shared<TaskThere>(map.building.name)};
            if (works_there)
                facts.job_building = map.building.name;
            const std::shared_ptr<Kivo::MemoryImage> tooltip = compose_building_tooltip(*scene, facts, map.building);
            EXPECT_TRUE(tooltip) << map.building.name;
            if (!tooltip)
                continue;
            const vanto::math::Dimensions2<int> size(tooltip->GetWidth(), tooltip->GetHeight());
            EXPECT_GT(size.height, 60) << map.building.name << ": a tooltip of three lines at least";
            const vanto::math::Point2<int> at = place_building_tooltip(map.building, size, {1024, 768});
            placed.push_back({map.building.name, map.box, Box{at.x, at.y, size.width, size.height}});
        }
        return placed;
    }

    // The HUD's parts along the bottom, drawn over the map: the hero's
    // figure, the hero corner and the task line.
    std::vector<std::pair<std::string, Box>> hud_bottom()
    {
        std::vector<std::pair<std::string, Box>> covered;
        const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
        EXPECT_NE(common, nullptr);
        if (common == nullptr)
            return covered;
        const std::string hud = "root/gui/interface";
        int x = 0, y = 0, w = 0, h = 0;
        EXPECT_TRUE(pair_of(common->find(hud), "subject_image_pos", x, y));
        // The hero's figure runs from there to the window's corner at most.
        covered.push_back({"the hero's figure", Box{x, y, 1024 - x, 768 - y}});
        for (const char* part : {"/hero_corner", "/current_task"}) {
            const vanto::properties::Properties* node = common->find(hud + part);
            EXPECT_TRUE(pair_of(node, "position", x, y) && pair_of(node, "dimensions", w, h)) << part;
            covered.push_back({part + 1, Box{x, y, w, h}});
        }
        return covered;
    }

    // The HUD's strip along the top (the bars and the buttons on it) and
    // the money under it.
    std::vector<std::pair<std::string, Box>> hud_top()
    {
        const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
        EXPECT_NE(common, nullptr);
        const std::unique_ptr<Kivo::ImageLib::Image> strip(
            Kivo::ImageLib::GetImage("data/game/levels/main/gui/interface/menu_and_buttons_back", false));
        EXPECT_NE(strip, nullptr);
        if (common == nullptr || strip == nullptr)
            return {};
        const layout_check::Rect opaque = layout_check::opaque_box(*strip);
        const int strip_bottom = opaque.y + opaque.height;
        EXPECT_GT(strip_bottom, 0) << "the strip is empty";
        Box money;
        EXPECT_TRUE(pair_of(common->find("root/gui/interface/money"), "position", money.x, money.y));
        EXPECT_TRUE(pair_of(common->find("root/gui/interface/money"), "dimensions", money.w, money.h));
        return {{"the HUD's strip", Box{0, 0, 1024, strip_bottom}}, {"the money", money}};
    }
};

} // namespace

TEST_F(BuildingTooltipContent, EveryBuildingsTooltipLeavesTheHudsHeroCornerAndTaskLineFree)
{
    const std::vector<std::pair<std::string, Box>> covered = hud_bottom();
    ASSERT_EQ(covered.size(), 3u);
    for (const PlacedTooltip& placed : placed_tooltips(false)) {
        const Box& box = placed.tooltip;
        for (const auto& [what, part] : covered)
            EXPECT_FALSE(box.overlaps(part)) << placed.building << "'s tooltip (" << box.x << ", " << box.y << ", "
                                             << box.w << " x " << box.h << ") lies under " << what;
    }
}

TEST_F(BuildingTooltipContent, EveryBuildingsTooltipLeavesItsBuildingAndTheHudsTopStripInSight)
{
    // The pointer rests on the building: its tooltip stands beside it, not
    // over it, and below the HUD's strip along the top and the money under
    // it, which are drawn over the map.
    const std::vector<std::pair<std::string, Box>> hud = hud_top();
    ASSERT_EQ(hud.size(), 2u);
    // The tallest: a task there and the hero's job too.
    for (const PlacedTooltip& placed : placed_tooltips(true)) {
        const Box& box = placed.tooltip;
        SCOPED_TRACE(placed.building + "'s tooltip (" + std::to_string(box.x) + ", " + std::to_string(box.y) + ", " +
                     std::to_string(box.w) + " x " + std::to_string(box.h) + ")");
        EXPECT_FALSE(box.overlaps(placed.picture))
            << "covers its building (" << placed.picture.x << ", " << placed.picture.y << ", " << placed.picture.w
            << " x " << placed.picture.h << ")";
        for (const auto& [what, part] : hud)
            EXPECT_FALSE(box.overlaps(part)) << "lies under " << what;
    }
}

TEST_F(BuildingTooltipContent, EveryBuildingLiesClearOfTheHudsPartsDrawnOverTheMap)
{
    std::vector<std::pair<std::string, Box>> hud = hud_bottom();
    for (auto& part : hud_top())
        hud.push_back(std::move(part));
    ASSERT_EQ(hud.size(), 5u);
    for (const MapBuilding& map : map_buildings()) {
        const Box& box = map.box;
        for (const auto& [what, part] : hud)
            EXPECT_FALSE(box.overlaps(part)) << map.building.name << " (" << box.x << ", " << box.y << ", " << box.w
                                             << " x " << box.h << ") lies under " << what;
    }
}
