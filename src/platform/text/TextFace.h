#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Which rasteriser draws system fonts: the host's (FreeType over the faces
// fontconfig knows) or the small built-in bitmap font, which needs no
// installed fonts and draws the same on every machine.
enum class TextRasteriser { Automatic, Host, BuiltIn };

// Automatic (the default) takes the built-in font when the running backend,
// or the one VORLANE_BACKEND asks for, is "headless".
void SetTextRasteriser(TextRasteriser choice);
TextRasteriser ActiveTextRasteriser();  // Host or BuiltIn

// One face at one size. Text is measured in pixels and rendered as grey
// levels (white on black, 0 to 255 coverage).
class TextFace {
 public:
  virtual ~TextFace();

  // The face named (windows-1251), with the character height in pixels (the
  // em size, without internal leading). A face the machine lacks is
  // substituted, DejaVu Sans last. Null only when no face at all loads.
  static std::unique_ptr<TextFace> Open(std::string_view faceName, int charHeight, bool bold, bool italic,
                                        bool underline);

  // Ascent plus descent, and the ascent, in whole pixels.
  virtual int Height() const = 0;
  virtual int Ascent() const = 0;
  // The advance of the text laid out on one line, kerning included.
  virtual int TextWidth(std::u16string_view text) const = 0;
  // Adds the text's coverage into a width x height grey buffer (row after
  // row), with the top left of its line at (x, y); pixels outside are cut.
  virtual void Render(uint8_t* grey, int width, int height, int x, int y, std::u16string_view text) const = 0;
  // The file or font the face was made from, for logs and tests.
  virtual std::string Source() const = 0;
};

}  // namespace platform
