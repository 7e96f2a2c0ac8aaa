// The scroll bar over a fake content: arrow steps and their ends, the held
// arrow's repeat timeline, the wheel, scroll_to, thumb drags, the content
// held in range, an orientation that moves nothing, and the built-in looks
// as pixel goldens.

#include "quobel/gui/ScrollBar.h"
#include "quobel/gui/Events.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel;
using vanto::math::Dimensions2;
using vanto::math::Point2;

namespace {

// Content whose offset lives here; the bar reads and writes it.
struct Content : ScrollBarControl::ScrollCallback {
    // Offsets are zero or negative: -20 means the content has moved up by 20 pixels. With the
    // default sizes the vertical range runs from 200 - 300 = -100 to 0.
    Point2<int> offset{0, 0};
    Dimensions2<int> content{100, 300};
    Dimensions2<int> view{100, 200};
    // The view on the screen, for the wheel.
    Point2<int> view_at{0, 0};

    Point2<int> scroll_position() override { return offset; }
    Dimensions2<int> content_dimensions() override { return content; }
    Dimensions2<int> view_dimensions() override { return view; }
    // Stores whatever it is given without a range check, so any limit the tests observe was
    // applied by the bar.
    void set_scroll_position(const Point2<int>& p) override { offset = p; }
    bool is_over_content(const Point2<int>& p) override
    {
        // The right and bottom edges are excluded: with the default view, x 99 is over the content
        // and x 100 is not.
        return p.x >= view_at.x && p.y >= view_at.y && p.x < view_at.x + view.width && p.y < view_at.y + view.height;
    }
};

// A bar with the built-in look (16-pixel arrows and thumb) at (300, 0),
// 16 x 200 when vertical or 200 x 16 when horizontal, laid out by a first
// update.  Events go to the buttons first, then to the bar, as the input
// router offers them.
struct Bar {
    // The bar keeps a pointer to content, so content is declared before it and is destroyed after
    // it.
    Input input;
    Content content;
    ScrollBarControl bar;

    explicit Bar(int orientation = ScrollBarControl::vertical, bool with_callback = true) : bar(orientation)
    {
        // The images come first because they give the buttons their 16 x 16 size, from which the
        // layout places them.
        bar.use_default_images();
        if (with_callback)
            bar.set_callback(&content);
        bar.set_position({300, 0});
        bar.set_dimensions(orientation == ScrollBarControl::horizontal ? Dimensions2<int>{200, 16}
                                                                        : Dimensions2<int>{16, 200});
        // An update of zero seconds does the first layout without letting any time pass for the
        // arrows.
        bar.on_update(0);
    }

    HandleResult send(events::Event& e)
    {
        // The loop does not stop at the first taker: later controls still get the event, but the
        // handler stays the first one that took it. The thumb and arrows come before the bar, so a
        // press on a button is not credited to the bar.
        for (Control* c : std::vector<Control*>{&bar.thumb(), &bar.increase_arrow(), &bar.decrease_arrow(), &bar})
            if (c->accepts(e) && c->handle(e) && !e.handler())
                e.set_handler(c);
        // Tells whether the bar itself took the event; one taken by a button gives false.
        return HandleResult(e.handler() == &bar);
    }
    void move(int x, int y)
    {
        // The event carries the distance moved, so the old position is read before the input gets
        // the new one.
        const Point2<int> before = input.position();
        input.set_position({x, y});
        PositionEvent e(input, {x - before.x, y - before.y});
        send(e);
    }
    void press()
    {
        // A press has no coordinates of its own here. It happens where the input's cursor is, so
        // call move() or set the input's position first.
        SelectPressEvent e(input);
        send(e);
    }
    void release()
    {
        SelectReleaseEvent e(input);
        send(e);
    }
    HandleResult wheel(int delta)
    {
        WheelEvent e(input, delta);
        return send(e);
    }
    // A press and release over the button's middle, an update in between.
    void click(ImagePushButton& button)
    {
        // The buttons are 16 pixels square, so adding 8 aims at the middle. The update between
        // press and release is needed because an arrow scrolls during updates, not at the press
        // itself.
        const Point2<int> at = button.absolute_position();
        move(at.x + 8, at.y + 8);
        press();
        bar.on_update(0.01f);
        release();
        bar.on_update(0.01f);
    }
    int thumb_y() { return bar.thumb().position().y; }
};

} // namespace

