// The building's animation with its glow, the a3d picture's size, the job
// and home icons the hero posts, and the not-eaten alarm's held frame.

#include "game/town/MapIcons.h"

#include "../minigames/MiniGameFixture.h"
#include "framework/display/MemoryImage.h"
#include "framework/fonts/SysFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/support/RecordingImage.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/town/MapObjects.h"
#include "game/town/SceneObjectRenderable.h"
#include "game/town/TownRenderables.h"
#include "platform/text/TextFace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace minigame_test;
using Kivo::testing::RecordingImage;
using vanto::math::Point2;

namespace {

// The draw calls of one drawing of the renderable.
std::vector<std::string> drawn(vanto::quobel_game::BaseRenderable& r)
{
    RecordingImage target(1024, 768);
    {
        // The Graphics lives in its own block, so it is gone before the calls are read and
        // whatever its destruction records is in the list too.
        Kivo::Graphics g(&target);
        r.draw(g);
    }
    std::vector<std::string> calls;
    // The begin and end marks are left out, so the size of the result is the number of real draws
    // and an empty list means that nothing was drawn.
    for (const std::string& c : target.calls)
        if (c != "begin_draw" && c != "end_draw")
            calls.push_back(c);
    return calls;
}

// A glowing building is drawn twice, the second time in colour 32FFFFFF and mode m1. At rest there
// is one call, so the size is tested first and calls[1] is read only when it exists.
bool glows(const std::vector<std::string>& calls)
{
    return calls.size() == 2 && calls[1].find(" 32FFFFFF m1") != std::string::npos;
}

// Adds nothing to RasterTest but a suite name of its own for the tests of buildings and a3d
// pictures.
class BuildingPicture : public anim_test::RasterTest {};

} // namespace

TEST_F(BuildingPicture, StopAtEndFinishesTheCycleRestsAtZeroAndGlowsOnlyWhileAnimating)
{
    A3dBuildingRenderable building(square_animation(8)); // a second a cycle
    building.animating = false;
    building.update(0.4f);
    EXPECT_EQ(building.time(), 0.0f) << "at rest it does not advance";
    const auto still = drawn(building);
    ASSERT_EQ(still.size(), 1u);
    EXPECT_FALSE(glows(still));

    building.animating = true;
    // Taken at time 0 and kept, because the last check of this test compares a later drawing at
    // time 0 with it.
    const auto lit = drawn(building);
    EXPECT_TRUE(glows(lit)) << (lit.empty() ? "" : lit.back());
    EXPECT_NE(lit[0].find("FFFFFFFF"), std::string::npos) << "the first drawing keeps the player's colour";
    // 0.75 + 0.5 = 1.25 s, which wraps past the one-second cycle to 0.25.
    building.update(0.75f);
    building.update(0.5f);
    EXPECT_FLOAT_EQ(building.time(), 0.25f) << "animating, it loops";

    // The flag ends the glow at once but leaves animating set. From 0.25 the first update reaches
    // 0.75, still inside the cycle; the second would reach 1.25, and there both flags clear and
    // the time becomes 0 instead of wrapping to 0.25.
    building.stop_at_end = true;
    EXPECT_EQ(drawn(building).size(), 1u) << "no glow from the moment it is told to stop";
    building.update(0.5f);
    EXPECT_TRUE(building.animating) << "the cycle goes on to its end";
    EXPECT_FLOAT_EQ(building.time(), 0.75f);
    building.update(0.5f);
    EXPECT_FALSE(building.animating);
    EXPECT_FALSE(building.stop_at_end);
    EXPECT_EQ(building.time(), 0.0f) << "it rests at the first frame";
    building.update(0.5f);
    EXPECT_EQ(building.time(), 0.0f);
    EXPECT_EQ(drawn(building).size(), 1u);

    // A finished stop leaves no trace: setting animating alone starts it again. The time is still
    // 0, so the first call must match the one recorded at the start, which it would not if the
    // glow's colour or mode had stuck.
    building.animating = true;
    const auto again = drawn(building);
    EXPECT_TRUE(glows(again)) << "the player's colour and mode came back after the glow";
    EXPECT_EQ(again[0], lit[0]);
}

