#pragma once

// The framework's slider: a track image and a thumb image holding a value
// from 0 to 1, set by clicking on the track or dragging the thumb.

#include "framework/widgets/Widget.h"

namespace Kivo {

class SliderListener;

class Slider : public Widget {
 public:
  Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener);

  virtual void SetValue(double value);
  virtual bool SliderQuery();

  void Draw(Graphics* g) override;
  void OnMouseLeave() override;
  void OnMouseMove(int x, int y) override;
  void OnMouseDownCode(int x, int y, int clickCode) override;
  void OnMouseUpAt(int x, int y) override;
  void OnMouseDrag(int x, int y) override;

  // Where the thumb starts along the slider.
  int ThumbPosition() const;

  SliderListener* mListener;
  double mVal = 0;
  int mId;
  Image* mTrackImage;  // not owned
  Image* mThumbImage;  // not owned
  bool mDragging = false;
  int mRelX = 0;  // where in the thumb the drag started
  int mRelY = 0;
  bool mHorizontal = true;

 private:
  int Length() const;
  int ThumbLength() const;
  bool CanSlide() const;
};

}  // namespace Kivo
