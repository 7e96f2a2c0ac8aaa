// The input router on a headless widget manager: messages to events, the
// order of delivery and the handler, dropped input, and tooltips on hover.

#include "quobel/gui/InputRouter.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/screens/ScreenSystem.h"
#include "quobel/gui/WindowMessages.h"

#include "framework/app/KivoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Backend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using window_messages::at;
using namespace vanto::quobel;
using vanto::math::Point2;
using Log = std::vector<std::string>;

namespace {

// Window messages are fed to an input router by number, and controls that write down what they
// receive show which events came out, in what order and with what state. The fixture owns the
// application, the screen system and the router. Tests send raw messages or dispatch an event
// directly, then compare the log or the current tooltip. Position, key table and tooltip carry
// over from one message to the next, so the order of sends within a test matters.
std::string xy(const Point2<int>& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// What a control sees of an event.
std::string describe(const events::Event& e)
{
    // The first matching cast decides the text, so the order of these checks is part of the
    // result.
    if (auto* m = dynamic_cast<const PositionEvent*>(&e))
        return "move " + xy(m->position()) + " by " + xy(m->delta());
    if (auto* w = dynamic_cast<const WheelEvent*>(&e))
        return "wheel " + std::to_string(w->delta()) + " at " + xy(w->position());
    // "repeat" comes from the event and "down" from the key table at the time of delivery.
    // Printing both shows when the table is updated relative to the dispatch.
    if (auto* k = dynamic_cast<const KeyPressEvent*>(&e))
        return "press " + std::to_string(k->key()) + (k->repeat() ? " repeat" : "") +
               (k->key_down(k->key()) ? " down" : " up");
    if (auto* k = dynamic_cast<const KeyReleaseEvent*>(&e))
        return "release " + std::to_string(k->key()) + (k->repeat() ? " repeat" : "") +
               (k->key_down(k->key()) ? " down" : " up");
    // The code is printed as a number, which keeps Cyrillic input readable in a narrow string.
    if (auto* c = dynamic_cast<const CharEvent*>(&e))
        return "char " + std::to_string(int(c->code())) + (c->repeat() ? " repeat" : "");
    // Null for an event without a cursor position; the text then has no "at" part.
    const auto* c = dynamic_cast<const CursorEvent*>(&e);
    const std::string where = c ? " at " + xy(c->position()) : std::string();
    if (dynamic_cast<const SelectPressEvent*>(&e))
        return "select press" + where;
    if (dynamic_cast<const SelectReleaseEvent*>(&e))
        return "select release" + where;
    if (dynamic_cast<const ContextPressEvent*>(&e))
        return "context press" + where;
    if (dynamic_cast<const ContextReleaseEvent*>(&e))
        return "context release" + where;
    if (dynamic_cast<const MiddlePressEvent*>(&e))
        return "middle press" + where;
    if (dynamic_cast<const MiddleReleaseEvent*>(&e))
        return "middle release" + where;
    if (dynamic_cast<const OpenEvent_*>(&e))
        return "open" + where;
    if (dynamic_cast<const ContextOpenEvent*>(&e))
        return "context open" + where;
    // An event of an unknown kind still leaves a mark, so it makes a log comparison fail instead
    // of passing unnoticed.
    return "?";
}

// A control that logs each event it handles under its tag. What it accepts and what it answers are
// plain fields, so a test can change them between dispatches. The log is borrowed and must outlive
// the control.
class Catcher : public Control {
public:
    Catcher(Log* log, std::string tag, int x, int y, int w, int h) : log_(log), tag_(std::move(tag))
    {
        impl()->Resize(x, y, w, h);
    }
    bool accepting = true;
    bool handling = false;
    std::function<void()> on_handle;

    AcceptResult accepts(const events::Event&) override { return accepting; }
    HandleResult handle(const events::Event& e) override
    {
        // Logged before the callback runs, so the entry exists even if the callback throws. The
        // callback may destroy other controls but not this one, whose answer is read afterwards.
        log_->push_back(tag_ + ": " + describe(e));
        if (on_handle)
            on_handle();
        return handling;
    }

private:
    Log* log_;
    std::string tag_;
};

class CountingTooltip : public Tooltip {
public:
    // The size is set by hand because placement is calculated from it.
    explicit CountingTooltip(int w, int h) : Tooltip("no/skin") { set_dimensions({w, h}); }
    void on_hidden() override { ++hidden; }
    int hidden = 0;
};

// The router is built from the application's manager, the application and the screens, so it is
// created last and released first.
struct Router : ::testing::Test {
    Log log;
    vanto::screens::ScreenSystem screens;
    vanto::screens::Screen screen{screens};
    std::unique_ptr<Kivo::KivoAppBase> app;
    std::unique_ptr<InputRouter> router;

    void SetUp() override
    {
        // The backend has to run before the application is created, and TearDown stops it only
        // after the application is gone.
        ASSERT_TRUE(platform::StartBackend("headless"));
        app = std::make_unique<Kivo::KivoAppBase>();
        // Tooltip placement uses this width as its right limit.
        app->width = 1024;
        router = std::make_unique<InputRouter>(*app->widgetManager, *app, screens);
    }
    void TearDown() override
    {
        // The query is static and would outlive the test that set it, leaving later tests with a
        // pointer to a destroyed control.
        Control::set_screen_root_query(nullptr);
        router.reset();
        app.reset();
        platform::StopBackend();
    }
    Kivo::WidgetManager& manager() { return *app->widgetManager; }
    void send(std::uint32_t message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0)
    {
        router->on_input_message(message, wparam, lparam);
    }
};

// Bit 30 of the parameter. A key press or character that carries it is reported as a repeat; a
// release that carries it is not.
constexpr std::intptr_t was_down = std::intptr_t{1} << 30;

} // namespace

TEST_F(Router, MessagesBecomeTypedEvents)
{
    // Delivery does not test the point against the control: the events at -5,3 below still arrive,
    // although this control starts at 0.
    Catcher all(&log, "c", 0, 0, 1024, 768);
    manager().AddWidget(all.impl());
    struct Case {
        std::uint32_t message;
        std::uintptr_t wparam;
        std::intptr_t lparam;
        Log expected;
    };
    // The cases run in order on one router. The second move is measured from the first: -5 - 10 =
    // -15 and 3 - 20 = -17. A double click gives a press and then an open event. The wheel amount
    // is signed and sits in the upper 16 bits of the first parameter. Key 65 reads "up" at its
    // first press, "down" at the repeat and at the first release, and "up" again at the second
    // release. Key 300 reads "up" both times.
    const Case cases[] = {
        {0x0200, 0, at(10, 20), {"c: move 10,20 by 10,20"}},
        {0x0200, 0, at(-5, 3), {"c: move -5,3 by -15,-17"}},
        {0x0201, 0, at(99, 99), {"c: select press at -5,3"}}, // the last move's point
        {0x0202, 0, 0, {"c: select release at -5,3"}},
        {0x0203, 0, 0, {"c: select press at -5,3", "c: open at -5,3"}},
        {0x0204, 0, 0, {"c: context press at -5,3"}},
        {0x0205, 0, 0, {"c: context release at -5,3"}},
        {0x0206, 0, 0, {"c: context press at -5,3", "c: context open at -5,3"}},
        {0x0207, 0, 0, {"c: middle press at -5,3"}},
        {0x0208, 0, 0, {"c: middle release at -5,3"}},
        {0x020A, std::uintptr_t(std::uint16_t(-240)) << 16, 0, {"c: wheel -240 at -5,3"}},
        {0x0100, 65, 0, {"c: press 65 up"}},            // the table follows after the dispatch
        {0x0100, 65, was_down, {"c: press 65 repeat down"}},
        {0x0101, 65, was_down, {"c: release 65 down"}},
        {0x0101, 65, was_down, {"c: release 65 up"}},
        {0x0104, 18, 0, {"c: press 18 up"}},
        {0x0105, 18, 0, {"c: release 18 down"}},
        {0x0102, 0x0416, 0, {"c: char 1046"}},          // Cyrillic: the whole unit
        {0x0106, 'a', was_down, {"c: char 97 repeat"}},
        {0x0100, 300, 0, {"c: press 300 up"}},          // past the table: not kept
        {0x0100, 300, 0, {"c: press 300 up"}},
        {0x00A0, 0, at(1, 1), {}},
        {0x0113, 0, 0, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        send(c.message, c.wparam, c.lparam);
        EXPECT_EQ(log, c.expected) << std::hex << c.message << " " << c.wparam;
        // The current event is set only during a dispatch and must be cleared once the message is
        // done.
        EXPECT_EQ(router->current_event(), nullptr);
    }
    EXPECT_EQ(router->input().position(), (Point2<int>(-5, 3))) << "a non-client move leaves the position";
    EXPECT_FALSE(router->input().key_down(65));

    // Points are remapped from the window to the layout.
    manager().SetMouseRects(Kivo::Rect(0, 0, 1024, 768), Kivo::Rect(0, 0, 512, 384));
    log.clear();
    send(0x0200, 0, at(100, 50));
    // The window is half the layout's size, so 100,50 doubles to 200,100. The delta is taken after
    // the remapping: 200 + 5 = 205 and 100 - 3 = 97.
    EXPECT_EQ(log, (Log{"c: move 200,100 by 205,97"}));
}

TEST_F(Router, InputWhileCommandsWaitIsDroppedButTheKeyTableFollows)
{
    Catcher all(&log, "c", 0, 0, 1024, 768);
    manager().AddWidget(all.impl());
    send(0x0200, 0, at(10, 10));
    // Key 16 goes down before the commands wait, so its release falls into the dropped stretch.
    send(0x0100, 16);
    log.clear();
    screens.push_screen(screen); // waits for the next calculation
    send(0x0200, 0, at(50, 50));
    send(0x0201);
    send(0x0101, 16, was_down); // released while dropped
    send(0x0100, 17);
    // A key beyond the table must be harmless on the dropping path too.
    send(0x0100, 400);
    send(0x0102, 'x');
    SelectPressEvent direct(router->input());
    // An event dispatched directly is dropped as well, so the rule does not depend on how the
    // event was made.
    router->dispatch_event(direct);
    EXPECT_TRUE(log.empty());
    // A dropped move leaves the stored position alone, so the next move is measured from the last
    // one delivered.
    EXPECT_EQ(router->input().position(), (Point2<int>(10, 10)));
    EXPECT_FALSE(router->input().key_down(16)) << "no key stays down";
    EXPECT_TRUE(router->input().key_down(17));

    // The calculation carries out the waiting push, and input flows again.
    screens.calculate();
    send(0x0101, 17, was_down);
    // The release reads "down" because the press of 17 was recorded even though no control saw it.
    EXPECT_EQ(log, (Log{"c: release 17 down"}));
    EXPECT_FALSE(router->input().key_down(17));
}

TEST_F(Router, ChildrenBeforeParentsTopMostFirstAndTheFirstHandlerIsKept)
{
    Catcher a(&log, "a", 0, 0, 100, 100);
    Catcher a1(&log, "a1", 0, 0, 10, 10);
    Catcher a2(&log, "a2", 0, 0, 10, 10);
    a.add_child(&a1);
    a.add_child(&a2);
    Catcher b(&log, "b", 0, 0, 100, 100);
    Catcher b1(&log, "b1", 0, 0, 10, 10);
    b.add_child(&b1);
    Catcher off(&log, "disabled", 0, 0, 10, 10);
    Catcher under_off(&log, "under disabled", 0, 0, 10, 10);
    // This child is neither disabled nor hidden itself; it is left out because its parent is
    // disabled.
    off.add_child(&under_off);
    off.disable();
    Catcher hidden(&log, "hidden", 0, 0, 10, 10);
    hidden.hide();
    Catcher refusing(&log, "refusing", 0, 0, 10, 10);
    refusing.accepting = false;
    Kivo::Widget plain; // a framework widget: it and its subtree are passed over
    Catcher in_plain(&log, "in plain", 0, 0, 10, 10);
    plain.AddWidget(in_plain.impl());
    // The order of adding is the stacking order: b comes last, lies on top and is served first.
    for (Kivo::Widget* w : std::vector<Kivo::Widget*>{a.impl(), off.impl(), hidden.impl(), refusing.impl(), &plain,
                                                      b.impl()})
        manager().AddWidget(w);

    // Both answer that they handled the event. The later answer from a2 must not replace b, and
    // handling does not stop delivery to the rest.
    b.handling = true;
    a2.handling = true;
    SelectPressEvent event(router->input());
    router->dispatch_event(event);
    EXPECT_EQ(log, (Log{"b1: select press at 0,0", "b: select press at 0,0", "a2: select press at 0,0",
                        "a1: select press at 0,0", "a: select press at 0,0"}));
    EXPECT_EQ(event.handler(), &b);

    // A control destroyed by an earlier handler is skipped.
    auto doomed = std::make_unique<Catcher>(&log, "doomed", 0, 0, 10, 10);
    // As the last child of a, it would come right after b. By then b1 has destroyed it, so the
    // router has to notice that an entry died during the dispatch.
    a.add_child(doomed.get());
    b1.on_handle = [&doomed] { doomed.reset(); };
    log.clear();
    SelectReleaseEvent release(router->input());
    router->dispatch_event(release);
    EXPECT_EQ(log, (Log{"b1: select release at 0,0", "b: select release at 0,0", "a2: select release at 0,0",
                        "a1: select release at 0,0", "a: select release at 0,0"}));

    // A throwing handler leaves the router clean for the next event.
    b1.on_handle = [] { throw std::runtime_error("boom"); };
    // The exception passes through the router to the caller, so the clean-up has to happen on that
    // way out too.
    EXPECT_THROW(send(0x0201), std::runtime_error);
    EXPECT_EQ(router->current_event(), nullptr);
    b1.on_handle = {};
    log.clear();
    send(0x0207);
    EXPECT_EQ(log.size(), 5u) << "no entry left over from the failed dispatch";
    // The plain widget is a local and dies before the manager, which must not keep a pointer to
    // it.
    manager().RemoveWidget(&plain);
}

TEST_F(Router, TooltipsArePlacedByTheClampRule)
{
    auto tip = std::make_shared<CountingTooltip>(100, 30);
    struct Case { Point2<int> point; Point2<int> offset; Point2<int> expected; };
    // The left edge is the point minus half the width, and the top is the point minus the height
    // plus 2: 500 - 50 = 450 and 300 - 30 + 2 = 272. An x of 10 would give -40 and becomes 0. An x
    // of 1000 would give 950, but 1024 - 100 = 924 is the limit.
    const Case cases[] = {
        {{500, 300}, {0, 0}, {450, 272}},
        {{10, 300}, {0, 0}, {0, 272}},      // left edge
        {{1000, 300}, {0, 0}, {924, 272}},  // ends at the application's width
        {{500, 10}, {0, 0}, {450, 0}},      // top edge
        {{500, 300}, {5, -7}, {445, 279}},  // minus the offset
    };
    for (const Case& c : cases) {
        tip->set_offset(c.offset);
        router->place_tooltip(*tip, c.point);
        EXPECT_EQ(tip->position(), c.expected) << xy(c.point);
    }
    auto odd = std::make_shared<CountingTooltip>(101, 31);
    router->place_tooltip(*odd, {500, 300});
    // 101 / 2 gives 50, so x is 450; y is 300 - 31 + 2 = 271.
    EXPECT_EQ(odd->position(), (Point2<int>(450, 271))) << "half the width, truncated";
}

TEST_F(Router, HoverShowsTheNearestTooltipAndLeavingHidesIt)
{
    Catcher parent(&log, "parent", 100, 100, 200, 200);
    // Its place is relative to the parent, so on screen the child covers 110 to 160 both ways.
    Catcher child(&log, "child", 10, 10, 50, 50);
    parent.add_child(&child);
    auto tip = std::make_shared<CountingTooltip>(40, 20);
    parent.set_tooltip(tip);
    manager().AddWidget(parent.impl());

    // The search starts at the innermost control and climbs until one has a tooltip.
    send(0x02A1, 0, at(130, 130)); // over the child, which has none
    EXPECT_EQ(router->current_tooltip(), tip);
    EXPECT_EQ(manager().mPopupWidget, tip->impl());
    EXPECT_TRUE(tip->is_shown());
    EXPECT_EQ(tip->position(), (Point2<int>(110, 112)));

    auto child_tip = std::make_shared<CountingTooltip>(40, 20);
    child.set_tooltip(child_tip);
    // The tooltip covers 110 to 150 by 112 to 132. While the point is inside it no new search is
    // made, so the child's new tooltip has to wait.
    send(0x02A1, 0, at(131, 131)); // inside the current tooltip: it stays
    EXPECT_EQ(router->current_tooltip(), tip);
    send(0x02A1, 0, at(150, 150));
    EXPECT_EQ(router->current_tooltip(), child_tip) << "the child's own comes first";
    EXPECT_FALSE(tip->is_shown());
    // A tooltip replaced by another is taken down without the hidden notice; the notice comes when
    // the pointer leaves with nothing to follow.
    EXPECT_EQ(tip->hidden, 0);

    // The child's tooltip stands at 130,132 and is 40 by 20, so it contains 140,140. An ordinary
    // move makes the same check as a hover.
    send(0x0200, 0, at(140, 140)); // still inside
    EXPECT_TRUE(child_tip->is_shown());
    send(0x00A0, 0, at(2000, 10)); // out of the client area
    EXPECT_EQ(child_tip->hidden, 1);
    EXPECT_EQ(router->current_tooltip(), nullptr);
    EXPECT_EQ(manager().mPopupWidget, nullptr);

    send(0x02A1, 0, at(250, 250)); // only the parent's
    EXPECT_EQ(router->current_tooltip(), tip);
    send(0x02A1, 0, at(500, 500)); // over nothing
    EXPECT_EQ(tip->hidden, 1);
    EXPECT_EQ(router->current_tooltip(), nullptr);

    send(0x02A1, 0, at(250, 250));
    manager().RemovePopup(); // taken away by someone else
    send(0x02A1, 0, at(500, 500));
    EXPECT_EQ(tip->hidden, 1) << "not told again";
    // The router sees that its popup is gone and forgets the tooltip without sending a second
    // notice.
    EXPECT_EQ(router->current_tooltip(), nullptr);

    child.disable();
    send(0x02A1, 0, at(150, 150));
    // The point is over the child, which still has its tooltip, but the search passes it by and
    // goes on to the parent.
    EXPECT_EQ(router->current_tooltip(), tip) << "a disabled child gives none";
    manager().RemovePopup();
}

TEST_F(Router, TheSearchEndsAtTheTopScreen)
{
    Catcher lower(&log, "lower", 0, 0, 300, 300);
    auto tip = std::make_shared<CountingTooltip>(40, 20);
    lower.set_tooltip(tip);
    // Covers the lower control completely and has no tooltip, so any tooltip found has to come
    // from beneath it.
    Catcher top_root(&log, "top", 0, 0, 1024, 768);
    manager().AddWidget(lower.impl());
    manager().AddWidget(top_root.impl());

    send(0x02A1, 0, at(50, 50));
    EXPECT_EQ(router->current_tooltip(), tip) << "no screens: every control counts";
    manager().RemovePopup();

    // The query below captures nothing, so the control it compares with is kept in a static. It is
    // assigned separately because the initialiser runs only once, while a repeated test has a new
    // control each time.
    static const Control* root = nullptr;
    root = &top_root;
    Control::set_screen_root_query(
        [](const Control& c) -> std::optional<bool> { return &c == root ? std::optional<bool>(true) : std::nullopt; });
    // The popup was removed above, so this hover starts a new search. The query answers true for
    // the top control, and the search stops there before it reaches the lower one.
    send(0x02A1, 0, at(60, 60));
    EXPECT_EQ(router->current_tooltip(), nullptr) << "the lower screen shows through but gives no tooltip";
}
