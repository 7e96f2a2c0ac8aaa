#pragma once

// Manifests, images and sounds written into a scratch folder for the
// resource manager's tests, and a font host of the test's own so shared
// images never outlive one test.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/fonts/FontHost.h"
#include "framework/imagelib/ImageLib.h"
#include "platform/ScratchFolder.h"

namespace Kivo::testing {

// Replaces every "{dir}" of the text by the folder.
inline std::string InFolder(std::string text, const std::string& folder) {
  for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + folder.size()))
    text.replace(at, 5, folder);
  return text;
}

class ResourceFiles {
 public:
  ResourceFiles() { SetFontHost(&host); }
  ~ResourceFiles() { SetFontHost(nullptr); }
  ResourceFiles(const ResourceFiles&) = delete;
  ResourceFiles& operator=(const ResourceFiles&) = delete;

  const std::string& dir() const { return scratch.path(); }
  std::string Path(const std::string& name) const { return scratch / name; }

  // Writes the file ("{dir}" in the text becomes the folder); returns its path.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = Path(name);
    EXPECT_TRUE(platform_test::WriteFileBytes(path, InFolder(text, dir()))) << path;
    return path;
  }
  // A manifest whose root holds the body.
  std::string Manifest(const std::string& name, const std::string& body) {
    return Write(name, "<ResourceManifest>\n" + body + "\n</ResourceManifest>\n");
  }
  // The bytes of a PNG of w x h pixels given by fill(x, y).
  template <typename Fill>
  static std::string PngBytes(int w, int h, Fill fill) {
    ImageLib::Image image(w, h, new uint32_t[static_cast<std::size_t>(w) * h]);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.mBits[y * w + x] = fill(x, y);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ImageLib::EncodePNGImage(&image, bytes));
    return std::string(bytes.begin(), bytes.end());
  }
  template <typename Fill>
  std::string Png(const std::string& name, int w, int h, Fill fill) {
    const std::string path = Path(name);
    EXPECT_TRUE(platform_test::WriteFileBytes(path, PngBytes(w, h, fill))) << path;
    return path;
  }
  std::string Png(const std::string& name, int w, int h, uint32_t pixel = 0xFF336699) {
    return Png(name, w, h, [pixel](int, int) { return pixel; });
  }

  platform_test::ScratchFolder scratch;
  // Shared images live here; it goes after everything that holds them.
  FontHost host;
};

}  // namespace Kivo::testing
