#pragma once

namespace Kivo {

// Told about presses, releases, held ticks and the mouse over a button.
class ButtonListener {
 public:
  virtual ~ButtonListener() = default;

  virtual void OnPressClicks(int id, int clickCount) {
    (void)clickCount;
    OnPress(id);
  }
  virtual void OnPress(int) {}
  virtual void OnRelease(int) {}
  virtual void OnDownTick(int) {}
  virtual void OnMouseEnter(int) {}
  virtual void OnMouseLeave(int) {}
  virtual void OnMouseMove(int, int, int) {}
};

}  // namespace Kivo
