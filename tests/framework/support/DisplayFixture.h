#pragma once

#include <memory>

#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "platform/display/DisplayDevice.h"
#include "framework/support/FakeApp.h"

namespace Kivo::testing {

// A display over an in-memory device of a chosen format, with padded rows
// so that code stepping by the width instead of the pitch shows.
struct TestDisplay {
  FakeApp app;
  DisplayAppState state;
  std::shared_ptr<platform::DisplayFaults> faults = std::make_shared<platform::DisplayFaults>();
  platform::DisplayDeviceConfig config;
  DDInterface display{&app, &state};

  explicit TestDisplay(platform::PixelFormat format = platform::PixelFormat::X8R8G8B8(), int padding = 12) {
    config.desktopFormat = format;
    config.desktopSize = platform::Size{1024, 768};
    config.layout.pitchPadding = padding;
    config.refreshRate = 60;
    display.SetDeviceFactory([this](std::unique_ptr<platform::DisplayDevice>& out) {
      return platform::DisplayDevice::Create(config, faults, out);
    });
  }
  int Init(bool windowed = true) {
    const int r = display.Init(nullptr, windowed);
    app.display = display;  // images convert by the display's format
    return r;
  }
};

}  // namespace Kivo::testing
