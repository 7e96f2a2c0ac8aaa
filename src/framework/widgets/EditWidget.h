#pragma once

// The framework's single-line text entry: caret, selection, one step of
// undo, clipboard copy, cut and paste, an optional password mask, limits on
// characters and pixels, horizontal scrolling and a blinking caret.

#include <list>
#include <string>
#include <utility>

#include "framework/widgets/Widget.h"

namespace Kivo {

class EditListener;

class EditWidget : public Widget {
 public:
  enum ColorIndex {
    COLOR_BKG = 0,
    COLOR_OUTLINE = 1,
    COLOR_TEXT = 2,
    COLOR_HILITE = 3,
    COLOR_HILITE_TEXT = 4,
    NUM_COLORS = 5,
  };

  EditWidget(int id, EditListener* listener);
  ~EditWidget() override;

  virtual void EditKey(int key, char16_t c);
  virtual void SelectWord();
  // Keeps duplicates; the width-limit font (may be null) measures the text
  // against the pixel limit.
  virtual void SetFont(Font* font, Font* widthCheckFont = nullptr);
  virtual void SetText(const std::u16string& text, bool leftPosToZero = true);
  virtual bool IsWordChar(char16_t c);
  virtual int CharIndexAt(int x, int y);
  virtual void ScrollToCursor(bool bigJump);

  void MarkDirty() override;
  void Update() override;
  void Draw(Graphics* g) override;
  void Resize(int x, int y, int width, int height) override;
  bool WantsFocus() override;
  void GotFocus() override;
  void LostFocus() override;
  void KeyChar(char16_t c) override;
  void KeyDown(int key) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnMouseDown(int x, int y, int button, int clickCount) override;
  void OnMouseUp(int x, int y, int button, int clickCount) override;
  void OnMouseDrag(int x, int y) override;

  // The text as shown: mask characters in password mode.
  const std::u16string& GetDisplayString();
  bool HasSelection() const;

  int mId;
  std::u16string mString;
  std::u16string mPasswordDisplayString;
  Font* mFont = nullptr;  // owned
  std::list<std::pair<Font*, int>> mWidthCheckList;  // owned fonts, pixel limits
  EditListener* mEditListener;
  bool mShowingCursor = false;
  bool mDrawSelOverride = false;  // show the selection without focus
  bool mHadDoubleClick = false;   // a word selection waits for the release
  int mCursorPos = 0;
  int mHilitePos = -1;  // the other end of the selection; -1 none
  int mBlinkAcc = 0;
  int mBlinkDelay = 40;
  int mLeftPos = 0;  // first visible character
  int mMaxChars = -1;
  int mMaxPixels = -1;
  char16_t mPasswordChar = 0;
  std::u16string mUndoString;
  int mUndoCursor = 0;
  int mUndoHilitePos = 0;
  int mLastModifyIdx = 0;

 protected:
  Font* EnsureFont();
  int DisplayWidth(int count);
  void DeleteSelection();
};

}  // namespace Kivo
