/*
 * Turns text into integers, floats, flags, points and lists and back, and builds the named
 * parameter table on top of that. Each typed getter looks its key up through find and hands the
 * text to a free parser; the setters for flags and floats make the text first and then store it.
 * scan_int is the shared core of text_to_int and parse_int_list, and get_point reaches it through
 * parse_point2. write and read must keep the same field order, since the stream carries no field
 * names.
 */
#include "game_framework/NamedProperties.h"

#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vanto::quobel_game {

namespace {

// A fixed set of six characters, whatever the locale; bytes from 128 up do not count as space.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t skip_space(std::string_view text, std::size_t at)
{
    while (at < text.size() && is_space(text[at]))
        ++at;
    return at;
}

// Moves both ends inwards without copying, so the result points into the caller's text and must
// not outlive it. Text of white space only gives an empty view.
std::string_view trim(std::string_view text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && is_space(text[begin]))
        ++begin;
    while (end > begin && is_space(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// An integer as a text stream reads one at `at`: white space, an optional
// sign, at least one digit.  Saturates out of range; false without digits.
bool scan_int(std::string_view text, std::size_t& at, int& out)
{
    std::size_t i = skip_space(text, at);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    // The negative limit is one larger, 2147483648, and has to be computed in 64 bits because an
    // int cannot hold it.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<int>::min())
                                        : std::numeric_limits<int>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Past the limit the value stops growing, but the loop still consumes the digits, so `at`
        // ends behind the whole number. The largest step, 2147483648 * 10 + 9, fits 64 bits
        // easily. "99999999999" ends as 2147483647.
        if (value <= limit)
            value = value * 10 + (text[i] - '0');
    }
    if (value > limit)
        value = limit;
    out = static_cast<int>(negative ? -value : value);
    // Moved only on success; after a failure the caller's position is unchanged.
    at = i;
    return true;
}

} // namespace

int text_to_int(std::string_view text)
{
    std::size_t at = 0;
    int value = 0;
    return scan_int(text, at, value) ? value : 0;
}

float text_to_float(std::string_view text)
{
    std::size_t i = skip_space(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string_view rest = text.substr(i);
    // std::from_chars accepts a minus of its own, so without this test "--5" would come out as 5
    // instead of 0.
    if (rest.starts_with("-") || rest.starts_with("+"))
        return 0.0f;
    std::chars_format format = std::chars_format::general;
    // std::from_chars does not take the "0x" prefix, so it is cut off, but only when a number
    // follows it. Otherwise the text stays decimal: "0xz" reads its leading "0" and gives 0.
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        std::string_view digits = rest.substr(2);
        float probe = 0.0f;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), probe, std::chars_format::hex);
        if (r.ptr != digits.data()) {
            rest = digits;
            format = std::chars_format::hex;
        }
    }
    const char* first = rest.data();
    const char* last = rest.data() + rest.size();
    float value = 0.0f;
    const auto r = std::from_chars(first, last, value, format);
    if (r.ptr == first)
        return 0.0f;
    // from_chars leaves the value untouched when it is out of range, so the result is worked out
    // here. A double tells tiny from huge: 1e-60 fits one and narrows to 0, while 1e39 is above
    // the largest float and gives infinity.
    if (r.ec == std::errc::result_out_of_range) {
        double wide = 0.0;
        const auto w = std::from_chars(first, last, wide, format);
        if (w.ec == std::errc() && std::fabs(wide) <= std::numeric_limits<float>::max()) {
            value = static_cast<float>(wide);
        } else {
            // Beyond even a double: huge unless the exponent is negative.
            const std::string_view matched(first, static_cast<std::size_t>(r.ptr - first));
            // In hexadecimal "e" is a digit, so the exponent is looked for behind "p".
            const std::size_t e = matched.find_first_of(format == std::chars_format::hex ? "pP" : "eE");
            const bool tiny = e != std::string_view::npos && e + 1 < matched.size() && matched[e + 1] == '-';
            value = tiny ? 0.0f : std::numeric_limits<float>::infinity();
        }
    }
    return negative ? -value : value;
}

std::string float_to_text(float value)
{
    // Ample room: the largest float has 39 digits before the point, plus a sign, the point and two
    // decimals.
    char buffer[1024];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, 2);
    if (r.ec != std::errc())
        return {};
    return std::string(buffer, r.ptr);
}

// Null means absent, which an empty value is not. The pointer leads into the map, so it holds only
// while that entry exists.
const std::string* NamedProperties::find(const std::string& key) const
{
    auto it = params_.find(key);
    return it != params_.end() ? &it->second : nullptr;
}

