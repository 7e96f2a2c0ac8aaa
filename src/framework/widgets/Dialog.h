/*
 * Declares a widget that is also a ButtonListener, so it can be handed to its own DialogButtons,
 * whose presses and releases then arrive by id in OnPress and OnRelease. The answer is kept in
 * mResult, which starts at kNoResult. The layout fields, such as the insets, the spacings and the
 * button height, are plain members beside it.
 */
#pragma once

// The framework's message box: a movable box with a title line, a wrapped
// body, a footer line and up to two buttons. It reports its buttons to a
// DialogListener and records which one closed it.

#include <climits>
#include <string>

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

namespace Kivo {

class DialogButton;
class DialogListener;

class Dialog : public Widget, public ButtonListener {
 public:
  enum ButtonMode {
    BUTTONS_NONE = 0,
    BUTTONS_YES_NO = 1,
    BUTTONS_OK_CANCEL = 2,
    BUTTONS_FOOTER = 3,
  };
  // Yes and OK share 1000, No and Cancel share 1001, so an id tells the first answer from the
  // second but not which button mode was in use.
  enum ButtonId { ID_YES = 1000, ID_NO = 1001, ID_OK = 1000, ID_CANCEL = 1001 };
  enum ColorIndex {
    COLOR_HEADER = 0,
    COLOR_LINES = 1,
    COLOR_FOOTER = 2,
    COLOR_BUTTON_TEXT = 3,
    COLOR_BUTTON_TEXT_HILITE = 4,
    COLOR_BKG = 5,
    COLOR_OUTLINE = 6,
    // One more than the last index, as the indices start at 0.
    NUM_COLORS = 7,
  };
  // INT_MAX lies well outside the button ids 1000 and 1001, so it cannot be mistaken for an
  // answer.
  static constexpr int kNoResult = INT_MAX;

  Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal,
         const std::u16string& title, const std::u16string& body, const std::u16string& footer,
         int buttonMode);
  ~Dialog() override;

  virtual void SetButtonsFont(Font* font);
  virtual void SetTitleFont(Font* font);
  virtual void SetBodyFont(Font* font);
  virtual int HeightForWidth(int width);
  virtual bool IsModal();
  virtual int RunUntilAnswered(bool removeWhenDone);

  void AddedToManager(WidgetManager* manager) override;
  void RemovedFromManager(WidgetManager* manager) override;
  void Draw(Graphics* g) override;
  void ZOrderChanged() override;
  void SetColor(int index, const Color& color) override;
  void Resize(int x, int y, int width, int height) override;
  void OnMouseDown(int x, int y, int button, int clickCount) override;
  void OnMouseUp(int x, int y, int button, int clickCount) override;
  void OnMouseDrag(int x, int y) override;

  void OnPress(int id) override;
  void OnRelease(int id) override;
  void OnDownTick(int id) override;

  DialogListener* mDialogListener;
  Image* mComponentImage;  // not owned
  // Both pointers start null, so code that uses a button must allow for a dialog without one.
  DialogButton* mYesButton = nullptr;
  DialogButton* mNoButton = nullptr;
  std::u16string mDialogHeader;
  std::u16string mDialogFooter;
  std::u16string mDialogLines;
  int mButtonMode;
  Font* mHeaderFont = nullptr;  // owned
  Font* mLinesFont = nullptr;   // owned
  int mTextAlign = 0;
  int mLineSpacingOffset = 0;
  int mButtonHeight;
  Insets mBackgroundInsets;
  Insets mContentInsets{24, 24, 24, 24};
  int mSpaceAfterHeader = 10;
  bool mDragging = false;
  int mDragMouseX = 0;
  int mDragMouseY = 0;
  int mId;
  bool mIsModal;
  int mResult = kNoResult;
  int mButtonHorzSpacing = 8;
  int mButtonSidePadding = 0;

 protected:
  void EnsureFonts();
};

}  // namespace Kivo
