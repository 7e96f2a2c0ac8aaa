#pragma once

// A visible, interactive node of the widget tree: visibility, enabled state,
// focus and mouse flags, a colour table, insets, tab neighbours, the
// notifications of the widget manager and a few text helpers.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/widgets/WidgetContainer.h"

namespace Kivo {

class Font;
class Image;

struct Insets {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Key codes the widgets look at.
enum WidgetKeyCode : int {
  KEYCODE_BACK = 8,
  KEYCODE_TAB = 9,
  KEYCODE_RETURN = 13,
  KEYCODE_SHIFT = 16,
  KEYCODE_CONTROL = 17,
  KEYCODE_END = 35,
  KEYCODE_HOME = 36,
  KEYCODE_LEFT = 37,
  KEYCODE_RIGHT = 39,
  KEYCODE_DELETE = 46,
};

// Application cursors the widgets select.
enum WidgetCursor : int {
  CURSOR_POINTER = 0,
  CURSOR_HAND = 1,
  CURSOR_DRAGGING = 2,
  CURSOR_TEXT = 3,
};

// The older click code: n > 0 left button with n clicks, -n right button,
// 3 the middle button with one click.
int ClickCodeButton(int clickCode);
int ClickCodeCount(int clickCode);

class Widget : public WidgetContainer {
 public:
  Widget();
  ~Widget() override;

  virtual void ZOrderChanged();
  virtual void SetVisible(bool visible);
  // Each row of `colors` holds red, green, blue, alpha.
  virtual void SetColors(const int colors[][4], int count);
  // Each row of `colors` holds red, green, blue; alpha is 255.
  virtual void SetColorsRGB(const int colors[][3], int count);
  virtual void SetColor(int index, const Color& color);
  virtual Color GetColor(int index, const Color& defaultColor);
  virtual Color GetColorOrBlack(int index);
  virtual void SetDisabled(bool disabled);
  virtual void ShowHandCursor(bool on);
  virtual void ResizeRect(const Rect& rect);
  virtual void Resize(int x, int y, int width, int height);
  virtual void Move(int x, int y);
  virtual bool WantsFocus();
  virtual void DrawOverlay(Graphics* g, int priority);
  virtual void DrawOverlay(Graphics* g);
  virtual void GotFocus();
  virtual void LostFocus();
  virtual void KeyChar(char16_t c);
  virtual void KeyDown(int key);
  virtual void KeyUp(int key);
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  virtual void OnMouseMove(int x, int y);
  virtual void OnMouseDown(int x, int y, int button, int clickCount);
  virtual void OnMouseDownCode(int x, int y, int clickCode);
  virtual void OnMouseUp(int x, int y, int button, int clickCount);
  virtual void OnMouseUpCode(int x, int y, int clickCode);
  virtual void OnMouseUpAt(int x, int y);
  virtual void OnMouseDrag(int x, int y);
  virtual void OnMouseWheel(int delta);
  virtual bool IsPointVisible(int x, int y);
  virtual Rect DrawCenteredLine(Graphics* g, int y, const std::u16string& text, const Color& color,
                                const Color& shadowColor, int shadowDx, int shadowDy);
  virtual Rect DrawCenteredLinePlain(Graphics* g, int y, const std::u16string& text);
  virtual int DrawTextSpan(Graphics* g, const std::u16string& text, int x, int y, int width,
                           int justification, bool draw, int first, int count);
  virtual int DrawWrappedText(Graphics* g, const Rect& rect, const std::u16string& text,
                              int lineSpacing, int justification);
  virtual int WrappedTextHeight(Graphics* g, int width, const std::u16string& text,
                                int lineSpacing);
  virtual int CountDigits(int number);
  virtual int DrawDigitStripNumber(Graphics* g, int number, int x, int y, Image* strip,
                                   int spacing);
  virtual bool Contains(int x, int y);
  virtual Rect GetInsetRect();

  bool mVisible = true;
  bool mMouseVisible = true;
  bool mDisabled = false;
  bool mHasFocus = false;
  bool mIsDown = false;
  bool mIsOver = false;
  bool mHasTransparencies = false;
  std::vector<Color> mColors;
  Insets mMouseInsets;
  bool mDoFinger = false;  // the hand cursor while hovered
  bool mWantsFocus = false;
  Widget* mTabPrev = nullptr;
  Widget* mTabNext = nullptr;
};

}  // namespace Kivo
