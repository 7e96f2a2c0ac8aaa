#pragma once

// The framework's string services: case, narrow/wide conversion, number
// parsing and formatting, trimming and the character entities of XML text.
//
// Narrow strings are windows-1251 bytes; wide strings are 16-bit units.

#include <cstdint>
#include <string>
#include <string_view>

namespace Kivo {

// Case of ASCII letters only, as the default locale maps them (pak keys and
// resource ids depend on exactly this mapping).
std::string StringToUpper(std::string_view text);
std::u16string StringToUpper(std::u16string_view text);
std::string StringToLower(std::string_view text);

// Every byte becomes the character of the same value (0 to 255); no code page.
std::u16string StringToWString(std::string_view text);
inline std::u16string StringToWString(std::u16string_view text)
{
    return std::u16string(text);
}

// The inverse: every unit of 0xFF or less becomes that byte; the result is
// empty when any unit is above 0xFF.
std::string WStringToString(std::u16string_view text);

// Without leading and trailing blanks (space, tab, LF, VT, FF, CR).
std::string Trim(std::string_view text);

// Decimal, or hexadecimal after "0x" / "x" at position 1; an optional "-"
// first.  False (and 0) for an empty text or any other character.  Values
// wrap at 32 bits.
bool StringToInt(std::string_view text, int* value);
bool StringToInt(std::u16string_view text, int* value);

// Digits with an optional "-" and "."; no exponent, no "+", no blanks.
bool StringToReal(std::u16string_view text, double* value);

// "1,234,567"; "0" for 0; empty for a negative value.
std::u16string GroupThousands(int value);
inline std::u16string FormatThousands(int value)
{
    return GroupThousands(value);
}

// Replaces "&lt;", "&gt;", "&amp;", "&quot;", "&apos;", "&nbsp;" (a space)
// and "&cr;" (a line feed); any other "&name;" becomes a lone "&"; an "&"
// without a later ";" stays.
std::u16string XMLDecodeString(std::u16string_view text);
// The same on the text itself.
void XMLDecodeStringInPlace(std::u16string& text);

} // namespace Kivo
