#pragma once

#include <string>
#include <string_view>

// Text helpers shared by the descriptor parser and the fonts.
namespace Kivo::fonttext {

// Upper case of one wide character: ASCII and the Cyrillic block.
char16_t ToUpper(char16_t c);
std::u16string ToUpper(std::u16string_view text);
// An optional '-' and decimal digits, or "0x"/"0X" and hexadecimal digits.
// False for an empty text, any other character or a value outside int.
bool StringToInt(std::u16string_view text, int& out);
// An optional '-', decimal digits, optionally a '.' and more digits.
bool StringToReal(std::u16string_view text, double& out);

}  // namespace Kivo::fonttext
