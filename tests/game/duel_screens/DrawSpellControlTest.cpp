// The duel's drawing control: where a stroke may start, the trail cut at
// the area's edge, the stars along the stroke, the recognition on release
// against the spells book, the hint and its cast, and the input ignored
// while the cast plays.

#include "game/duel_screens/DrawSpellControl.h"
#include "game/duel_screens/DuelControlsFixture.h"
#include "game/duel_screens/SpellHint.h"
#include "game/duel_screens/SpellsBook.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace duel_controls_test;
using vanto::math::Point2;

namespace {

// The V of the sample's fire ball.
std::vector<SpellWayPoint> v_points()
{
    // Neighbours are named from both ends: point_2, the tip at (60, 100), lists both arms, and
    // each arm's end lists point_2. A link added on one side needs its partner on the other.
    return {{"point_1", {0, 0}, {"point_2"}},
            {"point_2", {60, 100}, {"point_1", "point_3"}},
            {"point_3", {120, 0}, {"point_2"}}};
}

// Opaque where x < opaque_width, clear beyond.
std::shared_ptr<Kivo::MemoryImage> area_mask(int width, int height, int opaque_width)
{
    // The pixels lie row by row, so (x, y) is at y * width + x. The clear ones keep white as their
    // colour and lose just the alpha, so code that tells inside from outside has to look at the
    // top byte. With 300 x 100 and 280, x = 279 is opaque and x = 280 is clear.
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(width, height);
    std::uint32_t* bits = image->GetBits();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[y * width + x] = x < opaque_width ? 0xFFFFFFFFu : 0x00FFFFFFu;
    // The pixels were written through the raw pointer, so the image has to be told of the change.
    image->BitsChanged();
    return image;
}

// Builds a control with a book that knows one spell, and lets the tests speak in coordinates of
// the drawing area: press, drag and release add the offset before the event is sent.
struct DrawSpell : DuelControlsFixture {
    // Shared with the book that make() creates, so a test can change what is listed after the
    // control exists.
    std::shared_ptr<FakeSpellsCatalogue> catalogue = std::make_shared<FakeSpellsCatalogue>();
    // Filled through the play_sound callback. It gathers over all the controls of one test, so a
    // loop over cases has to clear it.
    std::vector<std::string> sounds;
    // Where the mask's corner lies in the control. Area point (100, 50) is control point (110,
    // 70).
    Point2<int> offset{10, 20};

    void SetUp() override
    {
        // The base joins scene and session first; the tables are filled afterwards and before
        // make(), which lets a test erase an entry and see how the control does without it.
        DuelControlsFixture::SetUp();
        // The control is 250 x 250; the area 300 x 100, opaque left of x = 280.
        scene->animations["gui/windows/duel/draw_spell_back"] = minigame_test::square_animation(250);
        scene->animations["gui/common/magic_wand_star"] = minigame_test::square_animation(4);
        scene->images["gui/windows/duel/draw_spell_mask"] = area_mask(300, 100, 280);
        scene->images["spells/dot"] = spot_test::solid(4, 4);
        // The spell's mask is painted from the same V the tests draw, with a brush from the same
        // maker as the one make() gives the book. A change of either shape must keep the two
        // alike, or the strokes stop matching.
        scene->images["spells/duel/fire_ball_mask"] = way_points_mask(v_points(), make_spell_brush().get());
        // The 50 x 30 size is what the centred hint position is worked out from in the tests.
        scene->images["spells/duel/fire_ball"] = spot_test::solid(50, 30, 0xFFFF0000u);
        catalogue->listed = {"fire_ball"};
    }
    void TearDown() override
    {
        catalogue.reset();
        DuelControlsFixture::TearDown();
    }

    // Returns a control ready to take a stroke: offset, book and sound callback are in place
    // before the update that fades it in. The callback holds the fixture's pointer, so the control
    // must not outlive the test body.
    std::unique_ptr<DrawSpellControl> make()
    {
        auto control = std::make_unique<DrawSpellControl>(*scene);
        control->set_mask_offset(offset);
        control->set_spells_book(std::make_shared<SpellsBookControl>(
            make_spell_brush(), "duel", "root/gui/spells_book", vanto::quobel::common_property_manager_id, *scene,
            true, catalogue));
        control->play_sound = [this](const std::string& name) { sounds.push_back(name); };
        // The fade runs over one second, so one step of 1.0 takes it from 0 to 1. Without it a
        // press would be refused, as the fading cases below show.
        control->on_update(1.0f); // fully shown
        return control;
    }

