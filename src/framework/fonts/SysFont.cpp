/*
 * Measures text with a platform text face and draws it through an image font whose glyphs are
 * rendered from that same face. Construction opens the face and takes the height and ascent from
 * it; the glyph sheet waits until the first DrawString, so a font used just for measuring does not
 * pay for one. When no face could be opened, metrics and widths are 0 and drawing does nothing.
 */
#include "framework/fonts/SysFont.h"

#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontData.h"
#include "framework/fonts/FontHost.h"
#include "framework/fonts/ImageFont.h"
#include "platform/text/TextFace.h"

namespace Kivo {

namespace {
constexpr int kResolution = 96;

// Rounded a * b / c, as the host's integer scaling does it.
int MulDiv(int a, int b, int c) {
  // Half of c is added away from zero before dividing, in 64 bits so that the product cannot
  // overflow. For 11 points: 11 * 96 = 1056, plus 36 is 1092, and 1092 / 72 gives 15.
  long long p = static_cast<long long>(a) * b;
  return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}
}  // namespace

SysFont::SysFont(FontHost* host, const std::string& faceName, int pointSize, int charset, bool bold, bool italic,
                 bool underline)
    : host_(host ? host : GetFontHost()),
      faceName_(faceName),
      pointSize_(pointSize),
      charset_(charset),
      bold_(bold),
      italic_(italic),
      underline_(underline) {
  Create();
}

SysFont::SysFont(const std::string& faceName, int pointSize, bool bold, bool italic, bool underline)
    : SysFont(GetFontHost(), faceName, pointSize, CyrillicCharset, bold, italic, underline) {}

SysFont::SysFont(const SysFont& other)
    : Font(other),
      host_(other.host_),
      faceName_(other.faceName_),
      pointSize_(other.pointSize_),
      charset_(other.charset_),
      bold_(other.bold_),
      italic_(other.italic_),
      underline_(other.underline_) {
  characterHeight_ = other.characterHeight_;
  // The face has a single owner, so the copy opens its own. The draw font is not copied either;
  // the copy builds one on its first draw.
  face_ = platform::TextFace::Open(faceName_, -characterHeight_, bold_, italic_, underline_);
}

SysFont::~SysFont() = default;

void SysFont::Create() {
  characterHeight_ = -MulDiv(pointSize_, kResolution, 72);
  face_ = platform::TextFace::Open(faceName_, -characterHeight_, bold_, italic_, underline_);
  height = face_ ? face_->Height() : 0;
  ascent = face_ ? face_->Ascent() : 0;
}

Font* SysFont::Duplicate() { return new SysFont(*this); }

int SysFont::StringWidth(const std::u16string& text) {
  if (text.empty() || !face_) return 0;
  return face_->TextWidth(text);
}

void SysFont::DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                         const Rect& clipRect) {
  if (!drawFont_) BuildDrawFont();
  if (drawFont_) drawFont_->DrawString(g, x, y, text, color, clipRect);
}

void SysFont::BuildDrawFont() {
  if (!face_) return;
  const int w = CharWidth(u'W');
  const int cell = 2 * w;
  const int insetX = cell / 4, insetY = height / 2;
  const int cells = 481;
  const int imageWidth = cell * 514, imageHeight = 2 * height;
  if (cell <= 0 || imageHeight <= 0) return;

  // Indices 0 to 224 give codes 31 to 255, and 225 to 480 give 0x400 to 0x4FF.
  auto code = [](int k) { return static_cast<char16_t>(k < 225 ? 31 + k : 0x400 + (k - 225)); };
  std::vector<uint8_t> grey(static_cast<size_t>(imageWidth) * imageHeight, 0);
  for (int k = 0; k < cells; ++k) {
    char16_t c = code(k);
    face_->Render(grey.data(), imageWidth, imageHeight, insetX + k * cell, insetY, std::u16string_view(&c, 1));
  }

  MemoryImage* image = host_->CreateMemoryImage();
  image->Create(imageWidth, imageHeight);
  uint32_t* bits = image->GetBits();
  // The grey level becomes the alpha of a white pixel, so 0x80 gives 0x80FFFFFF and a tint can
  // supply the text colour.
  for (size_t i = 0; i < grey.size(); ++i) bits[i] = static_cast<uint32_t>(grey[i]) << 24 | 0x00FFFFFFu;
  image->BitsChanged();

  // The old draw font must go first, because its layer refers to the image that the next line
  // frees.
  drawFont_.reset();
  glyphImage_.reset(image);
  auto font = std::make_unique<ImageFont>(image);
  FontLayer* layer = font->fontData->layers[0].get();
  layer->ascent = ascent;
  layer->height = height;
  for (int k = 0; k < cells; ++k) {
    char16_t c = code(k);
    CharData& cd = layer->Char(c);
    cd.imageRect = Rect(k * cell, 0, cell, imageHeight);
    cd.width = CharWidth(c);
    // The negated inset takes back the margin that each glyph was rendered with inside its cell.
    cd.offset = IntPoint{-insetX, -insetY};
  }
  font->Prepare();
  font->prepared = true;
  drawFont_ = std::move(font);
}

}  // namespace Kivo
