/*
 * Supplies the defaults a concrete font builds on: metrics are read from the stored fields, text
 * is 0 wide and drawing does nothing. CharWidth, CharWidthKern and DrawStringKept go through the
 * virtual StringWidth and DrawString, so overriding those two is enough to make all of them work.
 */
#include "framework/graphics/Font.h"

namespace Kivo {

KeptFontText::~KeptFontText() = default;

Font::~Font() = default;
int Font::GetAscent() { return ascent; }
int Font::GetAscentPadding() { return ascentPadding; }
int Font::GetDescent() { return height - ascent; }
int Font::GetHeight() { return height; }
int Font::GetLineSpacingOffset() { return lineSpacingOffset; }
int Font::GetLineSpacing() { return height + lineSpacingOffset; }
int Font::StringWidth(const std::u16string&) { return 0; }
int Font::CharWidth(char16_t c) { return StringWidth(std::u16string(1, c)); }
int Font::CharWidthKern(char16_t c, char16_t) { return CharWidth(c); }
void Font::DrawString(Graphics*, int, int, const std::u16string&, const Color&, const Rect&) {}
void Font::DrawStringKept(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                          const Rect& clipRect, std::shared_ptr<KeptFontText>&) {
  DrawString(g, x, y, text, color, clipRect);
}

}  // namespace Kivo
