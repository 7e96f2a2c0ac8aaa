/*
 * Turns image draw operations into calls on a Direct3D device and lets a texture be the target of
 * such calls. The draws ask Usable for a device and draw nothing without one; the blits then pass
 * their source through Forward, so the device is given the image that holds the pixels. RTImage
 * brackets drawing with begin_draw, which saves the device's target and viewport and installs its
 * own, and end_draw, which puts them back. Pixels return through CopyBack, whose system-memory
 * copy do_lock and GetBits then lock.
 */
#include "framework/display/D3DImage.h"

#include <cstring>

#include "framework/display/AppImageServices.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/TextureData.h"
#include "framework/graphics/Graphics.h"
#include "vanto/ScopeProfiler.h"

namespace Kivo {

using namespace device3d;

namespace {

// A sub-image source becomes its parent (one level), the source rectangle
// moving by the window's offset.
Image* Forward(Image* src, Rect& srcRect) {
  // With a window at (10, 20) in its parent, a source rectangle at (3, 4) becomes one at (13, 24)
  // in the parent; its size stays the same.
  if (src != nullptr && src->parent != nullptr) {
    srcRect.x += src->parentRect.x;
    srcRect.y += src->parentRect.y;
    return src->parent;
  }
  return src;
}

// Called after forwarding, so for a sub-image it is the parent that gets marked.
void Flag(Image* src) {
  if (src != nullptr) src->drawn = 1;
}

}  // namespace

D3DImage::D3DImage(AppImageServices* application, D3DInterface* device)
    : MemoryImage(application), d3dInterface(device) {}

D3DImage::~D3DImage() = default;

// Takes the device afresh from the application in place of the one given to the constructor. It
// may become null, after which the draws do nothing.
void D3DImage::ApplyLoadFlags() { d3dInterface = app->GetD3DInterface(); }

D3DInterface* D3DImage::Usable() const {
  // Asked anew for each operation, because the interface object can outlive its device:
  // D3DInterface::Cleanup drops the device and leaves the object standing.
  return d3dInterface != nullptr && d3dInterface->HasDevice() ? d3dInterface : nullptr;
}

bool D3DImage::FillPolygon(const IntPoint* points, int count, const Rect* clip, const Color& color, int drawMode,
                           int offsetX, int offsetY) {
  D3DInterface* d = Usable();
  // False tells the caller that nothing was drawn; true means only that the polygon was handed to
  // the device.
  if (d == nullptr) return false;
  d->FillPolygon(points, count, clip, &color, drawMode, offsetX, offsetY, GetCurrentGraphics());
  return true;
}

void D3DImage::FillRect(const Rect& rect, const Color& color, int drawMode) {
  if (D3DInterface* d = Usable()) d->FillRect(&rect, &color, drawMode, GetCurrentGraphics());
}

void D3DImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
  if (D3DInterface* d = Usable()) d->DrawLine(x1, y1, x2, y2, &color, drawMode, GetCurrentGraphics());
}

void D3DImage::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
  DrawLine(x1, y1, x2, y2, color, drawMode);
}

void D3DImage::Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
  D3DInterface* d = Usable();
  if (d == nullptr) return;
  Rect s = srcRect;
  src = Forward(src, s);
  const Rect dest(x, y, s.width, s.height);
  // Clips against this image's own bounds, then moves the source by what was cut off. A 10 x 10
  // source drawn at x = -3 leaves a cut at 0 that is 7 wide, so the source starts 3 further right
  // and is 7 wide too. An empty cut returns before the source is flagged.
  const Rect cut = dest.Intersection(Rect(0, 0, width, height));
  if (cut.width <= 0 || cut.height <= 0) return;
  Flag(src);
  s.x += cut.x - dest.x;
  s.y += cut.y - dest.y;
  s.width = cut.width;
  s.height = cut.height;
  d->Blt(src, static_cast<float>(cut.x), static_cast<float>(cut.y), &s, &color, drawMode, GetCurrentGraphics(), false);
}

