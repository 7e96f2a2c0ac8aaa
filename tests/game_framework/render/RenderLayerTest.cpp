// Render layers: queued additions, levels, draw order, pauses and clearing.
#include "RenderTestSupport.h"

#include "game_framework/render/RenderLayer.h"
#include "game_framework/render/RenderLayerControl.h"
#include "framework/graphics/Graphics.h"
#include "framework/support/RecordingImage.h"
#include "quobel/QuobelTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace render_test;
using namespace vanto::quobel_game;

// The two helpers empty the trace first, so what they return belongs to that one call. Kills made
// between calls are dropped from the trace this way unless a test reads it directly.
class RenderLayerTest : public ::testing::Test {
protected:
    Trace draw()
    {
        trace.clear();
        layer.draw(g);
        return trace;
    }
    Trace update()
    {
        trace.clear();
        layer.update(0.1f);
        return trace;
    }

    // Must stay declared before the layer. Members are destroyed in reverse order, and the layer's
    // destructor kills what it holds, which writes into this trace.
    Trace trace;
    RenderLayer layer;
    // Declared before the graphics, which keeps its address.
    Kivo::testing::RecordingImage dest{10, 10};
    Kivo::Graphics g{&dest};
};

// An addition is queued and has no owner yet, so a draw in between shows nothing. The update
// merges the queue before it walks the levels, which is why the newcomer is updated in that same
// call.
TEST_F(RenderLayerTest, AnAdditionWaitsForTheNextUpdate)
{
    auto a = traced("a", trace);
    layer.add(a, 0);
    EXPECT_EQ(draw(), Trace{});
    EXPECT_EQ(a->owner_layer(), nullptr);
    EXPECT_EQ(update(), (Trace{"update a"}));
    EXPECT_EQ(a->owner_layer(), &layer);
    EXPECT_EQ(draw(), (Trace{"draw a"}));
}

// Levels are indexed by number without gaps, so using level 5 also creates the empty levels 0 to 4
// with both flags on.
TEST_F(RenderLayerTest, AddingAtLevelFiveMakesLevelsZeroToFive)
{
    layer.add(traced("a", trace), 5);
    layer.update(0.1f);
    ASSERT_EQ(layer.levels().size(), 6u);
    for (const RenderLayer::Level& level : layer.levels()) {
        EXPECT_TRUE(level.visible);
        EXPECT_TRUE(level.updating);
    }
    EXPECT_EQ(layer.levels()[5].renderables.size(), 1u);
}

// Two different levels are at work: the layer's level given to add, and the renderable's own level
// within it. Layer level 2 is drawn last though it was added first. Within level 0, -3 comes
// before the two 1s, and b before a because it arrived first.
TEST_F(RenderLayerTest, LevelsDrawInNumberAndRenderablesInOrderOfLevelThenArrival)
{
    layer.add(traced("high level first", trace), 2);
    layer.add(traced("b", trace, 1), 0);
    layer.add(traced("a", trace, 1), 0);
    layer.add(traced("under", trace, -3), 0);
    layer.update(0.1f);
    EXPECT_EQ(draw(), (Trace{"draw under", "draw b", "draw a", "draw high level first"}));
}

// Equal levels must compare as not less, as the standard sorts require a strict order. The INT_MIN
// and INT_MAX pairs would go wrong if the levels were subtracted, since the difference does not
// fit an int.
TEST(RenderableOrder, LevelLessComparesSignedLevelsAndEqualLevelsAreNotLess)
{
    Trace trace;
    struct Case {
        int a, b;
        bool less;
    };
    const Case cases[] = {
        {-1, 0, true}, {0, -1, false}, {3, 3, false}, {INT_MIN, INT_MAX, true}, {INT_MAX, INT_MIN, false},
    };
    for (const Case& c : cases) {
        const RenderableRef a = traced("a", trace, c.a);
        const RenderableRef b = traced("b", trace, c.b);
        EXPECT_EQ(renderable_level_less(a, b), c.less) << c.a << " < " << c.b;
    }
}

// Sorting belongs to the update, and it has to be stable: after the first change the order is c,
// a, b, and raising a and b together to 5 must not swap them.
TEST_F(RenderLayerTest, ALevelChangeShowsFromTheNextUpdate)
{
    auto a = traced("a", trace);
    auto b = traced("b", trace);
    auto c = traced("c", trace);
    for (auto& r : {a, b, c})
        layer.add(r, 0);
    layer.update(0.1f);
    c->set_level(-1);
    EXPECT_EQ(draw(), (Trace{"draw a", "draw b", "draw c"})) << "drawing does not sort";
    layer.update(0.1f);
    EXPECT_EQ(draw(), (Trace{"draw c", "draw a", "draw b"}));
    a->set_level(5);
    b->set_level(5);
    layer.update(0.1f);
    EXPECT_EQ(draw(), (Trace{"draw c", "draw a", "draw b"})) << "equal levels keep their order";
}

