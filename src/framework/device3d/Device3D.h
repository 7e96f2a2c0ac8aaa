// The software 3D device: what the framework's Direct3D code draws with.
// It keeps render, texture-stage and transform state, draws lines and
// triangle lists, strips and fans of transformed (0x2C4) and untransformed
// (0x2C2) vertices into its render target with the rasteriser's device
// stages, and presents the back buffer into a display surface.
//
// Rules: pixel centres lie on whole numbers, triangles fill top-left, texel
// centres lie at u * width - 0.5, untransformed triangles are
// perspective-correct, lines leave out their last pixel, nothing is dithered.
//
// Tests can record every call as a line of text, make scenes strict (a draw
// outside BeginScene / EndScene fails), inject failures by call name and
// put the device into its lost or not-reset state.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/device3d/Device3DTypes.h"
#include "framework/device3d/Resources3D.h"

namespace platform {
class Surface;
class Window;
}  // namespace platform

namespace Kivo::device3d {

class Device;

// Calls recorded as text, one line each ("SetRenderState 22 3").
struct CallRecord {
  std::vector<std::string> lines;
  void Clear() { lines.clear(); }
  // The number of lines that begin with the text.
  int Count(const std::string& prefix) const;
  bool Has(const std::string& line) const;
};

// Failures injected by call name: the next count calls of that name fail.
struct CallFaults {
  struct Entry {
    Result result = Result::Ok;
    int count = 0;
  };
  std::map<std::string, Entry> entries;
  void Inject(const std::string& call, Result result, int count = 1) { entries[call] = {result, count}; }
  Result Take(const char* call);
};

struct DriverConfig {
  Caps caps;
  Format displayFormat = Format::X8R8G8B8;
  int displayWidth = 1024;
  int displayHeight = 768;
  // Where Present copies the back buffer; none: presenting only swaps.
  std::shared_ptr<platform::Surface> presentTarget;
  // Where in the target the back buffer's top-left corner goes (none: 0, 0).
  std::function<void(int& x, int& y)> presentOrigin;
  // Waited on before presenting with the v-synced swap effect.
  std::function<void()> waitVerticalBlank;
  bool strictScenes = false;
  std::shared_ptr<CallRecord> record;
  std::shared_ptr<CallFaults> faults;
};

// The device maker (the role of the Direct3D object).
class Driver {
 public:
  explicit Driver(DriverConfig config = {});
  Result GetAdapterDisplayMode(Format& format, int& width, int& height);
  Result CreateDevice(platform::Window* window, const PresentParams& params, std::unique_ptr<Device>& out);
  DriverConfig& Config() { return config_; }

 private:
  DriverConfig config_;
};

enum class DeviceState { Ok, Lost, NotReset };

class Device {
 public:
  Device(const DriverConfig& config, const PresentParams& params);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  Result GetDeviceCaps(Caps& out);

  // Lost / reset.
  Result TestCooperativeLevel();
  // Refused while an object of the default pool other than the back
  // buffers lives; resets every state and remakes the back buffers.
  Result Reset(const PresentParams& params);
  void SetDeviceState(DeviceState s) { deviceState_ = s; }

  // Scenes and presentation.
  Result BeginScene();
  Result EndScene();
  bool InScene() const { return inScene_; }
  // Clears the render target's viewport (only the target; z and stencil
  // are ignored: the device has no depth buffer).
  Result Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil);
  // Copies the back buffer into the present target and turns to the next
  // back buffer.
  Result Present();
  int PresentCount() const { return presents_; }
  // The back buffer shown by the last Present (none before the first).
  SurfacePtr LastPresented() const { return lastPresented_; }

  Result SetViewport(const Viewport& vp);
  Result GetViewport(Viewport& out);

  Result SetRenderState(uint32_t state, uint32_t value);
  uint32_t GetRenderState(uint32_t state) const;
  Result SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value);
  uint32_t GetTextureStageState(uint32_t stage, uint32_t state) const;
  Result SetTexture(uint32_t stage, const TexturePtr& texture);
  TexturePtr GetTexture(uint32_t stage) const;
  Result SetTransform(uint32_t which, const Matrix4& m);
  Result GetTransform(uint32_t which, Matrix4& out);
  Result SetVertexShader(uint32_t fvf);
  uint32_t GetVertexShader() const { return fvf_; }
  Result SetStreamSource(uint32_t stream, const VertexBufferPtr& vb, uint32_t stride);
  Result GetStreamSource(uint32_t stream, VertexBufferPtr& vb, uint32_t& stride);

  Result DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
  Result DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);

  Result CreateTexture(int width, int height, int levels, uint32_t usage, Format format, Pool pool,
                       TexturePtr& out);
  Result CreateVertexBuffer(uint32_t size, uint32_t usage, uint32_t fvf, Pool pool, VertexBufferPtr& out);

  Result GetBackBuffer(int index, SurfacePtr& out);
  Result GetRenderTarget(SurfacePtr& out);
  // The device keeps no depth buffer: always NotFound with none.
  Result GetDepthStencilSurface(SurfacePtr& out);
  Result SetRenderTarget(const SurfacePtr& target, const SurfacePtr& depth);
  // Copies a rectangle (the whole source when null) of one surface to the
  // same size at a point of another of the same format.
  Result CopyRects(const SurfacePtr& src, const RectI* rect, const SurfacePtr& dst, int dstX, int dstY);

  // Counters for tests and benchmarks.
  int DrawCalls() const { return drawCalls_; }
  int TrianglesDrawn() const { return trianglesDrawn_; }

  const DriverConfig& Config() const { return config_; }

 private:
  Result Enter(const char* call);
  // Whether the driver keeps a record of its calls. Call sites test it
  // before NoteLine, so that without one (every draw of the game) nothing
  // is formatted and no call made.
  bool Recording() const { return config_.record != nullptr; }
  // Writes the call to the record.
  void NoteLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void ResetStates();
  void MakeBackBuffers();
  bool DefaultPoolObjectsAlive();
  Result Draw(uint32_t type, uint32_t primitiveCount, const uint8_t* data, uint32_t stride, uint32_t available);

  DriverConfig config_;
  PresentParams params_;
  DeviceState deviceState_ = DeviceState::Ok;
  bool inScene_ = false;
  std::vector<SurfacePtr> backBuffers_;
  int currentBack_ = 0;
  SurfacePtr renderTarget_;
  Viewport viewport_;
  uint32_t renderStates_[kRenderStateCount] = {};
  uint32_t stageStates_[kStageCount][kStageStateCount] = {};
  TexturePtr textures_[kStageCount];
  Matrix4 world_{};
  Matrix4 view_{};
  Matrix4 projection_{};
  Matrix4 textureMatrix_[kStageCount] = {};
  uint32_t fvf_ = 0;
  VertexBufferPtr stream_;
  uint32_t streamStride_ = 0;
  std::vector<std::weak_ptr<void>> defaultPool_;
  int presents_ = 0;
  SurfacePtr lastPresented_;
  int drawCalls_ = 0;
  int trianglesDrawn_ = 0;
};

}  // namespace Kivo::device3d
