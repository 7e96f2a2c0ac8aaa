// The way-point editor over a fixture level: drags past the dead zone, the
// held number keys linking, creating and inserting, the arrows, the help
// text (whole on an editor narrower than the screen), every event
// swallowed, and a holder that went away.

#include "game/design/DesignSubjectWaysControl.h"

#include "game/ways/WayPointsFixture.h"
#include "quobel/gui/Events.h"

#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontHost.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace way_points_fixture;
using vanto::math::Point2;
namespace q = vanto::quobel;

namespace {

// Each test feeds mouse and key events to a DesignSubjectWaysControl and checks the outcome in the
// points holder, the property tree or the editor's own state. point_1 and point_2 start linked to
// each other, and point_3 stands alone. A press selects a point and begins a drag that lasts until
// the release; a number key sets a mode that lasts until its key_up. The events share one Input,
// whose position carries over from call to call. The editor does not own the holder, so the
// fixture's points member keeps it alive.
struct Editor : Level {
    std::shared_ptr<SubjectPointsHolder> points;
    std::unique_ptr<DesignSubjectWaysControl> editor;
    q::Input input;

    Editor()
    {
        // The nodes are written before holder() is called, because the holder takes its points
        // from them when it is made.
        count("3");
        point(1, 100, 100, "point_2");
        point(2, 200, 100, "point_1");
        // The odd y gives the midpoint between this point and point_2 a half to round: (100 + 301)
        // / 2 is 200.5.
        point(3, 300, 301);
        points = holder();
        editor = std::make_unique<DesignSubjectWaysControl>(points);
    }

    // The input learns a position but nothing of a held button, so a drag depends on the press
    // event the editor received before.
    bool move(int x, int y)
    {
        input.set_position({x, y});
        return bool(editor->handle(q::PositionEvent(input, {0, 0})));
    }
    bool press(int x, int y)
    {
        input.set_position({x, y});
        return bool(editor->handle(q::SelectPressEvent(input)));
    }
    // Takes no position: the button goes up wherever the last press or move left the pointer.
    bool release() { return bool(editor->handle(q::SelectReleaseEvent(input))); }
    bool key(int code) { return bool(editor->handle(q::KeyPressEvent(input, code, false))); }
    bool key_up(int code) { return bool(editor->handle(q::KeyReleaseEvent(input, code))); }
    Point2<int> centre(const std::string& name) { return points->point(name)->position; }
    // Reads the property tree and not the holder, so a check through it shows that an edit was
    // written back.
    std::string stored(const std::string& name, const std::string& key) { return text(kNode + "/" + name, key); }
};

} // namespace

TEST_F(Editor, ADragMovesNothingWithinTenPixelsAndThenFollowsWithTheGrabOffset)
{
    ASSERT_TRUE(press(104, 97));
    EXPECT_EQ(editor->selected(), "point_1");
    move(114, 97);
    EXPECT_EQ(centre("point_1"), (Point2<int>{100, 100})) << "10 pixels is within the dead zone";
    EXPECT_EQ(editor->hovered(), "point_1");
    // 11 pixels from the press at x 104 is past the dead zone. The point then catches up the whole
    // way, to 115 - 4 = 111, and not just by the one pixel beyond the zone.
    move(115, 97);
    EXPECT_EQ(centre("point_1"), (Point2<int>{111, 100})) << "the grab offset (-4, 3) is kept";
    EXPECT_EQ(stored("point_1", "position"), "111; 100") << "the edit is in the property tree";
    // One pixel from the press in both directions: the point returns to its exact starting centre
    // and not to (101, 101).
    move(105, 98);
    EXPECT_EQ(centre("point_1"), (Point2<int>{100, 100})) << "back inside the dead zone: the press centre";
    release();
    move(200, 200);
    EXPECT_EQ(centre("point_1"), (Point2<int>{100, 100})) << "no drag after the release";
    EXPECT_EQ(editor->hovered(), "");

    ASSERT_TRUE(press(500, 500));
    EXPECT_EQ(editor->selected(), "") << "a press on empty map clears the selection";
}

