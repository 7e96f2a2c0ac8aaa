#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/SharedImageRef.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

namespace Kivo {

class FontData;

// Metrics of one character in one layer.
class CharData {
 public:
  virtual ~CharData();
  CharData() = default;
  CharData(const CharData&) = default;
  CharData& operator=(const CharData&) = default;

  Rect imageRect;                      // glyph in the layer image
  IntPoint offset;                     // moves the glyph
  std::map<char16_t, int8_t> kerning;  // next character -> advance change
  int width = 0;                       // advance
  int order = 0;                       // draw order
};

// One layer of an image font: a glyph image, per-character metrics in blocks
// of 256 characters, and its drawing settings.
class FontLayer {
 public:
  explicit FontLayer(FontData* owner);
  FontLayer(const FontLayer& other);  // blocks copied, image shared
  FontLayer& operator=(const FontLayer&) = delete;
  virtual ~FontLayer();

  // The block of the character code, allocated with 256 default entries when missing.
  CharData& Char(int code);
  // The block i, or null.
  CharData* Block(int i) const { return blocks[i].get(); }

  FontData* owner;
  std::vector<std::u16string> requiredTags;
  std::vector<std::u16string> excludedTags;
  std::unique_ptr<CharData[]> blocks[256];
  Color colorMult{255, 255, 255, 255};
  Color colorAdd{0, 0, 0, 0};
  SharedImageRef image;
  int drawMode = -1;
  IntPoint offset;
  int spacing = 0;
  int minPointSize = -1;
  int maxPointSize = -1;
  int pointSize = 0;
  int ascent = 0;
  int ascentPadding = 0;
  int height = 0;
  int defaultHeight = 0;
  int lineSpacingOffset = 0;
  int baseOrder = 0;
};

}  // namespace Kivo