TEST(ScrollBar, PlacesItsButtonsAndMeasuresTheirLengths)
{
    // In a bar 200 long the increase arrow starts at 200 - 16 = 184 and the thumb right after the
    // decrease arrow at 16. The minimum length is three buttons, 3 * 16 = 48.
    Bar v;
    EXPECT_EQ(v.bar.decrease_arrow().position(), (Point2<int>{0, 0}));
    EXPECT_EQ(v.bar.increase_arrow().position(), (Point2<int>{0, 184}));
    EXPECT_EQ(v.bar.thumb().position(), (Point2<int>{0, 16}));
    EXPECT_EQ(v.bar.min_dimensions(), (Dimensions2<int>{16, 48}));
    // A resize after the layout moves the increase arrow.
    v.bar.set_dimensions({16, 100});
    // The arrow moves to 100 - 16 = 84 with no update in between, so resizing lays the buttons out
    // by itself.
    EXPECT_EQ(v.bar.increase_arrow().position(), (Point2<int>{0, 84}));

    Bar h(ScrollBarControl::horizontal);
    EXPECT_EQ(h.bar.increase_arrow().position(), (Point2<int>{184, 0}));
    EXPECT_EQ(h.bar.thumb().position(), (Point2<int>{16, 0}));
    EXPECT_EQ(h.bar.min_dimensions(), (Dimensions2<int>{48, 16}));

    // Images resize their button; other arrow or look numbers change nothing.
    Kivo::MemoryImage tall;
    // Neither side is 16, so a button that wrongly took this image would show it in its size.
    tall.Create(12, 30);
    v.bar.set_arrow_image(&tall, ScrollBarControl::increase, ScrollBarControl::look_active);
    EXPECT_EQ(v.bar.increase_arrow().dimensions(), (Dimensions2<int>{12, 30}));
    EXPECT_EQ(v.bar.increase_arrow().active_image(), &tall);
    // Arrow 2, look 4 and look -1 are all out of range, and each call has to leave its button's
    // size and images alone.
    v.bar.set_arrow_image(&tall, 2, ScrollBarControl::look_normal);
    v.bar.set_arrow_image(&tall, ScrollBarControl::decrease, 4);
    v.bar.set_thumb_image(&tall, -1);
    EXPECT_EQ(v.bar.decrease_arrow().dimensions(), (Dimensions2<int>{16, 16}));
    EXPECT_EQ(v.bar.thumb().dimensions(), (Dimensions2<int>{16, 16}));
    EXPECT_NE(v.bar.decrease_arrow().normal_image(), &tall);
    // A null image keeps the size.
    v.bar.set_thumb_image(static_cast<Kivo::Image*>(nullptr), ScrollBarControl::look_normal);
    EXPECT_EQ(v.bar.thumb().dimensions(), (Dimensions2<int>{16, 16}));
    EXPECT_EQ(v.bar.thumb().normal_image(), nullptr);
}

