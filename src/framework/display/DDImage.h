#pragma once

#include <cstdint>

#include "framework/display/MemoryImage.h"
#include "platform/display/Surface.h"

namespace Kivo {

class DDInterface;
class D3DInterface;

// An image whose content can also live in a surface of the display, in the
// display's 16- or 32-bit format. The 32-bit bits stay while the image is
// built or drawn by the memory routines; a drawing onto the surface frees the
// memory-side copies, and GetBits reads the surface back when they are
// needed again.
class DDImage : public MemoryImage {
 public:
  DDInterface* display = nullptr;
  platform::SurfacePtr surface;
  bool attachedSurface = false;
  bool hardwareOnly = false;
  bool videoMemory = false;
  bool surfaceWanted = false;
  int lockCount = 0;
  platform::SurfaceLock lockedDesc;  // filled by the first lock

  explicit DDImage(DDInterface* owner);
  // Bound to the display of the process-wide application (none without one).
  DDImage();
  DDImage(const DDImage&) = delete;
  DDImage& operator=(const DDImage&) = delete;
  ~DDImage() override;

  bool IsScreenIn3D() const;
  // The display's Direct3D device while this is the screen image in 3D.
  D3DInterface* Screen3D() const;
  platform::Surface* GetSurface();
  bool GenerateDDSurface();
  void DeleteSurface();
  void DeleteAllNonSurfaceData();

  // MemoryImage operations.
  void Create(int width, int height) override;
  void PurgeBits() override;
  void DeleteExtraBuffers() override;
  void BitsChanged() override;
  void CommitBits() override;
  void DeleteNativeData() override;
  uint32_t* GetBits() override;

