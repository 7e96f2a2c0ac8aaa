/*
 * Checks the input, then hands the conversion to the platform's windows-1251 and UTF-8 routines,
 * returning the length in units of the output text.
 */
#include "vanto/util/CodePages.h"

#include "platform/text/CodePage.h"

#include <string_view>

namespace vanto {

std::int32_t wide_to_multibyte(const char16_t* text, std::int32_t length, std::string& out, int code_page)
{
    if (!text || length <= 0)
        return -1;
    const std::u16string_view in(text, static_cast<std::size_t>(length));
    // Converting into a local keeps out unchanged when the code page is unknown or the result is
    // empty.
    std::string converted;
    if (code_page == code_page_ansi || code_page == code_page_1251)
        converted = platform::WideToCp1251(in);
    else if (code_page == code_page_utf8)
        converted = platform::WideToUtf8(in);
    else
        return -1;
    if (converted.empty())
        return -1;
    out = std::move(converted);
    return static_cast<std::int32_t>(out.size());
}

std::int32_t wide_to_multibyte(const char16_t* text, std::string& out, int code_page)
{
    if (!text)
        return -1;
    // Measuring requires a terminator, and null must be ruled out first. An empty text has length
    // 0 and so gets -1 from the other overload.
    return wide_to_multibyte(text, static_cast<std::int32_t>(std::u16string_view(text).size()), out,
                             code_page);
}

std::int32_t multibyte_to_wide(const char* text, std::int32_t length, std::u16string& out)
{
    if (!text || length <= 0)
        return -1;
    // Unlike the other direction, the result goes straight to out, and an empty result returns 0
    // rather than -1.
    out = platform::Cp1251ToWide(std::string_view(text, static_cast<std::size_t>(length)));
    return static_cast<std::int32_t>(out.size());
}

} // namespace vanto
