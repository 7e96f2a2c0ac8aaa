/*
 * Fills a font's shared content, either from a descriptor script or from a glyph strip with a
 * metrics file, and gives the script commands their helpers for layers, images and errors. The
 * layers vector owns the layers, while layerTable finds them by upper-case name. A script load
 * sets host, error header and source path before parsing, because Error and the image command read
 * them. Once initialised is true, further loads are refused.
 */
#include "framework/fonts/FontData.h"

#include <cctype>
#include <cstdio>
#include <fstream>

#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontHost.h"
#include "framework/fonts/FontText.h"
#include "platform/text/CodePage.h"

namespace Kivo {

CharData::~CharData() = default;

FontLayer::FontLayer(FontData* owner) : owner(owner) {}

// Written out because blocks holds unique pointers, which cannot be copied by default. Glyph
// records are copied one by one, so a layer made by CreateLayerFrom can change without touching
// its source; blocks absent there stay absent here.
FontLayer::FontLayer(const FontLayer& other)
    : owner(other.owner),
      requiredTags(other.requiredTags),
      excludedTags(other.excludedTags),
      colorMult(other.colorMult),
      colorAdd(other.colorAdd),
      image(other.image),
      drawMode(other.drawMode),
      offset(other.offset),
      spacing(other.spacing),
      minPointSize(other.minPointSize),
      maxPointSize(other.maxPointSize),
      pointSize(other.pointSize),
      ascent(other.ascent),
      ascentPadding(other.ascentPadding),
      height(other.height),
      defaultHeight(other.defaultHeight),
      lineSpacingOffset(other.lineSpacingOffset),
      baseOrder(other.baseOrder) {
  for (int i = 0; i < 256; ++i) {
    if (!other.blocks[i]) continue;
    blocks[i] = std::make_unique<CharData[]>(256);
    for (int j = 0; j < 256; ++j) blocks[i][j] = other.blocks[i][j];
  }
}

FontLayer::~FontLayer() = default;

// The high byte picks the block and the low byte the entry: 0x0451 is entry 0x51 of block 4. A
// missing block is created even for a mere read, so code that must notice absence asks Block
// instead.
CharData& FontLayer::Char(int code) {
  int b = (code >> 8) & 0xFF;
  if (!blocks[b]) blocks[b] = std::make_unique<CharData[]>(256);
  return blocks[b][code & 0xFF];
}

FontData::FontData() {
  for (int i = 0; i < 256; ++i) charMap[i] = static_cast<uint8_t>(i);
}

FontData::~FontData() = default;

// The count starts at 0, so a holder calls AddRef first. The object must come from new, as it
// deletes itself.
void FontData::Release() {
  if (--refCount <= 0) delete this;
}

// False means only that the data was already initialised. A script that fails to load still
// returns true, so callers must test initialised.
bool FontData::LoadScript(FontHost* fontHost, const std::string& path) {
  if (initialised) return false;
  host = fontHost;
  errorText_.clear();
  errorHeader = "Font Descriptor Error in " + path + "\r\n";
  sourceFile = path;
  initialised = LoadFile(path);
  return true;
}

bool FontData::LoadScriptBytes(FontHost* fontHost, const std::string& path, const std::string& bytes) {
  if (initialised) return false;
  host = fontHost;
  errorText_.clear();
  errorHeader = "Font Descriptor Error in " + path + "\r\n";
  sourceFile = path;
  initialised = LoadBytes(bytes);
  return true;
}

FontLayer* FontData::AddLayer(const std::u16string& name, std::unique_ptr<FontLayer> layer) {
  std::u16string key = fonttext::ToUpper(name);
  if (layerTable.count(key)) return nullptr;
  // The raw pointer stays good while the vector grows, since only the unique pointers move.
  FontLayer* raw = layer.get();
  layers.push_back(std::move(layer));
  layerTable[key] = raw;
  return raw;
}

bool FontData::CheckedImageRect(FontLayer* layer, const Rect& r) {
  MemoryImage* image = layer->image.GetImage();
  // Summed in 64 bits so that a huge x plus width cannot wrap past the test. A rect may touch the
  // edge: x = 60 with width 4 passes in an image 64 wide.
  int64_t right = int64_t{r.x} + r.width, bottom = int64_t{r.y} + r.height;
  if (!image || r.x < 0 || r.y < 0 || r.width < 0 || r.height < 0 || right > image->GetWidth() ||
      bottom > image->GetHeight())
    return Error(u"Image rectangle out of bounds");
  return true;
}

bool FontData::LoadFromMetrics(MemoryImage* image, const std::string& metricsPath) {
  if (initialised || !image) return false;
  auto fresh = std::make_unique<FontLayer>(this);
  FontLayer* layer = AddLayer(u"", std::move(fresh));
  if (!layer) return false;
  layer->image = image;
  layer->defaultHeight = image->GetHeight();
  layer->ascent = image->GetHeight();
  std::ifstream in(metricsPath, std::ios::binary);
  if (!in) return false;
  sourceFile = metricsPath;
  errorHeader = "Font Descriptor Error in " + metricsPath + "\r\n";
  // Creates block 0 up front, so the Block(0) pointer used below is not null even if the file
  // lists no characters.
  layer->Char(0);
  int blankWidth = 0, ascent = 0;
  if (in >> blankWidth) layer->Char(32).width = blankWidth;
  if (in >> ascent) layer->ascent = ascent;
  int x = 0;
  const int imageHeight = image->GetHeight();
  while (in.good()) {
    int c = 0, w = 0;
    char ch;
    // Reading a char skips white space, so a space cannot be listed here; its width is the file's
    // first number. At the end of the file c stays 0 and the loop ends.
    if (in >> ch) c = static_cast<unsigned char>(ch);
    if (c == 0 || !(in >> w)) break;
    Rect r(x, 0, w, imageHeight);
    // The same bounds as the descriptor's image map: a strip cannot name
    // pixels outside its image.
    if (!CheckedImageRect(layer, r)) return false;
    CharData& cd = layer->Char(c);
    cd.imageRect = r;
    cd.width = w;
    // Glyphs lie side by side: after "A 10 B 8" A starts at 0 and B at 10.
    x += w;
  }
  // A letter without a width borrows its other case, 32 codes away: if only A is listed, charMap
  // sends 97 to 65.
  CharData* block = layer->Block(0);
  for (int c = 'A'; c <= 'Z'; ++c)
    if (block[c].width == 0 && block[c + 32].width != 0) charMap[c] = static_cast<uint8_t>(c + 32);
  for (int c = 'a'; c <= 'z'; ++c)
    if (block[c].width == 0 && block[c - 32].width != 0) charMap[c] = static_cast<uint8_t>(c - 32);
  initialised = true;
  return true;
}

// The result is false on each path, so callers can return it directly. The text is kept even when
// there is no host to show it.
bool FontData::Error(const std::u16string& text) {
  errorText_ = text;
  if (!host) return false;
  auto cut = [](std::string s) {
    if (s.size() > 255) s.resize(255);
    return s;
  };
  std::string message = cut(errorHeader) + cut(platform::WideToCp1251(text));
  if (!currentCommand_.empty()) {
    message += " on Line " + std::to_string(currentLine_) + ":\r\n\r\n" + cut(platform::WideToCp1251(currentCommand_));
  }
  host->Popup(message);
  return false;
}

// A missing element or a list fails without a message, an unknown name reports one; layer is null
// in both cases.
bool FontData::LookupLayer(const DataElement* element, FontLayer*& layer) {
  layer = nullptr;
  if (!element || element->isList) return false;
  auto it = layerTable.find(fonttext::ToUpper(static_cast<const SingleDataElementW*>(element)->text));
  if (it == layerTable.end()) return Error(u"Undefined Layer");
  layer = it->second;
  return true;
}

bool FontData::LoadLayerImage(FontLayer* layer, const std::string& path) {
  auto it = imageCache.find(path);
  if (it != imageCache.end()) {
    layer->image = it->second;
    return true;
  }
  FontHost* h = host ? host : GetFontHost();
  bool created = false;
  SharedImageRef ref = h->GetSharedImage(path, std::string(), &created);
  if (!ref.GetImage()) return Error(u"Failed to Load Image");
  // Done only by the call that created the image; one that was already shared is left as it is.
  if (created) ref.GetImage()->Palletize();
  layer->image = ref;
  imageCache[path] = ref;
  return true;
}

}  // namespace Kivo
