/*
 * Stores a pixel format's masks and finds each channel's position by counting zero bits at both
 * mask ends.
 */
#include "framework/display/NativeDisplay.h"

#include <bit>

namespace Kivo {

namespace {

void DeriveChannel(uint32_t mask, uint32_t& shift, uint32_t& width) {
  // Zero would give shift 32 and a wrapped width.
  if (mask == 0) return;
  const uint32_t low = static_cast<uint32_t>(std::countr_zero(mask));
  const uint32_t high = 31u - static_cast<uint32_t>(std::countl_zero(mask));
  shift = low;
  // Mask 0xF800 gives low 11, high 15, width 5; gaps inside a mask count as width.
  width = high - low + 1;
}

}  // namespace

void NativeDisplay::SetPixelFormat(uint32_t bits, uint32_t red, uint32_t green, uint32_t blue) {
  rgbBits = bits;
  redMask = red;
  greenMask = green;
  blueMask = blue;
  DeriveChannel(red, redShift, redBits);
  DeriveChannel(green, greenShift, greenBits);
  DeriveChannel(blue, blueShift, blueBits);
}

}  // namespace Kivo
