// The tooltips of the sample town's buildings, drawn from the packed
// content with a task line under the description (the tallest tooltip the
// town shows) and placed by their buildings' pictures: each stays clear of
// the HUD's parts that are drawn over the map's tooltips, the hero's figure
// at the right, the hero corner, the task line and the top strip
// with the bars, the buttons and the money, and leaves its own building in
// sight, as close by it with two lines as with five; the usual ones leave
// the signs and (but in two crowded corners) the neighbours in sight; and
// every building's sign stands at a door of its own, beside the
// building it names and under no other.

#include "LayoutCheck.h"
#include "LoadedTownLevel.h"

#include "game/app/HeroImageSet.h"
#include "game/interface/BuildingTooltip.h"
#include "game/scene/Scene.h"
#include "game/subject/SubjectCreater.h"
#include "game/subject/SubjectImage.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/town/SceneObjectRenderable.h"

#include "framework/display/MemoryImage.h"
#include "framework/imagelib/ImageLib.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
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
    std::string building, door;
    int level = 0;
    Box picture, tooltip;
};

// The distance from a point to a box, 0 inside it.
double distance_to(const Box& box, int x, int y)
{
    const int dx = std::max({box.x - x, 0, x - (box.x + box.w)});
    const int dy = std::max({box.y - y, 0, y - (box.y + box.h)});
    return std::hypot(dx, dy);
}

struct BuildingTooltipContent : game_content_test::LoadedTownLevel {
    // Every building of the town that opens a screen, its tooltip composed
    // with the lines given and placed in the 1024 x 768 window.
    std::vector<PlacedTooltip> placed_tooltips(bool works_there, bool task_there = true)
    {
        std::vector<PlacedTooltip> placed;
        managers.add("town_level", "xml/levels/main.xml");
        const vanto::properties::PropertyManager* town = managers.find("town_level");
        EXPECT_NE(town, nullptr);
        if (town == nullptr)
            return placed;
        const std::string objects = "root/scenes/main/objects/";
        for (const auto& [path, node] : town->nodes()) {
            if (path.rfind(objects, 0) != 0 || path.find('/', objects.size()) != std::string::npos ||
                node->find("screen_name") == nullptr)
                continue;
            TooltipBuilding building;
            building.name = path.substr(objects.size());
            EXPECT_TRUE(pair_of(&*node, "position", building.position.x, building.position.y)) << path;
            std::shared_ptr<SceneObjectRenderableInterface> picture;
            if (std::shared_ptr<Kivo::Image> image = scene->scene_image(building.name))
                picture = std::make_shared<ImageSceneObjectRenderable>(std::move(image));
            else if (vanto::quobel::a3d::AnimationRef animation = scene->scene_animation(building.name))
                picture = std::make_shared<A3dBuildingRenderable>(animation);
            EXPECT_TRUE(picture) << building.name << " has no picture";
            if (!picture)
                continue;
            building.renderable = picture.get();

            TooltipFacts facts;
            if (task_there)
                facts.tasks = {std::make_shared<TaskThere>(building.name)};
            if (works_there)
                facts.job_building = building.name;
            const std::shared_ptr<Kivo::MemoryImage> tooltip = compose_building_tooltip(*scene, facts, building);
            EXPECT_TRUE(tooltip) << building.name;
            if (!tooltip)
                continue;
            const vanto::math::Dimensions2<int> size(tooltip->GetWidth(), tooltip->GetHeight());
            EXPECT_GT(size.height, task_there ? 60 : 30) << building.name << ": a tooltip of its lines";
            const vanto::math::Point2<int> at = place_building_tooltip(building, size, {1024, 768});
            const vanto::math::Dimensions2<int> dimensions = picture->dimensions();
            building.subject_point = node->find("subject_point") ? node->find("subject_point")->value() : "";
            const vanto::properties::Property* level = node->find("deep_level");
            placed.push_back({building.name, building.subject_point, level ? std::stoi(level->value()) : 0,
                              Box{building.position.x, building.position.y, dimensions.width, dimensions.height},
                              Box{at.x, at.y, size.width, size.height}});
        }
        EXPECT_GT(placed.size(), 10u) << "the town's buildings were not read";
        return placed;
    }

    // The box of the building's sign, centred on its door's way point.
    bool sign_of(const PlacedTooltip& building, Box& sign_box)
    {
        const vanto::properties::PropertyManager* town = managers.find("town_level");
        int x = 0, y = 0, w = 0, h = 0;
        const vanto::properties::Properties* point =
            town ? town->find("root/scenes/main/subject_points/" + building.door) : nullptr;
        const std::shared_ptr<Kivo::Image> sign = scene->scene_image("building_icons/" + building.building);
        if (!pair_of(point, "position", x, y) || !pair_of(point, "dimensions", w, h) || !sign)
            return false;
        sign_box = Box{x + w / 2 - sign->GetWidth() / 2, y + h / 2 - sign->GetHeight() / 2, sign->GetWidth(),
                       sign->GetHeight()};
        return true;
    }
};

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
    for (const PlacedTooltip& placed : placed_tooltips(false)) {
        const Box& box = placed.tooltip;
        for (const auto& [what, part] : covered)
            EXPECT_FALSE(box.overlaps(part)) << placed.building << "'s tooltip (" << box.x << ", " << box.y << ", "
                                             << box.w << " x " << box.h << ") lies under " << what;
    }
}

