#pragma once

#include <string>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

namespace Kivo {

class Graphics;

// The abstract font: four metrics and the operations that image fonts and
// system fonts implement. Graphics draws text through it.
class Font {
 public:
  int ascent = 0;
  int ascentPadding = 0;  // top of the ascent a line may overlap with the one above
  int height = 0;
  int lineSpacingOffset = 0;

  Font() = default;
  Font(const Font& other) = default;
  Font& operator=(const Font&) = delete;
  virtual ~Font();

  virtual int GetAscent();
  virtual int GetAscentPadding();
  virtual int GetDescent();
  virtual int GetHeight();
  virtual int GetLineSpacingOffset();
  virtual int GetLineSpacing();
  virtual int StringWidth(const std::u16string& text);
  virtual int CharWidth(char16_t c);
  virtual int CharWidthKern(char16_t c, char16_t previous);
  // Draws with the baseline start at (x, y) in the Graphics' coordinates.
  virtual void DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                          const Rect& clipRect);
  // A new copy owned by the caller.
  virtual Font* Duplicate() = 0;
};

}  // namespace Kivo