TEST_F(BuildingPicture, AnA3dPictureMeasuresTheBoxItDraws)
{
    // A null animation is allowed and measures 0 x 0, the same as one that has no meshes.
    A3dSceneObjectRenderable none(nullptr);
    EXPECT_EQ(none.dimensions(), vanto::math::Dimensions2<int>(0, 0));
    A3dSceneObjectRenderable empty(std::make_shared<vanto::quobel::a3d::Animation>());
    EXPECT_EQ(empty.dimensions(), vanto::math::Dimensions2<int>(0, 0)) << "an animation without meshes";

    A3dSceneObjectRenderable picture(square_animation(40));
    picture.set_position({300, 200});
    EXPECT_EQ(picture.dimensions(), vanto::math::Dimensions2<int>(40, 40)) << "the place does not change the size";
    picture.set_scale(1.5f);
    EXPECT_EQ(picture.dimensions(), vanto::math::Dimensions2<int>(60, 60));
    // 0.55 has no exact float, so this case shows that 40 * 0.55 still comes out as 22 and not a
    // pixel off.
    picture.set_scale(0.55f);
    EXPECT_EQ(picture.dimensions(), vanto::math::Dimensions2<int>(22, 22));
}

namespace {

// A map on which the hero's job and home both lead to a building: the job "baker" names "taverna",
// and the home is "dom". The tests break one link at a time to see the icon go.
struct Icons : MiniGameFixture {
    Icons()
    {
        // The built-in rasteriser keeps the label's size and pixels independent of the platform's
        // fonts. The choice outlives the fixture, so the destructor has to put Automatic back for
        // the tests that follow.
        platform::SetTextRasteriser(platform::TextRasteriser::BuiltIn);
        level_setting("root/scenes/main/jobs", "jobs", "baker");
        level_setting("root/scenes/main/jobs/baker", "building", "taverna");
        scene->add_object(jobs);
        // The sizes matter: the icon tests work out the middle of the 60 x 40 picture and the
        // middle of the top edge of the 50 x 30 one from them.
        scene->images["taverna"] = anim_test::solid_image(60, 40, 0xFF806040);
        scene->images["dom"] = anim_test::solid_image(50, 30, 0xFF806040);
        taverna->set_position({100, 200});
        dom->set_position({400, 300});
        scene->add_object(taverna);
        scene->add_object(dom);
        hero->needs_init = false; // a hero under way
        hero->params.job = "baker";
        hero->params.home = "dom";
    }
    ~Icons() override { platform::SetTextRasteriser(platform::TextRasteriser::Automatic); }

    // Picks the renderables of type T out of all that were posted, in posting order, and checks on
    // the way that each went to layer 0, level 1. Dead ones stay in the result, because the record
    // is never pruned here.
    template <class T>
    std::vector<std::shared_ptr<T>> posted_of() const
    {
        std::vector<std::shared_ptr<T>> found;
        for (const PostedRenderable& p : added)
            if (auto r = std::dynamic_pointer_cast<T>(p.renderable)) {
                EXPECT_EQ(p.layer, 0);
                EXPECT_EQ(p.level, 1);
                found.push_back(r);
            }
        return found;
    }

    // Which pixels of a drawing over a black map the icon lit.
    static bool lit(Kivo::MemoryImage& map, int x, int y) { return (map.GetBits()[y * 1024 + x] & 0xFFFFFF) != 0; }
    // Returns the image itself, so that a test can look at single pixels where the recorded calls
    // would not tell what is visible.
    static std::unique_ptr<Kivo::MemoryImage> drawing(vanto::quobel_game::BaseRenderable& r)
    {
        auto map = std::make_unique<Kivo::MemoryImage>();
        map->Create(1024, 768);
        // The map starts as opaque black; lit() masks the alpha away, so an untouched pixel counts
        // as dark.
        for (int i = 0; i < 1024 * 768; ++i)
            map->GetBits()[i] = 0xFF000000;
        // The pixels were written directly into the buffer, so the image has to be told before
        // anything draws on it.
        map->BitsChanged();
        Kivo::Graphics g(map.get());
        r.draw(g);
        return map;
    }

