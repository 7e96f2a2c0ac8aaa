#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/app/AppDisplay.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/NativeDisplay.h"
#include "framework/graphics/Rect.h"
#include "platform/system/Thread.h"
#include "platform/display/DisplayDevice.h"

namespace platform {
class Window;
}

namespace Kivo {

class AppImageServices;
class BaseCursorDrawer;
class DDImage;
class Image;
class MemoryImage;

// A width:height ratio kept reduced.
struct AspectRatio {
  int numerator = 1;
  int denominator = 1;
  void Set(int a, int b);
};

// What the display reads and writes of the application's state.
struct DisplayAppState {
  int width = 640;
  int height = 480;
  int fullScreenBits = 32;
  bool is3D = false;
  bool aspectHackEnabled = false;
  AspectRatio hackRatio{4, 3};
  bool wideDraw = false;
  Rect presentationRect;
  bool unreliableRefresh = false;
  bool pageFlipping = true;
  bool systemPopup = false;
  bool waitForVSync = false;
  // The 3D road draws nothing while the window is minimised.
  bool minimized = false;
};

// True when the primary surface's blue mask < green mask < red mask; written
// whenever the display creates a surface.
extern std::atomic<bool> gRGBOrder;

// The display: the display device, primary surface and back buffer, the
// draw buffer the application draws into, the software cursor's save areas
// and the display's pixel format.
class DDInterface : public NativeDisplay, public AppDisplay {
 public:
  // Init results are AppDisplay::Result; 7 is the failed 3D set-up.

  using DeviceFactory =
      std::function<platform::DisplayResult(std::unique_ptr<platform::DisplayDevice>& out)>;

  // The state may be null: a display of its own defaults is used then.
  DDInterface(AppImageServices* application, DisplayAppState* state);
  ~DDInterface() override;
  DDInterface(const DDInterface&) = delete;
  DDInterface& operator=(const DDInterface&) = delete;

  // How the display device is made (the default: the host's desktop in
  // 32-bit X8R8G8B8).
  void SetDeviceFactory(DeviceFactory factory) { deviceFactory_ = std::move(factory); }

  int Init(platform::Window* window, bool windowed) override;
  void Cleanup();
  platform::DisplayResult CreateSurface(int width, int height, bool videoMemory,
                                        platform::SurfacePtr& out);
  bool SetErrorText(platform::DisplayResult result, const char* call);
  static std::string ResultToString(int result) { return AppDisplay::ResultToString(result); }
  DDImage* GetScreenImage() override { return screenImage; }

  // The application's view of the display: the whole frame presented and
  // shown in the window.
  bool Redraw() override;
  int GetWidth() const override { return width; }
  int GetHeight() const override { return height; }
  int GetRefreshRate() const override { return static_cast<int>(refreshRate); }
  bool Is3DAccelerated() const override { return is3D; }
  void Set3DAccelerated(bool on) override { is3D = appState->is3D = on; }
  // The software cursor's save areas take the largest cursor the
  // application will show (64 x 64 at least).
  void SetCursorImageMaxSize(int w, int h) override {
    cursorAreaWidth = w > 64 ? w : 64;
    cursorAreaHeight = h > 64 ? h : 64;
  }
  // Leaves the exclusive full-screen mode for the desktop's own.
  void RestoreDesktopMode() override;
  // Keeps the system's drawing surface in front (for a system box over a
  // full-screen display).
  void FlipToGdiSurface();
  NativeDisplay* GetNativeDisplay() override { return this; }
  std::string GetErrorText() const override { return errorText; }
  void ClearSurface(platform::Surface* s);

  // Presentation (DDInterfaceRedraw.cpp).
  bool Redraw(const Rect* dirty);
  void SetVideoOnlyDraw(bool videoOnly);
  void AddDDImage(DDImage* image);
  void RemoveDDImage(DDImage* image);
  void RemoveImageTextures(MemoryImage* image);
  void ReleaseTextures();
  // Shows the primary in the window when it changed; main thread only.
  bool PresentToWindow();

