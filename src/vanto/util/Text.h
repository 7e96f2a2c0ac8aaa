#pragma once

// Small text services: case and trailing numbers.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vanto {

// Lower-case copy in windows-1251 (Latin and Cyrillic letters).
std::string to_lower(std::string_view text);
inline std::string to_lower_copy(std::string_view text)
{
    return to_lower(text);
}

// Last position of `c`, or npos.
inline std::size_t string_rfind_char(std::string_view text, char c)
{
    return text.rfind(c);
}

// True when the text ends in decimal digits with at least one other character
// before them and their value fits an int; the value goes to `value` when
// given.  A number above INT_MAX fails and leaves `value` untouched.
bool parse_trailing_number(std::string_view text, int* value = nullptr);

// Removes trailing digits (and one "_" right before them) when at least one
// other character comes before them.
void strip_trailing_number(std::string& text);

// The values of the %key% placeholders of a localised text, by the whole
// placeholder ("%count%").
using TextParams = std::map<std::u16string, std::u16string>;

// Sets the placeholder's text to the value in plain decimal digits (no sign,
// no group separators, no fill); an existing entry is replaced.
void set_text_param_uint(TextParams& params, const char16_t* key, std::uint32_t value);

} // namespace vanto
