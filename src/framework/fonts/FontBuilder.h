#pragma once

#include <string>
#include <vector>

namespace Kivo {

class MemoryImage;

// What the font builder renders.
struct FontBuildOptions {
  std::string face = "DejaVu Sans";  // windows-1251 face name
  int pixels = 16;                   // character height in pixels
  int pointSize = 12;                // the descriptor's default point size
  std::string layer = "Main";
};

// The characters a built font covers: printable ASCII, the Cyrillic letters
// (capitals, small letters, Yo and yo), then the Latin letters of U+00C0 to
// U+017F.
std::u16string FontBuildCharacters();

// A rendered atlas (width x height 0xAARRGGBB pixels, white with coverage as
// alpha) and the descriptor script naming it as imageFile.
struct BuiltFont {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::u16string descriptor;
};

// Renders the face; false with a reason when no face could be opened.
bool BuildFont(const FontBuildOptions& options, const std::string& imageFile, BuiltFont& out, std::string* error);
// Writes base + ".png" and base + ".txt" (UTF-16 little-endian with its mark).
bool BuildFontFiles(const FontBuildOptions& options, const std::string& base, std::string* error);

}  // namespace Kivo