void D3DImage::BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                    int drawMode) {
  D3DInterface* d = Usable();
  if (d == nullptr) return;
  Rect s = srcRect;
  src = Forward(src, s);
  Flag(src);
  const RectD dest(x, y, s.width, s.height);
  const RectD cut = dest.Intersection(RectD(clipRect.x, clipRect.y, clipRect.width, clipRect.height));
  // A draw wholly inside the clip rectangle takes the plain blit, which is given no clip. One
  // partly inside sends the whole source along with the clip rectangle, and one wholly outside
  // makes no device call.
  if (cut.width == dest.width && cut.height == dest.height) {
    d->Blt(src, x, y, &s, &color, drawMode, GetCurrentGraphics(), true);
  } else if (cut.width > 0 && cut.height > 0) {
    d->BltF(src, x, y, &s, &clipRect, &color, drawMode, GetCurrentGraphics());
  }
}

void D3DImage::BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                          int drawMode, double angle, float centerX, float centerY) {
  D3DInterface* d = Usable();
  if (d == nullptr) return;
  Rect s = srcRect;
  src = Forward(src, s);
  Flag(src);
  // The clip rectangle goes to the device with the whole source, since a turned rectangle cannot
  // be clipped by shrinking its source as Blt does.
  d->BltRotated(src, x, y, &clipRect, &color, drawMode, angle, centerX, centerY, &s, GetCurrentGraphics());
}

void D3DImage::StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, int drawMode, bool fastStretch) {
  D3DInterface* d = Usable();
  if (d == nullptr) return;
  Rect s = srcRect;
  src = Forward(src, s);
  Flag(src);
  d->StretchBlt(src, &destRect, &s, &clipRect, &color, drawMode, fastStretch, GetCurrentGraphics(), false);
}

void D3DImage::StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                                const Color& color, int drawMode, bool fastStretch) {
  D3DInterface* d = Usable();
  if (d == nullptr) return;
  Rect s = srcRect;
  src = Forward(src, s);
  Flag(src);
  // The last argument, true here and false in StretchBlt, is the only difference between the two.
  d->StretchBlt(src, &destRect, &s, &clipRect, &color, drawMode, fastStretch, GetCurrentGraphics(), true);
}

void D3DImage::BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                         const Color& color, int drawMode, const Rect& srcRect, bool linearFilter) {
  D3DInterface* d = Usable();
  if (d == nullptr) return;
  Rect s = srcRect;
  src = Forward(src, s);
  Flag(src);
  d->BltMatrix(src, &clipRect, &color, drawMode, &s, &matrix, linearFilter, GetCurrentGraphics(), x, y, true);
}

void D3DImage::BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
  D3DInterface* d = Usable();
  if (d == nullptr) return;
  Rect s = srcRect;
  src = Forward(src, s);
  d->BltMirror(src, static_cast<float>(x), static_cast<float>(y), &s, &color, drawMode, GetCurrentGraphics(), false);
}

void DrawTrianglesOnDevice(D3DInterface* d, Graphics* g, Image* texture, const TriVertex* vertices, int count,
                           const Color& color, int drawMode, float transX, float transY, bool linearFilter,
                           bool untransformed) {
  const DDImage::TextureMapping tex = DDImage::MapTexture(texture);
  const DDImage::TextureMapping mask = DDImage::MapMask(g);
  if (tex.image != nullptr) Flag(tex.image);
  // SetupDrawState takes the mask from the context, not from an argument, so the mapped image is
  // put there for the call. The caller's own mask is kept here and put back afterwards.
  Image* callerMask = g != nullptr ? g->GetMaskImage() : nullptr;
  if (g != nullptr && mask.image != nullptr) g->SetMaskImage(mask.image);
  // Both methods take the same arguments, so a member pointer picks one and the long argument list
  // is written once.
  auto draw = untransformed ? &D3DInterface::DrawTrianglesTexUT : &D3DInterface::DrawTrianglesTex;
  (d->*draw)(vertices, count, &color, drawMode, tex.image, g, transX, transY, linearFilter, tex.offsetU, tex.offsetV,
             tex.scaleU, tex.scaleV, mask.offsetU, mask.offsetV, mask.scaleU, mask.scaleV);
  if (g != nullptr) g->SetMaskImage(callerMask);
}

void D3DImage::DrawTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount, const Rect&,
                                const Color& color, int drawMode, float transX, float transY, bool linearFilter) {
  if (D3DInterface* d = Usable())
    DrawTrianglesOnDevice(d, GetCurrentGraphics(), texture, vertices, triangleCount, color, drawMode, transX, transY,
                          linearFilter, false);
}

