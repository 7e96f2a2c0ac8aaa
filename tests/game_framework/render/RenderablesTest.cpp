// Renderables, controller lists and the two general-purpose renderables.
#include "RenderTestSupport.h"

#include "game_framework/render/Animation3DRenderable.h"
#include "game_framework/render/ImageRenderable.h"
#include "framework/graphics/Graphics.h"
#include "framework/support/RecordingImage.h"
#include "quobel/animation/AnimationFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace render_test;
using namespace vanto::quobel_game;
using Kivo::testing::NamedImage;
using Kivo::testing::RecordingImage;
using vanto::math::Point2;
using vanto::math::Vector2;

// --- Base renderable -----------------------------------------------------------

TEST(BaseRenderable, KillCallsBackOnceAndReviveClearsSilently)
{
    Trace trace;
    TraceRenderable r("r", trace);
    r.kill();
    // Already dead, so this makes no second callback.
    r.kill();
    EXPECT_TRUE(r.is_dead());
    EXPECT_EQ(r.kills, 1);
    // Revival has no callback of its own; it just makes the next kill count again.
    r.revive();
    EXPECT_FALSE(r.is_dead());
    EXPECT_EQ(r.kills, 1);
    r.kill();
    EXPECT_EQ(r.kills, 2) << "a revived renderable can die again";
}

// A renderable starts visible, so the first set_visible(true) is no change and stays silent. The
// callback depends on the flag changing, not on which method was called.
TEST(BaseRenderable, VisibilityCallsBackOnlyOnAChangeAndHiddenOnesAreNotDrawn)
{
    Trace trace;
    TraceRenderable r("r", trace);
    RecordingImage dest(10, 10);
    Kivo::Graphics g(&dest);
    r.set_visible(true);
    EXPECT_EQ(r.visibility_changes, 0);
    r.hide();
    EXPECT_EQ(r.visibility_changes, 1);
    r.set_visible(false);
    EXPECT_EQ(r.visibility_changes, 1);
    r.draw(g);
    r.update(0.1f);
    EXPECT_EQ(trace, (Trace{"update r"})) << "hidden: updated, not drawn";
    r.set_visible(true);
    r.draw(g);
    EXPECT_EQ(trace.back(), "draw r");
}

// Without a layer there is nothing to sort, so negative values are kept as they are.
TEST(BaseRenderable, LevelOutsideALayerIsOnlyStored)
{
    Trace trace;
    TraceRenderable r("r", trace, 4);
    EXPECT_EQ(r.level(), 4);
    r.set_level(-2);
    EXPECT_EQ(r.level(), -2);
    EXPECT_EQ(r.owner_layer(), nullptr);
}

