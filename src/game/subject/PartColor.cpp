/*
 * Converts part colours between their forms: stream bytes, settings text and screen RGB. A colour
 * is a hue around the colour wheel plus a share of white and a share of black, each meant to lie
 * between 0 and 1. Text is clamped to that range as it is parsed, while values read from a stream
 * field by field are stored as they come, so color_to_rgb limits them itself.
 * SubjectColorPropertyHolder keeps colours in a property node through the text form.
 */
#include "game/subject/PartColor.h"

#include "game/subject/PartColorBytes.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>

namespace vanto::quobel_game::vor_lane {

namespace {

// NaN passes both tests and comes back unchanged; unit_component deals with it before calling
// this.
float clamp_unit(float value)
{
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

constexpr std::uint32_t colour_bytes = part_color_bytes;

// A component as the conversion takes it: NaN is 0, the rest clamped.
double unit_component(float value)
{
    if (std::isnan(value))
        return 0.0;
    return static_cast<double>(clamp_unit(value));
}

int trunc_int(double value)
{
    return static_cast<int>(std::trunc(value));
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

PartColor clamp_part_color(float hue, float lighter, float darker)
{
    return PartColor{clamp_unit(hue), clamp_unit(lighter), clamp_unit(darker)};
}

// The leading 0 is the version that read_part_color reads first; the order of the fields has to
// match there.
void write_part_color(vanto::io::OStream& stream, const PartColor& color)
{
    stream << std::uint32_t{0} << color.hue << color.lighter << color.darker;
}

namespace {

// The most colours of one list taken from the buffer at once.
constexpr std::uint32_t max_viewed_colours = max_viewed_part_colors;

} // namespace

void read_part_color(vanto::io::IStream& stream, PartColor& color)
{
    // The usual colour: all its bytes already in the buffer, read at once.
    if (const char* bytes = stream.take_view(colour_bytes)) {
        color = part_color_at(bytes);
        return;
    }
    // A stream cut short keeps what it gave: the fields after the cut stay
    // as they were.
    std::uint32_t version = 0;
    // The version is read to move past it, and its value is not checked.
    stream >> version >> color.hue >> color.lighter >> color.darker;
}

void write_part_colors(vanto::io::OStream& stream, const PartColors& colors)
{
    stream << static_cast<std::uint32_t>(colors.size());
    for (const PartColor& color : colors)
        write_part_color(stream, color);
}

void part_colors_at(const char* bytes, std::uint32_t count, PartColors& colors)
{
    assign_part_colors_at(bytes, count, colors);
}

// Replaces the list. The fast path only peeks until it knows that the count and all colours are
// there, so when it gives up nothing has been consumed and the slow path starts again at the
// count.
void read_part_colors(vanto::io::IStream& stream, PartColors& colors)
{
    colors.clear();
    // The usual list: its count and all its colours already in the buffer.
    vanto::io::StreamBufEx* buffer = stream.clean_buffer();
    if (const char* head = buffer != nullptr ? buffer->peek_view(4) : nullptr) {
        const std::uint32_t count = vanto::io::le_u32(head);
        if (count <= max_viewed_colours)
            if (const char* bytes = buffer->peek_view(4 + std::size_t{count} * colour_bytes)) {
                part_colors_at(bytes + 4, count, colors);
                // Only now are the four bytes of the count and the colours after it marked as
                // read.
                buffer->take_seen(4 + std::size_t{count} * colour_bytes);
                return;
            }
    }
    std::uint32_t count = 0;
    if (!stream.read_count(count, true, colour_bytes))
        return;
    // The count comes from the stream and may be far larger than the data, so at most 256 places
    // are reserved ahead; the list grows further only as colours arrive.
    colors.reserve(std::min<std::uint32_t>(count, 256));
    for (std::uint32_t i = 0; i < count && stream.good(); ++i) {
        PartColor color;
        read_part_color(stream, color);
        // A colour cut off by the end of the stream is dropped, not added half read.
        if (stream.good())
            colors.push_back(color);
    }
}

} // namespace vanto::quobel_game::vor_lane

namespace vanto::quobel_game::vor_lane {

// The comparison is exact. NaN equals nothing, so a colour holding one differs even from itself.
bool part_colors_differ(const PartColor& a, const PartColor& b)
{
    return !(a.hue == b.hue && a.lighter == b.lighter && a.darker == b.darker);
}

// Splits the hue into six equal sectors; in each, one component is 255, one is 0 and one rises or
// falls. Hue 0.25 lies halfway through the second: step gives 127, so the result is 128, 255, 0.
// Hue 1 ends the last sector back at the red of hue 0.
Kivo::Color color_to_rgb(const PartColor& color, bool apply_lighter, bool apply_darker)
{
    // The sector bounds are the float values of k / 6.
    const double t1 = static_cast<double>(1.0f / 6.0f);
    const double t2 = static_cast<double>(2.0f / 6.0f);
    const double t3 = static_cast<double>(3.0f / 6.0f);
    const double t4 = static_cast<double>(4.0f / 6.0f);
    const double t5 = static_cast<double>(5.0f / 6.0f);
    const double width = t1;
    const double hue = unit_component(color.hue);
    const auto step = [&](double from) { return trunc_int((hue - from) / width * 255.0); };
    int rgb[3] = {0, 0, 0};
    if (hue < t1) {
        rgb[0] = 255, rgb[1] = step(0.0), rgb[2] = 0;
    } else if (hue < t2) {
        rgb[0] = 255 - step(t1), rgb[1] = 255, rgb[2] = 0;
    } else if (hue < t3) {
        rgb[0] = 0, rgb[1] = 255, rgb[2] = step(t2);
    } else if (hue < t4) {
        rgb[0] = 0, rgb[1] = 255 - step(t3), rgb[2] = 255;
    } else if (hue < t5) {
        rgb[0] = step(t4), rgb[1] = 0, rgb[2] = 255;
    } else {
        rgb[0] = 255, rgb[1] = 0, rgb[2] = 255 - step(t5);
    }
    if (apply_lighter) {
        const double lighter = unit_component(color.lighter);
        // Moves each component towards 255 by the share, rounding to nearest. With 0.5, the 128,
        // 255, 0 above becomes 192, 255, 128.
        for (int& c : rgb)
            c += trunc_int((255 - c) * lighter + 0.5);
    }
    // Runs after lightening, so it scales the already lightened values; a darker of 1 gives black
    // whatever came before.
    if (apply_darker) {
        const double darker = unit_component(color.darker);
        for (int& c : rgb)
            c = trunc_int(c * (1.0 - darker) + 0.5);
    }
    return Kivo::Color(rgb[0], rgb[1], rgb[2], 255);
}

// Two decimals are kept, so a colour stored as text comes back rounded: 0.333 returns as 0.33.
std::string format_part_color(const PartColor& color)
{
    char text[96];
    std::snprintf(text, sizeof text, "%0.2f; %0.2f; %0.2f", static_cast<double>(color.hue),
                  static_cast<double>(color.lighter), static_cast<double>(color.darker));
    return text;
}

// Reads numbers until the text ends or something is not a number, and returns what it has so far.
// "0.10; 0.20; x" gives two values, and a number too large for a float also ends the list.
std::vector<float> parse_float_list(std::string_view text)
{
    std::vector<float> values;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && is_blank(text[at]))
            ++at;
        std::size_t start = at;
        if (start < text.size() && text[start] == '+')
            ++start; // a stream takes a leading plus; from_chars does not
        // A stream reads digits only: no "inf" or "nan", which from_chars
        // would take.
        const std::size_t first = start < text.size() && text[start] == '-' ? start + 1 : start;
        if (first >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[first])) || text[first] == '.'))
            break;
        float value = 0.0f;
        const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
        if (error != std::errc{} || end == text.data() + start)
            break;
        values.push_back(value);
        at = static_cast<std::size_t>(end - text.data());
        while (at < text.size() && is_blank(text[at]))
            ++at;
        if (at >= text.size())
            break;
        ++at; // the separator, whatever it is
    }
    return values;
}

