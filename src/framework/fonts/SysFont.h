#pragma once

#include <memory>
#include <string>

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Font.h"

namespace platform {
class TextFace;
}

namespace Kivo {

class FontHost;
class ImageFont;
class MemoryImage;

// A font of the host's text rasteriser, named by its face. It measures with
// the rasteriser and draws through an image font of its glyphs, rendered once
// on the first draw (codes 31 to 255 and the Cyrillic block 0x400 to 0x4FF).
class SysFont : public Font {
 public:
  static constexpr int CyrillicCharset = 204;

  // At the host's resolution, which is always 96 dots per inch here.
  SysFont(FontHost* host, const std::string& faceName, int pointSize, int charset, bool bold, bool italic,
          bool underline);
  // The process-wide font host, the Cyrillic character set, 96 dots per inch.
  SysFont(const std::string& faceName, int pointSize, bool bold, bool italic, bool underline);
  SysFont(const SysFont& other);
  ~SysFont() override;

  int StringWidth(const std::u16string& text) override;
  void DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                  const Rect& clipRect) override;
  Font* Duplicate() override;

  // The requested character height: minus the point size at 96 dots per inch.
  int GetCharacterHeight() const { return characterHeight_; }
  // The draw font, null before the first draw.
  ImageFont* GetDrawFont() const { return drawFont_.get(); }

 private:
  void Create();
  void BuildDrawFont();

  FontHost* host_;
  std::string faceName_;
  int pointSize_;
  int charset_;
  bool bold_, italic_, underline_;
  int characterHeight_ = 0;
  std::unique_ptr<platform::TextFace> face_;
  std::unique_ptr<MemoryImage> glyphImage_;  // held by the draw font's layer
  std::unique_ptr<ImageFont> drawFont_;
};

}  // namespace Kivo
