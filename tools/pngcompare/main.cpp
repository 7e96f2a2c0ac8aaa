// Compares two PNG pictures of the same size channel by channel (red, green,
// blue; alpha is left out, as screenshots are opaque):
//   pngcompare A.png B.png [--tolerance N] [--allow COUNT] [--mask X,Y,W,H]...
// Prints the largest difference found and how many pixels differ by more
// than the tolerance (default 2), and succeeds when no more than COUNT
// (default 0) do. Pixels inside a mask rectangle are left out of the
// comparison; their largest difference is printed apart. Exit status 1:
// they differ; 2: a picture cannot be read or the arguments are wrong.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

bool Read(const char* path, Picture& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    std::fprintf(stderr, "pngcompare: cannot read %s: %s\n", path, image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  out.width = image.width;
  out.height = image.height;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "pngcompare: cannot decode %s: %s\n", path, image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}

bool Number(const char* text, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && out >= 0;
}

struct Box {
  long x = 0, y = 0, width = 0, height = 0;
  bool Holds(long px, long py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// "X,Y,W,H": four whole numbers, none negative.
bool ParseBox(const char* text, Box& out) {
  long* fields[4] = {&out.x, &out.y, &out.width, &out.height};
  const char* at = text;
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    *fields[i] = std::strtol(at, &end, 10);
    if (end == at || *fields[i] < 0 || *fields[i] > 1000000) return false;
    if (*end != (i < 3 ? ',' : '\0')) return false;
    at = end + 1;
  }
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: pngcompare A.png B.png [--tolerance N] [--allow COUNT] [--mask X,Y,W,H]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  long tolerance = 2, allow = 0;
  std::vector<Box> masks;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--mask") {
      Box box;
      if (i + 1 >= argc || !ParseBox(argv[++i], box)) return Usage();
      masks.push_back(box);
      continue;
    }
    long* target = arg == "--tolerance" ? &tolerance : arg == "--allow" ? &allow : nullptr;
    if (target == nullptr || i + 1 >= argc || !Number(argv[++i], *target)) return Usage();
  }
  Picture a, b;
  if (!Read(argv[1], a) || !Read(argv[2], b)) return 2;
  if (a.width != b.width || a.height != b.height) {
    std::printf("sizes differ: %ux%u and %ux%u\n", a.width, a.height, b.width, b.height);
    return 1;
  }
  int worst = 0, worstMasked = 0;
  long over = 0, masked = 0;
  long firstX = -1, firstY = -1;
  for (uint32_t y = 0; y < a.height; ++y)
    for (uint32_t x = 0; x < a.width; ++x) {
      const size_t at = (static_cast<size_t>(y) * a.width + x) * 4;
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int{a.rgba[at + c]} - int{b.rgba[at + c]}));
      if (std::any_of(masks.begin(), masks.end(), [&](const Box& m) { return m.Holds(x, y); })) {
        worstMasked = std::max(worstMasked, d);
        ++masked;
        continue;
      }
      worst = std::max(worst, d);
      if (d > tolerance) {
        if (over == 0) {
          firstX = x;
          firstY = y;
        }
        ++over;
      }
    }
  std::printf("largest difference %d; %ld pixels over %ld", worst, over, tolerance);
  if (over > 0) std::printf(" (the first at %ld,%ld)", firstX, firstY);
  if (!masks.empty()) std::printf("; %ld masked pixels, the largest difference there %d", masked, worstMasked);
  std::printf("\n");
  return over > allow ? 1 : 0;
}