  // The software cursor (DDInterfaceCursor.cpp).
  bool SetCursorDrawer(std::shared_ptr<BaseCursorDrawer> drawer);
  bool SetCursorImage(Image* image);
  void SetCursorPos(int x, int y);
  void DrawCursor(platform::Surface* s, bool toScreen);
  void RestoreCursorArea(platform::Surface* s, bool toScreen);
  void MoveCursor(platform::Surface* s, bool toScreen, int x, int y);
  // The area of the back buffer the software cursor drawn at (x, y)
  // covers; none without a software cursor.
  Rect CursorArea(int x, int y) const;
  // Draws the software cursor over `frame` (a copy of the screen image)
  // where the window shows it, so the copy holds what was presented; no
  // change without a software cursor.
  void DrawShownCursor(MemoryImage& frame);

  platform::RecursiveMutex& DisplayLock() { return lock_; }
  platform::DisplayDevice* Device() { return device.get(); }
  bool ContainsImage(DDImage* image);

  AppImageServices* app = nullptr;
  DisplayAppState* appState = nullptr;
  bool is3D = false;
  std::atomic<bool> inRedraw{false};
  std::unique_ptr<platform::DisplayDevice> device;
  // The Direct3D device, made with the display; it has a device only in 3D.
  std::unique_ptr<D3DInterface> d3d = std::make_unique<D3DInterface>();
  platform::SurfacePtr primarySurface;
  platform::SurfacePtr backSurface;
  platform::SurfacePtr drawSurface;
  int width = 0;
  int height = 0;
  AspectRatio aspect;
  int desktopWidth = 0;
  int desktopHeight = 0;
  AspectRatio desktopAspect;
  bool aspectHackActive = false;
  int displayWidth = 0;
  int displayHeight = 0;
  AspectRatio displayAspect;
  Rect presentationRect;
  int fullScreenBits = 32;
  unsigned refreshRate = 60;
  std::atomic<unsigned> millisPerRefresh{16};
  int vsyncFailures = 0;
  int* redAddTable = nullptr;
  int* greenAddTable = nullptr;
  int* blueAddTable = nullptr;
  bool initialized = false;
  platform::Window* hwnd = nullptr;
  bool windowed = true;
  DDImage* screenImage = nullptr;
  std::set<DDImage*> imageSet;
  bool videoOnlyDraw = false;
  int cursorAreaWidth = 64;
  int cursorAreaHeight = 64;
  std::atomic<int> cursorX{0};
  std::atomic<int> cursorY{0};
  std::atomic<int> drawnCursorX{0};
  std::atomic<int> drawnCursorY{0};
  std::shared_ptr<BaseCursorDrawer> cursorDrawer;
  bool cursorAreaSaved = false;
  platform::SurfacePtr oldCursorAreaSurface;
  platform::SurfacePtr newCursorAreaSurface;
  DDImage* oldCursorAreaImage = nullptr;
  DDImage* newCursorAreaImage = nullptr;
  std::string errorText;

  // Test hooks for the scan-line method: the time source (milliseconds) and
  // the scan-line query. By default the clock and the device.
  std::function<unsigned()> tickSource;
  std::function<platform::DisplayResult(unsigned&)> scanLineSource;

 private:
  bool ScanLineBlit(const platform::Rect& dest, const platform::Rect& src);
  platform::Point ClientOrigin() const;

  platform::RecursiveMutex lock_;
  platform::DisplayResult lastBlitResult_ = platform::DisplayResult::Ok;
  // The primary's write count when the last frame was presented, and the
  // software cursor's area then: a primary that nothing wrote since holds
  // that frame, and only what was drawn since needs holding against it.
  std::uint64_t presentedPrimaryWrites_ = ~std::uint64_t{0};
  Rect presentedCursor_;
  std::vector<Rect> presentRects_;
  DeviceFactory deviceFactory_;
  DisplayAppState ownState_;
};

}  // namespace Kivo
