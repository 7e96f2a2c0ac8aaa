/*
 * Gives widgets their default behaviour: state changes that request a redraw, mouse and key hooks,
 * and helpers for drawing text and digits. Changes that can alter which widget lies under the
 * mouse also make the manager look again. Mouse clicks arrive in layers, where the click-code
 * hooks decode the button and count and pass them to the simpler hooks, so a subclass can override
 * at either level. The helpers that turn on colour codes in text restore the caller's setting
 * afterwards.
 */
#include "framework/widgets/Widget.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/display/Image.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

#include "framework/widgets/WidgetAppServices.h"
#include "framework/widgets/WidgetManager.h"

namespace Kivo {

// Button numbers are 0 left, 1 right and 2 middle. Code 3 is taken by the middle button, so three
// left clicks cannot be expressed, while -3 is the right button with three.
int ClickCodeButton(int clickCode) {
  if (clickCode == 3) return 2;
  return clickCode < 0 ? 1 : 0;
}

int ClickCodeCount(int clickCode) {
  if (clickCode == 3) return 1;
  // Widened before the sign changes, because the negative of the smallest int does not fit an int.
  const long long count = clickCode < 0 ? -static_cast<long long>(clickCode) : clickCode;
  return ClampToInt(count);
}

Widget::Widget() = default;

Widget::~Widget() = default;

void Widget::ZOrderChanged() {}

void Widget::SetVisible(bool visible) {
  if (mVisible == visible) return;
  mVisible = visible;
  // A widget that appears needs itself and what overlaps it drawn; one that disappears also needs
  // what lay beneath it, which MarkDirtyFull covers.
  if (visible)
    MarkDirty();
  else
    MarkDirtyFull();
  if (mWidgetManager != nullptr) mWidgetManager->RecheckMouse();
}

// Replaces the whole table; a count of 0 leaves it empty, and GetColor then returns the caller's
// default.
void Widget::SetColors(const int colors[][4], int count) {
  mColors.clear();
  for (int i = 0; i < count; ++i)
    mColors.emplace_back(colors[i][0], colors[i][1], colors[i][2], colors[i][3]);
  MarkDirty();
}

void Widget::SetColorsRGB(const int colors[][3], int count) {
  mColors.clear();
  for (int i = 0; i < count; ++i) mColors.emplace_back(colors[i][0], colors[i][1], colors[i][2]);
  MarkDirty();
}

void Widget::SetColor(int index, const Color& color) {
  if (index < 0) return;
  // Entries skipped over become black: setting index 3 in an empty table also creates 0 to 2.
  if (static_cast<size_t>(index) >= mColors.size()) mColors.resize(index + 1, Color(0, 0, 0));
  mColors[index] = color;
  MarkDirty();
}

Color Widget::GetColor(int index, const Color& defaultColor) {
  if (index < 0 || static_cast<size_t>(index) >= mColors.size()) return defaultColor;
  return mColors[index];
}

Color Widget::GetColorOrBlack(int index) { return GetColor(index, Color(0, 0, 0, 255)); }

void Widget::SetDisabled(bool disabled) {
  if (mDisabled == disabled) return;
  mDisabled = disabled;
  if (disabled && mWidgetManager != nullptr) mWidgetManager->DisableWidget(this);
  MarkDirty();
  // Feeding the manager the last mouse position again lets an enabled widget under a resting mouse
  // react without waiting for a move.
  if (!disabled && mWidgetManager != nullptr &&
      Contains(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY))
    mWidgetManager->SetMousePosition(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
}

void Widget::ShowHandCursor(bool on) {
  if (mWidgetManager != nullptr && gWidgetApp != nullptr)
    gWidgetApp->SetCursor(on ? CURSOR_HAND : CURSOR_POINTER);
}

void Widget::ResizeRect(const Rect& rect) { Resize(rect.x, rect.y, rect.width, rect.height); }

void Widget::Resize(int x, int y, int width, int height) {
  if (mX == x && mY == y && mWidth == width && mHeight == height) return;
  // Marked while the fields still hold the old rectangle, so that what the widget uncovers is
  // redrawn.
  MarkDirtyFull();
  mX = x;
  mY = y;
  mWidth = width;
  mHeight = height;
  MarkDirty();
  if (mWidgetManager != nullptr) mWidgetManager->RecheckMouse();
}

void Widget::Move(int x, int y) { Resize(x, y, mWidth, mHeight); }

bool Widget::WantsFocus() { return mWantsFocus; }

// Forwards to the version without a priority, so a subclass that ignores priorities overrides that
// one.
void Widget::DrawOverlay(Graphics* g, int) { DrawOverlay(g); }

void Widget::DrawOverlay(Graphics*) {}

void Widget::GotFocus() { mHasFocus = true; }

void Widget::LostFocus() { mHasFocus = false; }

void Widget::KeyChar(char16_t) {}

// Tab moves the focus to mTabNext, or to mTabPrev with Shift held; a null neighbour leaves the
// focus where it is.
void Widget::KeyDown(int key) {
  if (key != KEYCODE_TAB || mWidgetManager == nullptr) return;
  Widget* target = mWidgetManager->IsKeyDown(KEYCODE_SHIFT) ? mTabPrev : mTabNext;
  if (target != nullptr) mWidgetManager->SetFocus(target);
}

void Widget::KeyUp(int) {}

void Widget::OnMouseEnter() {}

void Widget::OnMouseLeave() {}

void Widget::OnMouseMove(int, int) {}

void Widget::OnMouseDown(int, int, int, int) {}

void Widget::OnMouseDownCode(int x, int y, int clickCode) {
  OnMouseDown(x, y, ClickCodeButton(clickCode), ClickCodeCount(clickCode));
}

void Widget::OnMouseUp(int, int, int, int) {}

// OnMouseUpAt runs before OnMouseUp, and both run for one release, so a subclass that acts in both
// acts twice.
void Widget::OnMouseUpCode(int x, int y, int clickCode) {
  OnMouseUpAt(x, y);
  OnMouseUp(x, y, ClickCodeButton(clickCode), ClickCodeCount(clickCode));
}

void Widget::OnMouseUpAt(int, int) {}

void Widget::OnMouseDrag(int, int) {}

void Widget::OnMouseWheel(int) {}

bool Widget::IsPointVisible(int, int) { return true; }

Rect Widget::DrawCenteredLine(Graphics* g, int y, const std::u16string& text, const Color& color,
                              const Color& shadowColor, int shadowDx, int shadowDy) {
  Font* font = g->GetFont();
  const int width = font != nullptr ? font->StringWidth(text) : 0;
  const int x = (mWidth - width) / 2;
  // The shadow goes first so that the text covers it. The second SetColor stays in force on g
  // after the return.
  g->SetColor(shadowColor);
  g->DrawString(text, x + shadowDx, y + shadowDy);
  g->SetColor(color);
  g->DrawString(text, x, y);
  const int ascent = font != nullptr ? font->GetAscent() : 0;
  const int height = font != nullptr ? font->GetHeight() : 0;
  // The result encloses text and shadow, with y as the baseline. For text 100 wide at x 50 and a
  // shadowDx of -2, it starts at 48 and is 102 wide.
  return Rect(x + std::min(shadowDx, 0), y + std::min(shadowDy, 0) - ascent,
              width + std::abs(shadowDx), height + std::abs(shadowDy));
}

Rect Widget::DrawCenteredLinePlain(Graphics* g, int y, const std::u16string& text) {
  Font* font = g->GetFont();
  const int width = font != nullptr ? font->StringWidth(text) : 0;
  const int x = (mWidth - width) / 2;
  g->DrawString(text, x, y);
  const int ascent = font != nullptr ? font->GetAscent() : 0;
  const int height = font != nullptr ? font->GetHeight() : 0;
  return Rect(x, y - ascent, width, height);
}

int Widget::DrawTextSpan(Graphics* g, const std::u16string& text, int x, int y, int width,
                         int justification, bool draw, int first, int count) {
  // The flag belongs to the caller's Graphics, so it is saved here and put back after the line.
  const bool colorCodes = g->writeColoredString;
  g->writeColoredString = true;
  const int result =
      g->DrawTextLine(text, x, y, width, justification, draw, first, count, 0xFFFFFFFFu);
  g->writeColoredString = colorCodes;
  return result;
}

int Widget::DrawWrappedText(Graphics* g, const Rect& rect, const std::u16string& text,
                            int lineSpacing, int justification) {
  const bool colorCodes = g->writeColoredString;
  g->writeColoredString = true;
  const int result = g->DrawTextWrapped(rect, text, lineSpacing, justification);
  g->writeColoredString = colorCodes;
  return result;
}

int Widget::WrappedTextHeight(Graphics* g, int width, const std::u16string& text,
                              int lineSpacing) {
  return g->GetWrappedTextHeight(width, text, lineSpacing);
}

// The strip holds the digits 0 to 9 in ten cells of equal width. Negative numbers are drawn as 0,
// and the result is the number of digits, also when the strip is null.
int Widget::DrawDigitStripNumber(Graphics* g, int number, int x, int y, Image* strip,
                                 int spacing) {
  const std::string digits = std::to_string(std::max(number, 0));
  if (strip == nullptr) return static_cast<int>(digits.size());
  const int cell = strip->GetWidth() / 10;
  for (size_t i = 0; i < digits.size(); ++i) {
    const int digit = digits[i] - '0';
    const int cellX = x + static_cast<int>(i) * (spacing + cell);
    // A fresh copy for each digit keeps the clips from adding up. The whole strip is shifted until
    // the wanted cell lies in the clip: digit 7 with cells of 12 starts 84 pixels to the left.
    Graphics cellG(*g);
    cellG.ClipRect(cellX, y, cell, strip->GetHeight());
    cellG.DrawImage(strip, cellX - cell * digit, y);
  }
  return static_cast<int>(digits.size());
}

int Widget::CountDigits(int number) {
  int count = 1;
  // The power is wider than int because it must pass the largest int to end the loop. For 1000 it
  // runs through 10, 100 and 1000, giving 4; zero and negative numbers give 1.
  for (long long power = 10; power <= number; power *= 10) ++count;
  return count;
}

bool Widget::Contains(int x, int y) {
  // Wide sums keep the far edges from overflowing. The right and bottom edges are outside: x 10
  // with width 5 covers 10 to 14.
  const long long px = x, py = y;
  return px >= mX && px < static_cast<long long>(mX) + mWidth && py >= mY &&
         py < static_cast<long long>(mY) + mHeight;
}

Rect Widget::GetInsetRect() {
  // Positive insets shrink the rectangle: a width of 100 with left 10 and right 5 leaves 85,
  // starting 10 further right.
  return Rect(mX + mMouseInsets.left, mY + mMouseInsets.top,
              mWidth - mMouseInsets.left - mMouseInsets.right,
              mHeight - mMouseInsets.top - mMouseInsets.bottom);
}

}  // namespace Kivo
