// The pictures the sample's screens ask for by name, found in the packed
// content where the resource scan puts them: a folder that holds an
// animation gives only its animations, so a picture named beside one must
// come from elsewhere (the language's folder, a list file).  Each name
// missing here is a screen that shows the town map, or nothing, where its
// picture belongs.  The hero has a figure on the map on every vehicle he
// rides; drawn as the map draws them, the beggar's thought bubbles stand
// beside him and the job's briefcase on its building, each clear of the
// other buildings.

#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/town/MapCharacterSceneObject.h"
#include "game/samples/PackedSampleScreens.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/dialogs/DialogPageImageSpot.h"
#include "game_framework/resources/ResourcesLoader.h"

#include "LoadedTownLevel.h"

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "quobel/PropertyManagers.h"
#include "quobel/animation/A3dModel.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;

namespace {

// Checks that the pictures, animations and layout nodes named by the sample's screens can be
// found, and measures where some of them land on a 1024 x 768 window. The lookup tests only ask
// the scene, the resources or the property managers by name. The placement tests read positions
// from the properties, draw into a blank frame through drawn_pixels and count the drawn pixels
// that fall on opaque parts of the pictures from building_pictures. The type is declared here
// because the fixture names it in a return type, while its definition needs DrawnPixels, which
// comes later.
struct PlacedPicture;

struct SampleScreensPictures : game_content_test::LoadedTownLevel {
    // The level's property file, read the first time a test asks (adding
    // it again would replace the manager handed out before).
    const vanto::properties::PropertyManager* town_level()
    {
        if (managers.find("town_level") == nullptr)
            managers.add("town_level", "xml/levels/main.xml");
        // May be null, so the tests assert on it and building_pictures turns it into an empty
        // list.
        return managers.find("town_level");
    }
    // The buildings that open a screen and are drawn from a picture.
    std::vector<PlacedPicture> building_pictures();
};

// A half-open pixel box, so width is right - left and boxes that merely touch do not overlap: one
// spanning 0 to 10 and one spanning 10 to 20 share no column.
struct PictureBox {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom excluded
    bool overlaps(const PictureBox& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// Reads a value written as "490; 4" into a = 490 and b = 4. False when the node or key is absent
// or fewer than two numbers parse; a may already be overwritten by then, so use the outputs only
// after a true result.
bool node_pair(const vanto::properties::Properties* node, const char* key, int& a, int& b)
{
    const vanto::properties::Property* value = node ? node->find(key) : nullptr;
    return value != nullptr && std::sscanf(value->value().c_str(), "%d; %d", &a, &b) == 2;
}

// What a drawing covers of a blank window: its pixels, how many it covers,
// and their box.
struct DrawnPixels {
    std::vector<std::uint32_t> pixels;
    int covered = 0;
    // Starts inside out so that the first covered pixel sets all four sides: a pixel at (100, 50)
    // gives {100, 50, 101, 51}. A drawing that covers nothing keeps this box, and loops bounded by
    // it do not run.
    PictureBox box{1024, 768, 0, 0};
};

// Runs the caller's drawing on a fresh frame and scans the whole of it. Only what falls inside
// 1024 x 768 is counted, and a faint pixel counts as much as a solid one, since any alpha above
// zero is taken as covered.
DrawnPixels drawn_pixels(const std::function<void(Kivo::Graphics&)>& draw)
{
    Kivo::MemoryImage frame;
    frame.Create(1024, 768);
    // The scan below tells drawn from undrawn by alpha alone, so the frame has to start out fully
    // transparent.
    frame.Clear();
    {
        // The inner block ends the Graphics object's life before the frame's pixels are read.
        Kivo::Graphics g(&frame);
        draw(g);
    }
    DrawnPixels drawn;
    const std::uint32_t* bits = frame.GetBits();
    // Copied out because the frame, which owns the bits, is gone once this function returns.
    drawn.pixels.assign(bits, bits + 1024 * 768);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            if ((bits[y * 1024 + x] >> 24) != 0) {
                ++drawn.covered;
                drawn.box = {std::min(drawn.box.left, x), std::min(drawn.box.top, y),
                             std::max(drawn.box.right, x + 1), std::max(drawn.box.bottom, y + 1)};
            }
    return drawn;
}

// A bubble at its clock's time.
DrawnPixels draw_bubble(const vanto::quobel::a3d::AnimationRef& animation, vanto::math::Point2<int> at, float time)
{
    // A new bubble for each call, with its clock set directly instead of advanced, so one sample
    // does not carry state into the next.
    MapCharacterSceneObject::GoalThinkRenderable bubble(animation, at);
    bubble.time = time;
    return drawn_pixels([&](Kivo::Graphics& g) { bubble.draw(g); });
}

// A building of the town map drawn from a picture, where the level places it.
struct PlacedPicture {
    std::string name;
    std::shared_ptr<Kivo::Image> picture;
    int x = 0, y = 0;

    // The drawing's pixels that lie on the picture's opaque ones.
    int covered_by(const DrawnPixels& drawn) const
    {
        // Only the part shared by the drawing's box and the picture's rectangle is visited. Since
        // the drawing's box lies within the window, this also keeps the pixel index in range for a
        // building that sticks out past the window's edge.
        const int bottom = std::min(drawn.box.bottom, y + picture->GetHeight());
        const int right = std::min(drawn.box.right, x + picture->GetWidth());
        int covered = 0;
        // Window coordinates index the drawing, while the picture is asked in its own: for a
        // building at (200, 100), window pixel (210, 130) is picture point (10, 30). The picture
        // must not be null, which building_pictures ensures.
        for (int py = std::max(drawn.box.top, y); py < bottom; ++py)
            for (int px = std::max(drawn.box.left, x); px < right; ++px)
                covered += (drawn.pixels[static_cast<std::size_t>(py) * 1024 + px] >> 24) != 0 &&
                           vanto::quobel_game::gui::is_image_point_opaque(*picture, {px - x, py - y});
        return covered;
    }
};

// Walks the level's nodes and keeps those that have a screen, a picture and a readable position.
// Anything lacking one of these is left out silently, so callers check the size of the result
// before relying on it.
std::vector<PlacedPicture> SampleScreensPictures::building_pictures()
{
    std::vector<PlacedPicture> buildings;
    const vanto::properties::PropertyManager* town = town_level();
    if (town == nullptr)
        return buildings;
    const std::string objects = "root/scenes/main/objects/";
    for (const auto& [path, node] : town->nodes()) {
        // Keeps direct children of the objects node only: "taverna" after the prefix passes, while
        // "taverna/" followed by anything is a nested node and is skipped.
        if (path.rfind(objects, 0) != 0 || path.find('/', objects.size()) != std::string::npos ||
            node->find("screen_name") == nullptr)
            continue;
        // The object's name in the level doubles as the name of its picture.
        PlacedPicture placed{path.substr(objects.size()), scene->scene_image(path.substr(objects.size()))};
        if (placed.picture && node_pair(&*node, "position", placed.x, placed.y))
            buildings.push_back(std::move(placed));
    }
    return buildings;
}

} // namespace

TEST_F(SampleScreensPictures, EveryBuildingsScreenHasItsRoomBehindItAndItsIconOnTheTab)
{
    // The buildings of the town whose screens open in the frame.
    for (const char* building : {"taverna", "ratusha", "dom", "colledge", "ministerstvo", "stadion", "market", "morf",
                                 "atelie", "zooshop", "lavka_chudes", "theatre", "autosalon", "alchim", "gazeta"}) {
        SCOPED_TRACE(building);
        // Both checks are EXPECTs, so one run reports every building that lacks something.
        EXPECT_TRUE(scene->scene_animation(std::string("gui/windows/building_screen_anims/") + building))
            << "the frame shows the town map";
        // The same icon marks the building's tasks in the task list.
        EXPECT_TRUE(scene->scene_image(std::string("gui/icons/job/") + building + "_normal"))
            << "the tab above the frame shows an empty ring";
    }
}

TEST_F(SampleScreensPictures, EveryBuildingHasTheIconOfItsScreensTabTooltipAndTasks)
{
    for (const char* building : {"taverna", "ratusha", "dom", "colledge", "ministerstvo", "stadion", "market", "morf",
                                 "atelie", "zooshop", "lavka_chudes", "theatre", "autosalon", "alchim", "gazeta"}) {
        SCOPED_TRACE(building);
        const auto icon = scene->scene_image(std::string("gui/icons/job/") + building + "_normal");
        // Stops the test here because the icon is dereferenced below.
        ASSERT_TRUE(icon) << "the tab's boss, the map tooltip and the task's line stand empty";
        // A task's line (540 x 48) shows it at (490, 4).
        EXPECT_LE(icon->GetWidth(), 540 - 490) << "out of its task's line";
        // The line leaves 50 pixels of width and 44 of height from the icon's corner, so an icon
        // of exactly 50 x 44 still fits.
        EXPECT_LE(icon->GetHeight(), 48 - 4) << "over the next task's line";
    }
}

TEST_F(SampleScreensPictures, TheNewspapersPageHasItsLayoutAndPictures)
{
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const std::string page = "root/gui/game_screens/news_paper/news_screen";
    // The empty suffix checks the page node itself, the others its children.
    for (const char* node : {"", "/title", "/news_image", "/news_text", "/exit", "/exit/back", "/exit/text"})
        EXPECT_NE(common->find(page + node), nullptr) << page << node;
    const vanto::properties::Properties* whole = common->find(page);
    // The EXPECT on the same node above does not stop the test, so this guards the dereference
    // that follows.
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(whole->find("dimensions"), nullptr) << "a page of no size shows nothing";

    for (const char* picture : {"newspaper_back", "news_name", "sales_stamp", "discount_images/taverna",
                                "discount_images/ratusha", "discount_images/gazeta"}) {
        SCOPED_TRACE(picture);
        EXPECT_TRUE(scene->scene_image(std::string("gui/windows/newspaper/") + picture));
    }
}

TEST_F(SampleScreensPictures, TheDuelsItemRingAndTheCreditsPicturesAreFound)
{
    EXPECT_TRUE(scene->scene_image("gui/windows/duel/circle_back")) << "beside the duel's animations";
    for (const char* picture : {"credits/credits_image", "credits/final_frame_cup", "credits/final_Frame_flowers"}) {
        SCOPED_TRACE(picture);
        // The credits' pictures are asked of the resources directly, not through the scene as the
        // duel's ring is.
        EXPECT_TRUE(resources->get_image(picture)) << "beside the credits' scene";
    }
    EXPECT_TRUE(resources->get_animation("credits/credits")) << "the scene itself";
}

TEST_F(SampleScreensPictures, TheBeggarsThoughtBubblesRiseBesideHisHeadClearOfTheBuildings)
{
    const vanto::properties::PropertyManager* town = town_level();
    ASSERT_NE(town, nullptr);
    const std::string objects = "root/scenes/main/objects/";
    // The figure's top left corner and the bubble's offset from it; their sum is where the bubble
    // is drawn.
    int x = 0, y = 0, dx = 0, dy = 0;
    ASSERT_TRUE(node_pair(town->find(objects + "beggar"), "position", x, y));
    ASSERT_TRUE(node_pair(town->find(objects + "beggar"), "goal_think_offset", dx, dy));
    const std::shared_ptr<Kivo::Image> figure = scene->scene_image("beggar");
    ASSERT_TRUE(figure);
    const PictureBox beggar{x, y, x + figure->GetWidth(), y + figure->GetHeight()};
    const std::vector<PlacedPicture> buildings = building_pictures();
    // With few or no buildings the overlap checks below would pass without testing anything.
    ASSERT_GT(buildings.size(), 10u);

    std::vector<DrawnPixels> whole;
    // Untold, then told.
    for (const char* name :
         {"gui/common/map_character_goal_think_unknown", "gui/common/map_character_goal_think_beggar"}) {
        SCOPED_TRACE(name);
        const vanto::quobel::a3d::AnimationRef animation = scene->scene_animation(name);
        ASSERT_TRUE(animation) << "the pointer on the beggar shows nothing";
        const vanto::math::Point2<int> at{x + dx, y + dy};
        // Three moments trace the growth: nothing at 0 s, part of the bubble at 0.5 s and the full
        // one at 3 s, which is the one measured for its place.
        EXPECT_EQ(draw_bubble(animation, at, 0.0f).covered, 0) << "it grows from nothing";
        const DrawnPixels half = draw_bubble(animation, at, 0.5f);
        whole.push_back(draw_bubble(animation, at, 3.0f));
        // Refers into the vector, so nothing may be pushed to it again within this pass.
        const DrawnPixels& bubble = whole.back();
        const PictureBox& box = bubble.box;
        SCOPED_TRACE("the bubble (" + std::to_string(box.left) + ", " + std::to_string(box.top) + ") to (" +
                     std::to_string(box.right) + ", " + std::to_string(box.bottom) + ")");
        EXPECT_GT(bubble.covered, 1200) << "a bubble to read";
        EXPECT_GT(half.covered, 0);
        EXPECT_LT(half.covered, bubble.covered) << "half grown";
        EXPECT_FALSE(box.overlaps(beggar)) << "over the beggar himself";
        // The gap is taken from his right edge. For a figure whose right edge is 140 and top is
        // 300, the bubble must start at 152 or less and end between 288 and 316.
        EXPECT_LE(box.left - beggar.right, 12) << "away from him";
        EXPECT_GE(box.bottom, beggar.top - 12) << "high above his head";
        EXPECT_LE(box.bottom, beggar.top + 16) << "below his head";
        for (const PlacedPicture& building : buildings)
            EXPECT_EQ(building.covered_by(bubble), 0) << "over " << building.name;
    }
    ASSERT_EQ(whole.size(), 2u);
    // Both bubbles were drawn at the same point, so the windows can be compared pixel by pixel,
    // and any difference comes from the animations themselves.
    int differing = 0;
    for (std::size_t i = 0; i < whole[0].pixels.size(); ++i)
        differing += whole[0].pixels[i] != whole[1].pixels[i];
    EXPECT_GT(differing, 100) << "the told wish looks as the untold one";
}

TEST_F(SampleScreensPictures, TheHeroHasAFigureOnTheMapOnEveryVehicleHeRides)
{
    const vanto::properties::PropertyManager* town = town_level();
    ASSERT_NE(town, nullptr);
    const std::string catalogue = "root/scenes/main/vehicles";
    const vanto::properties::Properties* node = town->find(catalogue);
    ASSERT_TRUE(node && node->find("groups"));
    int ridden = 0;
    // The catalogue lists its groups by name, and each group is a child node with a vehicle list
    // of its own.
    for (const std::string& group : vanto::quobel_game::split_list(node->find("groups")->value())) {
        const vanto::properties::Properties* list = town->find(catalogue + "/" + group);
        ASSERT_TRUE(list && list->find("vehicles")) << group;
        for (const std::string& vehicle : vanto::quobel_game::split_list(list->find("vehicles")->value())) {
            // On foot he walks as his own head.
            if (vehicle == "foot")
                continue;
            SCOPED_TRACE(vehicle);
            ++ridden;
            const std::shared_ptr<Kivo::Image> figure = scene->scene_image("subjects/hero/" + vehicle + "_normal");
            ASSERT_TRUE(figure) << "the hero vanishes from the map while he rides";
            // Centred on his place, like his head over his ring.
            EXPECT_LE(figure->GetWidth(), 64);
            EXPECT_LE(figure->GetHeight(), 64);
            EXPECT_GE(figure->GetWidth(), 28) << "smaller than his ring";
        }
    }
    // Keeps the test from passing on empty or nearly empty lists, where the loops above would
    // check little.
    EXPECT_GE(ridden, 3);
}

TEST_F(SampleScreensPictures, TheJobsBriefcaseStandsOnItsBuildingClearOfTheOthers)
{
    const vanto::quobel::a3d::AnimationRef briefcase = scene->scene_animation("icons/job");
    ASSERT_TRUE(briefcase);
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    const vanto::properties::PropertyManager* town = town_level();
    ASSERT_TRUE(common && town);
    const std::vector<PlacedPicture> buildings = building_pictures();
    ASSERT_GT(buildings.size(), 10u);
    const std::string icons = "root/common/work_here_icon/";
    int placed = 0;
    for (const auto& [path, node] : common->nodes()) {
        // What follows the prefix is the building's name, used below to find its object in the
        // level and to leave it out of the overlap check.
        if (path.rfind(icons, 0) != 0)
            continue;
        const std::string building = path.substr(icons.size());
        SCOPED_TRACE(building);
        ++placed;
        int x = 0, y = 0, bx = 0, by = 0;
        // The briefcase's place comes from the common layout and the building's from the town
        // level, so moving a building in one without the other shows up here.
        ASSERT_TRUE(node_pair(&*node, "position", x, y));
        ASSERT_TRUE(node_pair(town->find("root/scenes/main/objects/" + building), "position", bx, by));
        // Through its bob, as the map draws it.
        for (float time = 0.0f; time < 1.2f; time += 0.3f) {
            const DrawnPixels icon = drawn_pixels([&](Kivo::Graphics& g) {
                briefcase->render_at(g, static_cast<float>(x), static_cast<float>(y), time, 1.0f,
                                     vanto::quobel::a3d::Animation::Rgba{}, -1);
            });
            // Has to come before the overlap checks, because an empty drawing covers no building
            // and would pass them all.
            ASSERT_GT(icon.covered, 400) << "at " << time << " s";
            // For a building placed at y = 200 the icon's top may reach up to 176 but no higher.
            EXPECT_GE(icon.box.top, by - 24) << "far above its building";
            for (const PlacedPicture& other : buildings)
                if (other.name != building)
                    EXPECT_EQ(other.covered_by(icon), 0) << "over " << other.name << " at " << time << " s";
        }
    }
    // Fails if the layout has no briefcase nodes at all, when the loop would have checked nothing.
    EXPECT_GT(placed, 0);
}
