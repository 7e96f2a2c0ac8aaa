/*
 * Turns integers, floats, pairs and lists into text and reads them back. Two integer rules live
 * side by side: read_int, behind parse_int_list and parse_exact_pair, rejects a number that does
 * not fit an int, while text_to_int clamps it. The readers do not throw on malformed text; they
 * stop at the first character they cannot use.
 */
#include "vanto/properties/ValueText.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace vanto::properties {

namespace {

// The cast matters: std::isspace is undefined for negative values, which a plain char can hold for
// non-ASCII bytes.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// One integer at pos as a stream extraction reads it; pos moves past it.
// False (pos unchanged) when there is none or it does not fit an int.
bool read_int(std::string_view text, std::size_t& pos, int& out)
{
    std::size_t p = pos;
    while (p < text.size() && is_blank(text[p]))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '-' || text[p] == '+'))
        negative = text[p++] == '-';
    const std::size_t digits = p;
    long long value = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        value = value * 10 + (text[p] - '0');
        // One more than INT_MAX is let through because the sign is applied later: "-2147483648"
        // must pass, while "2147483648" fails the range check below. Stopping here also keeps
        // value from overflowing on long digit runs.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return false;
        ++p;
    }
    if (p == digits)
        return false;
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return false;
    out = static_cast<int>(value);
    pos = p;
    return true;
}

} // namespace

std::vector<int> parse_int_list(std::string_view text)
{
    std::vector<int> list;
    std::size_t pos = 0;
    int value = 0;
    while (read_int(text, pos, value)) {
        list.push_back(value);
        // A sign directly after a number is taken as its separator: "10-5" gives 10 and 5, while
        // "10 -5" gives 10 and -5.
        if (pos >= text.size())
            break;
        ++pos; // the separator, whatever it is
    }
    return list;
}

int text_to_int(std::string_view text)
{
    std::size_t p = 0;
    while (p < text.size() && is_blank(text[p]))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '-' || text[p] == '+'))
        negative = text[p++] == '-';
    long long value = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        // Once past the int range the value stops growing but the digits are still consumed, so
        // long long cannot overflow: "99999999999" stops at 9999999999 and returns INT_MAX.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (text[p] - '0');
        ++p;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

float text_to_float(const std::string& text)
{
    // strtod needs terminated text, hence the std::string parameter. The null end pointer means
    // trailing text is ignored: "1.5px" gives 1.5.
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

std::string int_text(int value) { return std::to_string(value); }

std::string float_text(float value)
{
    char buffer[64];
    // Digits beyond the sixth are lost, so a large value does not read back exactly: 1234567
    // becomes "1.23457e+06".
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

std::string pair_text(int first, int second) { return int_text(first) + "; " + int_text(second); }

// Yields at least one item: an empty text gives one empty string, and "a; b;" gives "a", "b" and
// "".
std::vector<std::string> split_list(std::string_view text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(';', start);
        std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        while (!piece.empty() && is_blank(piece.front()))
            piece.remove_prefix(1);
        while (!piece.empty() && is_blank(piece.back()))
            piece.remove_suffix(1);
        items.emplace_back(piece);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return items;
}

bool parse_exact_pair(const std::string& text, int& first, int& second)
{
    // Both outputs stay untouched unless exactly two integers are read. "10; 20; 30" is refused,
    // but "10; 20px" passes because reading ends after the 20.
    const std::vector<int> list = parse_int_list(text);
    if (list.size() != 2)
        return false;
    first = list[0];
    second = list[1];
    return true;
}

} // namespace vanto::properties
