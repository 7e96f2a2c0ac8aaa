#include "framework/fonts/ImageFont.h"

#include <algorithm>
#include <iterator>
#include <mutex>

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
  int first[256];
  int last[256];
};

// The lowest and highest chain a draw used, emptied again when it ends.
struct UsedChains {
  DrawPool& pool;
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

DrawPool& Pool() {
  static DrawPool pool;
  return pool;
}

FontHost* HostOf(const FontData* data) { return data->host ? data->host : GetFontHost(); }

// Character code after the character map; narrow codes stay in block 0.
int MapCode(const FontData* data, int code, bool narrow) {
  if (code < 256) code = data->charMap[code];
  return narrow ? (code & 0xFF) : code;
}

// The character's data in a layer: its block, else block 0; null for neither.
const CharData* Lookup(const FontLayer* layer, int code, int* block) {
  int b = (code >> 8) & 0xFF;
  if (!layer->Block(b)) b = 0;
  const CharData* blockData = layer->Block(b);
  if (!blockData) return nullptr;
  if (block) *block = b;
  return &blockData[code & 0xFF];
}

int Cut(double v) {
  if (!(v > -2147483648.0 && v < 2147483647.0)) return 0;
  return static_cast<int>(v);
}

}  // namespace

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : baseLayer(other.baseLayer), glyphImage(other.glyphImage), ownsImage(other.ownsImage) {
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

ImageFont::ImageFont(MemoryImage* image) : fontData(new FontData()) {
  fontData->AddRef();
  fontData->initialised = true;
  pointSize = fontData->defaultPointSize;
  FontLayer* layer = fontData->AddLayer(u"", std::make_unique<FontLayer>(fontData));
  layer->image = image;
  if (image) {
    layer->defaultHeight = image->GetHeight();
    layer->ascent = image->GetHeight();
  }
}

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
  activeLayers.clear();
  fontData->Release();
}

Font* ImageFont::Duplicate() { return new ImageFont(*this); }

