#pragma once

#include <cstdint>

namespace Kivo {

// A textured-triangle vertex; three make a triangle. The software paths read
// x, y, u, v and color; the Direct3D paths read all nine fields.
struct TriVertex {
  float x = 0;    // destination pixels, before the drawing context's translation
  float y = 0;
  float z = 0;    // depth
  float rhw = 0;  // reciprocal of the homogeneous w
  float u = 0;    // 0 to 1 across the texture image
  float v = 0;
  float u2 = 0;   // mask image coordinates
  float v2 = 0;
  uint32_t color = 0;  // 0xAARRGGBB; 0 means the drawing colour of the call
};

static_assert(sizeof(TriVertex) == 36);

}  // namespace Kivo
