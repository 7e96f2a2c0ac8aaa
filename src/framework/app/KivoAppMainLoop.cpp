#include <cmath>
#include <cstdio>

#include "framework/app/AppDisplay.h"
#include "framework/app/KivoAppBase.h"
#include "framework/app/ScreenSaver.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/KivoDebug.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "vanto/ScopeProfiler.h"

namespace Kivo {

namespace {
constexpr double kMaxBacklogMs = 200.0;
}

void KivoAppBase::MainLoop() {
  while (!shutdown) {
    if (exitToMainLoop) exitToMainLoop = false;
    UpdateApp();
  }
}

bool KivoAppBase::UpdateApp() {
  for (;;) {
    bool updated = false;
    idleWaitDue_ = false;
    if (!UpdateAppStep(&updated)) return false;
    if (updated) return true;
    if (idleWaitDue_) WaitForNextStep();
  }
}

void KivoAppBase::WaitForNextStep() {
  // Nothing was due and nothing is left to draw: the processor is given away
  // until the next step (input waits at most one step).
  idleWaitDue_ = false;
  UpdateTimeAccumulator();
  const double stepMs = updateSpeed > 0 ? frameTime / updateSpeed : frameTime;
  const int wait = static_cast<int>(stepMs - timeAccumulator);
  if (wait <= 0) return;
  FrameProfilerScope scope("KivoAppBase::Process.Sleep");
  vanto::ScopeProfiler profile("KivoAppBase::Process.Sleep");
  ++sleepCount;
  platform::Sleep(static_cast<uint32_t>(wait));
}

void KivoAppBase::PumpEvents() {
  platform::Event event;
  while (!shutdown && platform::PollEvent(event)) {
    // The host applies cursors itself and never asks which one to show:
    // the question comes before every mouse move over the window, as it
    // would from the system.
    if (event.message == platform::msg::MouseMove && event.window == mainWindow.Id()) {
      WndProc(platform::Event{event.window, kMsgSetCursor, event.window, 1});
      SamplePointer(event);
    }
    WndProc(event);
  }
  // The cursor thread draws on the front buffer; the window shows it here.
  if (DDInterface* dd = GetDDInterface(); dd != nullptr && !inDraw) dd->PresentToWindow();
}

bool KivoAppBase::UpdateAppStep(bool* updated) {
  vanto::ScopeProfiler profile("KivoAppBase::UpdateAppStep");
  if (updated != nullptr) *updated = false;
  if (exitToMainLoop) return false;
  if (updateState == 3) updateState = 0;
  ++updateDepth;
  if (updateState == 0) {
    vanto::ScopeProfiler state("KivoAppBase::UpdateAppStep.UPDATESTATE_MESSAGES");
    PumpEvents();
    // A message recorded at an update count came in after that update and
    // before the next one, most often after its frame (the player answers
    // what he sees): a frame still due shows first, and the next update
    // replays the message before it runs.
    if (!drawDue) ReplayDueDemoMessages();
    if (!ProcessDeferredMessages(false)) updateState = 1;
  } else if (updateSubState == 0) {
    vanto::ScopeProfiler state("KivoAppBase::UpdateAppStep.Process");
    const int before = updateCount;
    Process(false);
    if (updated != nullptr) *updated = updateCount != before;
  } else if (updateSubState == 2) {
    vanto::ScopeProfiler state("KivoAppBase::UpdateAppStep.Sleep");
    platform::Sleep(static_cast<uint32_t>(frameTime));
    updateState = 3;
  } else {
    vanto::ScopeProfiler state("KivoAppBase::UpdateAppStep.DoUpdateFrames");
    updateSubState = 2;
    DoUpdateFrames();
    UpdateFramesF(1.0f);
    DrawDirtyStuff();
  }
  --updateDepth;
  return true;
}

bool KivoAppBase::Process(bool allowSleep) {
  // A demo keeps the fixed steps: unfixed steps follow the wall clock.
  if (processUnfixed && !recordingDemo && !playingDemo) {
    ProcessUnfixed();
    return true;
  }
  vanto::ScopeProfiler profile("KivoAppBase::Process");
  if (shutdownRequested) Shutdown();
  const double stepMs = frameTime / updateSpeed;
  stepTime = frameTime;

  if (playingDemo && (updateCount < demoJumpTarget || demoFastForward)) {
    static uint32_t catchUpClock = platform::TickCount();
    if (!demoFastForwardMuted && !demoSingleStep) {
      demoFastForwardMuted = true;
      Mute(true);
    }
    while (updateCount < demoJumpTarget || demoFastForward) {
      ResetFrameTimer();
      const int before = updateCount;
      if (DoUpdateFrames()) {
        ProcessSafeDeleteList();
        UpdateFramesF(1.0f);
        ProcessSafeDeleteList();
      }
      // Nothing more runs for now (the replay holds at its end, or waits
      // for its loading), or a second has gone: the messages come in (the
      // window's close, the playback keys) before the next try.
      if (updateCount == before) {
        updateState = 3;
        return true;
      }
      if (platform::TickCount() - catchUpClock > 999 || demoSingleStep) {
        demoSingleStep = false;
        catchUpClock = platform::TickCount();
        DrawDirtyStuff();
        updateState = 3;
        return true;
      }
    }
  }
  if (playingDemo && demoFastForwardMuted) {
    demoFastForwardMuted = false;
    if (soundManager) soundManager->StopAllSounds();
    Unmute(true);
  }

  if (paused || updateSpeed <= 0) {
    // Held: the step ends here, so the messages still come in (the key
    // that resumes a replay, the window's close), and the loop waits a step
    // between looks instead of spinning.
    updateState = 3;
    ResetFrameTimer();
    if (!allowSleep) {
      idleWaitDue_ = true;
      return false;
    }
  } else {
    const uint32_t start = platform::TickCount();
    uint32_t slept = 0;
    UpdateTimeAccumulator();
    bool worked = false;
    if (updateState == 1) {
      vanto::ScopeProfiler state("KivoAppBase::Process.UPDATESTATE_PROCESS_1");
      ++updatesSinceDraw;
      const int limit = static_cast<int>(std::ceil(updateSpeed * 10));
      if ((updatesSinceDraw < limit || !loaded) && stepMs <= timeAccumulator) {
        if (DoUpdateFrames()) updateState = 2;
        drawDue = true;
        worked = true;
      }
    }
    if (updateState == 2) {
      vanto::ScopeProfiler state("KivoAppBase::Process.UPDATESTATE_PROCESS_2");
      updateState = 3;
      ProcessSafeDeleteList();
      UpdateFramesF(1.0f);
      ProcessSafeDeleteList();
      timeAccumulator -= stepMs;
      worked = true;
    }
    if (!worked) {
      updateState = 3;
      updatesSinceDraw = 0;
      if (drawDue) {
        DrawDirtyStuff();
      } else {
        const int wait = static_cast<int>(stepMs - timeAccumulator);
        if (wait > 0) {
          if (!allowSleep) {
            idleWaitDue_ = true;
            return false;
          }
          vanto::ScopeProfiler sleeping("KivoAppBase::Process.Sleep");
          ++sleepCount;
          platform::Sleep(static_cast<uint32_t>(wait));
          slept += static_cast<uint32_t>(wait);
        }
      }
    }
    if (loadingBoost) {
      const int busy = static_cast<int>(platform::TickCount() - start - slept);
      int pause = 2 * busy - static_cast<int>(slept);
      if (pause > 250) pause = 250;
      if (pause >= 0) {
        if (!allowSleep) return false;
        vanto::ScopeProfiler sleeping("KivoAppBase::Process.Sleep");
        platform::Sleep(static_cast<uint32_t>(pause));
      }
    }
  }
  ProcessSafeDeleteList();
  return true;
}

void KivoAppBase::UpdateTimeAccumulator() {
  const uint32_t now = platform::TickCount();
  if (lastTimeTick != 0) {
    timeAccumulator += static_cast<double>(now - lastTimeTick);
    if (timeAccumulator > kMaxBacklogMs) timeAccumulator = kMaxBacklogMs;
  }
  lastTimeTick = now;
}

void KivoAppBase::ResetFrameTimer() {
  lastTimeTick = platform::TickCount();
  timeAccumulator = 0;
}

bool KivoAppBase::ProcessUnfixed() {
  vanto::ScopeProfiler profile("KivoAppBase::ProcessUnfixed");
  if (shutdownRequested) Shutdown();
  UpdateTimeAccumulator();
  stepTime = static_cast<int>(timeAccumulator);
  timeAccumulator -= stepTime;
  if (!paused && stepTime > 0 && DoUpdateFrames()) DrawDirtyStuff();
  ProcessSafeDeleteList();
  updateState = 3;
  return true;
}

void KivoAppBase::CompleteLoading() {
  loaded = true;
  platform::SetCurrentThreadPriority(platform::ThreadPriority::Normal);
  loadingBoost = false;
  LoadingThreadCompleted();
}

bool KivoAppBase::DoUpdateFrames() {
  // Also watched here: while loading, every pass tries an update and none
  // reaches the drawing pass, so a pause begun then would never end.
  RunIdleWatchIfDue(*this, platform::TickCount());
  if (IsIdleBlanked()) return false;
  if (playingDemo) {
    ReplayDueDemoMessages();
    if (loadingThreadCompleted && !loaded && demoLoadingDone) CompleteLoading();
    // A replay that ended early holds where it ended.
    if (loaded != demoLoadingDone || demoStopped || DemoMessageDue()) return false;
    UpdateFrames();
    return true;
  }
  if (loadingThreadCompleted && !loaded) {
    CompleteLoading();
    if (recordingDemo) DemoRecordLoadingComplete();
  }
  UpdateFrames();
  return true;
}

void KivoAppBase::UpdateFrames() {
  FrameProfilerScope scope("UpdateFrames()");
  vanto::ScopeProfiler profile("UpdateFrames()");
  ++updateCount;
  if (!minimized) widgetManager->UpdateFrame();
  if (musicInterface) musicInterface->Update();
  if (soundManager) soundManager->Flush();
  CleanSharedImages();
}

bool KivoAppBase::DrawDirtyStuff() {
  FrameProfilerScope scope("KivoAppBase::DrawDirtyStuff");
  vanto::ScopeProfiler profile("KivoAppBase::DrawDirtyStuff");
  if (displayLost) {
    Redraw();
    drawDue = false;
    return false;
  }
  if (showFps) {
    if (fpsMode == 0)
      DrawFPSOverlay();
    else
      DrawMousePosOverlay(widgetManager->mLastMouseX, widgetManager->mLastMouseY);
    if (playingDemo) DrawDemoClockOverlay();
  }
  const uint32_t now = platform::TickCount();
  RunIdleWatchIfDue(*this, now);
  if (IsIdleBlanked()) {
    drawDue = false;
    return false;
  }
  if (InLockstep()) {
    // No cursor thread: the frame draws the cursor where the pointer is.
    if (DDInterface* dd = GetDDInterface()) {
      dd->cursorX = playingDemo ? demoMouseX.load() : pointerX.load();
      dd->cursorY = playingDemo ? demoMouseY.load() : pointerY.load();
    }
  }
  inDraw = true;
  ResetDrawStats();
  gD3DFrame.wireframe = debugWireframe;
  const bool drawn = widgetManager->mImage != nullptr && widgetManager->DrawDirtyWidgets();
  frameTriangles = gD3DFrame.triangles;
  frameDrawCalls = gD3DFrame.drawCalls;
  if (static_cast<float>(frameTriangles) > maxTriangles) maxTriangles = static_cast<float>(frameTriangles);
  if (framePixels > maxPixels) maxPixels = framePixels;
  if (frameTexels > maxTexels) maxTexels = frameTexels;
  if (frameDrawCalls > maxDrawCalls) maxDrawCalls = frameDrawCalls;
  inDraw = false;
  if ((!drawn && now - lastDrawTick < 1000 && !forceDraw) ||
      static_cast<int32_t>(now - nextDrawTick.load()) < 0) {
    drawDue = false;
    return false;
  }
  ++drawCount;
  drawTimeTotal += static_cast<int>(platform::TickCount() - now);
  if (showFps) DrawOverlaysToScreen();
  const uint32_t t0 = platform::TickCount();
  lastDrawTick = t0;
  Redraw();
  UpdateTimeAccumulator();
  const uint32_t t1 = platform::TickCount();
  screenBltTime = static_cast<int>(t1 - t0);
  if (!loadingThreadStarted || loadingThreadCompleted) {
    nextDrawTick = t1;
  } else {
    const uint32_t spent = t1 - now;
    nextDrawTick = nextDrawTick.load() + (spent > 15 ? spent : 15) + 35;
    if (static_cast<int32_t>(t1 - nextDrawTick.load()) >= 0) nextDrawTick = t1;
  }
  drawDue = false;
  forceDraw = false;
  return true;
}

void KivoAppBase::Redraw(const Rect*) {
  if (inDraw || shutdown || !display || IsIdleBlanked()) return;
  FrameProfilerScope scope("KivoAppBase::Redraw");
  vanto::ScopeProfiler profile("KivoAppBase::Redraw");
  SyncDisplayState();
  if (display->Redraw()) {
    if (displayLost) {
      displayLost = false;
      lastRebuildTick = 0;
    }
    return;
  }
  displayLost = true;
  const uint32_t tick = platform::TickCount();
  const bool shownMinimized = mainWindow.IsOpen() && mainWindow.IsMinimized();
  if (!(active || (tick - lastRebuildTick > 1000 && windowed)) || shownMinimized || minimized)
    return;
  lastRebuildTick = tick;
  widgetManager->mImage = nullptr;
  const int result = InitDisplay();
  if (windowedRequested && result == AppDisplay::RESULT_INVALID_COLORDEPTH) {
    if (active) {
      SwitchScreenMode(false, true, false);
      fullScreenForced = true;
    }
    return;
  }
  if (result != 0) return;
  InstallScreenImage();
}

void KivoAppBase::SafeDeleteWidget(Widget* widget) { safeDeleteList.emplace_back(updateDepth, widget); }

void KivoAppBase::ResetDrawStats() {
  frameTriangles = 0;
  framePixels = 0;
  frameTexels = 0;
  frameDrawCalls = 0;
  gD3DFrame.triangles = 0;
  gD3DFrame.drawCalls = 0;
  if (drawStatsResetCountdown-- <= 0) {
    drawStatsResetCountdown = 100;
    maxTriangles = 0;
    maxPixels = 0;
    maxTexels = 0;
    maxDrawCalls = 0;
  }
}

void KivoAppBase::ProcessSafeDeleteList() {
  vanto::ScopeProfiler profile("KivoAppBase::ProcessSafeDeleteList");
  for (auto it = safeDeleteList.begin(); it != safeDeleteList.end();) {
    if (it->first < updateDepth) {
      ++it;
      continue;
    }
    Widget* widget = it->second;
    it = safeDeleteList.erase(it);
    delete widget;
  }
}

// --- Loading thread --------------------------------------------------------

void KivoAppBase::StartLoadingThread() {
  if (loadingThreadStarted) return;
  loadingBoost = true;
  platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
  loadingThreadStarted = true;
  // A demo replays the update at which loading ended: it must end at the
  // same update when it is recorded and when it is played.
  if (InLockstep() || !loadingThread_.Start(&KivoAppBase::LoadingThreadEntry, this)) LoadingThreadEntry(this);
}

void KivoAppBase::LoadingThreadEntry(void* argument) {
  auto* app = static_cast<KivoAppBase*>(argument);
  app->LoadingThreadProc();
  char line[64];
  std::snprintf(line, sizeof line, "Resource Loading Time: %d\r\n",
                static_cast<int>(platform::TickCount() - app->constructionTick));
  platform::WriteDebugOutput(line);
  app->loadingThreadCompleted = true;
}

void KivoAppBase::WaitForLoadingThread() {
  while (loadingThreadStarted && !loadingThreadCompleted) platform::Sleep(20);
  if (loadingThread_.Id() != 0) loadingThread_.Join();
}

}  // namespace Kivo
