/*
 * Checks the order in which a ScreenSystem queues, runs and reports screen changes, by comparing
 * traces of strings. TracingSystem and TracingScreen append one line per hook to the single trace
 * held by the system, so system and screen events keep their relative order. Push, pop and pop-all
 * requests are only queued; calculate() runs them. Tests therefore read sys.trace for what a
 * request logs at once, and the result of the fixture's step() for what running it logs.
 */
#include "quobel/screens/ScreenSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vanto::screens::Screen;
using vanto::screens::ScreenSystem;
using Trace = std::vector<std::string>;

// A system that records its hooks and can be told to be not ready.
class TracingSystem : public ScreenSystem {
public:
    Trace trace;
    // While this is false, calculate() keeps the queued commands but still calls on_calculate().
    bool ready = true;

    std::string top_name() const;

protected:
    void on_push_requested(Screen& s) override { trace.push_back("sys.push_requested " + name_of(s)); }
    void on_push_modal_requested(Screen& s) override { trace.push_back("sys.push_modal_requested " + name_of(s)); }
    void on_pop_requested() override { trace.push_back("sys.pop_requested"); }
    void on_command_done() override { trace.push_back("sys.done"); }
    void on_screen_pushed(Screen& s) override { trace.push_back("sys.pushed " + name_of(s)); }
    void on_screen_pushed_modal(Screen& s) override { trace.push_back("sys.pushed_modal " + name_of(s)); }
    // The hook is not given the screen, so the name comes from the top entry. This works because
    // the entry is still on the stack when the hook runs.
    void on_screen_popping() override { trace.push_back("sys.popping " + top_name()); }
    void on_calculate() override { trace.push_back("sys.calculate"); }
    bool is_ready() override { return ready; }

private:
    // Only declared here, like top_name(): the bodies cast to TracingScreen and need its complete
    // type.
    static std::string name_of(Screen& s);
};

// A screen that logs its hooks into its system's trace. Once its destructor has finished and
// ~Screen runs, calls no longer reach these overrides, so nothing the base does then can log a
// line under the screen's name.
class TracingScreen : public Screen {
public:
    TracingScreen(TracingSystem& system, std::string name) : Screen(system), name(std::move(name)), sys(system) {}

    std::string name;

    void on_activated() override { log("activated"); }
    void on_deactivated() override { log("deactivated"); }
    void before_change() override { log("before_change"); }
    void on_focus_gained() override { log("focus_gained"); }
    void on_focus_lost() override { log("focus_lost"); }
    void on_change_queued() override { log("change_queued"); }
    void on_calculate() override { log("calculate"); }

private:
    void log(const char* what) { sys.trace.push_back(name + "." + what); }
    TracingSystem& sys;
};

// The cast is unchecked: every Screen handed to a TracingSystem must be a TracingScreen.
std::string TracingSystem::name_of(Screen& s)
{
    return static_cast<TracingScreen&>(s).name;
}

// top_screen() is null for an empty stack and also when the top entry's screen has been destroyed,
// so "(empty)" can appear while entries remain below.
std::string TracingSystem::top_name() const
{
    Screen* top = top_screen();
    return top == nullptr ? "(empty)" : static_cast<TracingScreen*>(top)->name;
}

class ScreenStack : public ::testing::Test {
protected:
    // Declared before the screens so that it outlives them: they hold a reference to it, and
    // destroying a screen that is on the stack can still request a pop.
    TracingSystem sys;
    TracingScreen a{sys, "A"};
    TracingScreen b{sys, "B"};
    TracingScreen c{sys, "C"};

    // Runs one calculate and returns what it traced.
    Trace step()
    {
        // Drops the lines logged by the requests themselves, leaving only what running them logs.
        sys.trace.clear();
        sys.calculate();
        return sys.trace;
    }

    std::vector<std::string> stack_names() const
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < sys.stack_size(); ++i) {
            auto* s = static_cast<TracingScreen*>(sys.stack_entry(i));
            // Entries are listed bottom first; "-" marks one whose screen has been destroyed.
            names.push_back(s == nullptr ? "-" : s->name);
        }
        return names;
    }
};

