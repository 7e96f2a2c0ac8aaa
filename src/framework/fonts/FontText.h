#pragma once

#include <string>
#include <string_view>

// Text helpers shared by the descriptor parser and the fonts.
namespace Kivo::fonttext {

// Upper case of one wide character: ASCII and the Cyrillic block.
char16_t ToUpper(char16_t c);
std::u16string ToUpper(std::u16string_view text);

}  // namespace Kivo::fonttext
