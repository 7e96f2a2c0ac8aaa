#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/TestPaths.h"
#include "framework/display/MemoryImage.h"
#include "framework/imagelib/ImageLib.h"

namespace Kivo::testing {

// Saves a memory image as a PNG file for a person to look at: into
// $VORLANE_SNAPSHOT_DIR when set, else beside the test executables in the
// build tree. Returns the path written, or an empty string on failure.
inline std::string SaveSnapshot(MemoryImage& image, const std::string& name) {
  const char* dir = std::getenv("VORLANE_SNAPSHOT_DIR");
  const std::string folder = dir && *dir ? std::string(dir) : std::string(VORLANE_TEST_OUTPUT_DIR);
  const std::string path = folder + "/" + name + ".png";
  const std::size_t n = image.PixelCount();
  auto* copy = new uint32_t[n == 0 ? 1 : n];
  std::memcpy(copy, image.GetBits(), n * sizeof(uint32_t));
  ImageLib::Image file(image.width, image.height, copy);
  return ImageLib::WritePNGImage(path, &file) ? path : std::string();
}

}  // namespace Kivo::testing
