#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontData.h"
#include "framework/fonts/ImageFont.h"
#include "framework/fonts/SysFont.h"
#include "framework/graphics/Graphics.h"
#include "platform/text/TextFace.h"

namespace Kivo {
namespace {

// Every test picks its rasteriser and restores the automatic choice.
class Rasteriser {
 public:
  explicit Rasteriser(platform::TextRasteriser r) { platform::SetTextRasteriser(r); }
  ~Rasteriser() { platform::SetTextRasteriser(platform::TextRasteriser::Automatic); }
};

struct Canvas {
  MemoryImage image;
  int w, h;
  Canvas(int w, int h) : w(w), h(h) {
    image.Create(w, h);
    for (int i = 0; i < w * h; ++i) image.GetBits()[i] = 0xFF000000;
    image.BitsChanged();
  }
  // Pixels whose colour is not black, inside the rectangle.
  int Lit(const Rect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) n += (image.GetBits()[y * w + x] & 0xFFFFFF) != 0;
    return n;
  }
};

TEST(SysFontTest, SizeRuleAndBuiltInMetrics) {
  Rasteriser builtIn(platform::TextRasteriser::BuiltIn);
  SysFont font("Tahoma", 12, false, false, false);
  EXPECT_EQ(font.GetCharacterHeight(), -16);
  // The built-in font: 2-pixel units at 16 pixels, ascent 8 units of 10.
  EXPECT_EQ(font.GetAscent(), 16);
  EXPECT_EQ(font.GetHeight(), 20);
  EXPECT_EQ(font.StringWidth(u""), 0);
  EXPECT_EQ(font.StringWidth(u"Wa b"), 10 + 10 + 6 + 10);
  EXPECT_EQ(font.CharWidth(u'\u0416'), 10);
  EXPECT_EQ(SysFont("x", 9, false, false, false).GetCharacterHeight(), -12);
}

TEST(SysFontTest, DrawsThroughAnImageFontOfItsGlyphs) {
  Rasteriser builtIn(platform::TextRasteriser::BuiltIn);
  SysFont font("Arial Unicode MS", 12, false, false, false);
  Canvas canvas(200, 60);
  Graphics g(&canvas.image);
  font.DrawString(&g, 10, 30, u"A\u0416", Color(255, 255, 255), Rect());
  ImageFont* draw = font.GetDrawFont();
  ASSERT_NE(draw, nullptr);
  FontLayer* layer = draw->fontData->layers[0].get();
  ASSERT_NE(layer->Block(0), nullptr);
  ASSERT_NE(layer->Block(4), nullptr);
  EXPECT_EQ(layer->Block(1), nullptr);
  EXPECT_EQ(layer->height, 20);
  EXPECT_EQ(layer->Char(u'A').width, 10);
  EXPECT_EQ(layer->Char(u'A').offset.x, -5);   // a quarter of the 20-pixel cell
  EXPECT_EQ(layer->Char(u'A').offset.y, -10);  // half the height
  // The glyphs stand on the baseline: top of the line at y - ascent.
  EXPECT_GT(canvas.Lit(Rect(10, 14, 20, 16)), 20);
  EXPECT_EQ(canvas.Lit(Rect(0, 0, 200, 14)), 0);
  EXPECT_EQ(canvas.Lit(Rect(31, 0, 169, 60)), 0);
  // Drawn the same way again, and identical for the same text.
  Canvas again(200, 60);
  Graphics g2(&again.image);
  std::unique_ptr<Font> copy;
  {
    SysFont original("Arial Unicode MS", 12, false, false, false);
    copy.reset(original.Duplicate());
    original.DrawString(&g2, 0, 30, u"x", Color(255, 255, 255), Rect());
  }
  Canvas third(200, 60);
  Graphics g3(&third.image);
  copy->DrawString(&g3, 10, 30, u"A\u0416", Color(255, 255, 255), Rect());
  for (int i = 0; i < 200 * 60; ++i) ASSERT_EQ(third.image.GetBits()[i], canvas.image.GetBits()[i]) << i;
  // Characters outside both ranges take the block-0 glyph of their low byte.
  EXPECT_EQ(draw->CharWidth(u'\u0241'), 10);
  EXPECT_EQ(draw->CharWidth(u'\u0205'), 0);
}

// The built-in font of headless runs draws printable ASCII as letters a
// person can read in a headless screenshot (one pixel a unit here): the
// caret "_" of the design tools below the baseline, the letters above it.
TEST(SysFontTest, BuiltInFontDrawsReadableLetters) {
  Rasteriser builtIn(platform::TextRasteriser::BuiltIn);
  auto face = platform::TextFace::Open("Tahoma", 8, false, false, false);
  ASSERT_NE(face, nullptr);
  ASSERT_EQ(face->Ascent(), 8);
  const int w = 15, h = 10;
  std::vector<uint8_t> grey(w * h, 0);
  face->Render(grey.data(), w, h, 0, 0, u"Lx_");
  std::string drawn;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) drawn += grey[y * w + x] ? '#' : '.';
    drawn += '\n';
  }
  EXPECT_EQ(drawn,
            "...............\n"
            "#..............\n"
            "#..............\n"
            "#....#..#......\n"
            "#....#..#......\n"
            "#.....##.......\n"
            "#....#..#......\n"
            "####.#..#......\n"
            "..........####.\n"
            "...............\n");
}

TEST(SysFontTest, HostFacesSubstituteAndRenderGreyLevels) {
  Rasteriser host(platform::TextRasteriser::Host);
  auto face = platform::TextFace::Open("No Such Face Anywhere", 16, false, false, false);
  ASSERT_NE(face, nullptr);
  EXPECT_GT(face->Ascent(), 8);
  EXPECT_GT(face->Height(), face->Ascent());
  EXPECT_GT(face->TextWidth(u"WWW"), face->TextWidth(u"W"));
  std::vector<uint8_t> grey(64 * 32, 0);
  face->Render(grey.data(), 64, 32, 2, 2, u"O");
  int full = 0, partial = 0;
  for (uint8_t v : grey) {
    full += v == 255;
    partial += v > 0 && v < 255;
  }
  EXPECT_GT(full, 0);
  EXPECT_GT(partial, 0);  // antialiased edges
  SysFont font("!sys:Courier New", 12, true, false, true);
  EXPECT_GT(font.StringWidth(u"Hello"), 20);
  Canvas canvas(300, 40);
  Graphics g(&canvas.image);
  font.DrawString(&g, 4, 25, u"Hi \u0416", Color(255, 255, 255), Rect());
  EXPECT_GT(canvas.Lit(Rect(0, 0, 300, 40)), 20);
}

}  // namespace
}  // namespace Kivo