// The HUD draws the hero's figure over the map: it stands on the grass,
// over no building's picture, for the boy and the girl alike.
TEST_F(BuildingTooltipContent, TheHudsFigureOfTheHeroStandsOverNoBuilding)
{
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    int x = 0, y = 0;
    ASSERT_TRUE(pair_of(common->find("root/gui/interface"), "subject_image_pos", x, y));
    const std::vector<PlacedTooltip> placed = placed_tooltips(false);
    set_subject_data_provider(std::make_shared<SubjectCreater>());
    for (const char* set : {"boy_set", "girl_set"}) {
        SubjectImage image;
        build_hero_image_set(set, std::make_shared<vanto::quobel_game::gui::GameResourcesImageLoader>(resources),
                             image);
        const std::shared_ptr<Kivo::Image> figure = image.create_image();
        ASSERT_NE(figure, nullptr) << set;
        const Box box{x, y, figure->GetWidth(), figure->GetHeight()};
        for (const PlacedTooltip& building : placed)
            EXPECT_FALSE(box.overlaps(building.picture))
                << set << ": the figure (" << box.x << ", " << box.y << ", " << box.w << " x " << box.h
                << ") stands over " << building.building << " (" << building.picture.x << ", "
                << building.picture.y << ", " << building.picture.w << " x " << building.picture.h << ")";
    }
    set_subject_data_provider(nullptr);
}

TEST_F(BuildingTooltipContent, EveryBuildingsTooltipLeavesItsBuildingAndTheHudsTopStripInSight)
{
    // The pointer rests on the building: its tooltip stands beside it,
    // leaving the building's middle in sight (one above or below it may
    // reach over its near edge with five lines, since the tooltip grows
    // both ways from its centre), and below the HUD's strip along the top
    // (the bars and the buttons on it) and the money under it, which are
    // drawn over the map.
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const std::unique_ptr<Kivo::ImageLib::Image> strip(
        Kivo::ImageLib::GetImage("data/game/levels/main/gui/interface/menu_and_buttons_back", false));
    ASSERT_NE(strip, nullptr);
    const layout_check::Rect opaque = layout_check::opaque_box(*strip);
    const int strip_bottom = opaque.y + opaque.height;
    ASSERT_GT(strip_bottom, 0) << "the strip is empty";
    Box money;
    ASSERT_TRUE(pair_of(common->find("root/gui/interface/money"), "position", money.x, money.y));
    ASSERT_TRUE(pair_of(common->find("root/gui/interface/money"), "dimensions", money.w, money.h));
    const std::vector<std::pair<std::string, Box>> hud{{"the HUD's strip", Box{0, 0, 1024, strip_bottom}},
                                                       {"the money", money}};
    // The tallest: a task there and the hero's job too.
    for (const PlacedTooltip& placed : placed_tooltips(true)) {
        const Box& box = placed.tooltip;
        SCOPED_TRACE(placed.building + "'s tooltip (" + std::to_string(box.x) + ", " + std::to_string(box.y) + ", " +
                     std::to_string(box.w) + " x " + std::to_string(box.h) + ")");
        const Box middle{placed.picture.x + placed.picture.w / 2, placed.picture.y + placed.picture.h / 2, 1, 1};
        EXPECT_FALSE(box.overlaps(middle))
            << "covers the middle of its building (" << placed.picture.x << ", " << placed.picture.y << ", "
            << placed.picture.w << " x " << placed.picture.h << ")";
        for (const auto& [what, part] : hud)
            EXPECT_FALSE(box.overlaps(part)) << "lies under " << what;
    }
}

} // namespace

