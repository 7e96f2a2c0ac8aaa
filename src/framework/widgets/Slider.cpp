/*
 * Draws a three-part track with a thumb on it and turns mouse input into a value from 0 to 1. mVal
 * holds the position, and ThumbPosition derives the thumb's pixel offset from it for drawing and
 * hit testing. A press on the thumb records where it was grabbed and starts a drag, which updates
 * mVal and reports changes; a press elsewhere on the track sets the value directly. The release
 * reports the value in both cases.
 */
#include "framework/widgets/Slider.h"

#include <algorithm>

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/WidgetAppServices.h"

namespace Kivo {

Slider::Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener)
    : mListener(listener), mId(id), mTrackImage(trackImage), mThumbImage(thumbImage) {}

int Slider::Length() const { return mHorizontal ? mWidth : mHeight; }

int Slider::ThumbLength() const {
  if (mThumbImage == nullptr) return 0;
  return mHorizontal ? mThumbImage->GetWidth() : mThumbImage->GetHeight();
}

int Slider::ThumbPosition() const {
  // The thumb moves over the length left beside it: a slider of 200 with a thumb of 20 at value
  // 0.5 puts it at 90.
  return TruncToInt((static_cast<double>(Length()) - ThumbLength()) * mVal);
}

// Holding this keeps the divisors in the mouse handlers at 1 or more.
bool Slider::CanSlide() const { return Length() > 0 && ThumbLength() < Length(); }

// The listener is not told of values set here.
void Slider::SetValue(double value) {
  mVal = value == value ? std::clamp(value, 0.0, 1.0) : 0.0;  // not a number gives 0
  MarkDirtyFull();
}

bool Slider::SliderQuery() { return true; }

void Slider::Draw(Graphics* g) {
  if (mTrackImage != nullptr) {
    const int trackWidth = mTrackImage->GetWidth();
    const int trackHeight = mTrackImage->GetHeight();
    if (mHorizontal) {
      const int part = trackWidth / 3;
      const int y0 = (mHeight - trackHeight) / 2;
      g->DrawImage(mTrackImage, 0, y0, Rect(0, 0, part, trackHeight));
      // A track image under three pixels wide has no middle part, and the division below would be
      // by zero.
      if (part > 0) {
        Graphics middle(*g);
        middle.ClipRect(part, y0, mWidth - 2 * part, trackHeight);
        // Rounds the number of tiles up, and the clip cuts the last one. With a width of 105 and
        // parts of 10, 94 / 10 gives 9 tiles for the 85 pixels between the ends.
        const int count = (mWidth - part - 1) / part;
        for (int i = 0; i < count; ++i)
          middle.DrawImage(mTrackImage, part + i * part, y0, Rect(part, 0, part, trackHeight));
      }
      g->DrawImage(mTrackImage, mWidth - part, y0, Rect(2 * part, 0, part, trackHeight));
    } else {
      const int part = trackHeight / 3;
      g->DrawImage(mTrackImage, 0, 0, Rect(0, 0, trackWidth, part));
      if (part > 0) {
        Graphics middle(*g);
        middle.ClipRect(0, part, trackWidth, mHeight - 2 * part);
        const int count = (mHeight - part - 1) / part;
        for (int j = 0; j < count; ++j)
          middle.DrawImage(mTrackImage, 0, part + j * part, Rect(0, part, trackWidth, part));
      }
      g->DrawImage(mTrackImage, 0, mHeight - part, Rect(0, 2 * part, trackWidth, part));
    }
  }

  if (mThumbImage != nullptr) {
    const int thumb = ThumbPosition();
    if (mHorizontal)
      g->DrawImage(mThumbImage, thumb, (mHeight - mThumbImage->GetHeight()) / 2);
    else
      g->DrawImage(mThumbImage, (mWidth - mThumbImage->GetWidth()) / 2, thumb);
  }
}

void Slider::OnMouseDownCode(int x, int y, int clickCode) {
  Widget::OnMouseDownCode(x, y, clickCode);
  // A track of no length, or one the thumb fills, has nothing to slide on.
  if (!CanSlide()) return;
  const int pos = mHorizontal ? x : y;
  const int thumb = ThumbPosition();
  if (pos < thumb || pos >= thumb + ThumbLength()) {
    // Position 50 on a length of 200 gives 0.25. mDragging is left unset, so moving on with the
    // button held does not drag.
    SetValue(static_cast<double>(pos) / Length());
    return;
  }
  if (gWidgetApp != nullptr) gWidgetApp->SetCursor(CURSOR_DRAGGING);
  mDragging = true;
  // OnMouseDrag reads just the offset along the slider's axis.
  mRelX = x - thumb;
  mRelY = y - thumb;
}

void Slider::OnMouseDrag(int x, int y) {
  Widget::OnMouseDrag(x, y);
  if (!mDragging || !CanSlide()) return;
  const double travel = static_cast<double>(Length()) - ThumbLength();
  const double offset = mHorizontal ? static_cast<double>(x) - mRelX : static_cast<double>(y) - mRelY;
  // Subtracting the grab offset stops the thumb from jumping to the mouse. Grabbed at offset 5 and
  // dragged to 131 with a travel of 180, the value is 126 / 180, or 0.7.
  const double value = std::clamp(offset / travel, 0.0, 1.0);
  if (value == mVal) return;
  mVal = value;
  if (mListener != nullptr) mListener->OnSliderValue(mId, mVal);
  MarkDirtyFull();
}

void Slider::OnMouseUpAt(int x, int y) {
  Widget::OnMouseUpAt(x, y);
  mDragging = false;
  if (gWidgetApp != nullptr) gWidgetApp->SetCursor(CURSOR_POINTER);
  // This is the report that a click on the track relies on, since SetValue sends none.
  if (mListener != nullptr) mListener->OnSliderValue(mId, mVal);
}

void Slider::OnMouseMove(int x, int y) {
  Widget::OnMouseMove(x, y);
  const int pos = mHorizontal ? x : y;
  const int thumb = ThumbPosition();
  const bool onThumb = pos >= thumb && pos < thumb + ThumbLength();
  if (gWidgetApp != nullptr) gWidgetApp->SetCursor(onThumb ? CURSOR_DRAGGING : CURSOR_POINTER);
}

void Slider::OnMouseLeave() {
  Widget::OnMouseLeave();
  // A drag may run outside the widget, and its cursor stays until the release.
  if (!mDragging && gWidgetApp != nullptr) gWidgetApp->SetCursor(CURSOR_POINTER);
}

}  // namespace Kivo
