// Buttons: the press-release-click rules and the hover states driven by
// hand-made events, the input mask, the button's own cursor, the state
// sounds with "%state%", and the looks of the image push button.

#include "quobel/gui/Buttons.h"
#include "quobel/gui/ButtonFeed.h"
#include "quobel/gui/Events.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "platform/Backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel;
using vanto::math::Dimensions2;
using vanto::math::Point2;
using Log = std::vector<std::string>;

namespace {

using Feed = quobel_test::ButtonFeed;

// A button at (10, 10), 40 x 20, that logs its sounds and clicks.
struct Logged {
    // Sounds and clicks share one list, so the tests also check their order. The list is declared
    // before the button and therefore outlives it, since the callbacks write to it.
    Log log;
    ImagePushButton button;
    // The callbacks capture `this`, so a Logged must stay where it was built; a copy or a move
    // would leave them writing to the old object.
    Logged()
    {
        button.set_position({10, 10});
        button.set_dimensions({40, 20});
        button.set_sound("s/%state%.wav");
        button.set_sound_callback([this](const std::string& name) { log.push_back(name); });
        button.set_on_click([this] { log.push_back("click"); });
    }
};

} // namespace

// One step of a scenario: m = move to (x, y), p = press, r = release; a
// capital letter means another control handled the event first.
struct Step {
    // The coordinates matter only for moves; a press or release happens wherever the pointer
    // already is.
    char what;
    int x = 0, y = 0;
};

// The flags and the state are the values expected after the last step, while the log covers the
// whole run.
struct Scenario {
    const char* name;
    std::vector<Step> steps;
    Log log;
    bool hovered, pressed;
    BasicButton::State state;
};

TEST(BasicButton, FollowsTheTransitionTableAndClicksOnlyOnAReleaseOverIt)
{
    // Both `in` and `in2` lie over the button, at different points, so a move between them shows
    // that hovering on plays no second sound. `out` misses the button.
    const Step in{'m', 20, 15}, in2{'m', 30, 20}, out{'m', 100, 100}, press{'p'}, release{'r'};
    // Hovered and pressed are tracked apart. Leaving while held plays "deactivated" but keeps the
    // press, so the state stays selected and coming back can still end in a click. A release
    // always plays "deselected" before any click, and clicks only when the button is hovered. A
    // move taken by another control counts as leaving, even with the pointer at (20, 15), and a
    // taken press is ignored, so the release after it does nothing.
    const std::vector<Scenario> scenarios = {
        {"hover and leave", {in, in2, out}, {"s/activated.wav", "s/deactivated.wav"}, false, false,
         BasicButton::normal},
        {"click", {in, press, release},
         {"s/activated.wav", "s/selected.wav", "s/deselected.wav", "click"}, true, false, BasicButton::active},
        {"press outside, release over it", {out, press, in, release}, {"s/activated.wav"}, true, false,
         BasicButton::active},
        {"drag out and release outside", {in, press, out, release},
         {"s/activated.wav", "s/selected.wav", "s/deactivated.wav", "s/deselected.wav"}, false, false,
         BasicButton::normal},
        {"drag out and back in", {in, press, out, in2, release},
         {"s/activated.wav", "s/selected.wav", "s/deactivated.wav", "s/activated.wav", "s/deselected.wav", "click"},
         true, false, BasicButton::active},
        {"held while outside", {in, press, out}, {"s/activated.wav", "s/selected.wav", "s/deactivated.wav"}, false,
         true, BasicButton::selected},
        {"a second press only releases", {in, press, press},
         {"s/activated.wav", "s/selected.wav", "s/deselected.wav"}, true, false, BasicButton::active},
        {"a control above took the move", {in, {'M', 20, 15}}, {"s/activated.wav", "s/deactivated.wav"}, false,
         false, BasicButton::normal},
        {"a control above took the press", {in, {'P'}, release}, {"s/activated.wav"}, true, false,
         BasicButton::active},
        {"a release taken by another still completes the click", {in, press, {'R'}},
         {"s/activated.wav", "s/selected.wav", "s/deselected.wav", "click"}, true, false, BasicButton::active},
    };
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        // A new button and a new input for each scenario, so no hover, press or pointer position
        // carries over.
        Logged l;
        Feed feed;
        for (const Step& s : sc.steps) {
            const bool taken = s.what >= 'A' && s.what <= 'Z';
            // Setting bit 0x20 turns an ASCII capital into its small letter: 'M' is 0x4D and
            // becomes 0x6D, 'm'. The case was already read into `taken`.
            switch (s.what | 0x20) {
            case 'm': feed.move(l.button, s.x, s.y, taken); break;
            case 'p': feed.press(l.button, taken); break;
            case 'r': feed.release(l.button, taken); break;
            }
        }
        EXPECT_EQ(l.log, sc.log);
        EXPECT_EQ(l.button.hovered(), sc.hovered);
        EXPECT_EQ(l.button.pressed(), sc.pressed);
        EXPECT_EQ(l.button.state(), sc.state);
    }
}

