// A text drawn through what the font keeps of it gives exactly the pixels
// of drawing it glyph by glyph: over opaque, translucent and surface
// targets, in several fonts, colours and places, cut at every edge; and the
// kept picture is renewed when the text, the colour or the glyphs change.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FontScratch.h"
#include "framework/display/DDImage.h"
#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontData.h"
#include "framework/fonts/FontTestHost.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/PathUtil.h"
#include "framework/support/DisplayFixture.h"

namespace Kivo {
namespace {

using testing::FontTestHost;

constexpr int kGlyphs = 6;           // 'A' to 'F'
constexpr int kCellW = 12, kCellH = 10;
constexpr int kW = 64, kH = 24;      // the targets

// Six glyphs of 12 x 10, each with two columns of alpha 0 (but some colour)
// on both sides and anti-aliased coloured ink between; an advance of 8 and
// an offset of -2 make neighbouring rectangles share four columns, their ink
// none.
std::vector<uint32_t> GlyphPixels() {
  std::vector<uint32_t> px(static_cast<std::size_t>(kGlyphs * kCellW * kCellH));
  for (int g = 0; g < kGlyphs; ++g)
    for (int y = 0; y < kCellH; ++y)
      for (int x = 0; x < kCellW; ++x) {
        const uint32_t i = static_cast<uint32_t>(g * 131 + y * 17 + x * 29);
        const uint32_t rgb = (i * 0x9E3779u) & 0xFFFFFFu;
        uint32_t alpha = 0;
        if (x >= 2 && x < kCellW - 2) {
          const uint32_t k = (i * 7 + static_cast<uint32_t>(g)) % 5;
          alpha = k == 0 ? 0 : k == 1 ? 255 : (i * 53) % 254 + 1;
        }
        px[static_cast<std::size_t>(y * kGlyphs * kCellW + g * kCellW + x)] = alpha << 24 | rgb;
      }
  return px;
}

std::string Rects() {
  std::string s = "(";
  for (int g = 0; g < kGlyphs; ++g)
    s += "(" + std::to_string(g * kCellW) + " 0 " + std::to_string(kCellW) + " " + std::to_string(kCellH) + ") ";
  return s + ")";
}

std::string Layer(const std::string& name, const std::string& extra = "") {
  const std::string chars = "('A' 'B' 'C' 'D' 'E' 'F')";
  return "CreateLayer " + name + "; LayerSetImage " + name + " 'kept_glyphs.png'; LayerSetImageMap " + name + " " +
         chars + " " + Rects() + "; LayerSetCharWidths " + name + " " + chars + " (8 8 8 8 8 8); LayerSetCharOffsets " +
         name + " " + chars + " ((-2 0) (-2 0) (-2 0) (-2 0) (-2 0) (-2 0)); LayerSetAscent " + name + " 8;" + extra;
}

class KeptTextTest : public ::testing::Test {
 protected:
  FontTestHost host;
  // The scratch folder without its trailing separator, as descriptor
  // paths resolve their images against it.
  std::string dir = Kivo::RemoveTrailingSlash(::testing::FontScratchDir());
  std::vector<std::string> written;
  MemoryImage* glyphs = nullptr;

  void SetUp() override {
    glyphs = host.AddImage(dir + "/kept_glyphs.png", kGlyphs * kCellW, kCellH);
    const std::vector<uint32_t> px = GlyphPixels();
    glyphs->SetBits(px.data(), kGlyphs * kCellW, kCellH, true);
  }
  void TearDown() override {
    for (const auto& p : written) std::remove(p.c_str());
  }

