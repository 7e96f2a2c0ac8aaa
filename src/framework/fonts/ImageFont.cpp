/*
 * Measures and draws text from glyph images. Prepare picks the layers of the font data that fit
 * the point size and tags and gives each an ActiveFontLayer; changing size, scale or tags just
 * marks the font unprepared, and the next measuring or drawing call rebuilds. Drawing first places
 * glyph records in one pool shared by all fonts, under its lock, then blits them chain by chain in
 * draw order. DrawStringKept adds a cache on top: one picture per text, good while the font's
 * generation and its glyph images' change counts stay the same, with glyph by glyph drawing as the
 * fallback.
 */
#include "framework/fonts/ImageFont.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <mutex>
#include <typeinfo>
#include <utility>

#include "framework/display/DDImage.h"
#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontData.h"
#include "framework/fonts/FontHost.h"
#include "framework/fonts/FontText.h"
#include "framework/graphics/Graphics.h"
#include "platform/text/CodePage.h"

namespace Kivo {

namespace {

// The glyph draws of one call, chained per draw order.
struct GlyphDraw {
  MemoryImage* image;
  int x, y;
  Rect source;
  int drawMode;
  Color color;
  // Index in the pool's records of the next glyph in the same chain, -1 at the end.
  int next;
};

// The chains are empty (-1) between draws: a draw empties the ones it used.
struct DrawPool {
  DrawPool() {
    std::fill(std::begin(first), std::end(first), -1);
    std::fill(std::begin(last), std::end(last), -1);
  }
  std::mutex lock;
  GlyphDraw records[ImageFont::MaxGlyphDraws];
  // Record indices of each chain's head and tail. The tail lets a glyph be appended in one step,
  // so glyphs of equal order keep the order they were placed in.
  int first[256];
  int last[256];
};

// The lowest and highest chain a draw used, emptied again when it ends.
struct UsedChains {
  DrawPool& pool;
  // Low above high means no chain was used, so the clean-up loop then runs zero times.
  int low = 256;
  int high = -1;
  void Use(int chain) {
    low = std::min(low, chain);
    high = std::max(high, chain);
  }
  ~UsedChains() {
    for (int chain = low; chain <= high; ++chain) pool.first[chain] = pool.last[chain] = -1;
  }
};

// The pool is built on the first call, which the language makes safe across threads, and lives
// until the program ends.
DrawPool& Pool() {
  static DrawPool pool;
  return pool;
}

FontHost* HostOf(const FontData* data) { return data->host ? data->host : GetFontHost(); }

// Character code after the character map; narrow codes stay in block 0.
int MapCode(const FontData* data, int code, bool narrow) {
  // The map covers codes below 256 only, but its result is not limited here. For narrow text a
  // result of 0x410 would be cut to 0x10.
  if (code < 256) code = data->charMap[code];
  return narrow ? (code & 0xFF) : code;
}

// The character's data in a layer: its block, else block 0; null for neither.
const CharData* Lookup(const FontLayer* layer, int code, int* block) {
  int b = (code >> 8) & 0xFF;
  // The low byte of the code is kept on fallback: with block 4 missing, 0x441 reads entry 0x41 of
  // block 0. The block chosen is handed back so that the caller can take the glyph rectangle from
  // the same place.
  if (!layer->Block(b)) b = 0;
  const CharData* blockData = layer->Block(b);
  if (!blockData) return nullptr;
  if (block) *block = b;
  return &blockData[code & 0xFF];
}

// Truncates toward zero: 7.9 gives 7 and -7.9 gives -7. Values outside int, and NaN, which fails
// both comparisons, give 0, since casting them would be undefined.
int Cut(double v) {
  if (!(v > -2147483648.0 && v < 2147483647.0)) return 0;
  return static_cast<int>(v);
}

}  // namespace

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : baseLayer(other.baseLayer), glyphImage(other.glyphImage), ownsImage(other.ownsImage) {
  // A scaled image is deleted by the layer that owns it, so a copy needs its own; a borrowed image
  // is simply shared.
  if (ownsImage && glyphImage) glyphImage = HostOf(baseLayer->owner)->CopyImage(glyphImage);
  for (int i = 0; i < 256; ++i) {
    if (!other.rects[i]) continue;
    rects[i] = std::make_unique<Rect[]>(256);
    std::copy(other.rects[i].get(), other.rects[i].get() + 256, rects[i].get());
  }
}

ActiveFontLayer::~ActiveFontLayer() {
  if (ownsImage) delete glyphImage;
}

// When loading fails, Prepare returns early and no active layers exist: the font then measures 0
// and draws nothing. Being called from a constructor, Prepare here is this class's version even
// for a derived font.
ImageFont::ImageFont(FontHost* host, const std::string& descriptorPath) : fontData(new FontData()) {
  fontData->AddRef();
  fontData->LoadScript(host, descriptorPath);
  pointSize = fontData->defaultPointSize;
  Prepare();
  prepared = true;
}

ImageFont::ImageFont(MemoryImage* image, const std::string& metricsPath) : fontData(new FontData()) {
  fontData->AddRef();
  fontData->LoadFromMetrics(image, metricsPath);
  pointSize = fontData->defaultPointSize;
  Prepare();
  prepared = true;
}

// Nothing is loaded, so the data is marked initialised by hand. The font stays unprepared, and its
// active layer is built on first use.
ImageFont::ImageFont(MemoryImage* image) : fontData(new FontData()) {
  fontData->AddRef();
  fontData->initialised = true;
  pointSize = fontData->defaultPointSize;
  FontLayer* layer = fontData->AddLayer(u"", std::make_unique<FontLayer>(fontData));
  layer->image = image;
  if (image) {
    // The layer's own height stays 0, which makes Prepare take defaultHeight instead. An ascent of
    // the full height sets the image's top that far above the baseline.
    layer->defaultHeight = image->GetHeight();
    layer->ascent = image->GetHeight();
  }
}

// The font data is shared by reference count, while active layers are copied only if they are
// current; otherwise the copy builds its own on first use. The generation is left out of the list
// on purpose of its initializer: the copy gets a new one, so texts kept for the other font do not
// fit it.
ImageFont::ImageFont(const ImageFont& other)
    : Font(other),
      fontData(other.fontData),
      pointSize(other.pointSize),
      tags(other.tags),
      prepared(other.prepared),
      scale(other.scale) {
  fontData->AddRef();
  if (prepared)
    for (const auto& layer : other.activeLayers) activeLayers.push_back(std::make_unique<ActiveFontLayer>(*layer));
}

ImageFont::~ImageFont() {
  // Active layers point into the data's layers, so they go before the reference to the data is
  // given up.
  activeLayers.clear();
  fontData->Release();
}

Font* ImageFont::Duplicate() { return new ImageFont(*this); }

// Counts from 1 across all fonts, so a new KeptGlyphs, whose generation is 0, fits none of them.
uint64_t ImageFont::NewGeneration() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

// Rebuilds the active layers and the font's overall metrics. It leaves the prepared flag to its
// callers, and renews the generation even when there is no data to prepare.
void ImageFont::Prepare() {
  generation_ = NewGeneration();
  if (!fontData->initialised) return;
  activeLayers.clear();
  ascent = ascentPadding = height = lineSpacingOffset = 0;
  bool first = true;
  for (const auto& owned : fontData->layers) {
    FontLayer* layer = owned.get();
    // Both limits are inclusive, and a maximum of -1 means no upper limit. With limits 10 and 14,
    // sizes 10 to 14 pass.
    if (pointSize < layer->minPointSize) continue;
    if (layer->maxPointSize != -1 && layer->maxPointSize < pointSize) continue;
    // A layer needs all its required tags among the font's tags and none of its excluded ones. The
    // comparison is exact, and AddTag stores tags in upper case.
    bool tagsMatch = true;
    for (const auto& t : layer->requiredTags)
      if (std::find(tags.begin(), tags.end(), t) == tags.end()) tagsMatch = false;
    for (const auto& t : tags)
      if (std::find(layer->excludedTags.begin(), layer->excludedTags.end(), t) != layer->excludedTags.end())
        tagsMatch = false;
    if (!tagsMatch) continue;

    auto active = std::make_unique<ActiveFontLayer>();
    active->baseLayer = layer;
    // Sizes are multiplied by f / s. A layer with a point size of 20 in a font of size 30 at scale
    // 1 has f = 30 and s = 20, so a glyph 10 wide becomes 15. A layer without a point size follows
    // the scale alone.
    double s = 1, f = scale;
    if (scale != 1.0 || (layer->pointSize != 0 && layer->pointSize != pointSize)) {
      if (layer->pointSize != 0) {
        s = layer->pointSize;
        f = pointSize * scale;
      }
      MemoryImage* image = HostOf(fontData)->CreateMemoryImage();
      active->glyphImage = image;
      active->ownsImage = true;
      // The scaled glyphs stand side by side in one row: widths 5 and 7 get x = 0 and x = 5 in an
      // image 12 wide. The rectangles come first because the image's size is known only after all
      // of them.
      int x = 0, tallest = 0;
      for (int b = 0; b < 256; ++b) {
        const CharData* block = layer->Block(b);
        if (!block) continue;
        active->rects[b] = std::make_unique<Rect[]>(256);
        for (int j = 0; j < 256; ++j) {
          int w = std::max(0, Cut(f * block[j].imageRect.width / s));
          int h = std::max(0, Cut(f * block[j].imageRect.height / s));
          active->rects[b][j] = Rect(x, 0, w, h);
          tallest = std::max(tallest, h);
          x += w;
        }
      }
      image->Create(x, tallest);
      // Without a source image or any glyph area nothing is painted, but the rectangles and the
      // metrics below are still set.
      if (MemoryImage* source = layer->image.GetImage(); source && x > 0 && tallest > 0) {
        Graphics g(image);
        for (int b = 0; b < 256; ++b) {
          const CharData* block = layer->Block(b);
          if (!block) continue;
          for (int j = 0; j < 256; ++j) {
            const Rect& dest = active->rects[b][j];
            if (dest.width > 0 && dest.height > 0 && block[j].imageRect.width > 0 && block[j].imageRect.height > 0)
              g.DrawImage(source, dest, block[j].imageRect);
          }
        }
      }
      image->Palletize();
    } else {
      // At its natural size the layer's own image is borrowed, with ownsImage left false. The
      // rectangles are copied so that drawing looks them up the same way in both cases.
      active->glyphImage = layer->image.GetImage();
      for (int b = 0; b < 256; ++b) {
        const CharData* block = layer->Block(b);
        if (!block) continue;
        active->rects[b] = std::make_unique<Rect[]>(256);
        for (int j = 0; j < 256; ++j) active->rects[b][j] = block[j].imageRect;
      }
    }
    auto metric = [&](int v) { return Cut(v * f / s); };
    ascent = std::max(ascent, metric(layer->ascent));
    height = std::max(height, metric(layer->height != 0 ? layer->height : layer->defaultHeight));
    int padding = metric(layer->ascentPadding), spacingOffset = metric(layer->lineSpacingOffset);
    // The font takes the smallest padding and the largest spacing offset of its layers. The first
    // layer sets both, because starting from 0 would hold the padding at 0 or below and hide
    // negative offsets.
    ascentPadding = first ? padding : std::min(ascentPadding, padding);
    lineSpacingOffset = first ? spacingOffset : std::max(lineSpacingOffset, spacingOffset);
    first = false;
    activeLayers.push_back(std::move(active));
  }
}

void ImageFont::EnsurePrepared() {
  if (!prepared) Prepare();
  prepared = true;
}

template <typename Code>
int ImageFont::WidthKern(Code cIn, Code pIn, bool narrow) {
  EnsurePrepared();
  int c = MapCode(fontData, static_cast<int>(cIn), narrow);
  int p = pIn ? MapCode(fontData, static_cast<int>(pIn), narrow) : 0;
  int best = 0;
  for (const auto& active : activeLayers) {
    const FontLayer* layer = active->baseLayer;
    const CharData* cd = Lookup(layer, c, nullptr);
    if (!cd) continue;
    int k = 0;
    if (p) {
      if (const CharData* pd = Lookup(layer, p, nullptr)) {
        // A pair's kerning is stored with its first character, under the code of the second.
        auto it = pd->kerning.find(static_cast<char16_t>(c));
        if (it != pd->kerning.end()) k = it->second;
      }
    }
    int width, extra = 0;
    if (layer->pointSize != 0) {
      double factor = pointSize * scale / layer->pointSize;
      width = Cut(cd->width * factor);
      if (p) extra = Cut((k + layer->spacing) * factor);
    } else {
      width = Cut(cd->width * scale);
      if (p) extra = Cut((k + layer->spacing) * scale);
    }
    best = std::max(best, width + extra);
  }
  return best;
}

int ImageFont::CharWidthKern(char16_t c, char16_t previous) { return WidthKern<char16_t>(c, previous, false); }
int ImageFont::CharWidth(char16_t c) { return CharWidthKern(c, 0); }

// Each character is measured together with the one before it, so the first adds its bare advance
// and every later one adds its pair's kerning and spacing too.
int ImageFont::StringWidth(const std::u16string& text) {
  int width = 0;
  char16_t previous = 0;
  for (char16_t c : text) {
    width += CharWidthKern(c, previous);
    previous = c;
  }
  return width;
}

int ImageFont::CharWidthKernNarrow(char c, char previous) {
  // The casts keep bytes above 0x7F from turning negative where char is signed: 0xE0 must reach
  // the character map as 224, not -32.
  return WidthKern<unsigned char>(static_cast<unsigned char>(c), static_cast<unsigned char>(previous), true);
}
int ImageFont::CharWidthNarrow(char c) { return CharWidthKernNarrow(c, 0); }

int ImageFont::StringWidthNarrow(const std::string& text) {
  int width = 0;
  char previous = 0;
  for (char c : text) {
    width += CharWidthKernNarrow(c, previous);
    previous = c;
  }
  return width;
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                           const Rect& clipRect) {
  DrawStringEx(g, x, y, text, color, clipRect, nullptr, nullptr);
}

void ImageFont::DrawStringNarrow(Graphics* g, int x, int y, const std::string& text, const Color& color,
                                 const Rect& clipRect) {
  DrawStringExNarrow(g, x, y, text, color, clipRect, nullptr, nullptr);
}

void ImageFont::DrawStringEx(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                             const Rect&, std::vector<Rect>* drawnAreas, int* width) {
  Draw(g, x, y, text, color, drawnAreas, width, false);
}

void ImageFont::DrawStringExNarrow(Graphics* g, int x, int y, const std::string& text, const Color& color,
                                   const Rect&, std::vector<Rect>* drawnAreas, int* width) {
  Draw(g, x, y, text, color, drawnAreas, width, true);
}

const std::u16string& ImageFont::NoColorChars() {
  if (noColorRead_) return noColor_;
  // Set before the reading, so an empty list also counts as read and later draws do not look it up
  // again.
  noColorRead_ = true;
  std::u16string noColor = GetDefine("nocolorcharlist");
  if (auto open = noColor.find(u'('); open != std::u16string::npos) noColor.erase(open, 1);
  if (auto close = noColor.rfind(u')'); close != std::u16string::npos) noColor.erase(close, 1);
  std::u16string kept;
  size_t commaAt = std::u16string::npos;
  for (size_t i = 0; i < noColor.size(); ++i) {
    // Single commas separate entries, while a doubled one stands for the comma itself. From
    // "1,2,,,3" the kept text is "123" with commaAt = 2, which becomes "12,3".
    if (noColor[i] == u',') {
      if (i + 1 < noColor.size() && noColor[i + 1] == u',') commaAt = kept.size();
      continue;
    }
    kept += noColor[i];
  }
  // The position counts characters of kept, spaces included, so the comma goes in before the
  // spaces are dropped.
  if (commaAt != std::u16string::npos) kept.insert(commaAt, 1, u',');
  noColor_.clear();
  for (char16_t c : kept)
    if (c != u' ') noColor_ += c;
  return noColor_;
}

// The glyph draws of one text in the pool, chained per draw order; the
// caller holds the pool's lock.
struct ImageFont::Layout {
  // The chains are emptied when the layout is destroyed, so it must end before the lock is
  // released.
  explicit Layout(DrawPool& p) : pool(p), chains{p} {}
  DrawPool& pool;
  UsedChains chains;
  // Number of records filled, which is also the index of the next free one.
  int used = 0;

