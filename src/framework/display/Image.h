#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/display/ImageAnimation.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TriVertex.h"

namespace Kivo {

class Graphics;
class Matrix3;

// One row of a span fill: width pixels from (x, y).
struct ScanSpan {
  int y = 0;
  int x = 0;
  int width = 0;
};

// Draw modes of every drawing operation.
enum DrawMode { DrawModeNormal = 0, DrawModeAdditive = 1, DrawModeMultiply = 2 };

// The abstract image of the framework. All drawing goes through its virtual
// operations, normally called by Graphics after clipping and translating.
// A sub-image (parent set) is a window onto its parent: pixel reads and locks
// go to the parent at the window's offset; drawing into it acts on itself.
class Image {
 public:
  // A pixel lock. Pixels of row r, column c of the locked rectangle are at
  // pixels + r * pitch / 4 + c; pixels is null when nothing could be locked.
  class Lock {
   public:
    enum Mode { ReadWrite = 0, ReadOnly = 1 };

    Lock(Image* image, const Rect& rect, int mode);
    virtual ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    Image* image = nullptr;  // the image the lock was taken on
    Rect rect;               // the locked rectangle as the holding image reports it
    int mode = 0;            // 0, 2 and 3 count as writing at unlock
    uint32_t* pixels = nullptr;
    int pitch = 0;           // bytes from one row to the next
  };

  Image* parent = nullptr;
  Rect parentRect;
  uint8_t drawn = 0;  // set when a blit reads from the image
  std::string filePath;
  int width = 0;
  int height = 0;
  int rows = 1;
  int columns = 1;
  std::unique_ptr<ImageAnimation> animation;
  Graphics* currentGraphics = nullptr;
  // Unique to this image over the process's life (never reused, unlike an
  // address): what a recorded frame knows its pictures by.
  const uint64_t serial;

  Image();
  // Copies parent pointer, path, size, cells, current Graphics and a copy of
  // the animation record; the parent rectangle is cleared and drawn is 0.
  // The copy does not hold a use of the parent, so it hands nothing back.
  Image(const Image& other);
  Image& operator=(const Image&) = delete;
  virtual ~Image();

  // The 25 virtual operations, in table order.
  virtual bool FillPolygon(const IntPoint* points, int count, const Rect* clip, const Color& color,
                           int drawMode, int offsetX, int offsetY);
  virtual void do_lock(Lock& lock, const Rect& rect, int mode);
  virtual void do_unlock(Lock& lock);
  virtual Color do_get_pixel(int x, int y);
  virtual void FillRect(const Rect& rect, const Color& color, int drawMode);
  virtual void DrawRect(const Rect& rect, const Color& color, int drawMode);
  virtual void ClearRect(const Rect& rect);
  virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
  virtual void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
  virtual void FillScanLines(const ScanSpan* spans, int count, const Color& color, int drawMode);
  virtual void FillScanLinesWithCoverage(const ScanSpan* spans, int count, const Color& color,
                                         int drawMode, const uint8_t* coverage, int coverageLeft,
                                         int coverageTop, int coverageWidth, int coverageHeight);
  virtual void Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
  virtual void BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, int drawMode);
  virtual void BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, int drawMode, double angle, float centerX,
                          float centerY);
  virtual void StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect,
                          const Rect& clipRect, const Color& color, int drawMode, bool fastStretch);
  virtual void BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                         const Color& color, int drawMode, const Rect& srcRect, bool linearFilter);
  virtual void DrawTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount,
                                const Rect& clipRect, const Color& color, int drawMode,
                                float transX, float transY, bool linearFilter);
  virtual void DrawTrianglesTexUT(Image* texture, const TriVertex* vertices, int vertexCount,
                                  int triangleCount, const Rect& clipRect, const Color& color,
                                  int drawMode, float transX, float transY, bool linearFilter);
  virtual void BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                         int drawMode);
  virtual void StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect,
                                const Rect& clipRect, const Color& color, int drawMode,
                                bool fastStretch);
  virtual void Create(int width, int height);
  virtual void begin_draw();
  virtual void end_draw();
  // The Direct3D texture of a render target; null elsewhere.
  virtual void* GetRenderTexture();

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }

  // Makes this image a window onto the rectangle of the parent; it then holds
  // one use of the parent, handed back when it is destroyed.
  void SetParentRect(Image* parentImage, const Rect& rect);
  // Rows, columns and a fresh copy of the other's animation record.
  void CopyAttributes(const Image& other);
  // The pixel at (x, y); a sub-image reads its parent at the window offset.
  Color get_pixel(int x, int y);

  void SetCurrentGraphics(Graphics* g) { currentGraphics = g; }
  Graphics* GetCurrentGraphics() const { return currentGraphics; }

 private:
  bool holdsParentUse_ = false;
};

// The process-wide image of size 0 x 0 that a Graphics without destination
// draws into; all its drawing operations do nothing.
Image& EmptyImage();

}  // namespace Kivo
