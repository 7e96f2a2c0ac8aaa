/*
 * Upper-cases UTF-16 text unit by unit over fixed code ranges, without any locale; the length
 * stays the same and other characters pass unchanged.
 */
#include "framework/fonts/FontText.h"

#include <cstdint>

namespace Kivo::fonttext {

char16_t ToUpper(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  return c;
}

std::u16string ToUpper(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = ToUpper(c);
  return out;
}

}  // namespace Kivo::fonttext