TEST_F(ScreenStack, TwoPushesRunInOneCalculateInRequestOrder)
{
    sys.push_screen(a);
    sys.push_screen(b);
    // The stack is still empty, so there is no top screen to notify and only the system's lines
    // appear.
    EXPECT_EQ(sys.trace, (Trace{"sys.push_requested A", "sys.push_requested B"}));
    EXPECT_TRUE(sys.has_queued_commands());
    EXPECT_EQ(sys.top_screen(), nullptr);

    // Commands are not merged: A is fully activated, then deactivated again by B's push, with one
    // sys.done per command. Only B is calculated, as A is inactive by then.
    EXPECT_EQ(step(), (Trace{"sys.pushed A", "A.focus_gained", "A.activated", "sys.done",
                             "A.deactivated", "A.focus_lost", "sys.pushed B", "B.focus_gained", "B.activated",
                             "sys.done", "sys.calculate", "B.calculate"}));
    EXPECT_FALSE(sys.has_queued_commands());
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(a.active());
    EXPECT_FALSE(a.focused());
    EXPECT_TRUE(b.active());
    EXPECT_TRUE(b.focused());
}

TEST_F(ScreenStack, RequestsNotifyTheTopScreen)
{
    sys.push_screen(a);
    step();
    sys.trace.clear();

    sys.push_screen(b);
    sys.pop_screen();
    sys.pop_all_screens();
    // Nothing has run yet, so A is the top screen for all three requests. Pop-all, the last one,
    // adds just a change_queued: no system hook and no before_change.
    EXPECT_EQ(sys.trace, (Trace{"sys.push_requested B", "A.before_change", "A.change_queued", "sys.pop_requested",
                                "A.before_change", "A.change_queued", "A.change_queued"}));
}

TEST_F(ScreenStack, ModalPushKeepsTheScreenBelowActiveWithoutFocus)
{
    sys.push_screen(a);
    step();
    sys.trace.clear();

    sys.push_modal_screen(b);
    EXPECT_EQ(sys.trace, (Trace{"sys.push_modal_requested B", "A.before_change", "A.change_queued"}));
    // A loses focus but gets no deactivated line, so it is still calculated, before the screen
    // above it.
    EXPECT_EQ(step(), (Trace{"A.focus_lost", "sys.pushed_modal B", "B.focus_gained", "B.activated", "sys.done",
                             "sys.calculate", "A.calculate", "B.calculate"}));
    EXPECT_TRUE(a.active());
    EXPECT_FALSE(a.focused());
    EXPECT_TRUE(b.modal());
    EXPECT_FALSE(a.modal());

    // A request while the top screen is modal gives it no before_change.
    sys.trace.clear();
    sys.push_screen(c);
    EXPECT_EQ(sys.trace, (Trace{"sys.push_requested C", "B.change_queued"}));
    // A normal push over the modal screen deactivates only the modal one.
    EXPECT_EQ(step(), (Trace{"B.deactivated", "B.focus_lost", "sys.pushed C", "C.focus_gained", "C.activated",
                             "sys.done", "sys.calculate", "A.calculate", "C.calculate"}));
}

TEST_F(ScreenStack, PopReactivatesTheScreenBelowOnlyWhenInactive)
{
    sys.push_screen(a);
    sys.push_modal_screen(b);
    step();

    sys.pop_screen();
    // The modal push left A active, so A only gets its focus back here.
    EXPECT_EQ(step(), (Trace{"B.deactivated", "B.focus_lost", "sys.popping B", "A.focus_gained", "sys.done",
                             "sys.calculate", "A.calculate"}));
    EXPECT_TRUE(b.modal()); // never cleared

    // B's modal flag is still set when this push is requested, yet the push deactivates A, as the
    // A.activated in the next trace shows. The kind of request decides, not the flag.
    sys.push_screen(b);
    step();
    sys.pop_screen();
    EXPECT_EQ(step(), (Trace{"B.deactivated", "B.focus_lost", "sys.popping B", "A.focus_gained", "A.activated",
                             "sys.done", "sys.calculate", "A.calculate"}));
}

