/*
 * Measures and draws single lines of text as grey coverage, either from a bitmap font held in the
 * code or from FreeType outlines located through fontconfig. TextFace::Open chooses between the
 * two by asking ActiveTextRasteriser, and callers then work through the TextFace interface alone.
 * FreeType faces share one library handle and one mutex, which is held while a face is opened,
 * measured, drawn or closed. The built-in face shares nothing and takes no lock.
 */
#include "platform/text/TextFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/Backend.h"
#include "platform/text/CodePage.h"

namespace platform {

namespace {

// Consulted at each Open; faces already open keep the rasteriser they were made with.
std::atomic<TextRasteriser> g_choice{TextRasteriser::Automatic};

// ---- The built-in font: square-cut glyphs on a 5 x 9 unit cell. ----

// The glyphs of '!' to '~' on the 4 x 8 grid: bit row * 4 + column, row 0 at
// the top, row 7 below the baseline.
constexpr uint32_t kAscii[94] = {
    0x02022222u, 0x00000055u, 0x005F55F5u, 0x027861E2u, 0x00912489u, 0x069D2552u,
    0x00000022u, 0x04211124u, 0x02488842u, 0x0096F690u, 0x00227220u, 0x12200000u,
    0x00007000u, 0x02000000u, 0x00112488u, 0x0699BD96u, 0x07222232u, 0x0F124896u,
    0x07886887u, 0x044F5564u, 0x0698871Fu, 0x06997116u, 0x0222448Fu, 0x06996996u,
    0x0688E996u, 0x00200200u, 0x12200200u, 0x00421240u, 0x00070700u, 0x00124210u,
    0x02024896u, 0x0615DD96u, 0x0999F996u, 0x07997997u, 0x06911196u, 0x07999997u,
    0x0F11711Fu, 0x0111711Fu, 0x0E99D196u, 0x0999F999u, 0x07222227u, 0x0698888Cu,
    0x09953599u, 0x0F111111u, 0x09999FF9u, 0x099DDBB9u, 0x06999996u, 0x01117997u,
    0x869D9996u, 0x09957997u, 0x06986196u, 0x02222227u, 0x06999999u, 0x02555555u,
    0x09FF9999u, 0x09966699u, 0x02222555u, 0x0F11248Fu, 0x06222226u, 0x00884211u,
    0x06444446u, 0x00000052u, 0xF0000000u, 0x00000021u, 0x0E9E8600u, 0x07999711u,
    0x0E111E00u, 0x0E999E88u, 0x0E1F9600u, 0x022272A4u, 0x68E99E00u, 0x09999711u,
    0x07222302u, 0x34444604u, 0x09535911u, 0x07222223u, 0x099DF500u, 0x09999700u,
    0x06999600u, 0x11799700u, 0x88E99E00u, 0x01113D00u, 0x07861E00u, 0x04222722u,
    0x0E999900u, 0x02555500u, 0x09FF9900u, 0x09969900u, 0x68E99900u, 0x0F124F00u,
    0x04221224u, 0x02222222u, 0x02448442u, 0x00005A00u,
};

class BuiltInFace : public TextFace {
 public:
  // One unit is an eighth of the character height, rounded down but at least one pixel: a height
  // of 20 gives unit 2, a Height() of 20 and an ascent of 16. Heights 1 to 15 all give unit 1.
  BuiltInFace(int charHeight, bool underline)
      : unit_(std::max(1, charHeight / 8)), underline_(underline) {}
  // Ten units: a blank row on top, eight glyph rows, then the underline row.
  int Height() const override { return 10 * unit_; }
  int Ascent() const override { return 8 * unit_; }
  int TextWidth(std::u16string_view text) const override {
    int w = 0;
    for (char16_t c : text) w += Advance(c);
    return w;
  }
  void Render(uint8_t* grey, int width, int height, int x, int y, std::u16string_view text) const override {
    int pen = x;
    for (char16_t c : text) {
      if (c > 32) {
        // Each hex digit is one row, the lowest digit being the top one. '!' is 0x02022222: column
        // 1 is set in rows 0 to 4, row 5 is blank, row 6 is the dot and row 7 is blank.
        uint32_t bits = Pattern(c);
        // A 4 x 8 grid of units, one unit from the top: seven rows above the
        // baseline and one below it for the descenders.
        for (int row = 0; row < 8; ++row)
          for (int col = 0; col < 4; ++col)
            if (bits >> (row * 4 + col) & 1) Fill(grey, width, height, pen + col * unit_, y + (row + 1) * unit_, unit_, unit_);
      }
      // Drawn character by character over the full advance, so spaces are underlined too; control
      // codes have no advance and fill nothing.
      if (underline_) Fill(grey, width, height, pen, y + 9 * unit_, Advance(c), unit_);
      pen += Advance(c);
    }
  }
  std::string Source() const override { return "built-in"; }