  // Visits low chains first and each chain from its head, so glyphs of a higher draw order are
  // painted over those of a lower one.
  template <typename Each>
  void ForEach(Each each) const {
    for (int chain = chains.low; chain <= chains.high; ++chain)
      for (int r = pool.first[chain]; r >= 0; r = pool.records[r].next) each(pool.records[r]);
  }
};

// Fills the pool without drawing. Every layer places its glyph for a character from the same pen
// position, and the pen then moves on by the widest layer's advance. The active layers must be
// current, and the pool's chains empty, on entry.
template <typename Text>
void ImageFont::Lay(Layout& layout, int x, int y, const Text& text, const Color& color,
                    std::vector<Rect>* drawnAreas, int* width, bool narrow) {
  DrawPool& pool = layout.pool;
  const std::u16string& noColor = NoColorChars();
  int pen = x;
  int& used = layout.used;
  bool full = false;
  for (size_t i = 0; i < text.size() && !full; ++i) {
    int c = MapCode(fontData, static_cast<int>(static_cast<std::make_unsigned_t<typename Text::value_type>>(text[i])),
                    narrow);
    int n = 0;
    if (i + 1 < text.size())
      n = MapCode(fontData, static_cast<int>(static_cast<std::make_unsigned_t<typename Text::value_type>>(text[i + 1])),
                  narrow);
    // The mapped code is what is looked up in the list. A listed character is drawn with white, so
    // it keeps its glyph's own colours and takes only the alpha of the text colour.
    const bool plain = noColor.find(static_cast<char16_t>(c)) == std::u16string::npos;
    int end = pen;
    for (const auto& active : activeLayers) {
      const FontLayer* layer = active->baseLayer;
      int block = 0;
      const CharData* cd = Lookup(layer, c, &block);
      if (!cd) continue;
      int layerX = pen;
      double t = scale;
      if (layer->pointSize != 0) t = scale * pointSize / layer->pointSize;
      int k = 0;
      if (n) {
        auto it = cd->kerning.find(static_cast<char16_t>(n));
        if (it != cd->kerning.end()) k = it->second;
      }
      int destX, destY, advance, extra = 0;
      // Unscaled layers use plain integers. Otherwise each sum is scaled and then truncated: with
      // y = 100, ascent 20, no offsets and t = 1.5, the glyph's top lands at 100 - 30 = 70.
      if (t == 1) {
        destX = layerX + layer->offset.x + cd->offset.x;
        destY = y + layer->offset.y + cd->offset.y - layer->ascent;
        advance = cd->width;
        if (n) extra = k + layer->spacing;
      } else {
        destX = layerX + Cut(t * (layer->offset.x + cd->offset.x));
        destY = y - Cut(t * (layer->ascent - layer->offset.y - cd->offset.y));
        advance = Cut(t * cd->width);
        if (n) extra = Cut(t * (k + layer->spacing));
      }
      // Multiplies, then adds, then caps at 255: a text value of 128 with multiplier 255 and
      // addition 10 gives 138.
      auto channel = [](int text, int mult, int add) { return std::min(255, text * mult / 255 + add); };
      Color glyphColor(255, 255, 255, channel(color.alpha, layer->colorMult.alpha, layer->colorAdd.alpha));
      if (plain) {
        glyphColor.red = channel(color.red, layer->colorMult.red, layer->colorAdd.red);
        glyphColor.green = channel(color.green, layer->colorMult.green, layer->colorAdd.green);
        glyphColor.blue = channel(color.blue, layer->colorMult.blue, layer->colorAdd.blue);
      }
      // Shifts signed orders into the 256 chains: 0 goes to chain 128 and -128 to chain 0. Orders
      // beyond either end share the outermost chain.
      int chain = std::clamp(layer->baseOrder + cd->order + 128, 0, 255);
      // A full pool ends the text here. Glyphs already placed are still drawn, but the pen does
      // not move past the unfinished character, so the reported width leaves it out.
      if (used >= MaxGlyphDraws) {
        full = true;
        break;
      }
      GlyphDraw& record = pool.records[used];
      const Rect* glyph = active->GlyphRect(block, c & 0xFF);
      record = GlyphDraw{active->glyphImage, destX, destY, glyph ? *glyph : Rect(), layer->drawMode, glyphColor, -1};
      // Marks the chain before it is filled, so that the clean-up covers it.
      layout.chains.Use(chain);
      if (pool.last[chain] < 0) pool.first[chain] = used;
      else pool.records[pool.last[chain]].next = used;
      pool.last[chain] = used;
      ++used;
      // One rectangle is reported per character and layer, including empty ones for blank glyphs.
      if (drawnAreas) drawnAreas->push_back(Rect(destX, destY, record.source.width, record.source.height));
      layerX += advance + extra;
      // As end starts at the pen, a negative advance cannot move the text backwards.
      end = std::max(end, layerX);
    }
    if (!full) pen = end;
  }
  if (width) *width = pen - x;
}

template <typename Text>
void ImageFont::Draw(Graphics* g, int x, int y, const Text& text, const Color& color, std::vector<Rect>* drawnAreas,
                     int* width, bool narrow) {
  DrawPool& pool = Pool();
  // Taken before the layout is made, so the layout, destroyed first, empties its chains while the
  // lock is still held. The mutex is not recursive: nothing called below may draw text through
  // this class on the same thread.
  std::lock_guard<std::mutex> hold(pool.lock);
  Layout layout(pool);
  // Cleared before the early return, so a font without data reports no areas rather than those of
  // an earlier call.
  if (drawnAreas) drawnAreas->clear();
  if (!fontData->initialised) {
    if (width) *width = 0;
    return;
  }
  EnsurePrepared();
  const bool colorize = g->GetColorizeImages();
  g->SetColorizeImages(true);
  Lay(layout, x, y, text, color, drawnAreas, width, narrow);

  const Color saved = g->GetColor();
  layout.ForEach([g](const GlyphDraw& record) {
    // The mode is read and put back around each glyph, so a layer with mode -1 is drawn with the
    // mode the caller had set.
    int mode = g->GetDrawMode();
    if (record.drawMode != -1) g->SetDrawMode(record.drawMode);
    g->SetColor(record.color);
    if (record.image) g->DrawImage(record.image, record.x, record.y, record.source);
    g->SetDrawMode(mode);
  });
  g->SetColor(saved);
  g->SetColorizeImages(colorize);
}

// One text of one font in one colour: its glyphs gathered into one picture,
// or a note that they draw nothing, or that they are drawn one by one.
class ImageFont::KeptGlyphs : public KeptFontText {
 public:
  enum class Form { Glyphs, Nothing, Picture };

