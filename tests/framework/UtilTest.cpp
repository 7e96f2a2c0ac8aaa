// The framework's string, path and random-number services.

#include "framework/util/MTRand.h"
#include "framework/util/PathUtil.h"
#include "framework/util/StringPrintf.h"
#include "framework/util/StringUtil.h"

#include "platform/files/FileSystem.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <random>

using namespace Kivo;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;

TEST(FrameworkPaths, FileNameAndFolder)
{
    struct Case {
        const char* path;
        bool flag;
        const char* name;
    };
    // With the flag set, the last extension alone is removed, so file.tar.gz becomes file.tar. A
    // dot in a folder name, as in dir.d/file, does not start an extension.
    const Case names[] = {
        {"dir\\sub/file.tar.gz", true, "file.tar"},
        {"dir\\sub/file.tar.gz", false, "file.tar.gz"},
        {"file", true, "file"},
        {"dir.d/file", true, "file"},
        {"", true, ""},
    };
    for (const Case& c : names)
        EXPECT_EQ(GetFileName(c.path, c.flag), c.name) << c.path;
    EXPECT_EQ(GetFileDir("a/b\\c.txt", true), "a/b\\");
    EXPECT_EQ(GetFileDir("a/b\\c.txt", false), "a/b");
    EXPECT_EQ(GetFileDir("c.txt", true), "");
    // One slash is taken off per call, not the whole run.
    EXPECT_EQ(RemoveTrailingSlash("a/b//"), "a/b/");
    EXPECT_EQ(RemoveTrailingSlash(""), "");
    EXPECT_EQ(RemoveTrailingSlash("a\\"), "a");
}

