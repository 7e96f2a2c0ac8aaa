/*
 * Draws a push button and turns its mouse events into listener calls. The event handlers and
 * Update adjust the hover strength mOverAlpha, which runs from 0 to 1, and mark the widget dirty.
 * Draw reads that strength with the down, over and disabled flags and picks a bevelled face or one
 * of the state images. The font is owned and created late if none was set; images and listener are
 * borrowed and must stay valid while the button uses them.
 */
#include "framework/widgets/ButtonWidget.h"

#include "framework/display/Image.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/WidgetAppServices.h"
#include "framework/widgets/WidgetManager.h"

namespace Kivo {

namespace {

// Hover strengths this close to an end count as that end, so that a step of
// 0.1 reaches full strength in ten updates.
constexpr double kAlphaEpsilon = 1e-9;

}  // namespace

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : mId(id), mButtonListener(listener) {
  mTranslucent = true;
  static const int kColors[NUM_COLORS][3] = {{0, 0, 0},       {0, 0, 0},       {0, 0, 0},
                                             {255, 255, 255}, {132, 132, 132}, {212, 212, 212}};
  SetColorsRGB(kColors, NUM_COLORS);
}

ButtonWidget::~ButtonWidget() { delete mFont; }

// A state has a picture either as an image of its own or as a cell of mButtonImage; a rectangle of
// width 0 means there is no cell.
bool ButtonWidget::HaveButtonImage(Image* image, const Rect& rect) const {
  return image != nullptr || rect.width != 0;
}

// A cell wins over `image` and is cut from mButtonImage, whichever state is drawn. With a cell but
// no mButtonImage nothing appears.
void ButtonWidget::DrawStateImage(Graphics* g, Image* image, const Rect& rect, int x, int y) {
  if (rect.width != 0) {
    if (mButtonImage != nullptr) g->DrawImage(mButtonImage, x, y, rect);
  } else if (image != nullptr) {
    g->DrawImage(image, x, y);
  }
}

void ButtonWidget::SetFont(Font* font) {
  delete mFont;
  mFont = font != nullptr ? font->Duplicate() : nullptr;
}

bool ButtonWidget::IsPressed() { return mIsDown && mIsOver && !mDisabled; }

// Makes the default font when there is a label to draw and no font yet. A font given to SetFont is
// kept; after SetFont(nullptr) the next Draw with a label makes the default again.
void ButtonWidget::EnsureFont(int pointSize, int charSet) {
  if (mFont != nullptr || mLabel.empty() || gWidgetApp == nullptr) return;
  mFont = gWidgetApp->CreateSysFont("Arial Unicode MS", pointSize, charSet, false, false, false);
}

void ButtonWidget::Draw(Graphics* g) {
  if (mBtnNoDraw) return;
  EnsureFont(10, 0);

  // Inversion swaps the two looks: an inverted button looks pressed at rest and raised while it is
  // held under the mouse.
  const bool drawDown = (mIsDown && mIsOver && !mDisabled) != mInverted;
  int fontX = 0;
  int fontY = 0;
  if (mFont != nullptr) {
    const int labelWidth = mFont->StringWidth(mLabel);
    if (mLabelJustify == BUTTON_LABEL_CENTER)
      fontX = (mWidth - labelWidth) / 2;
    else if (mLabelJustify == BUTTON_LABEL_RIGHT)
      fontX = mWidth - labelWidth;
    const int ascent = mFont->GetAscent();
    // With height 24 and ascent 12 this gives (24 + 12 - 2 - 1) / 2 = 16.
    fontY = (mHeight + ascent - ascent / 6 - 1) / 2;
  }
  g->SetFont(mFont);

  auto drawLabel = [&](int colorIndex, int dx) {
    g->SetColor(GetColorOrBlack(colorIndex));
    g->DrawString(mLabel, fontX + dx, fontY + dx);
  };
  const int hoverLabel = mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL;

  // An over or disabled image alone doesn't leave the bevelled face; that takes a normal or a down
  // image.
  if (mButtonImage == nullptr && mDownImage == nullptr) {
    if (!mFrameNoDraw) {
      g->SetColor(GetColorOrBlack(COLOR_BKG));
      g->FillRect(0, 0, mWidth, mHeight);
    }
    // The raised look has light top and left edges, dark bottom and right ones, and a medium line
    // just inside the dark pair. The light lines stop one pixel short, which leaves the corners to
    // the dark ones.
    if (!drawDown) {
      if (!mFrameNoDraw) {
        g->SetColor(GetColorOrBlack(COLOR_LIGHT_OUTLINE));
        g->FillRect(0, 0, mWidth - 1, 1);
        g->FillRect(0, 0, 1, mHeight - 1);
        g->SetColor(GetColorOrBlack(COLOR_DARK_OUTLINE));
        g->FillRect(0, mHeight - 1, mWidth, 1);
        g->FillRect(mWidth - 1, 0, 1, mHeight);
        g->SetColor(GetColorOrBlack(COLOR_MEDIUM_OUTLINE));
        g->FillRect(1, mHeight - 2, mWidth - 2, 1);
        g->FillRect(mWidth - 2, 1, 1, mHeight - 2);
      }
      drawLabel(hoverLabel, 0);
    } else {
      // When sunken, light and dark change places, the medium line moves to the top left, and the
      // label shifts by one pixel both ways.
      if (!mFrameNoDraw) {
        g->SetColor(GetColorOrBlack(COLOR_DARK_OUTLINE));
        g->FillRect(0, 0, mWidth - 1, 1);
        g->FillRect(0, 0, 1, mHeight - 1);
        g->SetColor(GetColorOrBlack(COLOR_LIGHT_OUTLINE));
        g->FillRect(0, mHeight - 1, mWidth, 1);
        g->FillRect(mWidth - 1, 0, 1, mHeight);
        g->SetColor(GetColorOrBlack(COLOR_MEDIUM_OUTLINE));
        g->FillRect(1, 1, mWidth - 3, 1);
        g->FillRect(1, 1, 1, mHeight - 3);
      }
      drawLabel(hoverLabel, 1);
    }
    return;
  }

  // The first match wins. A running fade is tested before the mouse flags, so it is still drawn
  // after the mouse has left.
  if (!drawDown) {
    if (mDisabled && HaveButtonImage(mDisabledImage, mDisabledRect)) {
      DrawStateImage(g, mDisabledImage, mDisabledRect, 0, 0);
    } else if (mOverAlpha > 0 && HaveButtonImage(mOverImage, mOverRect)) {
      // The normal picture lies underneath during a fade; at full strength the over picture is
      // drawn alone.
      if (HaveButtonImage(mButtonImage, mNormalRect) && mOverAlpha < 1)
        DrawStateImage(g, mButtonImage, mNormalRect, 0, 0);
      // The over picture is blended through the colour's alpha, 127 for a strength of 0.5. The
      // earlier colorize setting is put back so that later drawing isn't tinted.
      const bool colorize = g->GetColorizeImages();
      g->SetColorizeImages(true);
      g->SetColor(Color(255, 255, 255, static_cast<int>(mOverAlpha * 255)));
      DrawStateImage(g, mOverImage, mOverRect, 0, 0);
      g->SetColorizeImages(colorize);
    } else if ((mIsOver || mIsDown) && HaveButtonImage(mOverImage, mOverRect)) {
      DrawStateImage(g, mOverImage, mOverRect, 0, 0);
    } else if (HaveButtonImage(mButtonImage, mNormalRect)) {
      DrawStateImage(g, mButtonImage, mNormalRect, 0, 0);
    }
    drawLabel(hoverLabel, 0);
  } else {
    // Without a down picture the over or normal one is shifted by one pixel to suggest the press.
    if (HaveButtonImage(mDownImage, mDownRect))
      DrawStateImage(g, mDownImage, mDownRect, 0, 0);
    else if (HaveButtonImage(mOverImage, mOverRect))
      DrawStateImage(g, mOverImage, mOverRect, 1, 1);
    else
      DrawStateImage(g, mButtonImage, mNormalRect, 1, 1);
    drawLabel(COLOR_LABEL_HILITE, 1);
  }
}

void ButtonWidget::SetDisabled(bool disabled) {
  Widget::SetDisabled(disabled);
  if (HaveButtonImage(mDisabledImage, mDisabledRect)) MarkDirty();
}

// A held button counts because Draw shows it pressed just while the mouse is over it.
bool ButtonWidget::HoverChangesLook() {
  return mIsDown || HaveButtonImage(mOverImage, mOverRect) ||
         GetColorOrBlack(COLOR_LABEL) != GetColorOrBlack(COLOR_LABEL_HILITE);
}

void ButtonWidget::OnMouseEnter() {
  Widget::OnMouseEnter();
  // Without a fade-in, what is left of a fade-out is dropped, so Draw shows the over picture at
  // full strength at once.
  if (mOverAlphaFadeInSpeed == 0 && mOverAlpha > 0) mOverAlpha = 0;
  if (HoverChangesLook()) MarkDirty();
  if (mButtonListener != nullptr) mButtonListener->OnMouseEnter(mId);
}

void ButtonWidget::OnMouseLeave() {
  Widget::OnMouseLeave();
  // An over picture shown without a fade-in has strength 0, so a fade-out has to start from 1.
  // With no fade-out speed the picture goes immediately.
  if (mOverAlphaSpeed == 0 && mOverAlpha > 0)
    mOverAlpha = 0;
  else if (mOverAlphaSpeed > 0 && mOverAlpha == 0)
    mOverAlpha = 1;
  if (HoverChangesLook()) MarkDirty();
  if (mButtonListener != nullptr) mButtonListener->OnMouseLeave(mId);
}

void ButtonWidget::OnMouseMove(int x, int y) {
  Widget::OnMouseMove(x, y);
  if (mButtonListener != nullptr) mButtonListener->OnMouseMove(mId, x, y);
}

void ButtonWidget::OnMouseDown(int x, int y, int button, int clickCount) {
  Widget::OnMouseDown(x, y, button, clickCount);
  if (mButtonListener != nullptr) mButtonListener->OnPressClicks(mId, clickCount);
  MarkDirty();
}

void ButtonWidget::OnMouseUp(int x, int y, int button, int clickCount) {
  Widget::OnMouseUp(x, y, button, clickCount);
  // Letting go outside the button cancels the click: the listener hears of no release.
  if (mIsOver && mWidgetManager != nullptr && mWidgetManager->mHasFocus &&
      mButtonListener != nullptr)
    mButtonListener->OnRelease(mId);
  // The listener has already run and the button is still used here, so a listener must not delete
  // it inside the call.
  MarkDirty();
}

void ButtonWidget::Update() {
  Widget::Update();
  if (mIsDown && mIsOver && mButtonListener != nullptr) mButtonListener->OnDownTick(mId);

  // A held button doesn't fade out, even with the mouse elsewhere. At a speed of 0.25 a full fade
  // takes four updates.
  if (!mIsDown && !mIsOver && mOverAlpha > 0) {
    if (mOverAlphaSpeed > 0) {
      mOverAlpha -= mOverAlphaSpeed;
      if (mOverAlpha < kAlphaEpsilon) mOverAlpha = 0;
    } else {
      mOverAlpha = 0;
    }
    MarkDirty();
  } else if (mIsOver && mOverAlphaFadeInSpeed > 0 && mOverAlpha < 1) {
    mOverAlpha += mOverAlphaFadeInSpeed;
    if (mOverAlpha > 1 - kAlphaEpsilon) mOverAlpha = 1;
    MarkDirty();
  }
}

}  // namespace Kivo
