/*
 * Turns the text of manifest attributes into numbers, number lists and tags, and checks grid
 * sizes, keeping no state between calls. Numbers are read from the front after blanks, and
 * whatever follows them is ignored. One decimal reader serves the single integers and the lists;
 * the callers differ in whether a missing number is reported or becomes 0. The Scan functions
 * write their result only on success, so a caller's default survives bad text.
 */
#include "framework/resources/ResourceValues.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "framework/imagelib/ImageLib.h"

namespace Kivo {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

std::size_t SkipBlanks(std::u16string_view text, std::size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

// Sign and decimal digits from i; false without a digit.
bool ParseDecimal(std::u16string_view text, std::size_t i, int* value) {
  i = SkipBlanks(text, i);
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  const std::size_t first = i;
  int64_t magnitude = 0;
  // One above the largest int, so that the smallest int, -2147483648, can still be reached.
  const int64_t limit = int64_t{std::numeric_limits<int>::max()} + 1;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    magnitude = magnitude * 10 + (text[i] - u'0');
    // Clamping at each digit keeps long input from overflowing: "99999999999" gives 2147483647,
    // and with a minus sign -2147483648.
    if (magnitude > limit) magnitude = limit;
    ++i;
  }
  if (i == first) return false;
  const int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<int>::max()) *value = std::numeric_limits<int>::max();
  else *value = static_cast<int>(signedValue);
  return true;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

// A result of 0 may mean "0" or no number at all; ScanInt tells them apart.
int AtoiLike(std::u16string_view text) {
  int value = 0;
  return ParseDecimal(text, 0, &value) ? value : 0;
}

bool ScanInt(std::u16string_view text, int* value) { return ParseDecimal(text, 0, value); }

bool ScanHex(std::u16string_view text, uint32_t* value) {
  std::size_t i = SkipBlanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  // The prefix is skipped only when a hex digit follows. "0xFF" gives 255, while a bare "0x" reads
  // as its leading 0 and succeeds.
  if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
      i + 2 < text.size() && HexDigit(text[i + 2]) >= 0)
    i += 2;
  const std::size_t first = i;
  uint64_t result = 0;
  while (i < text.size() && HexDigit(text[i]) >= 0) {
    result = result * 16 + static_cast<uint64_t>(HexDigit(text[i]));
    if (result > 0xFFFFFFFFu) result = 0xFFFFFFFFu;
    ++i;
  }
  if (i == first) return false;
  uint32_t word = static_cast<uint32_t>(result);
  // Unsigned wraparound: "-1" gives 0xFFFFFFFF.
  if (negative) word = 0u - word;
  *value = word;
  return true;
}

bool ScanReal(std::u16string_view text, double* value) {
  std::size_t i = SkipBlanks(text, 0);
  std::string narrow;
  // from_chars takes no leading plus sign, so it is dropped here.
  if (i < text.size() && text[i] == u'+') ++i;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool numeric = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E';
    if (!numeric) break;
    narrow.push_back(static_cast<char>(c));
  }
  double parsed = 0;
  const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), parsed,
                                            std::chars_format::general);
  // Out-of-range values fail too. "0.5x" gives 0.5, since collecting stops at the x.
  if (error != std::errc() || end == narrow.data() || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

// Entries keep their positions: "10,,30" gives 10, 0, 30, and empty text gives a single 0.
std::vector<int> ReadIntVector(std::u16string_view text) {
  std::vector<int> values;
  std::size_t pos = 0;
  for (;;) {
    int value = 0;
    if (!ParseDecimal(text, pos, &value)) value = 0;
    values.push_back(value);
    const std::size_t comma = text.find(u',', pos);
    if (comma == std::u16string_view::npos) break;
    pos = comma + 1;
  }
  return values;
}

bool IsValidGrid(int rows, int cols) {
  return rows >= 1 && cols >= 1 && rows <= ImageLib::kMaxImageSide && cols <= ImageLib::kMaxImageSide;
}

std::vector<std::string> SplitTags(std::string_view text) {
  std::vector<std::string> tags;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of(", \r\n\t", start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    // Neighbouring separators yield no empty tag: "a, b" gives "a" and "b".
    if (stop > start) tags.emplace_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return tags;
}

}  // namespace Kivo