bool NamedProperties::get_string(const std::string& key, std::string& out) const
{
    const std::string* value = find(key);
    if (value == nullptr)
        return false;
    out = *value;
    return true;
}

bool NamedProperties::get_int(const std::string& key, int& out) const
{
    const std::string* value = find(key);
    if (value == nullptr)
        return false;
    out = text_to_int(*value);
    return true;
}

bool NamedProperties::get_float(const std::string& key, float& out) const
{
    const std::string* value = find(key);
    if (value == nullptr)
        return false;
    out = text_to_float(*value);
    return true;
}

// Only the exact text "true" is true; "True" and "1" give false, still with a successful return.
bool NamedProperties::get_bool(const std::string& key, bool& out) const
{
    const std::string* value = find(key);
    if (value == nullptr)
        return false;
    out = *value == "true";
    return true;
}

bool NamedProperties::get_point(const std::string& key, vanto::math::Point2<int>& out) const
{
    const std::string* value = find(key);
    return value != nullptr && parse_point2(*value, out);
}

void NamedProperties::set_string(const std::string& key, std::string value)
{
    params_[key] = std::move(value);
}

void NamedProperties::set_bool(const std::string& key, bool value)
{
    params_[key] = value ? "true" : "false";
}

void NamedProperties::set_float(const std::string& key, float value)
{
    params_[key] = float_to_text(value);
}

void NamedProperties::write(vanto::io::OStream& stream, const NamedProperties& record)
{
    stream.write_u32(0);
    stream.write_string(record.name_);
    stream.write_u32(static_cast<std::uint32_t>(record.params_.size()));
    for (const auto& [key, value] : record.params_) {
        if (!stream.good())
            break;
        stream.write_string(key);
        stream.write_string(value);
    }
}

void NamedProperties::read(vanto::io::IStream& stream, NamedProperties& record)
{
    std::uint32_t version = 0;
    // Read to move past it; the value selects nothing.
    stream.read_u32(version);
    std::string name;
    stream.read_string(name);
    record.name_ = std::move(name);
    record.params_.clear();
    std::uint32_t count = 0;
    if (!stream.read_u32(count))
        return;
    // This value is not used as a count: the next 32-bit number replaces it.
    if (count == 0xFFFFFFFEu && !stream.read_u32(count))
        return;
    // Pairs are taken one at a time, so a damaged count costs nothing
    // beyond the bytes that are really there.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string key, value;
        stream.read_string(key);
        if (!stream.good())
            break;
        stream.read_string(value);
        if (!stream.good())
            break;
        // A key that comes twice keeps its last value.
        record.params_[std::move(key)] = std::move(value);
    }
}

std::vector<std::string> split_list(std::string_view text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    // With "a; b;;c" the separators at 1, 4 and 5 yield "a", "b" and an empty item, and the rest
    // after the loop yields "c".
    for (std::size_t i = text.find(';'); i != std::string_view::npos; i = text.find(';', i + 1)) {
        const std::string_view item = i >= start ? text.substr(start, i - start) : std::string_view();
        items.emplace_back(trim(item));
        start = i + 1;
        // The cast keeps bytes from 128 up out of this test; as a signed char they would be
        // negative and be skipped like blanks.
        while (start < text.size() && static_cast<unsigned char>(text[start]) <= 32)
            ++start;
    }
    if (start < text.size())
        items.emplace_back(trim(text.substr(start)));
    return items;
}

// Stops at the first place without an integer, so "5;;6" gives only 5. The separator may be any
// character, even a sign: "3-4" gives 3 and 4.
void parse_int_list(std::string_view text, std::vector<int>& out)
{
    out.clear();
    std::size_t at = 0;
    int value = 0;
    while (scan_int(text, at, value)) {
        out.push_back(value);
        at = skip_space(text, at);
        if (at >= text.size())
            break;
        ++at; // the separator
    }
}

bool parse_point2(std::string_view text, vanto::math::Point2<int>& out)
{
    // Parsed into a local list so that `out` is written only once both numbers are there; further
    // integers are ignored.
    std::vector<int> values;
    parse_int_list(text, values);
    if (values.size() < 2)
        return false;
    out = vanto::math::Point2<int>(values[0], values[1]);
    return true;
}

// Both comparisons are false for a NaN, which therefore passes unchanged.
void clamp_float(float& value, float lo, float hi)
{
    if (lo > value)
        value = lo;
    else if (hi < value)
        value = hi;
}

} // namespace vanto::quobel_game
