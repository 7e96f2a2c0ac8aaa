/*
 * Checks how Windows style paths in windows-1251 become host paths in UTF-8, and how file names
 * are matched against wildcards. The path tests first create real files whose names differ in
 * case, then ask for them in other spellings and compare the result with the name on disk. The
 * scratch folder's own path is converted separately on the expected side, since the input is
 * windows-1251 and the result UTF-8. The wildcard tests work on strings alone and need no disk.
 */
#include "platform/files/Path.h"

#include "platform/text/CodePage.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;

namespace {

struct ResolveCase {
    const char* name;
    std::string asked;    // relative to the scratch folder, windows-1251, Windows style
    std::string expected; // relative to the scratch folder, UTF-8 host form
};

} // namespace

TEST(Path, ResolvesCaseAndBackslashesAgainstTheDisk)
{
    ScratchFolder dir;
    // On disk (host names): Data/Images/Hero.PNG, Data/Ёлка/Файл.txt, Data/Same.txt and Data/same.TXT.
    ASSERT_TRUE(WriteFileBytes(dir / "Data/Images/Hero.PNG", "x"));
    ASSERT_TRUE(WriteFileBytes(dir / "Data/\xA8\xEB\xEA\xE0/\xD4\xE0\xE9\xEB.txt", "x"));
    ASSERT_TRUE(WriteFileBytes(dir / "Data/Same.txt", "x"));
    // Through the layer "same.TXT" would name the existing "Same.txt": make the
    // case variant on the host directly.
    std::ofstream(Cp1251ToUtf8(dir / "Data/same.TXT")) << "x";

    // Each component is looked up in the folder found so far. For "data\Gone\sub\A.txt", "data"
    // becomes "Data", "Gone" is not found, and from there on only the separators change. An exact
    // name is preferred, so "same.TXT" stays itself, while "SAME.txt" has no exact match and gets
    // "Same.txt", since "S" sorts before "s".
    const ResolveCase cases[] = {
        {"exact name", "Data/Images/Hero.PNG", "Data/Images/Hero.PNG"},
        {"backslashes", "Data\\Images\\Hero.PNG", "Data/Images/Hero.PNG"},
        {"every component in another case", "data\\IMAGES\\hero.png", "Data/Images/Hero.PNG"},
        {"repeated separators collapse", "data\\\\images//hero.png", "Data/Images/Hero.PNG"},
        {"trailing separator kept", "DATA\\images\\", "Data/Images/"},
        {"cyrillic case differs", "data\\\xB8\xcb\xca\xc0\\\xf4\xc0\xc9\xcb.TXT", "Data/Ёлка/Файл.txt"},
        {"missing file keeps its new name", "data\\images\\New.png", "Data/Images/New.png"},
        {"missing folder keeps the rest as written", "data\\Gone\\sub\\A.txt", "Data/Gone/sub/A.txt"},
        {"exact match wins over case variants", "Data\\same.TXT", "Data/same.TXT"},
        {"first in byte order among case variants", "Data\\SAME.txt", "Data/Same.txt"},
        {"dot components kept", "data\\.\\images\\..\\images\\HERO.png", "Data/./Images/../Images/Hero.PNG"},
    };
    for (const ResolveCase& c : cases) {
        EXPECT_EQ(ToHostPath(dir.path() + c.asked), Cp1251ToUtf8(dir.path()) + c.expected) << c.name;
    }
}

TEST(Path, FindsCaseVariantsInFoldersOfManyEntries)
{
    // More entries than one read of a folder returns: the match can be in
    // any block of the listing, the first in byte order wins across blocks.
    ScratchFolder dir;
    // With this filler the 400 names take about 26,700 bytes by themselves, which makes the
    // listing long.
    const std::string filler(60, 'f');
    // This write comes first because it also creates the folder "Big"; the plain streams below
    // cannot create folders.
    ASSERT_TRUE(WriteFileBytes(dir / "Big/first.dat", "x"));
    for (int i = 0; i < 400; ++i)
        std::ofstream(Cp1251ToUtf8(dir / ("Big/" + filler + std::to_string(i) + ".dat"))) << "x";
    std::ofstream(Cp1251ToUtf8(dir / "Big/zz_Last.TXT")) << "x";
    std::ofstream(Cp1251ToUtf8(dir / "Big/ZZ_last.txt")) << "x";
    std::ofstream(Cp1251ToUtf8(dir / "Big/\xD4\xE0\xE9\xEB.txt")) << "x";

    // Both case variants match and neither is exact; "Z" (0x5A) sorts before "z" (0x7A), so
    // "ZZ_last.txt" wins although it was created later.
    EXPECT_EQ(ToHostPath(dir.path() + "big\\ZZ_LAST.txt"), Cp1251ToUtf8(dir.path()) + "Big/ZZ_last.txt");
    EXPECT_EQ(ToHostPath(dir.path() + "big\\" + filler + "399.DAT"),
              Cp1251ToUtf8(dir.path()) + "Big/" + filler + "399.dat");
    EXPECT_EQ(ToHostPath(dir.path() + "big\\\xf4\xc0\xc9\xcb.TXT"), Cp1251ToUtf8(dir.path()) + "Big/Файл.txt");
    // With no match the folder still gets its name from disk, and the last component stays as
    // asked.
    EXPECT_EQ(ToHostPath(dir.path() + "big\\nothing.txt"), Cp1251ToUtf8(dir.path()) + "Big/nothing.txt");
}

TEST(Path, LeadingSeparatorIsAbsoluteAndEmptyStaysEmpty)
{
    EXPECT_EQ(ToHostPath("\\tmp"), "/tmp");
    EXPECT_EQ(ToHostPath("/"), "/");
    EXPECT_EQ(ToHostPath("\\"), "/");
    EXPECT_EQ(ToHostPath(""), "");
    // The opposite direction: UTF-8 from the host comes back as windows-1251, with forward slashes
    // kept.
    EXPECT_EQ(FromHostPath("Папка/файл"), "\xCF\xE0\xEF\xEA\xE0/\xF4\xE0\xE9\xEB");
}

namespace {

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

} // namespace

TEST(Path, WildcardRules)
{
    // A "?" takes exactly one character, so "slot?.sav" refuses "slot10.sav". A final ".*" also
    // accepts a name without a dot, and "*." accepts only such names. A star must be able to take
    // more after a first try: for "*a*a" and "banana" the second "a" is first met at index 3,
    // leaving "na", and the match succeeds only with the one at index 5.
    const WildcardCase cases[] = {
        {"*.*", "readme", true},
        {"*.*", "a.b.c", true},
        {"*.*", ".hidden", true},
        {"*", "anything.at.all", true},
        {"*.txt", "NOTES.TXT", true},
        {"*.txt", "notes.txt.bak", false},
        {"*.txt", "txt", false},
        {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},
        {"??.txt", "ab.txt", true},
        {"slot?.sav", "slot10.sav", false},
        {"a*b", "ab", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*a*a", "banana", true},
        {"readme.*", "readme", true},
        {"readme.*", "README.md", true},
        {"readme.*", "readmes", false},
        {"*.", "readme", true},
        {"*.", "read.me", false},
        {"exact.dat", "EXACT.DAT", true},
        {"exact.dat", "exact.da", false},
        {"", "a", false},
        // windows-1251: "ф*.txt" matches "ФАЙЛ.TXT" without regard to case.
        {"\xF4*.txt", "\xD4\xC0\xC9\xCB.TXT", true},
        {"\xF4*.txt", "\xC0\xC9\xCB.TXT", false},
    };
    for (const WildcardCase& c : cases) {
        EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
    }
}
