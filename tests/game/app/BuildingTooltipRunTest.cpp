// The building tooltip in the running game, composed over the sample
// town's texts, fonts and frames.

#include "RunGameHarness.h"

#include "framework/display/MemoryImage.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/SceneResources.h"
#include "game/interface/BuildingTooltip.h"
#include "game/hud/InterfaceControl.h"
#include "game/town/MapObjects.h"
#include "platform/headless/HeadlessControl.h"

#include <gtest/gtest.h>

using namespace run_game_test;

namespace {

// Both tests do their work in a hook called during the run. It returns early until the town and
// the hero are there, stores its findings in locals of the test and injects a close to end the
// run. The checks wait until run() has returned.
struct TooltipRun : RunGameHarness {
    void SetUp() override
    {
        RunGameHarness::SetUp();
        install_game();
    }
};

} // namespace

TEST_F(TooltipRun, TheSampleTooltipsTellTheTownHallAndTheLockedStadium)
{
    RunSettings settings;
    settings.close_after_town_frames = 0;
    // The hook closes the game itself; the limit is for a run in which its conditions never come
    // true.
    settings.frame_limit = 3000;
    std::vector<vl::TooltipLine> open_lines, locked_lines;
    std::uint32_t face = 0;
    vanto::math::Dimensions2<int> open_size, locked_size, plain_size;
    bool composed = false;
    settings.hook = [&](const vl::GameRunView& view, const FrameView&) {
        vl::Game* game = game_of(view);
        // The composed flag lets the body run once, even if the hook is called again before the
        // close takes effect. The other conditions guard the pointers used below and wait until
        // the hero's walker has a starting place.
        if (composed || game == nullptr || game->current_scene == nullptr || game->current_scene->hero() == nullptr ||
            game->current_scene->hero()->walker.from().empty())
            return;
        vl::Scene& scene = *game->current_scene;
        // The job is set before the facts are taken from the scene, so that they describe a clerk.
        scene.hero()->params.job = "clerk";
        vl::TooltipBuilding hall;
        hall.name = "ratusha";
        vl::TooltipFacts facts = vl::tooltip_facts(scene);
        open_lines = vl::building_tooltip_lines(facts, hall);
        const std::shared_ptr<Kivo::MemoryImage> open = vl::compose_building_tooltip(scene, facts, hall);
        open_size = {open->GetWidth(), open->GetHeight()};
        // Low in the frame, below the lines and right of the job icon's
        // corner.
        face = open->GetBits()[(open->GetHeight() - 6) * open->GetWidth() + 40];
        // Emptying this field in the same facts gives a second picture to compare the first with,
        // while the hall and the scene stay the same.
        facts.job_building.clear();
        const std::shared_ptr<Kivo::MemoryImage> plain = vl::compose_building_tooltip(scene, facts, hall);
        plain_size = {plain->GetWidth(), plain->GetHeight()};
        vl::TooltipBuilding stadium;
        stadium.name = "stadion";
        stadium.enabled = false;
        stadium.disabled_reason = u"Blow the clouds away first";
        locked_lines = vl::building_tooltip_lines(facts, stadium);
        const std::shared_ptr<Kivo::MemoryImage> locked = vl::compose_building_tooltip(scene, facts, stadium);
        locked_size = {locked->GetWidth(), locked->GetHeight()};
        composed = true;
        platform::headless::InjectClose();
    };
    const RunResult run = this->run(settings);
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(composed) << "the town never ran";

    // The first set's open job task is done at the town hall.
    ASSERT_EQ(open_lines.size(), 4u);
    // The lines come as name, description, work line and task line. The size is asserted first
    // because the checks index into the vector.
    EXPECT_EQ(open_lines[0].text, u"Town hall");
    EXPECT_EQ(open_lines[1].text, u"Clerks and archivists wanted.");
    EXPECT_EQ(open_lines[2].suffix, "/work_here");
    EXPECT_EQ(open_lines[3].suffix, "/task_info");
    EXPECT_EQ(open_lines[3].text, u"Get a job at the town hall");
    ASSERT_EQ(locked_lines.size(), 3u);
    // For the locked building, the sign stands between the name and the reason.
    EXPECT_EQ(locked_lines[1].text, u"Closed for now");

    // The top byte of the pixel is read as its opacity and the lowest byte as one colour channel.
    // Both are bounds and not exact values, so small changes to the frame's art do not break the
    // test.
    EXPECT_GT(face >> 24, 200u) << "the frame's face is drawn";
    EXPECT_LT(face & 0xFFu, 80u) << "the face is dark";
    // The framed lines (padding 12 a side) with the job icon's corner 14
    // pixels out; the work line makes the picture taller.
    EXPECT_GT(open_size.width, 24 + 14 + 60);
    // (with the task line below it, the work line no longer adds height)
    EXPECT_GE(open_size.height, plain_size.height);
    EXPECT_GT(plain_size.height, 20 + 14 + 30) << "name and description in the sample font";
    EXPECT_GT(locked_size.height, 20 + 30) << "the sign, the text and the reason";
}