    std::shared_ptr<JobsSceneObject> jobs = std::make_shared<JobsSceneObject>();
    std::shared_ptr<BuildingSceneObject> taverna = std::make_shared<BuildingSceneObject>("taverna");
    std::shared_ptr<HomeSceneObject> dom = std::make_shared<HomeSceneObject>("dom");
};

} // namespace

TEST_F(Icons, TheHeroPostsOneJobIconAndOneHomeIconEachTimeHisResourcesLoad)
{
    // Drops what the setup posted, so the counts below belong to the loads made here.
    added.clear();
    hero->on_resources_loaded();
    ASSERT_EQ(posted_of<JobIconRenderable>().size(), 1u);
    ASSERT_EQ(posted_of<HomeIconRenderable>().size(), 1u);
    auto first_job = posted_of<JobIconRenderable>()[0];
    auto first_home = posted_of<HomeIconRenderable>()[0];

    hero->on_resources_loaded();
    ASSERT_EQ(posted_of<JobIconRenderable>().size(), 2u);
    EXPECT_TRUE(first_job->is_dead()) << "the new icons replace the old";
    EXPECT_TRUE(first_home->is_dead());
    EXPECT_FALSE(posted_of<JobIconRenderable>()[1]->is_dead());
    // These shared pointers keep the second pair alive, so they can still be asked whether they
    // are dead after the hero has left the scene.
    auto job = posted_of<JobIconRenderable>()[1];
    auto home = posted_of<HomeIconRenderable>()[1];
    EXPECT_FALSE(home->is_dead());

    scene->remove_object(hero.get());
    EXPECT_TRUE(job->is_dead()) << "the hero takes his icons with him";
    EXPECT_TRUE(home->is_dead());
}

TEST_F(Icons, TheJobIconStandsWhereItsBuildingsNodeSaysAndFollowsIt)
{
    scene->animations["icons/job"] = square_animation(6);
    setting(vanto::quobel::common_property_manager_id, "root/common/work_here_icon/taverna", "position", "130; 180");
    // One update lets the buildings take their pictures from the scene before the icon looks for
    // them.
    scene->on_update(0.0f);
    JobIconRenderable icon(*scene);
    icon.update(0.25f);
    EXPECT_FLOAT_EQ(icon.clock(), 0.25f);

    auto map = drawing(icon);
    // The square is 6 wide with its corner at 130, 180, so 132, 182 lies inside it and 128, 182
    // just left of it.
    EXPECT_TRUE(lit(*map, 132, 182));
    EXPECT_FALSE(lit(*map, 128, 182));
    EXPECT_EQ(icon.positions().at("taverna"), Point2<int>(130, 180));

    setting(vanto::quobel::common_property_manager_id, "root/common/work_here_icon/taverna", "position", "20; 30");
    EXPECT_EQ(icon.positions().at("taverna"), Point2<int>(20, 30)) << "an edit of the node moves the icon";
    map = drawing(icon);
    EXPECT_TRUE(lit(*map, 22, 32));
    EXPECT_FALSE(lit(*map, 132, 182));

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Each case breaks one link of the chain from the hero's job through the catalogue to an
    // enabled building on the map; any break means no icon.
    const Case cases[] = {
        {"a locked building", [&] { taverna->set_enabled(false); }},
        {"a job the catalogue lacks", [&] { hero->params.job = "smith"; }},
        {"no job", [&] { hero->params.job.clear(); }},
        {"a job at a building the map lacks",
         [&] { level_setting("root/scenes/main/jobs/baker", "building", "mill"); }},
    };
    for (const Case& c : cases) {
        // The chain is made whole again before each change, since the cases share one scene and
        // one icon and would otherwise add up.
        hero->params.job = "baker";
        taverna->set_enabled(true);
        level_setting("root/scenes/main/jobs/baker", "building", "taverna");
        c.change();
        EXPECT_TRUE(drawn(icon).empty()) << c.name;
    }
}

