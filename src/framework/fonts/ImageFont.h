#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Font.h"
#include "framework/graphics/Rect.h"

namespace Kivo {

class FontData;
class FontHost;
class FontLayer;
class MemoryImage;

// A layer of the data as one image font draws it: the glyph image (the
// layer's own, or one scaled for the font's size) and every glyph's rectangle.
class ActiveFontLayer {
 public:
  ActiveFontLayer() = default;
  ActiveFontLayer(const ActiveFontLayer& other);
  ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
  virtual ~ActiveFontLayer();

  // The glyph rectangle of a block entry, or null without that block.
  const Rect* GlyphRect(int block, int entry) const {
    return rects[block] ? &rects[block][entry] : nullptr;
  }

  FontLayer* baseLayer = nullptr;
  MemoryImage* glyphImage = nullptr;
  bool ownsImage = false;
  std::unique_ptr<Rect[]> rects[256];
};

// The framework's bitmap font over shared font data: a point size, a scale
// and tags choose the layers, and text is drawn layer by layer in draw order.
class ImageFont : public Font {
 public:
  // Most glyphs one draw call places, counting each layer.
  static constexpr int MaxGlyphDraws = 4096;

  // Loads a descriptor script; the font exists even when that failed
  // (see fontData->initialised).
  ImageFont(FontHost* host, const std::string& descriptorPath);
  // A glyph strip (held, not owned) with its metrics file.
  ImageFont(MemoryImage* image, const std::string& metricsPath);
  // One unnamed layer over the image (held, not owned), without characters.
  explicit ImageFont(MemoryImage* image);
  ImageFont(const ImageFont& other);
  ~ImageFont() override;

  int StringWidth(const std::u16string& text) override;
  int CharWidth(char16_t c) override;
  int CharWidthKern(char16_t c, char16_t previous) override;
  void DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                  const Rect& clipRect) override;
  // Keeps the text's glyphs gathered into one picture when no two of them
  // cover the same pixel and draws that with one blit where the target and
  // the drawing state make it give the glyph blits' pixels; glyph by glyph
  // otherwise.
  void DrawStringKept(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                      const Rect& clipRect, std::shared_ptr<KeptFontText>& kept) override;
  Font* Duplicate() override;

  virtual void Prepare();
  // Draws with the baseline start at (x, y); the drawn glyph rectangles go
  // to drawnAreas and the advance to width when given.
  virtual void DrawStringEx(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                            const Rect& clipRect, std::vector<Rect>* drawnAreas, int* width);
  virtual void DrawStringExNarrow(Graphics* g, int x, int y, const std::string& text, const Color& color,
                                  const Rect& clipRect, std::vector<Rect>* drawnAreas, int* width);
  virtual int CharWidthNarrow(char c);
  virtual int CharWidthKernNarrow(char c, char previous);
  virtual int StringWidthNarrow(const std::string& text);
  virtual void DrawStringNarrow(Graphics* g, int x, int y, const std::string& text, const Color& color,
                                const Rect& clipRect);
  virtual void SetPointSize(int size);
  virtual int GetPointSize();
  virtual void SetScale(double scale);
  virtual int GetDefaultPointSize();
  virtual bool AddTag(const std::string& tag);
  virtual bool RemoveTag(const std::string& tag);
  virtual bool HasTag(const std::string& tag);
  virtual std::u16string GetDefine(const std::string& name);
  virtual void EnsurePrepared();

  FontData* fontData = nullptr;
  int pointSize = 0;
  std::vector<std::u16string> tags;
  bool prepared = false;
  std::vector<std::unique_ptr<ActiveFontLayer>> activeLayers;
  double scale = 1.0;

 private:
  struct Layout;
  class KeptGlyphs;

  // The characters drawn without the text colour, from the "nocolorcharlist"
  // binding, read on the first draw.
  const std::u16string& NoColorChars();
  template <typename Text>
  void Lay(Layout& layout, int x, int y, const Text& text, const Color& color, std::vector<Rect>* drawnAreas,
           int* width, bool narrow);
  void Keep(KeptGlyphs& kept, const std::u16string& text, const Color& color);
  static bool DrawKept(Graphics* g, int x, int y, const KeptGlyphs& kept);

  bool noColorRead_ = false;
  std::u16string noColor_;
  // Renewed by every preparation and copy: no two glyph sets share one.
  static uint64_t NewGeneration();
  uint64_t generation_ = NewGeneration();

  template <typename Code>
  int WidthKern(Code c, Code previous, bool narrow);
  template <typename Text>
  void Draw(Graphics* g, int x, int y, const Text& text, const Color& color, std::vector<Rect>* drawnAreas,
            int* width, bool narrow);
};

}  // namespace Kivo
