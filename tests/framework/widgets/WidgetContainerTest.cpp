/*
 * Checks how containers keep, order, update and mark their widgets, and how the manager at the top
 * of a tree changes what its subtree does. Most tests build named LogWidgets, put them into a
 * plain root widget or into the manager, trigger one operation and then compare the child order,
 * the update counts or the dirty flags. The tests at the end need no container fixture and check
 * number, rectangle and position helpers from tables or worked values.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetTestSupport.h"

namespace Kivo::test {
namespace {

class ContainerTest : public ::testing::Test {
 protected:
  LogWidget* Make(const std::string& name, int zOrder = 0, int x = 0, int y = 0, int w = 10,
                  int h = 10) {
    // The fixture owns the widget and the containers only point to it. The index in this vector
    // follows the order of the Make calls, which some tests rely on.
    owned.push_back(std::make_unique<LogWidget>(name, &log, x, y, w, h));
    owned.back()->mZOrder = zOrder;
    names[owned.back().get()] = name;
    return owned.back().get();
  }

  std::string Order(const WidgetContainer& c) {
    std::string out;
    // A widget that did not come from Make has no name here and adds nothing to the string, so it
    // would go unnoticed.
    for (Widget* w : c.GetChildren()) out += names[w];
    return out;
  }

  // The widgets are destroyed before root and manager, because they are declared later, so both
  // containers must let go of them first. The first argument is false because the unique_ptrs do
  // the deleting.
  void TearDown() override {
    manager.RemoveAllWidgets(false, true);
    root.RemoveAllWidgets(false, true);
  }

  FakeWidgetApp app;
  WidgetManager manager{&app};
  Widget root;
  std::vector<std::string> log;
  std::vector<std::unique_ptr<LogWidget>> owned;
  std::map<Widget*, std::string> names;
};

TEST_F(ContainerTest, AddingTwiceKeepsOneEntry) {
  LogWidget* a = Make("a");
  root.AddWidget(a);
  root.AddWidget(a);
  EXPECT_EQ(Order(root), "a");
  EXPECT_EQ(a->mParent, &root);
}

TEST_F(ContainerTest, ZOrderKeysDecidePlacement) {
  // Keys: a=0, b=1, c=1, d=2; x has key 1.
  root.AddWidget(Make("a", 0));
  root.AddWidget(Make("b", 1));
  root.AddWidget(Make("c", 1));
  root.AddWidget(Make("d", 2));
  LogWidget* x = Make("x", 1);

  root.AddWidget(x);
  EXPECT_EQ(Order(root), "abcxd") << "added at the top of its key group";
  root.BringToBack(x);
  EXPECT_EQ(Order(root), "axbcd") << "to the bottom of its key group";
  root.BringToFront(x);
  EXPECT_EQ(Order(root), "abcxd") << "never above a higher key";
  // The indices follow the Make calls: 0 is a, 1 is b, 2 is c and 3 is d.
  root.PutBehind(x, owned[2].get());
  EXPECT_EQ(Order(root), "abxcd") << "behind c";
  root.PutInFront(x, owned[1].get());
  EXPECT_EQ(Order(root), "abxcd") << "in front of b";
  // The slot just above a is also the lowest slot of key 1, so x can go there without breaking the
  // key order.
  root.PutInFront(x, owned[0].get());
  EXPECT_EQ(Order(root), "axbcd") << "in front of a, still among key 1";
  root.PutBehind(x, owned[3].get());
  EXPECT_EQ(Order(root), "abcxd") << "behind d means the top of key 1";
  root.PutInFront(x, nullptr);
  EXPECT_EQ(Order(root), "abcxd") << "no reference: from the end";

  LogWidget* low = Make("l", -5);
  LogWidget* high = Make("h", 9);
  // The higher key is added first, so the result shows that the keys decide and not the order of
  // the calls.
  root.AddWidget(high);
  root.AddWidget(low);
  EXPECT_EQ(Order(root), "labcxdh");
  root.BringToFront(low);
  EXPECT_EQ(Order(root), "labcxdh");
  root.BringToBack(high);
  EXPECT_EQ(Order(root), "labcxdh");
}

TEST_F(ContainerTest, MovesOfStrangersChangeNothing) {
  LogWidget* a = Make("a");
  LogWidget* stranger = Make("s");
  root.AddWidget(a);
  root.BringToFront(stranger);
  // Here the reference widget is in the container but the one to move is not; the call must not
  // insert it.
  root.PutBehind(stranger, a);
  root.RemoveWidget(stranger);
  EXPECT_EQ(Order(root), "a");
  EXPECT_EQ(stranger->mParent, nullptr);
}

TEST_F(ContainerTest, RemovalDuringUpdateNeitherSkipsNorUpdatesRemoved) {
  LogWidget* a = Make("a");
  LogWidget* b = Make("b");
  LogWidget* c = Make("c");
  manager.AddWidget(a);
  manager.AddWidget(b);
  manager.AddWidget(c);
  // The list changes while UpdateFrame is walking it: b, the very next widget, disappears, and the
  // walk must go on to c.
  a->onUpdate = [&] { manager.RemoveWidget(b); };
  manager.UpdateFrame();
  EXPECT_EQ(a->updates, 1);
  EXPECT_EQ(b->updates, 0);
  EXPECT_EQ(c->updates, 1);

  // A widget removing itself: the next one still runs.
  a->onUpdate = [&] { manager.RemoveWidget(a); };
  manager.UpdateFrame();
  EXPECT_EQ(a->updates, 2);
  EXPECT_EQ(c->updates, 2);
  EXPECT_EQ(Order(manager), "c");
}

TEST_F(ContainerTest, WidgetMovedDuringFrameUpdatesOnce) {
  LogWidget* a = Make("a");
  LogWidget* b = Make("b");
  manager.AddWidget(a);
  manager.AddWidget(b);
  // Moving a to the end puts it ahead of the running walk, which would meet it a second time
  // unless it knew that a had already run in this frame.
  a->onUpdate = [&] { manager.BringToFront(a); };
  manager.UpdateFrame();
  EXPECT_EQ(a->updates, 1);
  EXPECT_EQ(b->updates, 1);
  EXPECT_EQ(Order(manager), "ba");
  manager.UpdateFrame();
  // The move happens again in this frame, and a still gains just one update, so the guard must
  // start afresh with each frame.
  EXPECT_EQ(a->updates, 2);
}

TEST_F(ContainerTest, FractionalUpdateReachesEveryWidgetWithTheUpdateBit) {
  struct FractionWidget : Widget {
    void UpdateF(float fraction) override { fractions.push_back(fraction); }
    std::vector<float> fractions;
  };
  FractionWidget a;
  FractionWidget child;
  FractionWidget skipped;
  a.AddWidget(&child);
  manager.AddWidget(&a);
  manager.AddWidget(&skipped);
  skipped.mWidgetFlagsMod.removeFlags = WIDGETFLAGS_UPDATE;
  manager.UpdateFrameF(0.5f);
  EXPECT_EQ(a.fractions, std::vector<float>{0.5f});
  EXPECT_EQ(child.fractions, std::vector<float>{0.5f});
  EXPECT_TRUE(skipped.fractions.empty());
  // These widgets are locals and die before TearDown runs, so they must be detached here, the
  // child from its parent as well.
  manager.RemoveWidget(&a);
  manager.RemoveWidget(&skipped);
  a.RemoveWidget(&child);
}

TEST_F(ContainerTest, TreeOutsideManagerIsNotUpdated) {
  LogWidget* a = Make("a");
  root.AddWidget(a);
  WidgetFlagsState state;
  // The state starts from the manager's own base flags, so that the missing manager is what keeps
  // the count at 0.
  state.flags = WidgetManager::kBaseFlags;
  root.UpdateAll(state);
  EXPECT_EQ(a->updates, 0);
}

TEST_F(ContainerTest, FlagMasksOfContainersReachTheirSubtree) {
  LogWidget* parent = Make("p");
  LogWidget* child = Make("c");
  LogWidget* other = Make("o");
  parent->AddWidget(child);
  manager.AddWidget(parent);
  manager.AddWidget(other);

  // Masks apply on the way down: the parent's removal is inherited by the child, while the sibling
  // keeps the bit.
  parent->mWidgetFlagsMod.removeFlags = WIDGETFLAGS_UPDATE;
  manager.UpdateFrame();
  EXPECT_EQ(parent->updates, 0);
  EXPECT_EQ(child->updates, 0);
  EXPECT_EQ(other->updates, 1);

  // A child may add back what its parent removed.
  child->mWidgetFlagsMod.addFlags = WIDGETFLAGS_UPDATE;
  manager.UpdateFrame();
  EXPECT_EQ(parent->updates, 0);
  EXPECT_EQ(child->updates, 1);

  // The mark-dirty bit marks the widget on every update.
  parent->mWidgetFlagsMod = FlagMasks{WIDGETFLAGS_MARK_DIRTY, 0};
  // The new masks also drop the earlier removal, so the parent takes part in updates again. Its
  // flag is cleared first so that only the frame can set it.
  parent->mDirty = false;
  manager.UpdateFrame();
  EXPECT_TRUE(parent->mDirty);
}

TEST_F(ContainerTest, DirtyMarkReachesTopLevelAndOverlappingWidgets) {
  // a at the bottom, b overlaps a, c lies elsewhere; a's child k.
  LogWidget* a = Make("a", 0, 0, 0, 50, 50);
  LogWidget* b = Make("b", 0, 40, 40, 20, 20);
  LogWidget* c = Make("c", 0, 200, 200, 10, 10);
  LogWidget* k = Make("k", 0, 5, 5, 5, 5);
  a->AddWidget(k);
  manager.AddWidget(a);
  manager.AddWidget(b);
  manager.AddWidget(c);
  for (Widget* w : {static_cast<Widget*>(a), static_cast<Widget*>(b), static_cast<Widget*>(c),
                    static_cast<Widget*>(k)})
    w->mDirty = false;
  manager.mDirty = false;

  // The child covers 5..9 and does not touch b itself. It is the top-level widget a, covering
  // 0..49, that overlaps b at 40..49.
  k->MarkDirty();
  EXPECT_TRUE(k->mDirty);
  EXPECT_TRUE(a->mDirty) << "propagates to the top-level widget";
  EXPECT_TRUE(b->mDirty) << "the overlapping widget above is redrawn";
  EXPECT_FALSE(c->mDirty);
  EXPECT_TRUE(manager.mDirty);

  // Already dirty: no effect on the others.
  b->mDirty = false;
  // The widget a is still dirty from the first mark while b was cleaned by hand, so a repeated
  // spread would show up on b.
  manager.MarkDirty_Child(a);
  EXPECT_FALSE(b->mDirty);
}

TEST_F(ContainerTest, TranslucentMarkRedrawsDownToFirstOpaqueCover) {
  // Bottom to top: floor (covers all), cover (opaque, covers t), glass (has
  // transparent parts, covers t), t (translucent).
  LogWidget* floor = Make("f", 0, 0, 0, 100, 100);
  LogWidget* cover = Make("o", 0, 10, 10, 50, 50);
  LogWidget* glass = Make("g", 0, 10, 10, 50, 50);
  LogWidget* t = Make("t", 0, 20, 20, 10, 10);
  glass->mHasTransparencies = true;
  t->mTranslucent = true;
  manager.mWidth = 800;
  manager.mHeight = 600;
  for (LogWidget* w : {floor, cover, glass, t}) manager.AddWidget(w);
  for (LogWidget* w : {floor, cover, glass, t}) w->mDirty = false;

  // The walk goes down from t: glass covers it but lets things show through, so it goes on. The
  // cover spans 10..59 around t's 20..29 and is opaque, so it is marked and the walk ends there.
  t->MarkDirty();
  EXPECT_TRUE(t->mDirty);
  EXPECT_TRUE(glass->mDirty);
  EXPECT_TRUE(cover->mDirty);
  EXPECT_FALSE(floor->mDirty) << "the opaque cover stops the walk";

  // Without the opaque cover the floor is reached.
  for (LogWidget* w : {floor, cover, glass, t}) w->mDirty = false;
  // The flags are cleared once more after hiding, so that only the next mark is measured.
  cover->SetVisible(false);
  for (LogWidget* w : {floor, cover, glass, t}) w->mDirty = false;
  t->MarkDirty();
  EXPECT_TRUE(floor->mDirty);
  EXPECT_FALSE(cover->mDirty) << "hidden widgets are not marked";
}

TEST_F(ContainerTest, IsBelowFollowsDrawingOrder) {
  LogWidget* a = Make("a");
  LogWidget* a1 = Make("a1");
  LogWidget* b = Make("b");
  LogWidget* stranger = Make("s");
  a->AddWidget(a1);
  root.AddWidget(a);
  root.AddWidget(b);
  // The drawing order is a, a1, b: each container first, then its children, then the next sibling.
  EXPECT_TRUE(root.IsBelow(a, b));
  EXPECT_TRUE(root.IsBelow(a1, b));
  EXPECT_FALSE(root.IsBelow(b, a1));
  EXPECT_FALSE(root.IsBelow(a1, a)) << "a container comes before its children";
  // A widget that is not in the tree has no place in the order, so the answer is false.
  EXPECT_FALSE(root.IsBelow(stranger, stranger));
}

TEST_F(ContainerTest, ManagerPointerFollowsTheSubtree) {
  LogWidget* a = Make("a");
  LogWidget* a1 = Make("a1");
  LogWidget* a2 = Make("a2");
  a1->AddWidget(a2);
  a->AddWidget(a1);
  EXPECT_EQ(a2->mWidgetManager, nullptr);
  // The subtree was built beforehand, so adding its top must hand the pointer down through both
  // levels, and removal must clear it the same way.
  manager.AddWidget(a);
  EXPECT_EQ(a->mWidgetManager, &manager);
  EXPECT_EQ(a2->mWidgetManager, &manager);
  manager.RemoveWidget(a);
  EXPECT_EQ(a->mWidgetManager, nullptr);
  EXPECT_EQ(a2->mWidgetManager, nullptr);
  EXPECT_EQ(a1->mParent, a) << "removal keeps the subtree together";
}

TEST_F(ContainerTest, RemoveAllWidgetsCanDelete) {
  // These come from plain new and not from Make, because the container deletes them and a
  // unique_ptr would do so a second time.
  auto* a = new LogWidget("a", &log, 0, 0, 5, 5);
  auto* a1 = new LogWidget("a1", &log, 0, 0, 5, 5);
  a->AddWidget(a1);
  root.AddWidget(a);
  root.RemoveAllWidgets(true, true);
  EXPECT_TRUE(root.GetChildren().empty());
  // Both were deleted; the sanitizer build reports a leak otherwise.
}

TEST_F(ContainerTest, ColourTable) {
  Widget w;
  // Setting index 5 grows the table to six entries, and the gap below it is filled with opaque
  // black.
  w.SetColor(5, Color(1, 2, 3, 4));
  ASSERT_EQ(w.mColors.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.mColors[i], Color(0, 0, 0, 255));
  EXPECT_EQ(w.GetColor(5, Color()), Color(1, 2, 3, 4));
  // An index past the end or below zero gives the caller's fallback instead of reading outside the
  // table.
  EXPECT_EQ(w.GetColor(6, Color(9, 9, 9, 9)), Color(9, 9, 9, 9));
  EXPECT_EQ(w.GetColor(-1, Color(9, 9, 9, 9)), Color(9, 9, 9, 9));
  EXPECT_EQ(w.GetColorOrBlack(40), Color(0, 0, 0, 255));

  const int rgb[][3] = {{10, 20, 30}, {40, 50, 60}};
  // This replaces the whole table, which shrinks from six entries to two, and the missing alpha
  // becomes 255.
  w.SetColorsRGB(rgb, 2);
  ASSERT_EQ(w.mColors.size(), 2u);
  EXPECT_EQ(w.mColors[1], Color(40, 50, 60, 255));
  const int rgba[][4] = {{1, 2, 3, 4}};
  w.SetColors(rgba, 1);
  ASSERT_EQ(w.mColors.size(), 1u);
  EXPECT_EQ(w.mColors[0], Color(1, 2, 3, 4));
}

TEST(WidgetNumbers, CountDigits) {
  struct Case {
    int n;
    int digits;
  };
  // Zero still takes one digit, and a minus sign is not counted. For the largest int the next
  // power of ten no longer fits an int, so a count that multiplies up to it would overflow.
  const Case cases[] = {{0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {2147483647, 10}, {-5, 1}};
  Widget w;
  for (const Case& c : cases) EXPECT_EQ(w.CountDigits(c.n), c.digits) << c.n;
}

TEST(WidgetNumbers, ClickCodes) {
  struct Case {
    int code;
    int button;
    int clicks;
  };
  // The sign tells button 0 from button 1 and the size gives the clicks; 3 stands apart as a
  // single click of button 2.
  const Case cases[] = {{1, 0, 1}, {2, 0, 2}, {-1, 1, 1}, {-2, 1, 2}, {3, 2, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(ClickCodeButton(c.code), c.button) << c.code;
    EXPECT_EQ(ClickCodeCount(c.code), c.clicks) << c.code;
  }
}

TEST(WidgetRects, IntersectsAndUnion) {
  struct Case {
    Rect a, b;
    bool overlap;
  };
  // Right and bottom edges are exclusive: a rectangle at 0 with width 10 covers 0..9, so one that
  // starts at 10 only touches it. An empty rectangle overlaps nothing.
  const Case cases[] = {
      {{0, 0, 10, 10}, {10, 0, 5, 5}, false},  // shares the right edge
      {{0, 0, 10, 10}, {0, 10, 5, 5}, false},  // shares the bottom edge
      {{0, 0, 10, 10}, {9, 9, 5, 5}, true},
      {{0, 0, 10, 10}, {2, 2, 2, 2}, true},
      {{0, 0, 0, 0}, {0, 0, 10, 10}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Intersects(c.b), c.overlap);
    EXPECT_EQ(c.b.Intersects(c.a), c.overlap);
  }
  EXPECT_EQ(Rect(0, 0, 10, 10).Union(Rect(20, 5, 5, 20)), Rect(0, 0, 25, 25));
  // The left edge is -5 and the right edge is max(-4, 2) = 2, so the width is 7. The top is 0 and
  // the bottom is max(4, 2) = 4.
  EXPECT_EQ(Rect(-5, 3, 1, 1).Union(Rect(0, 0, 2, 2)), Rect(-5, 0, 7, 4));
}

TEST(WidgetGeometry, ContainsInsetsAndAbsolutePosition) {
  Widget parent;
  Widget child;
  parent.mX = 100;
  parent.mY = 50;
  child.mX = 10;
  child.mY = 20;
  child.mWidth = 30;
  child.mHeight = 40;
  parent.AddWidget(&child);
  EXPECT_EQ(child.GetAbsPos().x, 110);
  EXPECT_EQ(child.GetAbsPos().y, 70);
  // The point is given in the parent's coordinates, like mX and mY: x may run from 10 to 39 and y
  // from 20 to 59.
  EXPECT_TRUE(child.Contains(10, 20));
  EXPECT_FALSE(child.Contains(40, 20));
  EXPECT_FALSE(child.Contains(10, 60));
  child.mMouseInsets = Insets{1, 2, 3, 4};
  // The insets are left, top, right, bottom: 10 + 1 = 11, 20 + 2 = 22, 30 - 1 - 3 = 26 and 40 - 2
  // - 4 = 34.
  EXPECT_EQ(child.GetInsetRect(), Rect(11, 22, 26, 34));
  // The child is declared last and destroyed first, so it is detached before the parent could be
  // left pointing at it.
  parent.RemoveWidget(&child);
}

}  // namespace
}  // namespace Kivo::test
