// The not-eaten alarm: once a scene day, only for a hero who has not eaten
// and whose time units would not cover the walk to the farther open eating
// place after the coming activity; and the walking check before a trip.

#include "game/scene/NotEatAlarm.h"

#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/town/MapObjects.h"
#include "vanto/io/MemoryStream.h"

#include "game/subject/ByteFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

using namespace vanto::quobel_game::vor_lane;
using byte_fixtures::u32_bytes;

namespace {

// Distances of the hero to points, and route lengths between two points.
class FakeRoutes : public NotEatRoutes {
public:
    std::map<std::string, float> hero;
    std::map<std::pair<std::string, std::string>, float> routes;

    float hero_distance_to(const std::string& point) const override
    {
        auto it = hero.find(point);
        return it == hero.end() ? -1.0f : it->second;
    }
    std::optional<float> route_length(const std::string& from, const std::string& to) const override
    {
        auto it = routes.find({from, to});
        if (it == routes.end())
            return std::nullopt;
        return it->second;
    }
};

// A scene with the two eating places at the doors "t_door" and "b_door"; the
// hero walks 10 units a second and pays 2 time units a second.
struct Alarm : ::testing::Test {
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<BuildingSceneObject> taverna = std::make_shared<BuildingSceneObject>("taverna");
    std::shared_ptr<BuildingSceneObject> banket = std::make_shared<BuildingSceneObject>("banket");
    std::shared_ptr<FakeRoutes> routes = std::make_shared<FakeRoutes>();
    NotEatAlarm alarm{scene.get(), routes};

    Alarm()
    {
        taverna->set_subject_point("t_door");
        banket->set_subject_point("b_door");
        scene->add_object(hero);
        scene->add_object(taverna);
        scene->add_object(banket);
        hero->walker.set_speed(10.0f);
        hero->time_units_k = 2.0f;
        scene->set_day(3);
    }
};

} // namespace

