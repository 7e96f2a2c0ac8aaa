/*
 * Supplies the base behaviour of an image: drawing operations that do nothing, outlines and span
 * fills built from FillRect, and pixel access that resolves sub-images. get_pixel and Lock climb
 * the parent chain, adding each window's offset, and hand the work to the image at the top, whose
 * do_lock provides the pixels. An image that holds a use of its parent gives it back when it is
 * destroyed or gets another parent.
 */
#include "framework/display/Image.h"

#include <atomic>

#include "framework/display/AppImageServices.h"
#include "vanto/ScopeProfiler.h"

namespace Kivo {

namespace {
// Only uniqueness matters, so relaxed ordering is enough even when several threads create images;
// numbering starts at 1.
std::atomic<uint64_t> gImageSerials{0};
}

Image::Image() : serial(gImageSerials.fetch_add(1, std::memory_order_relaxed) + 1) {}

Image::Image(const Image& other)
    : parent(other.parent),
      filePath(other.filePath),
      width(other.width),
      height(other.height),
      rows(other.rows),
      columns(other.columns),
      animation(other.animation ? std::make_unique<ImageAnimation>(*other.animation) : nullptr),
      currentGraphics(other.currentGraphics),
      serial(gImageSerials.fetch_add(1, std::memory_order_relaxed) + 1) {}

Image::~Image() {
  if (parent != nullptr && holdsParentUse_) GetAppImageServices()->ReleaseLinkedImage(parent);
}

bool Image::FillPolygon(const IntPoint*, int, const Rect*, const Color&, int, int, int) {
  return false;
}

// Leaves pixels null, so a plain Image reads as transparent black and ~Lock skips do_unlock.
void Image::do_lock(Lock&, const Rect&, int) {}
void Image::do_unlock(Lock&) {}

Color Image::do_get_pixel(int x, int y) {
  vanto::ScopeProfiler scope("Image:do_get_pixel");
  if (x < 0 || y < 0 || x >= width || y >= height) return Color(0, 0, 0, 0);
  Lock lock(this, Rect(x, y, 1, 1), Lock::ReadOnly);
  if (lock.pixels == nullptr) return Color(0, 0, 0, 0);
  return Color(static_cast<int>(lock.pixels[0]));
}

void Image::FillRect(const Rect&, const Color&, int) {}

// The outline spans width + 1 by height + 1 pixels. Rect(10, 10, 4, 3) fills x 10 to 14 in rows 10
// and 13, and the sides only in rows 11 and 12, so blended corners are not drawn twice.
void Image::DrawRect(const Rect& r, const Color& color, int drawMode) {
  FillRect(Rect(r.x, r.y, r.width + 1, 1), color, drawMode);
  FillRect(Rect(r.x, r.y + r.height, r.width + 1, 1), color, drawMode);
  FillRect(Rect(r.x, r.y + 1, 1, r.height - 1), color, drawMode);
  FillRect(Rect(r.x + r.width, r.y + 1, 1, r.height - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}
void Image::DrawLine(double, double, double, double, const Color&, int) {}
void Image::DrawLineAA(double, double, double, double, const Color&, int) {}

void Image::FillScanLines(const ScanSpan* spans, int count, const Color& color, int drawMode) {
  for (int i = 0; i < count; ++i) FillRect(Rect(spans[i].x, spans[i].y, spans[i].width, 1), color, drawMode);
}

void Image::FillScanLinesWithCoverage(const ScanSpan*, int, const Color&, int, const uint8_t*, int,
                                      int, int, int) {}
void Image::Blt(Image*, int, int, const Rect&, const Color&, int) {}
void Image::BltF(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}
void Image::BltRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double,
                       float, float) {}
void Image::StretchBlt(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}
void Image::BltMatrix(Image*, float, float, const Matrix3&, const Rect&, const Color&, int,
                      const Rect&, bool) {}
void Image::DrawTrianglesTex(Image*, const TriVertex*, int, const Rect&, const Color&, int, float,
                             float, bool) {}
void Image::DrawTrianglesTexUT(Image*, const TriVertex*, int, int, const Rect&, const Color&, int,
                               float, float, bool) {}
void Image::BltMirror(Image*, int, int, const Rect&, const Color&, int) {}
void Image::StretchBltMirror(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}
void Image::Create(int, int) {}
void Image::begin_draw() {}
void Image::end_draw() {}
void* Image::GetRenderTexture() { return nullptr; }

void Image::SetParentRect(Image* parentImage, const Rect& rect) {
  // No use is taken here, only recorded, so the caller must already have obtained it. Setting the
  // same parent again keeps the held use instead of releasing it; a null parent ends the link.
  if (parent != nullptr && holdsParentUse_ && parent != parentImage)
    GetAppImageServices()->ReleaseLinkedImage(parent);
  parent = parentImage;
  holdsParentUse_ = parentImage != nullptr;
  parentRect = rect;
  width = rect.width;
  height = rect.height;
}

void Image::CopyAttributes(const Image& other) {
  rows = other.rows;
  columns = other.columns;
  animation = other.animation ? std::make_unique<ImageAnimation>(*other.animation) : nullptr;
}

Color Image::get_pixel(int x, int y) {
  vanto::ScopeProfiler scope("Image:get_pixel");
  Image* img = this;
  // Walk up the windows to the image that holds the pixels.
  while (img->parent != nullptr) {
    // Offsets of nested windows add up: (3, 4) in a window at (100, 50) reads (103, 54). The
    // bounds are then tested against the holder, not the window.
    x += img->parentRect.x;
    y += img->parentRect.y;
    img = img->parent;
  }
  return img->do_get_pixel(x, y);
}

Image::Lock::Lock(Image* img, const Rect& r, int m) : image(img), mode(m) {
  Image* holder = img;
  Rect at = r;
  while (holder->parent != nullptr) {
    at.x += holder->parentRect.x;
    at.y += holder->parentRect.y;
    holder = holder->parent;
  }
  holder->do_lock(*this, at, m);
}

Image::Lock::~Lock() {
  if (pixels == nullptr) return;
  // The chain is climbed afresh from image, so no parent in it may change while the lock lives, or
  // do_unlock would reach a different image than do_lock did.
  Image* holder = image;
  while (holder->parent != nullptr) holder = holder->parent;
  holder->do_unlock(*this);
}

Image& EmptyImage() {
  static Image empty;
  return empty;
}

}  // namespace Kivo