// Anything but exactly three numbers gives all zeros rather than a partly filled colour.
PartColor parse_part_color(std::string_view text)
{
    const std::vector<float> values = parse_float_list(text);
    if (values.size() != 3)
        return PartColor{0.0f, 0.0f, 0.0f};
    return clamp_part_color(values[0], values[1], values[2]);
}

// Without the manager holder_ stays null: get_color then returns its default and set_color does
// nothing.
SubjectColorPropertyHolder::SubjectColorPropertyHolder(const std::string& manager_id, const std::string& path)
{
    if (vanto::quobel::PropertyManagers::find_by_id(manager_id) != nullptr)
        holder_ = std::make_unique<vanto::quobel::QuobelPropertyHolder>(path, manager_id);
}

SubjectColorPropertyHolder::~SubjectColorPropertyHolder() = default;

PartColor SubjectColorPropertyHolder::get_color(const std::string& key, const PartColor& default_color)
{
    if (!holder_)
        return default_color;
    // The default goes through text too, so when it is used it comes back clamped and rounded to
    // two decimals.
    return parse_part_color(holder_->text(key, format_part_color(default_color)));
}

void SubjectColorPropertyHolder::set_color(const std::string& key, const PartColor& color)
{
    if (!holder_)
        return;
    const std::string text = format_part_color(color);
    // The new text is passed as the default here; a property already under the key keeps its old
    // value, so the lookup below overwrites it.
    holder_->text(key, text);
    if (vanto::properties::Properties* node = holder_->properties())
        if (vanto::properties::Property* property = node->find(key))
            property->set_value(text);
}

} // namespace vanto::quobel_game::vor_lane
