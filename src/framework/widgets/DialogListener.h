#pragma once

namespace Kivo {

// Told when a dialog's button is pressed or released over itself.
class DialogListener {
 public:
  virtual ~DialogListener() = default;

  virtual void OnDialogButtonPress(int, int) {}
  virtual void OnDialogButtonRelease(int, int) {}
};

}  // namespace Kivo
