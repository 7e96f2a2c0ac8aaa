#pragma once

// The root of the widget tree and the entry point of its input and drawing:
// routes mouse events by hit testing and capture, tracks enter and leave,
// keeps the keyboard focus and the modal stack, and draws the dirty
// top-level widgets into the screen image.

#include <climits>
#include <cstdint>
#include <list>

#include "framework/widgets/WidgetContainer.h"

namespace Kivo {

class Image;
class WidgetAppServices;

class WidgetManager : public WidgetContainer {
 public:
  // One record of the modal stack.
  struct PreModalInfo {
    Widget* baseModalWidget = nullptr;
    Widget* prevBaseModalWidget = nullptr;
    Widget* prevFocusWidget = nullptr;
    FlagMasks prevBelowModalFlagsMod;
  };

  // A widget whose overlay waits for its priority.
  struct DeferredOverlay {
    Widget* widget = nullptr;
    int priority = 0;
  };

  static constexpr int kKeyCount = 255;
  static constexpr uint32_t kBaseFlags = WIDGETFLAGS_UPDATE | WIDGETFLAGS_DRAW | WIDGETFLAGS_CLIP |
                                         WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS;

  explicit WidgetManager(WidgetAppServices* app);
  ~WidgetManager() override;

  void DisableWidget(Widget* widget) override;
  void SetFocus(Widget* widget) override;

  // Set-up and mapping.
  void SetMouseRects(const Rect& destination, const Rect& source);
  void RemapMouse(int& x, int& y) const;

  // Flags.
  uint32_t GetWidgetFlags() const;
  void InitFlagsState(WidgetFlagsState& state) const;

  // Hit testing; the local position of the hit goes to the out arguments.
  Widget* HitTestAny(int x, int y, int* localX, int* localY);
  Widget* HitTest(int x, int y, int* localX, int* localY);

  // Mouse input in virtual-screen coordinates.
  bool MouseMove(int x, int y);
  bool MouseDrag(int x, int y);
  bool MouseDown(int x, int y, int clickCode);
  bool MouseUp(int x, int y, int clickCode);
  bool MouseLeftWindow(int x, int y);
  void MouseWheel(int delta);
  void SetMousePosition(int x, int y);
  void RecheckMouse();
  bool LeftButtonHeld() const;
  void ReleaseDownWidget();

  // Keys.
  bool KeyChar(char16_t c);
  bool KeyDown(int key);
  bool KeyUp(int key);

  // Activation of the application window.
  void AppGotFocus();
  void AppLostFocus();

  // Modality and popups.
  void PushModal(Widget* widget, const FlagMasks& belowModalFlagsMod);
  void PushModal(Widget* widget);
  void PopModal(Widget* widget);
  void SetPopup(Widget* widget);
  void RemovePopup();

  // Frames and drawing.
  bool UpdateFrame();
  bool UpdateFrameF(float fraction);
  bool DrawDirtyWidgets();
  // The drawing traversal's count at the last widget whose drawing covers
  // the whole screen image with opaque pixels, 0 when none does: the
  // widgets it reaches before that one are not drawn.
  int FirstShownWidget() const;
  void DrawWidgetsTo(Graphics* g);
  void AddOverlay(Widget* widget, int priority);
  void DrawOverlays(int limit);

  bool IsKeyDown(int key) const { return key >= 0 && key < kKeyCount && mKeyDown[key]; }

  Widget* mDefaultTab = nullptr;  // receives Tab while Ctrl is held
  Graphics* mCurG = nullptr;
  WidgetAppServices* mApp = nullptr;
  Image* mImage = nullptr;  // the screen image
  Widget* mPopupWidget = nullptr;
  std::list<DeferredOverlay> mDeferredOverlayWidgets;
  int mMinDeferredOverlayPriority = INT_MAX;
  bool mHasFocus = true;
  Widget* mFocusWidget = nullptr;
  Widget* mLastDownWidget = nullptr;
  Widget* mOverWidget = nullptr;
  Widget* mBaseModalWidget = nullptr;
  FlagMasks mLostFocusFlagsMod;
  FlagMasks mBelowModalFlagsMod;
  FlagMasks mDefaultBelowModalFlagsMod{0, WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS};
  std::list<PreModalInfo> mPreModalInfoList;  // newest first
  Rect mMouseDestRect;
  Rect mMouseSourceRect;
  bool mMouseIn = false;
  int mLastMouseX = 0;
  int mLastMouseY = 0;
  uint32_t mDownButtons = 0;
  uint32_t mActualDownButtons = 0;
  int mLastInputUpdateCnt = 0;
  bool mKeyDown[kKeyCount] = {};
  uint32_t mWidgetFlags = kBaseFlags;

 private:
  Widget* HitTestHelper(WidgetContainer* container, int x, int y, uint32_t flags, int* localX,
                        int* localY);
  void EnterWidget(Widget* widget);
  void LeaveOverWidget();
  void ReleaseHeldButtons(Widget* widget, uint32_t buttons);
  void SetBaseModal(Widget* widget, const FlagMasks& belowModalFlagsMod);
  static uint32_t ClickCodeBit(int clickCode);
};

}  // namespace Kivo
