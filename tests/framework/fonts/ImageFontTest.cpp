/*
 * Tests ImageFont from descriptor file to pixels. The fixture writes small scripts to the scratch
 * folder and loads them with a fake host that serves one strip of four white glyphs. The tests
 * then measure text, switch layers by point size and tags, and draw onto a small black canvas
 * where single pixels are compared. Changes to size, scale or tags take effect when the font is
 * next prepared, which measuring does by itself; tests that read activeLayers straight after a
 * size change call EnsurePrepared first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FontScratch.h"
#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontData.h"
#include "framework/fonts/FontTestHost.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/PathUtil.h"

namespace Kivo {
namespace {

using testing::FontTestHost;

// Glyph image of four 10 x 10 glyphs "A", "B", "C", "D", each filled opaque white.
// Scripts name it "glyphs.png" beside themselves.
class ImageFontTest : public ::testing::Test {
 protected:
  // Fonts keep a pointer to this host. They are locals of the test bodies, so they are gone before
  // the fixture is destroyed.
  FontTestHost host;
  // The scratch folder without its trailing separator, as descriptor
  // paths resolve their images against it.
  std::string dir = Kivo::RemoveTrailingSlash(::testing::FontScratchDir());
  // Serves twice: its length numbers the next file, and TearDown deletes what it lists.
  std::vector<std::string> written;

  // The key must match the path that a script's 'glyphs.png' resolves to, which is why dir has no
  // trailing slash.
  void SetUp() override { host.AddImage(dir + "/glyphs.png", 40, 10); }
  void TearDown() override {
    for (const auto& p : written) std::remove(p.c_str());
  }

  std::unique_ptr<ImageFont> Make(const std::string& body) {
    std::string path = dir + "/font_" + std::to_string(written.size()) + ".txt";
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // font opens it.
    std::ofstream(path, std::ios::binary) << body;
    written.push_back(path);
    auto font = std::make_unique<ImageFont>(&host, path);
    EXPECT_TRUE(font->fontData->initialised) << (host.popups.empty() ? "" : host.popups.back());
    return font;
  }
  // Script text for a complete layer: four 10 x 10 glyphs, widths of 10 and an ascent of 8. The
  // extra commands come last, so they can replace these values.
  static std::string Layer(const std::string& name, const std::string& extra = "") {
    return "CreateLayer " + name + "; LayerSetImage " + name + " 'glyphs.png';" + "LayerSetImageMap " + name +
           " ('A' 'B' 'C' 'D') ((0 0 10 10) (10 0 10 10) (20 0 10 10) (30 0 10 10));" + "LayerSetCharWidths " +
           name + " ('A' 'B' 'C' 'D') (10 10 10 10); LayerSetAscent " + name + " 8;" + extra;
  }
};

// A black 80 x 30 target.
struct Canvas {
  MemoryImage image;
  Canvas() {
    image.Create(80, 30);
    for (int i = 0; i < 80 * 30; ++i) image.GetBits()[i] = 0xFF000000;
    image.BitsChanged();
  }
  // Alpha is masked off, so untouched canvas reads as 0.
  uint32_t At(int x, int y) { return image.GetBits()[y * 80 + x] & 0xFFFFFF; }
};

// Colour within the blitter's rounding of each channel.
::testing::AssertionResult Near(uint32_t got, uint32_t want) {
  // Compares red, green and blue separately and allows a difference of 4: FB against FF passes, FA
  // does not.
  for (int shift = 0; shift < 24; shift += 8) {
    int a = static_cast<int>(got >> shift & 0xFF), b = static_cast<int>(want >> shift & 0xFF);
    if (a - b > 4 || b - a > 4) return ::testing::AssertionFailure() << std::hex << got << " is not near " << want;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(ImageFontTest, MeasuresWithKerningSpacingAndScale) {
  auto font = Make(Layer("Main", "LayerSetSpacing Main 2; LayerSetKerningPairs Main ('AB') (-3);"
                                 "LayerSetDefaultHeight Main 12;"));
  EXPECT_EQ(font->CharWidth(u'A'), 10);
  EXPECT_EQ(font->CharWidthKern(u'B', u'A'), 10 - 3 + 2);
  // Spacing and kerning count only between two characters, so the first A is a plain 10 and the B
  // adds 10 - 3 + 2 = 9.
  EXPECT_EQ(font->StringWidth(u"AB"), 10 + 9);
  // Kerning depends on the order of the pair: BA has none, leaving 10 + 2 for the second
  // character.
  EXPECT_EQ(font->StringWidth(u"BA"), 10 + 12);
  EXPECT_EQ(font->StringWidth(u""), 0);
  EXPECT_EQ(font->GetAscent(), 8);
  EXPECT_EQ(font->GetHeight(), 12);
  font->SetScale(1.5);
  EXPECT_EQ(font->CharWidth(u'A'), 15);
  EXPECT_EQ(font->GetAscent(), 12);
  EXPECT_EQ(font->CharWidthNarrow('A'), 15);
  // At scale 1.5 the glyphs are 15 wide, and kerning and spacing together take off one whole
  // pixel.
  EXPECT_EQ(font->StringWidthNarrow("AB"), 15 + 15 - 1);
  // Characters without data measure 0.
  EXPECT_EQ(font->CharWidth(u'z'), 0);
}

TEST_F(ImageFontTest, ChoosesLayersByPointRangeAndTags) {
  auto font = Make(Layer("Ranged", "LayerPointRange Ranged 10 20;") +
                   Layer("Open", "LayerPointRange Open -1 -1; LayerSetCharWidths Open ('A') (3);") +
                   Layer("Bold", "LayerRequireTags Bold ('bold'); LayerSetCharWidths Bold ('A') (30);") +
                   Layer("Thin", "LayerExcludeTags Thin ('BOLD'); LayerSetCharWidths Thin ('A') (20);"));
  // A character is as wide as its widest active layer. The widths 10, 3, 30 and 20 therefore tell
  // which layer counted, and measuring also refreshes activeLayers for the checks that follow.
  auto widest = [&](int size) {
    font->SetPointSize(size);
    return font->CharWidth(u'A');
  };
  // Active at size 10 are Ranged, Open and Thin; Bold waits for its tag. Thin is the widest with
  // 20.
  EXPECT_EQ(widest(10), 20);
  EXPECT_EQ(font->activeLayers.size(), 3u);
  // 21 lies just past the range of Ranged. The limits of -1 leave Open active at both sizes.
  EXPECT_EQ(widest(21), 20);
  EXPECT_EQ(font->activeLayers.size(), 2u);
  EXPECT_EQ(widest(20), 20);
  // Tags ignore case, and the result says whether the set changed, so adding "BOLD" next gives
  // false.
  EXPECT_TRUE(font->AddTag("Bold"));
  EXPECT_FALSE(font->AddTag("BOLD"));
  EXPECT_TRUE(font->HasTag("bOLd"));
  EXPECT_EQ(font->CharWidth(u'A'), 30);
  // The three are Ranged, Open and Bold, so size 20 still lies within the range of 10 to 20.
  EXPECT_EQ(font->activeLayers.size(), 3u);  // Thin dropped, Bold taken
  EXPECT_TRUE(font->RemoveTag("bold"));
  EXPECT_FALSE(font->RemoveTag("bold"));
  EXPECT_EQ(font->CharWidth(u'A'), 20);
}

TEST_F(ImageFontTest, DrawsGlyphsAtTheBaselineInTheTextColour) {
  auto font = Make(Layer("Main"));
  Canvas c;
  Graphics g(&c.image);
  std::vector<Rect> areas;
  int width = -1;
  // The y value is the baseline: 18 less the ascent of 8 puts the top of the glyphs at 10.
  font->DrawStringEx(&g, 5, 18, u"AB", Color(255, 0, 0), Rect(), &areas, &width);
  EXPECT_EQ(width, 20);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0], Rect(5, 10, 10, 10));
  EXPECT_EQ(areas[1], Rect(15, 10, 10, 10));
  EXPECT_TRUE(Near(c.At(5, 10), 0xFF0000));
  // Last lit pixel of the B, which covers x 15 to 24 and y 10 to 19. The checks after it look just
  // outside the text.
  EXPECT_TRUE(Near(c.At(24, 19), 0xFF0000));
  EXPECT_EQ(c.At(4, 10), 0u);
  EXPECT_EQ(c.At(5, 9), 0u);
  EXPECT_EQ(c.At(25, 10), 0u);
  // The context's colour and colourising come back.
  EXPECT_FALSE(g.GetColorizeImages());
  // The two areas of the previous call must be cleared even though nothing is drawn.
  font->DrawStringEx(&g, 0, 0, u"", Color(255, 0, 0), Rect(), &areas, &width);
  EXPECT_EQ(width, 0);
  EXPECT_TRUE(areas.empty());
}

TEST_F(ImageFontTest, ScaledLayersDrawAndMeasureAlike) {
  auto font = Make("SetDefaultPointSize 18;" + Layer("Main", "LayerSetPointSize Main 12; LayerSetSpacing Main 2;"));
  EXPECT_EQ(font->GetPointSize(), 18);
  ASSERT_EQ(font->activeLayers.size(), 1u);
  EXPECT_TRUE(font->activeLayers[0]->ownsImage);
  // The layer is made for 12 points and drawn at 18, a factor of 1.5, so the 10-pixel glyphs
  // become 15. The layer owns this enlarged image.
  EXPECT_EQ(font->activeLayers[0]->glyphImage->GetHeight(), 15);
  EXPECT_EQ(*font->activeLayers[0]->GlyphRect(0, 'B'), Rect(15, 0, 15, 15));  // block 0 entries before 'B' are empty...
  Canvas c;
  Graphics g(&c.image);
  int width = 0;
  font->DrawStringEx(&g, 0, 20, u"ABA", Color(0, 255, 0), Rect(), nullptr, &width);
  EXPECT_EQ(width, font->StringWidth(u"ABA"));
  // The spacing of 2 scales to 3, which makes 51 in all. Drawing and measuring must agree on it.
  EXPECT_EQ(width, 15 + 3 + 15 + 3 + 15);
  // The scaled ascent is 8 * 1.5 = 12, so the glyphs start at row 8 and end at row 22.
  EXPECT_TRUE(Near(c.At(0, 20 - 12), 0x00FF00));
  EXPECT_TRUE(Near(c.At(14, 20 - 12 + 14), 0x00FF00));
  EXPECT_EQ(c.At(15, 10), 0u);  // the spacing gap
  // Unscaled, the layer's own image is drawn.
  font->SetPointSize(12);
  font->EnsurePrepared();
  EXPECT_FALSE(font->activeLayers[0]->ownsImage);
  // A copy keeps drawing after the original is gone.
  font->SetPointSize(18);
  font->EnsurePrepared();
  // Duplicate returns a plain pointer that the caller must delete. The original is prepared at
  // size 18 and then destroyed first, so the copy cannot lean on the original's scaled image.
  std::unique_ptr<Font> copy(font->Duplicate());
  font.reset();
  Canvas d;
  Graphics g2(&d.image);
  copy->DrawString(&g2, 0, 20, u"A", Color(0, 0, 255), Rect());
  EXPECT_TRUE(Near(d.At(7, 12), 0x0000FF));
}

TEST_F(ImageFontTest, DrawOrderLayersColoursAndNoColourCharacters) {
  // The shadow is offset by one pixel and drawn in red under the main layer,
  // whatever their list order; '*' maps to the glyph of 'C'.
  auto font = Make(Layer("Main", "LayerSetBaseOrder Main 1;") +
                   "CreateLayerFrom Shadow Main; LayerSetOffset Shadow (1 1); LayerSetBaseOrder Shadow -200;"
                   "LayerSetColorMult Shadow (0 0 0 1); LayerSetColorAdd Shadow (1 0 0 0);"
                   "Define nocolorcharlist ('D');");
  Canvas c;
  Graphics g(&c.image);
  // With baseline 8 the main glyphs cover rows 0 to 9, and the shadow rows 1 to 10. The shadow's
  // multiplier removes the text colour and its added colour makes it red.
  font->DrawString(&g, 0, 8, u"AD", Color(0, 0, 255), Rect());
  EXPECT_TRUE(Near(c.At(0, 0), 0x0000FF));    // main over shadow
  EXPECT_TRUE(Near(c.At(10, 10), 0xFF0000));  // shadow only, below A's right edge
  EXPECT_TRUE(Near(c.At(12, 0), 0xFFFFFF));   // 'D' without the text colour
  EXPECT_TRUE(Near(c.At(20, 10), 0xFFFFFF));  // in every layer
  // Names are found in any case, and the list comes back as text without the quotes of the script.
  EXPECT_EQ(font->GetDefine("NoColorCharList"), u"(D)");
}

TEST_F(ImageFontTest, OrdersBeyondTheChainsAreClamped) {
  // The pair overlaps fully; 'B' (white) ordered 500 is drawn after 'A'
  // (green) ordered -200 although it comes first. Without orders the later
  // character wins.
  const std::string pair = "LayerSetKerningPairs Main ('BA' 'AB') (-10 -10); Define nocolorcharlist ('B');";
  // Kerning of -10 cancels the width of 10, so both glyphs land on the same pixels and the visible
  // colour tells which was drawn last.
  auto ordered = Make(Layer("Main", pair + "LayerSetCharOrders Main ('A' 'B') (-200 500);"));
  auto plain = Make(Layer("Main", pair));
  Canvas c;
  Graphics g(&c.image);
  std::vector<Rect> areas;
  ordered->DrawStringEx(&g, 0, 8, u"BA", Color(0, 255, 0), Rect(), &areas, nullptr);
  EXPECT_EQ(areas[1].x, 0);
  // Drawn 40 pixels to the right on the same canvas, so column 5 shows the ordered font and column
  // 45 the plain one.
  plain->DrawString(&g, 40, 8, u"BA", Color(0, 255, 0), Rect());
  EXPECT_TRUE(Near(c.At(5, 5), 0xFFFFFF));
  EXPECT_TRUE(Near(c.At(45, 5), 0x00FF00));
}

TEST_F(ImageFontTest, BlocksFallBackToBlockZeroAndNarrowTextUsesIt) {
  auto font = Make(Layer("Main", "SetCharMap ('a') ('A');"));
  // The code 0x141 is entry 0x41 of block 1, and 0x41 is 'A' in block 0.
  EXPECT_EQ(font->CharWidth(u'\u0141'), 10);  // block 1 is missing: 'A' of block 0
  EXPECT_EQ(font->CharWidth(u'a'), 10);
  EXPECT_EQ(font->CharWidthNarrow('a'), 10);
  Canvas c;
  Graphics g(&c.image);
  int width = 0;
  font->DrawStringExNarrow(&g, 0, 8, "aD\xC0", Color(255, 255, 255), Rect(), nullptr, &width);
  // The a is mapped to A and counts 10, D counts 10, and the byte C0 has no metrics and adds
  // nothing.
  EXPECT_EQ(width, 20);
  EXPECT_TRUE(Near(c.At(15, 5), 0xFFFFFF));
}

TEST_F(ImageFontTest, LongTextsStopAtThePoolSize) {
  auto font = Make(Layer("Main"));
  Canvas c;
  Graphics g(&c.image);
  std::vector<Rect> areas;
  int width = 0;
  font->DrawStringEx(&g, 0, 8, std::u16string(5000, u'A'), Color(255, 255, 255), Rect(), &areas, &width);
  // Characters past the limit are neither drawn nor counted: the areas and the returned width stop
  // at the same point.
  EXPECT_EQ(areas.size(), static_cast<size_t>(ImageFont::MaxGlyphDraws));
  EXPECT_EQ(width, 10 * ImageFont::MaxGlyphDraws);
}

TEST_F(ImageFontTest, FailedLoadsMeasureAndDrawNothing) {
  std::string path = dir + "/broken.txt";
  // The layer is created before the unknown command fails, yet the font must behave as if it had
  // none.
  std::ofstream(path, std::ios::binary) << "CreateLayer a; Nonsense";
  ImageFont font(&host, path);
  std::remove(path.c_str());
  EXPECT_FALSE(font.fontData->initialised);
  EXPECT_EQ(font.StringWidth(u"AB"), 0);
  EXPECT_EQ(font.GetHeight(), 0);
  Canvas c;
  Graphics g(&c.image);
  // Starts at a value other than 0, so the check below proves that the call wrote the width.
  int width = 7;
  font.DrawStringEx(&g, 0, 8, u"AB", Color(255, 255, 255), Rect(), nullptr, &width);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(c.At(0, 0), 0u);
}

}  // namespace
}  // namespace Kivo
