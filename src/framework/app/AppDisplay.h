#pragma once

// What the application asks of its display: set-up for the main window,
// presenting the screen image, and the few flags the shell reads. The
// display class (DDInterface) implements it; tests stand other displays in
// its place to script set-up results.

#include <string>

namespace platform {
class Window;
}

namespace Kivo {

class Image;
class NativeDisplay;

class AppDisplay {
 public:
  // Results of Init.
  enum Result {
    RESULT_OK = 0,
    RESULT_FAIL = 1,
    RESULT_DD_CREATE_FAIL = 2,
    RESULT_SURFACE_FAIL = 3,
    RESULT_EXCLUSIVE_FAIL = 4,
    RESULT_DISPCHANGE_FAIL = 5,
    RESULT_INVALID_COLORDEPTH = 6,
    RESULT_3D_FAIL = 7,
  };

  virtual ~AppDisplay() = default;

  // (Re)builds the surfaces for the window in the given mode.
  virtual int Init(platform::Window* window, bool windowed) = 0;
  // Presents the screen image; false when the display is lost.
  virtual bool Redraw() = 0;
  // The image the widgets draw into; null before a successful Init.
  virtual Image* GetScreenImage() = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual int GetRefreshRate() const { return 60; }
  virtual bool Is3DAccelerated() const { return false; }
  virtual void Set3DAccelerated(bool) {}
  virtual NativeDisplay* GetNativeDisplay() { return nullptr; }
  virtual std::string GetErrorText() const { return {}; }
  // Asks the host to bring back the desktop's own display mode.
  virtual void RestoreDesktopMode() {}
  virtual void SetCursorImageMaxSize(int, int) {}

  // Name of an Init result ("RESULT_UNKNOWN" for others).
  static const char* ResultToString(int result);
};

}  // namespace Kivo
