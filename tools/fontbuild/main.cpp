// fontbuild: renders a face of the host's text rasteriser into a glyph atlas
// PNG (white glyphs, coverage as alpha) and writes the image font descriptor
// for it: one layer with its image map, character widths and offsets, the
// ascent and the kerning pairs, for ASCII and the Cyrillic letters.
//
//   fontbuild [--face NAME] [--pixels N] [--point N] [--layer NAME] OUTPUT_BASE
//
// writes OUTPUT_BASE.png and OUTPUT_BASE.txt (UTF-16 little-endian).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/fonts/FontBuilder.h"

int main(int argc, char** argv) {
  Kivo::FontBuildOptions options;
  std::string base;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "fontbuild: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--face") options.face = value();
    else if (a == "--pixels") options.pixels = std::atoi(value().c_str());
    else if (a == "--point") options.pointSize = std::atoi(value().c_str());
    else if (a == "--layer") options.layer = value();
    else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "usage: fontbuild [--face NAME] [--pixels N] [--point N] [--layer NAME] OUTPUT_BASE\n");
      return 2;
    } else base = a;
  }
  if (base.empty() || options.pixels < 4 || options.pixels > 256) {
    std::fprintf(stderr, "usage: fontbuild [--face NAME] [--pixels 4..256] [--point N] [--layer NAME] OUTPUT_BASE\n");
    return 2;
  }
  std::string error;
  if (!Kivo::BuildFontFiles(options, base, &error)) {
    std::fprintf(stderr, "fontbuild: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