TEST_F(ScreenStack, PopAllTakesFocusBeforeActivityAndActivatesNobody)
{
    sys.push_screen(a);
    sys.push_screen(b);
    sys.push_modal_screen(c);
    // Now A is inactive, B is active without focus, and C is active with focus.
    step();

    sys.pop_all_screens();
    // Each screen loses only what it had: C both focus and activity, B its activity, A nothing. A
    // single pop logs the top screen's two lines the other way round. No screen gains focus in
    // between, since all of them are leaving.
    EXPECT_EQ(step(), (Trace{"C.focus_lost", "C.deactivated", "sys.popping C", "B.deactivated", "sys.popping B",
                             "sys.popping A", "sys.done", "sys.calculate"}));
    EXPECT_EQ(sys.stack_size(), 0u);
    EXPECT_EQ(sys.top_screen(), nullptr);
}

TEST_F(ScreenStack, PopsOnAnEmptyStackDoNothing)
{
    sys.pop_screen();
    sys.pop_all_screens();
    // Both commands still count as run and report sys.done, but without a sys.popping line.
    EXPECT_EQ(step(), (Trace{"sys.done", "sys.done", "sys.calculate"}));
}

TEST_F(ScreenStack, RequestsWaitUntilTheSystemIsReady)
{
    sys.ready = false;
    sys.push_screen(a);
    EXPECT_EQ(step(), (Trace{"sys.calculate"}));
    sys.push_screen(b);
    sys.pop_screen();
    EXPECT_EQ(step(), (Trace{"sys.calculate"}));
    EXPECT_TRUE(sys.has_queued_commands());
    EXPECT_EQ(sys.stack_size(), 0u);

    // The three requests, collected over two calculates, now run in the order they were made and
    // leave A alone on the stack.
    sys.ready = true;
    EXPECT_EQ(step(), (Trace{"sys.pushed A", "A.focus_gained", "A.activated", "sys.done", "A.deactivated",
                             "A.focus_lost", "sys.pushed B", "B.focus_gained", "B.activated", "sys.done",
                             "B.deactivated", "B.focus_lost", "sys.popping B", "A.focus_gained", "A.activated",
                             "sys.done", "sys.calculate", "A.calculate"}));
}

// A request made while a batch runs forms the next batch, which runs in the
// same calculate; readiness is asked again only between batches.
TEST_F(ScreenStack, RequestsMadeByHooksRunInTheSameCalculate)
{
    class Chaining : public TracingSystem {
    public:
        Screen* next = nullptr;
        int ready_asked = 0;

    protected:
        void on_screen_pushed(Screen& s) override
        {
            TracingSystem::on_screen_pushed(s);
            // Without the second test Y's own push would request Y again, and the batches would
            // never end.
            if (next != nullptr && &s != next)
                push_screen(*next);
        }
        bool is_ready() override
        {
            ++ready_asked;
            return true;
        }
    } chain;
    TracingScreen x(chain, "X");
    TracingScreen y(chain, "Y");
    chain.next = &y;
    chain.push_screen(x);
    chain.pop_all_screens();
    chain.calculate();
    // The pop-all of the first batch ran before Y's push of the second.
    EXPECT_EQ(chain.stack_size(), 1u);
    EXPECT_EQ(chain.top_screen(), &y);
    // One question for the batch of X and pop-all, one for Y's. The stack would look the same had
    // Y's push been appended to the running batch; this count shows that it was not.
    EXPECT_EQ(chain.ready_asked, 2);
}

TEST_F(ScreenStack, RePushMovesTheScreenToTheTop)
{
    sys.push_screen(a);
    sys.push_screen(b);
    sys.push_screen(c);
    step();

    sys.push_screen(a);
    // A was inactive at the bottom, so taking it out of its old place logs nothing; only the old
    // top, C, is deactivated.
    EXPECT_EQ(step(), (Trace{"C.deactivated", "C.focus_lost", "sys.pushed A", "A.focus_gained", "A.activated",
                             "sys.done", "sys.calculate", "A.calculate"}));
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"B", "C", "A"}));

    // Re-pushing the top screen deactivates it and activates it again.
    sys.push_screen(a);
    EXPECT_EQ(step(), (Trace{"A.deactivated", "A.focus_lost", "sys.pushed A", "A.focus_gained", "A.activated",
                             "sys.done", "sys.calculate", "A.calculate"}));
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"B", "C", "A"}));
}

