#pragma once

// How manifest attribute values are read as numbers and lists: the C
// library's conversions ("atoi", "%d", "%x", "%lf") without its locale and
// without its overflow behaviour (values saturate).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kivo {

// Leading blanks, an optional sign and decimal digits; 0 without digits.
int AtoiLike(std::u16string_view text);
// The same, false (value untouched) without digits.
bool ScanInt(std::u16string_view text, int* value);
// Leading blanks, an optional sign, an optional "0x", hexadecimal digits;
// false (value untouched) without digits. A minus negates modulo 2^32.
bool ScanHex(std::u16string_view text, uint32_t* value);
// A finite decimal real after leading blanks; false (value untouched)
// otherwise.
bool ScanReal(std::u16string_view text, double* value);
// The integer at the start of the text, then the one after each ','.
std::vector<int> ReadIntVector(std::u16string_view text);
// Rows and columns of an image's cell grid: 1 up to the largest image side.
bool IsValidGrid(int rows, int cols);
// The pieces between commas, spaces, tabs, carriage returns and line feeds.
std::vector<std::string> SplitTags(std::string_view text);

}  // namespace Kivo
