#include "game/subject/PartColor.h"

#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

float clamp_unit(float value)
{
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

constexpr std::uint32_t colour_bytes = 16;

} // namespace

PartColor clamp_part_color(float hue, float lighter, float darker)
{
    return PartColor{clamp_unit(hue), clamp_unit(lighter), clamp_unit(darker)};
}

void write_part_color(vanto::io::OStream& stream, const PartColor& color)
{
    stream << std::uint32_t{0} << color.hue << color.lighter << color.darker;
}

void read_part_color(vanto::io::IStream& stream, PartColor& color)
{
    std::uint32_t version = 0;
    PartColor read;
    stream >> version >> read.hue >> read.lighter >> read.darker;
    if (stream.good())
        color = read;
}

void write_part_colors(vanto::io::OStream& stream, const PartColors& colors)
{
    stream << static_cast<std::uint32_t>(colors.size());
    for (const PartColor& color : colors)
        write_part_color(stream, color);
}

void read_part_colors(vanto::io::IStream& stream, PartColors& colors)
{
    colors.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count, false, colour_bytes))
        return;
    colors.reserve(std::min<std::uint32_t>(count, 256));
    for (std::uint32_t i = 0; i < count && stream.good(); ++i) {
        PartColor color;
        read_part_color(stream, color);
        if (stream.good())
            colors.push_back(color);
    }
}

} // namespace vanto::quobel_game::vor_lane
