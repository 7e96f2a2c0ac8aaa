#pragma once

// A software display: one 32-bit memory image of the application's size,
// presented through the platform window.

#include <memory>

#include "framework/app/AppDisplay.h"
#include "framework/display/NativeDisplay.h"

namespace Kivo {

class MemoryImage;

class WindowDisplay : public AppDisplay, public NativeDisplay {
 public:
  WindowDisplay(int width, int height);
  ~WindowDisplay() override;

  int Init(platform::Window* window, bool windowed) override;
  bool Redraw() override;
  Image* GetScreenImage() override;
  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  NativeDisplay* GetNativeDisplay() override { return this; }
  void RestoreDesktopMode() override;

 private:
  int width_;
  int height_;
  platform::Window* window_ = nullptr;
  std::unique_ptr<MemoryImage> screen_;
};

}  // namespace Kivo
