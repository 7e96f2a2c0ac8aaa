/*
 * Checks conversions among windows-1251, UTF-16 and UTF-8, and case mapping and comparison on
 * windows-1251 bytes. One sample text, written in the three encodings, goes through the six
 * conversions; the other tests cover the full byte range, bad input and letter pairs.
 */
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// "Привет, Ёж №1" in windows-1251.
const std::string kCyrillic1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6 \xB9" "1";
const std::u16string kCyrillicWide = u"Привет, Ёж №1";
const std::string kCyrillicUtf8 = "Привет, Ёж №1";

} // namespace

TEST(CodePage, CyrillicRoundTripsThroughEveryConversion)
{
    EXPECT_EQ(Cp1251ToWide(kCyrillic1251), kCyrillicWide);
    EXPECT_EQ(WideToCp1251(kCyrillicWide), kCyrillic1251);
    EXPECT_EQ(Utf8ToWide(kCyrillicUtf8), kCyrillicWide);
    EXPECT_EQ(WideToUtf8(kCyrillicWide), kCyrillicUtf8);
    EXPECT_EQ(Cp1251ToUtf8(kCyrillic1251), kCyrillicUtf8);
    EXPECT_EQ(Utf8ToCp1251(kCyrillicUtf8), kCyrillic1251);
}

TEST(CodePage, EveryByteRoundTripsThroughWideAndUtf8)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // Byte 0x98 has no character in windows-1251, yet it too needs a unit of its own, or the way
    // back could not restore it.
    const std::u16string wide = Cp1251ToWide(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(WideToCp1251(wide), all);
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(CodePage, UnmappableAndMalformedInput)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string wide;
    };
    // A byte that fits no valid sequence becomes a U+FFFD of its own: the overlong C0 AF gives
    // two, the surrogate ED A0 80 gives three.
    const Case cases[] = {
        {"lone continuation byte", "a\x80" "b", u"a\uFFFDb"},
        {"truncated sequence", "a\xD0", u"a\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"astral character", "\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.name;

    EXPECT_EQ(WideToCp1251(u"a\u4E2Db"), "a?b");
    // Replacement works per UTF-16 unit, so one character outside the BMP gives two marks.
    EXPECT_EQ(WideToCp1251(u"\U0001F600", '#'), "##");
    EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(CodePage, CaseMappingCoversCyrillicPairs)
{
    struct Case {
        unsigned char upper;
        unsigned char lower;
    };
    // The pairs share no common distance: 0xC0 to 0xE0 is 0x20, 0xA8 to 0xB8 is 0x10, 0xA1 to 0xA2
    // is 1.
    const Case cases[] = {
        {'A', 'a'}, {'Z', 'z'}, {0xC0, 0xE0}, {0xDF, 0xFF}, {0xA8, 0xB8},
        {0x80, 0x90}, {0x81, 0x83}, {0xB2, 0xB3}, {0xAA, 0xBA}, {0xAF, 0xBF},
        {0xA1, 0xA2}, {0xA5, 0xB4}, {0xBD, 0xBE},
    };
    for (const auto& c : cases) {
        // Plain char may be signed; without the cast 0xE0 could compare as -32 instead of 224.
        EXPECT_EQ(static_cast<unsigned char>(ToUpper1251(static_cast<char>(c.lower))), c.upper);
        EXPECT_EQ(static_cast<unsigned char>(ToLower1251(static_cast<char>(c.upper))), c.lower);
    }
    EXPECT_EQ(ToUpper1251(std::string_view("1.-\xB9")), "1.-\xB9");
    EXPECT_EQ(CompareNoCase1251("\xCF\xF0\xE8", "\xEF\xD0\xC8"), 0);
    EXPECT_LT(CompareNoCase1251("abc", "abd"), 0);
    EXPECT_GT(CompareNoCase1251("abcd", "ABC"), 0);
}