  // Drawing.
  bool FillPolygon(const IntPoint* points, int count, const Rect* clip, const Color& color, int drawMode,
                   int offsetX, int offsetY) override;
  void FillRect(const Rect& rect, const Color& color, int drawMode) override;
  void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
  void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
  void FillScanLinesWithCoverage(const ScanSpan* spans, int count, const Color& color, int drawMode,
                                 const uint8_t* coverage, int coverageLeft, int coverageTop,
                                 int coverageWidth, int coverageHeight) override;
  void Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
  void BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                 int drawMode) override;
  void BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
            const Color& color, int drawMode) override;

  // The operations surface images add.
  virtual void SetVideoMemory(bool video);
  virtual void GenerateSurface();
  virtual bool LockSurface();
  virtual bool UnlockSurface();
  virtual void AttachSurface(const platform::SurfacePtr& attached);

  // A 32-bit ARGB pixel in the display format, each channel keeping its top
  // bits; the alpha byte is kept only on a surface with a 0xFF000000 alpha mask.
  static uint32_t ToNative(uint32_t pixel, const NativeDisplay& format, const platform::PixelFormat& masks);
  // A native pixel back to 32-bit ARGB; alpha kept only under a 0xFF000000 alpha mask.
  static uint32_t FromNative(uint32_t native, const NativeDisplay& format, const platform::PixelFormat& masks);
  // The lowest value in [0, valueCount) whose bit is clear in the set, skipping
  // only words that are full; false when every value is taken.
  static bool FindFreeKey(const uint32_t* set, std::size_t wordCount, uint32_t& key);

  // Scaled, turned and transformed drawing (DDImageTransformBlits.cpp).
  void BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                  const Color& color, int drawMode, double angle, float centerX,
                  float centerY) override;
  void StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                  const Color& color, int drawMode, bool fastStretch) override;
  void StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect,
                        const Rect& clipRect, const Color& color, int drawMode,
                        bool fastStretch) override;
  void BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                 const Color& color, int drawMode, const Rect& srcRect, bool linearFilter) override;
  void DrawTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount,
                        const Rect& clipRect, const Color& color, int drawMode, float transX,
                        float transY, bool linearFilter) override;
  void DrawTrianglesTexUT(Image* texture, const TriVertex* vertices, int vertexCount,
                          int triangleCount, const Rect& clipRect, const Color& color,
                          int drawMode, float transX, float transY, bool linearFilter) override;
  // The rasteriser draws on this image's surface in place: its format is
  // one the rasteriser writes (any other is drawn through a window).
  bool RastersInPlace() const;
  // The spans DrawTrianglesTex would fill on this image's surface, in the
  // order it fills them, without filling any; false when it would not draw
  // them straight on the surface (nothing is visited then).
  bool TriangleSpans(Image* texture, const TriVertex* vertices, int triangleCount, const Rect& clipRect,
                     const Color& color, int drawMode, float transX, float transY, bool linearFilter,
                     const std::function<void(const RasterSpan&)>& visit);
  bool Palletize() override;

  // While it stands, the stretched, rotated and matrix blits into the image
  // sample and write only the pixels inside the box, each of them as the
  // blit without the box draws it; what they draw outside it is not
  // promised (the 3D road, the platform's blitter and the memory road draw
  // whole), so a caller that keeps the pixels outside puts them back.
  class ScopedBlitScissor {
   public:
    ScopedBlitScissor(DDImage& image, const Rect& box);
    ~ScopedBlitScissor();
    ScopedBlitScissor(const ScopedBlitScissor&) = delete;
    ScopedBlitScissor& operator=(const ScopedBlitScissor&) = delete;

   private:
    DDImage& image_;
    bool wasOn_;
    Rect was_;
  };

  // Where a sub-image's texture coordinates 0..1 fall in its parent's: the
  // image to sample (the parent) and u' = u * scaleU + offsetU, likewise v.
  struct TextureMapping {
    Image* image = nullptr;
    float offsetU = 0;
    float offsetV = 0;
    float scaleU = 1;
    float scaleV = 1;
  };
  static TextureMapping MapTexture(Image* image);
  // The mapping of a drawing context's mask image, worked out afresh on every
  // call; the context itself is left as it is.
  static TextureMapping MapMask(const Graphics* graphics);

 private:
  bool UseMemoryRoad();
  void StretchScaled(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                     const Color& color, int drawMode, bool fastStretch, bool mirror);

  // Native drawing on the locked surface in the display's format. Each is
  // true when it locked the surface and drew; false leaves everything as it
  // was, the memory copies included (DDImageDraw.cpp, DDImageBlits.cpp).
  bool FillRectOnSurface(const Rect& rect, const Color& color, int drawMode);
  bool LineOnSurface(double x1, double y1, double x2, double y2, const Color& color, int drawMode,
                     bool antiAliased);
  bool CoverageOnSurface(const ScanSpan* spans, int count, const Color& color, const uint8_t* coverage,
                         int coverageLeft, int coverageTop, int coverageWidth, int coverageHeight);
  // The blit cores, one per draw mode, plain and mirrored; the rectangles
  // are clipped to both images again.
  bool BltNormal(Image* src, int x, int y, const Rect& srcRect, const Color& color);
  bool BltAdditive(Image* src, int x, int y, const Rect& srcRect, const Color& color);
  bool BltMultiply(Image* src, int x, int y, const Rect& srcRect, const Color& color);
  bool BltMirrorNormal(Image* src, int x, int y, const Rect& srcRect, const Color& color);
  bool BltMirrorAdditive(Image* src, int x, int y, const Rect& srcRect, const Color& color);
  bool BltMirrorMultiply(Image* src, int x, int y, const Rect& srcRect, const Color& color);
  // A copy by the platform's blitter from the source's surface, with its
  // colour key when it has one.
  bool HardwareBlt(DDImage& src, int x, int y, const Rect& srcRect);
  // Blt and BltMirror: clipping, the choice of road and the release of the
  // memory copies after drawing on the surface.
  void BlitAt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode, bool mirror);
  // One of the display's two cursor save-area images.
  bool IsCursorArea() const;

  bool scissorOn_ = false;
  Rect scissor_;
};

// True when the image is a DDImage that is the display's screen image in 3D mode.
bool IsScreenImageIn3D(Image* image);

}  // namespace Kivo
