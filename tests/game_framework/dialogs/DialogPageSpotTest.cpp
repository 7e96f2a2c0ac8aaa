// The spot base's fades and page actions, the image spot's picture lookup,
// sizing, drawing and hit test, and the kind a spot's name gives.

#include "game_framework/dialogs/DialogPage.h"
#include "game_framework/dialogs/DialogPageImageSpot.h"
#include "game_framework/dialogs/DialogPageSpot.h"
#include "game_framework/dialogs/DialogTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/support/RecordingImage.h"

#include <gtest/gtest.h>

#include <limits>

using namespace dialog_test;
using vanto::math::Dimensions2;
using vanto::math::Point2;

namespace {

// The smallest spot that can be made: it draws nothing and is never hit, so only the base's
// handling of alpha, fades and actions shows. The actions the base hands on are kept by name, in
// order.
struct PlainSpot : DialogPageSpot {
    unsigned die_on_page() const override { return 1; }
    bool inside(const Point2<int>&) override { return false; }
    void on_draw(Kivo::Graphics&) override {}
    void on_action(const NamedProperties& action) override { actions.push_back(action.name()); }
    std::vector<std::string> actions;
};

// Sets float parameters only. A key left out of the map stays unset in the action, which is how
// the tests below make incomplete ones.
NamedProperties action(const std::string& kind, std::map<std::string, float> floats)
{
    NamedProperties a(kind);
    for (const auto& [key, value] : floats)
        a.set_float(key, value);
    return a;
}

} // namespace

TEST(DialogPageSpotFade, ShowAndHideFadeLinearlyFromTheCurrentAlpha)
{
    PlainSpot spot;
    spot.set_alpha(0);
    // From 0 to 1 over 2 s: 0.5 s is a quarter of the way, so 0.25. The next 1.5 s complete the 2
    // s, where the fade lands on its target and is gone.
    spot.apply_action(action("show", {{"show_time", 2}, {"alpha", 1}}));
    spot.update(0.5f);
    EXPECT_FLOAT_EQ(spot.alpha(), 0.25f);
    spot.update(1.5f);
    EXPECT_FLOAT_EQ(spot.alpha(), 1.0f);
    EXPECT_FALSE(spot.fade());

    // A hide goes to the action's alpha, not to 0: half the way from 1 to 0.5 is 0.75.
    spot.apply_action(action("hide", {{"hide_time", 1}, {"alpha", 0.5f}}));
    spot.update(0.5f);
    EXPECT_FLOAT_EQ(spot.alpha(), 0.75f);
}

TEST(DialogPageSpotFade, AnAtOnceActionEndsTheRunningFade)
{
    struct Case {
        const char* kind;
        const char* time_key;
    };
    for (const Case c : {Case{"show", "show_time"}, Case{"hide", "hide_time"}}) {
        SCOPED_TRACE(c.kind);
        PlainSpot spot;
        spot.set_alpha(0);
        spot.apply_action(action("show", {{"show_time", 4}, {"alpha", 1}}));
        spot.update(1);
        // The 4 s show has reached 0.25 by now. If it outlived the zero-time action, the next
        // update would bring 0.5 instead of leaving 0.3.
        spot.apply_action(action(c.kind, {{c.time_key, 0}, {"alpha", 0.3f}}));
        EXPECT_FLOAT_EQ(spot.alpha(), 0.3f);
        spot.update(1);
        EXPECT_FLOAT_EQ(spot.alpha(), 0.3f) << "the old fade came back";
    }
}

