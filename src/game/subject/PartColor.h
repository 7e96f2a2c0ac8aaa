#pragma once

// The colour of one fill-white layer of a character part: a hue on a wheel of
// six sectors, then how far it is blended toward white and toward black.
// Every component lies in [0, 1].

#include "framework/graphics/Color.h"
#include "vanto/util/InlineVector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vanto::quobel {
class QuobelPropertyHolder;
}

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

// A part variant has a few fill-white layers: their colours fit inline.
using PartColors = vanto::InlineVector<PartColor, 4>;

// Each argument clamped to [0, 1] on its own.
PartColor clamp_part_color(float hue, float lighter, float darker);

// u32 0, then hue, lighter and darker as f32.
void write_part_color(vanto::io::OStream& stream, const PartColor& color);
// The version word is read and ignored; the colour is left as it was when
// the stream fails.
void read_part_color(vanto::io::IStream& stream, PartColor& color);

// u32 count, then each colour.
void write_part_colors(vanto::io::OStream& stream, const PartColors& colors);
// Empties the list first; a count of 0xFFFFFFFE is followed by the real
// count, which is checked against the bytes left.
void read_part_colors(vanto::io::IStream& stream, PartColors& colors);
// The bytes of one colour in its stream form, and the most colours a list
// read from one view of the buffer may have.
inline constexpr std::size_t part_color_bytes = 16;
inline constexpr std::uint32_t max_viewed_part_colors = 1024;
// The list as `count` colours in their stream form at `bytes` (after the
// count word); emptied first.
void part_colors_at(const char* bytes, std::uint32_t count, PartColors& colors);

// The preset of a layer the subject data gives no colour: white.
inline constexpr PartColor preset_part_color{0.0f, 1.0f, 0.0f};

// False only when the three components compare equal (a NaN differs).
bool part_colors_differ(const PartColor& a, const PartColor& b);

// The hue's pure colour, blended toward white by `lighter` and then toward
// black by `darker` when the flags ask; alpha 255.  Components outside
// [0, 1] are clamped and a NaN counts as 0.
Kivo::Color color_to_rgb(const PartColor& color, bool apply_lighter, bool apply_darker);

// "h; l; d", each "%0.2f".
std::string format_part_color(const PartColor& color);
// Numbers, each followed by any one separating character.
std::vector<float> parse_float_list(std::string_view text);
// Exactly three numbers give their clamped colour; any other count gives
// (0, 0, 0).
PartColor parse_part_color(std::string_view text);

// The preset colours of one fill-white layer, kept as texts in a property
// node; unbound (every read gives the default) when the manager is missing.
class SubjectColorPropertyHolder {
public:
    SubjectColorPropertyHolder(const std::string& manager_id, const std::string& path);
    ~SubjectColorPropertyHolder();
    SubjectColorPropertyHolder(const SubjectColorPropertyHolder&) = delete;
    SubjectColorPropertyHolder& operator=(const SubjectColorPropertyHolder&) = delete;

    bool bound() const { return holder_ != nullptr; }
    // The key's colour, the key created with the default's text when missing.
    PartColor get_color(const std::string& key, const PartColor& default_color);
    // Stores the colour's text under the key (created when missing).
    void set_color(const std::string& key, const PartColor& color);

private:
    std::unique_ptr<vanto::quobel::QuobelPropertyHolder> holder_;
};

} // namespace vanto::quobel_game::vor_lane
