// The hero in the running game: placed at the level's start point, a click on
// the college walks him the sample town's shortcut to its door, his figure on
// the map.

#include "RunGameHarness.h"

#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/town/MapObjects.h"
#include "game/town/SubjectRenderable.h"
#include "game/ways/SubjectWays.h"

#include <gtest/gtest.h>

using namespace run_game_test;

namespace {

struct TownWalk : RunGameHarness {
    void SetUp() override
    {
        RunGameHarness::SetUp();
        install_game();
    }
};

} // namespace

TEST_F(TownWalk, AClickOnTheCollegeWalksTheNewHeroTheShortWayAndHisFigureShows)
{
    RunSettings settings;
    settings.close_after_town_frames = 0;
    std::vector<std::string> passed;
    std::vector<vanto::math::Point2<int>> positions;
    bool figure = false;
    bool arrived = false;
    bool off_the_shortcut = false;
    bool closed = false;
    bool clicked = false;
    settings.hook = [&](const vl::GameRunView& view, const FrameView& seen) {
        vl::Game* game = game_of(view);
        (void)seen;
        // After the close is asked for, further frames are ignored, so they add nothing to the
        // recorded way.
        if (game == nullptr || game->current_scene == nullptr || closed)
            return;
        const std::shared_ptr<vl::HeroSceneObject>& hero = game->current_scene->hero();
        ASSERT_NE(hero, nullptr);
        const vl::WayWalkController& walker = hero->walker;
        // Until the hero has been placed the walker has no point to stand at, and there is nothing
        // to record.
        if (walker.from().empty())
            return;
        if (!clicked) {
            EXPECT_EQ(walker.from(), "point_1") << "he stands at his door until a building is clicked";
            EXPECT_FALSE(walker.walking());
            vl::BuildingSceneObject* college = game->current_scene->find_building("colledge");
            ASSERT_NE(college, nullptr);
            // The click is given to the building directly and only once; from here on the hook
            // just watches the walk.
            college->on_click({0, 0});
            clicked = true;
        }
        // One frame with a figure is enough, so the flag stays set once it is true.
        figure = figure || hero->renderable() != nullptr;
        // A point is added only when it differs from the last one, so the many frames spent
        // between two points leave a single entry.
        if (passed.empty() || passed.back() != walker.from())
            passed.push_back(walker.from());
        positions.push_back(walker.position());
        // The shortcut runs from (247, 619) to (600, 690): at most a pixel
        // off its line.
        const vanto::math::Point2<int> p = walker.position();
        // The shortcut's direction is (353, 71) and its length about 360, so this cross product
        // divided by 360 is the distance from the line in pixels. At (515, 673) it is 268 * 71 -
        // 54 * 353 = -34, about a tenth of a pixel.
        const long cross = static_cast<long>(p.x - 247) * 71 - static_cast<long>(p.y - 619) * 353;
        if (std::labs(cross) > 360 || p.x < 247 || p.x > 600)
            off_the_shortcut = true;
        // Passing point_9 is not enough: an empty target shows that he has stopped there.
        if (walker.from() == "point_9" && walker.target().empty()) {
            arrived = true;
            closed = true;
            platform::headless::InjectClose();
        }
    };
    const RunResult run = this->run(settings);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(figure) << "the hero's figure never joined the map";
    EXPECT_TRUE(arrived) << "the hero never reached point_9";
    EXPECT_EQ(passed, (std::vector<std::string>{"point_1", "point_10", "point_9"})) << "not the short way";
    EXPECT_FALSE(off_the_shortcut);
    ASSERT_FALSE(positions.empty());
    EXPECT_LE(positions.front().x, 260) << "first seen a few steps from the door at (247, 619)";
    EXPECT_EQ(positions.back(), vanto::math::Point2<int>(515, 673));
}