 private:
  // Control codes take no room, a space three units, and the rest four glyph columns plus one
  // blank. At unit 2, "A b" is 10 + 6 + 10 = 26 pixels wide.
  int Advance(char16_t c) const { return c < 32 ? 0 : c == 32 ? 3 * unit_ : 5 * unit_; }
  // Printable ASCII is drawn as letters, so that the headless frames of a
  // design tool or a HUD figure can be read; every other code gets 28 bits
  // from the code, the left column always set so that no glyph is empty.
  static uint32_t Pattern(char16_t c) {
    if (c > 32 && c < 127) return kAscii[c - 33];
    uint32_t h = c * 2654435761u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The mask clears the top digit, so row 7, below the baseline, stays blank for hashed glyphs.
    return (h & 0x0FFFFFFFu) | 0x1111111u;
  }
  // Clips to the buffer before writing: x = -3 with w = 5 fills columns 0 and 1 only.
  static void Fill(uint8_t* grey, int width, int height, int x, int y, int w, int h) {
    for (int yy = std::max(0, y); yy < std::min(height, y + h); ++yy)
      for (int xx = std::max(0, x); xx < std::min(width, x + w); ++xx) grey[yy * width + xx] = 255;
  }
  int unit_;
  bool underline_;
};

// ---- FreeType faces found through fontconfig. ----

std::mutex& FreeTypeLock() {
  // Not recursive: Library, MatchFile and Kerning run with it already held and must not take it
  // themselves.
  static std::mutex lock;
  return lock;
}

FT_Library Library() {
  static FT_Library library = [] {
    // Tried once per process; after a failure the handle stays null and every OpenFreeType call
    // returns null.
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

// The file fontconfig matches for the family; empty when it knows none.
std::string MatchFile(const std::string& family, bool bold, bool italic, int* index) {
  std::string file;
  // fontconfig's configuration is loaded once and let go at exit.
  static const bool ready = [] {
    if (!FcInit()) return false;
    std::atexit([] { FcFini(); });
    return true;
  }();
  if (!ready) return file;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Only scalable fonts are asked for, since the face must then be set to any pixel height.
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must come before FcFontMatch, which expects a pattern completed by the
  // configuration rules and the defaults.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Gives the nearest font, so the file may belong to another family than the one asked for.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match) {
    FcChar8* path = nullptr;
    // The path belongs to `match`, so it is copied before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) file = reinterpret_cast<char*>(path);
    int i = 0;
    // Selects the face inside a collection file. `*index` is left alone when the match has none,
    // so the caller must preset it.
    if (FcPatternGetInteger(match, FC_INDEX, 0, &i) == FcResultMatch) *index = i;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

class FreeTypeFace : public TextFace {
 public:
  // Takes ownership of `face`, whose pixel size must already be set because the metrics are read
  // here.
  FreeTypeFace(FT_Face face, std::string source, bool synthBold, bool underline)
      : face_(face), source_(std::move(source)), synthBold_(synthBold), underline_(underline) {
    const FT_Size_Metrics& m = face_->size->metrics;
    // Metrics are in 64ths of a pixel and are rounded up so that no part of a line is cut: 1168
    // (18.25 pixels) gives 19. The descender is negative below the baseline, hence the sign change
    // in the next line.
    ascent_ = static_cast<int>((m.ascender + 63) >> 6);
    descent_ = static_cast<int>((-m.descender + 63) >> 6);
  }
  ~FreeTypeFace() override {
    // Takes the lock, so a face must not be destroyed by a thread that already holds it.
    std::lock_guard<std::mutex> hold(FreeTypeLock());
    FT_Done_Face(face_);
  }
  int Height() const override { return ascent_ + descent_; }
  int Ascent() const override { return ascent_; }
  int TextWidth(std::u16string_view text) const override {
    std::lock_guard<std::mutex> hold(FreeTypeLock());
    long width = 0;
    FT_UInt previous = 0;
    for (char16_t c : text) {
      FT_UInt glyph = FT_Get_Char_Index(face_, c);
      width += Kerning(previous, glyph);
      if (FT_Load_Glyph(face_, glyph, FT_LOAD_DEFAULT) == 0) {
        // Emboldening widens the advance, so it comes before the advance is read. Render keeps the
        // same order, which makes the drawn text as wide as the measured one.
        if (synthBold_) FT_GlyphSlot_Embolden(face_->glyph);
        width += face_->glyph->advance.x;
      }
      previous = glyph;
    }
    // The sum stays in 64ths and is rounded once, so errors do not add up: three advances of 464
    // make 1392, which is 22 pixels, where rounding each one first would give 21.
    return static_cast<int>((width + 32) >> 6);
  }
  void Render(uint8_t* grey, int width, int height, int x, int y, std::u16string_view text) const override {
    std::lock_guard<std::mutex> hold(FreeTypeLock());
    // The pen also runs in 64ths of a pixel; x = 10 starts it at 640.
    long pen = static_cast<long>(x) << 6;
    const int baseline = y + ascent_;
    FT_UInt previous = 0;
    for (char16_t c : text) {
      FT_UInt glyph = FT_Get_Char_Index(face_, c);
      pen += Kerning(previous, glyph);
      previous = glyph;
      // A glyph that fails to load adds its kerning but no advance, just as in TextWidth.
      if (FT_Load_Glyph(face_, glyph, FT_LOAD_DEFAULT) != 0) continue;
      if (synthBold_) FT_GlyphSlot_Embolden(face_->glyph);
      long advance = face_->glyph->advance.x;
      if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& b = face_->glyph->bitmap;
        int left = static_cast<int>((pen + 32) >> 6) + face_->glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline while buffer rows count downwards.
        int top = baseline - face_->glyph->bitmap_top;
        for (unsigned row = 0; row < b.rows; ++row) {
          int yy = top + static_cast<int>(row);
          if (yy < 0 || yy >= height) continue;
          // Rows are `pitch` bytes apart, which can differ from the width; the cast keeps the
          // product signed.
          const uint8_t* src = b.buffer + static_cast<long>(row) * b.pitch;
          for (unsigned col = 0; col < b.width; ++col) {
            int xx = left + static_cast<int>(col);
            if (xx < 0 || xx >= width) continue;
            uint8_t& d = grey[yy * width + xx];
            // Neighbouring glyphs may overlap, so coverage is added and capped: 200 + 100 gives
            // 255 instead of wrapping to 44.
            d = static_cast<uint8_t>(std::min(255, d + src[col]));
          }
        }
      }
      if (underline_) {
        // FT_MulFix scales font units to 64ths of a pixel; thin lines are kept at one pixel or
        // more.
        int thickness = std::max(1, static_cast<int>(FT_MulFix(face_->underline_thickness, face_->size->metrics.y_scale) >> 6));
        // The position is negative below the baseline, so subtracting it moves the line down.
        int under = baseline - static_cast<int>(FT_MulFix(face_->underline_position, face_->size->metrics.y_scale) >> 6);
        // Both ends round as the pen does, so the underlines of neighbours meet where no kerning
        // comes between them.
        int from = static_cast<int>((pen + 32) >> 6), to = static_cast<int>((pen + advance + 32) >> 6);
        for (int yy = std::max(0, under); yy < std::min(height, under + thickness); ++yy)
          for (int xx = std::max(0, from); xx < std::min(width, to); ++xx) grey[yy * width + xx] = 255;
      }
      pen += advance;
    }
  }
  std::string Source() const override { return source_; }

 private:
  // The pair's adjustment in 64ths of a pixel, or 0 for the first character, after a missing glyph
  // (index 0) or when the face has no kerning. The caller holds the lock.
  long Kerning(FT_UInt previous, FT_UInt glyph) const {
    if (!previous || !FT_HAS_KERNING(face_)) return 0;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face_, previous, glyph, FT_KERNING_DEFAULT, &delta) != 0) return 0;
    return delta.x;
  }
  FT_Face face_;
  std::string source_;
  bool synthBold_;
  bool underline_;
  int ascent_ = 0, descent_ = 0;
};

std::unique_ptr<TextFace> OpenFreeType(const std::string& family, int charHeight, bool bold, bool italic,
                                       bool underline) {
  std::lock_guard<std::mutex> hold(FreeTypeLock());
  FT_Library lib = Library();
  if (!lib) return nullptr;
  // The asked family, then DejaVu Sans, then DejaVu Sans's usual file.
  std::vector<std::pair<std::string, int>> files;
  int index = 0;
  std::string file = MatchFile(family, bold, italic, &index);
  if (!file.empty()) files.emplace_back(file, index);
  // Reset because MatchFile may leave the index of the first family in place.
  index = 0;
  file = MatchFile("DejaVu Sans", bold, italic, &index);
  if (!file.empty()) files.emplace_back(file, index);
  // Needs no answer from fontconfig, so it is tried even when fontconfig could not start.
  files.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0);
  for (const auto& [path, faceIndex] : files) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), faceIndex, &face) != 0) continue;
    // Width 0 means the same as the height. A face that refuses the size is released and the next
    // candidate is tried.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1, charHeight))) != 0) {
      FT_Done_Face(face);
      continue;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // Weight is synthesised only when bold was asked for and the file found is not bold itself.
    bool synthBold = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    return std::make_unique<FreeTypeFace>(face, path, synthBold, underline);
  }
  return nullptr;
}

}  // namespace