// The pointer dragging a point may leave the window; the point stops at the
// editor's edge, still under the pointer, so that it can be taken again.
TEST_F(Editor, APointDraggedPastTheEdgeStopsThereWithinReach)
{
    editor->set_dimensions({400, 300});
    ASSERT_TRUE(press(104, 97));
    move(-50, 97);
    EXPECT_EQ(centre("point_1"), (Point2<int>{-4, 100})) << "the pointer held at x 0, the grab offset kept";
    // The pointer is held within 0 to 399 and 0 to 299, and the grab offset is added after that:
    // 399 - 4 = 395 and 299 + 3 = 302. A centre may therefore lie slightly outside the editor.
    move(1000, 900);
    EXPECT_EQ(centre("point_1"), (Point2<int>{395, 302})) << "held at (399, 299)";
    release();
    ASSERT_TRUE(press(399, 299));
    EXPECT_EQ(editor->selected(), "point_1") << "a press at the edge takes it again";
    move(200, 150);
    release();
    EXPECT_EQ(centre("point_1"), (Point2<int>{196, 153}));

    // Over a book, the editor lies at the book's place: its edges are the book's.
    editor->set_position({100, 50});
    editor->set_offset({-10, -20});
    // A point is drawn at its map place plus the offset plus the editor's position, so (200, 100)
    // appears at (290, 130).
    ASSERT_TRUE(press(200 - 10 + 100, 100 - 20 + 50));
    EXPECT_EQ(editor->selected(), "point_2");
    // The pointer is held at the editor's corner (100, 50). Taking away the position and the
    // offset gives 100 - 100 + 10 = 10 and 50 - 50 + 20 = 20.
    move(0, 0);
    EXPECT_EQ(centre("point_2"), (Point2<int>{10, 20})) << "drawn at the editor's corner, under the held pointer";
    release();
}

TEST_F(Editor, HeldOneLinksAChainHeldTwoCreatesOffPointsAndAKeyReleaseEndsTheMode)
{
    press(100, 100);
    // The release ends the drag but keeps the selection, which is the point the first link starts
    // from.
    release();
    key('1');
    EXPECT_EQ(editor->mode(), 1);
    press(300, 301);
    EXPECT_TRUE(points->is_linked("point_1", "point_3"));
    EXPECT_EQ(editor->selected(), "point_3");
    // After a link the pressed point becomes the selected one, so this press continues the chain
    // from point_3 and not from point_1.
    press(200, 100);
    EXPECT_TRUE(points->is_linked("point_3", "point_2"));
    press(200, 100);
    EXPECT_EQ(editor->selected(), "point_2") << "a link to itself changes nothing";
    // The list names point_2 but not point_1, although the chain came from there: the first link
    // is not stored on its far end.
    EXPECT_EQ(stored("point_3", "linked_points"), "point_2");
    key_up('1');
    EXPECT_EQ(editor->mode(), 0);

    key('2');
    press(50, 400);
    EXPECT_EQ(points->size(), 4u);
    EXPECT_EQ(centre("point_4"), (Point2<int>{50, 400}));
    EXPECT_EQ(editor->selected(), "");
    // One pixel off the centre still counts as on point_4, so the press creates nothing.
    press(51, 401);
    EXPECT_EQ(points->size(), 4u) << "nothing is made on a point";
    EXPECT_EQ(text(kNode, "count"), "4");
}

TEST_F(Editor, HeldThreeInsertsAtTheRoundedMidpointOfALinkedPairOnly)
{
    press(200, 100);
    release();
    key('3');
    // A refused insertion also leaves the selection alone, so point_2 is still the first of the
    // pair for the next press.
    press(300, 301);
    EXPECT_EQ(points->size(), 3u) << "point_2 and point_3 are not linked";
    EXPECT_EQ(editor->selected(), "point_2");

    press(300, 301);
    // Linked through the holder and not with key 1, which keeps mode 3 on. The same press that was
    // refused now inserts.
    points->link("point_2", "point_3");
    press(300, 301);
    ASSERT_EQ(points->size(), 4u);
    EXPECT_EQ(centre("point_4"), (Point2<int>{250, 201})) << "200.5 rounds away from zero";
    EXPECT_EQ(editor->selected(), "point_4");
    // The new point takes the place of the direct link, and the way now runs through point_4.
    EXPECT_FALSE(points->is_linked("point_2", "point_3"));
    EXPECT_TRUE(points->is_linked("point_2", "point_4"));
    EXPECT_TRUE(points->is_linked("point_4", "point_3"));
    EXPECT_TRUE(points->is_linked("point_1", "point_2")) << "the other links survive the rebuild";
}

TEST_F(Editor, ArrowsMoveTheSelectedPointByOnePixel)
{
    key(39);
    EXPECT_EQ(centre("point_1"), (Point2<int>{100, 100})) << "nothing selected";
    press(100, 100);
    release();
    // Two steps left, one up, three down and one right: x is 100 - 2 + 1 = 99 and y is 100 - 1 + 3
    // = 102.
    for (int code : {37, 37, 38, 40, 40, 40, 39})
        key(code);
    EXPECT_EQ(centre("point_1"), (Point2<int>{99, 102}));
}

