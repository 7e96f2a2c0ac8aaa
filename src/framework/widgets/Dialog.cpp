/*
 * Shows a box with header, wrapped body, footer and up to two buttons, and reports which button
 * was released. The buttons are separate widgets of the same manager, so the dialog adds, removes,
 * places and raises them along with itself. HeightForWidth measures the content before Resize sets
 * the frame, and Draw then lays out the text from the top while the buttons stand at the bottom. A
 * release stores mResult, which RunUntilAnswered waits for, and is passed to the listener taken
 * from gWidgetApp at construction.
 */
#include "framework/widgets/Dialog.h"

#include "framework/display/Image.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/WidgetAppServices.h"
#include "framework/widgets/WidgetManager.h"

namespace Kivo {

namespace {

// Metrics of a font that may be missing.
int AscentOf(Font* f) { return f != nullptr ? f->GetAscent() : 0; }
int AscentPaddingOf(Font* f) { return f != nullptr ? f->GetAscentPadding() : 0; }
int HeightOf(Font* f) { return f != nullptr ? f->GetHeight() : 0; }
int LineSpacingOf(Font* f) { return f != nullptr ? f->GetLineSpacing() : 0; }

}  // namespace

// The button mode decides which buttons exist; a mode outside the three tested leaves both
// pointers null, so the other methods check them before use. Without a button image the buttons
// are 24 pixels high.
Dialog::Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal,
               const std::u16string& title, const std::u16string& body,
               const std::u16string& footer, int buttonMode)
    : mDialogListener(gWidgetApp != nullptr ? gWidgetApp->GetDialogListener() : nullptr),
      mComponentImage(componentImage),
      mDialogHeader(title),
      mDialogFooter(footer),
      mDialogLines(body),
      mButtonMode(buttonMode),
      mButtonHeight(buttonComponentImage != nullptr ? buttonComponentImage->GetHeight() : 24),
      mId(id),
      mIsModal(isModal) {
  mTranslucent = true;
  mHasTransparencies = true;
  mPriority = 1;

  if (buttonMode == BUTTONS_YES_NO || buttonMode == BUTTONS_OK_CANCEL) {
    mYesButton = new DialogButton(buttonComponentImage, ID_YES, this);
    mNoButton = new DialogButton(buttonComponentImage, ID_NO, this);
    mYesButton->mLabel = buttonMode == BUTTONS_YES_NO ? u"YES" : u"OK";
    mNoButton->mLabel = buttonMode == BUTTONS_YES_NO ? u"NO" : u"CANCEL";
  } else if (buttonMode == BUTTONS_FOOTER) {
    // In this mode the footer text is the label of a single button that answers ID_YES.
    // HeightForWidth and Draw therefore leave out the footer line.
    mYesButton = new DialogButton(buttonComponentImage, ID_YES, this);
    mYesButton->mLabel = footer;
  }

  // Button text starts white over a button image and black on the plain bevelled face.
  const int label = buttonComponentImage != nullptr ? 255 : 0;
  const int colors[NUM_COLORS][3] = {{255, 255, 255}, {255, 255, 0},   {255, 255, 255},
                                     {label, label, label}, {label, label, label},
                                     {80, 80, 80},    {255, 255, 255}};
  SetColorsRGB(colors, NUM_COLORS);
  // The buttons have colour tables of their own, so the two text colours are copied over, after
  // SetColorsRGB has filled mColors.
  for (DialogButton* button : {mYesButton, mNoButton}) {
    if (button == nullptr) continue;
    button->SetColor(ButtonWidget::COLOR_LABEL, mColors[COLOR_BUTTON_TEXT]);
    button->SetColor(ButtonWidget::COLOR_LABEL_HILITE, mColors[COLOR_BUTTON_TEXT_HILITE]);
  }
}

// The buttons are deleted here, so the manager must have let go of them before; RemovedFromManager
// takes care of that. The component image isn't owned and stays.
Dialog::~Dialog() {
  delete mYesButton;
  delete mNoButton;
  delete mHeaderFont;
  delete mLinesFont;
}

void Dialog::SetButtonsFont(Font* font) {
  if (mYesButton != nullptr) mYesButton->SetFont(font);
  if (mNoButton != nullptr) mNoButton->SetFont(font);
}

