#pragma once

// What the on-screen debug overlays keep between frames.

#include <cstdint>
#include <memory>

#include "framework/graphics/Font.h"
#include "framework/util/KivoDebug.h"

namespace Kivo {

class MemoryImage;

struct DebugOverlays {
  std::unique_ptr<Font> fpsFont;
  std::unique_ptr<Font> mouseFont;
  std::unique_ptr<Font> clockFont;
  // Shared by the frame-rate and mouse modes: the size of the first one made.
  std::unique_ptr<MemoryImage> image;
  std::unique_ptr<MemoryImage> clockImage;
  int frameCount = 0;
  int framesPerSecond = 0;
  PrecisionTimer timer;
  bool reset = false;
  uint32_t lastClockTick = 0;
  bool clockDrawn = false;

  ~DebugOverlays();
};

}  // namespace Kivo