void ImageFont::Prepare() {
  if (!fontData->initialised) return;
  activeLayers.clear();
  ascent = ascentPadding = height = lineSpacingOffset = 0;
  bool first = true;
  for (const auto& owned : fontData->layers) {
    FontLayer* layer = owned.get();
    if (pointSize < layer->minPointSize) continue;
    if (layer->maxPointSize != -1 && layer->maxPointSize < pointSize) continue;
    bool tagsMatch = true;
    for (const auto& t : layer->requiredTags)
      if (std::find(tags.begin(), tags.end(), t) == tags.end()) tagsMatch = false;
    for (const auto& t : tags)
      if (std::find(layer->excludedTags.begin(), layer->excludedTags.end(), t) != layer->excludedTags.end())
        tagsMatch = false;
    if (!tagsMatch) continue;

    auto active = std::make_unique<ActiveFontLayer>();
    active->baseLayer = layer;
    double s = 1, f = scale;
    if (scale != 1.0 || (layer->pointSize != 0 && layer->pointSize != pointSize)) {
      if (layer->pointSize != 0) {
        s = layer->pointSize;
        f = pointSize * scale;
      }
      MemoryImage* image = HostOf(fontData)->CreateMemoryImage();
      active->glyphImage = image;
      active->ownsImage = true;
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

template <typename Text>
void ImageFont::Draw(Graphics* g, int x, int y, const Text& text, const Color& color, std::vector<Rect>* drawnAreas,
                     int* width, bool narrow) {
  DrawPool& pool = Pool();
  std::lock_guard<std::mutex> hold(pool.lock);

  // The characters drawn without the text colour, from the "nocolorcharlist" binding.
  std::u16string noColor = GetDefine("nocolorcharlist");
  if (auto open = noColor.find(u'('); open != std::u16string::npos) noColor.erase(open, 1);
  if (auto close = noColor.rfind(u')'); close != std::u16string::npos) noColor.erase(close, 1);
  {
    std::u16string kept;
    size_t commaAt = std::u16string::npos;
    for (size_t i = 0; i < noColor.size(); ++i) {
      if (noColor[i] == u',') {
        if (i + 1 < noColor.size() && noColor[i + 1] == u',') commaAt = kept.size();
        continue;
      }
      kept += noColor[i];
    }
    if (commaAt != std::u16string::npos) kept.insert(commaAt, 1, u',');
    noColor.clear();
    for (char16_t c : kept)
      if (c != u' ') noColor += c;
  }

  UsedChains used_chains{pool};
  if (drawnAreas) drawnAreas->clear();
  if (!fontData->initialised) {
    if (width) *width = 0;
    return;
  }
  EnsurePrepared();
  const bool colorize = g->GetColorizeImages();
  g->SetColorizeImages(true);

  int pen = x;
  int used = 0;
  bool full = false;
  for (size_t i = 0; i < text.size() && !full; ++i) {
    int c = MapCode(fontData, static_cast<int>(static_cast<std::make_unsigned_t<typename Text::value_type>>(text[i])),
                    narrow);
    int n = 0;
    if (i + 1 < text.size())
      n = MapCode(fontData, static_cast<int>(static_cast<std::make_unsigned_t<typename Text::value_type>>(text[i + 1])),
                  narrow);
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
      auto channel = [](int text, int mult, int add) { return std::min(255, text * mult / 255 + add); };
      Color glyphColor(255, 255, 255, channel(color.alpha, layer->colorMult.alpha, layer->colorAdd.alpha));
      if (plain) {
        glyphColor.red = channel(color.red, layer->colorMult.red, layer->colorAdd.red);
        glyphColor.green = channel(color.green, layer->colorMult.green, layer->colorAdd.green);
        glyphColor.blue = channel(color.blue, layer->colorMult.blue, layer->colorAdd.blue);
      }
      int chain = std::clamp(layer->baseOrder + cd->order + 128, 0, 255);
      if (used >= MaxGlyphDraws) {
        full = true;
        break;
      }
      GlyphDraw& record = pool.records[used];
      const Rect* glyph = active->GlyphRect(block, c & 0xFF);
      record = GlyphDraw{active->glyphImage, destX, destY, glyph ? *glyph : Rect(), layer->drawMode, glyphColor, -1};
      used_chains.Use(chain);
      if (pool.last[chain] < 0) pool.first[chain] = used;
      else pool.records[pool.last[chain]].next = used;
      pool.last[chain] = used;
      ++used;
      if (drawnAreas) drawnAreas->push_back(Rect(destX, destY, record.source.width, record.source.height));
      layerX += advance + extra;
      end = std::max(end, layerX);
    }
    if (!full) pen = end;
  }
  if (width) *width = pen - x;

  const Color saved = g->GetColor();
  for (int chain = used_chains.low; chain <= used_chains.high; ++chain) {
    for (int r = pool.first[chain]; r >= 0; r = pool.records[r].next) {
      const GlyphDraw& record = pool.records[r];
      int mode = g->GetDrawMode();
      if (record.drawMode != -1) g->SetDrawMode(record.drawMode);
      g->SetColor(record.color);
      if (record.image) g->DrawImage(record.image, record.x, record.y, record.source);
      g->SetDrawMode(mode);
    }
  }
  g->SetColor(saved);
  g->SetColorizeImages(colorize);
}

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
std::u16string TagText(const std::string& tag) { return fonttext::ToUpper(platform::Cp1251ToWide(tag)); }
}  // namespace

bool ImageFont::AddTag(const std::string& tag) {
  if (HasTag(tag)) return false;
  tags.push_back(TagText(tag));
  prepared = false;
  return true;
}

bool ImageFont::RemoveTag(const std::string& tag) {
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
  return value ? DescParserW::ElementToText(value) : std::u16string();
}

}  // namespace Kivo