    // Events at points of the drawing area.
    bool press(DrawSpellControl& c, Point2<int> p) { return send<vanto::quobel::SelectPressEvent>(c, p + offset); }
    bool drag(DrawSpellControl& c, Point2<int> p) { return move(c, p + offset); }
    bool release(DrawSpellControl& c, Point2<int> p) { return send<vanto::quobel::SelectReleaseEvent>(c, p + offset); }
    // Press, the moves in steps of at most 5 px along the corners, release at
    // the last.
    void stroke(DrawSpellControl& c, const std::vector<Point2<int>>& corners)
    {
        // The list must hold at least one corner, since the first is the press and the last the
        // release.
        press(c, corners.front());
        for (std::size_t i = 1; i < corners.size(); ++i) {
            const Point2<int> a = corners[i - 1];
            const Point2<int> b = corners[i];
            // The longer axis sets the number of steps, and the floor of 5 keeps it at one or
            // more, so a leg of no length still sends a move and never divides by zero. From (20,
            // 10) to (80, 90) the larger distance is 80, which gives 16 steps.
            const int steps = std::max({std::abs(b.x - a.x), std::abs(b.y - a.y), 5}) / 5;
            // Counting starts at 1 because the leg's first corner was already sent. Multiplying
            // before dividing makes the last step land exactly on b despite the integer
            // arithmetic.
            for (int s = 1; s <= steps; ++s)
                drag(c, {a.x + (b.x - a.x) * s / steps, a.y + (b.y - a.y) * s / steps});
        }
        release(c, corners.back());
    }
    // Reads the alpha from the top byte of the pixel. The point is in area coordinates without the
    // offset, and the canvas must exist, so this is for use during a stroke.
    static std::uint8_t canvas_alpha(const DrawSpellControl& c, int x, int y)
    {
        return static_cast<std::uint8_t>(c.canvas()->GetBits()[y * c.canvas()->GetWidth() + x] >> 24);
    }
};

} // namespace

TEST_F(DrawSpell, TakesItsSizeFromTheBackAndItsAreaFromTheMask)
{
    const auto control = make();
    // The inner parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(control->dimensions(), (vanto::math::Dimensions2<int>{250, 250}));
    EXPECT_TRUE(control->inside_draw_area({0, 0}));
    // The last opaque pixel of the mask: x runs to 279 and y to 99. One step further on either
    // axis is outside, once by a clear pixel and once by the mask's height.
    EXPECT_TRUE(control->inside_draw_area({279, 99}));
    EXPECT_FALSE(control->inside_draw_area({280, 50}));
    EXPECT_FALSE(control->inside_draw_area({10, 100}));
    EXPECT_FALSE(control->inside_draw_area({-1, 5}));

    // The mask is taken away before the second control is built, so that one finds none.
    scene->images.erase("gui/windows/duel/draw_spell_mask");
    DrawSpellControl bare(*scene);
    bare.on_update(1.0f);
    EXPECT_FALSE(bare.inside_draw_area({0, 0})) << "no mask, no area";
    EXPECT_FALSE(send<vanto::quobel::SelectPressEvent>(bare, {5, 5}));
}

// Each refusing case changes one condition from the first, accepted one, so a failure names the
// check that broke.
TEST_F(DrawSpell, NoStrokeStartsOutsideTheAreaWhileDisabledOrWhileFading)
{
    struct Case {
        const char* what;
        bool enabled;
        float fade;
        bool shown;
        Point2<int> at;
        bool starts;
    };
    const Case cases[] = {
        {"inside", true, 1.0f, true, {100, 50}, true},
        {"on a clear mask pixel", true, 1.0f, true, {290, 50}, false},
        {"below the mask", true, 1.0f, true, {100, 150}, false},
        {"disabled", false, 1.0f, true, {100, 50}, false},
        {"fading in", true, 0.5f, true, {100, 50}, false},
        {"fading out", true, 1.0f, false, {100, 50}, false},
    };
    for (const Case& c : cases) {
        // A new control for each case, so no stroke, canvas or star is carried over.
        const auto control = make();
        // The qualified name picks the flag of the DuelDrawingArea view, the one that rules
        // whether strokes may start.
        control->DuelDrawingArea::enabled = c.enabled;
        control->set_fade(c.fade);
        // No update follows, so the fade stays as just set. In the last case it is still 1.0 and
        // the press is refused merely because the control is on its way out.
        control->shown = c.shown;
        EXPECT_EQ(press(*control, c.at), c.starts) << c.what;
        // A press that counts leaves exactly one point, a canvas and one star, and a refused one
        // leaves none of them. The canvas is not made ahead of the stroke.
        EXPECT_EQ(control->stroke().size(), c.starts ? 1u : 0u) << c.what;
        EXPECT_EQ(control->canvas() != nullptr, c.starts) << c.what;
        EXPECT_EQ(control->star_count(), c.starts ? 1u : 0u) << c.what;
        if (c.starts) {
            EXPECT_EQ(control->canvas()->GetWidth(), 300) << "the canvas has the mask's size";
            EXPECT_EQ(canvas_alpha(*control, 100, 50), 255) << "the dot at the press";
        }
    }
}

