#pragma once

#include <cstdint>

// Per-pixel blends shared by the memory-image fills, lines and blits. All
// arithmetic is on packed 0xAARRGGBB words with straight alpha.
namespace Kivo::pixel {

// Over blend of colour c with source alpha s (0-255) onto d: the blend of
// fills, anti-aliased lines and coverage spans.
inline uint32_t OverBlend(uint32_t c, uint32_t s, uint32_t d) {
  const uint32_t da = d >> 24;
  const uint32_t n = da + (255 - da) * s / 255;
  if (n == 0) return 0;
  const uint32_t ws = s * 255 / n;
  const uint32_t wd = 256 - ws;
  const uint32_t r = ((((c >> 16) & 0xFF) * ws + ((d >> 16) & 0xFF) * wd) >> 8) & 0xFF;
  const uint32_t g = ((((c >> 8) & 0xFF) * ws + ((d >> 8) & 0xFF) * wd) >> 8) & 0xFF;
  const uint32_t b = (((c & 0xFF) * ws + (d & 0xFF) * wd) >> 8) & 0xFF;
  return (n << 24) | (r << 16) | (g << 8) | b;
}

// Blit blend of source pixel sp with its alpha s (1-255) onto d; red and blue
// are blended together as a masked pair.
inline uint32_t BlitBlend(uint32_t sp, uint32_t s, uint32_t d) {
  const uint32_t da = d >> 24;
  const uint32_t n = da + (255 - da) * s / 255;
  const uint32_t ws = s * 255 / n;
  const uint32_t wd = 256 - ws;
  const uint32_t rb = ((((d & 0x00FF00FFu) * wd) >> 8) + (((sp & 0x00FF00FFu) * ws) >> 8)) & 0x00FF00FFu;
  const uint32_t g = ((((d & 0x0000FF00u) * wd) >> 8) + (((sp & 0x0000FF00u) * ws) >> 8)) & 0x0000FF00u;
  return (n << 24) | rb | g;
}

// Blend of a source pixel with its own alpha s onto an opaque destination.
inline uint32_t OpaqueBlend(uint32_t sp, uint32_t s, uint32_t d) {
  const uint32_t k = 256 - s;
  return 0xFF000000u |
         (((((d & 0x00FF00FFu) * k) >> 8) + (((sp & 0x00FF00FFu) * s) >> 8)) & 0x00FF00FFu) |
         (((((d & 0x0000FF00u) * k) >> 8) + (((sp & 0x0000FF00u) * s) >> 8)) & 0x0000FF00u);
}

}  // namespace Kivo::pixel
