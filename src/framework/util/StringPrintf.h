#pragma once

// printf-style formatting into strings.
//
// In the wide forms "%s" (and "%ls", "%S") take a wide text (const char16_t*),
// "%hs" a narrow one, and "%c" a 16-bit character; every other conversion is
// the C library's.

#include <cstdarg>
#include <string>

namespace Kivo {

std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string StringPrintfV(const char* format, va_list args);

std::u16string WStringPrintf(const char16_t* format, ...);
std::u16string WStringPrintfV(const char16_t* format, va_list args);

} // namespace Kivo