void Dialog::SetTitleFont(Font* font) {
  delete mHeaderFont;
  mHeaderFont = font != nullptr ? font->Duplicate() : nullptr;
}

void Dialog::SetBodyFont(Font* font) {
  delete mLinesFont;
  mLinesFont = font != nullptr ? font->Duplicate() : nullptr;
}

// Fills in the fonts that nobody set, 14 points for the header and 12 for the body. Measuring and
// drawing both call it first, so they work with the same fonts. Without an application the fonts
// may stay null, which the metric helpers count as 0.
void Dialog::EnsureFonts() {
  if (gWidgetApp == nullptr) return;
  if (mHeaderFont == nullptr)
    mHeaderFont = gWidgetApp->CreateSysFont("Arial Unicode MS", 14, 0, false, false, false);
  if (mLinesFont == nullptr)
    mLinesFont = gWidgetApp->CreateSysFont("Arial Unicode MS", 12, 0, false, false, false);
}

// Adds up the insets and the sections present; `section` records that something stands above, so
// that no gap is added before the first one.
int Dialog::HeightForWidth(int width) {
  EnsureFonts();
  int height = mContentInsets.top + mContentInsets.bottom + mBackgroundInsets.top +
               mBackgroundInsets.bottom;
  bool section = false;
  if (!mDialogHeader.empty()) {
    height += HeightOf(mHeaderFont) - AscentPaddingOf(mHeaderFont);
    section = true;
  }
  if (!mDialogLines.empty()) {
    if (section) height += mSpaceAfterHeader;
    if (mLinesFont != nullptr) {
      // A scratch Graphics is enough here, as it serves to measure the text with the body font.
      Graphics g;
      g.SetFont(mLinesFont);
      // The wrapping width must equal that of `bodyRect` in Draw, including the 4 pixels for its
      // side margins, or the lines would break differently from what was measured.
      height += WrappedTextHeight(&g,
                                  width - mContentInsets.left - mContentInsets.right -
                                      mBackgroundInsets.left - mBackgroundInsets.right - 4,
                                  mDialogLines, LineSpacingOf(mLinesFont) + mLineSpacingOffset);
    }
    section = true;
  }
  if (!mDialogFooter.empty() && mButtonMode != BUTTONS_FOOTER) {
    if (section) height += 8;
    height += LineSpacingOf(mHeaderFont);
    section = true;
  }
  if (mYesButton != nullptr) {
    // Below another section, buttons 24 pixels high add 8 + 24 + 8 = 40.
    if (section) height += 8;
    height += mButtonHeight + 8;
  }
  return height;
}

bool Dialog::IsModal() { return mIsModal; }

// Runs the application from inside the call until a button is released, the application stops or
// the dialog leaves its manager. In the last two cases the value returned is kNoResult unless an
// answer was already stored. At least one step is attempted when there is an application, since
// the result is tested after it.
int Dialog::RunUntilAnswered(bool removeWhenDone) {
  while (gWidgetApp != nullptr && gWidgetApp->UpdateAppStep() && mWidgetManager != nullptr &&
         mResult == kNoResult) {
  }
  // The answer is copied first so that nothing of the dialog is read after KillDialogById.
  const int result = mResult;
  if (removeWhenDone && gWidgetApp != nullptr) gWidgetApp->KillDialogById(mId);
  return result;
}

// The base class goes first, then the buttons join the same manager as neighbours of the dialog,
// not as its children.
void Dialog::AddedToManager(WidgetManager* manager) {
  Widget::AddedToManager(manager);
  if (mYesButton != nullptr) manager->AddWidget(mYesButton);
  if (mNoButton != nullptr) manager->AddWidget(mNoButton);
}

void Dialog::RemovedFromManager(WidgetManager* manager) {
  Widget::RemovedFromManager(manager);
  if (mYesButton != nullptr) manager->RemoveWidget(mYesButton);
  if (mNoButton != nullptr) manager->RemoveWidget(mNoButton);
}

// Raising the dialog would otherwise leave its buttons behind it, so they are put in front of it
// again.
void Dialog::ZOrderChanged() {
  Widget::ZOrderChanged();
  if (mWidgetManager == nullptr) return;
  if (mYesButton != nullptr) mWidgetManager->PutInFront(mYesButton, this);
  if (mNoButton != nullptr) mWidgetManager->PutInFront(mNoButton, this);
}