TEST_F(DrawSpell, TheTrailIsCutAtTheAreasEdgeWhileThePointsAreKept)
{
    const auto control = make();
    // The press is 20 px inside the edge at x = 280, so the moves that follow cross it.
    ASSERT_TRUE(press(*control, {260, 50}));
    for (int x = 265; x <= 295; x += 5)
        drag(*control, {x, 50});
    EXPECT_TRUE(control->outside_area());
    // One press and seven moves, from 265 to 295 in steps of 5. The points beyond the edge count
    // too, because the recognition needs the whole shape.
    EXPECT_EQ(control->stroke().size(), 8u);
    EXPECT_EQ(control->stroke().back(), (Point2<int>{295, 50}));
    EXPECT_EQ(canvas_alpha(*control, 270, 50), 255);
    // The cut falls between two neighbouring pixels, 279 and 280, right where the mask turns
    // clear, although the dots are 4 px wide.
    EXPECT_EQ(canvas_alpha(*control, 279, 50), 255);
    EXPECT_EQ(canvas_alpha(*control, 280, 50), 0);
    EXPECT_EQ(canvas_alpha(*control, 290, 50), 0);
    // Back inside, the new trail shows again.
    drag(*control, {250, 50});
    EXPECT_FALSE(control->outside_area());
    // The pixel at 255 lies left of the press at 260, so just the line drawn for the jump from 295
    // back to 250 can have coloured it.
    EXPECT_EQ(canvas_alpha(*control, 255, 50), 255);
}

TEST_F(DrawSpell, AStrokeEndingOutsideTheAreaIsStillRecognised)
{
    const auto control = make();
    // A V whose right arm leaves the area.
    stroke(*control, {{170, 10}, {230, 90}, {292, 10}});
    // The second arm goes from x = 230 to 292 in 16 steps, and from the thirteenth on (x = 280)
    // its points are outside. The release outside is judged with those points included.
    EXPECT_TRUE(control->spell_applied);
    EXPECT_EQ(control->applied_spell, "fire_ball");
    EXPECT_EQ(sounds, std::vector<std::string>{"duel_spell_applied"});
    // The release has used up the stroke: points and canvas are gone whatever the cast still
    // shows.
    EXPECT_TRUE(control->stroke().empty());
    EXPECT_EQ(control->canvas(), nullptr);
    // The hint made at the recognition plays its cast, centred.
    ASSERT_TRUE(control->hint);
    EXPECT_TRUE(control->hint->active);
    // No hint was on show before the stroke, so the cast begins from nothing. A hint picked
    // beforehand starts from its own alpha instead.
    EXPECT_EQ(control->hint->start_alpha(), 0.0f);
    // Half of what the 250 x 250 control leaves around the 50 x 30 picture: x = 100 and y = 110.
    EXPECT_EQ(control->hint->x, (250 - 50) / 2);
    EXPECT_EQ(control->hint->y, (250 - 30) / 2);
    EXPECT_EQ(control->hint_spell, "fire_ball");
}

