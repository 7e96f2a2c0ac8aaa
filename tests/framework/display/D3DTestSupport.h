// A Direct3D road over a software device of its own, for tests: strict
// scenes, a record of the device calls, injectable faults, and an
// application whose images reach that device.
#pragma once

#include <memory>

#include "framework/display/AppImageServices.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"

namespace Kivo::testing3d {

struct D3DApp : AppImageServices {
  D3DInterface* d3d = nullptr;
  D3DInterface* GetD3DInterface() override { return d3d; }
  bool Is3DAccelerated() const override { return d3d != nullptr; }
};

struct D3DRoad {
  std::shared_ptr<device3d::CallRecord> record = std::make_shared<device3d::CallRecord>();
  std::shared_ptr<device3d::CallFaults> faults = std::make_shared<device3d::CallFaults>();
  device3d::Caps caps;
  DisplayAppState state;
  D3DApp app;
  std::unique_ptr<D3DInterface> d3d = std::make_unique<D3DInterface>();

  explicit D3DRoad(int w = 64, int h = 64, device3d::Format format = device3d::Format::X8R8G8B8) {
    caps.maxTextureAspectRatio = 8;
    d3d->width = w;
    d3d->height = h;
    d3d->appState = &state;
    d3d->SetDriverFactory([this, format](D3DInterface&) {
      device3d::DriverConfig c;
      c.caps = caps;
      c.displayFormat = format;
      c.strictScenes = true;
      c.record = record;
      c.faults = faults;
      return std::make_unique<device3d::Driver>(c);
    });
    app.d3d = d3d.get();
    gD3DErrorText.clear();
  }
  ~D3DRoad() { d3d->Cleanup(); }
  bool Init() { return d3d->InitDevice(); }
  device3d::Device& Dev() { return *d3d->GetDevice(); }
  uint32_t At(int x, int y) {
    device3d::SurfacePtr s;
    Dev().GetRenderTarget(s);
    return s->PixelAt(x, y);
  }
};

}  // namespace Kivo::testing3d
