// Screens of the controls layer in the widget manager: order of entry and
// exit, dimming, the widget flags of covered screens, re-pushes, modal
// centring and destruction in the stack.

#include "quobel/gui/ScreenTestSupport.h"

#include <stdexcept>

using namespace screen_test;
using Kivo::Widget;

namespace {

using Screens = ScreenFixture;

// Gives the raw widget behind the dimming rectangle, so that its place in widget_order() can be
// checked by pointer identity.
Widget* dim(const BasicScreen& s)
{
    return s.dimming_rect().impl();
}

Widget* root(const BasicScreen& s)
{
    return s.control().impl();
}

// Turns the 0 to 1 level back into an alpha of 0 to 255. Adding 0.5 before the cast rounds to the
// nearest number, so an alpha stored as n / 255 comes back as n despite float error.
int dim_alpha(const BasicScreen& s)
{
    return static_cast<int>(s.dim_level() * 255.0f + 0.5f);
}

TEST_F(Screens, PushedScreensEnterTheManagerOverTheScreensBelowAndLeaveOnPop)
{
    SizedScreen a(*sys, "");
    SizedScreen b(*sys, "", 400, 300);
    sys->push_screen(a);
    sys->push_modal_screen(b);
    EXPECT_TRUE(widget_order().empty()) << "nothing enters before the commands run";
    sys->calculate();
    // The list runs from back to front. A screen adds its rectangle first and its root second, so
    // the rectangle lies over the screens below and under its own controls. a's rectangle takes a
    // place too, although it stays hidden.
    EXPECT_EQ(widget_order(), (std::vector<Widget*>{dim(a), root(a), dim(b), root(b)}));
    EXPECT_EQ(sys->modal_count(), 1);
    EXPECT_FALSE(a.dimming_rect().visible()) << "a normal screen's rectangle is never shown";
    EXPECT_TRUE(b.dimming_rect().visible());

    sys->pop_screen();
    sys->calculate();
    EXPECT_EQ(widget_order(), (std::vector<Widget*>{dim(a), root(a)}));
    EXPECT_EQ(sys->modal_count(), 0);
    EXPECT_FALSE(b.dimming_rect().visible());

    sys->pop_all_screens();
    sys->calculate();
    EXPECT_TRUE(widget_order().empty());
}

// The expected alphas follow 128 / (n + 1) in whole numbers, with n the modal screens already in
// the stack: 128, 64, then 42 for n = 2. Each screen is made after the earlier push has run and is
// read before its own push, so it does not count itself.
TEST_F(Screens, DimmingAlphaDependsOnTheModalScreensInTheStack)
{
    SizedScreen a(*sys, "");
    EXPECT_EQ(dim_alpha(a), 128);
    sys->push_modal_screen(a);
    sys->calculate();
    SizedScreen b(*sys, "");
    EXPECT_EQ(dim_alpha(b), 64);
    sys->push_modal_screen(b);
    sys->calculate();
    SizedScreen c(*sys, "");
    EXPECT_EQ(dim_alpha(c), 42);

    c.set_dim_level(0.5f);
    EXPECT_EQ(dim_alpha(c), 128) << "0.5 * 255 + 0.5, truncated";
    c.set_dim_alpha(7);
    // The alpha is kept as a fraction of 255, so the level is compared as a float.
    EXPECT_FLOAT_EQ(c.dim_level(), 7.0f / 255.0f);
}

TEST_F(Screens, CoveredScreensKeepTheirControlsButStopBeingDrawnOnlyUnderANormalPush)
{
    // The two masks mirror each other over the same six bits, so an active and a deactivated
    // screen differ in both fields.
    const Kivo::FlagMasks all{0x3f, 0};
    const Kivo::FlagMasks none{0, 0x3f};
    SizedScreen a(*sys, "");
    SizedScreen b(*sys, "");
    SizedScreen c(*sys, "");
    sys->push_screen(a);
    sys->push_modal_screen(b);
    sys->calculate();
    // A modal push leaves the screen below active: a still has the full set of flags with b on
    // top.
    EXPECT_EQ(root(a)->mWidgetFlagsMod.addFlags, all.addFlags);
    EXPECT_EQ(root(a)->mWidgetFlagsMod.removeFlags, all.removeFlags);

    // A normal push over the modal b deactivates b. Its widgets stay in the manager and only the
    // flags and the rectangle change, while a keeps its flags.
    sys->push_screen(c);
    sys->calculate();
    EXPECT_EQ(root(b)->mWidgetFlagsMod.addFlags, none.addFlags);
    EXPECT_EQ(root(b)->mWidgetFlagsMod.removeFlags, none.removeFlags);
    EXPECT_FALSE(b.dimming_rect().visible()) << "a deactivated modal screen hides its rectangle";
    EXPECT_TRUE(widgets().HasWidget(root(b)));
    EXPECT_EQ(root(a)->mWidgetFlagsMod.addFlags, all.addFlags) << "still active below the modal screen";

    // The pop undoes both changes: b gets its flags and its visible rectangle back without a new
    // push.
    sys->pop_screen();
    sys->calculate();
    EXPECT_EQ(root(b)->mWidgetFlagsMod.addFlags, all.addFlags);
    EXPECT_TRUE(b.dimming_rect().visible());
}

TEST_F(Screens, RePushingAScreenInTheStackBringsItsWidgetsToTheFront)
{
    SizedScreen a(*sys, "");
    SizedScreen b(*sys, "");
    sys->push_screen(a);
    sys->push_screen(b);
    sys->calculate();
    // The order was a, b. The second push moves a instead of adding it twice, and its rectangle
    // and root travel together, which leaves b, a.
    sys->push_screen(a);
    sys->calculate();
    EXPECT_EQ(widget_order(), (std::vector<Widget*>{dim(b), root(b), dim(a), root(a)}));
    EXPECT_EQ(sys->top_screen(), &a);
}

TEST_F(Screens, TheModalCountFollowsTheModalScreensInTheStack)
{
    SizedScreen a(*sys, "");
    SizedScreen b(*sys, "", 400, 300);
    auto c = std::make_unique<SizedScreen>(*sys, "", 400, 300);
    sys->push_screen(a);
    sys->push_modal_screen(b);
    sys->push_modal_screen(*c);
    sys->calculate();
    ASSERT_EQ(sys->modal_count(), 2);

    sys->push_modal_screen(b); // moved to the top, counted once
    sys->calculate();
    EXPECT_EQ(sys->top_screen(), &b);
    EXPECT_EQ(sys->modal_count(), 2);

    // The count drops from 2 to 1 in the destructor, with no calculate() in between.
    c.reset(); // destroyed below the top
    EXPECT_EQ(sys->modal_count(), 1);
    // One modal screen, b, is left, so a new screen gets 128 / 2 = 64. The temporary is never
    // pushed and does not alter the count.
    EXPECT_EQ(dim_alpha(SizedScreen(*sys, "")), 64);

    struct Watcher : SizedScreen {
        using SizedScreen::SizedScreen;
        // No count can be -1, so the check below also fails if on_detached() never runs.
        int seen = -1;
        void on_detached() override { seen = screen_system().modal_count(); }
    } d(*sys, "", 400, 300);
    sys->push_modal_screen(d);
    sys->calculate();
    EXPECT_EQ(sys->modal_count(), 2);
    sys->pop_screen();
    sys->calculate();
    EXPECT_EQ(d.seen, 1) << "the leaving screen no longer counts when its pop ends";
    sys->pop_all_screens();
    sys->calculate();
    EXPECT_EQ(sys->modal_count(), 0);
}

TEST_F(Screens, AModalRootIsCentredEachTimeItGainsTheFocus)
{
    SizedScreen a(*sys, "");
    SizedScreen dialog(*sys, "", 400, 300);
    SizedScreen over(*sys, "", 10, 10);
    sys->push_screen(a);
    sys->push_modal_screen(dialog);
    sys->calculate();
    // Centred in the 1024 x 768 area: (1024 - 400) / 2 = 312 and (768 - 300) / 2 = 234.
    EXPECT_EQ(dialog.control().position(), (vanto::math::Point2<int>(312, 234)));
    EXPECT_EQ(a.control().position(), (vanto::math::Point2<int>(0, 0))) << "a normal screen is not moved";

    // A position set by hand lasts only until the focus returns. Here `over` takes the focus and
    // its pop hands it back, which centres the dialog again.
    dialog.control().set_position({1, 2});
    sys->push_modal_screen(over);
    sys->calculate();
    sys->pop_screen();
    sys->calculate();
    EXPECT_EQ(dialog.control().position(), (vanto::math::Point2<int>(312, 234)));
}

TEST_F(Screens, FocusTurnsTheApplicationCursorBackToTheArrow)
{
    SizedScreen a(*sys, "");
    sys->set_cursor_number(1);
    EXPECT_EQ(sys->cursor_number(), 1);
    // The cursor is reset when calculate() runs the push and a gains the focus.
    sys->push_screen(a);
    sys->calculate();
    EXPECT_EQ(sys->cursor_number(), 0);
}

TEST_F(Screens, APlainScreenChangesTheStackButNoWidget)
{
    // A plain Screen has no controls or dimming rectangle. Even pushed as modal it becomes the top
    // screen without raising modal_count(), and its pop leaves a's widgets as they were.
    vanto::screens::Screen plain(*sys);
    SizedScreen a(*sys, "");
    sys->push_screen(a);
    sys->push_modal_screen(plain);
    sys->calculate();
    EXPECT_EQ(sys->top_screen(), &plain);
    EXPECT_EQ(widget_order(), (std::vector<Widget*>{dim(a), root(a)}));
    EXPECT_EQ(sys->modal_count(), 0);
    sys->pop_screen();
    sys->calculate();
    EXPECT_EQ(widget_order(), (std::vector<Widget*>{dim(a), root(a)}));
}

TEST_F(Screens, DestroyingAScreenInTheStackTakesItsWidgetsOut)
{
    SizedScreen a(*sys, "");
    auto b = std::make_unique<SizedScreen>(*sys, "");
    sys->push_screen(a);
    sys->push_modal_screen(*b);
    sys->calculate();
    // The widgets are gone as soon as the destructor returns. The top screen and the focus are
    // checked only after the next calculate().
    b.reset();
    EXPECT_EQ(widget_order(), (std::vector<Widget*>{dim(a), root(a)}));
    sys->calculate();
    EXPECT_EQ(sys->top_screen(), &a);
    EXPECT_TRUE(a.focused());
}

TEST_F(Screens, TheRootControlAndItsSize)
{
    SizedScreen a(*sys, "", 640, 480);
    EXPECT_EQ(a.dimensions(), (vanto::math::Dimensions2<int>(640, 480)));
    EXPECT_EQ(&a.control().screen(), &a);
    EXPECT_EQ(&a.screen_system(), sys.get());
    EXPECT_EQ(a.skin_path(), "");
    // The rectangle spans the whole 1024 x 768 area, not the screen's own 640 x 480.
    EXPECT_EQ(a.dimming_rect().dimensions(), (vanto::math::Dimensions2<int>(1024, 768)));
}

} // namespace
