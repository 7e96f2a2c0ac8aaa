// The framework's Direct3D device: made by the display in 3D mode over the
// software 3D device, it sets the render and texture-stage state of every
// draw, cuts source images into texture pieces, draws through them, ends
// and presents frames with device-loss handling, and releases what it made.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/device3d/Device3D.h"
#include "framework/display/D3DVertex.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TriVertex.h"

namespace platform {
class Window;
}

namespace Kivo {

class DDInterface;
class Graphics;
class Image;
class Matrix3;
class MemoryImage;
class RTImage;
class Resource;
class VertexBuffer;
struct DisplayAppState;

using HRESULT3D = device3d::Result;

// Texture limits published by the device for the texture pieces.
extern int gMinTextureWidth;
extern int gMinTextureHeight;
extern int gMaxTextureWidth;
extern int gMaxTextureHeight;
extern int gMaxTextureAspectRatio;
extern int gTextureFormats;
extern bool gLinearFilter;
extern std::string gD3DErrorText;

// The wireframe switch and the frame's counters of the triangle operations;
// the application reads and resets the counters once per drawn frame.
struct D3DFrameState {
  bool wireframe = false;
  int triangles = 0;
  int drawCalls = 0;
};
extern D3DFrameState gD3DFrame;

// Where CheckD3DError stores each failure's text (the application writes it
// to its settings as "Test3D\RuntimeError"); may be empty.
void SetD3DErrorSink(std::function<void(const std::string&)> sink);

// True when the result is a failure; records "label: NAME" as the last
// Direct3D error and hands it to the sink.
bool CheckD3DError(HRESULT3D result, const char* label);

// Gives up an image's texture pieces through the device that made them
// (an image being destroyed whose application cannot reach that device).
void DropTexturePieces(MemoryImage* image);

class D3DInterface {
 public:
  using DriverFactory = std::function<std::unique_ptr<device3d::Driver>(D3DInterface&)>;

  D3DInterface();
  virtual ~D3DInterface();
  D3DInterface(const D3DInterface&) = delete;
  D3DInterface& operator=(const D3DInterface&) = delete;

  // How the device maker is had; a null result fails the set-up.
  void SetDriverFactory(DriverFactory factory) { driverFactory_ = std::move(factory); }

  bool InitFromDisplay(DDInterface* display);
  bool InitDevice();
  bool SetupDrawState(Graphics* g);
  void SetBlendMode(int drawMode, const Color* color, Image* image, Graphics* g);
  void SetLinearFilter(device3d::Device* dev, bool linear);
  bool Flush();
  void ReleaseTextures();
  void RemoveImage(MemoryImage* image);
  void Cleanup();

  // Texture pieces.
  bool CreateImageTexture(MemoryImage* image);
  // Fills bits (the image's own when null) from its pieces.
  bool ReadBackImage(MemoryImage* image, uint32_t* bits = nullptr);

  // Drawing entry points.
  void Blt(Image* src, float x, float y, const Rect* srcRect, const Color* color, int drawMode, Graphics* g,
           bool linearFilter);
  void BltMirror(Image* src, float x, float y, const Rect* srcRect, const Color* color, int drawMode,
                 Graphics* g, bool linearFilter);
  void BltF(Image* src, float x, float y, const Rect* srcRect, const Rect* clipRect, const Color* color,
            int drawMode, Graphics* g);
  void StretchBlt(Image* src, const Rect* destRect, const Rect* srcRect, const Rect* clipRect,
                  const Color* color, int drawMode, bool fastStretch, Graphics* g, bool mirror);
  void BltRotated(Image* src, float x, float y, const Rect* clipRect, const Color* color, int drawMode,
                  double angle, float centerX, float centerY, const Rect* srcRect, Graphics* g);
  void BltMatrix(Image* src, const Rect* clipRect, const Color* color, int drawMode, const Rect* srcRect,
                 const Matrix3* matrix, bool linearFilter, Graphics* g, float x, float y, bool center);
  void DrawLine(double x1, double y1, double x2, double y2, const Color* color, int drawMode, Graphics* g);
  void FillRect(const Rect* rect, const Color* color, int drawMode, Graphics* g);
  void FillPolygon(const IntPoint* points, int count, const Rect* clipRect, const Color* color, int drawMode,
                   int tx, int ty, Graphics* g);
  void DrawTrianglesTex(const TriVertex* vertices, int triangleCount, const Color* tint, int drawMode,
                        Image* texture, Graphics* g, float tx, float ty, bool linearFilter, float uOffset,
                        float vOffset, float uScale, float vScale, float maskUOffset, float maskVOffset,
                        float maskUScale, float maskVScale);
  void DrawTrianglesTexUT(const TriVertex* vertices, int triangleCount, const Color* tint, int drawMode,
                          Image* texture, Graphics* g, float tx, float ty, bool linearFilter, float uOffset,
                          float vOffset, float uScale, float vScale, float maskUOffset, float maskVOffset,
                          float maskUScale, float maskVScale);

  // Render-target images, resources and the vertex-buffer pool.
  void AddRenderTargetImage(RTImage* image) { renderTargetImages.insert(image); }
  void RemoveRenderTargetImage(RTImage* image) { renderTargetImages.erase(image); }
  void AddResource(Resource* r) { resources.push_back(r); }
  void RemoveResource(Resource* r) { resources.remove(r); }
  VertexBuffer* GetVertexBuffer(uint32_t fvf, uint32_t stride, uint32_t count, uint32_t usage);
  void SetStreamSource(uint32_t stream, VertexBuffer* vb, uint32_t stride);

  device3d::Device* GetDevice() const { return device.get(); }
  bool HasDevice() const { return device != nullptr; }

  // The application state the device reads (minimised, wireframe, frame
  // counters, v-sync); null: defaults of its own.
  DisplayAppState* appState = nullptr;
  DisplayAppState& App();

  platform::Window* window = nullptr;
  int width = 640;
  int height = 480;
  int framesToClear = 0;
  std::unique_ptr<device3d::Driver> d3d;
  std::unique_ptr<device3d::Device> device;
  device3d::Viewport viewport;
  bool sceneBegun = false;
  bool windowed = true;
  device3d::PresentParams presentParams;
  std::set<MemoryImage*> textureImages;
  std::set<RTImage*> renderTargetImages;
  std::list<Resource*> resources;
  std::list<std::shared_ptr<VertexBuffer>> vertexBufferPool;
  DDInterface* display = nullptr;

 private:
  DriverFactory driverFactory_;
  std::unique_ptr<DisplayAppState> ownState_;
};

}  // namespace Kivo
