/*
 * Keeps child widgets in z order and walks the tree to update, draw and mark what needs redrawing.
 * The list runs from back to front, so later children paint over earlier ones. Dirty marks climb
 * to the top container, which spreads them to overlapping children, and DrawAll clears them on the
 * children it passes. The walks hand one WidgetFlagsState down the tree; UpdateAll, UpdateAllF and
 * DrawAll apply the container's flag changes and restore the old flags before returning. Removal
 * and reordering adjust mUpdateIterator, so the child list may change during an update.
 */
#include "framework/widgets/WidgetContainer.h"

#include <algorithm>
#include <iterator>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

namespace Kivo {

WidgetContainer::WidgetContainer() : mUpdateIterator(mWidgets.end()) {}

// The list holds plain pointers, so children are not deleted here; RemoveAllWidgets can do that.
WidgetContainer::~WidgetContainer() = default;

Rect WidgetContainer::GetRect() { return Rect(mX, mY, mWidth, mHeight); }

bool WidgetContainer::Intersects(WidgetContainer* other) {
  return GetRect().Intersects(other->GetRect());
}

WidgetContainer::WidgetList::iterator WidgetContainer::Find(Widget* widget) {
  return std::find(mWidgets.begin(), mWidgets.end(), widget);
}

// Keeps the list sorted by mZOrder, with start deciding the place among equal keys. For keys 0, 0,
// 5 a new 0 goes first when started from begin() and after the second 0 when started from end().
void WidgetContainer::InsertWidgetHelper(WidgetList::iterator start, Widget* widget) {
  const int32_t key = widget->mZOrder;
  auto p = start;
  // Forward: the first child whose key is not smaller, unless a smaller key
  // stands right before it.
  while (p != mWidgets.end()) {
    if ((*p)->mZOrder >= key) {
      if (p == mWidgets.begin() || (*std::prev(p))->mZOrder <= key) {
        mWidgets.insert(p, widget);
        return;
      }
      break;
    }
    ++p;
  }
  // Backward: after the last child whose key is not larger.
  for (;;) {
    if (p == mWidgets.begin()) {
      mWidgets.insert(mWidgets.begin(), widget);
      return;
    }
    --p;
    if (key >= (*p)->mZOrder) break;
  }
  mWidgets.insert(std::next(p), widget);
}

// Null and children already present are ignored. The new child lands in front of those with the
// same key. A widget held by another container has to be removed there first, since mParent is
// overwritten here.
void WidgetContainer::AddWidget(Widget* widget) {
  if (widget == nullptr || Find(widget) != mWidgets.end()) return;
  InsertWidgetHelper(mWidgets.end(), widget);
  // Both links are set before the calls below: the manager is passed on to descendants, and
  // marking dirty climbs through mParent.
  widget->mWidgetManager = mWidgetManager;
  widget->mParent = this;
  if (mWidgetManager != nullptr) {
    widget->AddedToManager(mWidgetManager);
    widget->MarkDirtyFull();
    mWidgetManager->RecheckMouse();
  }
  MarkDirty();
}

// Runs depth first, so descendants are detached before their parent. The manager pointer is
// cleared last because the steps before it still use the manager.
void WidgetContainer::DetachFromManager(Widget* widget) {
  WidgetManager* manager = widget->mWidgetManager;
  if (manager == nullptr) return;
  for (Widget* child : widget->mWidgets) DetachFromManager(child);
  manager->DisableWidget(widget);
  // The manager's saved modal states may name this widget as the one to return to; without this
  // they would keep a pointer to a widget the caller may delete.
  for (WidgetManager::PreModalInfo& info : manager->mPreModalInfoList) {
    if (info.prevBaseModalWidget == widget) info.prevBaseModalWidget = nullptr;
    if (info.prevFocusWidget == widget) info.prevFocusWidget = nullptr;
  }
  widget->RemovedFromManager(manager);
  // Relies on mParent, which RemoveWidget clears afterwards, to have the area the widget covered
  // redrawn.
  widget->MarkDirtyFull_Child(widget);
  widget->mWidgetManager = nullptr;
}

// Unlinks the child without deleting it; the caller keeps responsibility for it.
void WidgetContainer::RemoveWidget(Widget* widget) {
  auto it = Find(widget);
  if (it == mWidgets.end()) return;
  DetachFromManager(widget);
  widget->mParent = nullptr;
  // The detaching above may have reordered the list; look the child up again.
  it = Find(widget);
  if (it == mWidgets.end()) return;
  // When the child being updated is removed, the walk moves to its successor and the flag stops
  // the loop from stepping again. With A, B and C, where B removes itself, C is still visited.
  if (it == mUpdateIterator) {
    ++mUpdateIterator;
    mUpdateIteratorModified = true;
  }
  mWidgets.erase(it);
}

bool WidgetContainer::HasWidget(Widget* widget) { return Find(widget) != mWidgets.end(); }

void WidgetContainer::DisableWidget(Widget*) {}

void WidgetContainer::RemoveAllWidgets(bool deleteWidgets, bool recursive) {
  // Takes the front child each time instead of iterating, as RemoveWidget changes the list.
  while (!mWidgets.empty()) {
    Widget* child = mWidgets.front();
    RemoveWidget(child);
    // Must come before the delete, while the child can still be reached. Without recursive,
    // grandchildren stay linked to their parent and are not deleted.
    if (recursive) child->RemoveAllWidgets(deleteWidgets, recursive);
    if (deleteWidgets) delete child;
  }
}

void WidgetContainer::SetFocus(Widget*) {}

// Searches depth first in drawing order, a parent before its children; whichever of the two turns
// up first is the lower. The found flag separates "b came first" from "neither is here", as both
// return false.
bool WidgetContainer::IsBelowHelper(Widget* a, Widget* b, bool* found) {
  for (Widget* child : mWidgets) {
    if (child == a) {
      *found = true;
      return true;
    }
    if (child == b) {
      *found = true;
      return false;
    }
    const bool below = child->IsBelowHelper(a, b, found);
    if (*found) return below;
  }
  return false;
}

bool WidgetContainer::IsBelow(Widget* a, Widget* b) {
  bool found = false;
  return IsBelowHelper(a, b, &found);
}

void WidgetContainer::MarkAllDirty() {
  MarkDirty();
  for (Widget* child : mWidgets) {
    // Setting the flag directly makes MarkDirty_Child return early for this child, which skips the
    // overlap search; each child is being marked anyway.
    child->mDirty = true;
    child->MarkAllDirty();
  }
}

// Takes the child out for reinsertion, leaving its parent and manager links alone. The update walk
// is moved on just as in RemoveWidget.
WidgetContainer::WidgetList::iterator WidgetContainer::EraseForMove(WidgetList::iterator it) {
  if (it == mUpdateIterator) {
    ++mUpdateIterator;
    mUpdateIteratorModified = true;
  }
  return mWidgets.erase(it);
}

// The child goes in front of those with the same or a smaller mZOrder; children with a larger key
// stay above it.
void WidgetContainer::BringToFront(Widget* child) {
  auto it = Find(child);
  if (it == mWidgets.end()) return;
  EraseForMove(it);
  InsertWidgetHelper(mWidgets.end(), child);
  child->ZOrderChanged();
}

void WidgetContainer::BringToBack(Widget* child) {
  auto it = Find(child);
  if (it == mWidgets.end()) return;
  EraseForMove(it);
  InsertWidgetHelper(mWidgets.begin(), child);
  child->ZOrderChanged();
}

// The z key outranks the reference: the child lands right behind it only where the sort order
// allows. A reference that is not in this container gives end(), so the child goes as far forward
// as its key permits.
void WidgetContainer::PutBehind(Widget* child, Widget* reference) {
  auto it = Find(child);
  if (it == mWidgets.end()) return;
  EraseForMove(it);
  InsertWidgetHelper(Find(reference), child);
  child->ZOrderChanged();
}

void WidgetContainer::PutInFront(Widget* child, Widget* reference) {
  auto it = Find(child);
  if (it == mWidgets.end()) return;
  EraseForMove(it);
  auto ref = Find(reference);
  // The search starts one past the reference, so that with equal keys the child lands directly
  // after it.
  if (ref != mWidgets.end()) ++ref;
  InsertWidgetHelper(ref, child);
  child->ZOrderChanged();
}

// Adds up the offsets along the parents: a child at 10, 5 in a container at 100, 50 gives 110, 55.
IntPoint WidgetContainer::GetAbsPos() {
  if (mParent == nullptr) return IntPoint{mX, mY};
  IntPoint p = mParent->GetAbsPos();
  return IntPoint{p.x + mX, p.y + mY};
}

// The cast holds because AddWidget, which sets mParent, takes a Widget; a container with a parent
// is therefore one. At the top the mark ends in mDirty.
void WidgetContainer::MarkDirty() {
  if (mParent != nullptr)
    mParent->MarkDirty_Child(static_cast<Widget*>(this));
  else
    mDirty = true;
}

void WidgetContainer::MarkDirtyFull() {
  if (mParent != nullptr)
    mParent->MarkDirtyFull_Child(static_cast<Widget*>(this));
  else
    mDirty = true;
}

void WidgetContainer::MarkDirty_Child(Widget* child) {
  // A child already marked ends the recursion, which is why the flag is set before the overlap
  // search: two overlapping widgets would otherwise mark each other without end.
  if (child->mDirty) return;
  MarkDirty();
  child->mDirty = true;
  // Overlaps are looked for in the top container alone; lower containers have passed the mark up
  // by now.
  if (mParent != nullptr) return;
  // What lies beneath shows through a translucent child and must be drawn again first.
  if (child->mTranslucent) {
    MarkDirtyFull_Child(child);
    return;
  }
  auto it = Find(child);
  if (it == mWidgets.end()) return;
  // Later children paint over this one, so those that overlap it have to be drawn again after it.
  for (++it; it != mWidgets.end(); ++it) {
    Widget* above = *it;
    if (above->mVisible && above->Intersects(child)) MarkDirty_Child(above);
  }
}

void WidgetContainer::MarkDirtyFull_Child(Widget* child) {
  MarkDirtyFull();
  child->mDirty = true;
  if (mParent != nullptr) return;
  auto pos = Find(child);
  if (pos == mWidgets.end()) return;

  // Just the part inside this container counts, so an opaque widget need not cover what hangs over
  // the edge.
  const Rect area = child->GetRect().Intersection(Rect(0, 0, mWidth, mHeight));
  // The last column inside the area: x 10 with width 20 gives 29, matching the exclusive far edge
  // in Contains.
  const int right = area.x + area.width - 1;
  const int bottom = area.y + area.height - 1;
  // Downward to the first opaque widget that covers the child.
  for (auto it = pos; it != mWidgets.begin();) {
    --it;
    Widget* below = *it;
    if (!below->mVisible) continue;
    // Holding two opposite corners is enough to cover a rectangle. Nothing below such an opaque
    // widget can show, so the search stops there.
    if (!below->mHasTransparencies && !below->mTranslucent && below->Contains(area.x, area.y) &&
        below->Contains(right, bottom)) {
      below->MarkDirty();
      break;
    }
    if (below->Intersects(child)) MarkDirty_Child(below);
  }
  // Upward from the child itself.
  for (auto it = pos; it != mWidgets.end(); ++it) {
    Widget* above = *it;
    if (above->mVisible && above->Intersects(child)) MarkDirty_Child(above);
  }
}

void WidgetContainer::AddedToManager(WidgetManager* manager) {
  for (Widget* child : mWidgets) {
    // Set before the child's own call so that the child already knows its manager while it passes
    // it on.
    child->mWidgetManager = manager;
    child->AddedToManager(manager);
  }
  MarkDirty();
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager) {
  for (Widget* child : mWidgets) {
    manager->DisableWidget(child);
    child->RemovedFromManager(manager);
    child->mWidgetManager = nullptr;
  }
  // Keeps the manager from holding on to a popup that has left it.
  if (manager->mPopupWidget == this) manager->mPopupWidget = nullptr;
}

void WidgetContainer::Update() { ++mUpdateCnt; }

void WidgetContainer::UpdateAll(WidgetFlagsState& state) {
  const uint32_t savedFlags = state.flags;
  const uint32_t savedBelowModal = state.belowModalFlags;
  state.flags = mWidgetFlagsMod.Apply(state.flags);
  state.belowModalFlags = mWidgetFlagsMod.Apply(state.belowModalFlags);

  const uint32_t flags = state.Current();
  if (flags & WIDGETFLAGS_MARK_DIRTY) MarkDirty();

  WidgetManager* manager = mWidgetManager;
  if (manager != nullptr) {
    // A child brought to the front during the walk is reached twice in one pass; comparing the
    // manager's count keeps Update to one run for it.
    if ((flags & WIDGETFLAGS_UPDATE) &&
        mLastWMUpdateCount != static_cast<uint32_t>(manager->mUpdateCnt)) {
      mLastWMUpdateCount = static_cast<uint32_t>(manager->mUpdateCnt);
      Update();
    }
    mUpdateIterator = mWidgets.begin();
    while (mUpdateIterator != mWidgets.end()) {
      mUpdateIteratorModified = false;
      Widget* child = *mUpdateIterator;
      // Unlike the flags, isAboveModal is not restored on return, so the modal widget and what is
      // visited after it, in outer containers too, count as above.
      if (child == manager->mBaseModalWidget) state.isAboveModal = true;
      child->UpdateAll(state);
      if (!mUpdateIteratorModified) ++mUpdateIterator;
    }
    mUpdateIteratorModified = false;
  }

  state.flags = savedFlags;
  state.belowModalFlags = savedBelowModal;
}

void WidgetContainer::UpdateF(float) {}

// The same walk as UpdateAll with the same care for removed children, but it also visits them
// without a manager.
void WidgetContainer::UpdateAllF(WidgetFlagsState& state, float fraction) {
  const uint32_t savedFlags = state.flags;
  const uint32_t savedBelowModal = state.belowModalFlags;
  state.flags = mWidgetFlagsMod.Apply(state.flags);
  state.belowModalFlags = mWidgetFlagsMod.Apply(state.belowModalFlags);

  if (state.Current() & WIDGETFLAGS_UPDATE) UpdateF(fraction);

  mUpdateIterator = mWidgets.begin();
  while (mUpdateIterator != mWidgets.end()) {
    mUpdateIteratorModified = false;
    Widget* child = *mUpdateIterator;
    if (mWidgetManager != nullptr && child == mWidgetManager->mBaseModalWidget)
      state.isAboveModal = true;
    child->UpdateAllF(state, fraction);
    if (!mUpdateIteratorModified) ++mUpdateIterator;
  }
  mUpdateIteratorModified = false;

  state.flags = savedFlags;
  state.belowModalFlags = savedBelowModal;
}

void WidgetContainer::Draw(Graphics*) {}

namespace {

// The child clips its drawing to its rectangle, which lies wholly outside
// what g may draw on: neither it nor anything below it draws a pixel.
bool ClippedToNothing(const Graphics& g, const WidgetContainer& child, const WidgetFlagsState& state) {
  // With a scale in force the plain offset below would not give the child's place, so such a child
  // is drawn the usual way.
  if (!child.mClip || g.scaleX != 1.0f || g.scaleY != 1.0f) return false;
  // Works out the flags the child's own DrawAll would arrive at. The caller must have set
  // isAboveModal for this child already.
  const uint32_t flags = child.mWidgetFlagsMod.Apply(state.isAboveModal ? state.flags : state.belowModalFlags);
  if ((flags & WIDGETFLAGS_CLIP) == 0) return false;
  // Where the child's DrawAll would clip to, as the translated copy of g
  // computes it.
  const float tx = g.transX + static_cast<float>(child.mX);
  const float ty = g.transY + static_cast<float>(child.mY);
  const Rect own(TruncToInt(static_cast<double>(tx)), TruncToInt(static_cast<double>(ty)), child.mWidth,
                 child.mHeight);
  const Rect shown = g.clipRect.Intersection(own);
  return shown.width <= 0 || shown.height <= 0;
}

}  // namespace

void WidgetContainer::DrawAll(WidgetFlagsState& state, Graphics* g) {
  WidgetManager* manager = mWidgetManager;
  // Overlays deferred with a lower priority are drawn now, so they end up beneath this container.
  if (manager != nullptr && manager->mMinDeferredOverlayPriority < mPriority)
    manager->DrawOverlays(mPriority);

  const uint32_t savedFlags = state.flags;
  const uint32_t savedBelowModal = state.belowModalFlags;
  state.flags = mWidgetFlagsMod.Apply(state.flags);
  state.belowModalFlags = mWidgetFlagsMod.Apply(state.belowModalFlags);
  const uint32_t flags = state.Current();

  if (mClip && (flags & WIDGETFLAGS_CLIP)) g->ClipRect(0, 0, mWidth, mHeight);
  // Counts containers in drawing order; those before firstShown skip their own Draw, but their
  // children are still visited.
  const bool shown = state.reached++ >= state.firstShown;

  if (mWidgets.empty()) {
    if ((flags & WIDGETFLAGS_DRAW) && shown) Draw(g);
  } else {
    if ((flags & WIDGETFLAGS_DRAW) && shown) {
      // The children's copies are made from g afterwards, so changes Draw makes to its state must
      // not reach them.
      g->PushState();
      Draw(g);
      g->PopState();
    }
    for (Widget* child : mWidgets) {
      if (!child->mVisible) continue;
      if (manager != nullptr && child == manager->mBaseModalWidget) state.isAboveModal = true;
      if (ClippedToNothing(*g, *child, state)) {
        // Off the visible part (a list's plate scrolled away): nothing of
        // it would reach the screen.
        child->PassWithoutDrawing(state);
        child->mDirty = false;
        continue;
      }
      // Each child gets its own copy, which keeps its offset and clip away from its siblings.
      Graphics childG(*g);
      childG.Translate(child->mX, child->mY);
      child->DrawAll(state, &childG);
      child->mDirty = false;
    }
  }

  state.flags = savedFlags;
  state.belowModalFlags = savedBelowModal;
}

// Does the bookkeeping of DrawAll without painting: overlays, the reached count and isAboveModal
// move on as if the subtree had been drawn. Otherwise later widgets would be compared with
// firstShown at the wrong count.
void WidgetContainer::PassWithoutDrawing(WidgetFlagsState& state) {
  WidgetManager* manager = mWidgetManager;
  if (manager != nullptr && manager->mMinDeferredOverlayPriority < mPriority)
    manager->DrawOverlays(mPriority);
  ++state.reached;
  for (Widget* child : mWidgets) {
    if (!child->mVisible) continue;
    if (manager != nullptr && child == manager->mBaseModalWidget) state.isAboveModal = true;
    child->PassWithoutDrawing(state);
    child->mDirty = false;
  }
}

bool WidgetContainer::DrawsOpaque(Rect&) { return false; }

void WidgetContainer::SysColorChangedAll() {
  SysColorChanged();
  for (Widget* child : mWidgets) child->SysColorChangedAll();
}

void WidgetContainer::SysColorChanged() {}

}  // namespace Kivo