TEST(BasicButton, AnswersHandledOnlyForWhatItTook)
{
    Logged l;
    Feed feed;
    // With the pointer outside and nothing pressed, the button declines all three events, which
    // leaves them to other controls.
    EXPECT_FALSE(feed.move(l.button, 100, 100).value());
    EXPECT_FALSE(feed.press(l.button).value());
    EXPECT_FALSE(feed.release(l.button).value()); // not pressed
    EXPECT_TRUE(feed.move(l.button, 20, 15).value());
    // The pointer has not moved, but the event already has a handler, so the button drops its
    // hover and declines. The same move without a handler is accepted again.
    EXPECT_FALSE(feed.move(l.button, 20, 15, true).value());
    EXPECT_TRUE(feed.move(l.button, 20, 15).value());
    EXPECT_TRUE(feed.press(l.button).value());
    // Leaving is declined even while the button is held; the press itself survives, as the next
    // release shows.
    EXPECT_FALSE(feed.move(l.button, 100, 100).value());
    EXPECT_TRUE(feed.release(l.button).value()); // handled although outside

    // Only cursor events are taken.
    Input input;
    KeyPressEvent key(input, 13, false);
    EXPECT_FALSE(l.button.accepts(key).value());
    EXPECT_FALSE(l.button.handle(key).value());
}

TEST(BasicButton, SetPressedSelectsAndClicksOnceAndTheDisabledStateWins)
{
    Logged l;
    // The second call finds the button already pressed and does nothing, so there is one sound and
    // one click. The pointer was never over the button: a press set from code needs no hover.
    l.button.set_pressed(true);
    l.button.set_pressed(true);
    EXPECT_EQ(l.log, (Log{"s/selected.wav", "click"}));
    EXPECT_EQ(l.button.state(), BasicButton::selected);
    // Unlike a release event, release() never clicks here. The second call finds nothing pressed
    // and stays silent.
    l.button.release();
    l.button.release();
    EXPECT_EQ(l.log, (Log{"s/selected.wav", "click", "s/deselected.wav"}));
    // Pressed again so that disabling meets a held button: state() reports disabled first, yet the
    // pressed flag is kept underneath.
    l.button.set_pressed(true);
    l.button.disable();
    EXPECT_EQ(l.button.state(), BasicButton::disabled);
    EXPECT_TRUE(l.button.pressed());

    // The stored callback runs without a click.
    l.log.clear();
    l.button.click_callback()();
    EXPECT_EQ(l.log, (Log{"click"}));
}