// Passes the two button text colours on to the buttons under their own indices; other colours stay
// with the dialog.
void Dialog::SetColor(int index, const Color& color) {
  Widget::SetColor(index, color);
  const int buttonIndex = index == COLOR_BUTTON_TEXT          ? ButtonWidget::COLOR_LABEL
                          : index == COLOR_BUTTON_TEXT_HILITE ? ButtonWidget::COLOR_LABEL_HILITE
                                                              : -1;
  if (buttonIndex < 0) return;
  if (mYesButton != nullptr) mYesButton->SetColor(buttonIndex, color);
  if (mNoButton != nullptr) mNoButton->SetColor(buttonIndex, color);
}

void Dialog::Resize(int x, int y, int width, int height) {
  Widget::Resize(x, y, width, height);
  const int insetsX = mContentInsets.left + mContentInsets.right + mBackgroundInsets.left +
                      mBackgroundInsets.right;
  // Button positions include mX and mY because the buttons are placed in the manager's
  // coordinates, not the dialog's.
  const int buttonY =
      mY + mHeight - mContentInsets.bottom - mBackgroundInsets.bottom - mButtonHeight;
  if (mYesButton != nullptr && mNoButton != nullptr) {
    // With width 300, insets of 20 on both sides, no side padding and a spacing of 8, a button
    // gets (300 - 40 - 8) / 2 = 126. The second one starts at 20 + 126 + 8 = 154 and ends at 280,
    // where the right inset begins.
    const int buttonWidth = (mWidth - insetsX - 2 * mButtonSidePadding - mButtonHorzSpacing) / 2;
    const int yesX = mX + mContentInsets.left + mBackgroundInsets.left + mButtonSidePadding;
    mYesButton->Resize(yesX, buttonY, buttonWidth, mButtonHeight);
    mNoButton->Resize(yesX + buttonWidth + mButtonHorzSpacing, buttonY, buttonWidth,
                      mButtonHeight);
  } else if (mYesButton != nullptr) {
    mYesButton->Resize(mX + mContentInsets.left + mBackgroundInsets.left, buttonY,
                       mWidth - insetsX, mButtonHeight);
  }
}

void Dialog::Draw(Graphics* g) {
  EnsureFonts();
  const Rect background(mBackgroundInsets.left, mBackgroundInsets.top,
                        mWidth - mBackgroundInsets.left - mBackgroundInsets.right,
                        mHeight - mBackgroundInsets.top - mBackgroundInsets.bottom);
  if (mComponentImage != nullptr) {
    g->DrawImageBox(background, mComponentImage);
  } else {
    // The plain frame uses fixed margins of 12 pixels, independent of the background insets.
    g->SetColor(GetColorOrBlack(COLOR_OUTLINE));
    g->DrawRect(12, 12, mWidth - 25, mHeight - 25);
    g->SetColor(GetColorOrBlack(COLOR_BKG));
    g->FillRect(13, 13, mWidth - 26, mHeight - 26);
    // The half-transparent shadow is made of two strips that meet at mHeight - 12 without
    // overlapping; an overlap would show as a darker corner.
    g->SetColor(Color(0, 0, 0, 128));
    g->FillRect(mWidth - 12, 24, 12, mHeight - 36);
    g->FillRect(24, mHeight - 12, mWidth - 24, 12);
  }

  int y = mContentInsets.top + mBackgroundInsets.top;
  if (!mDialogHeader.empty()) {
    // `y` moves to the baseline first and below the header afterwards. With ascent 14, padding 3,
    // height 18 and a space of 10 it advances by 11 and then 14, together 25.
    y += AscentOf(mHeaderFont) - AscentPaddingOf(mHeaderFont);
    g->SetFont(mHeaderFont);
    g->SetColor(GetColorOrBlack(COLOR_HEADER));
    DrawCenteredLinePlain(g, y, mDialogHeader);
    y += HeightOf(mHeaderFont) - AscentOf(mHeaderFont) + mSpaceAfterHeader;
  }

  g->SetFont(mLinesFont);
  g->SetColor(GetColorOrBlack(COLOR_LINES));
  int bodyHeight = 0;
  if (mLinesFont != nullptr) {
    // The rectangle gives position and width; its height is 0 because the height used comes back
    // from DrawWrappedText.
    const Rect bodyRect(mBackgroundInsets.left + 2 + mContentInsets.left, y,
                        mWidth - mContentInsets.left - mContentInsets.right -
                            mBackgroundInsets.left - mBackgroundInsets.right - 4,
                        0);
    bodyHeight = DrawWrappedText(g, bodyRect, mDialogLines,
                                 LineSpacingOf(mLinesFont) + mLineSpacingOffset, mTextAlign);
  }

  if (!mDialogFooter.empty() && mButtonMode != BUTTONS_FOOTER) {
    y += bodyHeight + 8 + LineSpacingOf(mHeaderFont);
    g->SetFont(mHeaderFont);
    g->SetColor(GetColorOrBlack(COLOR_FOOTER));
    DrawCenteredLinePlain(g, y, mDialogFooter);
  }
}