void D3DImage::DrawTrianglesTexUT(Image* texture, const TriVertex* vertices, int, int triangleCount, const Rect&,
                                  const Color& color, int drawMode, float transX, float transY, bool linearFilter) {
  if (D3DInterface* d = Usable())
    DrawTrianglesOnDevice(d, GetCurrentGraphics(), texture, vertices, triangleCount, color, drawMode, transX, transY,
                          linearFilter, true);
}

RTImage::RTImage() : RTImage(GetAppImageServices(), GetAppImageServices()->GetD3DInterface()) {}

// No texture is made yet: Create does that, or the first begin_draw.
RTImage::RTImage(AppImageServices* application, D3DInterface* device) : D3DImage(application, device) {}

RTImage::~RTImage() {
  cleanup();
  // The interface keeps a bare pointer to this image and would call cleanup through it in
  // ReleaseTextures, so the image must leave the list before it is gone. The pointer is used
  // without Usable, because the list has to be updated even when the device no longer exists.
  if (d3dInterface != nullptr) d3dInterface->RemoveRenderTargetImage(this);
}

void RTImage::DropRecord() {
  // The record of a render target only shares the render texture.
  if (textureData != nullptr && textureData->renderTarget) {
    delete textureData;
    textureData = nullptr;
  }
}

void RTImage::Create(int w, int h) {
  vanto::ScopeProfiler scope("RTImage:Create");
  D3DInterface* d = Usable();
  if (d == nullptr) return;
  width = w;
  height = h;
  if (renderTexture) {
    // A new size replaces the old texture rather than leaking it.
    DropRecord();
    // The record goes before the texture because its one piece refers to it.
    renderTexture.reset();
    d->RemoveRenderTargetImage(this);
  }
  d->GetDevice()->CreateTexture(w, h, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, renderTexture);
  // Negative sizes become 0 first; cast straight to unsigned, -1 would turn into 4294967295.
  viewport = Viewport{0, 0, static_cast<uint32_t>(w > 0 ? w : 0), static_cast<uint32_t>(h > 0 ? h : 0), 0.0f, 1.0f};
  MemoryImage::Create(w, h);
  // While renderTexture is null the image stays off the list, GetBits serves the plain memory bits
  // and begin_draw tries Create again.
  if (renderTexture) d->AddRenderTargetImage(this);
  MemoryImage::GetBits();
}

void RTImage::begin_draw() {
  vanto::ScopeProfiler scope("RTImage:begin_draw");
  D3DInterface* d = Usable();
  if (d == nullptr) return;
  // cleanup keeps width and height, so a texture given up at a device reset is made again here at
  // its old size.
  if (!renderTexture) Create(width, height);
  if (!renderTexture) return;
  Device* dev = d->GetDevice();
  renderSurface = renderTexture;
  // Read before the target changes, so that end_draw can put back what was in force.
  dev->GetViewport(savedViewport);
  dev->GetRenderTarget(savedRenderTarget);
  dev->GetDepthStencilSurface(savedDepthSurface);
  dev->SetRenderTarget(renderSurface, nullptr);
  // Comes after SetRenderTarget because under Direct3D rules a change of target resets the
  // viewport.
  dev->SetViewport(viewport);
  // Opens a scene if none is running; end_draw ends it.
  d->SetupDrawState(GetCurrentGraphics());
  // Alpha is 0 too, so whatever is not drawn on stays transparent.
  dev->Clear(kClearTarget, 0x00000000u, 1.0f, 0);
}

void RTImage::end_draw() {
  vanto::ScopeProfiler scope("RTImage:end_draw");
  D3DInterface* d = Usable();
  if (d == nullptr) return;
  Device* dev = d->GetDevice();
  dev->EndScene();
  // The scene is over: the next draw of the frame begins a new one.
  d->sceneBegun = false;
  // Target first and viewport second, the same order as in begin_draw. The target is left as it is
  // when none was saved.
  if (savedRenderTarget) dev->SetRenderTarget(savedRenderTarget, savedDepthSurface);
  dev->SetViewport(savedViewport);
  renderSurface.reset();
  savedRenderTarget.reset();
  savedDepthSurface.reset();
  MemoryImage::BitsChanged();
}

