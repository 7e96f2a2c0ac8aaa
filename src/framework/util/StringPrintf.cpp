/*
 * Formats printf-style arguments into strings: narrow ones through the C library in one or two
 * passes, wide ones by walking the format by hand. The variadic functions open an argument list
 * and hand it to their va_list counterparts, which work on copies and leave the caller's list
 * where it was. The wide walker rebuilds a conversion as narrow text for snprintf, but handles
 * texts and characters itself because their argument types differ from the C library's. Arguments
 * are taken in format order, so one read with the wrong type upsets those after it.
 */
#include "framework/util/StringPrintf.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Kivo {

namespace {

// Short results are formatted without reaching the heap.
constexpr int kWorkingBuffer = 160;

} // namespace

// The first pass both formats and measures, since vsnprintf returns the full length even when the
// buffer is too small. A result of 160 characters fits `small` with its terminator; one of 161 is
// formatted again into a heap buffer of 162.
std::string StringPrintfV(const char* format, va_list args)
{
    char small[kWorkingBuffer + 1];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // A negative count reports a formatting error, which the caller sees as an empty string.
    if (n < 0)
        return std::string();
    if (n <= kWorkingBuffer)
        return std::string(small, static_cast<std::size_t>(n));
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    // The first pass used up its copy, so the second needs a fresh one from `args`.
    va_copy(copy, args);
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    return std::string(big.data(), static_cast<std::size_t>(n));
}

std::string StringPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = StringPrintfV(format, args);
    va_end(args);
    return s;
}

std::u16string WStringPrintfV(const char16_t* format, va_list args)
{
    std::u16string out;
    if (!format)
        return out;
    va_list ap;
    va_copy(ap, args);
    for (const char16_t* p = format; *p; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        // One conversion: flags, width, precision, length, type.
        std::string conversion = "%";
        ++p;
        if (*p == u'%') {
            out += u'%';
            continue;
        }
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
            conversion += static_cast<char>(*p++);
        int width = -1;
        bool left = conversion.find('-') != std::string::npos;
        if (*p == u'*') {
            // A negative width argument means left alignment with its absolute value: -8 adds the
            // "-" flag and then the width 8.
            width = va_arg(ap, int);
            if (width < 0) {
                left = true;
                width = -width;
                conversion += '-';
            }
            conversion += std::to_string(width);
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9') {
                // -1 stands for no width, so the first digit starts from 0: "12" gives 1, then 1 *
                // 10 + 2 = 12.
                width = (width < 0 ? 0 : width * 10) + (*p - u'0');
                conversion += static_cast<char>(*p++);
            }
        }
        int precision = -1;
        if (*p == u'.') {
            conversion += '.';
            ++p;
            precision = 0;
            if (*p == u'*') {
                precision = va_arg(ap, int);
                conversion += std::to_string(precision < 0 ? 0 : precision);
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9') {
                    precision = precision * 10 + (*p - u'0');
                    conversion += static_cast<char>(*p++);
                }
            }
        }
        std::string length;
        // The Microsoft prefixes are translated here: "I64" becomes "ll" and a bare "I" becomes
        // "z". "I32" adds nothing, so on its own it leaves a plain int.
        while (*p == u'h' || *p == u'l' || *p == u'L' || *p == u'q' || *p == u'j' || *p == u'z' ||
               *p == u't' || *p == u'I') {
            if (*p == u'I') {
                // I64 / I32 / I
                ++p;
                if (p[0] == u'6' && p[1] == u'4') {
                    length = "ll";
                    p += 2;
                } else if (p[0] == u'3' && p[1] == u'2') {
                    p += 2;
                } else {
                    length = "z";
                }
                continue;
            }
            length += static_cast<char>(*p++);
        }
        // A format that ends inside a conversion stops the loop, and the unfinished conversion
        // writes nothing.
        const char16_t type = *p;
        if (type == 0)
            break;
        // Pads texts and characters with blanks, whatever the "0" flag says. Numbers bypass it
        // because snprintf finds their width inside `conversion`.
        auto pad = [&](std::u16string text) {
            if (width > 0 && static_cast<int>(text.size()) < width) {
                const std::u16string fill(static_cast<std::size_t>(width) - text.size(), u' ');
                text = left ? text + fill : fill + text;
            }
            out += text;
        };
        switch (type) {
        case u's':
        case u'S': {
            std::u16string text;
            if (length == "h") {
                const char* s = va_arg(ap, const char*);
                if (!s)
                    s = "(null)";
                for (; *s; ++s)
                    text += static_cast<char16_t>(static_cast<unsigned char>(*s));
            } else {
                const char16_t* s = va_arg(ap, const char16_t*);
                text = s ? s : u"(null)";
            }
            // The cut comes after the whole text was read, so the argument must be terminated even
            // when a precision limits it. "%.3s" of "button" gives "but".
            if (precision >= 0 && static_cast<int>(text.size()) > precision)
                text.resize(static_cast<std::size_t>(precision));
            pad(std::move(text));
            break;
        }
        case u'c':
        case u'C': {
            const int c = va_arg(ap, int);
            if (length == "h")
                pad(std::u16string(1, static_cast<char16_t>(static_cast<unsigned char>(c))));
            else
                pad(std::u16string(1, static_cast<char16_t>(c)));
            break;
        }
        case u'n':
            (void)va_arg(ap, int*); // never written
            break;
        default: {
            conversion += length;
            conversion += static_cast<char>(type);
            char buffer[512];
            int n = -1;
            switch (type) {
            case u'd':
            case u'i':
            case u'u':
            case u'x':
            case u'X':
            case u'o':
                // The type taken from the list has to match the length passed to snprintf. "h" and
                // "hh" end in the int case, because short and char values are promoted to int on
                // their way through "...".
                if (length == "ll" || length == "q" || length == "j")
                    n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(ap, long long));
                else if (length == "l" || length == "z" || length == "t")
                    n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(ap, long));
                else
                    n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(ap, int));
                break;
            case u'e':
            case u'E':
            case u'f':
            case u'F':
            case u'g':
            case u'G':
            case u'a':
            case u'A':
                if (length == "L")
                    n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(ap, long double));
                else
                    n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(ap, double));
                break;
            case u'p':
                // The fixed "%p" replaces the rebuilt conversion, so flags, width and precision
                // have no effect on pointers.
                n = std::snprintf(buffer, sizeof buffer, "%p", va_arg(ap, void*));
                break;
            // The argument's type is unknown, so none is taken; `continue` goes on with the format
            // loop and skips the copy from `buffer`.
            default:
                // Unknown conversion: written as it stands.
                for (char c : conversion)
                    out += static_cast<char16_t>(c);
                continue;
            }
            // snprintf returns the length it wanted, not what it wrote, so the count is held to
            // the 511 characters in the buffer: "%.600f" of 1.0 wants 602 and loses the rest. An
            // error adds nothing.
            if (n > 0) {
                const std::size_t count = std::min(static_cast<std::size_t>(n), sizeof buffer - 1);
                for (std::size_t i = 0; i < count; ++i)
                    out += static_cast<char16_t>(static_cast<unsigned char>(buffer[i]));
            }
            break;
        }
        }
    }
    va_end(ap);
    return out;
}

std::u16string WStringPrintf(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string s = WStringPrintfV(format, args);
    va_end(args);
    return s;
}

} // namespace Kivo