TEST_F(Icons, WithoutItsAnimationTheJobIconIsALabelCentredBelowTheMiddleOfTheBuilding)
{
    scene->on_update(0.0f);
    ASSERT_NE(taverna->renderable(), nullptr);
    JobIconRenderable icon(*scene);
    // The expected size is measured with the font the label is expected to use, so the numbers
    // below follow the rasteriser instead of being fixed.
    Kivo::SysFont font("Courier New", 12, false, false, false);
    const int tw = font.StringWidth(u"WORK HERE");
    const int th = font.GetHeight();
    ASSERT_GT(tw, 0);

    // The second pass shows that a later frame records the same single call as the first.
    for (int frame = 0; frame < 2; ++frame) {
        const auto calls = drawn(icon);
        ASSERT_EQ(calls.size(), 1u) << frame;
        // The building stands at 100, 200 and is 60 x 40, so the label is centred on 130, 230: the
        // middle in x, and 10 below the middle in y.
        const int x = 100 + 60 / 2 - tw / 2;
        const int y = 200 + 40 / 2 + 10 - th / 2;
        // rfind with position 0 tests for a prefix, so the place and the source rectangle must
        // match while the rest of the call is left open.
        EXPECT_EQ(calls[0].rfind("Blt img " + std::to_string(x) + "," + std::to_string(y) + " (0,0," +
                                     std::to_string(tw) + "," + std::to_string(th) + ")",
                                 0),
                  0u)
            << calls[0];
    }

    // The label itself: black letters on white, all of it opaque.
    auto map = drawing(icon);
    const int x = 100 + 30 - tw / 2, y = 200 + 30 - th / 2;
    int white = 0, black = 0;
    for (int py = y; py < y + th; ++py)
        for (int px = x; px < x + tw; ++px) {
            const std::uint32_t c = map->GetBits()[py * 1024 + px] & 0xFFFFFF;
            white += (c & 0xF0F0F0) == 0xF0F0F0; // the blend may round a step down
            black += c == 0;
        }
    // The map under the label is black like the letters, so it is the white majority that proves
    // the opaque ground. The sum below then leaves no room for grey pixels.
    EXPECT_GT(white, tw * th / 2);
    EXPECT_GT(black, 0);
    EXPECT_EQ(white + black, tw * th);
}

TEST_F(Icons, TheHomeIconStandsOverTheMiddleOfTheHomesTopEdge)
{
    scene->on_update(0.0f);
    HomeIconRenderable none(*scene);
    EXPECT_TRUE(drawn(none).empty()) << "no animation, no icon";

    scene->animations["icons/home"] = square_animation(6);
    // A new icon is made once the scene has the animation; the one above was made without it.
    HomeIconRenderable icon(*scene);
    icon.update(0.5f);
    EXPECT_FLOAT_EQ(icon.clock(), 0.5f);
    auto map = drawing(icon);
    // The home stands at 400, 300 and is 50 wide, so the icon's corner is at 425, 300. One pixel
    // right of that is lit, one pixel left is not.
    EXPECT_TRUE(lit(*map, 400 + 25 + 1, 300 + 1));
    EXPECT_FALSE(lit(*map, 400 + 25 - 1, 300 + 1));

    hero->params.home = "villa";
    EXPECT_TRUE(drawn(icon).empty()) << "no home building, no icon";
}

TEST_F(Icons, TheNotEatenAlarmHoldsAtOnePointThreeSecondsUntilReleased)
{
    NotEatAlarmRenderable alarm;
    auto animation = square_animation(4);
    // The longer range keeps 1.6 s inside the cycle. At a second a cycle the clock would wrap and
    // never come to 1.3.
    animation->meshes[0].transform.range_end = 3;
    alarm.set_animation(animation);
    // Six updates give 1.2 s, still below 1.3, so the seventh runs and gives 1.4. The other three
    // change nothing.
    for (int i = 0; i < 10; ++i)
        alarm.update(0.2f);
    EXPECT_NEAR(alarm.time(), 1.4f, 1e-5f) << "the update that crosses 1.3 s still runs";
    alarm.update(0.2f);
    EXPECT_NEAR(alarm.time(), 1.4f, 1e-5f) << "then the frame holds";
    alarm.set_play_through();
    alarm.update(0.2f);
    EXPECT_NEAR(alarm.time(), 1.6f, 1e-5f) << "set to play through, it plays on";
}
