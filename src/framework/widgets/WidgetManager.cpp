/*
 * Routes mouse, keyboard and focus events to the widgets of the tree and drives the tree's update
 * and drawing passes. Mouse input goes through a front-to-back hit test. The widget that takes a
 * press then receives the drags and releases until its buttons are up, while keys and the wheel go
 * to the focus widget. A modal widget splits the tree, and those below it run with reduced flags
 * in hit tests, updates and drawing alike. Drawing walks the dirty top-level widgets back to front
 * and draws the overlays queued on the way by priority. Handlers may change the tree, so shared
 * pointers are mostly cleared before a widget is notified.
 */
#include "framework/widgets/WidgetManager.h"

#include "framework/display/Image.h"
#include "framework/display/RecordedScreenImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetAppServices.h"

namespace Kivo {

namespace {

// The right and bottom edges are outside: x 10 with width 5 holds 10 to 14. The sums are made in
// 64 bits so that a rectangle near the int limit does not wrap.
bool RectContainsPoint(const Rect& r, int x, int y) {
  const long long px = x, py = y;
  return px >= r.x && px < static_cast<long long>(r.x) + r.width && py >= r.y &&
         py < static_cast<long long>(r.y) + r.height;
}

// (v - from) * to / from-size + to-origin, without overflow; a source of no
// size leaves the coordinate alone.
int RemapAxis(int v, int sourceOrigin, int sourceSize, int destOrigin, int destSize) {
  if (sourceSize == 0) return v;
  // Multiplying before dividing keeps the precision: 200 in a source of 0 to 800, mapped to origin
  // 80 and size 640, gives 200 * 640 / 800 + 80 = 240.
  const long long mapped =
      (static_cast<long long>(v) - sourceOrigin) * destSize / sourceSize + destOrigin;
  return ClampToInt(mapped);
}

}  // namespace

// The manager is the root of its own tree, so the manager pointer it has as a container is itself.
WidgetManager::WidgetManager(WidgetAppServices* app) : mApp(app) { mWidgetManager = this; }

WidgetManager::~WidgetManager() = default;

// Negative codes share bit 2, code 3 has bit 4 and the rest, 1 and 2 alike, share bit 1. Press and
// release must map to the same bit for the button masks to balance.
uint32_t WidgetManager::ClickCodeBit(int clickCode) {
  if (clickCode < 0) return 2;
  if (clickCode == 3) return 4;
  return 1;
}

void WidgetManager::SetMouseRects(const Rect& destination, const Rect& source) {
  mMouseDestRect = destination;
  mMouseSourceRect = source;
  // The margin before the destination is taken to be repeated after it: x 80 and width 640 make
  // the manager 800 wide.
  mWidth = destination.width + 2 * destination.x;
  mHeight = destination.height + 2 * destination.y;
}

// Maps in place, each axis by itself. The mouse handlers here use their coordinates as given and
// do not call this.
void WidgetManager::RemapMouse(int& x, int& y) const {
  x = RemapAxis(x, mMouseSourceRect.x, mMouseSourceRect.width, mMouseDestRect.x,
                mMouseDestRect.width);
  y = RemapAxis(y, mMouseSourceRect.y, mMouseSourceRect.height, mMouseDestRect.y,
                mMouseDestRect.height);
}

uint32_t WidgetManager::GetWidgetFlags() const {
  return mHasFocus ? mWidgetFlags : mLostFocusFlagsMod.Apply(mWidgetFlags);
}

void WidgetManager::InitFlagsState(WidgetFlagsState& state) const {
  // Walks run from back to front, so with a modal widget they start below it and switch over on
  // reaching it. Without one, every widget counts as above from the start.
  state.isAboveModal = mBaseModalWidget == nullptr;
  state.flags = GetWidgetFlags();
  state.belowModalFlags = mBelowModalFlagsMod.Apply(state.flags);
}

// Searches the children front to back and asks a widget's own children before the widget itself,
// so the topmost and deepest match wins. x and y are in the container's coordinates; localX and
// localY are written only on a hit. A widget that is invisible or lacks the mouse flag hides its
// whole subtree from the test.
Widget* WidgetManager::HitTestHelper(WidgetContainer* container, int x, int y, uint32_t flags,
                                     int* localX, int* localY) {
  const uint32_t containerFlags = container->mWidgetFlagsMod.Apply(flags);
  bool belowModal = false;
  for (auto it = container->mWidgets.rbegin(); it != container->mWidgets.rend(); ++it) {
    Widget* widget = *it;
    uint32_t widgetFlags = widget->mWidgetFlagsMod.Apply(containerFlags);
    if (belowModal) widgetFlags = mBelowModalFlagsMod.Apply(widgetFlags);
    if ((widgetFlags & WIDGETFLAGS_ALLOW_MOUSE) && widget->mVisible) {
      const int wx = x - widget->mX;
      const int wy = y - widget->mY;
      Widget* hit = HitTestHelper(widget, wx, wy, widgetFlags, localX, localY);
      if (hit != nullptr) return hit;
      // The inset rectangle is compared in the parent's coordinates, while IsPointVisible gets the
      // widget's own.
      if (widget->mMouseVisible && RectContainsPoint(widget->GetInsetRect(), x, y) &&
          widget->IsPointVisible(wx, wy)) {
        if (localX != nullptr) *localX = wx;
        if (localY != nullptr) *localY = wy;
        return widget;
      }
    }
    // Set only after the modal widget has been tested, so that it keeps its full flags and just
    // the siblings behind it get the reduced ones.
    if (widget == mBaseModalWidget) belowModal = true;
  }
  return nullptr;
}

Widget* WidgetManager::HitTestAny(int x, int y, int* localX, int* localY) {
  return HitTestHelper(this, x, y, GetWidgetFlags(), localX, localY);
}

Widget* WidgetManager::HitTest(int x, int y, int* localX, int* localY) {
  Widget* widget = HitTestAny(x, y, localX, localY);
  // A disabled widget still blocks the point: the result is null, not the widget behind it.
  if (widget != nullptr && widget->mDisabled) return nullptr;
  return widget;
}

void WidgetManager::EnterWidget(Widget* widget) {
  widget->mIsOver = true;
  widget->OnMouseEnter();
  if (widget->mDoFinger) widget->ShowHandCursor(true);
}

void WidgetManager::LeaveOverWidget() {
  Widget* widget = mOverWidget;
  if (widget == nullptr) return;
  // Cleared before the notification, so that a nested call from OnMouseLeave finds nothing to
  // leave and the widget is told once.
  mOverWidget = nullptr;
  widget->mIsOver = false;
  widget->OnMouseLeave();
  if (widget->mDoFinger) widget->ShowHandCursor(false);
}

void WidgetManager::SetMousePosition(int x, int y) {
  const int oldX = mLastMouseX;
  const int oldY = mLastMouseY;
  mLastMouseX = x;
  mLastMouseY = y;
  int localX = 0;
  int localY = 0;
  Widget* widget = HitTest(x, y, &localX, &localY);
  if (widget == mOverWidget) {
    // A recheck at an unchanged position sends no move to the widget already under the pointer.
    if (widget != nullptr && (x != oldX || y != oldY)) widget->OnMouseMove(localX, localY);
    return;
  }
  LeaveOverWidget();
  mOverWidget = widget;
  if (widget == nullptr) return;
  EnterWidget(widget);
  // The enter notification may have taken the widget out of the tree.
  if (mOverWidget == widget) widget->OnMouseMove(localX, localY);
}

// For use when the tree may have changed under a resting pointer. While a widget holds the press,
// hover can only be taken away here; MouseDrag is what gives it back.
void WidgetManager::RecheckMouse() {
  if (mLastDownWidget != nullptr) {
    if (mOverWidget != nullptr &&
        HitTest(mLastMouseX, mLastMouseY, nullptr, nullptr) != mLastDownWidget)
      LeaveOverWidget();
  } else if (mMouseIn) {
    SetMousePosition(mLastMouseX, mLastMouseY);
  }
}

bool WidgetManager::MouseMove(int x, int y) {
  mLastInputUpdateCnt = mUpdateCnt;
  // Any button that counts as down turns a move into a drag, even if the press hit no widget.
  if (mDownButtons != 0) return MouseDrag(x, y);
  mMouseIn = true;
  SetMousePosition(x, y);
  return true;
}

bool WidgetManager::MouseDrag(int x, int y) {
  mLastInputUpdateCnt = mUpdateCnt;
  mMouseIn = true;
  mLastMouseX = x;
  mLastMouseY = y;
  // During a press only the pressed widget may show hover, so another one loses it first.
  if (mOverWidget != nullptr && mOverWidget != mLastDownWidget) LeaveOverWidget();
  Widget* down = mLastDownWidget;
  if (down == nullptr) return true;
  const IntPoint abs = down->GetAbsPos();
  down->OnMouseDrag(x - abs.x, y - abs.y);
  // The drag handler may have ended the press, so the holder is compared again before it gets
  // hover back. Hover follows the pointer on and off the pressed widget, though the drags reach it
  // everywhere.
  if (mLastDownWidget == down && HitTest(x, y, nullptr, nullptr) == down) {
    if (mOverWidget == nullptr) {
      mOverWidget = down;
      EnterWidget(down);
    }
  } else {
    LeaveOverWidget();
  }
  return true;
}

bool WidgetManager::MouseDown(int x, int y, int clickCode) {
  mLastInputUpdateCnt = mUpdateCnt;
  const uint32_t bit = ClickCodeBit(clickCode);
  // Two masks are kept: this one follows the buttons themselves, while mDownButtons follows the
  // presses still owed a release and is emptied by ReleaseDownWidget.
  mActualDownButtons |= bit;
  SetMousePosition(x, y);
  // Done before the hit test below, so that a press outside the popup is tested against the tree
  // without it.
  if (mPopupWidget != nullptr && !mPopupWidget->Contains(x, y)) RemovePopup();

  int localX = 0;
  int localY = 0;
  Widget* target = HitTest(x, y, &localX, &localY);
  if (mLastDownWidget != nullptr) {
    // Another button is held: the press goes where the first one went.
    target = mLastDownWidget;
    const IntPoint abs = target->GetAbsPos();
    localX = x - abs.x;
    localY = y - abs.y;
  }
  mDownButtons |= bit;
  mLastDownWidget = target;
  if (target == nullptr) return true;
  // Focus moves before the press is delivered, so the press handler already runs with the new
  // focus.
  if (target->WantsFocus()) SetFocus(target);
  target->mIsDown = true;
  target->OnMouseDownCode(localX, localY, clickCode);
  return true;
}

bool WidgetManager::MouseUp(int x, int y, int clickCode) {
  mLastInputUpdateCnt = mUpdateCnt;
  const uint32_t bit = ClickCodeBit(clickCode);
  mActualDownButtons &= ~bit;
  Widget* down = mLastDownWidget;
  // The bit is missing if ReleaseDownWidget has already delivered this release; the widget is then
  // not told a second time.
  if (down != nullptr && (mDownButtons & bit)) {
    mDownButtons &= ~bit;
    // The widget keeps the press until its last button is up: with left and right held (mask 3),
    // releasing left leaves 2 and the hold goes on.
    if (mDownButtons == 0) mLastDownWidget = nullptr;
    down->mIsDown = false;
    const IntPoint abs = down->GetAbsPos();
    down->OnMouseUpCode(x - abs.x, y - abs.y, clickCode);
  } else {
    mDownButtons &= ~bit;
  }
  // Comes after the release, so hover moves to the widget now under the pointer once the old one
  // has had its button-up.
  SetMousePosition(x, y);
  return true;
}

bool WidgetManager::MouseLeftWindow(int, int) {
  mLastInputUpdateCnt = mUpdateCnt;
  // Keeps RecheckMouse from giving hover to a widget at the last known position while the pointer
  // is outside.
  mMouseIn = false;
  LeaveOverWidget();
  return true;
}

void WidgetManager::MouseWheel(int delta) {
  mLastInputUpdateCnt = mUpdateCnt;
  // The wheel follows the focus, not the pointer.
  if (mFocusWidget != nullptr) mFocusWidget->OnMouseWheel(delta);
}

bool WidgetManager::LeftButtonHeld() const { return (mActualDownButtons & 1) != 0; }

// Sends one release for each held bit, at the last mouse position: a mask of 5 gives codes 1 and
// 3. The mask is passed in because the caller has already cleared the member.
void WidgetManager::ReleaseHeldButtons(Widget* widget, uint32_t buttons) {
  static const int kCodes[] = {1, -1, 3};
  for (int code : kCodes) {
    if (!(buttons & ClickCodeBit(code))) continue;
    widget->mIsDown = false;
    const IntPoint abs = widget->GetAbsPos();
    widget->OnMouseUpCode(mLastMouseX - abs.x, mLastMouseY - abs.y, code);
  }
}

void WidgetManager::ReleaseDownWidget() {
  Widget* down = mLastDownWidget;
  const uint32_t buttons = mDownButtons;
  // Cleared first, so that a widget leaving the tree from its release
  // handler is not released twice.
  mLastDownWidget = nullptr;
  mDownButtons = 0;
  if (down != nullptr) ReleaseHeldButtons(down, buttons);
}

bool WidgetManager::KeyChar(char16_t c) {
  mLastInputUpdateCnt = mUpdateCnt;
  // Control with Tab is kept from the focus widget and consumed even when there is no default tab
  // widget.
  if (c == KEYCODE_TAB && IsKeyDown(KEYCODE_CONTROL)) {
    if (mDefaultTab != nullptr) mDefaultTab->KeyChar(c);
    return true;
  }
  if (mFocusWidget != nullptr) mFocusWidget->KeyChar(c);
  return true;
}

bool WidgetManager::KeyDown(int key) {
  mLastInputUpdateCnt = mUpdateCnt;
  // A key outside the table is not recorded, but is still passed on to the focus widget.
  if (key >= 0 && key < kKeyCount) mKeyDown[key] = true;
  if (mFocusWidget != nullptr) mFocusWidget->KeyDown(key);
  return true;
}

bool WidgetManager::KeyUp(int key) {
  mLastInputUpdateCnt = mUpdateCnt;
  if (key >= 0 && key < kKeyCount) mKeyDown[key] = false;
  // The counterpart of the test in KeyChar: the Tab release is also withheld while Control is
  // down.
  if (key == KEYCODE_TAB && IsKeyDown(KEYCODE_CONTROL)) return true;
  if (mFocusWidget != nullptr) mFocusWidget->KeyUp(key);
  return true;
}

// The old widget is told while no widget has the focus. A widget that does not belong to this
// manager is not accepted, which leaves the focus empty. If the application lacks focus, the
// widget is only remembered and AppGotFocus tells it later.
void WidgetManager::SetFocus(Widget* widget) {
  if (widget == mFocusWidget) return;
  Widget* old = mFocusWidget;
  mFocusWidget = nullptr;
  if (old != nullptr) old->LostFocus();
  if (widget != nullptr && widget->mWidgetManager == this) {
    mFocusWidget = widget;
    if (mHasFocus) widget->GotFocus();
  }
}

// Withdraws the widget from hover, press, focus and the modal role, with the notifications each
// one calls for. A held press ends with button-up calls, so the widget must still be usable here.
void WidgetManager::DisableWidget(Widget* widget) {
  if (widget == nullptr) return;
  if (mOverWidget == widget) LeaveOverWidget();
  if (mLastDownWidget == widget) ReleaseDownWidget();
  if (mFocusWidget == widget) {
    mFocusWidget = nullptr;
    widget->LostFocus();
  }
  if (mBaseModalWidget == widget) mBaseModalWidget = nullptr;
}

void WidgetManager::AppGotFocus() {
  if (mHasFocus) return;
  mHasFocus = true;
  if (mFocusWidget != nullptr) mFocusWidget->GotFocus();
}

void WidgetManager::AppLostFocus() {
  if (!mHasFocus) return;
  mActualDownButtons = 0;
  // Releases for keys still held are sent while the focus widget has not yet been told of the
  // loss. The focus widget itself is kept, so AppGotFocus can return the focus to it.
  for (int key = 0; key < kKeyCount; ++key)
    if (mKeyDown[key]) KeyUp(key);
  mHasFocus = false;
  if (mFocusWidget != nullptr) mFocusWidget->LostFocus();
}

void WidgetManager::SetBaseModal(Widget* widget, const FlagMasks& belowModalFlagsMod) {
  mBaseModalWidget = widget;
  mBelowModalFlagsMod = belowModalFlagsMod;
  // With no modal widget nothing lies below one.
  if (widget == nullptr) return;
  // Hover and press are taken only from widgets below the new modal one, and only if the mask
  // denies them the mouse; the focus is handled likewise by its own flag.
  if (belowModalFlagsMod.removeFlags & WIDGETFLAGS_ALLOW_MOUSE) {
    if (mOverWidget != nullptr && IsBelow(mOverWidget, widget)) LeaveOverWidget();
    if (mLastDownWidget != nullptr && IsBelow(mLastDownWidget, widget)) ReleaseDownWidget();
  }
  if ((belowModalFlagsMod.removeFlags & WIDGETFLAGS_ALLOW_FOCUS) && mFocusWidget != nullptr &&
      IsBelow(mFocusWidget, widget)) {
    Widget* focus = mFocusWidget;
    mFocusWidget = nullptr;
    focus->LostFocus();
  }
}

void WidgetManager::PushModal(Widget* widget, const FlagMasks& belowModalFlagsMod) {
  PreModalInfo info;
  info.baseModalWidget = widget;
  info.prevBaseModalWidget = mBaseModalWidget;
  // The focus is saved before SetBaseModal, which may clear it; PopModal needs this value to give
  // it back.
  info.prevFocusWidget = mFocusWidget;
  info.prevBelowModalFlagsMod = mBelowModalFlagsMod;
  mPreModalInfoList.push_front(info);
  SetBaseModal(widget, belowModalFlagsMod);
}

void WidgetManager::PushModal(Widget* widget) { PushModal(widget, mDefaultBelowModalFlagsMod); }

// Only the widget on top of the stack can be popped; for another one nothing happens.
void WidgetManager::PopModal(Widget* widget) {
  if (mPreModalInfoList.empty() || mPreModalInfoList.front().baseModalWidget != widget) return;
  for (;;) {
    const PreModalInfo info = mPreModalInfoList.front();
    // An entry with no earlier modal widget, yet with others beneath it, arises when that modal
    // widget was dropped by DisableWidget. The loop then unwinds further: push A, disable A, push
    // B, and popping B removes both entries.
    const bool last =
        info.prevBaseModalWidget != nullptr || mPreModalInfoList.size() == 1;
    SetBaseModal(info.prevBaseModalWidget, info.prevBelowModalFlagsMod);
    // The saved focus is restored only if no widget has it by now.
    if (mFocusWidget == nullptr) {
      mFocusWidget = info.prevFocusWidget;
      if (mFocusWidget != nullptr) mFocusWidget->GotFocus();
    }
    mPreModalInfoList.pop_front();
    if (last || mPreModalInfoList.empty()) break;
  }
}

void WidgetManager::SetPopup(Widget* widget) {
  mPopupWidget = widget;
  AddWidget(widget);
}

void WidgetManager::RemovePopup() {
  Widget* popup = mPopupWidget;
  if (popup == nullptr) return;
  // Cleared first, so that a nested RemovePopup during the removal does nothing. The widget is
  // taken out of the tree here, not deleted.
  mPopupWidget = nullptr;
  RemoveWidget(popup);
}

bool WidgetManager::UpdateFrame() {
  WidgetFlagsState state;
  InitFlagsState(state);
  // Counted before the walk, so that widgets see the new frame's number while they update.
  // UpdateFrameF runs between such steps and leaves the count alone.
  ++mUpdateCnt;
  mLastWMUpdateCount = static_cast<uint32_t>(mUpdateCnt);
  UpdateAll(state);
  return mDirty;
}

bool WidgetManager::UpdateFrameF(float fraction) {
  WidgetFlagsState state;
  InitFlagsState(state);
  UpdateAllF(state, fraction);
  return mDirty;
}

void WidgetManager::AddOverlay(Widget* widget, int priority) {
  mDeferredOverlayWidgets.push_back(DeferredOverlay{widget, priority});
  // The lowest queued priority is tracked here because DrawOverlays starts its first round from
  // it.
  if (priority < mMinDeferredOverlayPriority) mMinDeferredOverlayPriority = priority;
}

namespace {

// Walks a widget and its children as DrawAll does, without drawing: at
// (x, y) on the screen, inside clip. Counts the widgets reached and notes
// the count at the last one whose drawing covers all of the screen with
// opaque pixels.
void FindLastCover(Widget* widget, const WidgetManager& manager, WidgetFlagsState& state, int x, int y, Rect clip,
                   const Rect& screen, int& cover) {
  const uint32_t savedFlags = state.flags;
  // The flags are restored on the way out because they hold for one subtree. The modal mark and
  // the count are left changed, since they run on through the whole traversal.
  const uint32_t savedBelowModal = state.belowModalFlags;
  state.flags = widget->mWidgetFlagsMod.Apply(state.flags);
  state.belowModalFlags = widget->mWidgetFlagsMod.Apply(state.belowModalFlags);
  const uint32_t flags = state.Current();
  if (widget->mClip && (flags & WIDGETFLAGS_CLIP)) clip = clip.Intersection(Rect(x, y, widget->mWidth, widget->mHeight));
  // The count has to advance for the same widgets as in DrawAll, or firstShown would name a
  // different widget there.
  const int at = state.reached++;
  Rect area;
  if ((flags & WIDGETFLAGS_DRAW) && widget->DrawsOpaque(area)) {
    const Rect covered = Rect(x + area.x, y + area.y, area.width, area.height).Intersection(clip);
    // All four edges must be reached after clipping: on an 800 by 600 screen, an area of 800 by
    // 599 is no cover. Later covers overwrite earlier ones, so if widgets 1 and 4 both qualify,
    // the result is 4.
    if (covered.x <= screen.x && covered.y <= screen.y && covered.x + covered.width >= screen.x + screen.width &&
        covered.y + covered.height >= screen.y + screen.height)
      cover = at;
  }
  for (Widget* child : widget->mWidgets) {
    if (!child->mVisible) continue;
    if (child == manager.mBaseModalWidget) state.isAboveModal = true;
    FindLastCover(child, manager, state, x + child->mX, y + child->mY, clip, screen, cover);
  }
  state.flags = savedFlags;
  state.belowModalFlags = savedBelowModal;
}

}  // namespace

// Zero means that nothing is skipped, which is also the answer without an image.
int WidgetManager::FirstShownWidget() const {
  if (mImage == nullptr) return 0;
  WidgetFlagsState state;
  InitFlagsState(state);
  const Rect screen(0, 0, mImage->GetWidth(), mImage->GetHeight());
  int cover = 0;
  for (Widget* widget : mWidgets) {
    // Tested before the skip below, because a modal widget that is clean or invisible still
    // divides the order. The same order and skip are used in DrawDirtyWidgets, which keeps the two
    // counts in step.
    if (widget == mBaseModalWidget) state.isAboveModal = true;
    if (!widget->mDirty || !widget->mVisible) continue;
    FindLastCover(widget, *this, state, widget->mX - mMouseDestRect.x, widget->mY - mMouseDestRect.y, screen, screen,
                  cover);
  }
  return cover;
}

bool WidgetManager::DrawDirtyWidgets() {
  WidgetFlagsState state;
  InitFlagsState(state);
  int dirtyCount = 0;
  for (Widget* widget : mWidgets)
    if (widget->mDirty) ++dirtyCount;
  // The manager's own mark stands for "something below is dirty".
  mDirty = false;

  mDeferredOverlayWidgets.clear();
  mMinDeferredOverlayPriority = INT_MAX;

  // The frame is held against the last one and only what changed is drawn.
  auto* recorded = dirtyCount > 0 ? dynamic_cast<RecordedScreenImage*>(mImage) : nullptr;
  if (recorded != nullptr) recorded->BeginFrame();
  Graphics g(mImage);
  mCurG = &g;
  bool drewStuff = false;
  if (dirtyCount > 0) {
    // What a later widget covers whole is not drawn.
    state.firstShown = FirstShownWidget();
    const bool accelerated = mApp != nullptr && mApp->Is3DAccelerated();
    Graphics screenG(g);
    screenG.Translate(-mMouseDestRect.x, -mMouseDestRect.y);
    for (auto it = mWidgets.begin(); it != mWidgets.end();) {
      // The iterator moves on before the widget is drawn, so the widget may take itself out of the
      // list.
      Widget* widget = *it++;
      if (widget == mBaseModalWidget) state.isAboveModal = true;
      if (!widget->mDirty || !widget->mVisible) continue;
      // Each widget gets its own copy, so that its offset and drawing settings do not carry over
      // to the next.
      Graphics widgetG(screenG);
      widgetG.Translate(widget->mX, widget->mY);
      widgetG.SetFastStretch(!accelerated);
      widgetG.SetLinearFilter(accelerated);
      widget->DrawAll(state, &widgetG);
      widget->mDirty = false;
      drewStuff = true;
    }
  }
  // Draws what the walk left queued. It needs mCurG, which is reset right after because it points
  // to a local object.
  DrawOverlays(INT_MAX);
  mCurG = nullptr;
  if (recorded != nullptr) recorded->EndFrame();
  return drewStuff;
}

// Draws the visible top-level widgets whether dirty or not and leaves their marks as they are.
// firstShown stays 0, so none is skipped as covered, and the destination offset is not applied.
void WidgetManager::DrawWidgetsTo(Graphics* g) {
  WidgetFlagsState state;
  InitFlagsState(state);
  mCurG = g;
  for (auto it = mWidgets.begin(); it != mWidgets.end();) {
    Widget* widget = *it++;
    if (widget == mBaseModalWidget) state.isAboveModal = true;
    if (!widget->mVisible) continue;
    Graphics widgetG(*g);
    widgetG.SetFastStretch(true);
    widgetG.Translate(widget->mX, widget->mY);
    widget->DrawAll(state, &widgetG);
  }
  mCurG = nullptr;
}

// Each round draws the overlays of the lowest priority and finds the next lowest on the way. The
// limit is tested after a round, so the first one runs whatever the limit is. With priorities 1,
// 3, 1 and limit 3, both of priority 1 are drawn and 3 stays queued as the new minimum.
void WidgetManager::DrawOverlays(int limit) {
  if (mCurG == nullptr) return;
  while (!mDeferredOverlayWidgets.empty()) {
    const int priority = mMinDeferredOverlayPriority;
    int nextLowest = INT_MAX;
    for (auto it = mDeferredOverlayWidgets.begin(); it != mDeferredOverlayWidgets.end();) {
      if (it->priority == priority) {
        Widget* widget = it->widget;
        // Taken out of the queue before it is drawn, so one request is drawn once.
        it = mDeferredOverlayWidgets.erase(it);
        Graphics overlayG(*mCurG);
        overlayG.Translate(-mMouseDestRect.x, -mMouseDestRect.y);
        overlayG.Translate(widget->mX, widget->mY);
        overlayG.SetFastStretch(!overlayG.GetLinearFilter());
        widget->DrawOverlay(&overlayG, priority);
      } else {
        if (it->priority < nextLowest) nextLowest = it->priority;
        ++it;
      }
    }
    mMinDeferredOverlayPriority = nextLowest;
    if (mDeferredOverlayWidgets.empty()) break;
    if (nextLowest >= limit) break;
  }
  // With the queue empty, the minimum returns to its start value so that the next overlay added
  // can lower it.
  if (mDeferredOverlayWidgets.empty()) mMinDeferredOverlayPriority = INT_MAX;
}

}  // namespace Kivo
