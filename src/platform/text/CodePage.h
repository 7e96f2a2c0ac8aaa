#pragma once

// Conversions between the system's narrow code page (windows-1251), its wide
// text (UTF-16 in 16-bit units) and the host's UTF-8.  Nothing here depends on
// the C library's locale.

#include <string>
#include <string_view>

namespace platform {

// Wide text is 16-bit units whatever the host's wchar_t is.
using WideString = std::u16string;
using WideStringView = std::u16string_view;

// windows-1251 -> UTF-16.  Every byte maps to exactly one unit (0x98, the one
// byte with no letter, maps to U+0098 as the host code-page tables do).
WideString Cp1251ToWide(std::string_view text);

// UTF-16 -> windows-1251.  Units with no windows-1251 form become `fallback`.
std::string WideToCp1251(WideStringView text, char fallback = '?');

// UTF-8 <-> UTF-16.  Malformed input becomes U+FFFD; lone surrogates in wide
// text are written as U+FFFD too, so the result is always valid UTF-8.
WideString Utf8ToWide(std::string_view text);
std::string WideToUtf8(WideStringView text);

// windows-1251 <-> UTF-8, the conversion of narrow paths at the host boundary.
std::string Cp1251ToUtf8(std::string_view text);
std::string Utf8ToCp1251(std::string_view text, char fallback = '?');

// Upper and lower case of one windows-1251 byte: Latin and Cyrillic letters,
// the other letters of the code page with a case pair included.
char ToUpper1251(char c);
char ToLower1251(char c);
std::string ToUpper1251(std::string_view text);
std::string ToLower1251(std::string_view text);

// Case-insensitive comparison in windows-1251: <0, 0, >0 as strcmp.
int CompareNoCase1251(std::string_view a, std::string_view b);

} // namespace platform