namespace {

// A building's sign is drawn centred on its door's way point: each building
// has a door of its own (signs on a shared point lie one over the other),
// close by its picture and nearer to it than to any other building's, and
// no building drawn in front of it covers the sign.
TEST_F(BuildingTooltipContent, EveryBuildingsSignStandsAtADoorOfItsOwnBesideIt)
{
    const std::vector<PlacedTooltip> placed = placed_tooltips(false);
    std::map<std::string, std::string> door_of;
    for (const PlacedTooltip& building : placed) {
        SCOPED_TRACE(building.building + " at " + building.door);
        const auto [shared, fresh] = door_of.emplace(building.door, building.building);
        EXPECT_TRUE(fresh) << "shares its door with " << shared->second;
        Box sign_box;
        ASSERT_TRUE(sign_of(building, sign_box)) << "no door or no sign";
        const int x = sign_box.x + sign_box.w / 2, y = sign_box.y + sign_box.h / 2;
        const double own = distance_to(building.picture, x, y);
        EXPECT_LE(own, 40.0) << "the sign at (" << x << ", " << y << ") stands away from its building";
        for (const PlacedTooltip& other : placed) {
            if (other.building == building.building)
                continue;
            EXPECT_LT(own, distance_to(other.picture, x, y)) << "the sign at (" << x << ", " << y << ") stands nearer "
                                                             << other.building;
            if (other.level > building.level + 1)
                EXPECT_FALSE(sign_box.overlaps(other.picture)) << "the sign lies under " << other.building;
        }
    }
}

} // namespace

namespace {

// The tooltip is centred on its building's picture and moved by the
// building's offset, so one above or below its building draws away from it
// when it has fewer lines; one at its side stays beside it, and one off a
// corner of the building seems to name the next one.
TEST_F(BuildingTooltipContent, EveryBuildingsTooltipStandsCloseBesideItWithFewLinesOrMany)
{
    const std::vector<PlacedTooltip> fewest = placed_tooltips(false, false);
    const std::vector<PlacedTooltip> most = placed_tooltips(true, true);
    ASSERT_EQ(fewest.size(), most.size());
    for (std::size_t i = 0; i < most.size(); ++i)
        for (const PlacedTooltip* placed : {&fewest[i], &most[i]}) {
            const Box& tip = placed->tooltip;
            const Box& picture = placed->picture;
            const int gap = std::max({tip.x - (picture.x + picture.w), picture.x - (tip.x + tip.w),
                                      tip.y - (picture.y + picture.h), picture.y - (tip.y + tip.h)});
            EXPECT_LE(gap, 28) << placed->building << "'s tooltip (" << tip.x << ", " << tip.y << ", " << tip.w
                               << " x " << tip.h << ") stands " << gap << " px from its building";
            // Beside it, not off a corner: level with the building's
            // middle part, or above or below it.
            const int middle_x = tip.x + tip.w / 2, middle_y = tip.y + tip.h / 2;
            EXPECT_TRUE((middle_y >= picture.y && middle_y <= picture.y + picture.h) ||
                        (middle_x >= picture.x && middle_x <= picture.x + picture.w))
                << placed->building << "'s tooltip (" << tip.x << ", " << tip.y << ", " << tip.w << " x " << tip.h
                << ") stands off a corner of its building";
        }
}

} // namespace

namespace {

// The usual tooltip (the name and the description) stands over the river,
// the roads, the fountain or the grass: it covers no building's sign, its
// own included, and at most a sliver of another building's picture (its
// box's empty corners), so the parlour's sign stays in sight by the
// atelier's, the home by the vehicle dealer's, the pet shop's and the
// college's, the theatre by the town hall's and the college by the
// stadium's.  The potion shop in its corner has the stadium at its one side
// that is not the HUD's, and the wonder shop has the town hall, the theatre
// and the atelier around it: theirs cover part of a neighbour, no sign.
TEST_F(BuildingTooltipContent, TheUsualTooltipsLeaveTheNeighboursAndTheSignsInSight)
{
    const std::vector<PlacedTooltip> placed = placed_tooltips(false, false);
    std::map<std::string, Box> signs;
    for (const PlacedTooltip& building : placed)
        ASSERT_TRUE(sign_of(building, signs[building.building])) << building.building << ": no door or no sign";
    const auto covered = [](const Box& a, const Box& b) {
        const int w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
        const int h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
        return w > 0 && h > 0 ? w * h : 0;
    };
    std::size_t cornered = 0;
    for (const PlacedTooltip& building : placed) {
        const Box& tip = building.tooltip;
        SCOPED_TRACE(building.building + "'s tooltip (" + std::to_string(tip.x) + ", " + std::to_string(tip.y) + ", " +
                     std::to_string(tip.w) + " x " + std::to_string(tip.h) + ")");
        const bool no_room = building.building == "alchim" || building.building == "lavka_chudes";
        cornered += no_room;
        for (const PlacedTooltip& other : placed) {
            EXPECT_FALSE(tip.overlaps(signs[other.building])) << "covers the sign of " << other.building;
            if (other.building == building.building || no_room)
                continue;
            const Box& picture = other.picture;
            EXPECT_LE(covered(tip, picture) * 10, picture.w * picture.h)
                << "covers " << other.building << " (" << picture.x << ", " << picture.y << ", " << picture.w << " x "
                << picture.h << ")";
        }
    }
    EXPECT_EQ(cornered, 2u) << "the potion shop and the wonder shop were not both read";
}

} // namespace
