/*
 * Runs descriptor scripts and metrics files through FontData and inspects the layers, character
 * map, default size and error popups that result. A Loaded object pairs one FontData with a fake
 * host that serves registered images and records popups. Scripts go in through Load, results are
 * read from the data's members, and failures are read from the host through LastError and
 * ErrorText. After a successful load the same FontData refuses another, so the cases start from
 * new objects.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "FontScratch.h"
#include "framework/fonts/FontData.h"
#include "framework/fonts/FontTestHost.h"

namespace Kivo {
namespace {

using testing::FontTestHost;

// A character's place in the font's character map.
constexpr unsigned char Index(char c) { return static_cast<unsigned char>(c); }

// No file is read from here, since the bytes are passed in. The path appears in the popup header,
// and its folder is where image names are resolved.
constexpr const char* kPath = "/fonts/test.txt";

// The last popup without its header, or "" when none was shown.
std::string LastError(const FontTestHost& host) {
  if (host.popups.empty()) return "";
  std::string m = host.popups.back();
  std::string header = std::string("Font Descriptor Error in ") + kPath + "\r\n";
  // A popup with another header comes back marked, so a comparison with the expected text fails
  // and shows what arrived.
  return m.rfind(header, 0) == 0 ? m.substr(header.size()) : "bad header: " + m;
}

// Only the error text of a popup (before " on Line ").
std::string ErrorText(const std::string& withoutHeader) {
  return withoutHeader.substr(0, withoutHeader.find(" on Line "));
}

// Holds one reference to the data and drops it in the destructor. Members are destroyed after the
// destructor's body, so the host is still there while the data is released.
struct Loaded {
  FontTestHost host;
  FontData* data = new FontData();
  Loaded() {
    host.AddImage("/fonts/glyphs.png", 100, 20);
    host.AddImage("/fonts/other.png", 50, 10);
    data->AddRef();
  }
  ~Loaded() { data->Release(); }
  // LoadScriptBytes is expected to return true even for a faulty script; whether the script was
  // accepted shows only in initialised, which is what this returns.
  bool Load(const std::string& script) {
    EXPECT_TRUE(data->LoadScriptBytes(&host, kPath, script));
    return data->initialised;
  }
  // Keys are upper case, whatever the script wrote. A missing layer throws instead of giving null.
  FontLayer* Layer(const char16_t* name) { return data->layerTable.at(name); }
};

TEST(FontDataTest, ErrorMessagesNameFileLineAndCommand) {
  Loaded f;
  EXPECT_FALSE(f.Load("CreateLayer Main;\n\n  Bogus 1 2"));
  ASSERT_EQ(f.host.popups.size(), 1u);
  EXPECT_EQ(LastError(f.host), "Unknown Command on Line 3:\r\n\r\nBogus 1 2");
  // A second load on the same data is refused only once initialised.
  Loaded g;
  EXPECT_TRUE(g.Load("CreateLayer Main"));
  // Here false means that the data was already initialised, and the layer named in the second
  // script is not added.
  EXPECT_FALSE(g.data->LoadScriptBytes(&g.host, kPath, "CreateLayer Other"));
  EXPECT_EQ(g.data->layers.size(), 1u);
  // Outside a command the message has no line part.
  g.data->Error(u"Outside");
  EXPECT_EQ(LastError(g.host), "Outside");
}

TEST(FontDataTest, NestingTooDeepIsReportedWithItsLine) {
  Loaded f;
  EXPECT_FALSE(f.Load("CreateLayer Main;\nDefine x " + std::string(5000, '(') + std::string(5000, ')')));
  EXPECT_EQ(ErrorText(LastError(f.host)), "List Nesting Too Deep");
  EXPECT_NE(LastError(f.host).find(" on Line 2:"), std::string::npos);
}

TEST(FontDataTest, NamesCannotGrowValuesWithoutBound) {
  std::string doubling = "Define a0 (1 1);";
  // Each name holds the previous one twice, so a1 has 4 elements, a2 has 8, and a39 would need
  // 2^40. The short script must be stopped by the size of its values, as its nesting stays
  // shallow.
  for (int i = 1; i < 40; ++i)
    doubling += "\nDefine a" + std::to_string(i) + " (a" + std::to_string(i - 1) + " a" + std::to_string(i - 1) + ");";
  Loaded f;
  EXPECT_FALSE(f.Load(doubling));
  EXPECT_EQ(ErrorText(LastError(f.host)), "List Too Large");
  std::string deepening = "Define a0 (1);";
  for (int i = 1; i < 200; ++i) deepening += "\nDefine a" + std::to_string(i) + " (a" + std::to_string(i - 1) + ");";
  Loaded g;
  EXPECT_FALSE(g.Load(deepening));
  EXPECT_EQ(LastError(g.host).substr(0, 33), "List Nesting Too Deep on Line 65:");
}

struct CommandCase {
  const char* script;
  const char* error;  // "" for success
};

TEST(FontDataTest, CommandErrors) {
  // Rules behind the less obvious rows: a bound name is not looked up where a plain number is
  // wanted; layer names ignore case; an image must be set before its map; colours need four parts
  // and offsets two. An image rectangle may touch the edge of the 100 x 20 image but not pass it,
  // so x 1 with width 100 is refused. The row with x 2147483647 and width 2 checks that the sum
  // does not overflow into an accepted value.
  const CommandCase cases[] = {
      {"createlayer a; LAYERSETASCENT a 3", ""},
      {"CreateLayer", "Invalid Number of Parameters"},
      {"Define 1x 2", "Invalid Paramater Type"},
      {"Define x (1 y)", "Unable to Dereference \"y\""},
      {"Define n 12; SetDefaultPointSize n", "Invalid Paramater Type"},
      {"CreateLayer a; LayerSetDrawMode a 2", "Invalid Paramater Type"},
      {"LayerSetAscent nope 3", "Invalid Paramater Type"},
      {"CreateLayer a; CreateLayer A", "Layer Already Exists"},
      {"CreateLayer a; CreateLayerFrom a a", "Layer Already Exists"},
      {"SetCharMap ('a' 'b') ('c')", "List Size Mismatch"},
      {"CreateLayer a; LayerSetImageMap a ('a') ((0 0 1 1))", "Layer image not set"},
      {"CreateLayer a; LayerSetImage a 'missing.png'", "Failed to Load Image"},
      {"CreateLayer a; LayerSetImage a 'glyphs.png'; LayerSetImageMap a ('a') ((0 0 100 20))", ""},
      {"CreateLayer a; LayerSetImage a 'glyphs.png'; LayerSetImageMap a ('a') ((1 0 100 20))",
       "Image rectangle out of bounds"},
      {"CreateLayer a; LayerSetImage a 'glyphs.png'; LayerSetImageMap a ('a') ((0 1 100 20))",
       "Image rectangle out of bounds"},
      {"CreateLayer a; LayerSetImage a 'glyphs.png'; LayerSetImageMap a ('a') ((-1 0 10 20))",
       "Image rectangle out of bounds"},
      {"CreateLayer a; LayerSetImage a 'glyphs.png'; LayerSetImageMap a ('a') ((50 0 -10 20))",
       "Image rectangle out of bounds"},
      {"CreateLayer a; LayerSetImage a 'glyphs.png'; LayerSetImageMap a ('a') ((2147483647 0 2 20))",
       "Image rectangle out of bounds"},
      {"CreateLayer a; LayerSetImage a 'glyphs.png'; LayerSetImageMap a ('a') ((0 0 1))", "Invalid Paramater Type"},
      {"CreateLayer a; LayerSetColorMult a (1 1 1)", "Invalid Paramater Type"},
      {"CreateLayer a; LayerSetOffset a (1 2 3)", "Invalid Paramater Type"},
      {"CreateLayer a; LayerSetCharWidths a ('ab') (1)", "Invalid Paramater Type"},
      {"CreateLayer a; LayerSetCharWidths a ('a' 'b') (1)", "List Size Mismatch"},
      {"CreateLayer a; LayerSetKerningPairs a ('abc') (1)", "Invalid Paramater Type"},
      {"CreateLayer a; LayerSetCharOffsets a ('a') ((1))", "Invalid Paramater Type"},
      {"CreateHorzSpanRectList r (0 0 1) (1 2)", "Invalid Paramater Type"},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.script);
    // A new object per row keeps layers and names from leaking into the next script.
    Loaded f;
    bool ok = f.Load(c.script);
    EXPECT_EQ(ok, c.error[0] == 0);
    // For a successful row both sides are empty, which also proves that no popup was shown.
    EXPECT_EQ(ErrorText(LastError(f.host)), c.error);
  }
}

TEST(FontDataTest, UndefinedLayerIsFollowedByInvalidParameter) {
  Loaded f;
  EXPECT_FALSE(f.Load("LayerSetSpacing ghost 1"));
  ASSERT_EQ(f.host.popups.size(), 2u);
  // LastError sees only the newest popup, so the header of the first is cut off here by skipping
  // past its line break.
  EXPECT_EQ(ErrorText(f.host.popups[0].substr(f.host.popups[0].find("\r\n") + 2)), "Undefined Layer");
  EXPECT_EQ(ErrorText(LastError(f.host)), "Invalid Paramater Type");
}

TEST(FontDataTest, CommandsBuildTheLayers) {
  Loaded f;
  // Order matters in this script: the image precedes its map, the widths come after the map and
  // replace the ones it gave, and Shadow is copied only once Main is complete.
  ASSERT_TRUE(f.Load(
      "# a two-layer font\n"
      "Define chars ('A' 'B' 'C');\n"
      "CreateHorzSpanRectList rects (0 0 100 20) (10 12 8);\n"
      "SetDefaultPointSize 14;\n"
      "CreateLayer Main;\n"
      "LayerSetImage Main 'glyphs.png';\n"
      "LayerSetDefaultHeight Main 99;\n"
      "LayerSetImageMap Main chars rects;\n"
      "LayerSetCharWidths Main chars (11 13 9);\n"
      "LayerSetCharOffsets Main ('B') ((1 -2));\n"
      "LayerSetKerningPairs Main ('AB' 'BA' 'zA') (-1 200 5);\n"
      "LayerSetCharOrders Main ('C') (-3);\n"
      "LayerSetColorMult Main (1 1 1 0.5);\n"
      "LayerSetColorAdd Main (0 0.5 0 0);\n"
      "LayerSetOffset Main (2 3);\n"
      "LayerSetSpacing Main 1; LayerSetAscent Main 15; LayerSetAscentPadding Main 2;\n"
      "LayerSetLineSpacingOffset Main -1; LayerSetBaseOrder Main 4; LayerSetDrawMode Main 1;\n"
      "LayerSetPointSize Main 12; LayerPointRange Main 10 20;\n"
      "LayerRequireTags Main ('bold'); LayerExcludeTags Main ('Thin' 'wide');\n"
      "CreateLayerFrom Shadow main;\n"
      "LayerSetDefaultHeight Shadow 7;\n"
      "CreateLayer Second; LayerSetImage Second 'glyphs.png';\n"
      "SetCharMap ('a' 'b') ('A' 'B');\n"));
  EXPECT_TRUE(f.host.popups.empty());
  FontData& d = *f.data;
  EXPECT_EQ(d.defaultPointSize, 14);
  EXPECT_EQ(d.charMap[Index('a')], 'A');
  // Characters not listed in SetCharMap keep mapping to themselves.
  EXPECT_EQ(d.charMap[Index('c')], 'c');
  // The spans lie side by side from the left edge of the area: widths 10, 12 and 8 start at x 0,
  // 10 and 22, with the height of the area.
  EXPECT_EQ(DescParserW::ElementToText(d.GetDefine(u"RECTS")), u"((0, 0, 10, 20), (10, 0, 12, 20), (22, 0, 8, 20))");
  FontLayer* main = f.Layer(u"MAIN");
  EXPECT_EQ(main->Char('A').imageRect, Rect(0, 0, 10, 20));
  EXPECT_EQ(main->Char('C').imageRect, Rect(22, 0, 8, 20));
  // 13 comes from LayerSetCharWidths; the rectangle of B is 12 wide.
  EXPECT_EQ(main->Char('B').width, 13);
  EXPECT_EQ(main->Char('B').offset.x, 1);
  EXPECT_EQ(main->Char('A').kerning.at(u'B'), -1);
  // Kerning is kept in a signed byte, so 200 becomes 200 - 256 = -56.
  EXPECT_EQ(main->Char('B').kerning.at(u'A'), -56);
  EXPECT_EQ(main->Char('C').order, -3);
  EXPECT_EQ(main->defaultHeight, 20);  // the image map replaced the earlier height
  // Colour parts are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and is stored as 127.
  EXPECT_EQ(main->colorMult, Color(255, 255, 255, 127));
  EXPECT_EQ(main->colorAdd, Color(0, 127, 0, 0));
  EXPECT_EQ(main->offset.x, 2);
  EXPECT_EQ(main->offset.y, 3);
  EXPECT_EQ(main->spacing, 1);
  EXPECT_EQ(main->ascent, 15);
  EXPECT_EQ(main->ascentPadding, 2);
  EXPECT_EQ(main->lineSpacingOffset, -1);
  EXPECT_EQ(main->baseOrder, 4);
  EXPECT_EQ(main->drawMode, 1);
  EXPECT_EQ(main->pointSize, 12);
  EXPECT_EQ(main->minPointSize, 10);
  EXPECT_EQ(main->maxPointSize, 20);
  // Tags are stored in upper case, whatever the script wrote.
  EXPECT_EQ(main->requiredTags, (std::vector<std::u16string>{u"BOLD"}));
  EXPECT_EQ(main->excludedTags, (std::vector<std::u16string>{u"THIN", u"WIDE"}));
  FontLayer* shadow = f.Layer(u"SHADOW");
  EXPECT_EQ(shadow->Char('A').imageRect, Rect(0, 0, 10, 20));
  // The copy has character blocks of its own but shares the image, so changing one layer's metrics
  // leaves the other alone.
  EXPECT_NE(shadow->Block(0), main->Block(0));
  EXPECT_EQ(shadow->image.GetImage(), main->image.GetImage());
  EXPECT_EQ(shadow->defaultHeight, 7);
  EXPECT_EQ(main->defaultHeight, 20);
  ASSERT_EQ(d.layers.size(), 3u);
  // The list keeps the order of creation, with Shadow between Main and Second.
  EXPECT_EQ(d.layers[1].get(), shadow);
  // Both layers naming the same file share one load.
  EXPECT_EQ(f.host.loads["/fonts/glyphs.png"], 1);
  EXPECT_EQ(f.Layer(u"SECOND")->image.GetImage(), main->image.GetImage());
}

TEST(FontDataTest, PerCharacterEntriesAfterABadOneStillApply) {
  Loaded f;
  EXPECT_FALSE(f.Load("SetCharMap ('a' 'bc' 'd') ('A' 'B' 'D')"));
  EXPECT_EQ(ErrorText(LastError(f.host)), "Invalid Paramater Type");
  // The two-character entry 'bc' fails the load, yet the entries before and after it are applied.
  EXPECT_EQ(f.data->charMap[Index('a')], 'A');
  EXPECT_EQ(f.data->charMap[Index('d')], 'D');
  // Kerning stops at a first character without metrics, and succeeds.
  Loaded g;
  // No widths or image map were given, so x has no metrics. The kerning command does not create a
  // block for it, as the null block shows.
  EXPECT_TRUE(g.Load("CreateLayer a; LayerSetKerningPairs a ('xy' 'AB') (3 4)"));
  EXPECT_EQ(g.Layer(u"A")->Block(0), nullptr);
  // It ends there with success even after a bad pair, and later pairs are
  // not applied.
  Loaded h;
  EXPECT_TRUE(h.Load("CreateLayer a; LayerSetKerningPairs a ('abc' 'xy' 'ab') (1 2 3)"));
  EXPECT_EQ(h.Layer(u"A")->Block(0), nullptr);
  EXPECT_TRUE(h.host.popups.empty());
}

TEST(FontDataTest, NumbersReadAsTheFrameworkReadsThem) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // Odd but accepted forms: a lone minus sign and a bare "0x" read as 0, and a negative
  // hexadecimal number is written "-x1F", with the minus sign in place of the zero, so "-0x1F" is
  // refused. Large values wrap: 4294967310 - 2^32 = 14.
  const Case cases[] = {
      {"14", true, 14},  {"0x1F", true, 31},      {"-x1F", true, -31}, {"-", true, 0},
      {"0x", true, 0},   {"4294967310", true, 14}, {"12a", false, 0},  {"-0x1F", false, 0},
  };
  for (const Case& c : cases) {
    Loaded f;
    EXPECT_EQ(f.Load(std::string("SetDefaultPointSize ") + c.text), c.ok) << c.text;
    if (c.ok)
      EXPECT_EQ(f.data->defaultPointSize, c.value) << c.text;
    else
      EXPECT_EQ(ErrorText(LastError(f.host)), "Invalid Paramater Type") << c.text;
  }
  // Reals alike: a lone minus sign reads as 0.
  Loaded g;
  EXPECT_TRUE(g.Load("CreateLayer a; LayerSetColorMult a (1 0.5 1 -)"));
  EXPECT_EQ(g.Layer(u"A")->colorMult, Color(255, 127, 255, 0));
}

TEST(FontDataTest, LayerImagesResolveAgainstTheDescriptorsFolder) {
  struct Case {
    const char* file;
    const char* loaded;
  };
  // A leading "./" or "../" is resolved against the folder "/fonts", but a ".." further inside the
  // path is left as it stands. Such a name therefore loads and caches under a different key than
  // the plain path.
  const Case cases[] = {
      {"glyphs.png", "/fonts/glyphs.png"},
      {"./glyphs.png", "/fonts/glyphs.png"},
      {"../shared/atlas.png", "/shared/atlas.png"},
      {"sub/../glyphs.png", "/fonts/sub/../glyphs.png"},
  };
  for (const Case& c : cases) {
    Loaded f;
    f.host.AddImage("/shared/atlas.png", 8, 8);
    f.host.AddImage("/fonts/sub/../glyphs.png", 8, 8);
    EXPECT_TRUE(f.Load(std::string("CreateLayer a; LayerSetImage a '") + c.file + "'")) << c.file;
    // Indexing the map with a path that was not requested yields 0, so a wrongly resolved name
    // fails here.
    EXPECT_EQ(f.host.loads[c.loaded], 1) << c.file;
    EXPECT_EQ(f.data->imageCache.count(c.loaded), 1u) << c.file;
  }
}

// Writes a metrics file and returns its path.
std::string WriteMetrics(const std::string& name, const std::string& text) {
  std::string path = ::testing::FontScratchDir() + name;
  // The stream closes when the function returns, so callers can load the file at once. They also
  // remove it.
  std::ofstream out(path, std::ios::binary);
  out << text;
  return path;
}

TEST(FontDataTest, MetricsStrips) {
  MemoryImage strip;
  // 30 x 12 pixels: the width limits the sum of the glyph widths, and the height becomes the glyph
  // height.
  strip.Create(30, 12);
  {
    FontData* d = new FontData();
    d->AddRef();
    // The first line gives the width of the space and the ascent, and each later line a character
    // and its width. Glyphs follow each other in the strip in file order: a at 0 to 5, b at 5 to
    // 12, A at 12 to 15.
    std::string path = WriteMetrics("metrics_lower.txt", "4 10\na 5\nb 7\nA 3\n");
    EXPECT_TRUE(d->LoadFromMetrics(&strip, path));
    EXPECT_TRUE(d->initialised);
    FontLayer* layer = d->layers[0].get();
    EXPECT_EQ(layer->ascent, 10);
    EXPECT_EQ(layer->defaultHeight, 12);
    EXPECT_EQ(layer->Char(' ').width, 4);
    EXPECT_EQ(layer->Char('b').imageRect, Rect(5, 0, 7, 12));
    EXPECT_EQ(layer->Char('A').imageRect, Rect(12, 0, 3, 12));
    EXPECT_EQ(d->charMap[Index('B')], 'b');  // missing capital maps to the small letter
    EXPECT_EQ(d->charMap[Index('A')], 'A');  // both present
    EXPECT_EQ(d->charMap[Index('a')], 'a');
    // As with scripts, data that is already initialised refuses a second load.
    EXPECT_FALSE(d->LoadFromMetrics(&strip, path));
    d->Release();
    std::remove(path.c_str());
  }
  {
    FontData d;
    std::string path = WriteMetrics("metrics_upper.txt", "4 10\nQ 5");
    EXPECT_TRUE(d.LoadFromMetrics(&strip, path));
    // The mapping works the other way too: with only the capital present, the small letter maps to
    // it.
    EXPECT_EQ(d.charMap[Index('q')], 'Q');
    std::remove(path.c_str());
  }
  {
    FontData d;
    // The first line alone is enough; characters without an entry then measure 0.
    std::string path = WriteMetrics("metrics_blank.txt", "6 9");
    EXPECT_TRUE(d.LoadFromMetrics(&strip, path));
    EXPECT_EQ(d.layers[0]->Char(' ').width, 6);
    EXPECT_EQ(d.layers[0]->ascent, 9);
    EXPECT_EQ(d.layers[0]->Char('a').width, 0);
    std::remove(path.c_str());
  }
  {
    FontData d;
    EXPECT_FALSE(d.LoadFromMetrics(&strip, "/nonexistent/metrics.txt"));
    // A missing file leaves the data uninitialised.
    EXPECT_FALSE(d.initialised);
  }
}

TEST(FontDataTest, MetricsGlyphsOutsideTheStripAreRefused) {
  MemoryImage strip;
  strip.Create(30, 12);
  // The right edge is at 30: 10 + 20 reaches it and is accepted, 10 + 21 is not. In the last row
  // adding the next width would overflow an int, so it must be refused before a sum can wrap back
  // into range.
  const std::pair<const char*, bool> cases[] = {
      {"4 10\na 10\nb 20\n", true},   // reaches exactly the right edge
      {"4 10\na 10\nb 21\n", false},  // one pixel past it
      {"4 10\na -5\n", false},        // a negative width
      {"4 10\na 2147483647\nb 1\n", false},
  };
  for (const auto& [text, ok] : cases) {
    SCOPED_TRACE(text);
    FontData d;
    std::string path = WriteMetrics("metrics_bounds.txt", text);
    EXPECT_EQ(d.LoadFromMetrics(&strip, path), ok);
    EXPECT_EQ(d.initialised, ok);
    if (!ok) {
      // The reason is kept as error text, which is how a caller without a font host can read it.
      EXPECT_EQ(d.GetErrorText(), u"Image rectangle out of bounds");
    }
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace Kivo
