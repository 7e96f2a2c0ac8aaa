/*
 * Turns a cell count and optional delays into the step order, per-step delays and total duration
 * of a frame animation; Compute calls SetPerFrameDelay for the first and last step.
 */
#include "framework/display/ImageAnimation.h"

#include <cstddef>
#include <cstdint>

namespace Kivo {

void ImageAnimation::SetPerFrameDelay(int step, int delay) {
  if (step < 0) return;
  const std::size_t s = static_cast<std::size_t>(step);
  if (s >= perFrameDelays.size()) perFrameDelays.resize(s + 1, 0);
  perFrameDelays[s] = delay;
}

void ImageAnimation::Compute(int cells, int beginDelay, int endDelay) {
  frameCount = cells < 1 ? 1 : cells;
  if (frameDelay < 1) frameDelay = 1;
  if (type == PingPong && frameCount > 1) {
    frameMap.clear();
    for (int i = 0; i < cells; ++i) frameMap.push_back(i);
    // The way back leaves out both end cells, so a repeat does not show them twice: 4 cells give 0
    // 1 2 3 2 1, six steps.
    for (int i = cells - 2; i >= 1; --i) frameMap.push_back(i);
  }
  if (!frameMap.empty()) frameCount = static_cast<int>(frameMap.size());
  if (beginDelay > 0) SetPerFrameDelay(0, beginDelay);
  if (endDelay > 0) SetPerFrameDelay(frameCount - 1, endDelay);
  // Delays come from data files: the total saturates instead of overflowing.
  int64_t total = 0;
  if (perFrameDelays.empty()) {
    total = int64_t{frameDelay} * frameCount;
  } else {
    perFrameDelays.resize(static_cast<std::size_t>(frameCount), 0);
    for (int& d : perFrameDelays) {
      // An entry below 1 counts as unset and takes frameDelay, which is at least 1 by now.
      if (d < 1) d = frameDelay;
      if (total < INT32_MAX) total += d;
    }
  }
  totalDuration = total > INT32_MAX ? INT32_MAX : static_cast<int>(total);
  if (!frameMap.empty()) frameMap.resize(static_cast<std::size_t>(frameCount));
}

}  // namespace Kivo