TEST(ScrollBar, ArrowClicksStepTwentyPixelsAndStopAtTheEnds)
{
    // The thumb travels from 16 to 200 - 16 - 16 = 168, a track of 152 pixels for 100 pixels of
    // scrolling. After one click it stands at 16 + 152 * 20 / 100 = 46.4, so 46; after two at
    // 76.8, rounded to 77. Content that fits the view has no range, so offset and thumb stay at
    // the start.
    const struct {
        const char* name;
        int content_height;
        int start;
        bool increase;
        std::vector<int> offsets;
        std::vector<int> thumbs;
    } cases[] = {
        {"content 100 pixels longer, forward", 300, 0, true, {-20, -40, -60, -80, -100, -100},
         {46, 77, 107, 138, 168, 168}},
        {"content 100 pixels longer, back", 300, -100, false, {-80, -60, -40, -20, 0, 0},
         {138, 107, 77, 46, 16, 16}},
        {"content shorter than the view", 150, 0, true, {0, 0}, {16, 16}},
        {"content as long as the view", 200, 0, true, {0, 0}, {16, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bar b;
        // The content changes after the bar was laid out; the bar asks its callback for the sizes,
        // so it needs no notice.
        b.content.content.height = c.content_height;
        b.content.offset.y = c.start;
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            b.click(c.increase ? b.bar.increase_arrow() : b.bar.decrease_arrow());
            EXPECT_EQ(b.content.offset, (Point2<int>{0, c.offsets[i]})) << "click " << i + 1;
            EXPECT_EQ(b.thumb_y(), c.thumbs[i]) << "click " << i + 1;
        }
        // The wheel is held in the same range.
        b.wheel(c.increase ? -120 : 120);
        // One more notch in the same direction must not go beyond the last offset, which is the
        // end of the range.
        EXPECT_EQ(b.content.offset.y, c.offsets.back());
    }
}

TEST(ScrollBar, AHeldArrowStepsAtOnceThenTwiceAfterTheDelayAndEveryInterval)
{
    // The first update after a press moves 20 pixels. A quarter second more does nothing, half a
    // second brings a double step of 40, and after that each 0.1 seconds brings another 40, also
    // when it is made up of two updates of 0.05. The last update of the first row shows the
    // content stopping at 0.
    const struct {
        const char* name;
        int content_height;
        int start;
        // Each step: 'u' an update of dt, 'r' a release.
        std::vector<std::pair<char, float>> steps;
        std::vector<int> offsets; // after each step
    } cases[] = {
        {"from -100 to the start",
         300,
         -100,
         {{'u', 0.1f}, {'u', 0.25f}, {'u', 0.25f}, {'u', 0.05f}, {'u', 0.05f}, {'u', 0.1f}},
         {-80, -80, -40, -40, 0, 0}},
        {"a release stops the repeat and the next hold waits the long delay again",
         500,
         -300,
         {{'u', 0.1f}, {'u', 0.5f}, {'u', 0.1f}, {'r', 0}, {'u', 0.1f}, {'u', 0.5f}, {'p', 0}, {'u', 0.1f},
          {'u', 0.25f}, {'u', 0.25f}},
         {-280, -240, -200, -200, -200, -200, -200, -180, -180, -140}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bar b;
        b.content.content.height = c.content_height;
        b.content.offset.y = c.start;
        // The bar starts at x 300, so (308, 8) is the middle of the decrease arrow.
        b.move(308, 8);
        b.press();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // A step that is neither 'u' nor 'r' is a new press, written 'p' in the table. The
            // cursor has not moved since, so it lands on the same arrow. The time is used by
            // updates alone.
            const auto [what, dt] = c.steps[i];
            if (what == 'u')
                b.bar.on_update(dt);
            else if (what == 'r')
                b.release();
            else
                b.press();
            // The offset does not change on a press or a release; in the second row it stays at
            // -200 through 'p' and moves with the update that follows.
            EXPECT_EQ(b.content.offset.y, c.offsets[i]) << "step " << i + 1;
        }
    }

    // The increase arrow held: the same timeline forward.
    Bar b;
    // The increase arrow covers y 184 to 199, so 190 is on it.
    b.move(308, 190);
    b.press();
    for (float dt : {0.0f, 0.5f})
        b.bar.on_update(dt);
    // The zero-length update gives the first 20 and the half second a double step of 40, 60 in
    // all. The thumb stands at 16 + 152 * 60 / 100 = 107.2, so 107.
    EXPECT_EQ(b.content.offset.y, -60);
    EXPECT_EQ(b.thumb_y(), 107);
}

TEST(ScrollBar, TheWheelScrollsOverTheContentOrTheBarInWholeNotches)
{
    // A notch is 120 units and scrolls 20 pixels, so 240 moves -100 to -60. The 119 units make no
    // whole notch: nothing moves, yet the event counts as handled. Ten notches back would reach
    // +100 and are held at 0. At x 200 the cursor is past the view, which ends at 100, and short
    // of the bar at 300.
    const struct {
        const char* name;
        Point2<int> at;
        int delta;
        bool handled;
        int offset;
    } cases[] = {
        {"240 over the content: 40 pixels back", {50, 50}, 240, true, -60},
        {"-120 over the content: 20 forward", {50, 50}, -120, true, -120},
        {"over the bar", {305, 100}, -120, true, -120},
        {"less than a notch", {50, 50}, 119, true, -100},
        {"over neither", {200, 50}, 240, false, -100},
        {"past the start", {50, 50}, 1200, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bar b;
        // Content 400 high in a view of 200 gives the range -200 to 0, so a start of -100 has room
        // both ways.
        b.content.content.height = 400;
        b.content.offset.y = -100;
        b.input.set_position(c.at);
        EXPECT_EQ(b.wheel(c.delta).value(), c.handled);
        EXPECT_EQ(b.content.offset.y, c.offset);
    }

    // A horizontal bar's wheel still scrolls vertically.
    Bar h(ScrollBarControl::horizontal);
    // The height of 300 leaves 100 pixels of vertical range. The width has range as well, so an
    // unchanged x shows that the wheel chose the vertical axis.
    h.content.content = {300, 300};
    h.input.set_position({50, 50});
    h.wheel(-120);
    EXPECT_EQ(h.content.offset, (Point2<int>{0, -20}));

    // Without a callback nothing is taken.
    Bar none(ScrollBarControl::vertical, false);
    // The cursor is over the bar, where the wheel is normally taken, so the refusal comes from the
    // missing callback.
    none.input.set_position({305, 100});
    EXPECT_FALSE(none.wheel(-120).value());
}

TEST(ScrollBar, ScrollToStaysWithinTheContentOnItsOwnAxis)
{
    // scroll_to takes a distance from the start, counted upwards, and stores it negated: 50
    // becomes -50 and puts the thumb at 16 + 152 * 50 / 100 = 92. Values below 0 or past the range
    // end at its limits.
    const struct {
        int orientation;
        int content_length;
        int to;
        Point2<int> offset;
        int thumb;
    } cases[] = {
        {ScrollBarControl::vertical, 300, -5, {-7, 0}, 16},
        {ScrollBarControl::vertical, 300, 50, {-7, -50}, 92},
        {ScrollBarControl::vertical, 300, 100, {-7, -100}, 168},
        {ScrollBarControl::vertical, 300, 1000, {-7, -100}, 168},
        {ScrollBarControl::vertical, 150, 30, {-7, 0}, 16},
        {ScrollBarControl::horizontal, 300, 1000, {-100, -7}, 168},
        {ScrollBarControl::horizontal, 300, -5, {0, -7}, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.orientation) + " to " + std::to_string(c.to));
        Bar b(c.orientation);
        b.content.content = {c.content_length, c.content_length};
        b.content.view = {200, 200};
        // Both axes start at -7, so the axis the bar does not own must still read -7 afterwards.
        // In the row with content 150 that holds even though -7 is out of range there.
        b.content.offset = {-7, -7};
        b.bar.scroll_to(c.to);
        EXPECT_EQ(b.content.offset, c.offset);
        const Point2<int> thumb = b.bar.thumb().position();
        EXPECT_EQ(c.orientation == ScrollBarControl::vertical ? thumb.y : thumb.x, c.thumb);
    }
}

TEST(ScrollBar, DraggingTheThumbFollowsTheCursorWithinTheTrack)
{
    // The same steps run for both orientations; the lambdas below turn a distance along the bar
    // into screen points and pick the matching axis.
    for (int orientation : {ScrollBarControl::vertical, ScrollBarControl::horizontal}) {
        SCOPED_TRACE(orientation);
        Bar b(orientation);
        b.content.content = {300, 300};
        b.content.view = {200, 200};
        const bool v = orientation == ScrollBarControl::vertical;
        // Positions along the bar, in screen coordinates.
        auto at = [&](int along) { return v ? Point2<int>{308, along} : Point2<int>{300 + along, 8}; };
        auto thumb = [&] { return v ? b.thumb_y() : b.bar.thumb().position().x; };
        auto offset = [&] { return v ? b.content.offset.y : b.content.offset.x; };

        // A press beside the thumb starts nothing.
        b.move(at(100).x, at(100).y);
        // The thumb covers 16 to 31 here, so 100 is on the bare track.
        b.press();
        EXPECT_FALSE(b.bar.dragging());
        b.release();

        // Grabbed 5 pixels into it.
        b.move(at(21).x, at(21).y);
        b.press();
        EXPECT_TRUE(b.bar.dragging());
        // The thumb keeps the 5 pixel grip: cursor 97 puts it at 92, and the offset is -(92 - 16)
        // * 100 / 152 = -50. It follows the cursor's place, not the sum of its moves, so after the
        // jump to 5000 it still sits at 168 for cursor 173. Cursor 36 gives thumb 31 and offset
        // -9.87, rounded to -10.
        const struct {
            int cursor, thumb, offset;
        } steps[] = {
            {97, 92, -50}, {5000, 168, -100}, {173, 168, -100}, {-40, 16, 0}, {36, 31, -10},
        };
        for (const auto& s : steps) {
            b.move(at(s.cursor).x, at(s.cursor).y);
            EXPECT_EQ(thumb(), s.thumb) << "cursor " << s.cursor;
            EXPECT_EQ(offset(), s.offset) << "cursor " << s.cursor;
        }
        // The other axis keeps its offset.
        EXPECT_EQ(v ? b.content.offset.x : b.content.offset.y, 0);

        // Any release ends the drag, wherever it happens.
        b.input.set_position({0, 0});
        // The cursor was set without a move event, so the drag did not follow it and the offset is
        // still the -10 of the last step.
        b.release();
        EXPECT_FALSE(b.bar.dragging());
        // With the drag over, a move along the track leaves the content alone.
        b.move(at(150).x, at(150).y);
        EXPECT_EQ(offset(), -10);
    }
}

TEST(ScrollBar, EveryUpdateHoldsTheContentInRange)
{
    // The offset is changed behind the bar's back and one update follows. A value out of range is
    // corrected and the thumb placed anew. For a value in range the thumb stays at 16, although
    // -50 would correspond to 92.
    const struct {
        const char* name;
        int content_height;
        int offset;
        int held;
        int thumb;
    } cases[] = {
        {"content shrank below the view", 150, -40, 0, 16},
        {"scrolled past the end", 300, -150, -100, 168},
        {"in range", 300, -50, -50, 16}, // the thumb is not placed again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bar b;
        b.content.content.height = c.content_height;
        // The view is as wide as the content, so an x of -3 is out of range, but a vertical bar
        // leaves it as it is.
        b.content.offset = {-3, c.offset};
        b.bar.on_update(0.01f);
        EXPECT_EQ(b.content.offset, (Point2<int>{-3, c.held}));
        EXPECT_EQ(b.thumb_y(), c.thumb);
    }
}

TEST(ScrollBar, AnOrientationOtherThanZeroOrOneMovesNothing)
{
    // The helper gives any orientation other than horizontal the 16 x 200 size, so this bar has
    // room for its buttons.
    Bar b(2);
    b.content.content = {300, 300};
    b.content.offset = {-40, -40};
    // The thumb is never placed: moved off the decrease arrow by hand.
    b.bar.thumb().set_position({0, 100});
    const Point2<int> thumb = b.bar.thumb().position();
    // Held arrows.
    for (ImagePushButton* arrow : {&b.bar.decrease_arrow(), &b.bar.increase_arrow()}) {
        // The arrows are asked where they are, since the layout for this orientation cannot be
        // taken for granted.
        const Point2<int> a = arrow->absolute_position();
        b.move(a.x + 8, a.y + 8);
        b.press();
        // These times would give a first step and two double steps on a working bar, so an
        // unchanged offset is a real result.
        for (float dt : {0.0f, 0.5f, 0.1f})
            b.bar.on_update(dt);
        b.release();
    }
    // A thumb drag and scroll_to.
    b.move(thumb.x + 300 + 8, thumb.y + 8);
    b.press();
    // Moves the cursor 92 pixels further along than the press, which would drag the thumb if the
    // bar had an axis.
    b.move(thumb.x + 300 + 8, thumb.y + 100);
    b.release();
    b.bar.scroll_to(60);
    b.bar.on_update(0.1f);
    // The offset of -40 lies inside the range of both axes, so neither scrolling nor a correction
    // may touch it.
    EXPECT_EQ(b.content.offset, (Point2<int>{-40, -40}));
    EXPECT_EQ(b.bar.thumb().position(), thumb);
    EXPECT_FALSE(b.bar.is_in_view(0));
}

TEST(ScrollBar, InViewMeansFromTheViewStartUpToButNotIncludingItsEnd)
{
    Bar b;
    // An offset of -40 makes the view start at content coordinate 40 and, being 200 high, end
    // before 240.
    b.content.offset.y = -40;
    const struct {
        int coordinate;
        bool in;
    } cases[] = {{39, false}, {40, true}, {239, true}, {240, false}};
    for (const auto& c : cases)
        EXPECT_EQ(b.bar.is_in_view(c.coordinate), c.in) << c.coordinate;

    Bar h(ScrollBarControl::horizontal);
    // The two offsets differ so that the result shows which one is read: with x the view starts at
    // 10, with y it would start at 40 and 10 would be outside.
    h.content.offset = {-10, -40};
    EXPECT_TRUE(h.bar.is_in_view(10));
    EXPECT_FALSE(h.bar.is_in_view(9));
}

TEST(ScrollBar, WithoutACallbackNothingScrollsAndNothingBreaks)
{
    Bar b(ScrollBarControl::vertical, false);
    b.click(b.bar.increase_arrow());
    // This point is on the thumb, which covers y 16 to 31, so the press would start a drag if
    // there were a callback.
    b.move(308, 20);
    b.press();
    EXPECT_FALSE(b.bar.dragging());
    b.bar.scroll_to(50);
    EXPECT_FALSE(b.bar.is_in_view(0));
    // The thumb keeps the place the first layout gave it, because without a callback there is no
    // offset to follow.
    EXPECT_EQ(b.thumb_y(), 16);
}

TEST(ScrollBar, EnablingPassesToTheButtonsAndLaysOutFirst)
{
    ScrollBarControl bar(ScrollBarControl::vertical);
    bar.use_default_images();
    bar.set_dimensions({16, 100});
    // No update has run on this bar, so the arrow's position of 100 - 16 = 84 must come from a
    // layout done on the way through disable().
    bar.disable();
    EXPECT_EQ(bar.increase_arrow().position(), (Point2<int>{0, 84}));
    for (ImagePushButton* b : {&bar.decrease_arrow(), &bar.increase_arrow(), &bar.thumb()})
        EXPECT_FALSE(b->enabled());
    bar.set_enabled(true);
    for (ImagePushButton* b : {&bar.decrease_arrow(), &bar.increase_arrow(), &bar.thumb()})
        EXPECT_TRUE(b->enabled());
}

TEST(ScrollBar, DrawsItsBackgroundAtItsOrigin)
{
    auto background = std::make_shared<Kivo::MemoryImage>();
    background->Create(2, 2);
    std::fill(background->GetBits(), background->GetBits() + 4, 0xFF102030u);
    background->BitsChanged();
    ScrollBarControl bar(ScrollBarControl::vertical);
    // The bar shares ownership of the image, so the test can drop its own pointer before drawing.
    bar.set_background(std::shared_ptr<Kivo::Image>(background));
    background.reset(); // kept by the bar

    Kivo::MemoryImage target;
    target.Create(4, 4);
    // Starts from pixels of zero, so a pixel the bar did not paint can be told from the
    // background.
    target.Clear();
    Kivo::Graphics g(&target);
    bar.on_draw(g);
    // The blit may round a channel by one.
    const auto near = [](std::uint32_t pixel) {
        // Compares the four bytes one by one, alpha included; a difference of one in the whole
        // pixel value would not allow for rounding in the higher channels.
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((pixel >> shift) & 0xFF) - int((0xFF102030u >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };
    EXPECT_TRUE(near(target.GetBits()[0]));
    // The target is 4 wide, so index 4 + 1 is column 1 of row 1, the last corner of the 2 x 2
    // background.
    EXPECT_TRUE(near(target.GetBits()[4 + 1]));
    // Column 2 of the first row lies just right of the background, so it is drawn at its own size
    // and not repeated.
    EXPECT_EQ(target.GetBits()[2], 0u);
}

namespace {

// The built-in look in letters: '.' the face (212, 208, 200), 'W' white,
// 'g' grey (128, 128, 128), 'd' dark (64, 64, 64), 'K' black.
using Golden = std::vector<std::string>;

// Turns a button image into rows of letters, so that a failed comparison prints two readable
// pictures. A colour outside the five becomes '?', which no golden contains.
std::string letters(Kivo::Image* image)
{
    // The cast also gives null for a null image, and the message returned then matches no golden,
    // so the case fails without reading any pixels.
    auto* memory = dynamic_cast<Kivo::MemoryImage*>(image);
    if (!memory || memory->GetWidth() != 16 || memory->GetHeight() != 16)
        return "not a 16 x 16 memory image";
    std::string out;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Rows follow each other 16 pixels apart, which the size check above guarantees.
            switch (memory->GetBits()[y * 16 + x]) {
            case 0xFFD4D0C8u: out += '.'; break;
            case 0xFFFFFFFFu: out += 'W'; break;
            case 0xFF808080u: out += 'g'; break;
            case 0xFF404040u: out += 'd'; break;
            case 0xFF000000u: out += 'K'; break;
            default: out += '?';
            }
        }
        out += '\n';
    }
    return out;
}

std::string joined(const Golden& rows)
{
    // Ends each row with a line break, the last one too, exactly as letters() does; otherwise
    // equal pictures would compare unequal.
    std::string out;
    for (const std::string& row : rows)
        out += row + '\n';
    return out;
}

// The raised frame, some rows replaced.
Golden raised(const std::vector<std::pair<int, std::string>>& rows = {})
{
    // Fills all 16 rows with the middle pattern, then sets the two edge rows at the top and the
    // two at the bottom. The replacements come last and so win over the frame; each must be 16
    // letters long.
    Golden g(16, ".W............gd");
    g[0] = "...............d";
    g[1] = ".WWWWWWWWWWWWWgd";
    g[14] = ".ggggggggggggggd";
    g[15] = "dddddddddddddddd";
    for (const auto& [y, row] : rows)
        g[y] = row;
    return g;
}

} // namespace

TEST(ScrollBar, TheBuiltInLooksArePixelExact)
{
    // The arrow is a black triangle over rows 6 to 9 that widens by two pixels a row, from 1 to 7,
    // around column 7.
    const Golden up = raised({{6, ".W.....K......gd"},
                              {7, ".W....KKK.....gd"},
                              {8, ".W...KKKKK....gd"},
                              {9, ".W..KKKKKKK...gd"}});
    const Golden right = raised({{4, ".W....K.......gd"},
                                 {5, ".W....KK......gd"},
                                 {6, ".W....KKK.....gd"},
                                 {7, ".W....KKKK....gd"},
                                 {8, ".W....KKK.....gd"},
                                 {9, ".W....KK......gd"},
                                 {10, ".W....K.......gd"}});
    // The pressed look has a flat grey border in place of the raised frame, and its arrow is
    // centred on column 8, one further right than the raised up arrow.
    Golden down_pressed(16, "g..............g");
    down_pressed[0] = down_pressed[15] = "gggggggggggggggg";
    down_pressed[7] = "g....KKKKKKK...g";
    down_pressed[8] = "g.....KKKKK....g";
    down_pressed[9] = "g......KKK.....g";
    down_pressed[10] = "g.......K......g";
    // The disabled look has no frame at all, while its arrow is still black. The rows mirror
    // around row 7, where the tip reaches column 5, so they are filled in pairs.
    Golden left_disabled(16, "................");
    left_disabled[4] = left_disabled[10] = "........K.......";
    left_disabled[5] = left_disabled[9] = ".......KK.......";
    left_disabled[6] = left_disabled[8] = "......KKK.......";
    left_disabled[7] = ".....KKKK.......";

    ScrollBarControl v(ScrollBarControl::vertical);
    v.use_default_images();
    ScrollBarControl h(ScrollBarControl::horizontal);
    h.use_default_images();
    // The thumb has no arrow and looks raised in each state listed, also when selected, unlike a
    // pressed arrow button. The pointers belong to the buttons of v and h, so both bars must live
    // until the loop is done.
    const struct {
        const char* name;
        Kivo::Image* image;
        Golden golden;
    } cases[] = {
        {"vertical decrease, normal", v.decrease_arrow().normal_image(), up},
        {"vertical decrease, active", v.decrease_arrow().active_image(), up},
        {"vertical increase, selected", v.increase_arrow().selected_image(), down_pressed},
        {"horizontal increase, normal", h.increase_arrow().normal_image(), right},
        {"horizontal decrease, disabled", h.decrease_arrow().disabled_image(), left_disabled},
        {"thumb, normal", v.thumb().normal_image(), raised()},
        {"thumb, selected", h.thumb().selected_image(), raised()},
        {"thumb, disabled", v.thumb().disabled_image(), raised()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(letters(c.image), joined(c.golden)) << c.name;

    // Every look is an image of its own.
    EXPECT_NE(v.thumb().normal_image(), v.thumb().active_image());
    // Normal and active have the same pixels, as the goldens show, so the pointers are compared to
    // prove they are two images.
    EXPECT_NE(v.decrease_arrow().normal_image(), v.decrease_arrow().active_image());
    // An arrow nobody has touched shows its normal look.
    EXPECT_EQ(v.decrease_arrow().current_image(), v.decrease_arrow().normal_image());
}