TextFace::~TextFace() = default;

void SetTextRasteriser(TextRasteriser choice) { g_choice = choice; }

TextRasteriser ActiveTextRasteriser() {
  // Read once, so the test and the returned value agree even if another thread changes the choice.
  TextRasteriser choice = g_choice;
  if (choice != TextRasteriser::Automatic) return choice;
  // An explicit choice wins, then the running backend; the environment counts only while no
  // backend has a name. With neither, the result is Host.
  std::string_view running = BackendName();
  if (running.empty()) {
    const char* requested = std::getenv("VORLANE_BACKEND");
    running = requested ? requested : "";
  }
  return running == "headless" ? TextRasteriser::BuiltIn : TextRasteriser::Host;
}

std::unique_ptr<TextFace> TextFace::Open(std::string_view faceName, int charHeight, bool bold, bool italic,
                                         bool underline) {
  // Zero and negative heights become 1.
  charHeight = std::clamp(charHeight, 1, 2048);
  // The built-in font has one design, so the name, bold and italic are dropped here.
  if (ActiveTextRasteriser() == TextRasteriser::BuiltIn) return std::make_unique<BuiltInFace>(charHeight, underline);
  std::string family = Cp1251ToUtf8(faceName);
  // Face names of the framework's manifests may carry a "!sys:" prefix.
  if (family.rfind("!sys:", 0) == 0) family.erase(0, 5);
  return OpenFreeType(family, charHeight, bold, italic, underline);
}

}  // namespace platform