TEST_F(RenderLayerTest, DeadRenderablesLeaveAtTheNextUpdateOfAnUpdatingLevel)
{
    auto alive = traced("alive", trace);
    auto dead = traced("dead", trace);
    layer.add(alive, 0);
    layer.add(dead, 1);
    layer.update(0.1f);
    // Paused before the kill, so no update can remove the dead one before the checks below.
    layer.set_level_paused(1, true);
    dead->kill();
    EXPECT_EQ(draw(), (Trace{"draw alive"})) << "a dead renderable is not drawn";
    EXPECT_EQ(update(), (Trace{"update alive"}));
    EXPECT_EQ(layer.levels()[1].renderables.size(), 1u) << "a paused level keeps its dead";
    EXPECT_EQ(dead->owner_layer(), &layer);
    layer.resume_level(1);
    layer.update(0.1f);
    EXPECT_TRUE(layer.levels()[1].renderables.empty());
    EXPECT_EQ(dead->owner_layer(), nullptr);
    // One reference is left, the local variable, so the layer has let go of its own.
    EXPECT_EQ(dead.use_count(), 1);
}

// The kill is traced at once and wiped by the helper, so the empty trace means that the update
// itself called nothing. Levels 0 to 2 are still created although nothing stays in them.
TEST_F(RenderLayerTest, AKillWhilePendingIsMergedAndDroppedInTheSameUpdate)
{
    auto r = traced("r", trace);
    layer.add(r, 2);
    r->kill();
    EXPECT_EQ(update(), Trace{});
    EXPECT_EQ(layer.levels().size(), 3u);
    EXPECT_TRUE(layer.levels()[2].renderables.empty());
    EXPECT_EQ(r->owner_layer(), nullptr);
}

// Visibility affects drawing and not updating. Both the level and the renderable must be visible:
// after b and its level are shown again, a is still hidden by its own flag.
TEST_F(RenderLayerTest, HiddenLevelsAreSkippedAndHiddenRenderablesStillUpdated)
{
    auto a = traced("a", trace);
    auto b = traced("b", trace);
    layer.add(a, 0);
    layer.add(b, 3);
    layer.update(0.1f);
    layer.hide_level(3);
    b->hide();
    a->hide();
    EXPECT_EQ(draw(), Trace{});
    EXPECT_EQ(update(), (Trace{"update a", "update b"}));
    layer.set_level_visible(3, true);
    b->set_visible(true);
    EXPECT_EQ(draw(), (Trace{"draw b"}));

    RenderLayer small;
    small.add(traced("x", trace), 0);
    small.update(0.1f);
    // Naming a level that does not exist creates it and those below it, and just the named one
    // takes the new setting.
    small.hide_level(3);
    ASSERT_EQ(small.levels().size(), 4u) << "levels 1 to 3 are made";
    EXPECT_TRUE(small.levels()[1].visible);
    EXPECT_TRUE(small.levels()[2].updating);
    EXPECT_FALSE(small.levels()[3].visible);
}

// The child is queued and waits for the next update, so the walk's list does not grow under it.
// The victim comes later in the same walk and is skipped because it is already dead by then; the
// second update has dropped it.
TEST_F(RenderLayerTest, RenderablesMayAddAndKillDuringTheWalk)
{
    auto spawner = traced("spawner", trace);
    auto victim = traced("victim", trace);
    auto child = traced("child", trace);
    spawner->on_next_update = [&] {
        layer.add(child, 0);
        victim->kill();
    };
    layer.add(spawner, 0);
    layer.add(victim, 0);
    EXPECT_EQ(update(), (Trace{"update spawner", "killed victim"}));
    EXPECT_EQ(update(), (Trace{"update spawner", "update child"}));
}

