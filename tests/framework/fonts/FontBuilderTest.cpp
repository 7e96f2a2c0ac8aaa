/*
 * Builds bitmap fonts from a text face and proves them by loading them back. The first test writes
 * an atlas and a descriptor to disk, opens them as an ImageFont and compares its widths and pixels
 * with a SysFont drawn by the same rasteriser. The second keeps the result in memory and runs the
 * descriptor through FontData, with a blank image registered in place of the atlas. The rasteriser
 * choice is global, so both tests set it through a scoped object before opening a face.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "FontScratch.h"
#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontBuilder.h"
#include "framework/fonts/FontData.h"
#include "framework/fonts/FontHost.h"
#include "framework/fonts/FontTestHost.h"
#include "framework/fonts/ImageFont.h"
#include "framework/fonts/SysFont.h"
#include "framework/graphics/Graphics.h"
#include "platform/text/TextFace.h"

namespace Kivo {
namespace {

// Selects a rasteriser for the length of a scope. The destructor goes back to Automatic rather
// than to the earlier choice, so these objects should not be nested.
class Rasteriser {
 public:
  explicit Rasteriser(platform::TextRasteriser r) { platform::SetTextRasteriser(r); }
  ~Rasteriser() { platform::SetTextRasteriser(platform::TextRasteriser::Automatic); }
};

struct Canvas {
  MemoryImage image;
  Canvas() {
    image.Create(120, 40);
    for (int i = 0; i < 120 * 40; ++i) image.GetBits()[i] = 0xFF000000;
    image.BitsChanged();
  }
};

// The base path carries no extension, since the builder's two files end in ".png" and ".txt".
// Cleaning up in the destructor also covers a test that an assertion ends early.
struct BuiltFiles {
  std::string base = ::testing::FontScratchDir() + "/built_font";
  ~BuiltFiles() {
    std::remove((base + ".png").c_str());
    std::remove((base + ".txt").c_str());
  }
};

TEST(FontBuilderTest, BuiltFontLoadsAndDrawsLikeTheRasteriser) {
  Rasteriser builtIn(platform::TextRasteriser::BuiltIn);
  BuiltFiles files;
  FontBuildOptions options;
  // 16 pixels correspond to 12 points at 96 dots per inch (12 * 96 / 72), which is the default
  // point size expected below.
  options.pixels = 16;
  std::string error;
  ASSERT_TRUE(BuildFontFiles(options, files.base, &error)) << error;

  FontHost host;
  testing::FontTestHost popups;
  ImageFont font(&host, files.base + ".txt");
  ASSERT_TRUE(font.fontData->initialised);
  EXPECT_EQ(font.GetDefaultPointSize(), 12);
  EXPECT_EQ(font.GetAscent(), 16);
  EXPECT_EQ(font.GetHeight(), 20);
  EXPECT_EQ(font.CharWidth(u'A'), 10);
  EXPECT_EQ(font.CharWidth(u' '), 6);
  EXPECT_EQ(font.CharWidth(u'\u0416'), 10);
  EXPECT_EQ(font.CharWidth(u'\u0451'), 10);
  EXPECT_EQ(font.CharWidth(u'\''), 10);
  // Plain sum of the widths of H, i, space and U+0416: no kerning enters here.
  EXPECT_EQ(font.StringWidth(u"Hi \u0416"), 10 + 10 + 6 + 10);

  // The atlas font and the system font draw the same pixels.
  const std::u16string text = u"A'\u0416\\\"!";
  // The text holds both kinds of quote and a backslash, characters that have a meaning of their
  // own in a descriptor and so test how the builder writes them.
  Canvas fromAtlas, fromSystem;
  Graphics g1(&fromAtlas.image), g2(&fromSystem.image);
  font.DrawString(&g1, 4, 24, text, Color(255, 255, 255), Rect());
  SysFont system("DejaVu Sans", 12, false, false, false);
  system.DrawString(&g2, 4, 24, text, Color(255, 255, 255), Rect());
  int lit = 0;
  for (int i = 0; i < 120 * 40; ++i) {
    // Stops at the first difference. The column is i % 120 and the row i / 120, so pixel 605 is x
    // 5, y 5.
    ASSERT_EQ(fromAtlas.image.GetBits()[i], fromSystem.image.GetBits()[i]) << "pixel " << i;
    lit += (fromAtlas.image.GetBits()[i] & 0xFFFFFF) != 0;
  }
  // Two blank canvases would also match, so some pixels must be lit.
  EXPECT_GT(lit, 50);
}

TEST(FontBuilderTest, HostFacesGiveKerningAndCyrillic) {
  Rasteriser host(platform::TextRasteriser::Host);
  // Needs a face from the host system; where there is none the test is skipped, and the rasteriser
  // is still reset.
  if (!platform::TextFace::Open("DejaVu Sans", 16, false, false, false)) GTEST_SKIP() << "no host face";
  BuiltFont built;
  std::string error;
  // The given image name is what the descriptor refers to. Loaded from "/fonts/built.txt", it
  // resolves to "/fonts/atlas.png", the path registered below.
  ASSERT_TRUE(BuildFont(FontBuildOptions(), "atlas.png", built, &error)) << error;
  EXPECT_EQ(built.width, 1024);
  EXPECT_GT(built.height, 16);
  EXPECT_NE(built.descriptor.find(u"LayerSetKerningPairs"), std::u16string::npos);
  EXPECT_NE(built.descriptor.find(u"'\u0416'"), std::u16string::npos);
  // The letters a European keyboard types in a name.
  for (const char16_t* letter : {u"'\u00C0'", u"'\u00EB'", u"'\u00DF'", u"'\u0141'", u"'\u017E'"})
    EXPECT_NE(built.descriptor.find(letter), std::u16string::npos) << static_cast<int>(letter[1]);
  // The script runs with its image standing in.
  testing::FontTestHost fonts;
  // The size must equal the real atlas, or glyph rectangles could fall outside the image and be
  // refused.
  fonts.AddImage("/fonts/atlas.png", built.width, built.height);
  // Little-endian UTF-16: the byte order mark first, then the low byte of each unit before the
  // high one.
  std::string bytes("\xFF\xFE", 2);
  for (char16_t c : built.descriptor) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  FontData data;
  data.LoadScriptBytes(&fonts, "/fonts/built.txt", bytes);
  EXPECT_TRUE(data.initialised) << (fonts.popups.empty() ? "" : fonts.popups.back());
  EXPECT_GT(data.layers.at(0)->Char(u'\u0416').width, 5);
  EXPECT_GT(data.layers.at(0)->Char(u'\u00F6').width, 5);
}

}  // namespace
}  // namespace Kivo
