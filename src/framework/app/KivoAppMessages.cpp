/*
 * Window events enter through WndProc, and HandleMessage either answers them on the spot or puts
 * them in a queue that ProcessDeferredMessages drains later. Draining is where a message is
 * recorded into a demo and, unless a demo is playing, handed to DeliverDeferredMessage, which
 * turns it into widget calls and into mute, focus and screen mode changes. Some flags, such as
 * active and sizeMinimized, change on arrival, while others, such as minimized and mouseInClient,
 * change on delivery, so the two stages can disagree for a while. Message boxes are bracketed by
 * BeginPopup and EndPopup, which keep events out of the queue in full screen and clear stale input
 * afterwards. Clipboard access follows the same demo rules: playback neither reads nor changes the
 * live clipboard.
 */
#include <cctype>
#include <cstdio>
#include <ctime>

#include "framework/app/AppDisplay.h"
#include "framework/app/KivoAppBase.h"
#include "framework/app/ScreenSaver.h"
#include "framework/display/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Clipboard.h"
#include "platform/system/Clock.h"
#include "platform/text/CodePage.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/Input.h"
#include "platform/window/MessageBox.h"

namespace Kivo {

namespace {

constexpr uintptr_t kKeyReturn = 0x0D;
constexpr uintptr_t kKeyControl = 0x11;
constexpr uintptr_t kKeyAlt = 0x12;
constexpr uintptr_t kKeyF4 = 0x73;

bool IsKeyMessage(uint32_t m) {
  return m == platform::msg::KeyDown || m == platform::msg::KeyUp || m == platform::msg::SysKeyDown ||
         m == platform::msg::SysKeyUp;
}

bool IsMouseMessage(uint32_t m) {
  return m >= platform::msg::MouseMove && m <= platform::msg::MButtonUp;
}

}  // namespace

// Three steps in fixed order: the close question, the handling itself, then the hook for the
// layers above, which therefore see the state HandleMessage has left behind.
intptr_t KivoAppBase::WndProc(const platform::Event& event) {
  namespace msg = platform::msg;
  const bool mainWindowMessage = event.window == mainWindow.Id();
  // A replay asks the close request when it replays the recorded close; a
  // close of the window during it ends the replay without asking (nothing
  // of the replayed run is saved on its account).
  const bool replaying = playingDemo && !demoDialogOpen;
  // A refused close returns before HandleMessage, so it is never queued and cannot lead to
  // Shutdown. A close with a nonzero wParam skips the question.
  if (mainWindowMessage && event.message == platform::msg::Close && event.wParam == 0 && !replaying &&
      !CanCloseHook())
    return 0;
  const intptr_t result = HandleMessage(event);
  // While a demo plays, the layers above get the replayed input instead of
  // the live one.
  const uint32_t m = event.message;
  const bool input = (m >= 0x100 && m <= 0x108) || (m >= msg::MouseMove && m <= msg::MouseWheel) ||
                     m == msg::MouseLeave || m == msg::NcMouseMove;
  if (mainWindowMessage && !(replaying && input)) MessageHandledHook(event);
  return result;
}

intptr_t KivoAppBase::HandleMessage(const platform::Event& event) {
  namespace msg = platform::msg;
  if (screensaverMode) {
    intptr_t result = 0;
    // An event the screen saver filter claims ends here with the filter's result; neither the
    // flags below nor the queue see it.
    if (ScreenSaverFilter(this, event, result)) return result;
  }
  // A case that breaks goes on to the queue path below; a case that returns is finished here. The
  // default returns as well, so a message not listed is never queued and DeliverDeferredMessage
  // never meets it.
  switch (event.message) {
    case msg::Move:
    case kMsgSysColorChange:
    case msg::DisplayChange:
    case msg::KeyDown:
    case msg::KeyUp:
    case msg::Char:
    case msg::SysKeyDown:
    case msg::SysKeyUp:
    case msg::Timer:
    case msg::MouseMove:
    case msg::LButtonDown:
    case msg::LButtonUp:
    case msg::LButtonDblClk:
    case msg::RButtonDown:
    case msg::RButtonUp:
    case msg::RButtonDblClk:
    case msg::MButtonDown:
    case msg::MButtonUp:
    case msg::MouseWheel:
    case msg::Close:
      break;
    case msg::ActivateApp:
      // Set on arrival, while UpdateFocusState reads it on delivery. If focus is lost and regained
      // before the queue is drained, both queued events find active true and no focus change is
      // applied.
      if (!playingDemo && event.window == mainWindow.Id()) active = event.wParam != 0;
      break;
    case msg::Size:
      if (mainWindow.IsOpen()) {
        const platform::Size client = mainWindow.ClientSize();
        // A client area without pixels keeps the previous mapping, so mouse coordinates are not
        // scaled against an empty rectangle.
        if (client.width >= 1 && client.height >= 1)
          widgetManager->SetMouseRects(widgetManager->mMouseDestRect,
                                       Rect(0, 0, client.width, client.height));
      }
      break;
    case msg::Enable:
      disabled = event.wParam == 0;
      return DefaultProcessing(event);
    case msg::Paint:
      if (initialized && !hidden) {
        // A paint that comes before the main loop runs is answered without drawing.
        if (running) Redraw();
        return 0;
      }
      return DefaultProcessing(event);
    case msg::EndSession:
      // The hook has its turn before Shutdown and is skipped when shutdown is already set.
      if (event.wParam != 0 && !shutdown) EndSessionHook();
      Shutdown();
      return DefaultProcessing(event);
    case msg::SysChar:
      if (FilterCharKey(static_cast<int>(event.wParam))) return 0;
      return DefaultProcessing(event);
    case kMsgDestroy: {
      char line[48];
      std::snprintf(line, sizeof line, "DESTROYED HWND: %d\r\n", static_cast<int>(event.window));
      platform::WriteDebugOutput(line);
      return DefaultProcessing(event);
    }
    case kMsgQueryOpen:
      // A minimised window stays minimised while the application is disabled.
      if (!IsEnabled()) return 0;
      return DefaultProcessing(event);
    case kMsgEraseBackground:
      return 1;
    case kMsgSetCursor:
      if (!hidden) EnforceCursor();
      return 1;
    case kMsgNcLButtonDown: {
      // The frame drag has ended when the default handling returns; its
      // time is not caught up.
      const intptr_t result = DefaultProcessing(event);
      ResetFrameTimer();
      return result;
    }
    case kMsgSysCommand: {
      // The low four bits are not part of the command and must be masked off before comparing:
      // 0xF173 becomes 0xF170.
      const uintptr_t command = event.wParam & 0xFFF0;
      if (command == kScMonitorPower) {
        // The time is noted even when the request is then refused by returning 0.
        lastMonitorPowerOffTick = platform::TickCount();
        if (!allowMonitorPowerOff || !loaded) return 0;
      } else if (command == kScScreenSave) {
        if (!loaded || !windowed) return 0;
      }
      return DefaultProcessing(event);
    }
    default:
      return DefaultProcessing(event);
  }
  // The queue path.
  if (inSystemPopup) return DefaultProcessing(event);
  if (IsKeyMessage(event.message)) {
    const bool down = event.message == msg::KeyDown || event.message == msg::SysKeyDown;
    // Both flags are brought up to date before DebugKeyDownEx is asked, so a combination counts
    // from the press that completes it. A key it consumes is not queued.
    if (event.wParam == kKeyControl) ctrlDown = down;
    if (event.wParam == kKeyAlt) altDown = down;
    if (down && DebugKeyDownEx(static_cast<int>(event.wParam), ctrlDown, altDown)) return 0;
  }
  // Live events are dropped at the drain while a demo plays, so the keys that control playback
  // have to be picked up here, on arrival.
  if (playingDemo && !demoDialogOpen) {
    if (event.message == msg::Char) DemoPlaybackKey(static_cast<int>(event.wParam));
    if (event.message == msg::KeyDown) DebugKeyDown(static_cast<int>(event.wParam));
  }
  QueueMessage(event);
  if (event.message == msg::Size) {
    // This flag follows the window at once; minimized changes only when the queued event is
    // delivered.
    sizeMinimized = event.wParam == platform::SizeMinimized;
    return DefaultProcessing(event);
  }
  if (event.message == msg::SysKeyDown) {
    // Other Alt combinations stop here once queued. Alt+F4 goes on to DefaultProcessing, which
    // posts a Close event.
    if (event.wParam != kKeyF4) return 0;
    return DefaultProcessing(event);
  }
  if (event.message == msg::Close) {
    // The close is already in the queue, and Shutdown follows when ProcessDeferredMessages reaches
    // it. Returning 0 keeps default handling away from it.
    CloseRequestHook();
    return 0;
  }
  return DefaultProcessing(event);
}

// Appends an event unless it would add nothing. Timers merge only with a timer directly before
// them: Timer, Timer, KeyDown, Timer is stored as Timer, KeyDown, Timer, which keeps their order
// relative to input.
void KivoAppBase::QueueMessage(const platform::Event& event) {
  namespace msg = platform::msg;
  if (!deferredMessages.empty()) {
    const uint32_t last = deferredMessages.back().message;
    // Nothing is queued behind a close, since the application shuts down when it is reached.
    if (last == msg::Close) return;
    if (event.message == msg::Timer && last == msg::Timer) return;
    auto isColourChange = [](uint32_t m) { return m == msg::DisplayChange || m == kMsgSysColorChange; };
    if (isColourChange(event.message)) {
      // One display or colour change anywhere in the queue stands for later ones, because its
      // delivery refreshes everything anyway.
      for (const DeferredMessage& queued : deferredMessages)
        if (isColourChange(queued.message)) return;
    }
  }
  deferredMessages.push_back(event);
}

intptr_t KivoAppBase::DefaultProcessing(const platform::Event& event) {
  // A notifyMessage of 0 means none is set, so an event numbered 0 must not match it.
  if (notifyMessage != 0 && event.message == notifyMessage && event.window == mainWindow.Id()) {
    BringToFront(event.wParam, event.lParam);
    return 0;
  }
  // An iconic window may be opened.
  if (event.message == kMsgQueryOpen) return 1;
  // Alt+F4 asks the window to close, as the system's own handling does.
  if (event.message == platform::msg::SysKeyDown && event.wParam == kKeyF4 && mainWindow.IsOpen())
    platform::PostEvent(platform::Event{mainWindow.Id(), platform::msg::Close, 0, 0});
  return 0;
}

void KivoAppBase::BringToFront(uintptr_t wParam, intptr_t) {
  if (wParam != 0 || !mainWindow.IsOpen()) return;
  mainWindow.Raise();
}

// Picks out Enter and R, in either case, from the characters typed with Alt. The mask keeps
// tolower within its valid range, and the second test rejects what the mask cut off: 0x52 passes
// as 'R', but 0x152 does not.
bool KivoAppBase::FilterCharKey(int c) {
  const int lower = std::tolower(c & 0xFF);
  return (c & ~0xFF) == 0 && (lower == '\r' || lower == 'r');
}

// Takes one message or drains the whole queue, and returns true while messages are left.
bool KivoAppBase::ProcessDeferredMessages(bool single) {
  while (!deferredMessages.empty()) {
    // Copied and removed before delivery, because the handling may queue more events or change the
    // screen mode.
    const DeferredMessage message = deferredMessages.front();
    deferredMessages.pop_front();
    // Recorded ahead of delivery, so that the message stands in the demo before anything its
    // handling records, such as the mouse entering the window.
    if (recordingDemo && !shutdown) DemoRecordMessage(message);
    if (!playingDemo || demoDialogOpen) DeliverDeferredMessage(message);
    // Outside the delivery test above, so closing either window ends the application during
    // playback too.
    if (message.message == platform::msg::Close &&
        (message.window == mainWindow.Id() || message.window == invisibleWindow)) {
      demoStopped = true;
      Shutdown();
    }
    if (single) break;
  }
  return !deferredMessages.empty();
}

void KivoAppBase::DeliverDeferredMessage(const DeferredMessage& message) {
  namespace msg = platform::msg;
  WidgetManager& wm = *widgetManager;
  const uint32_t m = message.message;
  if (m == msg::KeyDown || m == msg::SysKeyDown) {
    // Input is stamped with the tick of the last timer message, not with a fresh clock reading.
    lastInputTick = lastTimerTick;
    const int key = static_cast<int>(message.wParam & 0xFF);
    // Alt+Enter switches between window and full screen, unless one of them is forced. The switch
    // replaces the window, so the key releases may never arrive; without ClearKeyStates Alt and
    // Enter could stay held. The widgets do not get this Enter.
    if (m == msg::SysKeyDown && message.wParam == kKeyReturn && !fullScreenForced && !windowedForced) {
      SwitchScreenModeWindowed(!windowedRequested);
      ClearKeyStates();
      return;
    }
    // Ctrl+Alt+D toggles the debug keys. The toggle comes before the dispatch below, so the same D
    // is already judged by the new setting.
    if (key == 'D' && wm.IsKeyDown(static_cast<int>(kKeyControl)) && wm.IsKeyDown(static_cast<int>(kKeyAlt))) {
      PlaySystemSound("c:\\windows\\media\\Windows XP Menu Command.wav");
      debugKeysEnabled = !debugKeysEnabled;
    }
    if (!(debugKeysEnabled && DebugKeyDown(key))) wm.KeyDown(key);
  } else if (m == msg::KeyUp || m == msg::SysKeyUp) {
    lastInputTick = lastTimerTick;
    wm.KeyUp(static_cast<int>(message.wParam & 0xFF));
  } else if (m == msg::Char) {
    lastInputTick = lastTimerTick;
    wm.KeyChar(static_cast<char16_t>(message.wParam & 0xFFFF));
  } else if (IsMouseMessage(m)) {
    if (hidden) return;
    int x = platform::PointX(message.lParam);
    int y = platform::PointY(message.lParam);
    // RemapMouse changes x and y in place, and the calls below depend on the converted values.
    wm.RemapMouse(x, y);
    lastInputTick = lastTimerTick;
    // Sent for button messages as well, so a click always finds the pointer already at its own
    // position.
    wm.MouseMove(x, y);
    if (!mouseInClient) {
      DemoRecordMouseInside(true);
      mouseInClient = true;
      EnforceCursor();
    }
    // The capture ends with the release of the last button held: a button
    // let go while another is still down keeps it.
    // (Button bits: 1 left, 2 right, 4 middle.)
    auto release = [&](uint32_t button) {
      // Runs before MouseUp, so the button's own bit is masked out of the held set. With left and
      // right down (3), releasing left leaves 2 and the capture stays; releasing right then leaves
      // 0 and ends it.
      if ((wm.mDownButtons & ~button) == 0) platform::ReleaseCapture();
    };
    // The last argument tells button and click count together: 1 and 2 are a single and double
    // left click, -1 and -2 the same for right, 3 is middle. A plain move needs nothing more and
    // takes the default.
    switch (m) {
      case msg::LButtonDown: platform::SetCapture(message.window); wm.MouseDown(x, y, 1); break;
      case msg::LButtonUp: release(1); wm.MouseUp(x, y, 1); break;
      case msg::LButtonDblClk: platform::SetCapture(message.window); wm.MouseDown(x, y, 2); break;
      case msg::RButtonDown: platform::SetCapture(message.window); wm.MouseDown(x, y, -1); break;
      case msg::RButtonUp: release(2); wm.MouseUp(x, y, -1); break;
      case msg::RButtonDblClk: platform::SetCapture(message.window); wm.MouseDown(x, y, -2); break;
      case msg::MButtonDown: platform::SetCapture(message.window); wm.MouseDown(x, y, 3); break;
      case msg::MButtonUp: release(4); wm.MouseUp(x, y, 3); break;
      default: break;
    }
  } else if (m == msg::MouseWheel) {
    wm.MouseWheel(platform::WheelDelta(message.wParam) / platform::WheelStep);
  } else if (m == msg::Move) {
    // Only the position of a normal window is remembered. A minimised, maximised or full-screen
    // one would otherwise be saved as the place to open at next time.
    if (windowedRequested && message.window == mainWindow.Id() && mainWindow.IsOpen() &&
        !mainWindow.IsMinimized() && !mainWindow.IsMaximized() && !mainWindow.IsFullScreen()) {
      const platform::Point p = mainWindow.Position();
      preferredX = p.x;
      preferredY = p.y;
    }
  } else if (m == msg::Size) {
    const bool isMin = message.wParam == platform::SizeMinimized;
    // Acts on a real change only, so that each automatic Mute is matched by one Unmute however
    // many size events arrive.
    if (message.window == mainWindow.Id() && !shutdown && isMin != minimized) {
      minimized = isMin;
      if (isMin) {
        if (muteOnFocusLoss) Mute(true);
      } else {
        if (muteOnFocusLoss) Unmute(true);
        wm.MarkAllDirty();
      }
    }
    // Has to follow the update of minimized, which it reads.
    UpdateFocusState();
    if (message.wParam == platform::SizeMaximized) SwitchScreenModeWindowed(false);
  } else if (m == msg::DisplayChange || m == kMsgSysColorChange) {
    wm.SysColorChangedAll();
    wm.MarkAllDirty();
  } else if (m == msg::ActivateApp) {
    if (message.window == mainWindow.Id() && !hidden && !shutdown) {
      UpdateFocusState();
      if (active && !windowedRequested) wm.MarkAllDirty();
      // Losing focus while a link is being opened is taken as the sign that the browser has come
      // up.
      if (urlPending && !active) URLOpenSucceeded(pendingUrl);
    }
  } else if (m == msg::Timer) {
    if (hidden || !running) return;
    const uint32_t now = platform::TickCount();
    // A gap of over 500 ms between timer messages counts as a stall and restarts the wait below.
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32.
    if (now - lastTimerTick > 500) timerResumeTick = now;
    lastTimerTick = now;
    // Judged only after 5 seconds without a stall. An inactive application means success after 8
    // seconds, an active one failure after 12: at 10 seconds the first case is settled and the
    // second still waits.
    if (urlPending && now - timerResumeTick > 5000) {
      const uint32_t t = now - urlOpenTick;
      if (t > 8000 && !active)
        URLOpenSucceeded(pendingUrl);
      else if (t > 12000 && active)
        URLOpenFailed(pendingUrl);
    }
    bool inside = false;
    platform::Point client{0, 0};
    // Leaving the window produces no mouse move inside it, so the timer polls the pointer. Another
    // window lying over this one counts as outside, even within the client rectangle.
    if (mainWindow.IsOpen() && platform::WindowUnderCursor() == message.window) {
      client = mainWindow.ScreenToClient(platform::GetCursorScreenPos());
      const int dw = display ? display->GetWidth() : width;
      const int dh = display ? display->GetHeight() : height;
      inside = client.x >= 0 && client.y >= 0 && client.x < dw && client.y < dh;
    } else if (mainWindow.IsOpen()) {
      client = mainWindow.ScreenToClient(platform::GetCursorScreenPos());
    }
    if (inside != mouseInClient) {
      DemoRecordMouseInside(inside);
      if (!inside) {
        int x = client.x;
        int y = client.y;
        wm.RemapMouse(x, y);
        wm.MouseLeftWindow(x, y);
      }
      mouseInClient = inside;
      EnforceCursor();
    }
  }
}

// Applies focus only when the combined state, active and not minimised, differs from what was last
// applied. Activation and size events can both call it without doubling the callbacks or the mute
// count.
void KivoAppBase::UpdateFocusState() {
  const bool wanted = active && !minimized;
  if (wanted == focusApplied) return;
  // Stored before the callbacks run, so a nested call from one of them returns at once.
  focusApplied = wanted;
  if (wanted) {
    if (muteOnFocusLoss) Unmute(true);
    widgetManager->AppGotFocus();
    GotFocus();
  } else {
    if (muteOnFocusLoss) Mute(true);
    widgetManager->AppLostFocus();
    LostFocus();
    // The button may be released over another application, so the capture and the pressed widget
    // are let go now.
    platform::ReleaseCapture();
    widgetManager->ReleaseDownWidget();
  }
}

void KivoAppBase::ClearKeyStates() {
  // Key state is held twice, by delivered keys in the widget manager and by arriving keys in
  // ctrlDown and altDown; both must be cleared together.
  for (bool& down : widgetManager->mKeyDown) down = false;
  ctrlDown = altDown = false;
}

// --- Message boxes ---------------------------------------------------------

void KivoAppBase::BeginPopup() {
  if (windowed) return;
  if (DDInterface* dd = GetDDInterface()) {
    dd->FlipToGdiSurface();
    // While this is set HandleMessage passes events to default processing instead of queueing
    // them.
    inSystemPopup = true;
  }
}

void KivoAppBase::EndPopup() {
  if (!windowed) inSystemPopup = false;
  // The time spent in the box is not caught up, and keys or buttons released while it was open
  // would otherwise still count as held.
  ResetFrameTimer();
  ClearKeyStates();
  if (widgetManager->mDownButtons != 0) {
    widgetManager->ReleaseDownWidget();
    platform::ReleaseCapture();
  }
}

int KivoAppBase::MsgBoxW(const std::u16string& text, const std::u16string& caption, int buttons,
                         int icon) {
  // A screen saver must not stop on a dialog: the text goes to the log and the caller gets an OK
  // answer, whatever buttons it asked for.
  if (screensaverMode) {
    LogScreenSaverError(platform::WideToCp1251(text));
    return platform::MessageBoxOk;
  }
  BeginPopup();
  platform::MessageBoxRequest request;
  request.text = text;
  request.caption = caption;
  request.buttons = static_cast<platform::MessageBoxButtons>(buttons);
  request.icon = static_cast<platform::MessageBoxIcon>(icon);
  const int result = platform::ShowMessageBox(request);
  EndPopup();
  return result;
}

int KivoAppBase::MsgBox(const std::string& text, const std::string& caption, int buttons, int icon) {
  return MsgBoxW(platform::Cp1251ToWide(text), platform::Cp1251ToWide(caption), buttons, icon);
}

void KivoAppBase::PopupW(const std::u16string& text) {
  if (screensaverMode) {
    LogScreenSaverError(platform::WideToCp1251(text));
    return;
  }
  BeginPopup();
  if (!shutdown) {
    platform::MessageBoxRequest request;
    request.text = text;
    request.caption = GetString("FATAL_ERROR", u"FATAL ERROR");
    request.icon = platform::MessageBoxIcon::Error;
    platform::ShowMessageBox(request);
  }
  EndPopup();
}

void KivoAppBase::Popup(const std::string& text) { PopupW(platform::Cp1251ToWide(text)); }

void KivoAppBase::LogScreenSaverError(const std::string& text) {
  // The first error of a run starts the log afresh, later ones append. The time stays at 00:00:00
  // if the local time cannot be had.
  const bool first = !screenSaverLogStarted_;
  screenSaverLogStarted_ = true;
  std::FILE* file = std::fopen("ScrError.txt", first ? "w" : "a+");
  if (file == nullptr) return;
  const std::time_t now = std::time(nullptr);
  char clock[16] = "00:00:00";
  if (const std::tm* parts = std::localtime(&now)) std::strftime(clock, sizeof clock, "%H:%M:%S", parts);
  std::fprintf(file, "%s %s %u\n", text.c_str(), clock, platform::TickCount());
  std::fclose(file);
}

// --- Clipboard ---------------------------------------------------------------

void KivoAppBase::CopyToClipboard(const std::string& text) {
  if (playingDemo) return;
  platform::SetClipboardText(text);
}

void KivoAppBase::CopyToClipboardUnicode(const std::u16string& text) {
  if (playingDemo) return;
  platform::SetClipboardUnicodeText(text);
}

std::string KivoAppBase::GetClipboard() {
  std::string text;
  // Playback leaves the live clipboard unread and passes an empty text on to the demo layer.
  if (!playingDemo) text = platform::GetClipboardText();
  return PassStringThroughDemo(text);
}

std::u16string KivoAppBase::GetClipboardUnicode() {
  // A demo keeps the clipboard as 8-bit text; outside one the Unicode text is
  // taken whole, so that what an edit box copied pastes back unchanged.
  if (recordingDemo || playingDemo) return platform::Cp1251ToWide(GetClipboard());
  return platform::GetClipboardUnicodeText();
}

}  // namespace Kivo