TEST_F(DrawSpell, AButtonLetGoOverAnotherControlEndsTheStrokeUnjudged)
{
    // A tutorial hint's box took the release: the V is not cast, and its
    // trail does not follow the pointer once the button is up.
    const auto control = make();
    press(*control, {20, 10});
    // Twelve moves down to (80, 94), enough for a trail that the assertion below can find.
    for (int i = 1; i <= 12; ++i)
        drag(*control, {20 + i * 5, 10 + i * 7});
    ASSERT_NE(control->canvas(), nullptr);
    vanto::quobel::Control box;
    // The event arrives with a handler already set, so the control does not claim it, yet it still
    // drops its stroke. Skipping handled releases altogether would leave the stroke running.
    EXPECT_FALSE((send<vanto::quobel::SelectReleaseEvent>(*control, Point2<int>{80, 94} + offset, &box)));
    EXPECT_TRUE(control->stroke().empty());
    EXPECT_EQ(control->canvas(), nullptr);
    EXPECT_FALSE(control->spell_applied);
    EXPECT_TRUE(sounds.empty());
    drag(*control, {140, 10});
    EXPECT_TRUE(control->stroke().empty()) << "a move with the button up draws nothing";
    EXPECT_EQ(control->canvas(), nullptr);

    // The dropped stroke leaves nothing behind that would spoil a full one on the same control.
    stroke(*control, {{20, 10}, {80, 90}, {140, 10}});
    EXPECT_EQ(control->applied_spell, "fire_ball") << "the next stroke casts";
}

// A stroke that has no width or no height is taken as no drawing and gets no sound. A failure is
// sounded for a stroke that spreads both ways and matches nothing.
TEST_F(DrawSpell, StrokesWithoutADrawingAreSilentAndAScribbleFails)
{
    struct Case {
        const char* what;
        std::vector<Point2<int>> corners;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {"a click", {{100, 50}, {100, 50}}, {}},
        {"a horizontal line", {{20, 50}, {200, 50}}, {}},
        {"a vertical line", {{100, 5}, {100, 95}}, {}},
        {"a scribble", {{20, 20}, {200, 20}, {20, 80}, {200, 80}, {20, 20}}, {"duel_spell_failed"}},
    };
    for (const Case& c : cases) {
        // The list belongs to the fixture and outlives each case's control.
        sounds.clear();
        const auto control = make();
        stroke(*control, c.corners);
        EXPECT_EQ(sounds, c.sounds) << c.what;
        EXPECT_FALSE(control->spell_applied) << c.what;
        EXPECT_TRUE(control->applied_spell.empty()) << c.what;
    }
}

TEST_F(DrawSpell, WithoutDotStarsOrHintPictureAStrokeStillCasts)
{
    // Erased before make(), so the control is built without them. The spell's mask stays, since
    // the recognition compares against it.
    scene->animations.erase("gui/common/magic_wand_star");
    scene->images.erase("spells/dot");
    scene->images.erase("spells/duel/fire_ball");
    const auto control = make();
    stroke(*control, {{20, 10}, {80, 90}, {140, 10}});
    EXPECT_EQ(control->star_count(), 0u);
    EXPECT_TRUE(control->spell_applied);
    EXPECT_EQ(control->applied_spell, "fire_ball");
    EXPECT_EQ(sounds, std::vector<std::string>{"duel_spell_applied"});
    EXPECT_FALSE(control->hint) << "no picture, no hint";
    EXPECT_TRUE(control->is_hint_idle());
    // Asking for the hint outright fails as quietly as the cast did: without a picture the pointer
    // stays null.
    control->show_hint("fire_ball", 0.5f);
    EXPECT_FALSE(control->hint);

    // Without the back the size stays as it was.
    scene->animations.erase("gui/windows/duel/draw_spell_back");
    DrawSpellControl bare(*scene);
    // Set before the update, to show that the update leaves it alone when there is no back to
    // measure.
    bare.set_dimensions({40, 30});
    bare.on_update(1.0f);
    EXPECT_EQ(bare.dimensions(), (vanto::math::Dimensions2<int>{40, 30}));
}

// The same V is drawn twice on one control and just the threshold differs, so the setter must act
// on the next release with no rebuilding.
TEST_F(DrawSpell, TheThresholdsOfTheSettersRuleTheNextRelease)
{
    const auto control = make();
    control->set_min_equal_prc(1.01f);
    stroke(*control, {{20, 10}, {80, 90}, {140, 10}});
    EXPECT_FALSE(control->spell_applied);
    EXPECT_EQ(sounds, std::vector<std::string>{"duel_spell_failed"});
    control->set_min_equal_prc(0.7f);
    stroke(*control, {{20, 10}, {80, 90}, {140, 10}});
    EXPECT_TRUE(control->spell_applied);
}

