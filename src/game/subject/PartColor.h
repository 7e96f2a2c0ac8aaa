#pragma once

// The colour of one fill-white layer of a character part: a hue on a wheel of
// six sectors, then how far it is blended toward white and toward black.
// Every component lies in [0, 1].

#include <vector>

namespace vanto::io {
class IStream;
class OStream;
} // namespace vanto::io

namespace vanto::quobel_game::vor_lane {

struct PartColor {
    float hue = 0.0f;
    float lighter = 1.0f;
    float darker = 0.0f;

    friend bool operator==(const PartColor&, const PartColor&) = default;
};

using PartColors = std::vector<PartColor>;

// Each argument clamped to [0, 1] on its own.
PartColor clamp_part_color(float hue, float lighter, float darker);

// u32 0, then hue, lighter and darker as f32.
void write_part_color(vanto::io::OStream& stream, const PartColor& color);
// The version word is read and ignored; the colour is left as it was when
// the stream fails.
void read_part_color(vanto::io::IStream& stream, PartColor& color);

// u32 count, then each colour.
void write_part_colors(vanto::io::OStream& stream, const PartColors& colors);
// Empties the list first; the count is checked against the bytes left.
void read_part_colors(vanto::io::IStream& stream, PartColors& colors);

} // namespace vanto::quobel_game::vor_lane
