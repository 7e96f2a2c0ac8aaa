/*
 * Builds the main window and its display, and rebuilds them when the screen mode or 3D setting
 * changes. SwitchScreenMode enters CreateMainWindow, which opens the window and calls InitDisplay;
 * on failure it falls back between windowed and full screen or from 3D to 2D by calling the
 * switching methods again. The flags windowedForced and fullScreenForced record such a fallback.
 * After a successful Init the widget manager must be given the new screen image, which
 * InstallScreenImage does. ReadLastFrame copies out the picture last shown, by either drawing
 * road.
 */
#include <algorithm>

#include "framework/app/AppDisplay.h"
#include "framework/app/KivoAppBase.h"
#include "framework/display/DDInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/text/CodePage.h"
#include "platform/window/Input.h"

namespace Kivo {

std::unique_ptr<AppDisplay> KivoAppBase::CreateDisplay() {
  return std::make_unique<DDInterface>(this, &displayState);
}

// Null when there is no display yet or it is of another kind, so callers have to check.
DDInterface* KivoAppBase::GetDDInterface() const { return dynamic_cast<DDInterface*>(display.get()); }

// The display was given a pointer to displayState when created and sees the application's settings
// through it, so the copy must be renewed before each Init.
void KivoAppBase::SyncDisplayState() {
  displayState.width = width;
  displayState.height = height;
  displayState.fullScreenBits = colorDepth;
  displayState.pageFlipping = fullScreenFlipping;
  displayState.systemPopup = inSystemPopup;
  displayState.waitForVSync = waitForVSync;
  displayState.hackRatio = aspectRatio;
  displayState.minimized = minimized;
}

bool KivoAppBase::ReadLastFrame(std::vector<uint32_t>& out, int* frameWidth, int* frameHeight) {
  DDInterface* dd = GetDDInterface();
  if (dd != nullptr && dd->is3D && dd->d3d && dd->d3d->HasDevice()) {
    const device3d::SurfacePtr shown = dd->d3d->GetDevice()->LastPresented();
    if (!shown) return false;
    // Rows are packed without padding: in a frame 640 wide, pixel (2, 1) lands at index 642. Alpha
    // is forced to opaque.
    out.resize(static_cast<size_t>(shown->Width()) * static_cast<size_t>(shown->Height()));
    for (int y = 0; y < shown->Height(); ++y)
      for (int x = 0; x < shown->Width(); ++x)
        out[static_cast<size_t>(y) * static_cast<size_t>(shown->Width()) + static_cast<size_t>(x)] =
            shown->PixelAt(x, y) | 0xFF000000u;
    if (frameWidth != nullptr) *frameWidth = shown->Width();
    if (frameHeight != nullptr) *frameHeight = shown->Height();
    return true;
  }
  // Without a device the frame comes from the screen image in memory; if that has no pixels there
  // is no frame to give.
  auto* screen = display ? dynamic_cast<MemoryImage*>(display->GetScreenImage()) : nullptr;
  const uint32_t* bits = screen != nullptr ? screen->GetBits() : nullptr;
  if (bits == nullptr) return false;
  // The present draws the software cursor into the screen image and takes
  // it out again: a copy gets it back, so the frame is the one shown.
  MemoryImage shown;
  shown.Create(screen->width, screen->height);
  std::copy(bits, bits + screen->PixelCount(), shown.GetBits());
  shown.BitsChanged();
  if (dd != nullptr) dd->DrawShownCursor(shown);
  bits = shown.GetBits();
  out.assign(bits, bits + shown.PixelCount());
  if (frameWidth != nullptr) *frameWidth = screen->width;
  if (frameHeight != nullptr) *frameHeight = screen->height;
  return true;
}

// Needs an existing display, since it asks it for the error text.
void KivoAppBase::ShowDisplayFailure(int result) {
  PopupW(GetString("FAILED_INIT_DIRECTDRAW", u"Failed to initialize DirectDraw: ") +
         platform::Cp1251ToWide(AppDisplay::ResultToString(result)) + u" " +
         platform::Cp1251ToWide(display->GetErrorText()));
  DoExit(1);
}

// Everything is marked dirty because the image may be a new one without the widgets drawn in it.
void KivoAppBase::InstallScreenImage() {
  widgetManager->mImage = display->GetScreenImage();
  widgetManager->MarkAllDirty();
}

void KivoAppBase::CreateMainWindow() {
  if (mainWindow.IsOpen()) {
    mainWindow.Destroy();
    // Cleared until InstallScreenImage supplies the image that goes with the new window.
    widgetManager->mImage = nullptr;
  }
  platform::WindowConfig config;
  config.title = windowTitle;
  config.clientSize = platform::Size{width, height};
  config.vsync = waitForVSync;
  // Playback opens a window even if full screen was asked for, and keeps it when it is larger than
  // the work area.
  bool showWindowed = playingDemo || windowedRequested;
  if (showWindowed) {
    const platform::Rect work = platform::WorkArea();
    config.fullScreen = false;
    // The outer size is known only once the window exists: open it, then place it.
    if (!mainWindow.Create(config)) {
      PopupW(GetString("FAILED_INIT_DIRECTDRAW", u"Failed to initialize DirectDraw: ") + u"RESULT_FAIL");
      DoExit(1);
      return;
    }
    const platform::Size outer = mainWindow.OuterSize();
    if (!playingDemo && (outer.width > work.Width() || outer.height > work.Height())) {
      // A screen smaller than the game would cut the window: the full
      // screen shows it whole, scaled to fit, for the rest of the run.
      mainWindow.Destroy();
      fullScreenForced = true;
      windowedRequested = false;
      showWindowed = false;
    } else if (preferredX != -1) {
      // Keeps the window at least 4 pixels inside the work area. With a work area 1920 wide and a
      // window 806 wide, a saved x of 1500 would end at 2306, so x becomes 1920 - 806 - 4 = 1110.
      int x = preferredX;
      int y = preferredY;
      if (x < work.left + 4) x = work.left + 4;
      if (y < work.top + 4) y = work.top + 4;
      if (x + outer.width >= work.right - 4) x = work.right - outer.width - 4;
      if (y + outer.height >= work.bottom - 4) y = work.bottom - outer.height - 4;
      mainWindow.SetPosition(platform::Point{x, y});
    } else {
      // Centred across, but above the middle: with 400 spare pixels of height, 152 go above the
      // window.
      const int x = (work.Width() - outer.width) / 2 + work.left;
      const int y = static_cast<int>((work.Height() - outer.height) * 0.382) + work.top;
      mainWindow.SetPosition(platform::Point{x, y});
    }
    if (showWindowed) windowed = true;
  }
  // Also reached when the window above proved too large and was destroyed again.
  if (!showWindowed) {
    config.fullScreen = true;
    config.position = platform::Point{0, 0};
    if (!mainWindow.Create(config)) {
      PopupW(GetString("FAILED_INIT_DIRECTDRAW", u"Failed to initialize DirectDraw: ") + u"RESULT_FAIL");
      DoExit(1);
      return;
    }
    windowed = false;
  }
  // The display outlives its window: it is made once and later only initialised again. A forced 3D
  // setting wins over the stored one.
  if (!display) {
    display = CreateDisplay();
    display->SetCursorImageMaxSize(cursorImageMaxWidth, cursorImageMaxHeight);
    // The road stored at the last switch comes back (a run that switched
    // to 3D and back to 2D starts on 2D); without one the display starts
    // on the 2D road.
    bool is3D = false;
    if (force3D)
      display->Set3DAccelerated(true);
    else if (RegistryReadBoolean("Is3D", is3D))
      display->Set3DAccelerated(is3D);
  }
  const int result = InitDisplay();
  // Forgets the stored choice, so the next start does not try 3D again on its account.
  if (result == AppDisplay::RESULT_3D_FAIL) RegistryEraseValue(u"Is3D");
  if (windowedRequested && result == AppDisplay::RESULT_INVALID_COLORDEPTH) {
    // A forced window means full screen has already failed, so there is no mode left to try.
    if (windowedForced) {
      PopupW(GetString("PLEASE_SET_COLOR_DEPTH", u"Please set your desktop color depth to 16 bit."));
      DoExit(1);
      return;
    }
    fullScreenForced = true;
    // The nested call runs a complete CreateMainWindow of its own, so nothing remains to be done
    // here.
    SwitchScreenModeWindowed(false);
    return;
  }
  if (!windowedRequested && (result == AppDisplay::RESULT_EXCLUSIVE_FAIL ||
                             result == AppDisplay::RESULT_DISPCHANGE_FAIL)) {
    // Set before switching, so that the nested attempt cannot send a colour depth failure back to
    // full screen.
    windowedForced = true;
    SwitchScreenModeWindowed(true);
  } else if (result == AppDisplay::RESULT_3D_FAIL || (result != 0 && display->Is3DAccelerated())) {
    // Back to the 2D road; the new window still needs its focus state and
    // its timer, so the set-up goes on once 2D runs.
    Set3DAcceleration(false, true);
    if (shutdown) return;
  } else if (result != 0) {
    ShowDisplayFailure(result);
    return;
  }
  // Taken from the new window itself, as the activation events so far concerned the old one.
  active = mainWindow.IsOpen() && mainWindow.IsFocused();
  sizeMinimized = false;
  // The new window is not minimised, so the mute made on minimising is undone here; no size event
  // would do it.
  if (minimized) {
    if (muteOnFocusLoss) Unmute(true);
    minimized = false;
    UpdateFocusState();
  }
  PurgeAllImages();
  InstallScreenImage();
  // The timer belongs to the window, so a new window needs its own.
  mainWindow.SetTimer(kTimerId, static_cast<uint32_t>(frameTime));
}

// Initialises the display for the current window and returns 0 or the failure code. Native image
// data is dropped and the settings copied beforehand; mouse mapping and the closing hook follow
// only on success.
int KivoAppBase::InitDisplay() {
  PreDisplayInitHook();
  DeleteAllNativeImageData();
  SyncDisplayState();
  const int result = display->Init(&mainWindow, windowed);
  refreshRate = display->GetRefreshRate();
  if (recordingDemo) DemoRecordDisplayState();
  if (result != 0) return result;
  const int dw = display->GetWidth();
  const int dh = display->GetHeight();
  // Centres the display in the game's area: 640x480 within 800x600 starts at (80, 60). Mouse
  // positions are mapped with the same rectangle.
  presentationRect = Rect((width - dw) / 2, (height - dh) / 2, dw, dh);
  widgetManager->SetMouseRects(presentationRect, Rect(0, 0, dw, dh));
  PostDisplayInitHook();
  return 0;
}

void KivoAppBase::SwitchScreenMode(bool wantWindowed, bool want3D, bool force) {
  if (fullScreenForced) wantWindowed = false;
  if (wantWindowed == windowedRequested && !force) {
    // The window stays, so changing the 3D setting has to initialise the display itself. Below it
    // must not, because CreateMainWindow does that for the new window.
    Set3DAcceleration(want3D, true);
    return;
  }
  Set3DAcceleration(want3D, false);
  windowedRequested = wantWindowed;
  CreateMainWindow();
  // Creation failed and has already been reported.
  if (!mainWindow.IsOpen()) return;
  mainWindow.Show(!urlPending);
  if (soundManager) soundManager->SetCooperativeWindow(nullptr, windowedRequested ? 1 : 0);
}

void KivoAppBase::SwitchScreenModeWindowed(bool wantWindowed) {
  SwitchScreenMode(wantWindowed, Is3DAccelerated(), false);
}

// The force flag rebuilds the window although the mode is unchanged.
void KivoAppBase::ReapplyScreenMode() { SwitchScreenMode(windowedRequested, Is3DAccelerated(), true); }

void KivoAppBase::Set3DAcceleration(bool want3D, bool reinit) {
  if (!display || want3D == display->Is3DAccelerated()) return;
  threeDChanged = true;
  display->Set3DAccelerated(want3D);
  prefer3D = want3D;
  // Without reinit only the choice changes, and the caller has to initialise the display
  // afterwards.
  if (!reinit) return;
  const int result = InitDisplay();
  if (want3D && result != 0) {
    // Falls back to 2D. This nests once at most, as a failure with want3D false is reported
    // instead.
    Set3DAcceleration(false, true);
    return;
  }
  if (result != 0) {
    ShowDisplayFailure(result);
    return;
  }
  PurgeAllImages();
  InstallScreenImage();
}

void KivoAppBase::SetDrawSurfaceMode(bool mode) {
  if (mode == drawSurfaceMode) return;
  // Kept even when there is no DDInterface to pass it to.
  drawSurfaceMode = mode;
  DDInterface* dd = GetDDInterface();
  if (dd == nullptr) return;
  dd->SetVideoOnlyDraw(mode);
  InstallScreenImage();
}

}  // namespace Kivo