TEST_F(DrawSpell, InputIsIgnoredWhileTheCastPlaysEvenTheCursor)
{
    const auto control = make();
    control->show_hint("fire_ball", 0.5f);
    control->hint_used = true;
    // A second owner of the hint, so the comparison after the cast is by identity: a hint made
    // anew would be a different object.
    const auto picked = control->hint;
    ASSERT_TRUE(picked);
    // The alpha asked for is where the cast takes over, so a half-visible hint does not jump.
    EXPECT_EQ(picked->start_alpha(), 0.5f);
    stroke(*control, {{20, 10}, {80, 90}, {140, 10}});
    ASSERT_TRUE(control->spell_applied);
    EXPECT_EQ(control->hint, picked) << "the picked hint itself plays the cast";
    EXPECT_TRUE(control->hint_used) << "kept for the round";
    EXPECT_FALSE(control->is_hint_idle());

    // The stroke's own moves have asked for the wand, so the record is emptied before the silence
    // is checked.
    cursors.clear();
    EXPECT_FALSE(drag(*control, {100, 50}));
    EXPECT_FALSE(press(*control, {100, 50}));
    EXPECT_TRUE(control->stroke().empty());
    EXPECT_FALSE(release(*control, {100, 50}));
    EXPECT_TRUE(cursors.empty());

    // The cast ends within two seconds; then the hint goes and input counts.
    for (int i = 0; i < 250 && control->hint; ++i)
        control->on_update(0.01f);
    // The loop allows 250 steps of 0.01 s, or 2.5 s, and stops as soon as the hint is gone. If it
    // runs out, this check fails rather than the test hanging.
    EXPECT_FALSE(control->hint);
    EXPECT_TRUE(control->hint_spell.empty());
    EXPECT_TRUE(drag(*control, {100, 50}));
    EXPECT_EQ(cursors, std::vector<std::string>{"magic_wand"});
}

// Every move that reaches the control asks for a cursor, also when the answer is the same as
// before: one wand and three times the normal one.
TEST_F(DrawSpell, TheWandCursorShowsOnlyOverTheAreaOfAShownEnabledControl)
{
    const auto control = make();
    EXPECT_TRUE(drag(*control, {100, 50}));
    EXPECT_FALSE(drag(*control, {290, 50}));
    control->DuelDrawingArea::enabled = false;
    EXPECT_FALSE(drag(*control, {100, 50}));
    control->DuelDrawingArea::enabled = true;
    control->shown = false;
    // Half a second after hiding begins the fade is at 0.5, and the area is still partly visible
    // but no longer takes the pointer.
    control->on_update(0.5f);
    EXPECT_FALSE(drag(*control, {100, 50}));
    EXPECT_EQ(cursors, (std::vector<std::string>{"magic_wand", "normal", "normal", "normal"}));

    vanto::quobel::Control other;
    // The area's point (100, 50) with the offset added by hand, because this event does not go
    // through drag(). The wand would show there if the event were free.
    input.set_position({110, 70});
    vanto::quobel::PositionEvent taken(input, {0, 0});
    taken.set_handler(&other);
    EXPECT_FALSE(control->handle(taken));
    EXPECT_EQ(cursors.size(), 4u) << "an event another control took changes nothing";
}

// The pointer may rest while the state changes, so no move event comes to correct the cursor; the
// update has to notice it.
TEST_F(DrawSpell, AWandRestingOnTheAreaTurnsNormalOnceTheAreaFadesOrTakesNoStrokes)
{
    struct Case {
        const char* what;
        bool fade_out;
        bool disable;
    };
    for (const Case& c : {Case{"faded out for the round", true, false}, Case{"disabled by a hint", false, true}}) {
        SCOPED_TRACE(c.what);
        const auto control = make();
        // Emptied for each case, since the fixture records the cursors of both controls.
        cursors.clear();
        EXPECT_TRUE(drag(*control, {100, 50}));
        control->on_update(0.01f);
        EXPECT_EQ(cursors, std::vector<std::string>{"magic_wand"}) << "nothing changes while strokes may start";

        // The pointer does not move.
        control->shown = !c.fade_out;
        control->DuelDrawingArea::enabled = !c.disable;
        control->on_update(0.01f);
        // The second update sees the same state and must not ask again, or the request would
        // repeat with each frame.
        control->on_update(0.01f);
        EXPECT_EQ(cursors, (std::vector<std::string>{"magic_wand", "normal"})) << "asked for once";
    }

    const auto control = make();
    cursors.clear();
    EXPECT_FALSE(drag(*control, {290, 50}));
    control->shown = false;
    control->on_update(0.01f);
    EXPECT_EQ(cursors, std::vector<std::string>{"normal"}) << "a pointer beside the area has the normal one already";
}

