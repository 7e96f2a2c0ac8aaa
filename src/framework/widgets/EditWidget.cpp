/*
 * Edits one line of text in mString, with the caret in mCursorPos and the other end of a selection
 * in mHilitePos. Keys and characters both reach EditKey, which changes the text, applies the
 * limits, scrolls, and lets the listener refuse the result before an undo copy is kept. The mouse
 * handlers set the same two positions through CharIndexAt and SelectWord. Caret placement and
 * drawing go through GetDisplayString, so a masked field is laid out by its mask characters.
 */
#include "framework/widgets/EditWidget.h"

#include <algorithm>
#include <cstdlib>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/WidgetAppServices.h"
#include "framework/widgets/WidgetManager.h"

namespace Kivo {

namespace {

constexpr char16_t kCharCopy = 3;    // Ctrl+C
constexpr char16_t kCharPaste = 22;  // Ctrl+V
constexpr char16_t kCharCut = 24;    // Ctrl+X
constexpr char16_t kCharUndo = 26;   // Ctrl+Z

int Length(const std::u16string& s) { return static_cast<int>(s.size()); }

}  // namespace

EditWidget::EditWidget(int id, EditListener* listener) : mId(id), mEditListener(listener) {
  static const int kColors[NUM_COLORS][3] = {
      {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
  SetColorsRGB(kColors, NUM_COLORS);
}

EditWidget::~EditWidget() {
  delete mFont;
  for (auto& entry : mWidthCheckList) delete entry.first;
}

// Creates a fallback font on first use. The result is still null while there is no gWidgetApp, so
// callers check it.
Font* EditWidget::EnsureFont() {
  if (mFont == nullptr && gWidgetApp != nullptr)
    mFont = gWidgetApp->CreateSysFont("Arial Unicode MS", 10, 0, false, false, false);
  return mFont;
}

const std::u16string& EditWidget::GetDisplayString() {
  if (mPasswordChar == 0) return mString;
  // The mask repeats one character, so it needs rebuilding only when its length differs from the
  // text's.
  if (mPasswordDisplayString.size() != mString.size())
    mPasswordDisplayString.assign(mString.size(), mPasswordChar);
  return mPasswordDisplayString;
}

// An anchor equal to the caret counts as no selection; EditKey relies on this when Shift sets the
// anchor before the caret has moved.
bool EditWidget::HasSelection() const { return mHilitePos != -1 && mHilitePos != mCursorPos; }

// Width of the first count characters as shown. Callers subtract two such widths to get a position
// relative to mLeftPos; a count past the end measures the whole text.
int EditWidget::DisplayWidth(int count) {
  Font* font = EnsureFont();
  if (font == nullptr || count <= 0) return 0;
  const std::u16string& shown = GetDisplayString();
  return font->StringWidth(shown.substr(0, std::min<size_t>(count, shown.size())));
}

bool EditWidget::IsWordChar(char16_t c) {
  // The last range is the Cyrillic letters from А to я. Anything outside these ranges ends a word
  // for SelectWord and the Ctrl+arrow moves.
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
         c == u'_' || (c >= 0x0410 && c <= 0x044F);
}

void EditWidget::SetFont(Font* font, Font* widthCheckFont) {
  delete mFont;
  mFont = font != nullptr ? font->Duplicate() : nullptr;
  for (auto& entry : mWidthCheckList) delete entry.first;
  mWidthCheckList.clear();
  // The -1 means no limit of its own, so EditKey measures this font against mMaxPixels.
  if (widthCheckFont != nullptr) mWidthCheckList.emplace_front(widthCheckFont->Duplicate(), -1);
}

void EditWidget::SetText(const std::u16string& text, bool leftPosToZero) {
  mString = text;
  mCursorPos = Length(mString);
  // Anchor at 0 and caret at the end select the whole text, so the next typed character replaces
  // it. The limits and the listener are not applied here.
  mHilitePos = 0;
  if (leftPosToZero)
    mLeftPos = 0;
  else
    ScrollToCursor(true);
  MarkDirty();
}

// Moves mLeftPos in steps of 1 or 10 until the caret is in view. With step 10, a caret at 12 and
// mLeftPos at 25, the first loop goes to 15 and then 5.
void EditWidget::ScrollToCursor(bool bigJump) {
  const int step = bigJump ? 10 : 1;
  while (mCursorPos < mLeftPos) {
    mLeftPos = std::max(mLeftPos - step, 0);
    MarkDirty();
  }
  if (EnsureFont() == nullptr) return;
  const int maxLeft = std::max(Length(GetDisplayString()) - 1, 0);
  // The 8 is the 4-pixel margin Draw leaves on each side. Without the width test, a field not yet
  // sized would compare against a negative number and scroll for no reason.
  while (mWidth > 8 && DisplayWidth(mCursorPos) - DisplayWidth(mLeftPos) >= mWidth - 8) {
    const int left = std::min(mLeftPos + step, maxLeft);
    // A character wider than the field cannot be scrolled past.
    if (left <= mLeftPos) break;
    mLeftPos = left;
    MarkDirty();
  }
}

// Needs mHilitePos other than -1, which would be clamped to 0 and delete everything before the
// caret. With "abcdef", caret 4 and anchor 1, it leaves "aef" and the caret at 1.
void EditWidget::DeleteSelection() {
  const int len = Length(mString);
  const int lo = std::clamp(std::min(mCursorPos, mHilitePos), 0, len);
  const int hi = std::clamp(std::max(mCursorPos, mHilitePos), 0, len);
  mString = mString.substr(0, lo) + mString.substr(hi);
  mCursorPos = lo;
  mHilitePos = -1;
}

void EditWidget::EditKey(int key, char16_t c) {
  // Backspace is handled as a key, so its character form is dropped. Shift and Control only modify
  // other keys and are read through IsKeyDown below.
  if (c == KEYCODE_BACK || key == KEYCODE_SHIFT || key == KEYCODE_CONTROL) return;

  const bool shift = mWidgetManager != nullptr && mWidgetManager->IsKeyDown(KEYCODE_SHIFT);
  const bool ctrl = mWidgetManager != nullptr && mWidgetManager->IsKeyDown(KEYCODE_CONTROL);
  bool clearSelection = !shift;
  // Drops the anchor where the caret stands before a Shift move, so that the move extends a
  // selection from here.
  if (shift && !HasSelection()) mHilitePos = mCursorPos;

  // Kept both for undoing a refused edit and as the next undo step.
  const std::u16string oldString = mString;
  const int oldCursor = mCursorPos;
  const int oldHilite = mHilitePos;
  bool saveUndo = false;
  Font* font = EnsureFont();

  if (c == kCharCopy || c == kCharCut) {
    if (HasSelection()) {
      // The shown text is copied, so a masked field gives out only mask characters. For a cut, the
      // copy must come before DeleteSelection, as the reference may be to mString itself.
      const std::u16string& shown = GetDisplayString();
      const int len = Length(shown);
      const int lo = std::clamp(std::min(mCursorPos, mHilitePos), 0, len);
      const int hi = std::clamp(std::max(mCursorPos, mHilitePos), 0, len);
      // Unicode, so that a name such as "Jörg", which windows-1251 cannot
      // hold, reaches the clipboard whole.
      if (gWidgetApp != nullptr) gWidgetApp->CopyToClipboardUnicode(shown.substr(lo, hi - lo));
      if (c == kCharCopy) {
        clearSelection = false;
      } else {
        DeleteSelection();
        saveUndo = true;
      }
    }
  } else if (c == kCharPaste) {
    std::u16string clip = gWidgetApp != nullptr ? gWidgetApp->GetClipboardUnicode() : u"";
    if (!clip.empty()) {
      // Keeps only the first line, as the field has one; with no line break, find_first_of gives
      // npos and the whole text stays.
      clip = clip.substr(0, clip.find_first_of(u"\r\n"));
      std::u16string accepted;
      for (char16_t ch : clip) {
        // Characters the font gives no width are left out, as they would be invisible in the
        // field.
        if (font == nullptr || font->CharWidth(ch) == 0) continue;
        if (mEditListener != nullptr && !mEditListener->AcceptChar(mId, ch)) continue;
        accepted += ch;
      }
      if (mHilitePos == -1) {
        mString.insert(std::clamp(mCursorPos, 0, Length(mString)), accepted);
      } else {
        DeleteSelection();
        mString.insert(mCursorPos, accepted);
      }
      mCursorPos += Length(accepted);
      saveUndo = true;
    }
  } else if (c == kCharUndo) {
    mLastModifyIdx = -1;
    // Swapping rather than copying makes a second Ctrl+Z redo the change. saveUndo stays false, so
    // the swapped-out state is not overwritten below.
    std::swap(mString, mUndoString);
    std::swap(mCursorPos, mUndoCursor);
    std::swap(mHilitePos, mUndoHilitePos);
    clearSelection = false;
  } else {
    switch (key) {
      case KEYCODE_BACK:
        if (mString.empty()) break;
        if (HasSelection()) {
          DeleteSelection();
          saveUndo = true;
          break;
        }
        if (mCursorPos > 0 && mCursorPos <= Length(mString)) mString.erase(mCursorPos - 1, 1);
        mCursorPos -= 1;
        mHilitePos = -1;
        // Repeated backspaces share one undo step. Deleting from caret 4 leaves it at 3 and stores
        // 2; the next backspace lands on 2, matches, and saves nothing new.
        if (mCursorPos != mLastModifyIdx) saveUndo = true;
        mLastModifyIdx = mCursorPos - 1;
        break;
      case KEYCODE_DELETE:
        if (mString.empty()) break;
        if (HasSelection()) {
          DeleteSelection();
          saveUndo = true;
          break;
        }
        if (mCursorPos >= 0 && mCursorPos < Length(mString)) mString.erase(mCursorPos, 1);
        // The caret stays put while deleting forward, so a run of deletes at one place matches the
        // stored index and stays a single undo step.
        if (mCursorPos != mLastModifyIdx) saveUndo = true;
        mLastModifyIdx = mCursorPos;
        break;
      case KEYCODE_RETURN:
        if (mEditListener != nullptr) mEditListener->OnEditText(mId, mString);
        break;
      case KEYCODE_END:
        mCursorPos = Length(mString);
        break;
      case KEYCODE_HOME:
        mCursorPos = 0;
        break;
      case KEYCODE_LEFT:
        if (ctrl) {
          // Skips the gap first, then the word: in "one two" the caret goes from 7 to 4, then to
          // 0.
          while (mCursorPos > 0 && mCursorPos <= Length(mString) &&
                 !IsWordChar(mString[mCursorPos - 1]))
            --mCursorPos;
          while (mCursorPos > 0 && mCursorPos <= Length(mString) &&
                 IsWordChar(mString[mCursorPos - 1]))
            --mCursorPos;
        } else if (shift || !HasSelection()) {
          mCursorPos -= 1;
        } else {
          // Without Shift, the arrow collapses a selection to its left end instead of stepping
          // from the caret.
          mCursorPos = std::min(mCursorPos, mHilitePos);
        }
        break;
      case KEYCODE_RIGHT: {
        if (ctrl) {
          const int last = Length(mString) - 1;
          // These loops stop one short of the target and the step below completes the move: in "ab
          // cd" the caret goes from 0 to 1, then 2, and the final step puts it at 3, before "c".
          while (mCursorPos >= 0 && mCursorPos < last && IsWordChar(mString[mCursorPos + 1]))
            ++mCursorPos;
          while (mCursorPos >= 0 && mCursorPos < last && !IsWordChar(mString[mCursorPos + 1]))
            ++mCursorPos;
        }
        if (shift || !HasSelection())
          mCursorPos += 1;
        else
          mCursorPos = std::max(mCursorPos, mHilitePos);
        break;
      }
      default: {
        const std::u16string typed = c != 0 ? std::u16string(1, c) : std::u16string();
        // Keys that carry no character arrive here with an empty string and leave the selection
        // alone.
        if (font == nullptr || font->StringWidth(typed) < 1) {
          clearSelection = false;
          break;
        }
        if (mEditListener != nullptr && !mEditListener->AcceptChar(mId, c)) {
          clearSelection = false;
          break;
        }
        if (!HasSelection()) {
          mCursorPos = std::clamp(mCursorPos, 0, Length(mString));
          mString.insert(mString.begin() + mCursorPos, c);
          // Typing in sequence is one undo step: a character put in at 3 stores 3, and the next
          // one at 4 equals 3 + 1, so no new copy is kept.
          if (mCursorPos != mLastModifyIdx + 1) saveUndo = true;
          mLastModifyIdx = mCursorPos;
          mHilitePos = -1;
        } else {
          DeleteSelection();
          mString.insert(mString.begin() + mCursorPos, c);
          saveUndo = true;
        }
        mCursorPos += 1;
        // Scrolls by single characters first, so that the ten-step call below finds the caret
        // already in view and the text does not jump while typing.
        ScrollToCursor(false);
        break;
      }
    }
  }

  // Limits.
  if (mMaxChars != -1 && Length(mString) > mMaxChars)
    mString.resize(static_cast<size_t>(std::max(mMaxChars, 0)));
  // When the list has entries, their fonts replace the display font for measuring. Each limit
  // trims from the end of the text, wherever the new characters went in.
  if (!mWidthCheckList.empty()) {
    for (auto& [checkFont, pixels] : mWidthCheckList) {
      const int limit = pixels > 0 ? pixels : mMaxPixels;
      if (limit <= 0 || checkFont == nullptr) continue;
      while (!mString.empty() && checkFont->StringWidth(mString) > limit) mString.pop_back();
    }
  } else if (mMaxPixels > 0 && font != nullptr) {
    while (!mString.empty() && font->StringWidth(mString) > mMaxPixels) mString.pop_back();
  }

  // Catches the steps above that run past an end, such as Left at 0 giving -1, and a caret left
  // beyond trimmed text.
  mCursorPos = std::clamp(mCursorPos, 0, Length(mString));
  if (mHilitePos > Length(mString)) mHilitePos = Length(mString);
  // Restarts the blink, so the caret is visible right after it moves.
  if (mCursorPos != oldCursor) {
    mBlinkAcc = 0;
    mShowingCursor = true;
  }
  ScrollToCursor(true);
  if (clearSelection || mHilitePos == mCursorPos) mHilitePos = -1;

  // Asked after the limits, so the listener judges the final text. A refusal restores text, caret
  // and anchor and leaves the undo copy alone.
  if (mEditListener != nullptr && !mEditListener->AcceptText(mId, mString)) {
    mString = oldString;
    mCursorPos = oldCursor;
    mHilitePos = oldHilite;
  } else if (saveUndo) {
    mUndoString = oldString;
    mUndoCursor = oldCursor;
    mUndoHilitePos = oldHilite;
  }
  MarkDirty();
}

int EditWidget::CharIndexAt(int x, int) {
  const int len = Length(GetDisplayString());
  int result = 0;
  for (int i = std::max(mLeftPos, 0); i < len; ++i) {
    const int before = DisplayWidth(i) - DisplayWidth(mLeftPos);
    const int after = DisplayWidth(i + 1) - DisplayWidth(mLeftPos);
    // Picks the gap nearest to x by comparing with each character's middle. Unscrolled, with
    // characters 10 wide, the thresholds are 10, 20 and so on, so x 12 gives 1.
    if (x >= (before + after) / 2 + 5) result = i + 1;
  }
  return result;
}

// Selects the word at the caret, leaving the caret after it: in "one two" with the caret at 5, the
// anchor goes to 4 and the caret to 7. At the end of the text it does nothing.
void EditWidget::SelectWord() {
  const std::u16string& shown = GetDisplayString();
  const int len = Length(shown);
  if (mCursorPos < 0 || mCursorPos >= len) return;
  mHilitePos = mCursorPos;
  while (mHilitePos > 0 && IsWordChar(shown[mHilitePos - 1])) --mHilitePos;
  while (mCursorPos < len - 1 && IsWordChar(shown[mCursorPos + 1])) ++mCursorPos;
  if (mCursorPos < len) ++mCursorPos;
}

void EditWidget::MarkDirty() {
  // A background that is not opaque lets what lies behind show through, so repainting this widget
  // alone would not cover the old pixels.
  if (GetColorOrBlack(COLOR_BKG).alpha == 255)
    Widget::MarkDirty();
  else
    MarkDirtyFull();
}

void EditWidget::Update() {
  Widget::Update();
  if (!mHasFocus) return;
  // With the default delay of 40, the caret toggles on every 41st update while focused.
  if (++mBlinkAcc > mBlinkDelay) {
    MarkDirty();
    mBlinkAcc = 0;
    mShowingCursor = !mShowingCursor;
  }
}

void EditWidget::Resize(int x, int y, int width, int height) {
  Widget::Resize(x, y, width, height);
  // A narrower field may have pushed the caret out of view.
  ScrollToCursor(false);
}

bool EditWidget::WantsFocus() { return true; }

void EditWidget::GotFocus() {
  Widget::GotFocus();
  mShowingCursor = true;
  mBlinkAcc = 0;
  MarkDirty();
}

void EditWidget::LostFocus() {
  Widget::LostFocus();
  mShowingCursor = false;
  MarkDirty();
}

void EditWidget::KeyChar(char16_t c) { EditKey(0, c); }

void EditWidget::KeyDown(int key) {
  // The letter keys A to Y arrive as characters.
  if ((key < 'A' || key > 'Y') &&
      (mEditListener == nullptr || mEditListener->AcceptKey(mId, key)))
    EditKey(key, 0);
  // Runs even when the listener refuses the key; the refusal only keeps it from EditKey.
  Widget::KeyDown(key);
}

void EditWidget::OnMouseEnter() {
  Widget::OnMouseEnter();
  if (gWidgetApp != nullptr) gWidgetApp->SetCursor(CURSOR_TEXT);
}

void EditWidget::OnMouseLeave() {
  Widget::OnMouseLeave();
  if (gWidgetApp != nullptr) gWidgetApp->SetCursor(CURSOR_POINTER);
}

void EditWidget::OnMouseDown(int x, int y, int button, int clickCount) {
  Widget::OnMouseDown(x, y, button, clickCount);
  mHilitePos = -1;
  mCursorPos = CharIndexAt(x, y);
  if (clickCount > 1) {
    mHadDoubleClick = true;
    SelectWord();
  }
  MarkDirty();
  ScrollToCursor(false);
}

void EditWidget::OnMouseDrag(int x, int y) {
  Widget::OnMouseDrag(x, y);
  // The first drag fixes the anchor where the press put the caret, so this must come before the
  // caret moves. Later drags keep that anchor.
  if (mHilitePos == -1) mHilitePos = mCursorPos;
  mCursorPos = CharIndexAt(x, y);
  MarkDirty();
  ScrollToCursor(false);
}

void EditWidget::OnMouseUp(int x, int y, int button, int clickCount) {
  Widget::OnMouseUp(x, y, button, clickCount);
  if (mHilitePos == mCursorPos) mHilitePos = -1;
  // Drags since the double click may have moved both ends, so the word is chosen afresh at the
  // release point.
  if (mHadDoubleClick) {
    mHilitePos = -1;
    mCursorPos = CharIndexAt(x, y);
    mHadDoubleClick = false;
    SelectWord();
  }
  MarkDirty();
}

void EditWidget::Draw(Graphics* g) {
  Font* font = EnsureFont();
  const std::u16string& shown = GetDisplayString();
  const int len = Length(shown);
  const int left = std::clamp(mLeftPos, 0, len);

  g->SetColor(GetColorOrBlack(COLOR_BKG));
  g->FillRect(0, 0, mWidth, mHeight);

  const int fontHeight = font != nullptr ? font->GetHeight() : 0;
  const int ascent = font != nullptr ? font->GetAscent() : 0;
  const bool focused = mHasFocus || mDrawSelOverride;
  // The text is drawn twice: in normal colours, then again in highlight colours, clipped to the
  // selection or caret. Characters cut by the edge thus change colour partway.
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass clips its own copy, so g stays unclipped for the outline; the copy is deleted at
    // the end of the pass.
    Graphics* passG = g->CreateCopy();
    passG->SetFont(font);
    if (pass == 0) {
      passG->ClipRect(4, 0, mWidth - 8, mHeight);
    } else {
      const int leftWidth = DisplayWidth(left);
      int caret = DisplayWidth(std::clamp(mCursorPos, 0, len)) - leftWidth;
      // Without a selection the clip is a bar 2 pixels wide. In the hidden phase the caret edge
      // moves by 2 as well, the width becomes 0 and nothing shows.
      int other = caret + 2;
      if (mHilitePos != -1) other = DisplayWidth(std::clamp(mHilitePos, 0, len)) - leftWidth;
      if (!mShowingCursor) caret += 2;
      const int maxX = std::max(mWidth - 8, 0);
      caret = std::clamp(caret, 0, maxX);
      other = std::clamp(other, 0, maxX);
      passG->ClipRect(std::min(caret, other) + 4, (mHeight - fontHeight) / 2,
                      std::abs(other - caret), fontHeight);
    }
    if (focused && pass == 1) {
      passG->SetColor(GetColorOrBlack(COLOR_HILITE));
      passG->FillRect(0, 0, mWidth, mHeight);
    }
    passG->SetColor(GetColorOrBlack(pass == 1 && focused ? COLOR_HILITE_TEXT : COLOR_TEXT));
    passG->DrawString(shown.substr(left), 4, ascent + (mHeight - fontHeight) / 2);
    delete passG;
  }

  g->SetColor(GetColorOrBlack(COLOR_OUTLINE));
  g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

}  // namespace Kivo
