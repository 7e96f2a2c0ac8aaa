/*
 * Drives a WidgetManager with made-up mouse, keyboard, focus and modal calls and checks what its
 * widgets are told. LogWidget objects write their notifications to one shared log; a test calls
 * the manager and compares Take(), which also empties the log, with the expected lines, so the
 * order of notifications counts as much as their content. A Take() whose result is dropped only
 * clears the lines of the set-up steps. State that leaves no line in the log is read from the
 * manager's and the widgets' public fields. The last test needs no widgets and covers the mapping
 * of mouse positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetTestSupport.h"

namespace Kivo::test {
namespace {

using Log = std::vector<std::string>;

// The order of the fields matters: manager is built with the address of app, so app is declared
// first and destroyed last. The manager works with plain pointers, while the unique_ptrs in owned
// hold the widgets.
class ManagerTest : public ::testing::Test {
 protected:
  // Creates a widget without putting it into the tree, for tests that attach it as a child, show
  // it as a popup or want one the manager does not know.
  LogWidget* Make(const std::string& name, int x, int y, int w, int h) {
    owned.push_back(std::make_unique<LogWidget>(name, &log, x, y, w, h));
    return owned.back().get();
  }
  // Puts the widget at the top level. A widget added later lies above the earlier ones, so the
  // order of the Add() calls decides which one is hit and what counts as below a modal widget. If
  // the mouse is already over the spot, adding can itself write to the log.
  LogWidget* Add(const std::string& name, int x, int y, int w, int h) {
    LogWidget* widget = Make(name, x, y, w, h);
    manager.AddWidget(widget);
    return widget;
  }
  // The log since the last call.
  Log Take() {
    Log out;
    out.swap(log);
    return out;
  }
  Widget* At(int x, int y) { return manager.HitTest(x, y, nullptr, nullptr); }

  // Fields are destroyed in reverse order, so the widgets and the log would go before the manager.
  // Taking the widgets out here, while everything still exists, leaves the manager no pointers to
  // destroyed widgets.
  void TearDown() override { manager.RemoveAllWidgets(false, true); }

  FakeWidgetApp app;
  WidgetManager manager{&app};
  Log log;
  std::vector<std::unique_ptr<LogWidget>> owned;
};

TEST_F(ManagerTest, HitTestTable) {
  // back covers everything; front overlaps its right half; nested child
  // inside front; a hole in front where its points are not visible.
  LogWidget* back = Add("back", 0, 0, 100, 100);
  LogWidget* front = Add("front", 50, 0, 50, 50);
  // The position is relative to front, so the child starts at 60,10 in the window. The point 65,15
  // is therefore 5,5 inside it.
  LogWidget* child = Make("child", 10, 10, 10, 10);
  // In the window this starts at 110,60, while front ends at x 100 and y 50. The point 115,65 can
  // only be found if the search goes on to children outside their parent's rectangle.
  LogWidget* outside = Make("outside", 60, 60, 10, 10);  // beyond front's own rectangle
  front->AddWidget(child);
  front->AddWidget(outside);
  // The predicate gets front's own coordinates: window x 95 is 95 - 50 = 45, which is not below
  // 40, so the hit falls through to back.
  front->pointVisible = [](int x, int) { return x < 40; };

  struct Case {
    int x, y;
    Widget* expected;
    int localX, localY;
  };
  const Case cases[] = {
      {10, 10, back, 10, 10},       // only the back widget
      {55, 5, front, 5, 5},         // front is above back
      {65, 15, child, 5, 5},        // children before their parent
      {95, 5, back, 95, 5},         // front's points at x >= 40 are not visible
      {115, 65, outside, 5, 5},     // children are not clipped to their parent
      {150, 150, nullptr, 0, 0},    // nothing there
  };
  for (const Case& c : cases) {
    int lx = 0;
    int ly = 0;
    Widget* hit = manager.HitTest(c.x, c.y, &lx, &ly);
    EXPECT_EQ(hit, c.expected) << c.x << "," << c.y;
    // The local position is compared only on a hit, so the zeros in the row without a widget are
    // not checked.
    if (hit != nullptr) {
      EXPECT_EQ(lx, c.localX) << c.x << "," << c.y;
      EXPECT_EQ(ly, c.localY) << c.x << "," << c.y;
    }
  }
}

TEST_F(ManagerTest, HitTestSwitches) {
  LogWidget* back = Add("back", 0, 0, 100, 100);
  LogWidget* front = Add("front", 0, 0, 50, 50);

  front->mMouseVisible = false;
  EXPECT_EQ(At(10, 10), back) << "a widget that is not mouse visible lets the mouse through";
  front->mMouseVisible = true;

  // With 5 taken off each side, 2,2 lies in the border and falls through to back, while 6,6 is
  // still inside.
  front->mMouseInsets = Insets{5, 5, 5, 5};
  EXPECT_EQ(At(2, 2), back) << "insets shrink the hit area";
  EXPECT_EQ(At(6, 6), front);
  front->mMouseInsets = Insets{};

  front->SetVisible(false);
  EXPECT_EQ(At(10, 10), back);
  front->SetVisible(true);

  front->SetDisabled(true);
  EXPECT_EQ(At(10, 10), nullptr) << "a disabled widget takes the hit and yields none";
  // HitTest() and HitTestAny() differ here: the first answers null for a disabled widget, the
  // second returns the widget itself. In neither case is back found through it.
  EXPECT_EQ(manager.HitTestAny(10, 10, nullptr, nullptr), front);
  front->SetDisabled(false);

  front->mWidgetFlagsMod.removeFlags = WIDGETFLAGS_ALLOW_MOUSE;
  EXPECT_EQ(At(10, 10), back) << "without the mouse bit the subtree is skipped";
}

TEST_F(ManagerTest, EnterMoveAndLeave) {
  Add("a", 0, 0, 10, 10);
  Add("b", 20, 0, 10, 10);
  manager.MouseMove(5, 5);
  EXPECT_EQ(Take(), (Log{"a:enter", "a:move 5,5"}));
  manager.MouseMove(5, 5);
  EXPECT_EQ(Take(), Log{}) << "no move without a change of position";
  manager.MouseMove(6, 5);
  EXPECT_EQ(Take(), Log{"a:move 6,5"});
  // The old widget is left before the new one is entered, and the move then carries b's own
  // coordinates: 25 - 20 = 5.
  manager.MouseMove(25, 5);
  EXPECT_EQ(Take(), (Log{"a:leave", "b:enter", "b:move 5,5"}));
  manager.MouseLeftWindow(100, 100);
  EXPECT_EQ(Take(), Log{"b:leave"});
  EXPECT_EQ(manager.mOverWidget, nullptr);
}

TEST_F(ManagerTest, CaptureWhileButtonHeld) {
  LogWidget* a = Add("a", 0, 0, 10, 10);
  Add("b", 20, 0, 10, 10);
  manager.MouseMove(5, 5);
  manager.MouseDown(5, 5, 1);
  // The third argument of MouseDown() is a click code. Code 1 reaches the widget as button 0 with
  // one click, logged as "b0 c1".
  EXPECT_EQ(Take(), (Log{"a:enter", "a:move 5,5", "a:down 5,5 b0 c1"}));
  EXPECT_TRUE(a->mIsDown);
  EXPECT_TRUE(manager.LeftButtonHeld());

  manager.MouseMove(25, 5);
  // The drag is still reported to a, in a's coordinates, although the point is outside it. It
  // comes before the leave.
  EXPECT_EQ(Take(), (Log{"a:drag 25,5", "a:leave"})) << "b gets no enter while the button is held";
  EXPECT_EQ(manager.mOverWidget, nullptr);

  manager.MouseMove(8, 8);
  EXPECT_EQ(Take(), (Log{"a:drag 8,8", "a:enter"})) << "back over the pressed widget";
  manager.MouseMove(25, 5);
  Take();

  manager.MouseUp(25, 5, 1);
  // The release ends the capture, and only then is the widget under the mouse looked up again.
  // That is why b gets its enter and move after a's up, without a further MouseMove().
  EXPECT_EQ(Take(), (Log{"a:up 25,5 b0 c1", "b:enter", "b:move 5,5"}))
      << "the release goes to the pressed widget, outside itself";
  EXPECT_FALSE(a->mIsDown);
  EXPECT_EQ(manager.mLastDownWidget, nullptr);
  EXPECT_FALSE(manager.LeftButtonHeld());
}

TEST_F(ManagerTest, SecondButtonGoesToTheHeldWidget) {
  LogWidget* a = Add("a", 0, 0, 10, 10);
  Add("b", 20, 0, 10, 10);
  manager.MouseDown(5, 5, 1);
  manager.MouseMove(25, 5);
  Take();
  // Code -1 is button 1 with one click. The press happens over b, yet the down goes to a, which
  // the left button still holds.
  manager.MouseDown(25, 5, -1);
  // The position is taken first, so the widget under the mouse is entered.
  EXPECT_EQ(Take(), (Log{"b:enter", "b:move 5,5", "a:down 25,5 b1 c1"}));
  manager.MouseUp(25, 5, 1);
  EXPECT_EQ(manager.mLastDownWidget, a) << "the right button still holds it";
  manager.MouseUp(25, 5, -1);
  EXPECT_EQ(manager.mLastDownWidget, nullptr);
  // Neither release logs anything for b: it was entered at the second press and the position has
  // not changed since.
  EXPECT_EQ(Take(), (Log{"a:up 25,5 b0 c1", "a:up 25,5 b1 c1"}));
}

TEST_F(ManagerTest, PressOnNothingStillCapturesTheMouse) {
  Add("a", 0, 0, 10, 10);
  // No widget is hit here, but the button still counts as held. So the move onto a logs nothing,
  // and a is entered only after the release.
  manager.MouseDown(50, 50, 1);
  manager.MouseMove(5, 5);
  EXPECT_EQ(Take(), Log{}) << "moves while a button is held are drags";
  manager.MouseUp(5, 5, 1);
  EXPECT_EQ(Take(), (Log{"a:enter", "a:move 5,5"}));
}

TEST_F(ManagerTest, ClickCodesReachTheWidget) {
  Add("a", 0, 0, 10, 10);
  manager.MouseDown(1, 1, 2);
  manager.MouseUp(1, 1, 2);
  manager.MouseDown(1, 1, -2);
  manager.MouseUp(1, 1, -2);
  manager.MouseDown(1, 1, 3);
  manager.MouseUp(1, 1, 3);
  const Log got = Take();
  // The sign and size of the code choose button and count: 2 is button 0 twice, -2 is button 1
  // twice, and 3 is button 2 once. The enter and move come from the first press, which brings a
  // new position; the later calls repeat it and add none.
  const Log want = {"a:enter",          "a:move 1,1",       "a:down 1,1 b0 c2", "a:up 1,1 b0 c2",
                    "a:down 1,1 b1 c2", "a:up 1,1 b1 c2",   "a:down 1,1 b2 c1", "a:up 1,1 b2 c1"};
  EXPECT_EQ(got, want);
}

TEST_F(ManagerTest, NestedWidgetGetsLocalCoordinates) {
  LogWidget* parent = Add("p", 100, 100, 50, 50);
  LogWidget* child = Make("c", 10, 10, 10, 10);
  parent->AddWidget(child);
  // The child starts at 100 + 10 = 110 on both axes, so 112,113 becomes 2,3. The drag and the
  // release at 130,140 become 20,30, counted from the child's corner even though they lie outside
  // it.
  manager.MouseDown(112, 113, 1);
  manager.MouseMove(130, 140);
  manager.MouseUp(130, 140, 1);
  const Log got = Take();
  EXPECT_EQ(got[0], "c:enter");
  EXPECT_EQ(got[2], "c:down 2,3 b0 c1");
  EXPECT_EQ(got[3], "c:drag 20,30");
  EXPECT_EQ(got[4], "c:leave");
  EXPECT_EQ(got[5], "c:up 20,30 b0 c1");
}

TEST_F(ManagerTest, PressGivesFocusToWidgetsThatWantIt) {
  LogWidget* a = Add("a", 0, 0, 10, 10);
  LogWidget* b = Add("b", 20, 0, 10, 10);
  b->mWantsFocus = true;
  manager.MouseDown(5, 5, 1);
  manager.MouseUp(5, 5, 1);
  EXPECT_EQ(manager.mFocusWidget, nullptr);
  manager.MouseDown(25, 5, 1);
  manager.MouseUp(25, 5, 1);
  EXPECT_EQ(manager.mFocusWidget, b);
  EXPECT_TRUE(b->mHasFocus);
  // A direct SetFocus() does not ask for mWantsFocus: a refused the focus on a press above but
  // takes it here.
  manager.SetFocus(a);
  EXPECT_FALSE(b->mHasFocus);
  EXPECT_TRUE(a->mHasFocus);
}

TEST_F(ManagerTest, FocusOnlyForWidgetsOfThisManager) {
  LogWidget* a = Add("a", 0, 0, 10, 10);
  LogWidget* stranger = Make("s", 0, 0, 10, 10);
  manager.SetFocus(a);
  Take();
  // A widget outside the tree cannot take the focus, but the request still takes it from a, so
  // afterwards nobody has it.
  manager.SetFocus(stranger);
  EXPECT_EQ(Take(), Log{"a:lostfocus"});
  EXPECT_EQ(manager.mFocusWidget, nullptr);
}

TEST_F(ManagerTest, KeyboardDelivery) {
  LogWidget* a = Add("a", 0, 0, 10, 10);
  LogWidget* tabTarget = Add("t", 20, 0, 10, 10);
  manager.KeyDown(65);
  manager.KeyChar(u'a');
  EXPECT_EQ(Take(), Log{}) << "nothing without focus";

  manager.SetFocus(a);
  Take();
  manager.KeyDown(65);
  manager.KeyChar(u'a');
  manager.KeyUp(65);
  EXPECT_EQ(Take(), (Log{"a:keydown 65", "a:char 97", "a:keyup 65"}));

  manager.KeyChar(9);
  EXPECT_EQ(Take(), Log{"a:char 9"}) << "Tab without Ctrl goes to the focus";
  manager.KeyDown(KEYCODE_CONTROL);
  // Ctrl is still down from the call before and mDefaultTab is not set yet, so this character
  // reaches nobody, not even the focused widget.
  manager.KeyChar(9);
  EXPECT_EQ(Take(), Log{"a:keydown 17"}) << "Ctrl+Tab with no target is dropped";
  manager.mDefaultTab = tabTarget;
  manager.KeyChar(9);
  manager.KeyUp(KEYCODE_TAB);
  EXPECT_EQ(Take(), Log{"t:char 9"}) << "Ctrl+Tab goes to its target; its key-up to nobody";
  // Ctrl is held up to here, which is why the key-up of Tab just above was kept from the focused
  // widget while this one is delivered.
  manager.KeyUp(KEYCODE_CONTROL);
  EXPECT_EQ(Take(), Log{"a:keyup 17"});

  manager.KeyDown(300);
  EXPECT_EQ(Take(), Log{"a:keydown 300"}) << "delivered, though not recorded";
  manager.KeyDown(-4);
  EXPECT_EQ(Take(), Log{"a:keydown -4"});
}

TEST_F(ManagerTest, TabMovesFocusToNeighbours) {
  LogWidget* a = Add("a", 0, 0, 10, 10);
  LogWidget* b = Add("b", 20, 0, 10, 10);
  LogWidget* c = Add("c", 40, 0, 10, 10);
  b->mTabNext = c;
  b->mTabPrev = a;
  manager.SetFocus(b);
  manager.KeyDown(KEYCODE_TAB);
  EXPECT_EQ(manager.mFocusWidget, c);
  manager.KeyUp(KEYCODE_TAB);
  // Only b has neighbours set, so the focus must return to it before the backward step. Shift then
  // stays down while Tab is pressed, which picks mTabPrev instead of mTabNext.
  manager.SetFocus(b);
  manager.KeyDown(KEYCODE_SHIFT);
  manager.KeyDown(KEYCODE_TAB);
  EXPECT_EQ(manager.mFocusWidget, a);
}

TEST_F(ManagerTest, WheelGoesToFocusNotToTheWidgetUnderTheMouse) {
  LogWidget* a = Add("a", 0, 0, 10, 10);
  Add("b", 20, 0, 10, 10);
  // No widget has the focus yet, so this turn only has to return without trouble; the Take()
  // further down drops whatever it may log.
  manager.MouseWheel(1);
  manager.SetFocus(a);
  manager.MouseMove(25, 5);
  Take();
  manager.MouseWheel(-2);
  EXPECT_EQ(Take(), Log{"a:wheel -2"});
}

TEST_F(ManagerTest, AppFocusLossReleasesKeysInOrder) {
  LogWidget* a = Add("a", 0, 0, 10, 10);
  manager.SetFocus(a);
  manager.KeyDown(70);
  manager.KeyDown(16);
  manager.KeyDown(40);
  manager.MouseDown(5, 5, 1);
  Take();
  manager.AppLostFocus();
  // The keys went down as 70, 16, 40 and are released by rising key code, before the focus is
  // lost. The mouse button is let go as well, but a gets no up line for it.
  EXPECT_EQ(Take(), (Log{"a:keyup 16", "a:keyup 40", "a:keyup 70", "a:lostfocus"}));
  EXPECT_FALSE(manager.LeftButtonHeld());
  EXPECT_FALSE(manager.IsKeyDown(70));
  // A second loss in a row must not repeat the notifications. The focused widget is remembered, so
  // a is told again when the window comes back.
  manager.AppLostFocus();
  EXPECT_EQ(Take(), Log{});
  manager.AppGotFocus();
  EXPECT_EQ(Take(), Log{"a:gotfocus"});

  // A widget given the focus while the window is inactive is told later.
  manager.AppLostFocus();
  LogWidget* b = Add("b", 20, 0, 10, 10);
  Take();
  manager.SetFocus(b);
  // The Take() above has already removed the line written by AppLostFocus(), so this one comes
  // from SetFocus() itself.
  EXPECT_EQ(Take(), Log{"a:lostfocus"}) << "b is not told while the window is inactive";
  manager.AppGotFocus();
  EXPECT_EQ(Take(), Log{"b:gotfocus"});
}

TEST_F(ManagerTest, InactiveMasksApplyWhileTheAppHasNoFocus) {
  LogWidget* a = Add("a", 0, 0, 10, 10);
  manager.mLostFocusFlagsMod.removeFlags = WIDGETFLAGS_UPDATE;
  manager.AppLostFocus();
  manager.UpdateFrame();
  EXPECT_EQ(a->updates, 0);
  manager.AppGotFocus();
  manager.UpdateFrame();
  EXPECT_EQ(a->updates, 1);
}

TEST_F(ManagerTest, ReleaseDownWidgetEndsTheHold) {
  LogWidget* a = Add("a", 0, 0, 10, 10);
  manager.MouseDown(5, 5, 1);
  manager.MouseDown(5, 5, -1);
  manager.MouseMove(7, 8);
  Take();
  // Each held button gets its own up, in button order, at the last known mouse position 7,8 and
  // not at the 5,5 where it was pressed.
  manager.ReleaseDownWidget();
  EXPECT_EQ(Take(), (Log{"a:up 7,8 b0 c1", "a:up 7,8 b1 c1"}));
  EXPECT_FALSE(a->mIsDown);
  EXPECT_EQ(manager.mLastDownWidget, nullptr);
  EXPECT_EQ(manager.mDownButtons, 0u);
}

TEST_F(ManagerTest, ModalWidgetLocksOutWhatLiesBelow) {
  LogWidget* below = Add("below", 0, 0, 100, 100);
  below->mWantsFocus = true;
  // The press gives below the focus and leaves the mouse over it at 5,5, so that PushModal() has
  // both to take away.
  manager.MouseDown(5, 5, 1);
  manager.MouseUp(5, 5, 1);
  ASSERT_EQ(manager.mFocusWidget, below);
  LogWidget* dialog = Add("dialog", 50, 50, 20, 20);
  Take();

  manager.PushModal(dialog);
  EXPECT_EQ(Take(), (Log{"below:leave", "below:lostfocus"}));
  EXPECT_EQ(manager.mFocusWidget, nullptr);
  EXPECT_EQ(At(5, 5), nullptr) << "no mouse below the modal widget";
  EXPECT_EQ(At(55, 55), dialog);

  // The default masks take only the mouse and the focus: updates go on.
  manager.UpdateFrame();
  EXPECT_EQ(below->updates, 1);

  manager.PopModal(below);
  EXPECT_EQ(manager.mBaseModalWidget, dialog) << "not the newest modal: nothing happens";

  manager.PopModal(dialog);
  EXPECT_EQ(manager.mBaseModalWidget, nullptr);
  EXPECT_EQ(manager.mFocusWidget, below) << "the focus comes back";
  // The log holds the focus line alone: the pop does not send below a new enter, although the hit
  // test finds it again.
  EXPECT_EQ(Take(), Log{"below:gotfocus"});
  EXPECT_EQ(At(5, 5), below);
}

TEST_F(ManagerTest, ModalWithCustomMasksAndWidgetsAboveIt) {
  LogWidget* below = Add("below", 0, 0, 100, 100);
  LogWidget* modal = Add("modal", 0, 0, 10, 10);
  LogWidget* above = Add("above", 50, 50, 10, 10);
  // The masks passed here replace the default ones: the second value removes the update bit from
  // what lies below and leaves the mouse alone. The widget added after modal is untouched.
  manager.PushModal(modal, FlagMasks{0, WIDGETFLAGS_UPDATE});
  EXPECT_EQ(At(5, 50), below) << "mouse stays when the masks keep it";
  EXPECT_EQ(At(55, 55), above);
  manager.UpdateFrame();
  EXPECT_EQ(below->updates, 0);
  EXPECT_EQ(modal->updates, 1);
  EXPECT_EQ(above->updates, 1);
  manager.PopModal(modal);
  manager.UpdateFrame();
  EXPECT_EQ(below->updates, 1);
}

TEST_F(ManagerTest, NestedModalsAndRemovedModalWidgets) {
  LogWidget* base = Add("base", 0, 0, 100, 100);
  LogWidget* first = Add("first", 0, 0, 50, 50);
  LogWidget* second = Add("second", 0, 0, 20, 20);
  manager.SetFocus(base);
  // Each PushModal() keeps the focus of that moment for its own pop: base for the first push,
  // first for the second.
  manager.PushModal(first);
  manager.SetFocus(first);
  manager.PushModal(second);
  EXPECT_EQ(manager.mFocusWidget, nullptr);
  manager.PopModal(second);
  EXPECT_EQ(manager.mBaseModalWidget, first);
  EXPECT_EQ(manager.mFocusWidget, first);

  // The older modal widget leaves the tree while a newer one is up: popping
  // the newer one skips back over it.
  manager.PushModal(second);
  manager.RemoveWidget(first);
  manager.PopModal(second);
  // One pop has to clear two levels, because first is no longer in the tree. The focus then goes
  // back to base, which had it before the first push, and no saved entry may remain.
  EXPECT_EQ(manager.mBaseModalWidget, nullptr);
  EXPECT_TRUE(manager.mPreModalInfoList.empty());
  EXPECT_EQ(manager.mFocusWidget, base);
}

TEST_F(ManagerTest, PopupGoesAwayOnPressOutside) {
  LogWidget* back = Add("back", 0, 0, 100, 100);
  LogWidget* popup = Make("popup", 10, 10, 20, 20);
  // SetPopup() also puts the widget into the tree, so Make() is enough and no Add() is needed.
  manager.SetPopup(popup);
  EXPECT_TRUE(manager.HasWidget(popup));
  manager.MouseDown(15, 15, 1);
  manager.MouseUp(15, 15, 1);
  EXPECT_TRUE(manager.HasWidget(popup)) << "a press inside keeps it";
  Take();
  // The popup is removed before the target of the press is chosen, so the same press lands on back
  // and is not used up by closing the popup.
  manager.MouseDown(50, 50, 1);
  EXPECT_FALSE(manager.HasWidget(popup));
  EXPECT_EQ(manager.mPopupWidget, nullptr);
  EXPECT_EQ(manager.mLastDownWidget, back) << "the press reaches what was under the popup";
  manager.MouseUp(50, 50, 1);

  manager.SetPopup(popup);
  manager.RemoveWidget(popup);
  EXPECT_EQ(manager.mPopupWidget, nullptr) << "a popup leaving by other means is forgotten";
}

TEST_F(ManagerTest, DisablingAndEnablingTheWidgetUnderTheMouse) {
  LogWidget* a = Add("a", 0, 0, 10, 10);
  manager.MouseMove(5, 5);
  Take();
  a->SetDisabled(true);
  EXPECT_EQ(Take(), Log{"a:leave"});
  // Nothing is logged, but the position is kept: enabling the widget below enters it at 6,6
  // without another mouse event.
  manager.MouseMove(6, 6);
  EXPECT_EQ(Take(), Log{});
  a->SetDisabled(false);
  EXPECT_EQ(Take(), (Log{"a:enter", "a:move 6,6"}));
}

TEST_F(ManagerTest, TreeChangesRecheckTheMouse) {
  LogWidget* a = Add("a", 0, 0, 10, 10);
  // This is the only mouse event in the test. The later lines come from changes to the tree, each
  // of which checks again what lies under 5,5.
  manager.MouseMove(5, 5);
  Take();
  LogWidget* b = Add("b", 0, 0, 10, 10);
  EXPECT_EQ(Take(), (Log{"a:leave", "b:enter", "b:move 5,5"})) << "adding on top";
  b->SetVisible(false);
  EXPECT_EQ(Take(), (Log{"b:leave", "a:enter", "a:move 5,5"})) << "hiding";
  // At this point b is hidden and a moves to start at 20,20, so nothing is left under the mouse
  // and only a leave is logged.
  a->Resize(20, 20, 10, 10);
  EXPECT_EQ(Take(), Log{"a:leave"}) << "resizing away";
  b->SetVisible(true);
  EXPECT_EQ(Take(), (Log{"b:enter", "b:move 5,5"}));
  manager.RemoveWidget(b);
  EXPECT_EQ(Take(), Log{"b:leave"}) << "removing";
}

TEST_F(ManagerTest, RemovingAWidgetClearsEveryReference) {
  LogWidget* a = Add("a", 0, 0, 10, 10);
  LogWidget* child = Make("c", 0, 0, 5, 5);
  a->AddWidget(child);
  manager.SetFocus(child);
  manager.MouseDown(2, 2, 1);
  Take();
  // The parent is removed while the child holds the focus, the button and the hover, so clearing
  // has to reach down the subtree. The lines are searched for one by one, which leaves their order
  // open.
  manager.RemoveWidget(a);
  EXPECT_EQ(manager.mFocusWidget, nullptr);
  EXPECT_EQ(manager.mLastDownWidget, nullptr);
  EXPECT_EQ(manager.mOverWidget, nullptr);
  const Log got = Take();
  EXPECT_NE(std::find(got.begin(), got.end(), "c:up 2,2 b0 c1"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "c:lostfocus"), got.end());
}

TEST_F(ManagerTest, HandCursorFollowsHover) {
  LogWidget* a = Add("a", 0, 0, 10, 10);
  a->mDoFinger = true;
  manager.MouseMove(5, 5);
  EXPECT_EQ(app.LastCursor(), CURSOR_HAND);
  manager.MouseMove(50, 50);
  EXPECT_EQ(app.LastCursor(), CURSOR_POINTER);
}

TEST(WidgetManagerMapping, RemapMouse) {
  FakeWidgetApp app;
  WidgetManager manager(&app);
  // The first rectangle is the target and the second the source, and mWidth and mHeight follow the
  // source.
  manager.SetMouseRects(Rect(80, 60, 640, 480), Rect(0, 0, 800, 600));
  EXPECT_EQ(manager.mWidth, 800);
  EXPECT_EQ(manager.mHeight, 600);
  struct Case {
    int x, y, mx, my;
  };
  // Each axis is scaled and then shifted: x 400 gives 80 + 400 * 640 / 800 = 400, and y 300 gives
  // 60 + 300 * 480 / 600 = 300. Positions outside the source are not clamped: x -10 gives 80 - 8 =
  // 72.
  const Case cases[] = {{400, 300, 400, 300}, {0, 0, 80, 60}, {800, 600, 720, 540}, {-10, 0, 72, 60}};
  for (const Case& c : cases) {
    int x = c.x;
    int y = c.y;
    manager.RemapMouse(x, y);
    EXPECT_EQ(x, c.mx);
    EXPECT_EQ(y, c.my);
  }
  // A source with no size leaves the position alone instead of dividing by zero.
  manager.SetMouseRects(Rect(0, 0, 640, 480), Rect(0, 0, 0, 0));
  int x = 33;
  int y = 44;
  manager.RemapMouse(x, y);
  EXPECT_EQ(x, 33);
  EXPECT_EQ(y, 44);
}

}  // namespace
}  // namespace Kivo::test
