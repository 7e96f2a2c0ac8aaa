/*
 * Renders a fixed character set from a text face into one white atlas with coverage as alpha, and
 * composes the descriptor script that maps the characters onto it. BuildFont places the glyphs
 * first, which fixes the atlas height, then draws them and writes the script's lists from the same
 * glyph vector, so entry i of each list means the same character. BuildFontFiles runs it and saves
 * both results side by side. The script uses the commands that FontData::HandleCommand carries
 * out.
 */
#include "framework/fonts/FontBuilder.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "framework/imagelib/ImageLib.h"
#include "platform/text/CodePage.h"
#include "platform/text/TextFace.h"

namespace Kivo {

namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kPad = 2;  // ink may reach past the advance on either side

std::u16string Number(long v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// One character as a script string: quoted so that quotes and backslashes survive.
std::u16string Quoted(char16_t c) {
  if (c == u'\'') return u"\"'\"";
  if (c == u'"') return u"'\"'";
  if (c == u'\\') return u"'\\\\'";
  return std::u16string(u"'") + c + u"'";
}

}  // namespace

// The order here is the order of the cells in the atlas: 95 ASCII characters, 66 Cyrillic and 192
// from the last range, 353 in all.
std::u16string FontBuildCharacters() {
  std::u16string chars;
  for (char16_t c = 32; c < 127; ++c) chars += c;
  chars += u'\u0401';
  for (char16_t c = 0x410; c <= 0x44F; ++c) chars += c;
  chars += u'\u0451';
  // The Latin letters with accents and strokes that European keyboards type
  // (Latin-1 and Latin Extended-A), after the others so that the glyphs
  // above keep their places in the atlas.
  for (char16_t c = 0xC0; c <= 0x17F; ++c) chars += c;
  return chars;
}

bool BuildFont(const FontBuildOptions& options, const std::string& imageFile, BuiltFont& out, std::string* error) {
  auto face = platform::TextFace::Open(options.face, options.pixels, false, false, false);
  if (!face) {
    if (error) *error = "no face could be opened for \"" + options.face + "\"";
    return false;
  }
  const std::u16string chars = FontBuildCharacters();
  const int lineHeight = face->Height();
  // x, y and w describe the padded cell in the atlas; advance is the bare text width without
  // padding.
  struct Glyph {
    char16_t c;
    int x, y, w, advance;
  };
  std::vector<Glyph> glyphs;
  int x = 0, y = 0;
  for (char16_t c : chars) {
    int advance = face->TextWidth(std::u16string_view(&c, 1));
    int w = advance + 2 * kPad;
    // A cell is kept whole: at x = 1010 an advance of 12 needs 16 pixels, 1026 passes the edge,
    // and the cell opens the next row. One that ends exactly at 1024 still fits.
    if (x + w > kAtlasWidth) {
      x = 0;
      y += lineHeight;
    }
    glyphs.push_back(Glyph{c, x, y, w, advance});
    x += w;
  }
  out.width = kAtlasWidth;
  // y is the top of the last row, so that row's height is added: three rows of 20 give y = 40 and
  // a height of 60.
  out.height = y + lineHeight;
  std::vector<uint8_t> grey(static_cast<size_t>(out.width) * out.height, 0);
  for (const Glyph& g : glyphs) face->Render(grey.data(), out.width, out.height, g.x + kPad, g.y, std::u16string_view(&g.c, 1));
  out.pixels.resize(grey.size());
  // Coverage moves into the alpha byte over constant white: 0x80 becomes 0x80FFFFFF.
  for (size_t i = 0; i < grey.size(); ++i) out.pixels[i] = static_cast<uint32_t>(grey[i]) << 24 | 0x00FFFFFFu;

  const std::u16string layer = platform::Cp1251ToWide(options.layer);
  std::u16string& d = out.descriptor;
  d += u"# Image font built by fontbuild from " + platform::Cp1251ToWide(options.face) + u" at " +
       Number(options.pixels) + u" pixels.\n";
  d += u"Define Chars (";
  for (size_t i = 0; i < glyphs.size(); ++i) d += (i ? u" " : u"") + Quoted(glyphs[i].c);
  d += u");\nDefine Rects (";
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    d += (i ? u" (" : u"(") + Number(g.x) + u" " + Number(g.y) + u" " + Number(g.w) + u" " + Number(lineHeight) + u")";
  }
  d += u");\nDefine Widths (";
  for (size_t i = 0; i < glyphs.size(); ++i) d += (i ? u" " : u"") + Number(glyphs[i].advance);
  d += u");\nDefine Offsets (";
  // The glyph was drawn kPad inside its rect, so an offset of -2 undoes that shift.
  for (size_t i = 0; i < glyphs.size(); ++i) d += (i ? u" (" : u"(") + Number(-kPad) + u" 0)";
  d += u");\n";

