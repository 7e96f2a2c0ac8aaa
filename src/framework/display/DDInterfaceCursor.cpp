/*
 * Paints the software cursor onto a surface and takes it off again without redrawing the frame.
 * The pixels beneath it are kept in oldCursorAreaSurface, while newCursorAreaSurface is scratch
 * space for combining background and cursor. cursorX and cursorY hold the wanted position;
 * drawnCursorX and drawnCursorY hold the one the saved pixels belong to, so they must be set
 * before DrawCursor and stay put until the area is restored or moved.
 */
#include "framework/display/CursorDrawer.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "platform/window/Window.h"

namespace Kivo {

void CursorImageDrawer::Draw(Graphics* g, int x, int y) {
  if (image == nullptr || g == nullptr) return;
  g->DrawImage(image, x - image->width / 2, y - image->height / 2);
}

namespace {

platform::Rect ToPlatform(const Rect& r) { return platform::Rect{r.x, r.y, r.x + r.width, r.y + r.height}; }

bool NonEmpty(const Rect& r) { return r.width > 0 && r.height > 0; }

// A cursor position's rectangles: the part inside the clip, that part in
// save-area coordinates, and the part on the target surface.
struct CursorRects {
  Rect area;
  Rect local;
  Rect target;
};

CursorRects MakeRects(int px, int py, int w, int h, const Rect& clip, platform::Point offset) {
  CursorRects c;
  // The area is centred on the position, then clipped: 64 x 64 at (10, 100) starts at (-22, 68),
  // so a 640 x 480 clip from the origin leaves area (0, 68, 42, 64) and local (22, 0, 42, 64).
  const Rect cursor(px - w / 2, py - h / 2, w, h);
  c.area = cursor.Intersection(clip);
  c.local = Rect(c.area.x - cursor.x, c.area.y - cursor.y, c.area.width, c.area.height);
  c.target = Rect(c.area.x + offset.x, c.area.y + offset.y, c.area.width, c.area.height);
  return c;
}

platform::DisplayResult BltRect(platform::Surface& dest, const Rect& d, platform::Surface& src, const Rect& s) {
  if (!NonEmpty(d) || !NonEmpty(s)) return platform::DisplayResult::InvalidRect;
  const platform::Rect pd = ToPlatform(d), ps = ToPlatform(s);
  return dest.Blt(&pd, src, &ps, platform::BltWait);
}

// Saves target of the surface into local of the save area; once more clipped
// to the screen when that fails.
bool SaveArea(platform::Surface& area, platform::Surface& surface, Rect target, Rect local,
              const Rect& screen) {
  if (platform::Succeeded(BltRect(area, local, surface, target))) return true;
  const Rect clipped = target.Intersection(screen);
  // Shifts local by what clipping cut off: a target starting at x = -10 moves local 10 to the
  // right, so the pixels keep their places in the save area.
  local = Rect(local.x + (clipped.x - target.x), local.y + (clipped.y - target.y), clipped.width,
               clipped.height);
  return platform::Succeeded(BltRect(area, local, surface, clipped));
}

}  // namespace

bool DDInterface::SetCursorDrawer(std::shared_ptr<BaseCursorDrawer> drawer) {
  platform::RecursiveLockGuard guard(lock_);
  if (drawer == cursorDrawer) return false;
  cursorDrawer = std::move(drawer);
  return true;
}

bool DDInterface::SetCursorImage(Image* image) {
  return SetCursorDrawer(std::make_shared<CursorImageDrawer>(image));
}

void DDInterface::DrawCursor(platform::Surface* s, bool toScreen) {
  platform::RecursiveLockGuard guard(lock_);
  if (!cursorDrawer || !primarySurface || oldCursorAreaImage == nullptr || s == nullptr) {
    // Nothing was saved, so a later RestoreCursorArea must not put back stale pixels.
    cursorAreaSaved = false;
    return;
  }
  const int w = cursorAreaWidth, h = cursorAreaHeight;
  const Rect screen(0, 0, primarySurface->Width(), primarySurface->Height());
  const platform::Point offset = toScreen ? ClientOrigin() : platform::Point{0, 0};
  CursorRects c = MakeRects(drawnCursorX, drawnCursorY, w, h, presentationRect, offset);
  cursorAreaSaved = SaveArea(*oldCursorAreaSurface, *s, c.target, c.local, screen);
  if (s != drawSurface.get() || is3D) {
    // Background and cursor are combined off-screen and reach the surface in one blit, so the bare
    // background does not show in between.
    BltRect(*newCursorAreaSurface, c.local, *oldCursorAreaSurface, c.local);
    Graphics g(newCursorAreaImage);
    cursorDrawer->Draw(&g, w / 2, h / 2);
    BltRect(*s, c.target, *newCursorAreaSurface, c.local);
  } else if (screenImage != nullptr) {
    Graphics g(screenImage);
    cursorDrawer->Draw(&g, drawnCursorX, drawnCursorY);
  }
}

Rect DDInterface::CursorArea(int x, int y) const {
  if (!cursorDrawer || oldCursorAreaImage == nullptr) return Rect();
  return MakeRects(x, y, cursorAreaWidth, cursorAreaHeight, presentationRect, {0, 0}).area;
}

void DDInterface::DrawShownCursor(MemoryImage& frame) {
  platform::RecursiveLockGuard guard(lock_);
  if (!cursorDrawer || !primarySurface || oldCursorAreaImage == nullptr) return;
  Graphics g(&frame);
  cursorDrawer->Draw(&g, drawnCursorX.load(), drawnCursorY.load());
}

void DDInterface::RestoreCursorArea(platform::Surface* s, bool toScreen) {
  platform::RecursiveLockGuard guard(lock_);
  if (!cursorAreaSaved || !primarySurface || s == nullptr) return;
  const platform::Point offset = toScreen ? ClientOrigin() : platform::Point{0, 0};
  CursorRects c = MakeRects(drawnCursorX, drawnCursorY, cursorAreaWidth, cursorAreaHeight,
                            Rect(0, 0, width, height), offset);
  BltRect(*s, c.target, *oldCursorAreaSurface, c.local);
  // One save allows one restore. Redraw sets the flag again after restoring the draw buffer,
  // because the primary still shows the cursor and MoveCursor needs the saved pixels.
  cursorAreaSaved = false;
}

void DDInterface::MoveCursor(platform::Surface* s, bool toScreen, int x, int y) {
  platform::RecursiveLockGuard guard(lock_);
  if (!cursorDrawer || !primarySurface || oldCursorAreaImage == nullptr || s == nullptr) {
    cursorAreaSaved = false;
    return;
  }
  const int w = cursorAreaWidth, h = cursorAreaHeight;
  const int dx = x - drawnCursorX, dy = y - drawnCursorY;
  const Rect screen(0, 0, primarySurface->Width(), primarySurface->Height());
  const platform::Point offset = toScreen ? ClientOrigin() : platform::Point{0, 0};
  const CursorRects oldR = MakeRects(drawnCursorX, drawnCursorY, w, h, presentationRect, offset);
  const CursorRects newR = MakeRects(x, y, w, h, presentationRect, offset);

  SaveArea(*newCursorAreaSurface, *s, newR.target, newR.local, screen);
  // In the old area's coordinates: dx = 10, dy = 0 with 64 x 64 gives (10, 0, 54, 64). The pixels
  // just saved there still contain the old cursor, so the background saved earlier is copied over
  // them.
  const Rect overlap = Rect(dx, dy, w, h).Intersection(Rect(0, 0, w, h));
  if (overlap.width > 0 || overlap.height > 0) {
    BltRect(*newCursorAreaSurface, Rect(overlap.x - dx, overlap.y - dy, overlap.width, overlap.height),
            *oldCursorAreaSurface, overlap);
    Graphics g(oldCursorAreaImage);
    // Puts the overlapping part of the new cursor into the old area, so erasing the old cursor
    // does not blank it for a moment.
    cursorDrawer->Draw(&g, dx + w / 2, dy + h / 2);
  }
  BltRect(*s, oldR.target, *oldCursorAreaSurface, oldR.local);
  // Must follow the blit that erases the old cursor and precede drawing into the new area: this
  // copy becomes the saved background of the new position.
  BltRect(*oldCursorAreaSurface, Rect(0, 0, w, h), *newCursorAreaSurface, Rect(0, 0, w, h));
  {
    Graphics g(newCursorAreaImage);
    cursorDrawer->Draw(&g, w / 2, h / 2);
  }
  BltRect(*s, newR.target, *newCursorAreaSurface, newR.local);
  drawnCursorX = x;
  drawnCursorY = y;
}

void DDInterface::SetCursorPos(int x, int y) {
  cursorX = x;
  cursorY = y;
  // During a frame the move is only recorded, without waiting for the lock; Redraw reads the
  // position itself.
  if (inRedraw) return;
  platform::RecursiveLockGuard guard(lock_);
  if (is3D || !initialized) return;
  if (cursorAreaSaved) {
    MoveCursor(primarySurface.get(), true, x, y);
  } else {
    drawnCursorX = x;
    drawnCursorY = y;
    DrawCursor(primarySurface.get(), true);
  }
}

}  // namespace Kivo
