#pragma once

// Writes a picture as a PNG file (8-bit RGB, no compression), for
// screenshots a user can open anywhere.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// X8R8G8B8 pixels (the top byte is ignored), pitch in bytes.  The whole
// file is built in memory and written at once; false when it cannot be
// written.
bool WritePng(const std::string& utf8Path, const std::uint32_t* pixels, int width, int height, int pitchBytes);

// The bytes of that file.
std::vector<std::uint8_t> EncodePng(const std::uint32_t* pixels, int width, int height, int pitchBytes);

} // namespace platform