TEST(DialogPageSpotFade, ANewFadeTakesOverFromTheCurrentAlphaAndASetAlphaLeavesTheFadeRunning)
{
    PlainSpot spot;
    spot.set_alpha(0);
    spot.apply_action(action("show", {{"show_time", 4}, {"alpha", 1}}));
    spot.update(1);
    EXPECT_FLOAT_EQ(spot.alpha(), 0.25f);

    // The hide starts where the show had come to, with its own time.
    spot.apply_action(action("hide", {{"hide_time", 1}, {"alpha", 0}}));
    ASSERT_TRUE(spot.fade());
    EXPECT_FLOAT_EQ(spot.fade()->from, 0.25f);
    EXPECT_FLOAT_EQ(spot.fade()->to, 0.0f);
    EXPECT_FLOAT_EQ(spot.fade()->duration, 1.0f);
    spot.update(0.5f);
    EXPECT_FLOAT_EQ(spot.alpha(), 0.125f);

    // A plain set changes the alpha for now; the next update is the fade's.
    spot.set_alpha(0.9f);
    EXPECT_FLOAT_EQ(spot.alpha(), 0.9f);
    ASSERT_TRUE(spot.fade());
    // The fade's own clock stands at 0.75 of 1 s, so a quarter of the starting 0.25 is left:
    // 0.0625. The 0.9 leaves no trace, since each value is worked out from the fade's start and
    // not from the present alpha.
    spot.update(0.25f);
    EXPECT_FLOAT_EQ(spot.alpha(), 0.0625f);
    spot.update(0.25f);
    EXPECT_EQ(spot.alpha(), 0.0f);
    EXPECT_FALSE(spot.fade());
}

TEST(DialogPageSpotFade, IncompleteActionsDoNothingAndOtherKindsGoToTheSpot)
{
    PlainSpot spot;
    spot.set_alpha(0.4f);
    // The show lacks its time and the hide its alpha. Both are swallowed by the base: the alpha
    // stays, and on_action does not get them either.
    spot.apply_action(action("show", {{"alpha", 1}}));
    spot.apply_action(action("hide", {{"hide_time", 1}}));
    spot.update(1);
    EXPECT_FLOAT_EQ(spot.alpha(), 0.4f);
    EXPECT_TRUE(spot.actions.empty());

    // Values that are no number would leave the alpha without one.
    spot.apply_action(action("show", {{"show_time", 1}, {"alpha", std::numeric_limits<float>::quiet_NaN()}}));
    spot.apply_action(action("hide", {{"hide_time", std::numeric_limits<float>::infinity()}, {"alpha", 1}}));
    spot.update(0.5f);
    EXPECT_FLOAT_EQ(spot.alpha(), 0.4f);

    spot.apply_action(action("wave", {}));
    EXPECT_EQ(spot.actions, std::vector<std::string>{"wave"});
}