TEST_F(Editor, TheHelpTextFollowsTheModeAndTheSelection)
{
    EXPECT_EQ(editor->help_text(), "1 - Set linked point (point must be selected)\n2 - Create point\n3 - Insert point\n");
    key('1');
    EXPECT_EQ(editor->help_text(), "Point must be selected\n");
    key_up('1');
    press(100, 100);
    release();
    // This move comes after the release, so it hovers point_2 and does not drag point_1. The text
    // can then name both points.
    move(200, 100);
    key('3');
    EXPECT_EQ(editor->help_text(), "Insert point mode\n\nSelected point - point_1\nOvered point - point_2");
}

TEST_F(Editor, EveryEventIsHandledUnlessAnotherControlHandledItFirst)
{
    // Far from the three points, so the events are taken even over empty map.
    input.set_position({700, 700});
    q::CharEvent typed(input, u'x', false);
    EXPECT_TRUE(editor->accepts(typed));
    EXPECT_TRUE(editor->handle(typed));
    EXPECT_TRUE(move(700, 700));
    EXPECT_TRUE(key(65));

    q::SelectPressEvent taken(input);
    // The event is marked as handled before the editor sees it, and it is refused even though the
    // handler named is the editor itself.
    taken.set_handler(editor.get());
    EXPECT_FALSE(editor->handle(taken));
}

TEST_F(Editor, WithTheHolderGoneEditsAreIgnored)
{
    // point_1 is selected while the holder still exists, so the arrow key below meets a selection
    // whose point has gone.
    press(100, 100);
    release();
    points.reset();
    EXPECT_EQ(editor->points(), nullptr);
    EXPECT_TRUE(press(100, 100));
    EXPECT_TRUE(key(39));
    EXPECT_TRUE(move(300, 300));
    key('2');
    EXPECT_TRUE(press(600, 600));
    // The tree outlives the holder, so an unchanged count shows that the press in create mode
    // wrote nothing.
    EXPECT_EQ(text(kNode, "count"), "3");
}

TEST_F(Editor, CreatingAtThePointCapIsRefused)
{
    // The cap is reached by writing the count alone: the holder makes that many points although
    // the fixture placed just three.
    count(std::to_string(SubjectPointsHolder::max_points));
    points = holder();
    // The old editor looks at the holder just replaced, so a new one is made for the full holder.
    editor = std::make_unique<DesignSubjectWaysControl>(points);
    ASSERT_EQ(points->size(), static_cast<std::size_t>(SubjectPointsHolder::max_points));
    key('2');
    press(900, 700);
    EXPECT_EQ(points->size(), static_cast<std::size_t>(SubjectPointsHolder::max_points));
    EXPECT_EQ(text(kNode, "count"), std::to_string(SubjectPointsHolder::max_points));
}

// On an editor narrower than the screen (the spells book's) the help text
// breaks at the editor's edge: nothing of it lies beyond, and it draws as
// much as on the screen-wide editor.
TEST_F(Editor, OnANarrowEditorTheHelpTextBreaksAtItsEdgeAndStaysWhole)
{
    Kivo::FontHost host;
    // The host is a local behind a global pointer. The editor is dropped and the pointer cleared
    // before the checks, because a failing ASSERT returns at once and would leave it pointing at a
    // dead object.
    Kivo::SetFontHost(&host);
    struct Drawn {
        int dark = 0;
        int dark_right_of_300 = 0;
    };
    const auto draw = [this](int width) {
        editor = std::make_unique<DesignSubjectWaysControl>(points);
        editor->set_dimensions({width, 400});
        // The points' squares below the text.
        editor->set_offset({0, 300});
        Kivo::MemoryImage image;
        image.Create(1024, 400);
        image.Clear();
        Kivo::Graphics g(&image);
        editor->on_draw(g);
        Drawn drawn;
        const std::uint32_t* bits = image.GetBits();
        // The offset draws the upper points around y 400, so stopping at 380 keeps their squares
        // out of the count.
        for (int y = 30; y < 380; ++y)
            for (int x = 0; x < 1024; ++x) {
                const std::uint32_t argb = bits[y * 1024 + x];
                // Counts a pixel as dark text when it is at least half opaque and its red is below
                // 128, which leaves out faint edges and light colours.
                if ((argb >> 24) >= 128 && ((argb >> 16) & 0xFF) < 128) {
                    ++drawn.dark;
                    drawn.dark_right_of_300 += x >= 300 ? 1 : 0;
                }
            }
        return drawn;
    };
    const Drawn wide = draw(1024);
    const Drawn narrow = draw(300);
    editor.reset();
    Kivo::SetFontHost(nullptr);
    ASSERT_GT(wide.dark_right_of_300, 0) << "the first line is longer than 300 pixels";
    EXPECT_EQ(narrow.dark_right_of_300, 0);
    // Wrapping moves words without losing them, so the two counts may differ by a twentieth at the
    // most: 100 pixels for 2000. Text cut off at the edge would leave the narrow count short.
    EXPECT_NEAR(narrow.dark, wide.dark, wide.dark / 20) << "the words past the edge come on the next line";
}