  // The generation is compared first because a rebuild may have deleted the images in sources;
  // their counts are read only once it matches.
  bool Fits(uint64_t fontGeneration, const std::u16string& t, const Color& c) const {
    if (generation != fontGeneration || color != c || text != t) return false;
    for (const auto& [image, count] : sources)
      if (image->bitsChangedCount != count) return false;
    return true;
  }

  uint64_t generation = 0;
  std::u16string text;
  Color color;
  // The glyph images read and their change counts then.
  std::vector<std::pair<const MemoryImage*, int>> sources;
  Form form = Form::Glyphs;
  std::unique_ptr<MemoryImage> picture;
  // The picture's corner from the baseline start.
  int dx = 0, dy = 0;
  // The colour and draw mode every glyph is drawn with.
  Color glyphColor;
  int drawMode = -1;
};

namespace {

// An image whose pixels are read and blended the same whichever picture
// they come from: a memory or surface image of its own, without the
// volatile road, and with translucent pixels (an image without any may be
// handed whole to the platform's blitter, which does not skip transparent
// pixels).
bool PlainGlyphImage(MemoryImage* image) {
  if (image == nullptr || image->parent != nullptr || image->isVolatile) return false;
  // Exact types are compared, so a class derived from either, which could draw in its own way, is
  // turned down.
  if (typeid(*image) != typeid(MemoryImage) && typeid(*image) != typeid(DDImage)) return false;
  image->CommitBits();
  return image->hasAlpha;
}

// Targets whose blits blend each pixel by itself, whatever picture it came
// from: memory images, and surface images when the screen is not drawn in 3D.
bool PixelwiseTarget(Image* target) {
  if (target == nullptr) return false;
  if (typeid(*target) == typeid(MemoryImage)) return true;
  if (typeid(*target) == typeid(DDImage)) return !static_cast<DDImage*>(target)->IsScreenIn3D();
  return false;
}

// Pictures bigger than this are not kept.
constexpr long long kMostKeptPixels = 1 << 20;

}  // namespace

void ImageFont::Keep(KeptGlyphs& kept, const std::u16string& text, const Color& color) {
  kept.generation = generation_;
  kept.text = text;
  kept.color = color;
  kept.sources.clear();
  for (const auto& active : activeLayers)
    if (active->glyphImage) kept.sources.emplace_back(active->glyphImage, active->glyphImage->bitsChangedCount);
  // The starting answer is glyph by glyph. Each early return below leaves it in place along with
  // the key just stored, so a text that cannot be gathered is not tried again on every draw.
  kept.form = KeptGlyphs::Form::Glyphs;
  kept.picture.reset();

  DrawPool& pool = Pool();
  std::lock_guard<std::mutex> hold(pool.lock);
  Layout layout(pool);
  // Laid out from (0, 0), so every position below is an offset from the baseline start and the
  // result serves any place on the target.
  Lay(layout, 0, 0, text, color, nullptr, nullptr, false);

  // The glyphs that draw anything, all of one colour and draw mode from
  // whole rectangles of plain images.
  bool first = true, keepable = true;
  Rect box;
  // First pass: checks that the glyphs can share a picture and grows the box around them. Once
  // keepable is false, the remaining records are passed over.
  layout.ForEach([&](const GlyphDraw& record) {
    if (!keepable || record.image == nullptr) return;
    const Rect& s = record.source;
    if (s.width < 1 || s.height < 1) return;
    // Widened so that the sum cannot overflow an int.
    if (record.image->GetWidth() < static_cast<long long>(s.x) + s.width ||
        record.image->GetHeight() < static_cast<long long>(s.y) + s.height)
      return;  // a rectangle beyond its image is not drawn
    if (s.x < 0 || s.y < 0 || !PlainGlyphImage(record.image)) {
      keepable = false;
      return;
    }
    const Rect at(record.x, record.y, s.width, s.height);
    if (first) {
      kept.glyphColor = record.color;
      kept.drawMode = record.drawMode;
      box = at;
      first = false;
      return;
    }
    // The picture is blitted once, with one colour and one mode. A text mixing listed and ordinary
    // characters in a colour other than white therefore stays glyph by glyph.
    if (record.color != kept.glyphColor || record.drawMode != kept.drawMode) keepable = false;
    const long long left = std::min(box.x, at.x), top = std::min(box.y, at.y);
    const long long right = std::max(static_cast<long long>(box.x) + box.width, static_cast<long long>(at.x) + at.width);
    const long long bottom =
        std::max(static_cast<long long>(box.y) + box.height, static_cast<long long>(at.y) + at.height);
    // Checked before the casts below, while the sides are still in 64 bits.
    if ((right - left) * (bottom - top) > kMostKeptPixels) {
      keepable = false;
      return;
    }
    box = Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
               static_cast<int>(bottom - top));
  });
  if (!keepable) return;
  if (first) {
    kept.form = KeptGlyphs::Form::Nothing;
    return;
  }
  // The first glyph returns before the check inside the loop, so a text with a single huge glyph
  // is caught here.
  if (static_cast<long long>(box.width) * box.height > kMostKeptPixels) return;