  // Kerning: how much a pair's advance differs from its characters' advances.
  std::u16string pairs, values;
  for (const Glyph& a : glyphs) {
    if (a.c == u' ') continue;
    for (const Glyph& b : glyphs) {
      if (b.c == u' ') continue;
      const char16_t both[2] = {a.c, b.c};
      // With advances of 11 and 11 and a pair width of 20, k is -2. The order counts, so AV and VA
      // are measured separately.
      int k = face->TextWidth(std::u16string_view(both, 2)) - a.advance - b.advance;
      if (k == 0) continue;
      // LayerSetKerningPairs keeps only a signed byte; without the clamp 200 would come back as
      // -56.
      k = std::clamp(k, -128, 127);
      std::u16string pair(both, 2);
      if (pair.find_first_of(u"'\"\\") != std::u16string::npos) continue;  // kept out of quoted pairs
      pairs += (pairs.empty() ? u"'" : u" '") + pair + u"'";
      values += (values.empty() ? u"" : u" ") + Number(k);
    }
  }
  d += u"SetDefaultPointSize " + Number(options.pointSize) + u";\n";
  // The order matters: the layer must exist before the LayerSet commands name it, and its image
  // must be set before the image map, whose rects are checked against it.
  d += u"CreateLayer " + layer + u";\n";
  d += u"LayerSetImage " + layer + u" '" + platform::Cp1251ToWide(imageFile) + u"';\n";
  d += u"LayerSetPointSize " + layer + u" " + Number(options.pointSize) + u";\n";
  d += u"LayerSetAscent " + layer + u" " + Number(face->Ascent()) + u";\n";
  d += u"LayerSetImageMap " + layer + u" Chars Rects;\n";
  d += u"LayerSetCharWidths " + layer + u" Chars Widths;\n";
  d += u"LayerSetCharOffsets " + layer + u" Chars Offsets;\n";
  if (!pairs.empty()) d += u"LayerSetKerningPairs " + layer + u" (" + pairs + u") (" + values + u");\n";
  return true;
}

bool BuildFontFiles(const FontBuildOptions& options, const std::string& base, std::string* error) {
  // The script names the image without a folder, because LayerSetImage looks for it relative to
  // the descriptor.
  std::string name = base.substr(base.find_last_of("/\\") == std::string::npos ? 0 : base.find_last_of("/\\") + 1);
  BuiltFont font;
  if (!BuildFont(options, name + ".png", font, error)) return false;
  ImageLib::Image image(font.width, font.height, new uint32_t[font.pixels.size()]);
  std::copy(font.pixels.begin(), font.pixels.end(), image.GetBits());
  if (!ImageLib::WritePNGImage(base + ".png", &image)) {
    if (error) *error = "cannot write " + base + ".png";
    return false;
  }
  std::ofstream script(base + ".txt", std::ios::binary);
  script.write("\xFF\xFE", 2);
  for (char16_t c : font.descriptor) {
    // Low byte first on any machine, to match the mark: U+0410 is written as 10 04.
    char two[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    script.write(two, 2);
  }
  // Closing flushes the buffer, so the one test below catches a failed open, write or flush.
  script.close();
  if (!script) {
    if (error) *error = "cannot write " + base + ".txt";
    return false;
  }
  return true;
}

}  // namespace Kivo