TEST(FrameworkPaths, ResolvePath)
{
    struct Case {
        const char* relative;
        const char* base;
        const char* result;
    };
    // Each ".." removes one folder of the base: with a/ the first of two removes "a" and the
    // second stays in front, giving ../z. A ".." in the base cannot be removed, so ../ and ../../z
    // add up to three. An absolute path ignores the base. A backslash in either part turns the
    // separators of the result into backslashes.
    const Case cases[] = {
        {"../x.txt", "C:\\data\\fonts", "C:\\data\\x.txt"},
        {"x.txt", "", "x.txt"},
        {"D:\\y", "anything", "D:\\y"},
        {"./a/b", "base/", "base/a/b"},
        {"../../z", "a/", "../z"},
        {"../../z", "../", "../../../z"},
        {"fonts\\big.txt", "data/res", "data\\res\\fonts\\big.txt"},
        {"/abs/file", "base", "/abs/file"},
        {"sub/x", "/home/u/", "/home/u/sub/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(c.relative, c.base), c.result) << c.relative << " against " << c.base;
    EXPECT_EQ(MakeAbsolutePath("x"), GetCurrentDir() + "/x");
}

TEST(FrameworkPaths, MkDirDeltreeAndFileTimes)
{
    ScratchFolder scratch;
    // One call creates all three levels and accepts both kinds of slash.
    MkDir(scratch / "a/b\\c");
    EXPECT_TRUE(platform::IsFolder(scratch / "a/b/c"));
    ASSERT_TRUE(WriteFileBytes(scratch / "a/b/file.txt", "x"));
    EXPECT_TRUE(FileExistsOnDisk(scratch / "a/b/file.txt"));
    EXPECT_TRUE(FileExistsOnDisk(scratch / "a/b/*.txt"));
    EXPECT_FALSE(FileExistsOnDisk(scratch / "a/b/*.png"));
    EXPECT_GT(GetFileWriteTime(scratch / "a/b/file.txt"), 1600000000);
    // A pattern is accepted in place of a name and gives the time of the file it matches.
    EXPECT_EQ(GetFileWriteTime(scratch / "a/b/*.txt"), GetFileWriteTime(scratch / "a/b/file.txt"));
    EXPECT_EQ(GetFileWriteTime(scratch / "missing"), 0);
    // The two time functions count on different scales, hence the different bounds, but both
    // answer 0 for a missing file.
    EXPECT_EQ(GetFileDate(scratch / "missing"), 0u);
    EXPECT_GT(GetFileDate(scratch / "a/b/file.txt"), 116444736000000000u);

    EXPECT_FALSE(Deltree(scratch / "missing"));
    EXPECT_FALSE(Deltree("a"));
    EXPECT_TRUE(Deltree(scratch / "a"));
    EXPECT_FALSE(platform::FileExists(scratch / "a"));
}

TEST(FrameworkPaths, AppDataFolder)
{
    EXPECT_FALSE(IsWin9x());
    EXPECT_TRUE(IsWindowsVersionAbove5());
    SetAppDataFolder("C:\\Users\\x\\AppData");
    // A missing final separator is added; one already there is not doubled, and an empty folder
    // stays empty instead of becoming a lone separator. The setting is process-wide, and the last
    // call leaves it empty.
    EXPECT_EQ(GetAppDataFolder(), "C:\\Users\\x\\AppData\\");
    SetAppDataFolder("/home/x/");
    EXPECT_EQ(GetAppDataFolder(), "/home/x/");
    SetAppDataFolder("");
    EXPECT_EQ(GetAppDataFolder(), "");
}

TEST(FrameworkStrings, CaseConversionAndTrim)
{
    // The byte 0xE0 comes back unchanged: letters outside ASCII are not converted here, nor is Ж
    // in the wide form below.
    EXPECT_EQ(StringToUpper("abc\\x.png\xE0"), "ABC\\X.PNG\xE0");
    EXPECT_EQ(StringToUpper(u"abcЖ"), u"ABCЖ");
    EXPECT_EQ(StringToLower("ABC"), "abc");
    EXPECT_EQ(StringToWString("\xC0"), std::u16string(1, char16_t(0xC0)));
    EXPECT_EQ(WStringToString(std::u16string(1, char16_t(0xC0))), "\xC0");
    // Bytes and characters map one to one up to 0xFF. A character beyond that makes the whole
    // result empty, so the "a" before it is lost too.
    EXPECT_EQ(WStringToString(u"aЖ"), "");
    EXPECT_EQ(Trim("  a b \t"), "a b");
    EXPECT_EQ(Trim(" \r\n"), "");
}

TEST(FrameworkStrings, StringToInt)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // An "x" switches to hexadecimal after an optional single 0 or a minus, but not after both:
    // -x1F is -31 while -0x1F fails. A sign or prefix without digits succeeds with 0. 4294967297
    // is 2^32 + 1, so it wraps to 1.
    const Case cases[] = {
        {"0x1F", true, 31},   {"-x1F", true, -31}, {"-0x1F", false, 0}, {"12a", false, 0},
        {"-", true, 0},       {"0x", true, 0},     {"", false, 0},      {"123", true, 123},
        {"-45", true, -45},   {"0xff", true, 255}, {"1x2", false, 0},   {"0x1x", false, 0},
        {"4294967297", true, 1}, // wraps
    };
    for (const Case& c : cases) {
        // Preset to 99 to show that a failed conversion still writes 0 to the output.
        int value = 99;
        EXPECT_EQ(StringToInt(c.text, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        std::u16string wide(c.text, c.text + std::char_traits<char>::length(c.text));
        value = 99;
        EXPECT_EQ(StringToInt(wide, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(FrameworkStrings, StringToReal)
{
    struct Case {
        const char16_t* text;
        bool ok;
        double value;
    };
    // Digits with one optional point and a leading minus are accepted; exponents, a plus sign,
    // spaces and a second point fail, and the output is then 0.
    const Case cases[] = {
        {u"1.5", true, 1.5}, {u"-0.25", true, -0.25}, {u"3", true, 3.0}, {u".5", true, 0.5},
        {u"", false, 0},     {u"1e3", false, 0},      {u"+1", false, 0}, {u" 1", false, 0},
        {u"1.2.3", false, 0},
    };
    for (const Case& c : cases) {
        double value = 99;
        EXPECT_EQ(StringToReal(c.text, &value), c.ok);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

TEST(FrameworkStrings, GroupThousandsAndEntities)
{
    EXPECT_EQ(GroupThousands(1234567), u"1,234,567");
    EXPECT_EQ(GroupThousands(999), u"999");
    EXPECT_EQ(GroupThousands(1000), u"1,000");
    EXPECT_EQ(GroupThousands(0), u"0");
    EXPECT_EQ(GroupThousands(-5), u"");

    // Decoded text is not scanned again: &amp;c; becomes &c; and stays so. An "&" without a
    // closing ";" is kept, while an unknown entity, including one in the wrong case, shrinks to a
    // bare "&".
    EXPECT_EQ(XMLDecodeString(u"a &lt;b&gt; &amp;c;"), u"a <b> &c;");
    EXPECT_EQ(XMLDecodeString(u"x&y"), u"x&y");
    EXPECT_EQ(XMLDecodeString(u"&#65;"), u"&");
    EXPECT_EQ(XMLDecodeString(u"&quot;&apos;&nbsp;&cr;"), u"\"' \n");
    EXPECT_EQ(XMLDecodeString(u"&LT;"), u"&");
}

TEST(FrameworkStrings, Printf)
{
    EXPECT_EQ(StringPrintf("%d-%s-%05.1f", 7, "x", 2.25), "7-x-002.2");
    const std::string exact(160, 'a');
    EXPECT_EQ(StringPrintf("%s", exact.c_str()), exact);
    const std::string longer(5000, 'b');
    EXPECT_EQ(StringPrintf("%s!", longer.c_str()), longer + "!");

    EXPECT_EQ(WStringPrintf(u"%s has %d items (%hs) %c%%", u"Ёж", 3, "n", u'Я'), u"Ёж has 3 items (n) Я%");
    EXPECT_EQ(WStringPrintf(u"[%5s][%-3s][%.2s]", u"ab", u"c", u"xyz"), u"[   ab][c  ][xy]");
    EXPECT_EQ(WStringPrintf(u"%x %lld %.3f %u", 255, 1LL << 40, 1.5, 4000000000u), u"ff 1099511627776 1.500 4000000000");
    // Each "*" takes its width from the arguments before the value: 1 is right-aligned in 4
    // columns and 2 left-aligned in 3.
    EXPECT_EQ(WStringPrintf(u"%*d|%-*d", 4, 1, 3, 2), u"   1|2  ");
}

TEST(FrameworkRandom, MatchesTheStandardTwister)
{
    for (std::uint32_t seed : {1u, 4357u, 123456789u}) {
        MTRand ours(seed);
        std::mt19937 reference(seed);
        // The twister's state is 624 words, so 1000 draws also cover its regeneration.
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(ours.Next(), reference()) << seed;
    }
    // Seed 0 is replaced by 4357, the seed the default constructor uses as well.
    MTRand zero(0), default_seed(4357), made;
    for (int i = 0; i < 10; ++i) {
        const std::uint32_t a = zero.Next();
        EXPECT_EQ(a, default_seed.Next());
        EXPECT_EQ(a, made.Next());
    }
}

TEST(FrameworkRandom, FifteenBitDrawsAreRepeatable)
{
    SeedRandom(42);
    std::vector<int> first;
    for (int i = 0; i < 200; ++i) {
        const int r = Rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        first.push_back(r);
    }
    // SRand restarts the same shared generator as SeedRandom, so an equal seed repeats the draws.
    SRand(42);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(Rand(), first[static_cast<std::size_t>(i)]);
}