TEST_F(ScreenStack, DestroyingTheActiveTopScreenPopsItsEmptyEntry)
{
    auto d = std::make_unique<TracingScreen>(sys, "D");
    sys.push_screen(a);
    sys.push_screen(*d);
    step();

    sys.trace.clear();
    // The entry stays on the stack, now empty, until the pop requested here runs.
    d.reset();
    // The destroyed screen is no longer notified of its own pop request.
    EXPECT_EQ(sys.trace, (Trace{"sys.pop_requested"}));
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"A", "-"}));
    EXPECT_EQ(sys.top_screen(), nullptr);

    // No deactivated or focus_lost line for D, which is gone. A regains both focus and activity
    // because D's push had taken both.
    EXPECT_EQ(step(), (Trace{"sys.popping (empty)", "A.focus_gained", "A.activated", "sys.done", "sys.calculate",
                             "A.calculate"}));
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"A"}));
}

TEST_F(ScreenStack, DestroyedScreensBelowTheTopLeaveEmptyEntriesThatPopsSkip)
{
    auto d = std::make_unique<TracingScreen>(sys, "D");
    sys.push_screen(a);
    sys.push_screen(*d);
    sys.push_screen(b);
    step();

    sys.trace.clear();
    // D is neither on top nor active, so no pop is requested and its entry simply stays empty.
    d.reset();
    EXPECT_EQ(sys.trace, Trace{});
    EXPECT_FALSE(sys.has_queued_commands());

    // One pop removes B and the empty entry under it, stopping at A.
    sys.pop_screen();
    // Two entries are popped but sys.done appears once: it is still a single command. The second
    // popping line reads "(empty)" because the top entry then is D's, although A lies below.
    EXPECT_EQ(step(), (Trace{"B.deactivated", "B.focus_lost", "sys.popping B", "sys.popping (empty)",
                             "A.focus_gained", "A.activated", "sys.done", "sys.calculate", "A.calculate"}));
}

TEST_F(ScreenStack, DestroyingTheTopScreenWithAPopQueuedRequestsNoSecondPop)
{
    auto d = std::make_unique<TracingScreen>(sys, "D");
    sys.push_screen(a);
    sys.push_screen(*d);
    step();
    // Must come before the destruction: this pop already removes D's entry, and a second one would
    // take A off as well.
    sys.pop_screen();

    sys.trace.clear();
    d.reset();
    EXPECT_EQ(sys.trace, Trace{});
    step();
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(a.active());
}

TEST_F(ScreenStack, AScreenDestroyedBeforeItsQueuedPushIsNeverPushed)
{
    auto d = std::make_unique<TracingScreen>(sys, "D");
    sys.push_screen(a);
    sys.push_screen(*d);
    sys.push_modal_screen(*d);
    d.reset();
    // Both of D's commands are gone from the queue, not run as empty ones: the only sys.done is
    // A's.
    EXPECT_EQ(step(), (Trace{"sys.pushed A", "A.focus_gained", "A.activated", "sys.done", "sys.calculate",
                             "A.calculate"}));
}

TEST_F(ScreenStack, AScreenDestroyedByAHookInTheMiddleOfABatchIsSkipped)
{
    class Destroying : public TracingSystem {
    public:
        std::unique_ptr<Screen> victim;

    protected:
        void on_screen_pushed(Screen& s) override
        {
            TracingSystem::on_screen_pushed(s);
            // Runs while X's push is being carried out, with V's push still waiting in the same
            // batch. On a later call the pointer is already null and reset() does nothing.
            victim.reset();
        }
    } destroying;
    TracingScreen x(destroying, "X");
    destroying.victim = std::make_unique<TracingScreen>(destroying, "V");
    destroying.push_screen(x);
    destroying.push_screen(*destroying.victim);
    destroying.calculate();
    EXPECT_EQ(destroying.stack_size(), 1u);
    EXPECT_EQ(destroying.top_screen(), &x);
}

TEST_F(ScreenStack, FlagSettersNotifyOnlyOnChange)
{
    // The setters are called directly on a screen that was never pushed, so no queue or stack is
    // involved. Each second call finds the flag already as asked and logs nothing; deactivate()
    // undoes set_active(true).
    a.set_active(true);
    a.set_active(true);
    a.gain_focus();
    a.gain_focus();
    a.lose_focus();
    a.lose_focus();
    a.deactivate();
    a.deactivate();
    EXPECT_EQ(sys.trace, (Trace{"A.activated", "A.focus_gained", "A.focus_lost", "A.deactivated"}));
    EXPECT_EQ(&a.screen_system(), &sys);
}

} // namespace
