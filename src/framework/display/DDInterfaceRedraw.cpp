#include "framework/display/AppImageServices.h"
#include "framework/display/CursorDrawer.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/RecordedScreenImage.h"
#include "framework/graphics/Graphics.h"
#include "platform/display/SurfaceWatch.h"
#include "platform/system/Clock.h"
#include "platform/window/Window.h"

namespace Kivo {

namespace {

// The longest the scan-line waits may take in one frame, in milliseconds.
constexpr unsigned kScanLineLimitMs = 200;

platform::Rect ToPlatform(const Rect& r) { return platform::Rect{r.x, r.y, r.x + r.width, r.y + r.height}; }

platform::Rect Offset(platform::Rect r, platform::Point p) {
  r.left += p.x;
  r.right += p.x;
  r.top += p.y;
  r.bottom += p.y;
  return r;
}

}  // namespace

void DDInterface::SetVideoOnlyDraw(bool videoOnly) {
  platform::RecursiveLockGuard guard(lock_);
  videoOnlyDraw = videoOnly;
  if (!is3D) {
    if (!backSurface && platform::Failed(CreateSurface(width, height, true, backSurface)))
      videoOnlyDraw = false;
    delete screenImage;
    // Frames drawn into the back buffer draw only what changed.
    screenImage = new RecordedScreenImage(this);
    screenImage->AttachSurface(videoOnlyDraw ? backSurface : drawSurface);
    screenImage->hardwareOnly = videoOnlyDraw;
    screenImage->videoMemory = videoOnlyDraw;
  } else {
    delete screenImage;
    screenImage = new DDImage(this);
    screenImage->width = width;
    screenImage->height = height;
    screenImage->hardwareOnly = true;
    screenImage->videoMemory = true;
  }
  screenImage->SetImageMode(false, false);
}

void DDInterface::AddDDImage(DDImage* image) {
  platform::RecursiveLockGuard guard(lock_);
  imageSet.insert(image);
}

void DDInterface::RemoveDDImage(DDImage* image) {
  platform::RecursiveLockGuard guard(lock_);
  imageSet.erase(image);
}

bool DDInterface::ContainsImage(DDImage* image) {
  platform::RecursiveLockGuard guard(lock_);
  return imageSet.count(image) != 0;
}

void DDInterface::RemoveImageTextures(MemoryImage* image) {
  if (d3d) d3d->RemoveImage(image);
}

void DDInterface::ReleaseTextures() {
  if (d3d) d3d->ReleaseTextures();
}

bool DDInterface::ScanLineBlit(const platform::Rect& dest, const platform::Rect& src) {
  auto ticks = [this]() { return tickSource ? tickSource() : platform::TickCount(); };
  auto scan = [this](unsigned& line) {
    return scanLineSource ? scanLineSource(line) : device->GetScanLine(line);
  };
  const int h = appState->height / 2;
  const int split = dest.top + h;
  const int bottom = dest.top + height;
  const int screenHeight = desktopHeight;

  // First wait: the beam above the split line, then past it.
  const unsigned start = ticks();
  bool seenAbove = false;
  unsigned line = 0;
  bool ok = false;
  for (;;) {
    const platform::DisplayResult r = scan(line);
    if (platform::Succeeded(r)) {
      const int l = static_cast<int>(line);
      if (split - l > 0 && l < screenHeight) {
        seenAbove = true;
      } else if (seenAbove) {
        ok = true;
        break;
      }
    } else if (r == platform::DisplayResult::VerticalBlankInProgress) {
      if (seenAbove) {
        ok = true;
        break;
      }
    } else {
      break;
    }
    if (ticks() - start >= kScanLineLimitMs) break;
  }
  if (!ok) {
    if (vsyncFailures < 3) ++vsyncFailures;
    return false;
  }
  vsyncFailures = 0;
  platform::Rect dTop{dest.left, dest.top, dest.right, split};
  platform::Rect sTop{src.left, src.top, src.right, h};
  primarySurface->Blt(&dTop, *drawSurface, &sTop, platform::BltWait);

  // Second wait, bounded like the first: the beam through the vertical
  // blank or below the destination.
  const unsigned last = line;
  const unsigned secondStart = ticks();
  for (;;) {
    unsigned now = 0;
    if (platform::Succeeded(scan(now))) {
      if (now < last || bottom - static_cast<int>(now) <= 0) break;
    }
    if (ticks() - secondStart >= kScanLineLimitMs) break;
  }
  platform::Rect dBottom{dest.left, split, dest.right, bottom};
  platform::Rect sBottom{src.left, h, src.right, src.bottom};
  lastBlitResult_ = primarySurface->Blt(&dBottom, *drawSurface, &sBottom, platform::BltWait);
  return true;
}

bool DDInterface::Redraw(const Rect* dirty) {
  platform::RecursiveLockGuard guard(lock_);
  if (!initialized) return false;
  inRedraw = true;
  struct Leave {
    std::atomic<bool>& flag;
    ~Leave() { flag = false; }
  } leave{inRedraw};

  if (is3D && d3d && d3d->HasDevice()) {
    // A Direct3D call failed since the last frame: leave 3D mode.
    if (!gD3DErrorText.empty()) {
      is3D = appState->is3D = false;
      return false;
    }
    if (cursorDrawer && screenImage != nullptr) {
      Graphics g(screenImage);
      cursorDrawer->Draw(&g, cursorX.load(), cursorY.load());
    }
    return d3d->Flush();
  }
  if (is3D) return false;  // 3D without a device: nothing to present

  platform::Rect dest, src;
  // A frame that holds what the primary shows already is not copied again,
  // and the window gets only the rows that changed.
  unsigned flags = platform::BltWait | platform::BltOnlyChanged;
  if (dirty == nullptr || aspectHackActive) {
    dest = ToPlatform(presentationRect);
    src = platform::Rect{0, 0, width, height};
  } else {
    dest = ToPlatform(*dirty);
    src = dest;
  }
  if (aspectHackActive) flags |= platform::BltArithStretchY;
  dest = Offset(dest, ClientOrigin());

  platform::SurfaceLock probe;
  if (platform::Succeeded(drawSurface->Lock(probe, platform::LockWait | platform::LockReadOnly)))
    drawSurface->Unlock();

  platform::DisplayResult r = platform::DisplayResult::Ok;
  if (windowed) {
    if (!videoOnlyDraw) {
      drawnCursorX = cursorX.load();
      drawnCursorY = cursorY.load();
      // The cursor drawn into the back buffer and its area put back leave
      // the frame's pixels as they were.
      auto* recorded = dynamic_cast<RecordedScreenImage*>(screenImage);
      const bool untouched = recorded != nullptr && recorded->BackBufferUntouched();
      // What can differ from what the primary shows: what the frames drew
      // since the last present, and the cursor's area then and now.
      // Anything else that wrote either surface makes it all of it.
      const bool held = recorded != nullptr && dirty == nullptr && !aspectHackActive &&
                        presentedPrimaryWrites_ == primarySurface->WriteCount();
      bool some = recorded != nullptr && recorded->TakeDrawnRects(presentRects_) && held;
      const Rect cursor = CursorArea(drawnCursorX, drawnCursorY);
      if (some) {
        for (const Rect& area : {cursor, presentedCursor_})
          if (area.width > 0 && area.height > 0) presentRects_.push_back(area);
      }
      presentedCursor_ = cursor;
      DrawCursor(drawSurface.get(), false);
      bool split = false;
      if (appState->waitForVSync) {
        if (vsyncFailures < 3) {
          lastBlitResult_ = platform::DisplayResult::Ok;
          split = ScanLineBlit(dest, src);
          if (split) r = lastBlitResult_;
        }
        if (!split) device->WaitForVerticalBlank();
      }
      // Only those rectangles are held against the primary, where it
      // shows the frame unstretched; a frame with none copies nothing.
      some = some && dest.right - dest.left == src.right - src.left && dest.bottom - dest.top == src.bottom - src.top;
      if (!split && some) {
        for (const Rect& area : presentRects_) {
          const platform::Rect s = ToPlatform(area);
          const platform::Rect d = Offset(s, platform::Point{dest.left - src.left, dest.top - src.top});
          r = primarySurface->Blt(&d, *drawSurface, &s, flags);
          if (platform::Failed(r)) break;
        }
      } else if (!split) {
        r = primarySurface->Blt(&dest, *drawSurface, &src, flags);
      }
      if (cursorAreaSaved) {
        RestoreCursorArea(drawSurface.get(), false);
        cursorAreaSaved = true;
        if (untouched) recorded->AcceptBackBufferWrites();
      }
    } else {
      if (appState->waitForVSync) device->WaitForVerticalBlank();
      drawnCursorX = cursorX.load();
      drawnCursorY = cursorY.load();
      DrawCursor(backSurface.get(), true);
      r = primarySurface->Blt(&dest, *backSurface, &src, flags);
    }
    return !SetErrorText(r, "Redraw Windowed");
  }
  if (appState->systemPopup || !appState->pageFlipping) {
    r = primarySurface->Blt(nullptr, *drawSurface, nullptr, platform::BltWait | platform::BltOnlyChanged);
    return !SetErrorText(r, "Redraw FullScreen Blt");
  }
  if (!videoOnlyDraw) backSurface->Blt(&dest, *drawSurface, &src, flags);
  drawnCursorX = cursorX.load();
  drawnCursorY = cursorY.load();
  DrawCursor(backSurface.get(), true);
  r = device->Flip();
  return !SetErrorText(r, "Redraw FullScreen Flip");
}

bool DDInterface::Redraw() {
  platform::RecursiveLockGuard guard(lock_);
  // What reaches the primary here is presented at once: a window that
  // still reads its last frame from the primary need not copy it first.
  const platform::FrameWriteScope frame(primarySurface);
  if (!Redraw(nullptr)) {
    presentedPrimaryWrites_ = ~std::uint64_t{0};
    return false;
  }
  // A frame the primary held already is still a frame shown: the window is
  // told, and copies none of its rows.
  if (primarySurface && !primarySurface->IsDirty()) primarySurface->MarkDirtyRows(0, 0);
  if (primarySurface) presentedPrimaryWrites_ = primarySurface->WriteCount();
  PresentToWindow();
  return true;
}

bool DDInterface::PresentToWindow() {
  platform::RecursiveLockGuard guard(lock_);
  if (!device || hwnd == nullptr) return false;
  return device->PresentPrimary(*hwnd);
}

}  // namespace Kivo
