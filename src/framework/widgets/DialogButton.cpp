/*
 * Paints a button in two steps, first the face and then the label on top. The face is either the
 * whole component image or one of the state rectangles cut from it. The pressed offset is added to
 * the Graphics on the way and taken off at the end, so the caller gets its origin back.
 */
#include "framework/widgets/DialogButton.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

namespace Kivo {

DialogButton::DialogButton(Image* componentImage, int id, ButtonListener* listener)
    : ButtonWidget(id, listener), mComponentImage(componentImage) {
  mDoFinger = true;
  static const int kColors[NUM_COLORS][3] = {{255, 255, 255}, {255, 255, 255}, {0, 0, 0},
                                             {255, 255, 255}, {132, 132, 132}, {212, 212, 212}};
  SetColorsRGB(kColors, NUM_COLORS);
}

void DialogButton::Draw(Graphics* g) {
  if (mBtnNoDraw) return;
  if (mComponentImage == nullptr) {
    ButtonWidget::Draw(g);
    return;
  }
  EnsureFont(12, 1);

  const bool down = IsPressed();
  const Rect whole(0, 0, mWidth, mHeight);
  // Without a normal rectangle there is one face for all states, so the face itself moves when
  // pressed; otherwise mDownRect shows the press and only the label moves.
  if (mNormalRect.width == 0) {
    if (down) g->Translate(mTranslateX, mTranslateY);
    g->DrawImageBox(whole, mComponentImage);
  } else {
    if (mDisabled && mDisabledRect.width >= 1 && mDisabledRect.height >= 1) {
      g->DrawImageBox(mDisabledRect, whole, mComponentImage);
    } else if (down) {
      g->DrawImageBox(mDownRect, whole, mComponentImage);
    } else if (mOverAlpha <= 0) {
      g->DrawImageBox(mIsOver ? mOverRect : mNormalRect, whole, mComponentImage);
    } else {
      // Fades the hover face over the normal one: at mOverAlpha 0.5 it is drawn with alpha 127. At
      // 1 it covers the normal face, which is then skipped.
      if (mOverAlpha < 1) g->DrawImageBox(mNormalRect, whole, mComponentImage);
      const bool colorize = g->GetColorizeImages();
      const Color color = g->GetColor();
      g->SetColorizeImages(true);
      g->SetColor(Color(255, 255, 255, static_cast<int>(mOverAlpha * 255)));
      g->DrawImageBox(mOverRect, whole, mComponentImage);
      g->SetColorizeImages(colorize);
      g->SetColor(color);
    }
    if (down) g->Translate(mTranslateX, mTranslateY);
  }

  if (mFont != nullptr) {
    g->SetFont(mFont);
    g->SetColor(GetColorOrBlack(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL));
    const int ascent = mFont->GetAscent();
    const int x = (mWidth - mFont->StringWidth(mLabel)) / 2;
    const int y = (mHeight + ascent - mFont->GetAscentPadding() - ascent / 6 - 1) / 2;
    g->DrawString(mLabel, x + mTextOffsetX, y + mTextOffsetY);
  }

  if (down) g->Translate(-mTranslateX, -mTranslateY);
}

}  // namespace Kivo
