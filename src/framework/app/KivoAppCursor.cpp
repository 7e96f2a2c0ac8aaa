#include <chrono>
#include <thread>

#include "framework/app/AppDisplay.h"
#include "framework/app/KivoAppBase.h"
#include "framework/display/CursorDrawer.h"
#include "framework/display/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/window/Input.h"

namespace Kivo {

platform::Cursor KivoAppBase::SystemCursorFor(int cursorNum) const {
  using platform::SystemCursor;
  switch (cursorNum) {
    case 1: return handCursor;
    case 2: return dragHandCursor;
    case 3: return platform::Cursor::System(SystemCursor::IBeam);
    case 4: return platform::Cursor::System(SystemCursor::NotAllowed);
    case 5: return platform::Cursor::System(SystemCursor::SizeAll);
    case 6: return platform::Cursor::System(SystemCursor::SizeNeSw);
    case 7: return platform::Cursor::System(SystemCursor::SizeNs);
    case 8: return platform::Cursor::System(SystemCursor::SizeNwSe);
    case 9: return platform::Cursor::System(SystemCursor::SizeWe);
    case 10: return platform::Cursor::System(SystemCursor::Wait);
    case 11:
    case 12: return platform::Cursor::System(SystemCursor::None);
    default: return platform::Cursor::System(SystemCursor::Arrow);
  }
}

void KivoAppBase::SetCursor(int cursorNum) {
  // Numbers outside 0..12 are a caller's mistake; they change nothing.
  if (cursorNum < 0 || cursorNum >= kNumCursors) return;
  cursorIndex = cursorNum;
  EnforceCursor();
}

void KivoAppBase::SetOverrideCursor(const platform::Cursor* cursor) {
  hasOverrideCursor = cursor != nullptr;
  overrideCursor = cursor != nullptr ? *cursor : platform::Cursor();
}

void KivoAppBase::EnableCustomCursors(bool enabled) {
  customCursors = enabled;
  EnforceCursor();
}

void KivoAppBase::SetCursorImage(int cursorNum, Image* image) {
  if (cursorNum < 0 || cursorNum >= kNumCursors) return;
  SetCursorDrawer(cursorNum, std::make_shared<CursorImageDrawer>(image));
}

void KivoAppBase::SetCursorDrawer(int cursorNum, std::shared_ptr<BaseCursorDrawer> drawer) {
  if (cursorNum < 0 || cursorNum >= kNumCursors) return;
  cursorDrawers[cursorNum] = std::move(drawer);
  EnforceCursor();
}

void KivoAppBase::EnforceCursor() {
  if (!display) return;
  DDInterface* dd = GetDDInterface();
  auto dropSoftwareCursor = [&] {
    if (dd != nullptr && dd->SetCursorImage(nullptr)) forceDraw = true;
  };
  using platform::SystemCursor;
  if (hidden || !mouseInClient) {
    platform::SetCursor(platform::Cursor::System(SystemCursor::Arrow));
    dropSoftwareCursor();
    systemCursorActive = true;
    return;
  }
  const std::shared_ptr<BaseCursorDrawer>& drawer = cursorDrawers[cursorIndex];
  // In lockstep (a demo recorded or played, a step-clock run) the frames
  // carry the cursor, so a recording and its replay present the same
  // pictures.
  if (drawer && dd != nullptr && (InLockstep() || customCursors || cursorIndex == 12)) {
    if (dd->SetCursorDrawer(drawer)) forceDraw = true;
    if (playingDemo) {
      // The real mouse does not steer a replay: it shows as not allowed
      // over the window.
      bool inside = false;
      if (mainWindow.IsOpen()) {
        const platform::Point p = mainWindow.ScreenToClient(platform::GetCursorScreenPos());
        inside = p.x >= 0 && p.y >= 0 && p.x < width && p.y < height;
      }
      platform::SetCursor(platform::Cursor::System(inside ? SystemCursor::NotAllowed : SystemCursor::Arrow));
    } else {
      platform::SetCursor(platform::Cursor::System(SystemCursor::None));
    }
    systemCursorActive = false;
    return;
  }
  platform::SetCursor(hasOverrideCursor ? overrideCursor : SystemCursorFor(cursorIndex));
  dropSoftwareCursor();
  systemCursorActive = true;
}

void KivoAppBase::SamplePointer(const platform::Event& mouseMove) {
  // The host's pointer can be asked on the main thread only: the cursor
  // thread follows the position of the latest mouse move instead.
  int x = platform::PointX(mouseMove.lParam);
  int y = platform::PointY(mouseMove.lParam);
  widgetManager->RemapMouse(x, y);
  pointerX = x;
  pointerY = y;
}

void KivoAppBase::StartCursorThread() {
  // In lockstep the frames alone carry the cursor (see DrawDirtyStuff): a
  // thread drawing it on the front buffer would change the presented
  // pictures from run to run.
  if (cursorThreadRunning || InLockstep()) return;
  cursorThreadRunning = true;
  platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
  if (!cursorThread_.Start(&KivoAppBase::CursorThreadEntry, this)) cursorThreadRunning = false;
}

void KivoAppBase::CursorThreadEntry(void* argument) { static_cast<KivoAppBase*>(argument)->CursorThreadBody(); }

void KivoAppBase::CursorThreadStep(int& lastDrawnX, int& lastDrawnY) {
  DDInterface* dd = GetDDInterface();
  if (dd == nullptr) return;
  const int x = playingDemo ? demoMouseX.load() : pointerX.load();
  const int y = playingDemo ? demoMouseY.load() : pointerY.load();
  // Once frames are drawn they carry the cursor: compare with where the
  // display last drew it.
  const bool framesDrawn = drawCount != 0;
  const int refX = framesDrawn ? dd->drawnCursorX.load() : lastDrawnX;
  const int refY = framesDrawn ? dd->drawnCursorY.load() : lastDrawnY;
  if (x == refX && y == refY) return;
  const uint32_t sinceDrawDue = platform::TickCount() - nextDrawTick.load();
  if (sinceDrawDue > dd->millisPerRefresh.load() + 5) {
    // No frame is coming soon: move the cursor on the front buffer now.
    dd->SetCursorPos(x, y);
    lastDrawnX = x;
    lastDrawnY = y;
  } else {
    // The next frame draws it there.
    dd->cursorX = x;
    dd->cursorY = y;
  }
}

void KivoAppBase::CursorThreadBody() {
  platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
  int lastX = 0;
  int lastY = 0;
  while (!shutdown) {
    CursorThreadStep(lastX, lastY);
    // On the manual clock a sleep would move the program's time.
    if (platform::IsManualClock())
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    else
      platform::Sleep(10);
  }
  cursorThreadRunning = false;
}

}  // namespace Kivo