  // Each glyph's pixels that show; two glyphs showing at one pixel blend
  // there in turn, which one picture cannot give.
  auto picture = std::make_unique<MemoryImage>(kept.sources.empty() ? nullptr : kept.sources.front().first->app);
  picture->Create(box.width, box.height);
  uint32_t* into = picture->GetBits();
  if (into == nullptr) return;
  // Alpha 0 marks a pixel no glyph has taken yet, which the overlap test below relies on.
  std::fill_n(into, static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height), 0u);
  bool apart = true;
  // Second pass: skips the same records as the first one. A glyph left out of the box must not be
  // copied, as its pixels could fall outside the picture.
  layout.ForEach([&](const GlyphDraw& record) {
    if (!apart || record.image == nullptr) return;
    const Rect& s = record.source;
    MemoryImage& image = *record.image;
    if (s.width < 1 || s.height < 1 || image.GetWidth() < static_cast<long long>(s.x) + s.width ||
        image.GetHeight() < static_cast<long long>(s.y) + s.height)
      return;
    const bool indexed = image.palette != nullptr && image.colorIndices != nullptr;
    const uint32_t* bits = indexed ? nullptr : image.GetBits();
    if (!indexed && bits == nullptr) {
      apart = false;
      return;
    }
    const std::size_t w = static_cast<std::size_t>(image.width);
    for (int row = 0; row < s.height && apart; ++row) {
      // Index of the row's first pixel in the source: x = 5, y = 2 and row 1 in an image 100 wide
      // give 305.
      const std::size_t from = static_cast<std::size_t>(s.y + row) * w + static_cast<std::size_t>(s.x);
      uint32_t* to = into + static_cast<std::size_t>(record.y - box.y + row) * static_cast<std::size_t>(box.width) +
                     static_cast<std::size_t>(record.x - box.x);
      for (int col = 0; col < s.width; ++col) {
        const std::size_t i = from + static_cast<std::size_t>(col);
        const uint32_t p = indexed ? image.palette[image.colorIndices[i]] : bits[i];
        // Only showing pixels count, so the rectangles of kerned letters may overlap as long as
        // their visible pixels do not.
        if ((p >> 24) == 0) continue;
        if ((to[col] >> 24) != 0) {
          apart = false;
          break;
        }
        to[col] = p;
      }
    }
  });
  if (!apart) return;
  // Transparent pixels leave the target as it is: the picture is cut to the
  // pixels that show.
  int left = box.width, right = -1, top = box.height, bottom = -1;
  for (int row = 0; row < box.height; ++row) {
    const uint32_t* line = into + static_cast<std::size_t>(row) * static_cast<std::size_t>(box.width);
    for (int col = 0; col < box.width; ++col) {
      if ((line[col] >> 24) == 0) continue;
      left = std::min(left, col);
      right = std::max(right, col);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  if (right < 0) {
    kept.form = KeptGlyphs::Form::Nothing;
    return;
  }
  // Both edges are inclusive: left 2 and right 9 make a width of 8.
  const int w = right - left + 1, h = bottom - top + 1;
  if (w != box.width || h != box.height) {
    auto cut = std::make_unique<MemoryImage>(picture->app);
    cut->Create(w, h);
    uint32_t* to = cut->GetBits();
    if (to == nullptr) return;
    for (int row = 0; row < h; ++row)
      std::copy_n(into + static_cast<std::size_t>(top + row) * static_cast<std::size_t>(box.width) +
                      static_cast<std::size_t>(left),
                  w, to + static_cast<std::size_t>(row) * static_cast<std::size_t>(w));
    picture = std::move(cut);
  }
  // The pixels were written straight through GetBits, so the image is told of the change before it
  // is committed.
  picture->BitsChanged();
  picture->CommitBits();
  kept.picture = std::move(picture);
  // The cut moves the corner: a box starting at x = -3 with two empty columns on its left gives dx
  // = -1.
  kept.dx = box.x + left;
  kept.dy = box.y + top;
  kept.form = KeptGlyphs::Form::Picture;
}

// Returns false before touching any state of g, so the caller can go on to draw the glyphs one by
// one.
bool ImageFont::DrawKept(Graphics* g, int x, int y, const KeptGlyphs& kept) {
  // Whole translations and no scale: every glyph lands where the picture
  // puts it.
  if (g->scaleX != 1 || g->scaleY != 1) return false;
  if (g->transX != std::trunc(g->transX) || g->transY != std::trunc(g->transY)) return false;
  const int mode = g->GetDrawMode();
  // With a kept mode of -1 the target's current mode counts, which may differ from draw to draw,
  // so this cannot be settled when the picture is made.
  if ((kept.drawMode != -1 ? kept.drawMode : mode) != 0) return false;
  if (!PixelwiseTarget(g->destImage)) return false;
  // Positions are added up as doubles, where they cannot overflow, and must stay within 2^30 of
  // the origin; the integer sums in the blit then fit.
  constexpr double kFar = 1 << 30;
  const double left = static_cast<double>(x) + kept.dx + static_cast<double>(g->transX);
  const double top = static_cast<double>(y) + kept.dy + static_cast<double>(g->transY);
  if (!(left > -kFar && left + kept.picture->width < kFar && top > -kFar && top + kept.picture->height < kFar))
    return false;

  const bool colorize = g->GetColorizeImages();
  const Color saved = g->GetColor();
  g->SetColorizeImages(true);
  if (kept.drawMode != -1) g->SetDrawMode(kept.drawMode);
  g->SetColor(kept.glyphColor);
  g->DrawImage(kept.picture.get(), x + kept.dx, y + kept.dy);
  g->SetDrawMode(mode);
  g->SetColor(saved);
  g->SetColorizeImages(colorize);
  return true;
}

void ImageFont::DrawStringKept(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                               const Rect& clipRect, std::shared_ptr<KeptFontText>& kept) {
  if (!fontData->initialised) {
    DrawString(g, x, y, text, color, clipRect);
    return;
  }
  // Must come before the comparison below: it may rebuild the glyph images and renew the
  // generation that the kept text is checked against.
  EnsurePrepared();
  // What another kind of font left is replaced.
  KeptFontText* held = kept.get();
  KeptGlyphs* glyphs = held != nullptr && typeid(*held) == typeid(KeptGlyphs) ? static_cast<KeptGlyphs*>(held) : nullptr;
  if (glyphs == nullptr) {
    auto fresh = std::make_shared<KeptGlyphs>();
    glyphs = fresh.get();
    // The caller's pointer now owns the new object, which keeps the raw pointer valid for the rest
    // of the call.
    kept = std::move(fresh);
  }
  // Keep releases the pool's lock before it returns, so the DrawString calls below can take it
  // again.
  if (!glyphs->Fits(generation_, text, color)) Keep(*glyphs, text, color);
  if (glyphs->form == KeptGlyphs::Form::Nothing) return;
  if (glyphs->form == KeptGlyphs::Form::Picture && DrawKept(g, x, y, *glyphs)) return;
  DrawString(g, x, y, text, color, clipRect);
}

// Only marks the font, so several changes in a row cost one rebuild. Until then the ascent and
// height still belong to the old size.
void ImageFont::SetPointSize(int size) {
  pointSize = size;
  prepared = false;
}
int ImageFont::GetPointSize() { return pointSize; }
void ImageFont::SetScale(double s) {
  scale = s;
  prepared = false;
}
int ImageFont::GetDefaultPointSize() { return fontData->defaultPointSize; }

namespace {
// Tag bytes are read as Windows-1251 and upper-cased. Adding, removing and searching all pass
// through here, so letter case does not matter for them.
std::u16string TagText(const std::string& tag) { return fonttext::ToUpper(platform::Cp1251ToWide(tag)); }
}  // namespace

bool ImageFont::AddTag(const std::string& tag) {
  // A tag already present changes nothing and causes no rebuild.
  if (HasTag(tag)) return false;
  tags.push_back(TagText(tag));
  prepared = false;
  return true;
}

bool ImageFont::RemoveTag(const std::string& tag) {
  // AddTag lets no tag in twice, so erasing one entry is enough.
  auto it = std::find(tags.begin(), tags.end(), TagText(tag));
  if (it == tags.end()) return false;
  tags.erase(it);
  prepared = false;
  return true;
}

bool ImageFont::HasTag(const std::string& tag) {
  return std::find(tags.begin(), tags.end(), TagText(tag)) != tags.end();
}

std::u16string ImageFont::GetDefine(const std::string& name) {
  DataElement* value = fontData->GetDefine(platform::Cp1251ToWide(name));
  // A missing name gives empty text; for the list read by NoColorChars this means that every
  // character takes the text colour.
  return value ? DescParserW::ElementToText(value) : std::u16string();
}

}  // namespace Kivo