// The distance is counted from the last star, not from the last point: after the press at 200 the
// moves to 210 and 220 are too near, and 230 is 30 px away.
TEST_F(DrawSpell, StarsComeAtThePressAndEvery25PixelsInsideTheAreaAndTheControl)
{
    const auto control = make();
    press(*control, {200, 50});
    for (int x = 210; x <= 290; x += 10)
        drag(*control, {x, 50});
    // Stars at the press and 30 px on (230); from 250 on the point lies
    // beyond the control's 250 px, from 280 beyond the area, so no more come.
    // Stars stand in control coordinates, the offset (10, 20) added.
    EXPECT_EQ(control->star_positions(), (std::vector<Point2<int>>{{210, 70}, {240, 70}}));

    // They play at half speed and go once played (a second of animation).
    control->on_update(1.9f);
    // At half speed the one second of animation lasts two: after 1.9 s it stands at 0.95 and after
    // 2.1 s at 1.05.
    EXPECT_EQ(control->star_count(), 2u);
    control->on_update(0.2f);
    EXPECT_EQ(control->star_count(), 0u);
}

TEST_F(DrawSpell, PicturesALayoutNamesStandInForTheWindowsOwn)
{
    scene->animations.erase("gui/windows/duel/draw_spell_back");
    scene->images.erase("gui/windows/duel/draw_spell_mask");
    DrawSpellControl control(*scene);
    // Null is a valid argument to both setters and leaves the control with no area.
    control.set_draw_mask(nullptr);
    control.set_back_image(nullptr);
    EXPECT_FALSE(control.draw_mask());
    EXPECT_FALSE(control.inside_draw_area({10, 10}));

    control.set_draw_mask(area_mask(100, 50, 60));
    control.set_back_image(spot_test::solid(120, 70, 0xFF204060u));
    // The size follows the new back at once, with no update between.
    EXPECT_EQ(control.dimensions(), (vanto::math::Dimensions2<int>{120, 70}));
    EXPECT_TRUE(control.inside_draw_area({59, 10}));
    EXPECT_FALSE(control.inside_draw_area({60, 10}));

    // The still back fades in with the control.
    auto back_alpha = [&] {
        // A cleared picture for each call, so the alpha read at (5, 5) comes from this one drawing
        // and does not build up over the calls.
        Kivo::MemoryImage dest;
        dest.Create(120, 70);
        dest.Clear();
        Kivo::Graphics g(&dest);
        control.on_draw(g);
        return dest.GetBits()[5 * 120 + 5] >> 24;
    };
    // No update has run yet, so the fade is 0 and the back leaves no trace.
    EXPECT_EQ(back_alpha(), 0u);
    control.on_update(0.5f);
    const auto half = back_alpha();
    // Half of 255 is about 127; the range leaves room for rounding in the blending.
    EXPECT_GT(half, 100u);
    EXPECT_LT(half, 160u);
    control.on_update(0.5f);
    EXPECT_EQ(back_alpha(), 255u);
}

TEST_F(DrawSpell, TheDuelScreenDrivesItThroughItsViews)
{
    const auto control = make();
    // From here the test uses the view where it can, since that is how the screen holds the
    // control. Both names refer to one object, so a stroke on the control shows in the view.
    DuelDrawingArea& area = *control;
    EXPECT_EQ(area.control(), control.get());
    EXPECT_EQ(area.fade(), 1.0f);
    EXPECT_TRUE(area.show_hint("duel", "fire_ball", 0.5f));
    // A spell without a picture gives false and also takes away the hint that was on show.
    EXPECT_FALSE(area.show_hint("duel", "unknown", 0.5f));
    EXPECT_FALSE(control->hint);

    stroke(*control, {{20, 10}, {80, 90}, {140, 10}});
    EXPECT_TRUE(area.spell_applied);
    EXPECT_EQ(area.applied_spell, "fire_ball");
    EXPECT_FALSE(area.is_hint_idle());
    area.shown = false;
    control->on_update(0.25f);
    // Fading out runs at the same rate as fading in: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(area.fade(), 0.75f);
    EXPECT_FALSE(area.is_fully_shown());

    SpellsBookControl book(make_spell_brush(), "duel", "root/gui/spells_book",
                           vanto::quobel::common_property_manager_id, *scene, true, catalogue);
    // The book is reached through its view as well, and its spells are those of the shared
    // catalogue.
    DuelSpellsBook& view = book;
    EXPECT_EQ(view.spells(), std::vector<std::string>{"fire_ball"});
    EXPECT_EQ(view.control(), &book);
}
