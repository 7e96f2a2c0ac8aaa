/*
 * Converts, trims, parses and formats strings with character rules written out by hand, so no
 * result depends on the C locale. Templates in the unnamed namespace serve the narrow and wide
 * forms alike. The parsers clear the result first and store a number once the whole text has been
 * accepted. XMLDecodeStringInPlace changes its argument; the other functions return new strings or
 * numbers.
 */
#include "framework/util/StringUtil.h"

namespace Kivo {

namespace {

// Bytes above 127 come back unchanged, so windows-1251 Cyrillic letters keep their case.
template <class C>
C upper_ascii(C c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<C>(c - 'a' + 'A') : c;
}

template <class C>
C lower_ascii(C c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<C>(c - 'A' + 'a') : c;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One pass that may change base on the way: "0x1F" reads 0, meets the "x", goes to base 16 and
// ends at 1 * 16 + 15 = 31. A null `value` turns the call into a plain test.
template <class C>
bool parse_int(std::basic_string_view<C> text, int* value)
{
    if (value)
        *value = 0;
    if (text.empty())
        return false;
    bool negative = false;
    std::size_t i = 0;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    unsigned base = 10;
    std::uint32_t result = 0;
    for (; i < text.size(); ++i) {
        const C c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit >= 0) {
            // Unsigned arithmetic makes an overflow wrap instead of being undefined: "4294967295"
            // ends as -1.
            result = result * base + static_cast<std::uint32_t>(digit);
            continue;
        }
        // The "x" is accepted while the number is still 0 and decimal, so "1x5" and a second "x"
        // are refused.
        if ((c == 'x' || c == 'X') && i == 1 && result == 0 && base == 10) {
            base = 16;
            continue;
        }
        return false;
    }
    if (negative)
        result = 0u - result;
    if (value)
        *value = static_cast<int>(result);
    return true;
}

} // namespace

std::string StringToUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = upper_ascii(c);
    return out;
}

std::u16string StringToUpper(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = upper_ascii(c);
    return out;
}

std::string StringToLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lower_ascii(c);
    return out;
}

std::u16string StringToWString(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    // The step through unsigned char prevents sign extension: byte 0xC0 becomes 0x00C0, not
    // 0xFFC0, where char is signed.
    for (char c : text)
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

std::string WStringToString(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c > 0xFF)
            return std::string();
        out += static_cast<char>(c);
    }
    return out;
}

std::string Trim(std::string_view text)
{
    std::size_t first = 0;
    while (first < text.size() && is_blank(text[first]))
        ++first;
    std::size_t last = text.size();
    // Stopping at `first` keeps the length from going below zero; a text of blanks alone gives an
    // empty string.
    while (last > first && is_blank(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

bool StringToInt(std::string_view text, int* value)
{
    return parse_int(text, value);
}

bool StringToInt(std::u16string_view text, int* value)
{
    return parse_int(text, value);
}

// Digits before the point shift the result left, digits after it add a shrinking weight: "-12.5"
// goes 1, 12, 12 + 5 * 0.1 = 12.5 and is negated at the end. A second "." is refused.
bool StringToReal(std::u16string_view text, double* value)
{
    if (value)
        *value = 0;
    if (text.empty())
        return false;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    double result = 0;
    bool fraction = false;
    double weight = 0.1;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= '0' && c <= '9') {
            if (fraction) {
                result += (c - '0') * weight;
                weight /= 10;
            } else {
                result = result * 10 + (c - '0');
            }
        } else if (c == '.' && !fraction) {
            fraction = true;
        } else {
            return false;
        }
    }
    if (value)
        *value = negative ? -result : result;
    return true;
}

// Digits come out lowest first with a comma before every fourth one, then the text is reversed:
// 1234567 gives "765,432,1" and so "1,234,567". Zero needs its own case because the loop would
// produce nothing.
std::u16string GroupThousands(int value)
{
    if (value == 0)
        return u"0";
    std::u16string reversed;
    int digits = 0;
    while (value > 0) {
        if (digits > 0 && digits % 3 == 0)
            reversed += u',';
        reversed += static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
        ++digits;
    }
    return std::u16string(reversed.rbegin(), reversed.rend());
}

void XMLDecodeStringInPlace(std::u16string& text)
{
    struct Entity {
        std::u16string_view name;
        char16_t character;
    };
    static constexpr Entity entities[] = {{u"lt", u'<'},    {u"amp", u'&'},  {u"gt", u'>'}, {u"quot", u'"'},
                                          {u"apos", u'\''}, {u"nbsp", u' '}, {u"cr", u'\n'}};
    std::size_t i = text.find(u'&');
    if (i == std::u16string::npos)
        return;
    // The decoded text is never longer than its source.
    std::size_t out = i;
    // `out` never passes `i`, so writing can't overwrite text that is still to be read.
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        const std::size_t semi = c == u'&' ? text.find(u';', i) : std::u16string::npos;
        if (semi == std::u16string::npos) {
            text[out++] = c;
            continue;
        }
        // The name reaches to the next ";" however far away it is: "a & b; c" has the unknown name
        // " b" and becomes "a & c".
        const std::u16string_view name = std::u16string_view(text).substr(i + 1, semi - i - 1);
        char16_t decoded = u'&';
        for (const Entity& e : entities)
            if (e.name == name)
                decoded = e.character;
        text[out++] = decoded;
        // Going on after the ";" means decoded text isn't decoded again: "&amp;lt;" gives "&lt;".
        i = semi;
    }
    text.resize(out);
}

std::u16string XMLDecodeString(std::u16string_view text)
{
    std::u16string out(text);
    XMLDecodeStringInPlace(out);
    return out;
}

} // namespace Kivo