// The hook walks through stages: 0 waits for an idle hero and moves the pointer onto the hall, 1
// waits for the tooltip and the preview, 2 waits for the tooltip to go, and 3 does nothing more,
// so the close is injected once.
TEST_F(TooltipRun, ThePointerOverTheTownHallShowsItsTooltipAndPreviewsTheWalk)
{
    RunSettings settings;
    settings.close_after_town_frames = 0;
    settings.frame_limit = 3000;
    int stage = 0;
    int waited = 0;
    bool shown = false;
    bool previewed = false;
    bool gone = false;
    settings.hook = [&](const vl::GameRunView& view, const FrameView&) {
        vl::Game* game = game_of(view);
        if (game == nullptr || game->current_scene == nullptr || game->current_scene->hero() == nullptr)
            return;
        vl::Scene& scene = *game->current_scene;
        vl::BuildingSceneObject* hall = scene.find_building("ratusha");
        vl::HeroSceneObject& hero = *scene.hero();
        if (hall == nullptr || hall->renderable() == nullptr || hero.walker.from().empty())
            return;
        const vanto::math::Dimensions2<int> size = hall->renderable()->dimensions();
        // The centre is taken from the picture's size, so the pointer lands on the building
        // wherever the town places it.
        const vanto::math::Point2<int> centre(hall->position().x + size.width / 2,
                                              hall->position().y + size.height / 2);
        if (stage == 0 && scene.game_running() && !hero.walker.walking()) {
            platform::headless::InjectMouseMove({centre.x, centre.y});
            stage = 1;
        } else if (stage == 1) {
            // Both flags stay set once they have been seen, so the tooltip and the preview need
            // not appear in the same call.
            shown = shown || hall->tooltip() != nullptr;
            const auto* hud = scene.interface_object() ? scene.interface_object()->control().get() : nullptr;
            previewed = previewed || (hud != nullptr && hud->stat_previews().count("time_units") != 0);
            // Gives up on the 61st call without both, so a missing tooltip ends in a failed check
            // instead of a run up to the frame limit.
            if ((shown && previewed) || ++waited > 60) {
                platform::headless::InjectMouseMove({5, 760});
                stage = 2;
                // Starts the count again, so stage 2 has its own full wait however long stage 1
                // took.
                waited = 0;
            }
        } else if (stage == 2) {
            // This flag is not kept like the other two: it tells whether the tooltip is absent at
            // this very call.
            gone = hall->tooltip() == nullptr;
            if (gone || ++waited > 60) {
                stage = 3;
                platform::headless::InjectClose();
            }
        }
    };
    const RunResult run = this->run(settings);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(shown) << "no tooltip over the town hall";
    EXPECT_TRUE(previewed) << "no walk previewed on the HUD";
    EXPECT_TRUE(gone) << "the tooltip stayed after the pointer left";
}