// On success lockSurface holds the copy and is left set for the caller to lock; the caller also
// resets the surfaces after a failure. With report set, a failed copy goes through CheckD3DError
// to the error text and sink, as GetBits wants; do_lock passes false and fails quietly.
bool RTImage::CopyBack(const RectI& area, bool report) {
  D3DInterface* d = Usable();
  if (d == nullptr || !renderTexture) return false;
  Device* dev = d->GetDevice();
  // Direct3D does not let a default-pool render target be locked, so its pixels are copied into a
  // system-memory texture that can be.
  if (!lockTexture) dev->CreateTexture(width, height, 1, 0, Format::A8R8G8B8, Pool::SystemMem, lockTexture);
  renderSurface = renderTexture;
  lockSurface = lockTexture;
  if (!lockSurface) {
    renderSurface.reset();
    return false;
  }
  // Only a surface that is locked is unlocked.
  if (lockSurface->IsLocked()) CheckD3DError(lockSurface->UnlockRect(), "");
  // The copy lands at the same position it came from, so callers can lock the same area they asked
  // for.
  const Result copied = dev->CopyRects(renderSurface, &area, lockSurface, area.left, area.top);
  if (report ? CheckD3DError(copied, "") : platform::Failed(copied)) return false;
  return true;
}

void RTImage::do_lock(Lock& lock, const Rect& rect, int) {
  vanto::ScopeProfiler scope("RTImage:do_lock");
  if (Usable() == nullptr || !renderTexture) return;
  // RectI holds edges, not sizes: x 10 and width 20 give left 10 and right 30, one past the last
  // column.
  const RectI area{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
  bool ok;
  {
    vanto::ScopeProfiler copy("RTImage:do_lock:CopyRects");
    ok = CopyBack(area, false);
  }
  if (ok) {
    vanto::ScopeProfiler locking("RTImage:do_lock:LockRect");
    LockedRect lr;
    // Read-only, and do_unlock copies nothing back, so writes through the lock do not reach the
    // render texture.
    if (!platform::Failed(lockSurface->LockRect(lr, &area, kLockReadOnly))) {
      lock.rect = rect;
      lock.pixels = static_cast<uint32_t*>(lr.bits);
      lock.pitch = lr.pitch;
    }
  }
  renderSurface.reset();
  lockTexture.reset();
  // lock.pixels points into lockSurface, so after a successful lock the surface must live until
  // do_unlock. If the lock failed it is dropped at once.
  if (lock.pixels == nullptr) lockSurface.reset();
}

void RTImage::do_unlock(Lock&) {
  if (!lockSurface) return;
  if (lockSurface->IsLocked()) lockSurface->UnlockRect();
  lockSurface.reset();
}

Color RTImage::do_get_pixel(int x, int y) { return Image::do_get_pixel(x, y); }

uint32_t* RTImage::GetBits() {
  vanto::ScopeProfiler scope("RTImage:GetBits");
  if (Usable() == nullptr || !renderTexture) return MemoryImage::GetBits();
  // The copy needs bits to land in.
  uint32_t* out = MemoryImage::GetBits();
  const RectI area{0, 0, width, height};
  if (out != nullptr && width > 0 && height > 0 && CopyBack(area, true)) {
    LockedRect lr;
    if (!CheckD3DError(lockSurface->LockRect(lr, &area, kLockReadOnly), "")) {
      // Goes row by row because the surface's pitch, in bytes, may be larger than width * 4, while
      // the bits are packed: at width 100, row 2 starts at word 200.
      for (int y = 0; y < height; ++y)
        std::memcpy(out + static_cast<size_t>(y) * static_cast<size_t>(width),
                    static_cast<const uint8_t*>(lr.bits) + static_cast<ptrdiff_t>(y) * lr.pitch,
                    static_cast<size_t>(width) * 4);
      lockSurface->UnlockRect();
    }
  }
  renderSurface.reset();
  lockSurface.reset();
  lockTexture.reset();
  return MemoryImage::GetBits();
}

// Gives up every device object but keeps the image's size and its place in the interface's list.
// ReleaseTextures clears that list itself after calling this, and the destructor removes its own
// entry.
void RTImage::cleanup() {
  vanto::ScopeProfiler scope("RTImage:cleanup");
  if (lockSurface && lockSurface->IsLocked()) CheckD3DError(lockSurface->UnlockRect(), "");
  renderSurface.reset();
  savedRenderTarget.reset();
  savedDepthSurface.reset();
  lockSurface.reset();
  lockTexture.reset();
  DropRecord();
  renderTexture.reset();
}

}  // namespace Kivo
