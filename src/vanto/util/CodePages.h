#pragma once

// Conversions between wide text (16-bit units) and narrow text.  The narrow
// code page is windows-1251, the system's ANSI code page, unless UTF-8 is
// asked for; the host's locale plays no part.

#include <cstdint>
#include <string>

namespace vanto {

enum CodePage : int {
    code_page_ansi = 0,   // windows-1251
    code_page_1251 = 1251,
    code_page_utf8 = 65001,
};

// The converted length, written to `out`; -1 for an empty input or an
// unknown code page, and `out` is then left unchanged.
std::int32_t wide_to_multibyte(const char16_t* text, std::int32_t length, std::string& out,
                               int code_page = code_page_ansi);
// A terminated wide text.
std::int32_t wide_to_multibyte(const char16_t* text, std::string& out, int code_page = code_page_ansi);

// From the ANSI code page to wide text.
std::int32_t multibyte_to_wide(const char* text, std::int32_t length, std::u16string& out);

} // namespace vanto
