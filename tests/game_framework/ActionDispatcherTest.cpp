/*
 * Pins down what a dispatch does when its handlers add, remove, dispatch or throw while the list
 * is being walked. A small bench gives each handler a name and gathers the names as they run, so a
 * case is a setup and the traces expected of two dispatches in a row, the second showing what the
 * first left behind. Further tests cover the ids handed out and the registrator, which removes its
 * handlers when destroyed, even from inside one of them.
 */
#include "game_framework/logic/ActionDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using vanto::NameId;
using namespace vanto::quobel_game::logic;

namespace {

const NameId kRun("dispatch_test_run");
const NameId kOther("dispatch_test_other");

// A dispatcher with named handlers that write their names into a trace.
struct Bench {
    ActionDispatcher dispatcher;
    std::string trace;
    // An entry stays after its handler is removed, so `ids.count` in a handler asks whether the
    // name was ever added, which keeps a second dispatch from adding it again.
    std::map<std::string, int> ids;

    // A handler that notes its name and then does `then`.
    int add(const std::string& name, std::function<void(Bench&)> then = {}, NameId action = kRun)
    {
        const int id = dispatcher.add_handler(action, [this, name, then](const BaseAction&) {
            // Noted before `then` runs, so names from a nested dispatch come after it and a
            // handler that throws is still in the trace.
            trace += name;
            if (then)
                then(*this);
        });
        ids[name] = id;
        return id;
    }
    void remove(const std::string& name) { dispatcher.remove_handler(ids.at(name)); }
    std::string run(NameId action = kRun)
    {
        // Cleared before the dispatch, so the trace can still be read after a throw. Nested
        // dispatches call the dispatcher directly, as run() would wipe the outer trace.
        trace.clear();
        dispatcher.dispatch(BaseAction(action));
        return trace;
    }
};

} // namespace

