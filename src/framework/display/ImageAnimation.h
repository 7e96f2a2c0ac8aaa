#pragma once

#include <vector>

namespace Kivo {

// The frame-animation record of an image loaded as a strip of cells.
struct ImageAnimation {
  enum Type { None = 0, Once = 1, PingPong = 2, Loop = 3 };

  int type = None;
  int frameDelay = 1;
  int frameCount = 1;
  std::vector<int> perFrameDelays;  // empty: every step uses frameDelay
  std::vector<int> frameMap;        // empty: step i shows cell i
  int totalDuration = 0;

  // Sets the delay of one step, growing the list (with 0) to reach it.
  void SetPerFrameDelay(int step, int delay);
  // Finishes the record for the given number of cells.
  void Compute(int cells, int beginDelay, int endDelay);
};

}  // namespace Kivo
