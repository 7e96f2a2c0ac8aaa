// The sample town's way points and offer as a player meets them: the walk
// between the home's door and the south road takes the shortcut (a scan that
// stops at the first neighbour whose step reaches the best length found
// would take the long way round back), and every catalogue of the level binds.

#include "game/catalogues/Catalogues.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneAssembly.h"
#include "game/ways/SubjectWays.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game/samples/PackedSampleScreens.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;

namespace {

using SampleTown = sample_fixture::PackedSampleScreens;

// The depth-first scan that ends a point's neighbours at the first one
// whose step reaches the best length so far.
std::vector<std::string> stopping_scan(const SubjectPointsHolder& h, const std::string& from, const std::string& to)
{
    std::vector<std::string> path, best;
    float best_length = std::numeric_limits<float>::max();
    std::set<std::string> visited;
    std::function<void(const std::string&, float)> search = [&](const std::string& at, float length) {
        if (!visited.insert(at).second)
            return;
        path.push_back(at);
        for (const SubjectPointPtr& n : h.linked_points(at)) {
            const float step = length + centre_distance(*h.point(at), *n);
            if (best_length <= step)
                break;
            if (n->name == to) {
                best = path;
                best.push_back(to);
                best_length = step;
                break;
            }
            search(n->name, step);
        }
        path.pop_back();
        visited.erase(at);
    };
    search(from, 0.0f);
    return best;
}

} // namespace

TEST_F(SampleTown, TheWalkFromTheDoorTakesTheShortcutAndTheOfferBinds)
{
    std::shared_ptr<Scene> scene;
    create_main_scene("main", [](const std::string& name) { return std::make_shared<Scene>(name); }, scene);
    ASSERT_NE(scene, nullptr);
    vanto::quobel_game::logic::BaseGameSession session;
    auto game = std::make_shared<vanto::quobel_game::logic::BaseGame>();
    game->add_object(scene);
    session.attach_game(game, true);
    const std::shared_ptr<SubjectPointsHolder>& points = scene->subject_points();
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->size(), 20u);
    const std::optional<SubjectWay> way = find_way(*points, "point_1", "point_8", {});
    ASSERT_TRUE(way);
    EXPECT_EQ(way->names(), (std::vector<std::string>{"point_1", "point_10", "point_9", "point_8"}));
    const std::optional<SubjectWay> back = find_way(*points, "point_8", "point_1", {});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->names(), (std::vector<std::string>{"point_8", "point_9", "point_10", "point_1"}));
    EXPECT_EQ(stopping_scan(*points, "point_8", "point_1"),
              (std::vector<std::string>{"point_8", "point_4", "point_3", "point_2", "point_1"}))
        << "the sample no longer shows the long way round";
    EXPECT_TRUE(find_way(*points, "point_6", "point_7", {}));

    ASSERT_NE(scene->jobs(), nullptr);
    EXPECT_EQ(scene->jobs()->item_names().size(), 4u);
    EXPECT_EQ(scene->jobs()->find_job("clerk")->building, "ratusha");
    EXPECT_FALSE(scene->jobs()->is_available("archivist")) << "until the hero's intellect is trained";
    EXPECT_FALSE(scene->jobs()->is_available("notary")) << "until the hero is an expert clerk";
    EXPECT_TRUE(scene->foods()->find_item("taverna", "pie")->food);
    EXPECT_FALSE(scene->foods()->find_item("taverna", "lemonade")->food);
    EXPECT_EQ(scene->vehicles()->find_item("vehicles", "bicycle")->speed, 180.0f);
    std::vector<std::string> subs;
    scene->furnitures()->sub_groups("mebel", subs);
    EXPECT_EQ(subs, (std::vector<std::string>{"light", "seats"}));
    EXPECT_EQ(scene->super_market()->find_item("lavka_chudes", "mana_potion")->furnitures.size(), 2u);
    EXPECT_EQ(scene->performances()->item_count("theatre"), 5u);
    session.detach_game();
}