TEST(ActionDispatcher, ReentrantDispatchCases)
{
    struct Case {
        const char* name;
        std::function<void(Bench&)> setup;
        std::string first;  // trace of the first dispatch
        std::string second; // and of the next one
        bool throws = false;
    };
    const Case cases[] = {
        {"plain order", [](Bench& b) { b.add("A"); b.add("B"); b.add("C"); }, "ABC", "ABC"},
        {"self-removal",
         [](Bench& b) {
             b.add("A", [](Bench& x) { x.remove("A"); });
             b.add("B");
         },
         "AB", "B"},
        {"removing the next handler",
         [](Bench& b) {
             // B is gone before the walk gets to it. In the second dispatch A removes the same id
             // again, which changes nothing.
             b.add("A", [](Bench& x) { x.remove("B"); });
             b.add("B");
             b.add("C");
         },
         "AC", "AC"},
        {"removing the last handler, which is the running one",
         [](Bench& b) {
             b.add("A");
             // Leaves no handler at all, hence the empty second trace.
             b.add("B", [](Bench& x) { x.remove("B"); x.remove("A"); });
         },
         "AB", ""},
        {"adding to the running identifier",
         [](Bench& b) {
             // D joins the end of the list being walked and still runs in this dispatch.
             b.add("A", [](Bench& x) {
                 if (!x.ids.count("D"))
                     x.add("D");
             });
             b.add("B");
         },
         "ABD", "ABD"},
        {"a handler added during the walk adds another, which runs too",
         [](Bench& b) {
             b.add("A", [](Bench& x) {
                 if (!x.ids.count("D"))
                     x.add("D", [](Bench& y) {
                         if (!y.ids.count("E"))
                             y.add("E");
                     });
             });
             b.add("B");
         },
         "ABDE", "ABDE"},
        {"a handler added during the walk and removed before it runs",
         [](Bench& b) {
             b.add("A", [](Bench& x) {
                 if (!x.ids.count("D"))
                     x.add("D");
             });
             // D is taken out before its turn. Its entry in `ids` stays, so the second dispatch
             // does not add it again.
             b.add("B", [](Bench& x) {
                 if (x.ids.count("D"))
                     x.remove("D");
             });
         },
         "AB", "AB"},
        {"a nested dispatch of the same identifier reaches a handler the outer walk added",
         [](Bench& b) {
             // Shared, because the handler outlives this setup call.
             auto depth = std::make_shared<int>(0);
             b.add("A", [depth](Bench& x) {
                 // Only the outer A adds D and dispatches again: outer A, then A, B, D inside,
                 // then the outer B and D, giving AABDBD.
                 if (++*depth == 1) {
                     if (!x.ids.count("D"))
                         x.add("D");
                     x.dispatcher.dispatch(BaseAction(kRun));
                 }
                 --*depth;
             });
             b.add("B");
         },
         "AABDBD", "AABDBD"},
        {"adding to another identifier",
         [](Bench& b) {
             b.add("A", [](Bench& x) {
                 if (!x.ids.count("O"))
                     x.add("O", {}, kOther);
             });
             b.add("B");
         },
         "AB", "AB"},
        {"subscribing a name made during the walk, past every list there is",
         [](Bench& b) {
             b.add("A", [](Bench& x) {
                 // Counts on through both dispatches, so each makes a new name. N removes itself
                 // when it runs, which leaves that name without handlers.
                 static int made = 0;
                 const NameId fresh("dispatch_test_fresh_" + std::to_string(made++));
                 x.add("N", [](Bench& y) { y.remove("N"); }, fresh);
                 x.dispatcher.dispatch(BaseAction(fresh));
                 EXPECT_FALSE(x.dispatcher.has_handlers(fresh));
             });
             b.add("B");
         },
         "ANB", "ANB"},
        {"nested dispatch of another identifier",
         [](Bench& b) {
             b.add("O", {}, kOther);
             b.add("A", [](Bench& x) { x.dispatcher.dispatch(BaseAction(kOther)); });
             b.add("B");
         },
         "AOB", "AOB"},
        {"nested dispatch of the same identifier removing a handler",
         [](Bench& b) {
             auto depth = std::make_shared<int>(0);
             b.add("A", [depth](Bench& x) {
                 // The nested walk runs A, B and C, and B removes itself there, so the outer walk
                 // goes from A straight to C: AABCC.
                 if (++*depth == 1)
                     x.dispatcher.dispatch(BaseAction(kRun));
                 --*depth;
             });
             b.add("B", [](Bench& x) { x.remove("B"); });
             b.add("C");
         },
         "AABCC", "AAC" "C"},
        {"a throwing handler",
         [](Bench& b) {
             // A removal made before the throw must hold: the second dispatch starts at B, which
             // throws again, and C runs in neither.
             b.add("A", [](Bench& x) { x.remove("A"); });
             b.add("B", [](Bench&) { throw std::runtime_error("handler failed"); });
             b.add("C");
         },
         "AB", "B", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        c.setup(b);
        if (c.throws) {
            EXPECT_THROW(b.run(), std::runtime_error);
            EXPECT_EQ(b.trace, c.first);
            EXPECT_THROW(b.run(), std::runtime_error);
            EXPECT_EQ(b.trace, c.second);
        } else {
            EXPECT_EQ(b.run(), c.first);
            EXPECT_EQ(b.run(), c.second);
        }
        // In these cases a handler still left has also run in the second dispatch, so an empty
        // second trace means an empty list.
        EXPECT_EQ(b.dispatcher.has_handlers(kRun), !c.second.empty());
    }
}

TEST(ActionDispatcher, IdsCountUpAndAreNeverReused)
{
    Bench b;
    EXPECT_EQ(b.add("A"), 0);
    b.remove("A");
    EXPECT_FALSE(b.dispatcher.has_handlers(kRun));
    EXPECT_EQ(b.run(), "");
    // The list is empty again, yet B gets 1 and not 0. One count serves both identifiers, so O
    // gets 2.
    EXPECT_EQ(b.add("B"), 1);
    EXPECT_EQ(b.add("O", {}, kOther), 2);
    // Unknown and already removed ids change nothing.
    b.dispatcher.remove_handler(0);
    b.dispatcher.remove_handler(77);
    b.dispatcher.remove_handler(-1);
    // Had B been given the freed id 0, the removal of 0 above would have taken it out.
    EXPECT_EQ(b.run(), "B");
    EXPECT_EQ(b.run(kOther), "O");
}

TEST(ActionDispatcher, RegistratorRemovesItsHandlersLastFirst)
{
    ActionDispatcher dispatcher;
    // Takes ids 0 to 3, so the registrator's begin at 4 and these can be seen to survive it.
    for (int i = 0; i < 4; ++i)
        dispatcher.add_handler(kOther, [](const BaseAction&) {});
    std::vector<int> removed;
    // Ids 4, 5 and 6 each record when their handler is destroyed.
    {
        PacketActionRegistrator registrator(dispatcher);
        for (int i = 4; i <= 6; ++i) {
            // A null pointer with a deleter still runs the deleter when its last copy goes. After
            // this step only the handler holds one.
            std::shared_ptr<void> witness(nullptr, [&removed, i](void*) { removed.push_back(i); });
            registrator.add_handler(kRun, [witness](const BaseAction&) {});
        }
        EXPECT_EQ(registrator.handler_ids(), (std::vector<int>{4, 5, 6}));
    }
    EXPECT_EQ(removed, (std::vector<int>{6, 5, 4}));
    EXPECT_FALSE(dispatcher.has_handlers(kRun));
    EXPECT_TRUE(dispatcher.has_handlers(kOther));
}

TEST(ActionDispatcher, HandlerDestroyingItsOwnRegistratorFinishesAndTheWalkGoesOn)
{
    ActionDispatcher dispatcher;
    std::string trace;
    auto owner = std::make_unique<PacketActionRegistrator>(dispatcher);
    auto guard = std::make_shared<std::string>("still here");
    // `owner` is captured by reference, so the handler can destroy its own registration while it
    // runs; `guard` is a copy.
    owner->add_handler(kRun, [&, guard](const BaseAction&) {
        owner.reset();
        trace += *guard; // the handler's own state outlives the registrator
    });
    dispatcher.add_handler(kRun, [&](const BaseAction&) { trace += "|next"; });
    dispatcher.dispatch(BaseAction(kRun));
    EXPECT_EQ(trace, "still here|next");
    // Only the test's copy is left, so the removed handler was destroyed and not merely skipped.
    EXPECT_EQ(guard.use_count(), 1);
}
