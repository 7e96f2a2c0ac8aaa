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

bool StringToInt(std::u16string_view text, int& out) {
  if (text.empty()) return false;
  int64_t value = 0;
  if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    if (text.size() == 2) return false;
    for (size_t i = 2; i < text.size(); ++i) {
      char16_t c = text[i];
      int d;
      if (c >= u'0' && c <= u'9') d = c - u'0';
      else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
      else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
      else return false;
      value = value * 16 + d;
      if (value > 0xFFFFFFFFLL) return false;
    }
    out = static_cast<int>(static_cast<uint32_t>(value));  // hex texts name bit patterns
    return true;
  }
  size_t i = 0;
  bool negative = false;
  if (text[0] == u'-') {
    negative = true;
    i = 1;
  }
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
    if (value > 0x80000000LL) return false;
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFLL) return false;
  out = static_cast<int>(value);
  return true;
}

bool StringToReal(std::u16string_view text, double& out) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == u'-') {
    negative = true;
    ++i;
  }
  double value = 0;
  int digits = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) value = value * 10 + (text[i] - u'0');
  if (i < text.size() && text[i] == u'.') {
    ++i;
    double scale = 0.1;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
      value += (text[i] - u'0') * scale;
      scale /= 10;
    }
  }
  if (i != text.size() || digits == 0) return false;
  out = negative ? -value : value;
  return true;
}

}  // namespace Kivo::fonttext
