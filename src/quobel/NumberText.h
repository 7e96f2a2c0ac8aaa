#pragma once

// Numbers that fill a whole text (no blanks around them), whatever the locale.

#include <charconv>
#include <string_view>
#include <system_error>

namespace vanto::quobel {

template <typename T>
bool parse_whole_number(std::string_view text, T& out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first == last)
        return false;
    const auto [end, error] = std::from_chars(first, last, out);
    return error == std::errc() && end == last;
}

} // namespace vanto::quobel
