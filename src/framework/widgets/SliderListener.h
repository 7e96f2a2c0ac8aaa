#pragma once

namespace Kivo {

// Hears the value of a slider.
class SliderListener {
 public:
  virtual ~SliderListener() = default;

  virtual void OnSliderValue(int, double) {}
};

}  // namespace Kivo
