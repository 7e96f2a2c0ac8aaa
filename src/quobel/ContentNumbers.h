#pragma once

// Numbers that layouts and levels give as pixel positions, pixel sizes or
// picture scales, made into ints that the drawing can use.
//
// A value outside its range (an infinity among them) is clamped to the
// range's nearer end, and NaN reads as 0 (clamped the same way); the first
// value of a node's attribute that had to be changed gets one warning line
// naming the node, the attribute, the value and what is used instead.  In
// range, a value becomes an int as a cast would make it (truncated toward 0),
// so callers that add 0.5 first keep their rounding.

#include <string_view>

namespace vanto::quobel {

// The farthest a position or a drawn size may reach from the origin: far
// beyond any screen, the range in which a float holds every whole pixel,
// and far enough inside the int range that sums of positions, sizes and
// translations cannot overflow.
inline constexpr int content_pixel_limit = 1 << 24;
// The largest side of a picture that content makes the game allocate.
inline constexpr int content_picture_limit = 4096;
// The largest scale factor a layout may give a drawn picture.
inline constexpr float content_scale_limit = 64.0f;

// The value as an int within [low, high].
int content_int(double value, int low, int high, std::string_view node, std::string_view attribute);
// A position: within [-content_pixel_limit, content_pixel_limit].
int content_position(double value, std::string_view node, std::string_view attribute);
// A drawn size: within [0, content_pixel_limit].
int content_size(double value, std::string_view node, std::string_view attribute);
// A scale factor within [0, max]; NaN reads as `fallback`.
float content_scale(float value, float max, float fallback, std::string_view node, std::string_view attribute);
// A number the drawing computed from content, clamped to the position range
// without a log line (the value's node is not known there).
int pixel_int(double value);

} // namespace vanto::quobel