TEST_F(RenderLayerTest, ClearKillsTheJoinedAndDropsThePendingAndTheLevelSettings)
{
    auto joined = traced("joined", trace);
    auto already_dead = traced("already dead", trace);
    auto pending = traced("pending", trace);
    layer.add(joined, 1);
    layer.add(already_dead, 0);
    layer.update(0.1f);
    // Pausing keeps the dead one held by the layer until the clear, which must then release it
    // without a second callback.
    layer.set_level_paused(0, true);
    already_dead->kill();
    layer.hide_level(1);
    layer.add(pending, 0);
    // Drops the line from the earlier kill, so the trace below shows the clear alone.
    trace.clear();
    layer.clear();
    EXPECT_EQ(trace, (Trace{"killed joined"})) << "on_killed runs once, never for the pending";
    EXPECT_FALSE(pending->is_dead());
    EXPECT_EQ(joined->owner_layer(), nullptr);
    EXPECT_EQ(already_dead->owner_layer(), nullptr);
    EXPECT_TRUE(layer.levels().empty());
    EXPECT_EQ(layer.pending_count(), 0u);

    pending->revive();
    // A cleared layer can be used again. Adding at level 1 recreates level 0, which was paused
    // before, and level 1, which was hidden.
    layer.add(pending, 1);
    layer.update(0.1f);
    EXPECT_TRUE(layer.levels()[0].updating) << "levels come back with the defaults";
    EXPECT_EQ(draw(), (Trace{"draw pending"}));
}

// The pending one is let go without being killed or marked dead, so it could still be added to
// another layer.
TEST_F(RenderLayerTest, DestroyingALayerKillsLikeClear)
{
    auto joined = traced("joined", trace);
    auto pending = traced("pending", trace);
    {
        RenderLayer local;
        local.add(joined, 0);
        local.update(0.1f);
        local.add(pending, 0);
    }
    EXPECT_TRUE(joined->is_dead());
    EXPECT_EQ(joined->owner_layer(), nullptr);
    EXPECT_FALSE(pending->is_dead());
}

// The clear empties the levels while the walk is inside them. The walk must then stop: neither
// "next" nor "other level" is updated after being killed. The local pointers keep the objects
// alive, including the one whose update is still running.
TEST_F(RenderLayerTest, AClearFromInsideAnUpdateEndsTheWalkSafely)
{
    auto clearer = traced("clearer", trace);
    auto next = traced("next", trace);
    auto other_level = traced("other level", trace);
    layer.add(clearer, 0);
    layer.add(next, 0);
    layer.add(other_level, 1);
    clearer->on_next_update = [&] { layer.clear(); };
    EXPECT_EQ(update(), (Trace{"update clearer", "killed clearer", "killed next", "killed other level"}));
    EXPECT_TRUE(layer.levels().empty());
}

TEST_F(RenderLayerTest, ANegativeLevelIsIgnoredAndLogged)
{
    // Created before the first call, so it catches the messages whether they come from the calls
    // or from the update.
    quobel_test::LogCapture log;
    auto r = traced("r", trace);
    layer.add(r, -1);
    layer.set_level_visible(-2, false);
    layer.set_level_paused(-3, true);
    layer.update(0.1f);
    EXPECT_TRUE(layer.levels().empty());
    EXPECT_EQ(r->owner_layer(), nullptr);
    EXPECT_EQ(draw(), Trace{});
    const std::string text = log.text();
    EXPECT_NE(text.find("level -1"), std::string::npos) << text;
    EXPECT_NE(text.find("level -2"), std::string::npos) << text;
    EXPECT_NE(text.find("level -3"), std::string::npos) << text;
}

// Nothing looks for duplicates: each add makes its own entry, and each entry is updated and drawn.
TEST_F(RenderLayerTest, ARenderableAddedTwiceIsHeldTwice)
{
    auto r = traced("r", trace);
    layer.add(r, 0);
    layer.add(r, 0);
    EXPECT_EQ(update(), (Trace{"update r", "update r"}));
    EXPECT_EQ(draw(), (Trace{"draw r", "draw r"}));
}

// The control passes its calls on to a layer of its own, so the rules are the same: no drawing
// before an update. Hiding level 0 does not affect r on level 1, and hiding level 1 leaves the
// trace at two lines.
TEST(RenderLayerControl, DrawsItsLayerAndKillsItOnDestruction)
{
    Trace trace;
    auto r = traced("r", trace);
    Kivo::testing::RecordingImage dest(10, 10);
    Kivo::Graphics g(&dest);
    {
        gui::RenderLayerControl control;
        control.add_renderable(r, 1);
        control.on_draw(g);
        EXPECT_EQ(trace, Trace{});
        control.update(0.1f);
        control.hide_level(0);
        control.on_draw(g);
        EXPECT_EQ(trace, (Trace{"update r", "draw r"}));
        control.hide_level(1);
        control.on_draw(g);
        EXPECT_EQ(trace.size(), 2u);
    }
    EXPECT_TRUE(r->is_dead());
}

} // namespace
