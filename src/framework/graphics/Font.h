#pragma once

#include <memory>
#include <string>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

namespace Kivo {

class Graphics;

// What a font keeps of one text it draws again and again; each font keeps
// its own kind, and renews or ignores what another font left.
class KeptFontText {
 public:
  KeptFontText() = default;
  KeptFontText(const KeptFontText&) = delete;
  KeptFontText& operator=(const KeptFontText&) = delete;
  virtual ~KeptFontText();
};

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
  // The same for a text drawn again on later frames: `kept` (the caller's,
  // empty at first) holds what the font keeps of it between the draws. The
  // pixels are those DrawString gives; this one draws DrawString's way.
  virtual void DrawStringKept(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                              const Rect& clipRect, std::shared_ptr<KeptFontText>& kept);
  // A new copy owned by the caller.
  virtual Font* Duplicate() = 0;
};

}  // namespace Kivo
