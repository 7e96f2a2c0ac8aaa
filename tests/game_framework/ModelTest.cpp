/*
 * Checks the order of the hooks that run when objects enter, leave, move between, are read into or
 * outlive scenes and games. Objects and scenes write into one shared trace, "a.attached" for an
 * object's own hook and "s:added(a)" for its scene's, and take_trace() returns what has gathered
 * and empties it. Tests therefore also call it after their setup, just to drop those entries
 * before the step they compare.
 */
#include "ModelTraces.h"

#include "game_framework/logic/ObjectList.h"
#include "vanto/Factory.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace model_traces;
using Trace = std::vector<std::string>;

namespace model_traces {
vanto::Factory<TraceObject> trace_object_factory;
vanto::Factory<TraceScene> trace_scene_factory;
}

namespace {

std::shared_ptr<TraceObject> object(const std::string& name)
{
    return std::make_shared<TraceObject>(name);
}

std::vector<std::string> names_in(const BaseScene& scene)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        names.push_back(name_of(scene.object_at(i)));
    return names;
}

} // namespace

TEST(SceneHooks, InsertAndRemoveInAnInactiveAndAnActiveScene)
{
    TraceScene s("s");
    auto a = object("a"), b = object("b"), c = object("c");
    s.add_object(a);
    s.insert_object(b, 0);
    s.insert_object(c, 99); // past the end: appended
    EXPECT_EQ(names_in(s), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(take_trace(), (Trace{"a.attached", "s:added(a)", "b.attached", "s:added(b)", "c.attached", "s:added(c)"}));

    // The scene comes first, then its objects in list order and not in the order they were added;
    // each object's own hook runs before the scene's.
    s.activate();
    EXPECT_EQ(take_trace(), (Trace{"s.activate", "b.activate", "s:activated(b)", "a.activate", "s:activated(a)",
                                   "c.activate", "s:activated(c)"}));
    auto d = object("d");
    // In an active scene the object is attached and activated before the scene hears of it, so
    // s:added(d) already meets an active object.
    s.insert_object(d, 1);
    EXPECT_EQ(take_trace(), (Trace{"d.attached", "d.activate", "s:added(d)", "s:activated(d)"}));

    // Leaving runs the other way: the scene is told while a is still active and attached, and
    // detaching comes last.
    EXPECT_EQ(s.remove_object(a.get()), a);
    EXPECT_EQ(take_trace(), (Trace{"s:removed(a)", "a.deactivate", "s:deactivated(a)", "a.detached"}));
    EXPECT_EQ(a->scene(), nullptr);
    EXPECT_FALSE(s.find_object(a.get()));
    EXPECT_EQ(s.find_object(d.get()), d);

    // Not in this scene: nothing happens.
    EXPECT_FALSE(s.remove_object(a.get()));
    EXPECT_TRUE(take_trace().empty());

    // b, d and c are left, so c is at 2 and index 3 is the first out of range.
    EXPECT_EQ(s.object_at(2), c);
    EXPECT_THROW(s.object_at(s.object_count()), std::out_of_range);
}

TEST(SceneHooks, MovingAnObjectRemovesItFromItsScene)
{
    TraceScene from("from"), to("to");
    from.activate();
    auto a = object("a");
    from.add_object(a);
    take_trace();
    // Only `from` is active, so a is deactivated on its way out and not activated on its way in.
    to.add_object(a);
    EXPECT_EQ(take_trace(), (Trace{"from:removed(a)", "a.deactivate", "from:deactivated(a)", "a.detached", "a.attached",
                                   "to:added(a)"}));
    EXPECT_EQ(a->scene(), &to);
    EXPECT_EQ(from.object_count(), 0u);

    // Re-inserting into the same scene moves it, with the hooks of both ends.
    auto b = object("b");
    to.add_object(b);
    take_trace();
    to.insert_object(b, 0);
    EXPECT_EQ(take_trace(), (Trace{"to:removed(b)", "b.detached", "b.attached", "to:added(b)"}));
    EXPECT_EQ(names_in(to), (std::vector<std::string>{"b", "a"}));
}

TEST(SceneHooks, UpdateSkipsObjectsRemovedDuringThePassAndWaitsForAddedOnes)
{
    TraceScene s("s");
    auto a = object("a"), b = object("b"), late = object("late");
    s.add_object(a);
    s.add_object(b);
    a->on_step = [&](float) {
        // b has no scene once removed, so the second update changes nothing more.
        if (b->scene()) {
            s.remove_object(b.get());
            s.add_object(late);
        }
    };
    take_trace();
    s.on_update(0.1f);
    EXPECT_EQ(take_trace(), (Trace{"a.update", "s:removed(b)", "b.detached", "late.attached", "s:added(late)"}));
    s.on_update(0.1f);
    EXPECT_EQ(take_trace(), (Trace{"a.update", "late.update"}));
}

TEST(SceneHooks, ReadingIntoAnActiveSceneRemovesTheOldObjectsAndActivatesTheRead)
{
    std::string bytes;
    {
        TraceScene saved("saved");
        saved.add_object(object("p"));
        saved.add_object(object("q"));
        vanto::io::OMemoryStream os;
        saved.write(os);
        bytes = os.take();
    }
    TraceScene s("s");
    auto old = object("old");
    s.add_object(old);
    s.activate();
    // Also drops the entries made while building the saved scene, which went into the same trace.
    take_trace();

    vanto::io::IMemoryStream is(bytes);
    s.read(is);
    EXPECT_TRUE(is.good());
    // The old object leaves under the name "s", but the new ones are activated under "saved", so
    // the name is read before that. Objects that were read get no attached or added entry.
    EXPECT_EQ(take_trace(), (Trace{"s:removed(old)", "old.deactivate", "s:deactivated(old)", "old.detached",
                                   "p.activate", "saved:activated(p)", "q.activate", "saved:activated(q)"}));
    EXPECT_EQ(old->scene(), nullptr);
    EXPECT_EQ(s.name(), "saved");
    ASSERT_EQ(names_in(s), (std::vector<std::string>{"p", "q"}));
    EXPECT_EQ(s.object_at(0)->scene(), &s);
}

TEST(SceneHooks, ReadingIntoAnInactiveSceneFilesEachObjectOnceInTheOrderRead)
{
    // The list names p a second time, after q.
    std::string bytes;
    {
        auto p = object("p"), q = object("q");
        vanto::io::OMemoryStream os;
        os.write_u32(0);
        os.write_string("saved");
        // The list is written by hand because adding an object again only moves it, so a scene
        // could not save p twice.
        write_object_list(os, std::vector<std::shared_ptr<BaseSceneObject>>{p, q, p});
        bytes = os.take();
    }
    TraceScene s("s");
    auto old = object("old");
    s.add_object(old);
    take_trace();

    vanto::io::IMemoryStream is(bytes);
    s.read(is);
    EXPECT_TRUE(is.good());
    EXPECT_EQ(take_trace(), (Trace{"s:removed(old)", "old.detached"}));
    ASSERT_EQ(names_in(s), (std::vector<std::string>{"p", "q"}));
    for (std::size_t i = 0; i < s.object_count(); ++i) {
        ASSERT_TRUE(s.object_at(i));
        EXPECT_EQ(s.object_at(i)->scene(), &s);
        // The lookup by pointer must agree with the one by index for objects that were read, too.
        EXPECT_EQ(s.find_object(s.object_at(i).get()), s.object_at(i));
    }

    // Activated later, each object is activated once.
    s.activate();
    EXPECT_EQ(take_trace(), (Trace{"saved.activate", "p.activate", "saved:activated(p)", "q.activate",
                                   "saved:activated(q)"}));
}

TEST(SceneHooks, DestroyingASceneDetachesObjectsThatLiveOn)
{
    // Held by the test as well, so it outlives the scene.
    auto a = object("a");
    {
        TraceScene s("s");
        s.add_object(a);
        take_trace();
    }
    // Only the object's own hook is traced; a scene being destroyed reports no s:removed(a).
    EXPECT_EQ(take_trace(), (Trace{"a.detached"}));
    EXPECT_EQ(a->scene(), nullptr);
}

TEST(GameHooks, ObjectsComeAndGoInOrderAndReadingRemovesTheOldOnes)
{
    TraceGame g;
    auto s1 = std::make_shared<TraceScene>("s1");
    auto s2 = std::make_shared<TraceScene>("s2");
    g.add_object(s1);
    g.add_object(s2);
    EXPECT_EQ(take_trace(), (Trace{"game:added", "game:added"}));
    EXPECT_EQ(s1->game(), &g);

    TraceGame other;
    other.add_object(s1);
    // An object is in one game at a time, and it leaves the old one before it joins the new. Both
    // games trace as "game", so the order tells them apart.
    EXPECT_EQ(take_trace(), (Trace{"game:removed", "game:added"}));
    EXPECT_EQ(g.object_count(), 1u);
    EXPECT_EQ(g.object_at(0), s2);
    EXPECT_THROW(g.object_at(1), std::out_of_range);
    EXPECT_FALSE(g.remove_object(s1.get()));

    g.update(0.5f);
    EXPECT_EQ(take_trace(), (Trace{"game.update"}));

    std::string bytes;
    {
        vanto::io::OMemoryStream os;
        // `other` holds only s1, so after the read g must have a scene of that name in place of
        // s2.
        other.write(os);
        bytes = os.take();
    }
    vanto::io::IMemoryStream is(bytes);
    g.read(is);
    EXPECT_TRUE(is.good());
    // As with scenes, the old object's removal is traced but the arrival of the one read is not.
    EXPECT_EQ(take_trace(), (Trace{"game:removed"}));
    EXPECT_EQ(s2->game(), nullptr);
    ASSERT_EQ(g.object_count(), 1u);
    auto* read_scene = dynamic_cast<TraceScene*>(g.object_at(0).get());
    ASSERT_NE(read_scene, nullptr);
    EXPECT_EQ(read_scene->name(), "s1");
    EXPECT_EQ(read_scene->game(), &g);
}

TEST(SceneHooks, ACopyOfAnObjectIsInNoSceneAndAnAssignedOneStaysInItsOwn)
{
    TraceScene s("s"), t("t");
    auto a = object("a"), b = object("b");
    s.add_object(a);
    t.add_object(b);
    take_trace();

    TraceObject copy(*a);
    // The link to the scene is not copied, so s does not take the copy for a.
    EXPECT_EQ(copy.scene(), nullptr);
    EXPECT_FALSE(s.remove_object(&copy));
    *b = *a;
    // Assignment leaves b's own link to t alone and runs no hooks.
    EXPECT_EQ(b->scene(), &t);
    EXPECT_EQ(t.find_object(b.get()), b);
    EXPECT_TRUE(take_trace().empty());
}
