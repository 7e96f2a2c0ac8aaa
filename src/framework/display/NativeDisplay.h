#pragma once

#include <cstdint>

namespace Kivo {

// The pixel layout of the display's 16-bit or 32-bit surfaces. The display
// derives from it and fills it at every initialisation; the software blitters
// and the display-format data of memory images read it.
class NativeDisplay {
 public:
  uint32_t rgbBits = 0;
  uint32_t redMask = 0;
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
  uint32_t redBits = 0;
  uint32_t greenBits = 0;
  uint32_t blueBits = 0;
  uint32_t redShift = 0;
  uint32_t greenShift = 0;
  uint32_t blueShift = 0;

  NativeDisplay() = default;
  virtual ~NativeDisplay() = default;

  // Takes the bit count and the three channel masks and derives each
  // channel's shift (lowest set bit) and width. A mask of 0 leaves that
  // channel's shift and width as they were.
  void SetPixelFormat(uint32_t bits, uint32_t red, uint32_t green, uint32_t blue);
};

}  // namespace Kivo
