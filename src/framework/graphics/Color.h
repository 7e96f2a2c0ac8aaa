#pragma once

#include <cstdint>

namespace Kivo {

// A colour of four ints, 0-255 each; alpha 255 is opaque. The packed form is
// 0xAARRGGBB, which is also the pixel word of the 32-bit image bits.
class Color {
 public:
  int red = 0;
  int green = 0;
  int blue = 0;
  int alpha = 255;

  static const Color Black;
  static const Color White;

  constexpr Color() = default;
  // Unpacks 0xAARRGGBB.
  constexpr explicit Color(int packed)
      : red((packed >> 16) & 0xFF),
        green((packed >> 8) & 0xFF),
        blue(packed & 0xFF),
        alpha((packed >> 24) & 0xFF) {}
  constexpr Color(int r, int g, int b) : red(r), green(g), blue(b), alpha(255) {}
  constexpr Color(int r, int g, int b, int a) : red(r), green(g), blue(b), alpha(a) {}

  // Red, green and blue of the other colour, fully opaque.
  static constexpr Color OpaqueCopy(const Color& other) {
    return Color(other.red, other.green, other.blue, 255);
  }

  // Packs the channels as alpha << 24 | red << 16 | green << 8 | blue. The
  // channels are neither clamped nor masked.
  constexpr uint32_t ToInt() const {
    return (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(red) << 16) |
           (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
  }

  friend constexpr bool operator==(const Color& a, const Color& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
  }
  friend constexpr bool operator!=(const Color& a, const Color& b) { return !(a == b); }
};

inline constexpr Color Color::Black{0, 0, 0, 255};
inline constexpr Color Color::White{255, 255, 255, 255};

}  // namespace Kivo