  std::unique_ptr<ImageFont> Make(const std::string& body) {
    std::string path = dir + "/kept_font_" + std::to_string(written.size()) + ".txt";
    std::ofstream(path, std::ios::binary) << body;
    written.push_back(path);
    auto font = std::make_unique<ImageFont>(&host, path);
    EXPECT_TRUE(font->fontData->initialised) << (host.popups.empty() ? "" : host.popups.back());
    return font;
  }
};

// The pictures the targets start from: opaque (marked so, as the screen
// is), and translucent with transparent and half-transparent pixels.
std::vector<uint32_t> Backdrop(bool opaque) {
  std::vector<uint32_t> px(static_cast<std::size_t>(kW * kH));
  for (std::size_t i = 0; i < px.size(); ++i) {
    const uint32_t rgb = static_cast<uint32_t>(i * 0x2F1B63u + 0x305070u) & 0xFFFFFFu;
    const uint32_t alpha = opaque ? 255u : (i % 3 == 0 ? 0u : i % 3 == 1 ? 128u : 255u);
    px[i] = alpha << 24 | rgb;
  }
  return px;
}

std::unique_ptr<MemoryImage> MemoryTarget(bool opaque) {
  auto image = std::make_unique<MemoryImage>();
  const std::vector<uint32_t> px = Backdrop(opaque);
  image->SetBits(px.data(), kW, kH, true);
  if (opaque) image->SetImageMode(false, false);
  return image;
}

// How a case places its text in the Graphics.
struct Placement {
  const char* name;
  int x, y;
  std::function<void(Graphics&)> setUp = nullptr;
};

const Placement kPlacements[] = {
    {"inside", 3, 14},
    {"past the left", -5, 12},
    {"past the right", 40, 16},
    {"past the top", 10, 4},
    {"past the bottom", 6, 28},
    {"in a clip", 2, 14, [](Graphics& g) { g.ClipRect(7, 8, 20, 5); }},
    {"translated", 1, 9, [](Graphics& g) { g.Translate(4, 3); }},
    {"half a pixel over", 3, 14, [](Graphics& g) { g.transX = 0.5f; }},
    {"scaled", 1, 12, [](Graphics& g) { g.scaleX = g.scaleY = 2; }},
};

const Color kColours[] = {Color::White, Color(128, 128, 128), Color(255, 128, 0), Color(40, 200, 255, 130),
                          Color(255, 0, 0, 0)};

const char16_t* const kTexts[] = {u"ABCDEF", u"FACE", u"A", u"", u"A B", u"DEAD BEEF"};

// Equal pixel lists, or the first pixel that differs.
::testing::AssertionResult SamePixels(const std::vector<uint32_t>& want, const std::vector<uint32_t>& got) {
  if (want.size() != got.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (std::size_t i = 0; i < want.size(); ++i)
    if (want[i] != got[i])
      return ::testing::AssertionFailure() << "at " << i % kW << "," << i / kW << ": " << std::hex << got[i]
                                           << " instead of " << want[i];
  return ::testing::AssertionSuccess();
}

// Draws the text twice on a copy of the target each way, the second time
// over the first, and compares every pixel after each draw.
template <typename Target>
void ExpectSamePixels(ImageFont& font, Target&& makeTarget, const std::function<std::vector<uint32_t>(Image&)>& read) {
  for (const Placement& p : kPlacements)
    for (const Color& colour : kColours)
      for (const char16_t* text : kTexts) {
        SCOPED_TRACE(::testing::Message() << p.name << ", colour " << std::hex << colour.ToInt() << ", text "
                                          << std::u16string(text).size() << " long");
        auto plain = makeTarget();
        auto kept = makeTarget();
        Graphics a(plain.get()), b(kept.get());
        if (p.setUp) {
          p.setUp(a);
          p.setUp(b);
        }
        std::shared_ptr<KeptFontText> keep;
        for (int round = 0; round < 2; ++round) {
          font.DrawString(&a, p.x, p.y, text, colour, a.clipRect);
          font.DrawStringKept(&b, p.x, p.y, text, colour, b.clipRect, keep);
          ASSERT_TRUE(SamePixels(read(*plain), read(*kept))) << "round " << round;
          EXPECT_EQ(a.GetColor(), b.GetColor());
          EXPECT_EQ(a.GetDrawMode(), b.GetDrawMode());
          EXPECT_EQ(a.GetColorizeImages(), b.GetColorizeImages());
        }
      }
}

std::vector<uint32_t> Bits(Image& image) {
  auto& m = dynamic_cast<MemoryImage&>(image);
  return std::vector<uint32_t>(m.GetBits(), m.GetBits() + kW * kH);
}

// The fonts the comparisons run over: glyphs apart, kerned into each other,
// with a shadow layer under them, scaled (glyphs resampled into a palette
// image of their own), some characters without the text colour, and drawn
// additively.
struct FontCase {
  const char* name;
  std::string script;
  double scale = 1.0;
};

std::vector<FontCase> FontCases() {
  return {
      {"apart", Layer("Main")},
      {"kerned into each other", Layer("Main", "LayerSetKerningPairs Main ('AB' 'CE' 'FA') (-4 -6 -3);")},
      {"shadowed",
       Layer("Main", "LayerSetBaseOrder Main 1;") +
           "CreateLayerFrom Shadow Main; LayerSetOffset Shadow (1 1); LayerSetColorMult Shadow (0 0 0 1);"},
      {"scaled", Layer("Main"), 1.5},
      {"without colour for C", Layer("Main", "Define nocolorcharlist ('C');")},
      {"additive", Layer("Main", "LayerSetDrawMode Main 1;")},
  };
}

TEST_F(KeptTextTest, KeptTextsDrawTheGlyphBlitsPixelsOnMemoryImages) {
  for (const FontCase& f : FontCases()) {
    SCOPED_TRACE(f.name);
    auto font = Make(f.script);
    if (f.scale != 1.0) font->SetScale(f.scale);
    for (const bool opaque : {true, false}) {
      SCOPED_TRACE(opaque ? "opaque target" : "translucent target");
      ExpectSamePixels(*font, [&] { return MemoryTarget(opaque); }, Bits);
    }
  }
}

struct SurfaceFormat {
  const char* name;
  platform::PixelFormat format;
};

// The glyph image is new for each display: its display-format data is
// made for the display that first draws it.
class KeptTextOnSurfaces : public KeptTextTest, public ::testing::WithParamInterface<SurfaceFormat> {};

TEST_P(KeptTextOnSurfaces, KeptTextsDrawTheGlyphBlitsPixels) {
  testing::TestDisplay t(GetParam().format);
  ASSERT_EQ(t.Init(true), 0);
  const std::vector<uint32_t> backdrop = Backdrop(true);
  auto surface = [&] {
    auto image = std::make_unique<DDImage>(&t.display);
    image->SetBits(backdrop.data(), kW, kH, true);
    EXPECT_TRUE(image->GenerateDDSurface());
    return image;
  };
  auto read = [](Image& image) {
    auto& d = dynamic_cast<DDImage&>(image);
    std::vector<uint32_t> px;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) px.push_back(d.surface->PixelAt(x, y));
    return px;
  };
  for (const FontCase& f : FontCases()) {
    SCOPED_TRACE(f.name);
    auto font = Make(f.script);
    if (f.scale != 1.0) font->SetScale(f.scale);
    ExpectSamePixels(*font, surface, read);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, KeptTextOnSurfaces,
                         ::testing::Values(SurfaceFormat{"X8R8G8B8", platform::PixelFormat::X8R8G8B8()},
                                           SurfaceFormat{"R5G6B5", platform::PixelFormat::R5G6B5()}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether a kept draw read the font's glyph image, that is drew glyph by
// glyph.
bool ReadsGlyphs(ImageFont& font, Graphics& g, const std::u16string& text, std::shared_ptr<KeptFontText>& keep) {
  font.EnsurePrepared();
  MemoryImage& glyphs = *font.activeLayers.front()->glyphImage;
  glyphs.drawn = 0;
  font.DrawStringKept(&g, 3, 14, text, Color(255, 128, 0), g.clipRect, keep);
  return glyphs.drawn != 0;
}

TEST_F(KeptTextTest, OnlyGlyphsApartInOneColourAreDrawnAsOnePicture) {
  auto target = MemoryTarget(true);
  Graphics g(target.get());
  for (const FontCase& f : FontCases()) {
    SCOPED_TRACE(f.name);
    auto font = Make(f.script);
    if (f.scale != 1.0) font->SetScale(f.scale);
    const bool onePicture = f.name == std::string("apart");
    std::shared_ptr<KeptFontText> keep;
    EXPECT_EQ(ReadsGlyphs(*font, g, u"ABCDEF", keep), !onePicture);
    EXPECT_EQ(ReadsGlyphs(*font, g, u"ABCDEF", keep), !onePicture);
  }
  // Inked pixels meeting decide, not rectangles: 'A' kerned by -4 towards
  // 'B' ends its ink four columns after B's begins; 'B' before 'A' does not.
  auto touching = Make(Layer("Main", "LayerSetKerningPairs Main ('AB') (-4);"));
  std::shared_ptr<KeptFontText> pair, reversed;
  EXPECT_TRUE(ReadsGlyphs(*touching, g, u"AB", pair));
  EXPECT_FALSE(ReadsGlyphs(*touching, g, u"BA", reversed));
  // Nor is a picture drawn where the context would not place the glyphs as
  // it does.
  Graphics scaled(target.get());
  scaled.scaleX = 2;
  EXPECT_TRUE(ReadsGlyphs(*touching, scaled, u"BA", reversed));
}

TEST_F(KeptTextTest, KeptPicturesAreRenewedWhenTheirTextColourOrGlyphsChange) {
  auto font = Make(Layer("Main"));
  std::shared_ptr<KeptFontText> keep;
  auto same = [&](const std::u16string& text, const Color& colour) {
    auto plain = MemoryTarget(true);
    auto kept = MemoryTarget(true);
    Graphics a(plain.get()), b(kept.get());
    font->DrawString(&a, 3, 14, text, colour, a.clipRect);
    font->DrawStringKept(&b, 3, 14, text, colour, b.clipRect, keep);
    return Bits(*plain) == Bits(*kept);
  };
  EXPECT_TRUE(same(u"ABC", Color(255, 128, 0)));
  EXPECT_TRUE(same(u"FED", Color(255, 128, 0)));
  EXPECT_TRUE(same(u"FED", Color(0, 128, 255, 200)));
  // New glyph pixels in the same image.
  for (int i = 0; i < kGlyphs * kCellW * kCellH; ++i)
    if (glyphs->GetBits()[i] >> 24 != 0) glyphs->GetBits()[i] ^= 0x00FF00FFu;
  glyphs->BitsChanged();
  EXPECT_TRUE(same(u"FED", Color(0, 128, 255, 200)));
  // Another size, and another font handed this one's keeping.
  font->SetScale(1.5);
  EXPECT_TRUE(same(u"FED", Color(0, 128, 255, 200)));
  auto other = Make(Layer("Main", "LayerSetSpacing Main 3;"));
  std::swap(font, other);
  EXPECT_TRUE(same(u"FED", Color(0, 128, 255, 200)));
  // What another kind of font left is replaced.
  struct Foreign : KeptFontText {};
  keep = std::make_shared<Foreign>();
  EXPECT_TRUE(same(u"ABC", Color(255, 128, 0)));
}

}  // namespace
}  // namespace Kivo
