#pragma once
// The media of the sample content, each written into a folder that exists.

#include <string>

namespace samplegen {

// background.png, button.png, badge.png with badge_alpha.png, glow.png, spinner.png
// with spinner_alpha.png, title.png.
bool WritePictures(const std::string& folder);

// The language's copies: title.png.
bool WriteLocalizedPictures(const std::string& folder);

// click.wav: a short 16-bit mono click.
bool WriteClick(const std::string& folder);

} // namespace samplegen