TEST(DialogSpotKind, TrailingNumbersAndOneUnderscoreGo)
{
    // The digits at the end go first, then a single underscore, so "image__1" keeps one of its
    // two. A name of digits alone stays whole instead of becoming empty.
    const std::pair<const char*, const char*> cases[] = {
        {"baloon", "baloon"}, {"baloon2", "baloon"}, {"baloon_12", "baloon"}, {"image_1", "image"},
        {"image__1", "image_"}, {"123", "123"},      {"show1", "show"},       {"", ""},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(dialog_spot_kind(name), kind) << name;
}

namespace {

// Makes image spots on one layout node. Settings written before make() are read by the new spot;
// those written later reach the living one.
struct DialogImageSpots : DialogFixture {
    static constexpr const char* node = "root/dlg/page_1/image";
    std::unique_ptr<DialogPageImageSpot> make()
    {
        return std::make_unique<DialogPageImageSpot>(resources.get(), nullptr, node,
                                                     vanto::quobel::common_property_manager_id);
    }
    // Each call draws onto a fresh recording image, so the result holds the calls of this one
    // draw, and an empty list means that nothing was drawn.
    static std::vector<std::string> drawn(DialogPageSpot& spot)
    {
        Kivo::testing::RecordingImage dest(400, 400);
        Kivo::Graphics g(&dest);
        spot.draw(g);
        return dest.calls;
    }
};

} // namespace

TEST_F(DialogImageSpots, TheCommonFlagChoosesWhichResourcesAreAsked)
{
    resources->scene_images["portrait"] = spot_test::solid(30, 20);
    set_layout(node, "image", "portrait");
    set_layout(node, "position", "5; 6");
    auto spot = make();
    EXPECT_EQ(spot->position(), Point2<int>(5, 6));
    // This hit test is what fetches the picture, as making the spot does not; the two size checks
    // below depend on it having run.
    EXPECT_TRUE(spot->inside({5, 6}));
    EXPECT_EQ(spot->placement().dimensions(), Dimensions2<int>(30, 20));
    EXPECT_EQ(value(vanto::quobel::common_property_manager_id, node, "dimensions"), "30; 20");

    set_layout(node, "common_resource", "true");
    set_layout(node, "image", "portrait"); // drops the picture
    auto common = make();
    // The scene still has a "portrait", so the miss shows that the scene is not tried as a
    // fallback.
    EXPECT_FALSE(common->inside({5, 6}));
    EXPECT_EQ(resources->asked.back(), "portrait common");
}

// A picture renamed while the dialog shows (the layout editor) is the one
// drawn next, and the placement takes its size.
TEST_F(DialogImageSpots, ARenamedPictureIsDrawnNextAndSizesThePlacement)
{
    resources->scene_images["small"] = spot_test::solid(30, 20);
    resources->scene_images["large"] = spot_test::solid(60, 50);
    set_layout(node, "image", "small");
    auto spot = make();
    EXPECT_FALSE(drawn(*spot).empty());
    EXPECT_EQ(spot->placement().dimensions(), Dimensions2<int>(30, 20));

    set_layout(node, "image", "large");
    EXPECT_FALSE(drawn(*spot).empty());
    EXPECT_EQ(resources->asked.back(), "large scene");
    EXPECT_EQ(spot->placement().dimensions(), Dimensions2<int>(60, 50));
    EXPECT_EQ(value(vanto::quobel::common_property_manager_id, node, "dimensions"), "60; 50");
    // This point lies outside the old 30 x 20 and inside the new 60 x 50.
    EXPECT_TRUE(spot->inside({55, 45}));
}

TEST_F(DialogImageSpots, AMissingPictureIsAskedForAtEveryDrawAndNeverHit)
{
    set_layout(node, "image", "nowhere");
    auto spot = make();
    EXPECT_TRUE(drawn(*spot).empty());
    EXPECT_TRUE(drawn(*spot).empty());
    EXPECT_FALSE(spot->inside({0, 0}));
    // Two draws and one hit test, one request each: a miss is not remembered.
    EXPECT_EQ(resources->asked.size(), 3u);
}

TEST_F(DialogImageSpots, HitTestsFollowThePicturesAlpha)
{
    auto picture = spot_test::solid(4, 4);
    picture->GetBits()[0] = 0x00FFFFFFu; // a transparent top-left pixel
    // The pixel was written straight into the buffer, so the image must be told that its contents
    // changed.
    picture->BitsChanged();
    resources->scene_images["p"] = picture;
    set_layout(node, "image", "p");
    set_layout(node, "position", "10; 10");
    auto spot = make();
    // The picture covers 10 to 13 on both axes: (13, 13) is its last pixel and (14, 13) is one
    // past it.
    const std::pair<Point2<int>, bool> cases[] = {
        {{10, 10}, false}, {{11, 10}, true}, {{13, 13}, true}, {{14, 13}, false}, {{9, 12}, false}};
    for (const auto& [point, inside] : cases)
        EXPECT_EQ(spot->inside(point), inside) << point.x << "," << point.y;
}

TEST_F(DialogImageSpots, AGivenPictureIsDrawnAndAnEmptyOneLoadsTheNamedAgain)
{
    resources->scene_images["p"] = spot_test::solid(8, 8);
    set_layout(node, "image", "p");
    auto spot = make();
    spot->set_image(spot_test::solid(3, 3));
    // The point is outside the given 3 x 3 picture but inside the named 8 x 8 one, so it tells
    // which of them is in use.
    EXPECT_FALSE(spot->inside({5, 5}));
    EXPECT_TRUE(resources->asked.empty());
    spot->set_alpha(0);
    EXPECT_TRUE(drawn(*spot).empty()) << "alpha 0 draws nothing";
    spot->set_image(nullptr);
    // The spot's alpha is still 0 here: the hit test goes by the picture's pixels, not by the
    // spot's fade.
    EXPECT_TRUE(spot->inside({5, 5}));
    EXPECT_EQ(resources->asked, std::vector<std::string>{"p scene"});
}