void Dialog::OnMouseDown(int x, int y, int button, int clickCount) {
  Widget::OnMouseDown(x, y, button, clickCount);
  // A drag starts for a click count of exactly 1. The stored point is relative to the dialog and
  // marks where it is held.
  if (clickCount != 1) return;
  if (gWidgetApp != nullptr) gWidgetApp->SetCursor(CURSOR_DRAGGING);
  mDragging = true;
  mDragMouseX = x;
  mDragMouseY = y;
}

void Dialog::OnMouseDrag(int x, int y) {
  Widget::OnMouseDrag(x, y);
  if (!mDragging) return;
  // The mouse position is relative to the dialog, which moves during the drag, so it is first
  // turned into manager coordinates.
  const int px = x + mX;
  const int py = y + mY;
  int newX = px - mDragMouseX;
  int newY = py - mDragMouseY;
  // The dialog may stick out by up to 8 pixels on a side. The right and bottom limits come last
  // and win when it is too large for both.
  if (newX < -8) newX = -8;
  if (newY < -8) newY = -8;
  if (mWidgetManager != nullptr) {
    if (newX + mWidth > mWidgetManager->mWidth + 8) newX = mWidgetManager->mWidth - mWidth + 8;
    if (newY + mHeight > mWidgetManager->mHeight + 8)
      newY = mWidgetManager->mHeight - mHeight + 8;
  }
  // The holding point is taken again after the limits. In a manager 800 wide, a dialog of 300 held
  // at 50 with the mouse at 600 wants 550 but stops at 508, so the point becomes 92; the dialog
  // then follows as soon as the mouse turns back.
  mDragMouseX = px - newX;
  mDragMouseY = py - newY;
  // Keeps the holding point at least 8 pixels inside the dialog, even when the mouse has run past
  // its edge.
  if (mDragMouseX > mWidth - 9) mDragMouseX = mWidth - 9;
  if (mDragMouseX < 8) mDragMouseX = 8;
  if (mDragMouseY > mHeight - 9) mDragMouseY = mHeight - 9;
  if (mDragMouseY < 8) mDragMouseY = 8;
  Move(newX, newY);
}

void Dialog::OnMouseUp(int x, int y, int button, int clickCount) {
  Widget::OnMouseUp(x, y, button, clickCount);
  // A mouse-up without a drag must not touch the cursor, since this dialog didn't change it.
  if (!mDragging) return;
  if (gWidgetApp != nullptr) gWidgetApp->SetCursor(CURSOR_POINTER);
  mDragging = false;
}

void Dialog::OnPress(int id) {
  if (id != ID_YES && id != ID_NO) return;
  if (mDialogListener != nullptr) mDialogListener->OnDialogButtonPress(mId, id);
}

// The release counts as the answer, not the press. mResult is set before the listener is called,
// so the listener already finds the dialog answered.
void Dialog::OnRelease(int id) {
  if (id != ID_YES && id != ID_NO) return;
  mResult = id;
  if (mDialogListener != nullptr) mDialogListener->OnDialogButtonRelease(mId, id);
}

void Dialog::OnDownTick(int) {}

}  // namespace Kivo
