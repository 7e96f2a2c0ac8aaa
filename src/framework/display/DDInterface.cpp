/*
 * Brings up and tears down the display for a window: device, primary, back buffer, draw surface
 * and the cursor-area surfaces, plus the 3D interface when that mode is on. Init is the centre. It
 * first runs Cleanup, obtains a device from a factory, works out sizes and ratios, builds the
 * windowed or full-screen surfaces, then derives the refresh rate, channel masks and add tables.
 * Settings are read from a shared DisplayAppState, and some results are written back to it. A
 * recursive lock guards set-up and teardown, since Init calls other methods that take it again.
 */
#include "framework/display/DDInterface.h"

#include <cstdio>

#include "framework/display/AppImageServices.h"
#include "framework/display/CursorDrawer.h"
#include "framework/display/DDImage.h"
#include "vanto/log/LogChannel.h"
#include "platform/window/Window.h"

namespace Kivo {

// Global to the process, so the latest CreateSurface or windowed Init on whichever instance
// decides it. True means the masks rise from blue through green to red, as with 0x1F, 0x7E0 and
// 0xF800.
std::atomic<bool> gRGBOrder{false};

// Reduces a:b by their greatest common divisor, found with Euclid's algorithm. For 800 and 600 the
// pair (d, c) goes (800, 600), (600, 200), (200, 0), so both are divided by 200 to give 4:3. A
// zero b with a nonzero a gives a zero denominator, so callers must test it before dividing.
void AspectRatio::Set(int a, int b) {
  int c = b;
  int d = a;
  while (c != 0) {
    const int r = d % c;
    d = c;
    c = r;
  }
  if (d == 0) {  // 0:0 has no ratio
    numerator = a;
    denominator = b;
    return;
  }
  numerator = a / d;
  denominator = b / d;
}

namespace {

// The set-up lines: what was asked for and what the display became.
vanto::LogChannel& DisplayLog() {
  static vanto::LogChannel channel("DDInterface", vanto::log_info_bit, 0);
  return channel;
}

// The format must consume two unsigned longs and then two ints, in that order. Text beyond 127
// characters is cut off.
void Log(const char* format, unsigned long a, unsigned long b, int n, int d) {
  char line[128];
  std::snprintf(line, sizeof line, format, a, b, n, d);
  DisplayLog().line() << line << std::endl;
}

void Log2(const char* format, int n, int d) {
  char line[128];
  std::snprintf(line, sizeof line, format, n, d);
  DisplayLog().line() << line << std::endl;
}

// Builds a saturating lookup for the sum of two channel values. With m as the channel maximum, two
// values add up to at most 2m, hence 2m + 1 entries. For 5 bits m is 31, the table has 63 entries,
// and index 40 gives 31. A width of 31 or more yields a single zero entry, which avoids an
// overflowing shift. The caller owns the array and must free it with delete[].
int* MakeAddTable(uint32_t bits) {
  const int m = bits >= 31 ? 0 : (1 << bits) - 1;
  int* t = new int[static_cast<std::size_t>(2 * m + 1)];
  for (int i = 0; i <= 2 * m; ++i) t[i] = i < m ? i : m;
  return t;
}

}  // namespace

// With a null state the object falls back on its own ownState_, so appState is never null after
// construction. The factory is kept as a callable member, and Init calls it afresh on each run.
DDInterface::DDInterface(AppImageServices* application, DisplayAppState* state)
    : app(application), appState(state ? state : &ownState_) {
  deviceFactory_ = [](std::unique_ptr<platform::DisplayDevice>& out) {
    return platform::DisplayDevice::Create(platform::DisplayDeviceConfig{}, nullptr, out);
  };
}

// The add tables are freed here because Cleanup leaves them alone. The cursor drawer goes last,
// after the surfaces and the device.
DDInterface::~DDInterface() {
  delete[] redAddTable;
  delete[] greenAddTable;
  delete[] blueAddTable;
  Cleanup();
  cursorDrawer.reset();
}

// Returns true on failure, so callers can write it as the condition of an early return. Success
// leaves errorText as it was, so the text means something only after a true result.
bool DDInterface::SetErrorText(platform::DisplayResult result, const char* call) {
  if (platform::Succeeded(result)) return false;
  errorText = std::string(call) + ": " + platform::DisplayResultName(result);
  return true;
}

// Creates a surface and refreshes gRGBOrder from the primary's format, or from the device's while
// there is no primary yet. Formats other than 16 or 32 bits are refused, and out is emptied again
// so that a failing call never hands back a surface.
platform::DisplayResult DDInterface::CreateSurface(int w, int h, bool videoMemory,
                                                   platform::SurfacePtr& out) {
  platform::RecursiveLockGuard guard(lock_);
  out.reset();
  if (!device) return platform::DisplayResult::NoDevice;
  const platform::DisplayResult r = device->CreateSurface(w, h, videoMemory, out);
  if (platform::Failed(r)) return r;
  const platform::PixelFormat& f = primarySurface ? primarySurface->Format() : device->Format();
  gRGBOrder = f.blueMask < f.greenMask && f.greenMask < f.redMask;
  if (f.bitCount != 16 && f.bitCount != 32) {
    out.reset();
    return platform::DisplayResult::InvalidPixelFormat;
  }
  return r;
}

// Zeroes the pixels row by row. Rows are stepped by pitch, which can be larger than the visible
// bytes, so one fill over the whole block would not be equivalent. A null surface or a failed lock
// leaves everything untouched.
void DDInterface::ClearSurface(platform::Surface* s) {
  if (s == nullptr) return;
  platform::SurfaceLock lock;
  if (platform::Failed(s->Lock(lock, platform::LockWait | platform::LockWriteOnly))) return;
  auto* row = static_cast<uint8_t*>(lock.pixels);
  const std::size_t bytes =
      static_cast<std::size_t>(lock.format.bitCount / 8) * static_cast<std::size_t>(lock.width);
  for (int y = 0; y < lock.height; ++y, row += lock.pitch) std::fill(row, row + bytes, uint8_t{0});
  s->Unlock();
}

// Can be run repeatedly, as pointers are cleared once released. The images go before the surfaces
// attached to them, and the surfaces before the device that made them. The d3d object is cleaned
// up but kept, so a later Init can reuse it.
void DDInterface::Cleanup() {
  platform::RecursiveLockGuard guard(lock_);
  initialized = false;
  delete oldCursorAreaImage;
  oldCursorAreaImage = nullptr;
  delete newCursorAreaImage;
  newCursorAreaImage = nullptr;
  oldCursorAreaSurface.reset();
  newCursorAreaSurface.reset();
  delete screenImage;
  screenImage = nullptr;
  if (d3d) d3d->Cleanup();
  drawSurface.reset();
  backSurface.reset();
  primarySurface.reset();
  if (device) {
    device->SetCooperativeLevel(false);
    device->Release();
    device.reset();
  }
}

// Gives up exclusive mode but keeps the device and surfaces, unlike Cleanup.
void DDInterface::RestoreDesktopMode() {
  platform::RecursiveLockGuard guard(lock_);
  if (device && device->IsExclusive()) device->SetCooperativeLevel(false);
}

void DDInterface::FlipToGdiSurface() {
  platform::RecursiveLockGuard guard(lock_);
  if (device) device->FlipToGdiSurface();
}

// Full-screen drawing starts at the screen's own origin, so an offset is needed just for a window.
platform::Point DDInterface::ClientOrigin() const {
  if (hwnd == nullptr || !windowed) return platform::Point{0, 0};
  return hwnd->ClientToScreen(platform::Point{0, 0});
}

// Returns RESULT_OK or a code for the step that failed. An early return leaves initialized false
// and keeps what was already created, which the next Cleanup releases.
int DDInterface::Init(platform::Window* window, bool windowedMode) {
  platform::RecursiveLockGuard guard(lock_);
  initialized = false;
  Cleanup();
  DisplayAppState& st = *appState;
  is3D = st.is3D;
  platform::DisplayResult pending = platform::DisplayResult::Ok;
  // In 3D the display device still gives the primary the frames are
  // presented into.
  pending = deviceFactory_(device);
  is3D = st.is3D;

  hwnd = window;
  width = st.width;
  height = st.height;
  aspect.Set(width, height);
  platform::Size desktop = device ? device->DesktopSize() : platform::DesktopSize();
  desktopWidth = desktop.width;
  desktopHeight = desktop.height;
  desktopAspect.Set(desktopWidth, desktopHeight);
  displayWidth = width;
  displayHeight = height;
  displayAspect = aspect;
  presentationRect = Rect(0, 0, width, height);
  st.presentationRect = presentationRect;
  fullScreenBits = st.fullScreenBits;
  windowed = windowedMode;
  // Cleanup has just dropped the cursor-area surfaces, so nothing saved in them can still be
  // restored.
  cursorAreaSaved = false;
  Log("Application requests %4lu x %4lu [%2d:%2d]", static_cast<unsigned long>(width),
      static_cast<unsigned long>(height), aspect.numerator, aspect.denominator);

  // Tested after the geometry fields are filled in, so sizes and ratios are set even when no
  // device could be made.
  if (SetErrorText(pending, "DirectDrawCreate")) return RESULT_DD_CREATE_FAIL;

  platform::DisplayResult r;
  if (windowed) {
    const AspectRatio k = st.hackRatio;
    Log2("Hack aspect is                   [%2d:%2d]", k.numerator, k.denominator);
    // Applies when the requested ratio is narrower than k, compared by cross-multiplying in
    // integers. For 4:3 against 16:9, 4 * 9 / 3 is 12, which is below 16. At 800 x 600 the display
    // width then becomes 600 * 16 / 9 = 1066.
    if (st.aspectHackEnabled && k.denominator != 0 && aspect.denominator != 0 &&
        (aspect.numerator * k.denominator / aspect.denominator < k.numerator ||
         aspect.numerator < k.numerator * aspect.denominator / k.denominator)) {
      aspectHackActive = true;
      displayWidth = height * k.numerator / k.denominator;
      displayHeight = height;
      displayAspect = k;
      if (hwnd != nullptr) {
        const platform::Point o = hwnd->ClientToScreen(platform::Point{0, 0});
        const platform::Rect frame = hwnd->FrameExtents();
        // Half the added width is taken off the left, so the window grows evenly about its old
        // centre. The frame extents are then subtracted to get from client to outer position, and
        // clamping at 0 keeps the top-left corner from going negative.
        int left = o.x - (displayWidth - width) / 2;
        int top = o.y - (displayHeight - height) / 2;
        hwnd->SetClientSize(platform::Size{displayWidth, displayHeight});
        left -= frame.left;
        top -= frame.top;
        hwnd->SetPosition(platform::Point{left < 0 ? 0 : left, top < 0 ? 0 : top});
      }
      // Wide drawing enlarges the draw area to the whole display. Otherwise the requested size
      // stays and is centred: 800 in 1066 gives a left offset of 133.
      if (st.wideDraw) {
        width = displayWidth;
        height = displayHeight;
        aspect = displayAspect;
        presentationRect = Rect(0, 0, displayWidth, displayHeight);
      } else {
        presentationRect = Rect((displayWidth - width) / 2, 0, width, height);
      }
    }
    Log("Window is            %4lu x %4lu [%2d:%2d]", static_cast<unsigned long>(displayWidth),
        static_cast<unsigned long>(displayHeight), displayAspect.numerator, displayAspect.denominator);
    if (device) {
      device->SetCooperativeLevel(false);
      r = device->CreatePrimary(0, primarySurface);
      if (r == platform::DisplayResult::InvalidPixelFormat) return RESULT_INVALID_COLORDEPTH;
      if (SetErrorText(r, "CreateSurface Windowed Primary")) return RESULT_SURFACE_FAIL;
      gRGBOrder = primarySurface->Format().blueMask < primarySurface->Format().greenMask &&
                  primarySurface->Format().greenMask < primarySurface->Format().redMask;
      r = CreateSurface(width, height, false, drawSurface);
      if (SetErrorText(r, "CreateSurface Windowed DrawSurface")) return RESULT_SURFACE_FAIL;
      if (SetErrorText(device->CreateClipper(), "CreateClipper Windowed")) return RESULT_FAIL;
    }
  } else {
    Log("Desktop is           %4lu x %4lu [%2d:%2d]", static_cast<unsigned long>(desktopWidth),
        static_cast<unsigned long>(desktopHeight), desktopAspect.numerator, desktopAspect.denominator);
    Log("Display is           %4lu x %4lu [%2d:%2d]", static_cast<unsigned long>(displayWidth),
        static_cast<unsigned long>(displayHeight), displayAspect.numerator, displayAspect.denominator);
    if (device) {
      // Exclusive mode comes before the mode change, and the primary is created after it so that
      // it belongs to the new mode.
      if (SetErrorText(device->SetCooperativeLevel(true), "SetCooperativeLevel FullScreen"))
        return RESULT_EXCLUSIVE_FAIL;
      if (SetErrorText(device->SetDisplayMode(displayWidth, displayHeight, fullScreenBits),
                       "SetDisplayMode FullScreen"))
        return RESULT_DISPCHANGE_FAIL;
      r = device->CreatePrimary(1, primarySurface);
      if (SetErrorText(r, "CreateSurface FullScreen Primary")) return RESULT_SURFACE_FAIL;
      if (SetErrorText(device->GetBackBuffer(backSurface), "GetAttachedSurface"))
        return RESULT_SURFACE_FAIL;
    }
    if (aspectHackActive) {
      ClearSurface(primarySurface.get());
      ClearSurface(backSurface.get());
    }
    if (device) {
      r = CreateSurface(width, height, false, drawSurface);
      if (SetErrorText(r, "CreateSurface FullScreen DrawSurface")) return RESULT_SURFACE_FAIL;
      if (SetErrorText(device->CreateClipper(), "CreateClipper FullScreen")) return RESULT_FAIL;
      if (!st.pageFlipping) device->FlipToGdiSurface();
    }
  }
  Log("Draw buffer is       %4lu x %4lu [%2d:%2d]", static_cast<unsigned long>(width),
      static_cast<unsigned long>(height), aspect.numerator, aspect.denominator);

  if (device) {
    unsigned hz = 0;
    // A failed query or a rate under 60 is replaced by 60 and flagged as unreliable.
    if (platform::Failed(device->GetMonitorFrequency(hz)) || hz < 60) {
      st.unreliableRefresh = true;
      hz = 60;
    }
    refreshRate = hz;
  }
  // Also covers the case without a device, where refreshRate was not set above. The final rate
  // lies between 60 and 100, so millisPerRefresh runs from 16 down to 10 and the division cannot
  // hit zero.
  if (refreshRate < 60) {
    refreshRate = 60;
    st.unreliableRefresh = true;
  }
  if (refreshRate > 100) {
    refreshRate = 100;
    st.unreliableRefresh = true;
  }
  millisPerRefresh = 1000 / refreshRate;

  if (!is3D) {
    // Without a device CreateSurface reports NoDevice, so 2D set-up ends here with
    // RESULT_SURFACE_FAIL.
    r = CreateSurface(cursorAreaWidth, cursorAreaHeight, false, oldCursorAreaSurface);
    if (SetErrorText(r, "CreateSurface OldCursorArea")) return RESULT_SURFACE_FAIL;
    r = CreateSurface(cursorAreaWidth, cursorAreaHeight, false, newCursorAreaSurface);
    if (SetErrorText(r, "CreateSurface NewCursorArea")) return RESULT_SURFACE_FAIL;
    oldCursorAreaImage = new DDImage(this);
    oldCursorAreaImage->AttachSurface(oldCursorAreaSurface);
    oldCursorAreaImage->SetImageMode(false, false);
    newCursorAreaImage = new DDImage(this);
    newCursorAreaImage->AttachSurface(newCursorAreaSurface);
    newCursorAreaImage->SetImageMode(false, false);
  }

  if (!primarySurface || is3D) {
    rgbBits = 0xFFFFFF;
    redMask = 0xFF0000;
    greenMask = 0xFF00;
    blueMask = 0xFF;
  } else {
    const platform::PixelFormat& f = primarySurface->Format();
    if (f.bitCount != 16 && f.bitCount != 32) return RESULT_INVALID_COLORDEPTH;
    rgbBits = static_cast<uint32_t>(f.bitCount);
    redMask = f.redMask;
    greenMask = f.greenMask;
    blueMask = f.blueMask;
  }
  SetPixelFormat(rgbBits, redMask, greenMask, blueMask);

  // The previous tables survive Cleanup, so a repeated Init must free them before building new
  // ones from the current channel widths.
  delete[] redAddTable;
  delete[] greenAddTable;
  delete[] blueAddTable;
  redAddTable = MakeAddTable(redBits);
  greenAddTable = MakeAddTable(greenBits);
  blueAddTable = MakeAddTable(blueBits);

  SetVideoOnlyDraw(videoOnlyDraw);

  if (is3D) {
    // Created on first use and kept across later Init calls; appState is handed over before
    // InitFromDisplay runs.
    if (!d3d) d3d = std::make_unique<D3DInterface>();
    d3d->appState = appState;
    if (!d3d->InitFromDisplay(this)) {
      errorText = "3D init error: " + gD3DErrorText;
      return RESULT_3D_FAIL;
    }
  }
  initialized = true;
  return RESULT_OK;
}

}  // namespace Kivo