TEST(BasicButton, StateSoundsReplaceEveryStateMarkAndAnEmptyNamePlaysNothing)
{
    // Each case lists the sounds of a hover, press, release and leave, in that order. In the last
    // name the first mark uses up the middle "%", so the remaining "state%" is no mark and stays
    // as text: "a" + "activated" + "state%".
    const struct {
        const char* sound;
        Log played;
    } cases[] = {
        {"", {}},
        {"plain", {"plain", "plain", "plain", "plain"}},
        {"%state%/%state%", {"activated/activated", "selected/selected", "deselected/deselected",
                             "deactivated/deactivated"}},
        // The inserted word is not scanned again.
        {"a%state%state%", {"aactivatedstate%", "aselectedstate%", "adeselectedstate%", "adeactivatedstate%"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        Logged l;
        l.button.set_sound(c.sound);
        // An empty callback keeps clicks out of the log. The release below still completes a
        // click, so this also shows that a button without a callback can be clicked.
        l.button.set_on_click({});
        Feed feed;
        feed.move(l.button, 20, 15);
        feed.press(l.button);
        feed.release(l.button);
        feed.move(l.button, 100, 100);
        EXPECT_EQ(l.log, c.played);
    }
}

TEST(BasicButton, HoverCallbackAndTooltipFollowTheHoveredState)
{
    Logged l;
    std::vector<bool> hovers;
    l.button.set_on_hover([&](bool over) { hovers.push_back(over); });
    auto tip = std::make_shared<Control>();
    l.button.set_tooltip(tip);
    Feed feed;
    // tooltip() answers null until the button is hovered, although one is already set.
    EXPECT_EQ(l.button.tooltip(), nullptr);
    feed.move(l.button, 20, 15);
    EXPECT_EQ(l.button.tooltip(), tip);
    feed.move(l.button, 100, 100);
    EXPECT_EQ(l.button.tooltip(), nullptr);
    EXPECT_EQ(hovers, (std::vector<bool>{true, false}));
}

namespace {

// A 40 x 20 mask whose left half is transparent.
std::shared_ptr<Kivo::MemoryImage> half_mask()
{
    auto mask = std::make_shared<Kivo::MemoryImage>();
    mask->Create(40, 20);
    // Pixels are 0xAARRGGBB, stored row by row. The transparent half is white and the opaque half
    // black, so a mask that was judged by colour instead of alpha would give the opposite result.
    std::uint32_t* bits = mask->GetBits();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            bits[y * 40 + x] = x < 20 ? 0x00FFFFFFu : 0xFF000000u;
    mask->BitsChanged();
    return mask;
}

} // namespace

TEST(BasicButton, AnInputMaskLimitsTheButtonToItsOpaquePixels)
{
    Logged l;
    l.button.set_input_mask(half_mask());
    // The mask is read relative to the button's corner at (10, 10): x = 29 is mask column 19, the
    // last transparent one, and x = 30 is column 20, the first opaque one. The right and bottom
    // edges are exclusive, so x = 50 and y = 30 are already outside.
    const struct {
        int x, y;
        bool inside;
    } points[] = {{10, 10, false}, {29, 15, false}, {30, 10, true}, {49, 29, true}, {50, 15, false}, {35, 30, false}};
    for (const auto& p : points)
        EXPECT_EQ(l.button.inside({p.x, p.y}), p.inside) << p.x << "," << p.y;

    // Hover, press and click ignore the transparent half.
    Feed feed;
    // The point (15, 15) is within the rectangle but falls on mask column 5, so the button is not
    // hovered and the press finds nothing to select.
    feed.move(l.button, 15, 15);
    feed.press(l.button);
    feed.release(l.button);
    EXPECT_TRUE(l.log.empty());
    feed.move(l.button, 40, 15);
    feed.press(l.button);
    // Going from the opaque to the transparent half counts as leaving, so the release ends the
    // press without a click.
    feed.move(l.button, 15, 15);
    feed.release(l.button);
    EXPECT_EQ(l.log, (Log{"s/activated.wav", "s/selected.wav", "s/deactivated.wav", "s/deselected.wav"}));
}

// Runs each test with a headless backend and an application, whose cursor number the tests read
// back: 0 is the arrow and 1 the hand.
struct ButtonCursor : ::testing::Test {
    std::unique_ptr<Kivo::KivoAppBase> app;
    void SetUp() override
    {
        // A failed start ends SetUp() before the application is made. TearDown() still runs then,
        // and resetting the empty pointer does no harm.
        ASSERT_TRUE(platform::StartBackend("headless"));
        app = std::make_unique<Kivo::KivoAppBase>();
    }
    void TearDown() override
    {
        // The application goes before the backend it was started on.
        app.reset();
        platform::StopBackend();
    }
};

TEST_F(ButtonCursor, AButtonWithItsOwnCursorShowsTheHandAndGivesBackOnlyWhatItSet)
{
    Feed feed;
    {
        // The inner scope destroys the button before the check after it, while the application
        // still exists.
        Logged l;
        l.button.set_input_mask(half_mask()); // switches to its own cursor
        feed.move(l.button, 40, 15);
        EXPECT_EQ(app->GetCursor(), 1);
        feed.move(l.button, 15, 15); // the transparent half
        EXPECT_EQ(app->GetCursor(), 0);

        // A control above took the move: the hand goes only when the button set it.
        app->SetCursor(5);
        // The button is not showing the hand at this point, so the foreign cursor 5 is left alone.
        feed.move(l.button, 40, 15, true);
        EXPECT_EQ(app->GetCursor(), 5);
        feed.move(l.button, 40, 15);
        EXPECT_EQ(app->GetCursor(), 1);
        // This time the hand is the button's own. It gives back the arrow, not the 5 that was
        // there before the hover.
        feed.move(l.button, 40, 15, true);
        EXPECT_EQ(app->GetCursor(), 0);

        // Hidden or disabled while showing the hand: the arrow comes back.
        feed.move(l.button, 40, 15);
        l.button.hide();
        EXPECT_EQ(app->GetCursor(), 0);
        l.button.set_visible(true);
        // Showing the button again does not bring the hand back by itself in this test; a new move
        // over the button does.
        feed.move(l.button, 41, 15);
        l.button.disable();
        EXPECT_EQ(app->GetCursor(), 0);
        l.button.set_enabled(true);
        feed.move(l.button, 42, 15);
        EXPECT_EQ(app->GetCursor(), 1);
    }
    // Destroyed while showing the hand.
    EXPECT_EQ(app->GetCursor(), 0);

    // With the widget's hand cursor the button leaves the cursor alone.
    Logged plain;
    app->SetCursor(5);
    feed.move(plain.button, 20, 15);
    EXPECT_EQ(app->GetCursor(), 5);
    plain.button.use_own_cursor();
    // The button is already hovered from the move before, so a move within it is enough to show
    // the hand; it need not be entered anew.
    feed.move(plain.button, 21, 15);
    EXPECT_EQ(app->GetCursor(), 1);
    plain.button.use_widget_cursor();
    // Once switched back to the widget's cursor, the button no longer resets anything on leaving,
    // so the hand it set earlier stays.
    feed.move(plain.button, 100, 100);
    EXPECT_EQ(app->GetCursor(), 1);
}

// The pointer goes from one button straight onto its neighbour, whichever
// of the two sees the move first: the hand stays over the button under it.
TEST_F(ButtonCursor, TheHandStaysWhenThePointerGoesStraightOnToANeighbouringButton)
{
    Input input;
    ImagePushButton left, right;
    // The buttons touch: the left one covers x from 10 to 49, the right one from 50 to 89.
    left.set_position({10, 10});
    right.set_position({50, 10});
    for (ImagePushButton* b : {&left, &right}) {
        b->set_dimensions({40, 20});
        b->use_own_cursor();
    }
    // One move offered to `first`, then, handled, to `second`, as the input
    // router hands an event on.
    const auto move = [&](BasicButton& first, BasicButton& second, int x) {
        const Point2<int> before = input.position();
        input.set_position({x, 15});
        PositionEvent e(input, {x - before.x, 15 - before.y});
        // A button that handles the move becomes its handler, so the second one sees it as taken.
        // A button being left declines, and the event passes on without a handler.
        if (first.handle(e).value())
            e.set_handler(&first);
        if (second.handle(e).value())
            e.set_handler(&second);
    };
    // The two orders fail in different ways. If the left button sees the move first, it puts the
    // arrow back and the right one must then set the hand. If the right one goes first, the left
    // one must not wipe out the hand that now belongs to its neighbour.
    const struct {
        const char* name;
        bool right_first;
    } orders[] = {{"the button it goes to sees the move first", true},
                  {"the button it leaves sees the move first", false}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        app->SetCursor(0);
        // The cast gives both branches the common base type, without which the two references
        // could not share one conditional expression.
        BasicButton& first = order.right_first ? static_cast<BasicButton&>(right) : left;
        BasicButton& second = order.right_first ? static_cast<BasicButton&>(left) : right;
        move(first, second, 20);
        EXPECT_EQ(app->GetCursor(), 1);
        move(first, second, 70);
        EXPECT_EQ(app->GetCursor(), 1);
        EXPECT_TRUE(right.hovered());
        EXPECT_FALSE(left.hovered());
        move(first, second, 20); // and back
        EXPECT_EQ(app->GetCursor(), 1);
        // Besides checking the arrow, this leaves both buttons without hover, so the second order
        // starts from the same state as the first.
        move(first, second, 200); // off both
        EXPECT_EQ(app->GetCursor(), 0);
    }
}

namespace {

// A 2 x 2 image of one colour, small enough that drawing it over a button has to stretch it. The
// caller must keep it alive, as the button is given only a raw pointer.
std::unique_ptr<Kivo::MemoryImage> solid(std::uint32_t argb)
{
    auto image = std::make_unique<Kivo::MemoryImage>();
    image->Create(2, 2);
    std::fill(image->GetBits(), image->GetBits() + 4, argb);
    image->BitsChanged();
    return image;
}

} // namespace

TEST(ImagePushButton, ShowsTheLookOfItsStateStretchedOverItsRectangle)
{
    // Declared before the button, so the images outlive it. Each look has its own colour, which
    // tells them apart once drawn.
    auto normal = solid(0xFF0000FFu), active = solid(0xFF00FF00u), selected = solid(0xFFFF0000u),
         disabled = solid(0xFF808080u);
    Logged l;
    EXPECT_EQ(l.button.current_image(), nullptr);
    l.button.set_active_image(active.get());
    l.button.set_selected_image(selected.get());
    // The active and selected looks do not stand in for the missing normal one while the button is
    // in its normal state.
    EXPECT_EQ(l.button.current_image(), nullptr);
    l.button.set_normal_image(normal.get());

    Feed feed;
    // The look follows the hover as well as the press: dragged out while held, the button shows
    // its normal look although state() is still selected, and coming back in shows the selected
    // one. After the release it is still hovered, hence the active look.
    const struct {
        const char* step;
        Kivo::Image* look;
    } steps[] = {
        {"in", active.get()},       {"press", selected.get()}, {"out", normal.get()},
        {"back in", selected.get()}, {"release", active.get()}, {"leave", normal.get()},
    };
    for (const auto& s : steps) {
        const std::string step = s.step;
        if (step == "in" || step == "back in")
            feed.move(l.button, 20, 15);
        else if (step == "press")
            feed.press(l.button);
        else if (step == "release")
            feed.release(l.button);
        else
            feed.move(l.button, 100, 100);
        EXPECT_EQ(l.button.current_image(), s.look) << s.step;
    }

    // The look covers the whole rectangle, corner to corner (the stretch
    // may round a channel by one).
    auto covers = [&](std::uint32_t argb) {
        // Draws onto a cleared target of the button's own size. The button sits at (10, 10) yet
        // must fill the target from its corner, so on_draw() works in the button's own
        // coordinates.
        Kivo::MemoryImage target;
        target.Create(40, 20);
        target.Clear();
        Kivo::Graphics g(&target);
        l.button.on_draw(g);
        // The first and the last pixel, (0, 0) and (39, 19), are compared channel by channel,
        // alpha included.
        for (const std::uint32_t pixel : {target.GetBits()[0], target.GetBits()[19 * 40 + 39]})
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int((pixel >> shift) & 0xFF) - int((argb >> shift) & 0xFF)) > 1)
                    return false;
        return true;
    };
    EXPECT_TRUE(covers(0xFF0000FFu));
    // Disabled without a disabled look: still the current one.
    l.button.disable();
    EXPECT_TRUE(covers(0xFF0000FFu));
    l.button.set_disabled_image(disabled.get());
    // The disabled look takes over as soon as it is set, with no further event.
    EXPECT_TRUE(covers(0xFF808080u));

    ImagePushButton bare;
    bare.set_dimensions({40, 20});
    Kivo::MemoryImage target;
    target.Create(40, 20);
    target.Clear();
    Kivo::Graphics g(&target);
    bare.on_draw(g);
    // Without any look the button draws nothing, and the cleared pixel stays 0.
    EXPECT_EQ(target.GetBits()[0], 0u);
}