TEST_F(Alarm, TheFartherOpenEatingPlaceDecides)
{
    // 50 units cost 10 time units, 100 units 20; one unit more for eating.
    struct Case {
        const char* name;
        bool taverna_open;
        bool banket_open;
        float to_taverna; // negative: no route
        float to_banket;
        float time_units;
        float extra;
        bool fires;
    };
    const Case cases[] = {
        {"both open, cost 21 equals what is left", true, true, 50, 100, 25, 4, false},
        {"both open, cost 21 above what is left", true, true, 50, 100, 25, 4.5f, true},
        {"taverna closed: banket alone", false, true, 50, 100, 25, 4.5f, true},
        {"banket closed: taverna alone", true, false, 50, 100, 25, 4.5f, false},
        {"banket without a route does not count", true, true, 50, -1, 11.5f, 0.5f, false},
        {"banket without a route, short of time", true, true, 50, -1, 11.5f, 0.6f, true},
        {"nothing open: the fixed unit only", false, false, 50, 100, 1.5f, 0.5f, false},
        {"nothing open, short of the unit", false, false, 50, 100, 1.5f, 0.6f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alarm.last_alarm_day = -1;
        taverna->set_enabled(c.taverna_open);
        banket->set_enabled(c.banket_open);
        routes->hero = {{"t_door", c.to_taverna}, {"b_door", c.to_banket}};
        hero->params.time_units = c.time_units;
        EXPECT_EQ(alarm.alarm(c.extra), c.fires);
        EXPECT_EQ(alarm.last_alarm_day, c.fires ? 3 : -1);
    }
}

TEST_F(Alarm, FiresOncePerSceneDayAndNeverForAFedHero)
{
    hero->params.time_units = 0.5f;
    EXPECT_TRUE(alarm.alarm(0.0f));
    EXPECT_FALSE(alarm.alarm(0.0f));
    EXPECT_FALSE(alarm.alarm(100.0f));
    scene->set_day(4);
    EXPECT_TRUE(alarm.alarm(0.0f));

    scene->set_day(5);
    hero->params.ate_today = true;
    EXPECT_FALSE(alarm.alarm(100.0f));
    EXPECT_EQ(alarm.last_alarm_day, 4);

    // Without a hero there is nobody to warn.
    scene->remove_object(hero.get());
    EXPECT_FALSE(alarm.alarm(100.0f));
}

TEST_F(Alarm, ALoadedGameKeepsTheDayOfTheLastAlarm)
{
    hero->params.time_units = 0.0f;
    ASSERT_TRUE(alarm.alarm(0.0f));
    vanto::io::OMemoryStream out(false);
    alarm.write(out);
    EXPECT_EQ(out.data(), u32_bytes(0) + u32_bytes(3));

    NotEatAlarm loaded(scene.get(), routes);
    vanto::io::IMemoryStream in(u32_bytes(7) + u32_bytes(3), false); // the version is not checked
    loaded.read(in);
    EXPECT_EQ(loaded.last_alarm_day, 3);
    EXPECT_FALSE(loaded.alarm(0.0f));
    scene->set_day(4);
    EXPECT_TRUE(loaded.alarm(0.0f));

    vanto::io::IMemoryStream minus_one(u32_bytes(0) + u32_bytes(0xFFFFFFFF), false);
    loaded.read(minus_one);
    EXPECT_EQ(loaded.last_alarm_day, -1);
}

TEST_F(Alarm, CanGoToLeavesTimeToReachFoodAfterTheTrip)
{
    // To "x": 50 units, 10 time units.  From "x" to the taverna 30, to the
    // banket 80: the farther costs 16 and one more.
    routes->hero = {{"x", 50.0f}};
    routes->routes = {{{"x", "t_door"}, 30.0f}, {{"x", "b_door"}, 80.0f}};
    const std::pair<float, bool> by_time_units[] = {{27.0f, true}, {26.9f, false}, {40.0f, true}};
    for (const auto& [units, can] : by_time_units) {
        hero->params.time_units = units;
        EXPECT_EQ(alarm.can_go_to("x"), can) << units;
    }

    hero->params.time_units = 20.0f;
    banket->set_enabled(false);
    EXPECT_TRUE(alarm.can_go_to("x")) << "the closed banket does not count";
    routes->routes.erase({"x", "t_door"});
    hero->params.time_units = 11.0f;
    EXPECT_TRUE(alarm.can_go_to("x")) << "no route to food: only the trip and the unit";
    hero->params.time_units = 10.5f;
    EXPECT_FALSE(alarm.can_go_to("x"));
}

TEST_F(Alarm, CanGoToAnswersTrueForFoodForAFedHeroAndAfterTodaysAlarm)
{
    hero->params.time_units = 0.0f;
    routes->hero = {{"x", 50.0f}, {"t_door", 500.0f}, {"b_door", 500.0f}};
    EXPECT_FALSE(alarm.can_go_to("x"));
    EXPECT_TRUE(alarm.can_go_to("t_door"));
    EXPECT_TRUE(alarm.can_go_to("b_door"));
    taverna->set_enabled(false);
    EXPECT_FALSE(alarm.can_go_to("t_door")) << "a closed place is no food";

    hero->params.ate_today = true;
    EXPECT_TRUE(alarm.can_go_to("x"));
    hero->params.ate_today = false;
    alarm.last_alarm_day = 3;
    EXPECT_TRUE(alarm.can_go_to("x"));
}

TEST(NotEatAlarmOwnRoutes, WithoutRoutesTheHeroCountsAsFarFromNothing)
{
    // The hero's walker knows no routes yet: only the fixed unit counts.
    auto scene = std::make_shared<Scene>("main");
    auto hero = std::make_shared<HeroSceneObject>();
    auto taverna = std::make_shared<BuildingSceneObject>("taverna");
    taverna->set_subject_point("t_door");
    scene->add_object(hero);
    scene->add_object(taverna);
    NotEatAlarm alarm(scene.get());
    hero->params.time_units = 2.0f;
    EXPECT_TRUE(alarm.can_go_to("elsewhere"));
    hero->params.time_units = 0.5f;
    EXPECT_FALSE(alarm.can_go_to("elsewhere"));
    EXPECT_TRUE(alarm.can_go_to("t_door"));
    hero->params.time_units = 2.0f;
    EXPECT_FALSE(alarm.alarm(1.0f));
    EXPECT_TRUE(alarm.alarm(1.5f));
}
