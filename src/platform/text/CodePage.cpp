/*
 * Converts text between windows-1251, UTF-8 and UTF-16, and changes and compares case in
 * windows-1251. The conversions work character by character and report no failure: malformed UTF-8
 * decodes to U+FFFD, and a character without a windows-1251 form becomes the caller's fallback
 * byte. One table serves both directions, so every windows-1251 byte survives the way to UTF-16
 * and back. The case functions use arithmetic for the regular letter ranges and pair lists for the
 * rest.
 */
#include "platform/text/CodePage.h"

#include <array>

namespace platform {

namespace {

// windows-1251 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

char16_t ByteToWide(unsigned char b)
{
    if (b < 0x80)
        return b;
    // The last 64 bytes follow Unicode order, so an offset is enough: 0xE0 gives U+0430.
    if (b >= 0xC0)
        return static_cast<char16_t>(0x0410 + (b - 0xC0));
    return kHigh[b - 0x80];
}

// Returns -1 when the unit has no windows-1251 form.
int WideToByte(char16_t u)
{
    if (u < 0x80)
        return u;
    if (u >= 0x0410 && u <= 0x044F)
        return 0xC0 + (u - 0x0410);
    // The position in the table gives the byte: U+20AC is at index 8 and becomes 0x88.
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == u)
            return static_cast<int>(0x80 + i);
    return -1;
}

// Case pairs among 0x80..0xBF: upper, lower.
constexpr std::array<std::array<unsigned char, 2>, 13> kCasePairs = {{
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
    {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
    {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF},
}};
// Both case functions search this list after the first one, so a pair may stand in either.
constexpr std::array<std::array<unsigned char, 2>, 2> kMoreCasePairs = {{
    {0xB2, 0xB3}, {0xBD, 0xBE},
}};

// Writes surrogates as given, so callers must replace them first. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendWide(WideString& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // The remaining 20 bits are split in two halves of ten: U+1F600 leaves 0xF600 and becomes
        // 0xD83D 0xDE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Decodes one code point at `i`, advancing it; malformed sequences give U+FFFD
// and consume one byte.
char32_t DecodeUtf8(std::string_view s, size_t& i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    // The smallest code point that needs this length; a lower result was encoded in more bytes
    // than necessary.
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2; cp = b0 & 0x1F; min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3; cp = b0 & 0x0F; min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4; cp = b0 & 0x07; min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // Checking the whole length here keeps the loop below inside the text.
    if (i + static_cast<size_t>(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is decoded
            // afresh: E2 41 42 gives U+FFFD, then A and B.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, values beyond Unicode and encoded surrogates. C0 80 decodes to 0,
    // below its minimum of 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(len);
    return cp;
}

} // namespace

WideString Cp1251ToWide(std::string_view text)
{
    WideString out;
    out.reserve(text.size());
    for (char c : text)
        out += ByteToWide(static_cast<unsigned char>(c));
    return out;
}

// Works on single UTF-16 units, so a surrogate pair turns into two fallback bytes, where
// Utf8ToCp1251 writes one for the same character.
std::string WideToCp1251(WideStringView text, char fallback)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t u : text) {
        const int b = WideToByte(u);
        out += b < 0 ? fallback : static_cast<char>(b);
    }
    return out;
}

WideString Utf8ToWide(std::string_view text)
{
    WideString out;
    // Enough for the whole result, since no sequence yields more units than it has bytes.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
        AppendWide(out, DecodeUtf8(text, i));
    return out;
}

std::string WideToUtf8(WideStringView text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // Joins a high surrogate with the low one after it: 0xD83D 0xDE00 gives 0x10000 + 0xF400 +
        // 0x200 = U+1F600. A surrogate without its partner falls to the next branch.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        AppendUtf8(out, ByteToWide(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1251(std::string_view text, char fallback)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = DecodeUtf8(text, i);
        // The range test must come before the cast, which would cut U+10041 down to 0x41 and turn
        // it into the letter A.
        const int b = cp < 0x10000 ? WideToByte(static_cast<char16_t>(cp)) : -1;
        out += b < 0 ? fallback : static_cast<char>(b);
    }
    return out;
}

char ToUpper1251(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 32);
    // 0xE0..0xFF are the lower-case forms of 0xC0..0xDF, so 0xFF becomes 0xDF. Letters below 0xC0
    // follow no such rule and need the lists.
    if (b >= 0xE0)
        return static_cast<char>(b - 32);
    for (const auto& p : kCasePairs)
        if (p[1] == b)
            return static_cast<char>(p[0]);
    for (const auto& p : kMoreCasePairs)
        if (p[1] == b)
            return static_cast<char>(p[0]);
    // Upper-case letters, digits and signs have no entry as a lower-case form and come back
    // unchanged.
    return c;
}

char ToLower1251(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z')
        return static_cast<char>(b + 32);
    // Stops at 0xDF, because the bytes above are already lower case and adding 32 would leave the
    // byte range.
    if (b >= 0xC0 && b <= 0xDF)
        return static_cast<char>(b + 32);
    for (const auto& p : kCasePairs)
        if (p[0] == b)
            return static_cast<char>(p[1]);
    for (const auto& p : kMoreCasePairs)
        if (p[0] == b)
            return static_cast<char>(p[1]);
    return c;
}

std::string ToUpper1251(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = ToUpper1251(c);
    return out;
}

std::string ToLower1251(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = ToLower1251(c);
    return out;
}

// Orders by the lower-case byte values, not by the alphabet: 0xA8 folds to 0xB8 and so sorts
// before 0xE0, the first letter of the regular range. When one text begins with the other, the
// shorter comes first.
int CompareNoCase1251(std::string_view a, std::string_view b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, since a signed char would put the Cyrillic letters before the
        // ASCII ones.
        const auto x = static_cast<unsigned char>(ToLower1251(a[i]));
        const auto y = static_cast<unsigned char>(ToLower1251(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace platform
