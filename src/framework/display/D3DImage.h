// Images that draw through the Direct3D road: a D3DImage turns its draw
// operations into calls on the device (onto whatever is its render target
// then); an RTImage owns a render-target texture that is the target between
// begin_draw and end_draw, and reads its pixels back on demand.
#pragma once

#include "framework/device3d/Resources3D.h"
#include "framework/display/MemoryImage.h"

namespace Kivo {

class D3DInterface;
class Graphics;

// Textured triangles through the device, the texture and the context's mask
// given as windows of the images that hold their pixels; a sub-image mask's
// parent stands in for it during the call only.
void DrawTrianglesOnDevice(D3DInterface* d3d, Graphics* g, Image* texture, const TriVertex* vertices, int count,
                           const Color& color, int drawMode, float transX, float transY, bool linearFilter,
                           bool untransformed);

class D3DImage : public MemoryImage {
 public:
  D3DImage(AppImageServices* application, D3DInterface* device);
  ~D3DImage() override;

  D3DInterface* GetD3DInterface() const { return d3dInterface; }
  void ApplyLoadFlags() override;

  bool FillPolygon(const IntPoint* points, int count, const Rect* clip, const Color& color, int drawMode,
                   int offsetX, int offsetY) override;
  void FillRect(const Rect& rect, const Color& color, int drawMode) override;
  void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
  void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
  void Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
  void BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
            int drawMode) override;
  void BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                  int drawMode, double angle, float centerX, float centerY) override;
  void StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect, const Color& color,
                  int drawMode, bool fastStretch) override;
  void BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect, const Color& color,
                 int drawMode, const Rect& srcRect, bool linearFilter) override;
  void DrawTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount, const Rect& clipRect,
                        const Color& color, int drawMode, float transX, float transY, bool linearFilter) override;
  // Through the device's transform pipeline with the context's matrices.
  void DrawTrianglesTexUT(Image* texture, const TriVertex* vertices, int vertexCount, int triangleCount,
                          const Rect& clipRect, const Color& color, int drawMode, float transX, float transY,
                          bool linearFilter) override;
  void BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
  void StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                        const Color& color, int drawMode, bool fastStretch) override;
  void begin_draw() override {}
  void end_draw() override {}
  void* GetRenderTexture() override { return nullptr; }

 protected:
  // The device when it can draw.
  D3DInterface* Usable() const;

  D3DInterface* d3dInterface = nullptr;
};

class RTImage : public D3DImage {
 public:
  RTImage();
  RTImage(AppImageServices* application, D3DInterface* device);
  ~RTImage() override;

  void do_lock(Lock& lock, const Rect& rect, int mode) override;
  void do_unlock(Lock& lock) override;
  Color do_get_pixel(int x, int y) override;
  void Create(int width, int height) override;
  void begin_draw() override;
  void end_draw() override;
  void* GetRenderTexture() override { return renderTexture.get(); }
  uint32_t* GetBits() override;
  virtual void cleanup();

  device3d::TexturePtr renderTexture;
  device3d::TexturePtr lockTexture;
  device3d::Viewport viewport;
  device3d::Viewport savedViewport;
  device3d::SurfacePtr savedRenderTarget;
  device3d::SurfacePtr savedDepthSurface;
  device3d::SurfacePtr renderSurface;
  device3d::SurfacePtr lockSurface;

 private:
  // Makes the system-memory copy and brings the area up to date in it;
  // false when it could not.
  bool CopyBack(const device3d::RectI& area, bool report);
  void DropRecord();
};

}  // namespace Kivo