// NaN compares false with everything, so a clamp made of two ordinary comparisons could let it
// through; it has to end as 0. The stored values are exactly representable, which allows the exact
// comparison.
TEST(BaseProgressRenderable, ProgressIsClamped)
{
    struct Probe : BaseProgressRenderable {
        void on_draw(Kivo::Graphics&) override {}
    };
    const struct {
        float given;
        float stored;
    } cases[] = {{0.25f, 0.25f}, {-0.5f, 0}, {1.5f, 1}, {1, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        Probe p;
        p.set_progress(c.given);
        EXPECT_EQ(p.progress(), c.stored);
    }
}

// --- Controller list -----------------------------------------------------------

TEST(ControllerList, ControllersJoinAtTheNextUpdateInTheirOrder)
{
    Trace trace;
    ControllerList list;
    auto a = std::make_shared<TraceController>("a", trace);
    auto b = std::make_shared<TraceController>("b", trace);
    list.add(a);
    list.add(b);
    EXPECT_TRUE(list.controllers().empty());
    list.update(0.1f);
    EXPECT_EQ(trace, (Trace{"a", "b"}));

    // One added from inside the walk waits for the next update.
    auto c = std::make_shared<TraceController>("c", trace);
    // The walk is already running when c is added, so c goes to the queue, as a first addition
    // does.
    a->on_step = [&](TraceController&) { list.add(c); };
    trace.clear();
    list.update(0.1f);
    EXPECT_EQ(trace, (Trace{"a", "b"}));
    // The step would otherwise run again in the next update and add c a second time.
    a->on_step = nullptr;
    trace.clear();
    list.update(0.1f);
    EXPECT_EQ(trace, (Trace{"a", "b", "c"}));
}

// Finishing just sets a mark during the walk. The next update removes marked controllers before it
// calls the rest, so a is traced once and b twice.
TEST(ControllerList, AControllerFinishingInItsOwnUpdateIsDroppedWithoutAnotherCall)
{
    Trace trace;
    ControllerList list;
    auto a = std::make_shared<TraceController>("a", trace);
    auto b = std::make_shared<TraceController>("b", trace);
    a->on_step = [](TraceController& self) { self.finish(); };
    list.add(a);
    list.add(b);
    list.update(0.1f);
    EXPECT_EQ(list.controllers().size(), 2u) << "still held until the next update";
    list.update(0.1f);
    EXPECT_EQ(trace, (Trace{"a", "b", "b"}));
    ASSERT_EQ(list.controllers().size(), 1u);
    EXPECT_EQ(list.controllers()[0], b);
    EXPECT_EQ(a.use_count(), 1) << "the list released it";
}

// Also reaches controllers that have not joined yet, so code waiting for one of them to finish is
// not left hanging. The later update finds nothing, and the trace keeps the single line from the
// first one.
TEST(ControllerList, FinishAllFinishesTheWaitingOnesTooAndEmptiesTheList)
{
    Trace trace;
    ControllerList list;
    auto joined = std::make_shared<TraceController>("joined", trace);
    auto waiting = std::make_shared<TraceController>("waiting", trace);
    list.add(joined);
    list.update(0.1f);
    list.add(waiting);
    list.finish_all();
    EXPECT_TRUE(joined->is_finished());
    EXPECT_TRUE(waiting->is_finished());
    EXPECT_TRUE(list.controllers().empty());
    EXPECT_TRUE(list.added().empty());
    list.update(0.1f);
    EXPECT_EQ(trace, (Trace{"joined"}));
}

// --- Image renderable ----------------------------------------------------------

// A recording destination that keeps the vertices of the last triangle call.
class TriangleRecorder : public RecordingImage {
public:
    using RecordingImage::RecordingImage;
    // The base class still writes the call into the text log. The count is in triangles, so there
    // are three times as many vertices, and they are copied to be read after the call.
    void DrawTrianglesTex(Kivo::Image* texture, const Kivo::TriVertex* v, int count, const Kivo::Rect& clip,
                          const Kivo::Color& c, int mode, float tx, float ty, bool filter) override
    {
        RecordingImage::DrawTrianglesTex(texture, v, count, clip, c, mode, tx, ty, filter);
        vertices.assign(v, v + 3 * count);
    }
    // Stays empty when a case draws no triangles; loops over it then check nothing.
    std::vector<Kivo::TriVertex> vertices;
};

// The setup runs after the settings shared by all cases. An empty list of calls means that nothing
// may be drawn.
struct ImageDrawCase {
    const char* name;
    std::function<void(ImageRenderable&)> setup;
    std::vector<std::string> calls;
};

// A 20 x 10 image named "src" at (10, 20) on a 100 x 80 destination.
TEST(ImageRenderable, DrawingTakesTheFirstMatchingBranch)
{
    // Triangles carry the colour in their vertices.
    const char* quad = "DrawTrianglesTex src n2 t0,0 clip(0,0,100,80) FFFFFFFF m1 linear";
    // The order of the tests is the point: missing image and alpha 0 first, then corners, then
    // scale 0, then the choice by scale and rotation. The shared alpha 0.5 shows as 80 in the
    // colours. Scale 2 stretches 20 x 10 to 40 x 20 from the same top-left corner, the default
    // centre 10,5 is half the image, and the angle is handed on with its sign turned.
    const ImageDrawCase cases[] = {
        {"plain", [](ImageRenderable&) {}, {"Blt src 10,20 (0,0,20,10) 80FFFFFF m1"}},
        {"alpha 0 draws nothing", [](ImageRenderable& r) { r.set_alpha(0); }, {}},
        {"alpha 0 draws nothing in corner mode either",
         [](ImageRenderable& r) {
             r.set_alpha(0);
             r.set_corners({0, 0}, {5, 0}, {5, 5}, {0, 5});
         },
         {}},
        {"corners win over scale 0 and rotation",
         [](ImageRenderable& r) {
             r.set_scale(0);
             r.set_rotation(1);
             r.set_corners({0, 0}, {5, 0}, {5, 5}, {0, 5});
         },
         {quad}},
        {"scale 0 draws nothing", [](ImageRenderable& r) { r.set_scale(0); }, {}},
        {"a negative scale is 0", [](ImageRenderable& r) { r.set_scale(-2); }, {}},
        {"scaled without rotation stretches",
         [](ImageRenderable& r) { r.set_scale(2); },
         {"StretchBlt src (10,20,40,20) (0,0,20,10) clip(0,0,100,80) 80FFFFFF m1"}},
        {"scaled and rotated is a quad", [](ImageRenderable& r) {
             // Neither the stretch call nor the rotation call used by the neighbouring cases does
             // both, so the corners are computed and drawn as two triangles.
             r.set_scale(2);
             r.set_rotation(0.5f, 3, 4);
         },
         {quad}},
        {"rotated about the middle",
         [](ImageRenderable& r) { r.set_rotation(0.5f); },
         {"BltRotated src 10,20 a-0.5 c10,5 (0,0,20,10) clip(0,0,100,80) 80FFFFFF m1"}},
        {"rotated about its centre",
         [](ImageRenderable& r) { r.set_rotation(0.5f, 3, 4); },
         {"BltRotated src 10,20 a-0.5 c3,4 (0,0,20,10) clip(0,0,100,80) 80FFFFFF m1"}},
        {"no image draws nothing", [](ImageRenderable& r) { r.set_image(nullptr); }, {}},
    };
    for (const ImageDrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        TriangleRecorder dest(100, 80);
        auto source = std::make_shared<RecordingImage>(20, 10);
        // Declared after the image it names, so it is gone before the image is.
        NamedImage named(source.get(), "src");
        Kivo::Graphics g(&dest);
        ImageRenderable r(source, 3);
        r.set_position({10, 20});
        r.set_alpha(0.5f);
        r.set_draw_mode(1);
        c.setup(r);
        r.draw(g);
        EXPECT_EQ(dest.calls, c.calls);
        // The logged call shows plain white for a quad, so the half alpha has to be looked for in
        // the vertices.
        for (const Kivo::TriVertex& v : dest.vertices)
            EXPECT_EQ(v.color, 0x80FFFFFFu);
    }
}

// The scaled rectangle spans (10, 20) to (50, 40), with its middle at (30, 30). Its top-left
// corner is (-20, -10) from there, turns to (10, -20) and lands on (40, 10).
TEST(ImageRenderable, ScaledRotationTurnsTheScaledRectangleAboutItsMiddle)
{
    TriangleRecorder dest(100, 80);
    auto source = std::make_shared<RecordingImage>(20, 10);
    Kivo::Graphics g(&dest);
    ImageRenderable r(source, 0);
    r.set_position({10, 20});
    r.set_scale(2);
    r.set_rotation(static_cast<float>(M_PI / 2));
    r.draw(g);
    // 40 x 20 about (30, 30), a quarter turn: the top-left corner goes to the top right.
    const float expected[4][2] = {{40, 10}, {40, 50}, {20, 50}, {20, 10}};
    // Two triangles have six vertices for four corners. In the order top left, top right, bottom
    // right, bottom left, the corners are first found at these places; vertices 3 and 5 repeat
    // shared ones.
    const int vertex_of_corner[4] = {0, 1, 2, 4};
    ASSERT_EQ(dest.vertices.size(), 6u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // A small tolerance is needed because sine and cosine of a float angle are not exactly 1
        // and 0.
        EXPECT_NEAR(dest.vertices[vertex_of_corner[i]].x, expected[i][0], 1e-4);
        EXPECT_NEAR(dest.vertices[vertex_of_corner[i]].y, expected[i][1], 1e-4);
    }
}

// Alpha is kept as a whole number from 0 to 255, so reading it back may differ from what was set:
// 0.5 * 255 = 127.5 is stored as 128 and returns about 0.502. NaN must be caught before the
// conversion to int, where it would be undefined.
TEST(ImageRenderable, AlphaIsClampedAndRounded)
{
    const struct {
        float given;
        int stored;
    } cases[] = {{1.5f, 255}, {0.5f, 128}, {1, 255}, {0, 0}, {-3, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        ImageRenderable r;
        r.set_color(Kivo::Color(1, 2, 3, 77));
        r.set_alpha(c.given);
        EXPECT_EQ(r.color().alpha, c.stored);
        EXPECT_EQ(r.color().red, 1) << "only the alpha changes";
        EXPECT_FLOAT_EQ(r.alpha(), static_cast<float>(c.stored) / 255.0f);
    }
}

// A centre is taken over just with an angle other than 0, so setting 0 neither replaces a stored
// centre nor creates one. The one-argument form removes it, and the getter then reports (0, 0),
// which is why has_rotation_center is needed to tell the two apart.
TEST(ImageRenderable, RotationCentreStaysForAZeroAngleAndGoesWithTheOneArgumentForm)
{
    ImageRenderable r;
    r.set_rotation(0.3f, 4, 5);
    EXPECT_EQ(r.rotation_center(), Vector2<float>(4, 5));
    r.set_rotation(0, 7, 8);
    EXPECT_EQ(r.rotation(), 0);
    EXPECT_EQ(r.rotation_center(), Vector2<float>(4, 5)) << "angle 0 keeps the centre";
    r.set_rotation(0.2f, 7, 8);
    EXPECT_EQ(r.rotation_center(), Vector2<float>(7, 8));
    r.set_rotation(0.2f);
    EXPECT_FALSE(r.has_rotation_center());
    EXPECT_EQ(r.rotation_center(), Vector2<float>(0, 0));
    r.set_rotation(0, 1, 1);
    EXPECT_FALSE(r.has_rotation_center()) << "angle 0 makes none either";
}

TEST(ImageRenderable, CornersFromTheScaledRectangleAndTheCentreOfTheDiagonals)
{
    ImageRenderable none;
    none.set_position({3, 4});
    // There is no size to build a rectangle from. The centre below is then the position itself.
    make_corners(none);
    EXPECT_FALSE(none.uses_corners()) << "no image: corner mode stays off";
    EXPECT_EQ(image_center(none), Vector2<float>(3, 4));
    EXPECT_EQ(none.image_size(), (vanto::math::Dimensions2<int>(0, 0)));

    ImageRenderable r(std::make_shared<RecordingImage>(20, 10), 0);
    r.set_position({3, 4});
    r.set_scale(2);
    // Half of the unscaled 20 x 10 is added to (3, 4), giving (13, 9). Once corners exist they
    // include the scale: 3 + 40 = 43 and 4 + 20 = 24, with the middle at (23, 14).
    EXPECT_EQ(image_center(r), Vector2<float>(13, 9)) << "without corners the scale is not applied";
    make_corners(r);
    Vector2<float> tl, tr, br, bl;
    ASSERT_TRUE(r.get_corners(tl, tr, br, bl));
    EXPECT_EQ(tl, Vector2<float>(3, 4));
    EXPECT_EQ(tr, Vector2<float>(43, 4));
    EXPECT_EQ(br, Vector2<float>(43, 24));
    EXPECT_EQ(bl, Vector2<float>(3, 24));
    EXPECT_EQ(image_center(r), Vector2<float>(23, 14));

    // A kite: the diagonals cross off the middle of the bounding box.
    r.set_corners({0, 0}, {10, 0}, {10, 10}, {0, 30});
    // One diagonal is y = x, the other runs from (10, 0) to (0, 30), which is y = 30 - 3x. They
    // meet at x = 7.5, while the middle of the bounding box would be (5, 15).
    const Vector2<float> kite = image_center(r);
    EXPECT_NEAR(kite.x, 7.5f, 1e-5);
    EXPECT_NEAR(kite.y, 7.5f, 1e-5);

    // Does nothing here, so corners a caller has moved are not reset to the plain rectangle.
    make_corners(r);
    EXPECT_TRUE(r.get_corners(tl, tr, br, bl));
    EXPECT_EQ(bl, Vector2<float>(0, 30)) << "corners already in use are kept";

    // All corners coincide, so the diagonals have no direction and solving for their crossing
    // would divide by zero.
    r.set_corners({1, 1}, {1, 1}, {1, 1}, {1, 1});
    EXPECT_EQ(image_center(r), Vector2<float>(13, 9)) << "parallel diagonals fall back to the image's middle";

    r.clear_corners();
    EXPECT_FALSE(r.get_corners(tl, tr, br, bl));
}

// --- a3d animation renderable --------------------------------------------------

class Animation3DRenderableTest : public anim_test::RasterTest {};

TEST_F(Animation3DRenderableTest, KillWhenDoneDiesAtTheUpdateThatReachesThePlayTime)
{
    // The first update already reaches a play time of 0, so an empty renderable that is asked to
    // die does not linger.
    Animation3DRenderable empty;
    empty.set_kill_when_done();
    empty.update(0.01f);
    EXPECT_TRUE(empty.is_dead()) << "without an animation the play time is 0";

    auto animation = std::make_shared<anim_test::Animation>();
    anim_test::Mesh& m = anim_test::add_quad(*animation, 0, 0, 4, 4, anim_test::solid_image(4, 4, 0xFFFFFFFF));
    // The range of this mesh gives the animation its play time of 1.
    m.transform.range_start = 0;
    m.transform.range_end = 1;
    Animation3DRenderable r;
    r.set_animation(animation);
    EXPECT_EQ(r.play_time(), 1);
    r.update(0.75f);
    // Setting the same animation again also rewinds, so the 0.75 played so far does not count
    // towards the end.
    r.set_animation(animation);
    EXPECT_EQ(r.time(), 0) << "a new animation starts at 0";
    r.update(0.75f);
    EXPECT_FALSE(r.is_dead()) << "not asked to die";
    r.set_kill_when_done();
    // 0.75 + 0.125 is 0.875, still short of 1; the next step reaches exactly 1, which is enough.
    // The steps are binary fractions, so the float sum has no rounding error.
    r.update(0.125f);
    EXPECT_FALSE(r.is_dead());
    r.update(0.125f);
    EXPECT_TRUE(r.is_dead());
}

// The position is subtracted first, then the scale is divided out. Point (11, 21) becomes (1, 1),
// inside the 4 x 4 quad. Point (15, 21) becomes (5, 1), outside, but at scale 2 it is (2.5, 0.5),
// rounded to (3, 1), and hits.
TEST_F(Animation3DRenderableTest, HitTestIsRelativeToThePositionAndUndoesTheScale)
{
    auto animation = std::make_shared<anim_test::Animation>();
    anim_test::add_quad(*animation, 0, 0, 4, 4, anim_test::solid_image(4, 4, 0xFFFFFFFF));
    Animation3DRenderable r;
    // Must answer no without an animation to ask.
    EXPECT_FALSE(r.hit_test({0, 0})) << "no animation";
    r.set_animation(animation);
    r.set_position({10, 20});
    const struct {
        const char* name;
        float scale;
        Point2<int> point;
        bool hit;
    } cases[] = {
        {"inside", 1, {11, 21}, true},
        {"left of the position", 1, {9, 21}, false},
        {"beyond the unscaled quad", 1, {15, 21}, false},
        {"the same point at scale 2: (5, 1) / 2 rounds to (3, 1)", 2, {15, 21}, true},
        {"scale 0", 0, {11, 21}, false},
        {"negative scale", -1, {11, 21}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The renderable is reused, so each case sets its own scale. Zero and negative scales have
        // to be refused before the division.
        r.set_scale(c.scale);
        EXPECT_EQ(r.hit_test(c.point), c.hit);
    }
}

} // namespace
