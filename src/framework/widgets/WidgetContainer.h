#pragma once

// The base of every node of the widget tree: children in z-order, dirty
// marking, the per-frame update and drawing walks, and the geometric
// questions. The widget manager is itself a container and the tree's root.

#include <cstdint>
#include <list>

#include "framework/graphics/Rect.h"

namespace Kivo {

class Graphics;
class Widget;
class WidgetManager;

// Bits of the flags computed while walking down the tree.
enum WidgetFlags : uint32_t {
  WIDGETFLAGS_UPDATE = 1,        // Update and UpdateF run
  WIDGETFLAGS_MARK_DIRTY = 2,    // marked dirty on every update
  WIDGETFLAGS_DRAW = 4,          // Draw runs
  WIDGETFLAGS_CLIP = 8,          // drawing is clipped to the rectangle
  WIDGETFLAGS_ALLOW_MOUSE = 16,  // takes part in hit testing
  WIDGETFLAGS_ALLOW_FOCUS = 32,  // may keep the focus below a modal widget
};

// What a container adds to and removes from the flags it receives.
struct FlagMasks {
  uint32_t addFlags = 0;
  uint32_t removeFlags = 0;

  uint32_t Apply(uint32_t flags) const { return (flags | addFlags) & ~removeFlags; }
};

// The state carried down a traversal.
struct WidgetFlagsState {
  uint32_t flags = 0;            // for widgets at or above the modal widget
  uint32_t belowModalFlags = 0;  // for widgets below the modal widget
  bool isAboveModal = true;      // the traversal has passed the modal widget
  // The drawing traversal's count of the widgets it has reached; those
  // reached before firstShown are not drawn (a later one covers them).
  int reached = 0;
  int firstShown = 0;

  uint32_t Current() const { return isAboveModal ? flags : belowModalFlags; }
};

class WidgetContainer {
 public:
  using WidgetList = std::list<Widget*>;

  WidgetContainer();
  WidgetContainer(const WidgetContainer&) = delete;
  WidgetContainer& operator=(const WidgetContainer&) = delete;

  // The virtual operations keep the order in which the widgets of every layer
  // override them.
  virtual ~WidgetContainer();
  virtual Rect GetRect();
  virtual bool Intersects(WidgetContainer* other);
  virtual void AddWidget(Widget* widget);
  virtual void RemoveWidget(Widget* widget);
  virtual bool HasWidget(Widget* widget);
  virtual void DisableWidget(Widget* widget);
  virtual void RemoveAllWidgets(bool deleteWidgets = false, bool recursive = false);
  virtual void SetFocus(Widget* widget);
  virtual bool IsBelow(Widget* a, Widget* b);
  virtual void MarkAllDirty();
  virtual void BringToFront(Widget* child);
  virtual void BringToBack(Widget* child);
  virtual void PutBehind(Widget* child, Widget* reference);
  virtual void PutInFront(Widget* child, Widget* reference);
  virtual IntPoint GetAbsPos();
  virtual void MarkDirty_Child(Widget* child);
  virtual void MarkDirty();
  virtual void MarkDirtyFull_Child(Widget* child);
  virtual void MarkDirtyFull();
  virtual void AddedToManager(WidgetManager* manager);
  virtual void RemovedFromManager(WidgetManager* manager);
  virtual void Update();
  virtual void UpdateAll(WidgetFlagsState& state);
  virtual void UpdateF(float fraction);
  virtual void UpdateAllF(WidgetFlagsState& state, float fraction);
  virtual void Draw(Graphics* g);
  virtual void DrawAll(WidgetFlagsState& state, Graphics* g);
  // True when Draw covers area (in the widget's own coordinates) with opaque
  // pixels whatever lay there: nothing drawn before it there shows. When
  // that is the whole screen, the widgets before it are not drawn at all
  // (nor do they defer overlays).
  virtual bool DrawsOpaque(Rect& area);
  virtual void SysColorChangedAll();
  virtual void SysColorChanged();

  const WidgetList& GetChildren() const { return mWidgets; }

  // What DrawAll does for this widget and the visible ones below it apart
  // from drawing: the overlays due before it, the modal mark, the count of
  // widgets reached and the children's dirty flags.  Used for a widget whose
  // drawing is clipped to nothing, which would draw no pixel.
  void PassWithoutDrawing(WidgetFlagsState& state);

  WidgetList mWidgets;
  WidgetManager* mWidgetManager = nullptr;
  WidgetContainer* mParent = nullptr;
  bool mUpdateIteratorModified = false;
  WidgetList::iterator mUpdateIterator;
  uint32_t mLastWMUpdateCount = 0;
  int32_t mUpdateCnt = 0;
  bool mDirty = false;
  int32_t mX = 0;
  int32_t mY = 0;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  bool mTranslucent = false;
  bool mClip = true;
  FlagMasks mWidgetFlagsMod;
  int32_t mPriority = 0;  // overlay priority
  int32_t mZOrder = 0;

 protected:
  // Places a child by its z-order key, starting the search at `start`.
  void InsertWidgetHelper(WidgetList::iterator start, Widget* widget);
  // Takes a child out of the list for a move, keeping an update walk in
  // progress on track.
  WidgetList::iterator EraseForMove(WidgetList::iterator it);
  // Removes a subtree from its manager, children first.
  void DetachFromManager(Widget* widget);
  bool IsBelowHelper(Widget* a, Widget* b, bool* found);
  WidgetList::iterator Find(Widget* widget);

  friend class WidgetManager;
};

}  // namespace Kivo
