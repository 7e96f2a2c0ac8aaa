/*
 * Cloning a graph of linked objects must give a graph of the same shape made of new objects, and
 * these tests check that on small graphs. A call to clone runs the node's copy constructor, which
 * hands its own links back to the cloning calls, so the copy spreads along the links until sources
 * repeat. A clone context is current only while needed, and the tests look that none is left
 * behind. Plain links are not owned, so the tests delete those copies themselves, while shared
 * links are freed by their counts.
 */
#include "vanto/Clone.h"

#include <gtest/gtest.h>

namespace clone_test {

using vanto::PtrRefsHandle;

// A graph node whose copy constructor counts its runs. The counter is shared by the tests and not
// reset, so they compare it with a reading taken beforehand.
struct Part {
    static int& copies()
    {
        static int n = 0;
        return n;
    }
    Part() = default;
    // The links go through the cloning calls instead of being copied as they are; plain copies
    // would leave the new node pointing into the old graph.
    Part(const Part& source)
        : value(source.value), left(vanto::clone_pointer(source.left)), right(vanto::clone_pointer(source.right)),
          shared(vanto::clone_reference(source.shared)), shared_too(vanto::clone_reference(source.shared_too))
    {
        ++copies();
    }
    virtual ~Part() = default;

    int value = 0;
    Part* left = nullptr;  // not owned: the graph's objects are freed by the test
    Part* right = nullptr;
    PtrRefsHandle<Part> shared;
    PtrRefsHandle<Part> shared_too;
};

struct Special : Part {
    int extra = 7;
};

// Has no factory, so that cloning one has to fail.
struct Unregistered : Part {};

vanto::Factory<Part> part_factory;
vanto::Factory<Special> special_factory;

} // namespace clone_test

using namespace clone_test;

TEST(Clone, MembersPointingToOneSourceGetOneCopy)
{
    Part target;
    target.value = 5;
    Part root;
    root.left = &target;
    root.right = &target;
    const int before = Part::copies();
    std::unique_ptr<Part> copy(vanto::clone(&root));
    // One copy for the root and one for the target; a separate copy for each of the two links
    // would make three.
    EXPECT_EQ(Part::copies(), before + 2);
    ASSERT_NE(copy->left, nullptr);
    EXPECT_EQ(copy->left, copy->right);
    EXPECT_NE(copy->left, &target);
    EXPECT_EQ(copy->left->value, 5);
    // Both links hold the same copy, so it is deleted once.
    delete copy->left;
}

TEST(Clone, CycleLeadsBackToTheCopy)
{
    Part a, b;
    a.left = &b;
    b.left = &a;
    std::unique_ptr<Part> a2(vanto::clone(&a));
    ASSERT_NE(a2->left, nullptr);
    EXPECT_NE(a2->left, &b);
    EXPECT_EQ(a2->left->left, a2.get());
    delete a2->left;
}

TEST(Clone, SeparateCopiesWithoutAContextAreDistinctAndTheDynamicTypeIsKept)
{
    Special s;
    s.extra = 9;
    Part* as_part = &s;
    std::unique_ptr<Part> x(vanto::clone(as_part)), y(vanto::clone(as_part));
    EXPECT_NE(x.get(), y.get());
    ASSERT_NE(dynamic_cast<Special*>(x.get()), nullptr);
    EXPECT_EQ(static_cast<Special*>(x.get())->extra, 9);
    EXPECT_EQ(vanto::CloneContext::current(), nullptr);
}

TEST(Clone, ContextsNestAndRestore)
{
    EXPECT_EQ(vanto::CloneContext::current(), nullptr);
    {
        vanto::CloneContext outer;
        {
            vanto::CloneContext inner;
            EXPECT_EQ(vanto::CloneContext::current(), &inner);
        }
        EXPECT_EQ(vanto::CloneContext::current(), &outer);
        EXPECT_EQ(vanto::clone_pointer<Part>(nullptr), nullptr);
        EXPECT_EQ(vanto::CloneContext::current(), &outer);
    }
    EXPECT_EQ(vanto::CloneContext::current(), nullptr);
}

TEST(Clone, PlainThenSharedSourceGetsOneCopyAndOneNewCounter)
{
    PtrRefsHandle<Part> target(new Part);
    target->value = 3;
    Part root;
    root.left = target.get();
    root.shared = target;
    root.shared_too = target;
    const int before = Part::copies();
    std::unique_ptr<Part> copy(vanto::clone(&root));
    EXPECT_EQ(Part::copies(), before + 2);
    EXPECT_EQ(copy->shared.get(), copy->left);
    EXPECT_EQ(copy->shared_too.get(), copy->left);
    EXPECT_EQ(copy->shared.refs(), copy->shared_too.refs());
    EXPECT_NE(copy->shared.refs(), target.refs());
    // The two handles make two; the plain link `left` adds nothing to the count.
    EXPECT_EQ(copy->shared.use_count(), 2);  // the context's count went with it
}

TEST(Clone, SharedCycleAndMissingFactory)
{
    PtrRefsHandle<Part> a(new Part);
    a->shared = a;  // a shared reference to itself
    {
        PtrRefsHandle<Part> copy = vanto::clone_reference(a);
        EXPECT_NE(copy.get(), a.get());
        EXPECT_EQ(copy->shared.get(), copy.get());
        // One count is held by the handle here, the other by the copy's reference to itself.
        EXPECT_EQ(copy.use_count(), 2);
        // Breaks the cycle; otherwise the copy would keep its own count above zero and never be
        // freed.
        copy->shared.reset();
    }
    a->shared.reset();

    Unregistered u;
    try {
        // Part has a factory, yet the call must throw: the lookup goes by the object's dynamic
        // type, not the pointer's.
        vanto::clone(static_cast<Part*>(&u));
        FAIL();
    } catch (const vanto::FactoryExc& e) {
        EXPECT_STREQ(e.what(), "Factory<class clone_test::Unregistered> not found");
    }
    EXPECT_EQ(vanto::CloneContext::current(), nullptr);
}
